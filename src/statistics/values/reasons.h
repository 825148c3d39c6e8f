// Why a quantity is not defined: the short texts a user reads next to it.
#pragma once

namespace rmanova::reasons {

inline constexpr const char *kNoDegreesOfFreedom = "自由度が 0";
inline constexpr const char *kZeroResidual = "残差の平均平方が 0";
inline constexpr const char *kNegativeResidual = "残差の平均平方が負 (丸め誤差)";
inline constexpr const char *kNoVariation = "平方和の合計が 0";
inline constexpr const char *kOneSubject = "被験者が 1 人";
inline constexpr const char *kZeroVariance = "分散が 0";
inline constexpr const char *kOverflow = "オーバーフロー";
inline constexpr const char *kUndefinedF = "F 値が定義されない";
inline constexpr const char *kUndefinedP = "p 値が定義されない";
inline constexpr const char *kOneCondition = "条件が 1 つ";
inline constexpr const char *kTwoConditions = "条件が 2 つでは球面性は常に成り立つ";
inline constexpr const char *kTooFewSubjects = "被験者数が条件数以下で共分散行列が特異";
inline constexpr const char *kSingularCovariance = "対比の共分散行列が特異";
inline constexpr const char *kNoContrastVariance = "対比の分散がすべて 0";
inline constexpr const char *kNoEigenvalues = "固有値を求められない";
inline constexpr const char *kNoObservedValues = "値のある被験者がいない";
inline constexpr const char *kNoRepeatedValues = "値が 2 つ以上ある被験者がいない";
inline constexpr const char *kNoCompleteSubject = "空欄のない被験者がいない";
inline constexpr const char *kZeroResidualVariance = "残差の分散が 0";
inline constexpr const char *kConditionWithoutValues = "この条件に値がない";
inline constexpr const char *kTooManyConditions = "条件数が 100 を超える";
inline constexpr const char *kNoAdjustedCovariance = "Kenward–Roger の調整を求められない";
inline constexpr const char *kNoDenominatorDf = "分母の自由度を求められない";
inline constexpr const char *kFewerSubjectsThanConditions = "被験者数が条件数より少ない";
inline constexpr const char *kAllRanksTied = "すべての順位が同順位";
inline constexpr const char *kPerfectAgreement = "順位が全被験者で一致";
inline constexpr const char *kAllDifferencesZero = "差がすべて 0";
inline constexpr const char *kNoBracket = "信頼区間の端を求められない";
// A value the analysis has, in extended precision, that no JSON number (a double) can hold.
inline constexpr const char *kBeyondDoubleRange = "値が倍精度の範囲を超える";

} // namespace rmanova::reasons
