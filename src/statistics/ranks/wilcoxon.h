// Wilcoxon's signed-rank test for every pair of conditions, as R's
// wilcox.test(X[, a], X[, b], paired = TRUE) computes it, with the matched-pairs
// rank-biserial correlation as its effect size (D. S. Kerby, The simple difference formula,
// 2014; effectsize::rank_biserial(paired = TRUE)).
//
// The differences d = X[.][a] - X[.][b] that are 0 are left out; the other n' are ranked by
// |d| (signed_rank_sums.h, which also says when magnitudes tie: for values typed as decimals,
// exactly as decimals, as R ranks them with wilcox.test(..., digits.rank = 12), while R's
// default compares its binary doubles and splits some decimal ties) and V is the sum of the
// ranks of the positive ones.
//   p, exact: when n' < 50 and there are no ties and no zeros, from the exact distribution
//     (signed_rank_distribution.h): twice the tail on V's side of n' (n' + 1) / 4.
//   p, otherwise the normal approximation with the tie and continuity corrections:
//     z = (V - n'(n' + 1)/4 - sign * 1/2) / sqrt(n'(n' + 1)(2n' + 1)/24 - sum(t^3 - t)/48)
//     (sign that of V - n'(n' + 1)/4, 0 when it is 0), p = P(|Z| > |z|).
//   rank-biserial r = (V - (S - V)) / S = 2 V / S - 1, S = n'(n' + 1)/2: the positive ranks'
//     share minus the negative ones', from -1 (every d < 0) to 1 (every d > 0).
// Holm's adjustment runs over the pairs whose p is defined.
// Example: d = 1, 2, -3 (n' = 3, no ties): V = 1 + 2 = 3, exact p = 2 P(V <= 3) = 2 * 5/8 -> 1;
// r = 2 * 3 / 6 - 1 = 0.
// With every difference 0 there is nothing to rank: p and r are not defined.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <vector>

namespace rmanova {

struct WilcoxonComparison {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b; d = X[.][a] - X[.][b]
    std::int32_t nonZero = 0;  ///< n', the differences that are not 0
    Value V;                   ///< the sum of the ranks of the positive differences
    bool exact = false;        ///< p from the exact distribution, not the normal one
    Value p, pHolm, rankBiserial;
};

/// The tests of every pair a < b, in the order (1,2), (1,3), ..., (2,3), ...: O(n) work per
/// pair and k (k - 1) / 2 pairs, so a caller bounds k.
std::vector<WilcoxonComparison> wilcoxonComparisons(const DataMatrix &x);

struct DecimalTable;

/// The same with x's decimal table made beforehand: `decimals` is decimalTable(x, places),
/// places up to DecimalTable::kMostPlacesInOrder (nullptr when that is nullopt).
std::vector<WilcoxonComparison> wilcoxonComparisons(const DataMatrix &x,
                                                    const DecimalTable *decimals);

} // namespace rmanova
