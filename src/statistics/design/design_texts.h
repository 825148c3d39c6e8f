// Every text of the design and its analysis that a user reads, in both languages: the
// messages that refuse a design or a --within option, and the reasons a number of the analysis
// is not defined (the reasons shared with the one-way analysis come from reasons.h). "%1",
// "%2", ... stand for the parts fillIn (language/bilingual.h) puts in, in the order of its
// list, so that each language places them where its grammar wants them.
//
// Names of factors and levels are shown as given, in 「」 or in English quotation marks.
#pragma once

#include "language/bilingual.h"

namespace rmanova::design::texts {

// The --within option: "角度=0,4,8;騒音=なし,あり" or "A=3;B=2".
inline constexpr Word kWithinEmpty{
    "--within に要因がありません (例: --within \"角度=0,4,8;騒音=なし,あり\")",
    "--within names no factor (for example --within \"angle=0,4,8;noise=off,on\")"};
inline constexpr Word kWithinEmptyFactor{"--within の %1 番目の要因が空です",
                                         "factor %1 of --within is empty"};
inline constexpr Word kWithinNoEquals{
    "--within の「%1」に = がありません (要因名=水準,水準,… か 要因名=水準の数 で指定します)",
    "“%1” of --within has no = (give name=level,level,… or name=number of levels)"};
inline constexpr Word kWithinTwoEquals{"--within の「%1」に = が 2 つ以上あります",
                                       "“%1” of --within has more than one ="};
inline constexpr Word kWithinEmptyName{"--within の %1 番目の要因の名前が空です",
                                       "factor %1 of --within has an empty name"};
inline constexpr Word kWithinCommaInName{
    "--within の要因名「%1」に , があります (要因名と水準名に = , ; は使えません)",
    "the factor name “%1” of --within has a comma (names of factors and levels cannot "
    "hold = , ;)"};
inline constexpr Word kWithinEmptyLevel{
    "--within の要因「%1」の %2 番目の水準名が空です",
    "level %2 of the factor “%1” of --within has an empty name"};

// The design.
inline constexpr Word kNoSubjects{"被験者がいないため計画を当てはめられません",
                                  "there are no subjects to fit the design to"};
inline constexpr Word kProductMismatch{
    "被験者内要因の水準の積 %1 が条件の数 %2 と合いません",
    "the product of the within-subject levels %1 does not match the %2 {2|condition|conditions}"};
// "2 × 3 = 6" and "treatment = A, gender = F", the same in both languages.
inline constexpr const char *kProductTimes = " × ";
inline constexpr const char *kProductEquals = " = ";
inline constexpr Word kEmptyFactorName{"名前が空の要因があります", "a factor has an empty name"};
inline constexpr Word kRepeatedFactorName{"要因の名前「%1」が 2 回使われています",
                                          "the factor name “%1” is used twice"};
inline constexpr Word kTooFewLevels{"要因「%1」には 2 つ以上の水準が必要です (水準 %2 個)",
                                    "the factor “%1” needs at least two levels (it has %2)"};
inline constexpr Word kOneGroup{
    "被験者間要因「%1」の水準が 1 つしかありません (群が 1 つでは比べられません)",
    "the between-subject factor “%1” has only one level (one group cannot be "
    "compared)"};
inline constexpr Word kTooManyLevels{"要因「%1」の水準が多すぎます (%2 個、%3 個まで)",
                                     "the factor “%1” has too many levels (%2, at most %3)"};
inline constexpr Word kEmptyLevelName{"要因「%1」の %2 番目の水準名が空です",
                                      "level %2 of the factor “%1” has an empty name"};
inline constexpr Word kRepeatedLevel{"要因「%1」の水準「%2」が 2 回あります",
                                     "the level “%2” of the factor “%1” "
                                     "is given twice"};
inline constexpr Word kControlInName{"要因「%1」の名前に制御文字があります",
                                     "the name of the factor “%1” holds a control character"};
inline constexpr Word kControlInLevel{
    "要因「%1」の %2 番目の水準名に制御文字があります",
    "the name of level %2 of the factor “%1” holds a control character"};
inline constexpr Word kTooManyFactors{"要因が多すぎます (%1 個、%2 個まで)",
                                      "too many factors (%1, at most %2)"};
inline constexpr Word kWrongSubjectCount{
    "被験者間要因「%1」の水準は被験者 %2 人分ありますが、データの被験者は %3 人です",
    "the between-subject factor “%1” gives levels for %2 {2|subject|subjects}, but "
    "the data have %3 {3|subject|subjects}"};
inline constexpr Word kLevelOutOfRange{
    "被験者間要因「%1」で被験者 %2 の水準の番号 %3 が範囲外です",
    "the level number %3 of subject %2 is out of range in the between-subject factor "
    "“%1”"};
inline constexpr Word kEmptyGroup{
    "群 (%1) に被験者がいません。被験者間要因の水準の組み合わせごとに 1 人以上必要です",
    "the group (%1) has no subjects; every combination of between-subject levels needs at "
    "least one"};
inline constexpr const char *kGroupLevel = "%1 = %2";
inline constexpr const char *kGroupSeparator = ", ";
inline constexpr Word kTooManyGroups{
    "被験者間要因の水準の組み合わせが多すぎます (%1 群、%2 群まで)",
    "too many combinations of between-subject levels (%1 groups, at most %2)"};
inline constexpr Word kTooManyGroupsAndConditions{
    "群と条件が多すぎます (群の数 × 群の数 × 条件の数 が %1、%2 まで)",
    "too many groups and conditions (groups × groups × conditions is %1, at most %2)"};

// A design from the summary's options and a data file.
/// The within factor of a data file's conditions when only its group columns give a design.
inline constexpr Word kConditionsFactor{"条件", "Condition"};
inline constexpr Word kObservedNotBetween{
    "--observed の「%1」は被験者間要因ではありません (被験者間要因: %2)",
    "“%1” of --observed is not a between-subject factor (between-subject factors: %2)"};
inline constexpr Word kNoBetweenFactors{"なし", "none"};
inline constexpr Word kFactorSeparator{"、", ", "};
/// %1 the option (--error, --adjust, --correction).
inline constexpr Word kChoiceWithoutDesign{
    "%1 は要因計画の分析にだけ使えます (要因計画は --within か、データファイルの群の列 "
    "(--between) や長い形式の複数の条件の列 (--condition) で指定します)",
    "%1 can be used only in the analysis of a factorial design (a design is given by --within, "
    "by a data file's group columns (--between) or by a long file's several condition columns "
    "(--condition))"};
/// %1 why the design does not fit its complete subjects (a refusal of checkDesign's).
inline constexpr Word kNoDesignOfCompleteSubjects{
    "空欄のない被験者だけでは計画を当てはめられない: %1",
    "the design cannot be fitted to the subjects without empty cells alone: %1"};
inline constexpr Word kWithinWithConditionColumns{
    "--within は条件の列が 2 つ以上ある長い形式のファイルには指定できません (被験者内要因は"
    "条件の列から作ります)",
    "--within cannot be given for a long file with two or more condition columns (its "
    "within-subject factors are made from those columns)"};

// The analysis asked for what it cannot do.
inline constexpr Word kDesignNotForData{
    "計画 (被験者 %1 人、条件数 %2) がデータ (被験者 %3 人、条件数 %4) と合いません",
    "the design (%1 {1|subject|subjects}, %2 {2|condition|conditions}) does not match the data "
    "(%3 {3|subject|subjects}, %4 {4|condition|conditions})"};

// Why a number of a design's analysis is not defined.
inline constexpr Word kBetweenEffect{"被験者間の効果には球面性の仮定がない",
                                     "a between-subject effect has no sphericity assumption"};
inline constexpr Word kOneDfEffect{"自由度 1 の効果では球面性は常に成り立つ",
                                   "sphericity always holds for an effect of 1 df"};
inline constexpr Word kTooFewErrorDf{
    "残差の自由度が効果の自由度より小さく共分散行列が特異",
    "fewer residual df than effect df, so the covariance matrix is singular"};
inline constexpr Word kSingularHypothesis{"仮説の行列が特異", "the hypothesis matrix is singular"};
inline constexpr Word kTooManyGroupMatrices{
    "群と条件が多すぎるため群ごとの共分散行列を省略 (群の数 × 条件の数² が %1 まで)",
    "covariance matrices per group left out: too many groups and conditions (groups × "
    "conditions² at most %1)"};

// The follow-up tests' options (follow_up_options.h).
inline constexpr Word kUnknownErrorTerm{
    "--error は separate か pooled で指定してください (「%1」は使えません)",
    "--error takes separate or pooled (not “%1”)"};
inline constexpr Word kUnknownAdjustment{
    "--adjust は holm、bonferroni、tukey、none のいずれかで指定してください (「%1」は使えません)",
    "--adjust takes holm, bonferroni, tukey or none (not “%1”)"};

// The follow-up tests' notes, for a table's readers; in the tables' markup (*p* in italics).
// The Japanese notes are phrases without a final 。, the English ones sentences.
// The adjustments' names, the same in both languages.
inline constexpr const char *kHolmName = "Holm";
inline constexpr const char *kBonferroniName = "Bonferroni";
inline constexpr const char *kTukeyName = "Tukey";
inline constexpr const char *kSidakName = "Šidák";
/// A factor's name in a note.
inline constexpr Word kQuotedName{"「%1」", "“%1”"};
inline constexpr Word kNameSeparator{"、", ", "};
inline constexpr Word kSentenceSeparator{"。", " "};
/// %1 the number of pairs, %2 the adjustment's name.
inline constexpr Word kPairsAdjustedAll{
    "*p* は %1 対の比較で %2 により調整",
    "*p* values are %2-adjusted for %1 {1|comparison|comparisons}."};
/// %1 the other factor, %2 the number of pairs in a family, %3 the adjustment.
inline constexpr Word kPairsAdjustedBy{
    "*p* は%1の水準ごとに %2 対の比較で %3 により調整",
    "*p* values are %3-adjusted for %2 {2|comparison|comparisons} within each level of %1."};
/// %1 the other factors, %2 and %3 as above.
inline constexpr Word kPairsAdjustedByCombination{
    "*p* は%1の水準の組み合わせごとに %2 対の比較で %3 により調整",
    "*p* values are %3-adjusted for %2 {2|comparison|comparisons} within each combination of "
    "levels of %1."};
inline constexpr Word kPairsNotAdjusted{"*p* は調整していない", "*p* values are not adjusted."};
inline constexpr Word kOnePairNotAdjusted{"比較が 1 対のため *p* は調整していない",
                                          "With one comparison, *p* is not adjusted."};
inline constexpr Word kSeparateErrorNote{
    "誤差項は比較ごと (群でプールした条件の共分散から、*df* = *N* − 群の数)",
    "Each comparison has its own error term (from the conditions' covariances pooled over the "
    "groups, *df* = *N* − the number of groups)."};
inline constexpr Word kPooledErrorNote{
    "誤差項は効果の誤差項 (誤差層にまたがる比較は Satterthwaite の *df*)",
    "The error term is the effect's (Satterthwaite's *df* for a comparison across error "
    "strata)."};
inline constexpr Word kSimpleNotAdjusted{"*p* は水準間で調整していない",
                                         "*p* values are not adjusted across levels."};
/// %1 the adjustment's name.
inline constexpr Word kSimpleAdjusted{
    "*p* は単純効果ごとにその水準間で %1 により調整",
    "*p* values of each simple effect are %1-adjusted across its levels."};
inline constexpr Word kSimpleSidakForTukey{
    "*p* は単純効果ごとにその水準間で Šidák により調整 (Tukey の方法は対比較のためのもの)",
    "*p* values of each simple effect are Šidák-adjusted across its levels (Tukey's method is "
    "for pairwise comparisons)."};

// Why a follow-up is left out or a number of it is not defined.
inline constexpr Word kTooManyFamilyLevels{
    "水準が多すぎるため対比較を省略 (%1 水準まで)",
    "pairwise comparisons left out: too many levels (at most %1)"};
inline constexpr Word kTooManyComparisons{
    "比較が多すぎるため対比較を省略 (全体で %1 対まで)",
    "pairwise comparisons left out: too many comparisons (at most %1 in all)"};
inline constexpr Word kTooManyMarginalMeans{
    "セルが多すぎるため周辺平均を省略 (全体で %1 個まで)",
    "marginal means left out: too many cells (at most %1 in all)"};
inline constexpr Word kNoSatterthwaiteDf{"Satterthwaite の自由度を求められない",
                                         "Satterthwaite's df cannot be found"};
inline constexpr Word kNoApproximationDf{"F 近似の自由度が正でない",
                                         "the df of the F approximation are not positive"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kWithinEmpty,
    &kWithinEmptyFactor,
    &kWithinNoEquals,
    &kWithinTwoEquals,
    &kWithinEmptyName,
    &kWithinCommaInName,
    &kWithinEmptyLevel,
    &kNoSubjects,
    &kProductMismatch,
    &kEmptyFactorName,
    &kRepeatedFactorName,
    &kTooFewLevels,
    &kOneGroup,
    &kTooManyLevels,
    &kEmptyLevelName,
    &kRepeatedLevel,
    &kControlInName,
    &kControlInLevel,
    &kTooManyFactors,
    &kWrongSubjectCount,
    &kLevelOutOfRange,
    &kEmptyGroup,
    &kTooManyGroups,
    &kTooManyGroupsAndConditions,
    &kConditionsFactor,
    &kObservedNotBetween,
    &kNoBetweenFactors,
    &kFactorSeparator,
    &kChoiceWithoutDesign,
    &kNoDesignOfCompleteSubjects,
    &kWithinWithConditionColumns,
    &kDesignNotForData,
    &kBetweenEffect,
    &kOneDfEffect,
    &kTooFewErrorDf,
    &kSingularHypothesis,
    &kTooManyGroupMatrices,
    &kUnknownErrorTerm,
    &kUnknownAdjustment,
    &kQuotedName,
    &kNameSeparator,
    &kSentenceSeparator,
    &kPairsAdjustedAll,
    &kPairsAdjustedBy,
    &kPairsAdjustedByCombination,
    &kPairsNotAdjusted,
    &kOnePairNotAdjusted,
    &kSeparateErrorNote,
    &kPooledErrorNote,
    &kSimpleNotAdjusted,
    &kSimpleAdjusted,
    &kSimpleSidakForTukey,
    &kTooManyFamilyLevels,
    &kTooManyComparisons,
    &kTooManyMarginalMeans,
    &kNoSatterthwaiteDf,
    &kNoApproximationDf,
};

} // namespace rmanova::design::texts
