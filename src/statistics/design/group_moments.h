// The one pass of a design's analysis: from the data matrix and each subject's group, in
// extended precision, every group's size, the mean and sum of squares of each condition, and
// the same of the coordinates of the within factors' orthonormal basis (factorial_basis.h),
// with the cross products of those coordinates pooled over the groups (and kept per group
// while they are small). Every test of the design, its marginal means and its follow-up tests
// come from these; nothing looks at the data again.
//
// Coordinates. For subject i with values X[i][.]:
//   y[j] = X[i][j] - K[j]        K: the first subject's values (10^15 + 3 becomes 3 - K's 3)
//   r    = mean of y[.]          the subject's level
//   u[j] = y[j] - r, with y's own rounding error added back (Knuth's TwoSum)
//   z    = Q u, then z[0] = sqrt(k) r
// Coordinate 0 is the subject's total score over sqrt(k), measured from the first subject's
// (the between effects compare it across groups, where that reference cancels); every other
// coordinate is a contrast of the conditions, computed from u, so that neither the data's
// offset nor the subjects' spread costs it digits. The group means of the contrasts are given
// whole: Q (K - K[1]) added back to the mean of z.
//
// Order and blocks. The subjects are taken group by group (a stable counting sort by group;
// within a group in the data's order; each row is fetched into the cache a few rows before it
// is read, as a group's rows lie apart), a block of one group's subjects at a time (256 rows
// at most, about 8192 cells): each sum about the block's first subject, corrected once,
// sum (d - mean d)^2 = sum d^2 - (sum d)^2 / B, then merged into the group's running sums with
// Chan, Golub and LeVeque's update (condition_moments.h explains both), in which nothing is
// subtracted. Two threads each take half of the subjects in that order; a group split between
// them is merged by the same update.
//
// Precision: as the one-way pass, a relative error of a few units of the 64-bit significand
// per block merged, whatever the data's offset and the subjects' spread.
//
// Cost: about 20 operations per cell for the sums and the basis, plus n k (k + 1) / 2
// products for the cross products, on two threads: 10^6 subjects x 10 conditions in 3 groups
// take about 1.8 times the one-way pass (bench/statistics/design_bench.cpp). Memory: 4 bytes
// per subject for the order; a block of z (8192 cells, 128 KiB) per thread; 16 bytes per
// condition^2 for each k x k matrix (one per thread while the pass runs, one pooled), and per
// group the same while groups x conditions^2 stays within kMaxGroupScatterEntries.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/sums/condition_moments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova::design {

/// The groups' own k x k matrices are kept while groups x k^2 numbers are at most this many
/// (32 MiB).
inline constexpr std::int64_t kMaxGroupScatterEntries = std::int64_t{1} << 21;

struct GroupMoments {
    std::int32_t subjects = 0;          ///< N
    std::int32_t conditions = 0;        ///< k
    std::int32_t groups = 0;            ///< g
    std::vector<std::int32_t> counts;   ///< n_c of each group
    std::vector<long double> reference; ///< K: the first subject's values
    /// g x k: each group's mean of each condition less K (differences between groups and
    /// conditions keep their digits here where the means themselves may not hold them)
    ConditionMatrix centredMeans;
    ConditionMatrix means;   ///< g x k: each group's mean of each condition, K + centredMeans
    ConditionMatrix squares; ///< g x k: each group's sum of (X - mean)^2 in each condition
    /// g x k: each group's mean of each coordinate of the within basis; coordinate 0 measured
    /// from the first subject's score (above).
    ConditionMatrix basisMeans;
    ConditionMatrix basisSquares; ///< g x k: each group's sum of (z - mean z)^2
    /// k x k: sum over the groups and their subjects of (z - group mean)(z - group mean)', the
    /// error SSCP of the basis (the within-group scatter); absent beyond the covariance limits
    /// of the one-way pass (condition_moments.h), with the reason in scatterReason.
    std::optional<ConditionMatrix> scatter;
    Message scatterReason;
    /// The same of each group alone, while groups x k^2 <= kMaxGroupScatterEntries; empty
    /// otherwise, with the reason in groupScatterReason.
    std::vector<ConditionMatrix> groupScatter;
    Message groupScatterReason;
};

/// The moments of `x` (N x k, N >= 1, no NaN) by group: groupOf[i] in [0, groups) is subject
/// i's group, every group has a subject, and `basis` is the within factors' (size k). Sums
/// beyond the extended range come out infinite or NaN (the analysis says so). Throws Cancelled
/// when `cancelled` answers true (it is asked from two threads, about every 64K cells).
GroupMoments groupMoments(const DataMatrix &x, const std::vector<std::int32_t> &groupOf,
                          std::int32_t groups, const FactorialBasis &basis,
                          const MomentLimits &limits = {}, const CancelCheck &cancelled = {});

/// The covariance of the conditions pooled over the groups, Q' scatter Q / (N - g) (the error
/// covariance of the multivariate model, with N - g df); nullopt without scatter or when
/// N = g.
std::optional<ConditionMatrix> pooledCovariance(const GroupMoments &moments,
                                                const FactorialBasis &basis);

} // namespace rmanova::design
