// Every text of the mixed model of a factorial design that a user reads: the names of its
// variance components, the note of a singular fit and the reasons a number is not defined (the
// reasons shared with the other analyses come from reasons.h). "%1", "%2", ... stand for the
// parts design::texts::fill() puts in, in the order of its list.
#pragma once

namespace rmanova::mixed::texts {

// The variance components: the subjects' intercepts, one per subject and combination of
// within factors ("被験者:角度"), and the residual.
inline constexpr const char *kSubjectTerm = "被験者";
inline constexpr const char *kTermJoin = ":";
inline constexpr const char *kResidualTerm = "残差";

// A singular fit: the components estimated as 0 are named, joined by kComponentSeparator.
inline constexpr const char *kSingularNote =
    "分散成分 %1 の推定値が 0 (境界での推定、特異な当てはめ): その誤差層は残差と合わせて推定される";
inline constexpr const char *kComponentSeparator = "、";

// Why the model is not fitted.
inline constexpr const char *kNoWithinFactor = "被験者内要因がない";
inline constexpr const char *kTooManyCells = "群と条件の組が 500 を超える";
inline constexpr const char *kTooManyPatterns =
    "空欄の型が多すぎて計算量の上限を超える (値のある条件の組み合わせ %1 種類)";
inline constexpr const char *kNotConverged = "REML の推定が 200 回の反復で収束しない";
inline constexpr const char *kNoStart = "REML の基準を計算できない";

// Why a number of a fitted model is not defined.
inline constexpr const char *kEmptyCell = "値のないセルがあり、この効果の仮説は推定できない (%1)";
inline constexpr const char *kCellName = "%1 の %2";
inline constexpr const char *kCellsMore = " ほか %1 セル";
inline constexpr const char *kEmptyCellLikelihood =
    "値のないセルがあり、REML 対数尤度は固定効果の係数の選び方による";
inline constexpr const char *kEmptyCellMean = "この条件に値のない群がある";

} // namespace rmanova::mixed::texts
