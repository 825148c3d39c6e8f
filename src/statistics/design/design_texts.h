// Every text of the design and its analysis that a user reads: the messages that refuse a
// design or a --within option, and the reasons a number of the analysis is not defined (the
// reasons shared with the one-way analysis come from reasons.h). "%1", "%2", ... stand for the
// parts fill() puts in, in the order of its list, so that a text in another language may
// place them where its grammar wants them.
//
// Names of factors and levels are shown as given, in 「」.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rmanova::design::texts {

// The --within option: "角度=0,4,8;騒音=なし,あり" or "A=3;B=2".
inline constexpr const char *kWithinEmpty =
    "--within に要因がありません (例: --within \"角度=0,4,8;騒音=なし,あり\")";
inline constexpr const char *kWithinEmptyFactor = "--within の %1 番目の要因が空です";
inline constexpr const char *kWithinNoEquals =
    "--within の「%1」に = がありません (要因名=水準,水準,… か 要因名=水準の数 で指定します)";
inline constexpr const char *kWithinTwoEquals = "--within の「%1」に = が 2 つ以上あります";
inline constexpr const char *kWithinEmptyName = "--within の %1 番目の要因の名前が空です";
inline constexpr const char *kWithinCommaInName =
    "--within の要因名「%1」に , があります (要因名と水準名に = , ; は使えません)";
inline constexpr const char *kWithinEmptyLevel = "--within の要因「%1」の %2 番目の水準名が空です";

// The design.
inline constexpr const char *kNoSubjects = "被験者がいないため計画を当てはめられません";
inline constexpr const char *kProductMismatch =
    "被験者内要因の水準の積 %1 が条件の数 %2 と合いません";
inline constexpr const char *kProductTimes = " × ";
inline constexpr const char *kProductEquals = " = ";
inline constexpr const char *kEmptyFactorName = "名前が空の要因があります";
inline constexpr const char *kRepeatedFactorName = "要因の名前「%1」が 2 回使われています";
inline constexpr const char *kTooFewLevels = "要因「%1」には 2 つ以上の水準が必要です (水準 %2 個)";
inline constexpr const char *kOneGroup =
    "被験者間要因「%1」の水準が 1 つしかありません (群が 1 つでは比べられません)";
inline constexpr const char *kTooManyLevels = "要因「%1」の水準が多すぎます (%2 個、%3 個まで)";
inline constexpr const char *kEmptyLevelName = "要因「%1」の %2 番目の水準名が空です";
inline constexpr const char *kRepeatedLevel = "要因「%1」の水準「%2」が 2 回あります";
inline constexpr const char *kControlInName = "要因「%1」の名前に制御文字があります";
inline constexpr const char *kControlInLevel = "要因「%1」の %2 番目の水準名に制御文字があります";
inline constexpr const char *kTooManyFactors = "要因が多すぎます (%1 個、%2 個まで)";
inline constexpr const char *kWrongSubjectCount =
    "被験者間要因「%1」の水準は被験者 %2 人分ありますが、データの被験者は %3 人です";
inline constexpr const char *kLevelOutOfRange =
    "被験者間要因「%1」で被験者 %2 の水準の番号 %3 が範囲外です";
inline constexpr const char *kEmptyGroup =
    "群 (%1) に被験者がいません。被験者間要因の水準の組み合わせごとに 1 人以上必要です";
inline constexpr const char *kGroupLevel = "%1 = %2";
inline constexpr const char *kGroupSeparator = ", ";
inline constexpr const char *kTooManyGroups =
    "被験者間要因の水準の組み合わせが多すぎます (%1 群、%2 群まで)";
inline constexpr const char *kTooManyGroupsAndConditions =
    "群と条件が多すぎます (群の数 × 群の数 × 条件の数 が %1、%2 まで)";

// A design from the summary's options and a data file.
/// The within factor of a data file's conditions when only its group columns give a design.
inline constexpr const char *kConditionsFactor = "条件";
inline constexpr const char *kObservedNotBetween =
    "--observed の「%1」は被験者間要因ではありません (被験者間要因: %2)";
inline constexpr const char *kNoBetweenFactors = "なし";
inline constexpr const char *kFactorSeparator = "、";
/// %1 the option (--error, --adjust, --correction).
inline constexpr const char *kChoiceWithoutDesign =
    "%1 は要因計画の分析にだけ使えます (要因計画は --within か、データファイルの群の列 "
    "(--between) や長い形式の複数の条件の列 (--condition) で指定します)";
/// %1 why the design does not fit its complete subjects (a refusal of checkDesign's).
inline constexpr const char *kNoDesignOfCompleteSubjects =
    "空欄のない被験者だけでは計画を当てはめられない: %1";
inline constexpr const char *kWithinWithConditionColumns =
    "--within は条件の列が 2 つ以上ある長い形式のファイルには指定できません (被験者内要因は"
    "条件の列から作ります)";

// The analysis asked for what it cannot do.
inline constexpr const char *kDesignNotForData =
    "計画 (被験者 %1 人、条件数 %2) がデータ (被験者 %3 人、条件数 %4) と合いません";

// Why a number of a design's analysis is not defined.
inline constexpr const char *kBetweenEffect = "被験者間の効果には球面性の仮定がない";
inline constexpr const char *kOneDfEffect = "自由度 1 の効果では球面性は常に成り立つ";
inline constexpr const char *kTooFewErrorDf =
    "残差の自由度が効果の自由度より小さく共分散行列が特異";
inline constexpr const char *kSingularHypothesis = "仮説の行列が特異";
inline constexpr const char *kTooManyGroupMatrices =
    "群と条件が多すぎるため群ごとの共分散行列を省略 (群の数 × 条件の数² が %1 まで)";

// The follow-up tests' options (follow_up_options.h).
inline constexpr const char *kUnknownErrorTerm =
    "--error は separate か pooled で指定してください (「%1」は使えません)";
inline constexpr const char *kUnknownAdjustment =
    "--adjust は holm、bonferroni、tukey、none のいずれかで指定してください (「%1」は使えません)";

// The follow-up tests' notes, for a table's readers; in the tables' markup (*p* in italics).
// The adjustments' names.
inline constexpr const char *kHolmName = "Holm";
inline constexpr const char *kBonferroniName = "Bonferroni";
inline constexpr const char *kTukeyName = "Tukey";
inline constexpr const char *kSidakName = "Šidák";
/// A factor's name in a note.
inline constexpr const char *kQuotedName = "「%1」";
inline constexpr const char *kNameSeparator = "、";
inline constexpr const char *kSentenceSeparator = "。";
/// %1 the number of pairs, %2 the adjustment's name.
inline constexpr const char *kPairsAdjustedAll = "*p* は %1 対の比較で %2 により調整";
/// %1 the other factor, %2 the number of pairs in a family, %3 the adjustment.
inline constexpr const char *kPairsAdjustedBy = "*p* は%1の水準ごとに %2 対の比較で %3 により調整";
/// %1 the other factors, %2 and %3 as above.
inline constexpr const char *kPairsAdjustedByCombination =
    "*p* は%1の水準の組み合わせごとに %2 対の比較で %3 により調整";
inline constexpr const char *kPairsNotAdjusted = "*p* は調整していない";
inline constexpr const char *kOnePairNotAdjusted = "比較が 1 対のため *p* は調整していない";
inline constexpr const char *kSeparateErrorNote =
    "誤差項は比較ごと (群でプールした条件の共分散から、*df* = *N* − 群の数)";
inline constexpr const char *kPooledErrorNote =
    "誤差項は効果の誤差項 (誤差層にまたがる比較は Satterthwaite の *df*)";
inline constexpr const char *kSimpleNotAdjusted = "*p* は水準間で調整していない";
/// %1 the adjustment's name.
inline constexpr const char *kSimpleAdjusted = "*p* は単純効果ごとにその水準間で %1 により調整";
inline constexpr const char *kSimpleSidakForTukey =
    "*p* は単純効果ごとにその水準間で Šidák により調整 (Tukey の方法は対比較のためのもの)";

// Why a follow-up is left out or a number of it is not defined.
inline constexpr const char *kTooManyFamilyLevels = "水準が多すぎるため対比較を省略 (%1 水準まで)";
inline constexpr const char *kTooManyComparisons =
    "比較が多すぎるため対比較を省略 (全体で %1 対まで)";
inline constexpr const char *kTooManyMarginalMeans =
    "セルが多すぎるため周辺平均を省略 (全体で %1 個まで)";
inline constexpr const char *kNoSatterthwaiteDf = "Satterthwaite の自由度を求められない";
inline constexpr const char *kNoApproximationDf = "F 近似の自由度が正でない";

/// `pattern` with %1, %2, ... replaced by parts[0], parts[1], ... (up to %9); a % not
/// followed by a digit naming a part stays as it is.
/// Example: fill("要因「%1」の水準「%2」が 2 回あります", {"角度", "0"}).
inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> parts) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto part = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (part < parts.size()) {
                out += *(parts.begin() + part);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace rmanova::design::texts
