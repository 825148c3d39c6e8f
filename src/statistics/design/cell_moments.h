// What the follow-up tests of a design (marginal means, post hoc comparisons, simple effects)
// take from its one pass (group_moments.h), in the conditions' own terms rather than the
// basis's, and the moments of a part of the design derived from them.
//
// The groups' means. The basis means v_c of group c are Q (mean X_c - Kbar), Kbar the mean of
// the first subject's values (group_moments.h): their coordinate 0 holds the group's level,
// the others contrasts of the conditions that keep their digits however far the subjects lie
// apart. So they are taken back apart:
//   contrastMeans_c = Q' (v_c with coordinate 0 set to 0)   mean X_c less the group's level
//   levelMeans_c    = v_c0 / sqrt(k)                         the group's level less Kbar
// with mean X_c - Kbar = contrastMeans_c + levelMeans_c; a difference between two conditions
// is one of contrastMeans_c alone.
//
// The error SSCP. In the basis it is S = [s00 s0'; s0 S11] (coordinate 0 the subjects'
// levels); in the conditions Q' S Q is the sum of
//   centredScatter = Q' (0 (+) S11) Q    the variation within the subjects (contrasts only)
//   levelCross     = Q' (0; s0)          the levels' cross products with the conditions,
//   levelSquares   = s00                 the levels' own,
// (the last two entering through q0 = 1 / sqrt(k) in each condition). Variances of
// differences between conditions come from centredScatter alone, so that the subjects'
// spread costs them no digits (as the one-way pairwise comparisons do).
//
// Parts of the design, for the simple effects (design_follow_up.h):
//   - the conditions S at one level of a within factor, the design of the other within
//     factors: its basis Q_S over S (k' conditions) gives
//       basis means  Q_S (contrastMeans_c)_S + sqrt(k') levelMeans_c e0
//       scatter      Q_S (centredScatter)_SS Q_S' + sqrt(k'/k) (e0 t' + t e0') + (k'/k) s00 e0 e0'
//       with t = Q_S (levelCross)_S
//     (a level is constant over S, so it reaches only coordinate 0);
//   - the groups at one level of a between factor: their own rows of the basis means, their
//     error sums and, where the pass kept them, their scatters.
#pragma once

#include "statistics/design/design.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/design/group_moments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova::design {

struct CellMoments {
    std::int32_t subjects = 0;           ///< N
    std::int32_t conditions = 0;         ///< k
    std::int32_t groups = 0;             ///< g
    std::vector<std::int32_t> counts;    ///< n_c
    std::int64_t errorDf = 0;            ///< N - g
    ConditionMatrix means;               ///< g x k: each group's mean of each condition
    ConditionMatrix contrastMeans;       ///< g x k (above)
    std::vector<long double> levelMeans; ///< g (above)
    /// k x k: the error covariance of the conditions pooled over the groups, Q' S Q / (N - g),
    /// and its part within the subjects, centredScatter / (N - g); absent without the scatter
    /// or error df (covarianceReason says why)
    std::optional<ConditionMatrix> covariance, centredCovariance;
    Message covarianceReason;
    /// k: each condition's error variance (the covariance's diagonal), always there while
    /// N > g: from the groups' sums of squares when the scatter is not
    std::vector<long double> variances;
    /// The scatter's parts (above), while the pass kept the scatter.
    std::optional<ConditionMatrix> centredScatter;
    std::vector<long double> levelCross;
    long double levelSquares = 0;
    Message scatterReason; ///< why the scatter is absent
};

/// The cell moments of `analysis`, whose within factors have these levels.
CellMoments cellMoments(const DesignAnalysis &analysis, const FactorialBasis &within);

/// The moments of the design of the other within factors at level `level` of within factor
/// `factor` (above); nullopt without the scatter.
std::optional<EffectMoments> conditionPartMoments(const CellMoments &cells,
                                                  const std::vector<std::int32_t> &withinLevels,
                                                  int factor, std::int32_t level);

/// The moments of the groups at level `level` of between factor `factor` (above).
EffectMoments groupPartMoments(const GroupMoments &moments, const Design &design, int factor,
                               std::int32_t level);

/// The conditions (or groups) at `level` of factor `factor` of a factorial of these levels,
/// in their order.
std::vector<std::int32_t> cellsAtLevel(const std::vector<std::int32_t> &levels, int factor,
                                       std::int32_t level);

/// The design without factor `factor` of the within (or between) factors.
Design withoutWithinFactor(const Design &design, int factor);
Design withoutBetweenFactor(const Design &design, int factor);

} // namespace rmanova::design
