// Paired comparisons of every pair of conditions a < b, in the order (1,2), (1,3), ...,
// (2,3), ...: the differences d[i] = X[i][a] - X[i][b], from the one pass's moments:
//   mean = (C[a] - G) - (C[b] - G)
//   SD^2 = S_w[a][a] + S_w[b][b] - 2 S_w[a][b]       var(a - b) = var(a) + var(b) - 2 cov(a, b)
//   SE = SD / sqrt(n), t = mean / SE, df = n - 1, p two-sided,
//   CI = mean -/+ t((1 + level) / 2, n - 1) SE, Cohen's d_z = mean / SD, and d_z's interval
//   at the same level from the noncentral t (effect_size_intervals.h).
// S_w is the covariance of the subject-centred scores X[i][j] - R[i]: a subject's level
// cancels in a difference, so the variance of a difference does not come out of two large
// variances of nearly the same size when the subjects differ far more than the conditions. It
// still does when two conditions differ far less than each varies within the subjects: the
// variance keeps about 19 - log10(S_w[a][a] / SD^2) significant digits.
// Holm's and Bonferroni's adjustments run over the pairs whose p is defined (m of them):
//   Bonferroni min(1, m p); Holm, with the p sorted ascending, min(1, max over the first r of
//   (m - r + 1) p_(r)), so Holm <= Bonferroni.
// Example: d = 1, 2, 3 -> mean 2, SD 1, SE 0.57735, t 3.4641, p 0.0742, d_z 2.
// A zero SD leaves t, p and d_z not defined (the interval is [mean, mean]); n = 1 leaves all
// but the mean not defined.
#pragma once

#include "statistics/sums/condition_moments.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rmanova {

struct PairwiseComparison {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b; d = X[.][a] - X[.][b]
    Value meanDifference;
    Value ciLow, ciHigh; ///< the mean difference's
    Value se, t;
    std::int32_t df = 0;
    Value p, pHolm, pBonferroni;
    Value cohensDz;
    Value dzLow, dzHigh; ///< d_z's interval from the noncentral t (effect_size_intervals.h)
};

/// Beyond this many conditions (4,950 pairs) the pairwise table is left out: it grows with k^2
/// and no reader goes through it.
inline constexpr std::int32_t kMaxPairwiseConditions = 100;

/// Why a table of pairs is left out beyond kMaxPairwiseConditions.
Message tooManyConditionsForPairs();

struct PairwiseAnalysis {
    std::vector<PairwiseComparison> pairs;
    Message reason; ///< why the table is left out (too many conditions, no covariance)
};

/// The k (k - 1) / 2 comparisons, adjusted p included, intervals at `level`, or the reason they
/// are left out.
PairwiseAnalysis comparePairs(const ConditionMoments &moments, long double level = kDefaultCiLevel);

/// Fills pHolm and pBonferroni from p.
void adjustPValues(std::vector<PairwiseComparison> &pairs);

} // namespace rmanova
