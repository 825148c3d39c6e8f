// Paired comparisons of every pair of conditions a < b, in the order (1,2), (1,3), ...,
// (2,3), ...: the differences d[i] = X[i][a] - X[i][b], their mean (sum of d / n), and
//   SD = sqrt(sum (d[i] - mean)^2 / (n - 1))       (a second pass over the subjects)
//   SE = SD / sqrt(n), t = mean / SE, df = n - 1, p two-sided,
//   95 % CI = mean -/+ t(0.975, n - 1) SE, Cohen's d_z = mean / SD.
// Holm's and Bonferroni's adjustments run over the pairs whose p is defined (m of them):
//   Bonferroni min(1, m p); Holm, with the p sorted ascending, min(1, max over the first r of
//   (m - r + 1) p_(r)), so Holm <= Bonferroni.
// Example: d = 1, 2, 3 -> mean 2, SD 1, SE 0.57735, t 3.4641, p 0.0742, d_z 2.
// A zero SD leaves t, p and d_z not defined (the interval is [mean, mean]); n = 1 leaves all
// but the mean not defined.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/statistics.h"

#include <vector>

namespace rmanova {

/// The k (k - 1) / 2 comparisons of `x`, adjusted p included.
std::vector<PairwiseComparison> comparePairs(const DataMatrix &x);

/// Fills pHolm and pBonferroni from p.
void adjustPValues(std::vector<PairwiseComparison> &pairs);

} // namespace rmanova
