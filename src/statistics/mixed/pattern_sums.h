// The sums the mixed model needs from the data, gathered by the number m of observed cells of
// each subject. A missing cell is a quiet NaN.
//
// Two passes over the matrix, subject by subject:
//   1. counts: the values of each condition, their sum and the largest magnitude; the subjects
//      with and without a value;
//   2. the sums, on z = y 2^-e - centre_j, where 2^e exceeds the largest magnitude (an exact
//      scaling: squares and the fourth powers of the variances stay in range) and centre_j is
//      the mean of condition j's values (so that the sums hold the spread, not the level).
//      For each subject i with m observed cells, o_i its 0/1 indicator of observed conditions,
//      s_i the sum of its z and w_i = sum (z_ij - s_i / m)^2, the group of subjects with m
//      cells adds
//        count n_m += 1, both S_m += o_i o_i', sums U_m += s_i o_i,
//        sumSquares += s_i^2, within += w_i.
//      The sum of z over a condition is 0 by the centring (in rounding, far below anything the
//      fit resolves), so it is not kept.
// Every quantity of the REML fit and of the Kenward-Roger and Satterthwaite adjustments is a
// weighted sum of these over m, with weights that depend on m and on the variance ratio only.
//
// Cost: O(k) per subject, plus O(q^2) for S_m where q = min(m, k - m): a subject with more
// than half of its cells observed adds its missing pairs u u' (u = 1 - o) and S_m is rebuilt
// at the end as n_m J - v 1' - 1 v' + sum u u' (v the missing counts). The pair counts are
// integers; a complete subject adds no pair at all.
#pragma once

#include "analysis/data_matrix.h"
#include "platform/progress.h"

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace rmanova {

using MixedMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using MixedVector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

/// Pass 1: counts, and where the values sit.
struct CellCounts {
    std::vector<std::int64_t> cells; ///< observed values per condition (0-based)
    std::int64_t observed = 0;       ///< all observed values
    std::int32_t subjectsUsed = 0;   ///< subjects with at least one value
    std::int32_t subjectsWithout = 0;
    bool finite = true; ///< false when an observed value is infinite
    int exponent = 0;   ///< e: every |y| < 2^e
    /// Per condition, the mean of its values times 2^-e (0 for a condition without one).
    std::vector<long double> centre;
};

/// `progress` hears of the cells counted and stops the pass with Cancelled when it says so.
CellCounts countCells(const DataMatrix &x, SharedProgress *progress = nullptr);

/// The subjects with m observed cells, over the kept conditions.
struct CellGroup {
    std::int32_t m = 0;
    long double subjects = 0;   ///< n_m
    MixedMatrix both;           ///< S_m(a, b): subjects observed in a and in b
    MixedVector sums;           ///< U_m(a): sum of s_i over the subjects observed in a
    long double sumSquares = 0; ///< sum of s_i^2
    long double within = 0;     ///< sum of w_i
};

/// Pass 2: everything over the kept conditions (those with at least one value), in their
/// order.
struct PatternSums {
    std::vector<std::int32_t> kept; ///< 0-based conditions with a value
    MixedVector centre;             ///< per kept condition, from CellCounts
    MixedVector counts;             ///< per kept condition, its values
    std::vector<CellGroup> groups;  ///< ascending m, only the m that occur
    long double observed = 0;       ///< N
};

/// Needs counts.finite and at least one observed value. `progress` hears of the cells summed
/// and stops the pass with Cancelled when it says so.
PatternSums sumPatterns(const DataMatrix &x, const CellCounts &counts,
                        SharedProgress *progress = nullptr);

} // namespace rmanova
