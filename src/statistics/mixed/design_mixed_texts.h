// Every text of the mixed model of a factorial design that a user reads, in both languages: the
// names of its variance components, the note of a singular fit and the reasons a number is not
// defined (the reasons shared with the other analyses come from reasons.h). "%1", "%2", ...
// stand for the parts fillIn (language/bilingual.h) puts in, in the order of its list.
#pragma once

#include "language/bilingual.h"

namespace rmanova::mixed::texts {

// The variance components: the subjects' intercepts, one per subject and combination of
// within factors ("被験者:角度", "Subject:angle"), and the residual.
inline constexpr Word kSubjectTerm{"被験者", "Subject"};
inline constexpr const char *kTermJoin = ":";
inline constexpr Word kResidualTerm{"残差", "Residual"};

// A singular fit: the components estimated as 0 are named, joined by kComponentSeparator.
inline constexpr Word kSingularNote{
    "分散成分 %1 の推定値が 0 (境界での推定、特異な当てはめ): その誤差層は残差と合わせて推定される",
    "The variance component %1 is estimated as 0 (an estimate on the boundary, a singular "
    "fit): its error stratum is estimated together with the residual."};
inline constexpr Word kComponentSeparator{"、", ", "};

// Why the model is not fitted.
inline constexpr Word kNoWithinFactor{"被験者内要因がない", "no within-subject factor"};
inline constexpr Word kTooManyCells{"群と条件の組が 500 を超える",
                                    "more than 500 combinations of groups and conditions"};
inline constexpr Word kTooManyPatterns{
    "空欄の型が多すぎて計算量の上限を超える (値のある条件の組み合わせ %1 種類)",
    "too many patterns of empty cells for the limit on the work (%1 {1|combination|combinations} "
    "of conditions with values)"};
inline constexpr Word kNotConverged{"REML の推定が 200 回の反復で収束しない",
                                    "the REML estimate does not converge in 200 iterations"};
inline constexpr Word kNoStart{"REML の基準を計算できない",
                               "the REML criterion cannot be computed"};

// Why a number of a fitted model is not defined.
inline constexpr Word kEmptyCell{
    "値のないセルがあり、この効果の仮説は推定できない (%1)",
    "a cell has no value, so this effect's hypothesis cannot be estimated (%1)"};
/// %1 the group, %2 the condition's levels.
inline constexpr Word kCellName{"%1 の %2", "%2 in %1"};
inline constexpr Word kCellsMore{" ほか %1 セル", " and %1 more {1|cell|cells}"};
inline constexpr Word kEmptyCellLikelihood{
    "値のないセルがあり、REML 対数尤度は固定効果の係数の選び方による",
    "a cell has no value, so the REML log-likelihood depends on the coding of the fixed "
    "effects"};
inline constexpr Word kEmptyCellMean{"この条件に値のない群がある",
                                     "a group has no value in this condition"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kSubjectTerm,         &kResidualTerm,   &kSingularNote,
    &kComponentSeparator,  &kNoWithinFactor, &kTooManyCells,
    &kTooManyPatterns,     &kNotConverged,   &kNoStart,
    &kEmptyCell,           &kCellName,       &kCellsMore,
    &kEmptyCellLikelihood, &kEmptyCellMean,
};

} // namespace rmanova::mixed::texts
