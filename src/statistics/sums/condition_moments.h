// The one pass of the complete analysis: from the data matrix, in extended precision, the
// condition means, the three sums of squares of the ANOVA table, each condition's sum of
// squared deviations and the k x k covariance matrices. Everything the summary shows follows
// from these; nothing looks at the data again.
//
// Far from zero. Each column j is first shifted by its first subject's value K[j]:
//   y[i][j] = X[i][j] - K[j]        10^15 + 3 and 10^15 + 5 become 0 and 2, exactly
// (a difference is rounded relative to itself, not to X). Per subject, r[i] = mean of y[i][.]
// and u[i][j] = y[i][j] - r[i] with y's own rounding error added back (Knuth's TwoSum): the
// subject's level taken out, so u's columns are X[i][j] - R[i] up to a constant and keep
// their digits when the subjects lie far apart.
//
// Blocks of subjects. The subjects are taken a block at a time (256 rows at most, fewer for
// many conditions: about 8192 cells). Within a block each sum is taken about the block's first
// subject, d = value - first value, and corrected once: sum (d - mean d)^2 = sum d^2 -
// (sum d)^2 / B. As one d is 0, the correction is at most B times the result, so it costs at
// most log10(2B) of the 19 digits. Each block is then merged into the running moments with
// Chan, Golub and LeVeque's update
//   delta = mean_B - mean_A,  mean += delta n_B / n,  M += M_B + delta delta' n_A n_B / n
// in which nothing is subtracted: no sum is ever taken about a point far from the data. Two
// threads each take half of the subjects; their results are merged by the same update.
//
// From the moments:
//   SS_subjects   = k * sum over i of (r[i] - mean r)^2
//   SS_residual   = sum over i, j of (u[i][j] - mean u[.][j])^2        (X - R - C + G)^2
//   SS_conditions = n * sum over j of (C[j] - G)^2, with d[j] = (K[j] - K[1]) + mean u[.][j]
//                   and C[j] - G = d[j] - mean d: computed on the differences between the
//                   conditions, without the data's offset or the subjects' levels
//   S_w = scatter of u / (n - 1), the covariance of the subject-centred scores: differences
//         and contrasts of conditions depend on S_w alone (a subject's level cancels in them)
//   S   = S_w + c 1' + 1 c' + v 1 1', v = var(r), c[j] = cov(u[.][j], r) =
//         (var(y[.][j]) - var(u[.][j]) - v) / 2 (as y = u + r): the covariance of the
//         conditions, its diagonal the directly accumulated var(y[.][j])
// Example: X = [[1, 2], [3, 5]]: K = (1, 2), y = [[0, 0], [2, 3]], r = (0, 2.5),
// u = [[0, 0], [-0.5, 0.5]]; SS_subjects = 2 (1.25^2 + 1.25^2) = 6.25,
// SS_residual = 4 x 0.25^2 = 0.25, C - G = (-0.75, 0.75), SS_conditions = 2 x 1.125 = 2.25.
//
// Precision: the sums of squares carry a relative error of a few units of the 64-bit
// significand (5.4e-20) per block merged, whatever the data's offset and the subjects' spread:
// about 1e-14 at worst for 10^7 subjects. What is lost is lost where the values are read:
// 10^15 + 0.1 holds its 0.1 to about 1e-4.
//
// Cost: each value is read from the matrix three times while its block is in the cache, about
// 20 operations per cell, plus n k (k + 1) / 2 products for the matrices, on two threads.
// Memory: a block of u (8192 cells, 128 KiB) per thread, and 16 bytes per condition^2 for each
// k x k matrix: two per thread while the pass runs, two in the result.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "language/bilingual.h"

#include <Eigen/Core>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {

using ConditionMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;

/// The k x k matrices are computed for at most this many conditions: each takes 16 k^2 bytes
/// (4 MB at 500), and the eigenvalues of Mauchly's test take about 0.2 s at 500 (2 s at 1000).
inline constexpr std::int32_t kMaxCovarianceConditions = 500;
/// ... and for at most this many products n k (k + 1) / 2, about 0.5 s on two threads (0.45
/// billion products a second on each): 10^7 subjects x 9 conditions, 10^6 x 31, 10^4 x 315,
/// 3,992 x 500.
inline constexpr std::int64_t kMaxCrossProducts = 500'000'000;

struct MomentLimits {
    std::int32_t maxConditions = kMaxCovarianceConditions;
    std::int64_t maxCrossProducts = kMaxCrossProducts;
};

struct ConditionMoments {
    std::int32_t n = 0;
    std::int32_t k = 0;
    std::vector<long double> means;          ///< C[j] at [j - 1]
    std::vector<long double> meanDeviations; ///< C[j] - G, with digits C[j] itself may not hold
    long double grandMean = 0;               ///< G, the mean of all cells
    long double ssSubjects = 0;
    long double ssConditions = 0;
    long double ssResidual = 0;
    std::vector<long double> squares;       ///< sum over i of (X[i][j] - C[j])^2
    std::vector<long double> withinSquares; ///< sum over i of (X[i][j] - R[i] - C[j] + G)^2
    /// S and S_w (n - 1 divisor, symmetric, full); absent with one subject or beyond the
    /// limits, with the reason in covarianceReason.
    std::optional<ConditionMatrix> covariance;
    std::optional<ConditionMatrix> withinCovariance;
    Message covarianceReason;
};

/// Why the matrices of n subjects x k conditions are left out under `limits`; empty when they
/// are computed.
Message covarianceLimitReason(std::int32_t n, std::int32_t k, const MomentLimits &limits);

/// The moments of `x` (n, k >= 1; no NaN). Throws AnalysisUnavailable when a sum of squares
/// or a mean is beyond the extended range, and Cancelled when `cancelled` answers true (it is
/// asked from two threads, about every 64K cells).
ConditionMoments conditionMoments(const DataMatrix &x, const MomentLimits &limits = {},
                                  const CancelCheck &cancelled = {});

} // namespace rmanova
