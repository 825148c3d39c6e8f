// Why a quantity is not defined: the short texts a user reads next to it, in both languages
// (lower case, no final full stop: they stand in a list after "未定義: " or "Undefined: ").
#pragma once

#include "language/bilingual.h"

namespace rmanova::reasons {

// A new reason must also be added to kAllWords at the end of this header: that list is written by
// hand, and the check on both languages sees only what it holds.
inline constexpr Word kNoDegreesOfFreedom{"自由度が 0", "zero degrees of freedom"};
inline constexpr Word kZeroResidual{"残差の平均平方が 0", "the residual mean square is 0"};
// A mean square is a sum of squares over its degrees of freedom, so exact arithmetic cannot make
// it negative; hence a text apart from the residual of exactly 0.
inline constexpr Word kNegativeResidual{"残差の平均平方が負 (丸め誤差)",
                                        "the residual mean square is negative (rounding error)"};
// The total is 0 only when every value equals the grand mean, which leaves nothing to divide among
// the sources.
inline constexpr Word kNoVariation{"平方和の合計が 0", "the total sum of squares is 0"};
inline constexpr Word kOneSubject{"被験者が 1 人", "one subject"};
inline constexpr Word kZeroVariance{"分散が 0", "zero variance"};
inline constexpr Word kOverflow{"オーバーフロー", "overflow"};
inline constexpr Word kUndefinedF{"F 値が定義されない", "F is not defined"};
// holmAdjusted puts this in place of whatever reason the incoming Value carried; the original
// cause stays with the unadjusted p.
inline constexpr Word kUndefinedP{"p 値が定義されない", "p is not defined"};
inline constexpr Word kOneCondition{"条件が 1 つ", "one condition"};
// Two conditions have a single difference, hence one variance and no other for it to be unequal
// to.
inline constexpr Word kTwoConditions{"条件が 2 つでは球面性は常に成り立つ",
                                     "sphericity always holds with two conditions"};
// Centring n subjects leaves a covariance matrix of rank at most n - 1, so equal numbers already
// fail: 4 subjects give rank 3 at most in a 4 by 4 matrix.
inline constexpr Word kTooFewSubjects{
    "被験者数が条件数以下で共分散行列が特異",
    "no more subjects than conditions, so the covariance matrix is singular"};
inline constexpr Word kSingularCovariance{"対比の共分散行列が特異",
                                          "the covariance matrix of the contrasts is singular"};
inline constexpr Word kNoContrastVariance{"対比の分散がすべて 0",
                                          "every contrast has zero variance"};
inline constexpr Word kNoEigenvalues{"固有値を求められない", "the eigenvalues cannot be found"};
inline constexpr Word kNoObservedValues{"値のある被験者がいない", "no subject has a value"};
// Stricter than kNoObservedValues: the rows (3, blank) and (blank, 5) hold values, yet neither
// subject has two.
inline constexpr Word kNoRepeatedValues{"値が 2 つ以上ある被験者がいない",
                                        "no subject has two or more values"};
inline constexpr Word kNoCompleteSubject{"空欄のない被験者がいない",
                                         "every subject has an empty cell"};
inline constexpr Word kZeroResidualVariance{"残差の分散が 0", "the residual variance is 0"};
inline constexpr Word kConditionWithoutValues{"この条件に値がない", "no value in this condition"};
// The limit is spelled out in both texts instead of filled in through %1, so changing it means
// editing them here.
inline constexpr Word kTooManyConditions{"条件数が 100 を超える", "more than 100 conditions"};
inline constexpr Word kNoAdjustedCovariance{"Kenward–Roger の調整を求められない",
                                            "the Kenward–Roger adjustment cannot be found"};
inline constexpr Word kNoDenominatorDf{"分母の自由度を求められない",
                                       "the denominator degrees of freedom cannot be found"};
// Unlike kTooFewSubjects, this leaves out equal numbers: 4 subjects with 4 conditions fit that
// text but not this one.
inline constexpr Word kFewerSubjectsThanConditions{"被験者数が条件数より少ない",
                                                   "fewer subjects than conditions"};
inline constexpr Word kAllRanksTied{"すべての順位が同順位", "every rank is tied"};
inline constexpr Word kPerfectAgreement{"順位が全被験者で一致", "the ranks agree in every subject"};
inline constexpr Word kAllDifferencesZero{"差がすべて 0", "every difference is 0"};
inline constexpr Word kNoBracket{"信頼区間の端を求められない",
                                 "an end of the interval cannot be found"};
// A value the analysis has, in extended precision, that no JSON number (a double) can hold.
inline constexpr Word kBeyondDoubleRange{"値が倍精度の範囲を超える",
                                         "the value is beyond the range of a double"};

// The parts left out beyond the limits on what grows faster than the data (%1: the limit).
inline constexpr Word kTooManyPairwiseConditions{
    "条件が多すぎるため多重比較を省略 (%1 条件まで)",
    "pairwise comparisons left out: too many conditions (at most %1)"};
inline constexpr Word kTooManyCovarianceConditions{
    "条件が多すぎるため共分散行列を省略 (%1 条件まで)",
    "covariance matrix left out: too many conditions (at most %1)"};
// The symmetric matrix has conditions × (conditions + 1) / 2 distinct entries, each summed over
// the subjects: 20 subjects and 10 conditions make 20 × 55 = 1100 products.
inline constexpr Word kTooManyCovarianceProducts{
    "被験者と条件が多すぎるため共分散行列を省略 (被験者数 × 条件数 × (条件数 + 1) / 2 が %1 まで)",
    "covariance matrix left out: too many subjects and conditions (subjects × conditions × "
    "(conditions + 1) / 2 at most %1)"};
// Each subject gives one difference per pair of conditions: 10 conditions form 45 pairs, so 20
// subjects make 900.
inline constexpr Word kTooManySignedRankDifferences{
    "被験者と条件が多すぎるため省略 (被験者数 × 条件の対の数が %1 まで)",
    "left out: too many subjects and conditions (subjects × pairs of conditions at most %1)"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kNoDegreesOfFreedom,
    &kZeroResidual,
    &kNegativeResidual,
    &kNoVariation,
    &kOneSubject,
    &kZeroVariance,
    &kOverflow,
    &kUndefinedF,
    &kUndefinedP,
    &kOneCondition,
    &kTwoConditions,
    &kTooFewSubjects,
    &kSingularCovariance,
    &kNoContrastVariance,
    &kNoEigenvalues,
    &kNoObservedValues,
    &kNoRepeatedValues,
    &kNoCompleteSubject,
    &kZeroResidualVariance,
    &kConditionWithoutValues,
    &kTooManyConditions,
    &kNoAdjustedCovariance,
    &kNoDenominatorDf,
    &kFewerSubjectsThanConditions,
    &kAllRanksTied,
    &kPerfectAgreement,
    &kAllDifferencesZero,
    &kNoBracket,
    &kBeyondDoubleRange,
    &kTooManyPairwiseConditions,
    &kTooManyCovarianceConditions,
    &kTooManyCovarianceProducts,
    &kTooManySignedRankDifferences,
};

} // namespace rmanova::reasons
