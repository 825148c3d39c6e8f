// Every text of the interaction plot that a user reads, in both languages: its y axis, the
// sentences of its caption and its refusals. The caption is its sentences one after another:
// in English each that follows another begins with its space, as Japanese needs none.
#pragma once

#include "language/bilingual.h"

namespace rmanova::plot_texts {

inline constexpr Word kMeanAxis{"平均", "Mean"};
/// A panel's title: the panel factor's name and its level, the same in both languages.
inline constexpr const char *kPanelTitle = "%1 = %2";
/// A factor's name in a sentence.
inline constexpr Word kQuotedName{"「%1」", "“%1”"};
inline constexpr Word kNameSeparator{"、", ", "};

inline constexpr Word kMeansSentence{"点: 各セルの平均。", "Points: each cell's mean."};
inline constexpr Word kLinesSentence{"線: %1の水準ごと。", " Lines: each level of %1."};
inline constexpr Word kAveragedSentence{"%1について平均。", " Averaged over %1."};
inline constexpr Word kCiSentence{"誤差棒: 各平均の %1% 信頼区間。",
                                  " Error bars: each mean's %1% CI."};
/// %1 the level, %2 the number of within-subject cells m of Morey's correction.
inline constexpr Word kWithinSentence{
    "誤差棒: 被験者内の %1% 信頼区間 (群ごとの Cousineau の正規化と、被験者内のセル %2 個に"
    "よる Morey の補正)。",
    " Error bars: within-subject %1% CIs (Cousineau's normalization within each group with "
    "Morey's correction for %2 within-subject {2|cell|cells})."};
inline constexpr Word kNoWithinSentence{
    "被験者内要因が図にないため被験者内の区間はない。",
    " No error bars: no within-subject factor is plotted, so there is no within-subject "
    "interval."};
inline constexpr Word kNoIntervalSentence{
    "誤差棒のない平均は区間が定義されない (被験者 1 人の群)。",
    " A mean without an error bar has no defined interval (a group of one subject)."};
inline constexpr Word kSubjectPointsSentence{"灰色の点: 各被験者の値。",
                                             " Grey points: each subject's values."};

// The choice refused.
inline constexpr Word kNoSuchFactor{"図の要因 (%1 番目) が計画にありません",
                                    "the plot's factor %1 is not in the design"};
inline constexpr Word kFactorTwice{"要因「%1」が図に 2 回選ばれています",
                                   "the factor “%1” is chosen twice for the plot"};
inline constexpr Word kDataNotForDesign{
    "データ (被験者 %1 人、条件数 %2) が計画と合いません",
    "the data (%1 {1|subject|subjects}, %2 {2|condition|conditions}) do not match the design"};
inline constexpr Word kMissingValue{
    "被験者 %1 の条件 %2 に値がありません (交互作用図には欠けた値のない被験者だけを使います)",
    "subject %1 has no value in condition %2 (the interaction plot takes subjects without "
    "missing values only)"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kMeanAxis,
    &kQuotedName,
    &kNameSeparator,
    &kMeansSentence,
    &kLinesSentence,
    &kAveragedSentence,
    &kCiSentence,
    &kWithinSentence,
    &kNoWithinSentence,
    &kNoIntervalSentence,
    &kSubjectPointsSentence,
    &kNoSuchFactor,
    &kFactorTwice,
    &kDataNotForDesign,
    &kMissingValue,
};

} // namespace rmanova::plot_texts
