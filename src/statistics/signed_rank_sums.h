// The signed-rank sums of the paired differences of every pair of conditions, the ranking
// behind Wilcoxon's signed-rank test.
//
// For a pair a < b the differences d[i] = X[i][a] - X[i][b] that are not 0 are ranked by |d|
// (tied magnitudes taking the mean of their ranks); V is the sum of the ranks of the
// positive ones, and each group of t tied magnitudes adds t^3 - t to the tie sum.
//
// Ties. Magnitudes are compared rounded to 53 significant bits (to nearest, ties to even),
// the precision of R's doubles: differences that are equal as short decimals, such as
// 2.1 - 0.8 and 1.5 - 0.2, differ in the last bits of their extended values and would
// otherwise rank apart (R offers signif(x, digits.rank) for the same trouble). A difference
// is 0 only when the two values are equal.
//
// Speed (n subjects, k conditions, k (k - 1) / 2 pairs): one pass over the table fills the
// keys of several pairs at once (as many as a fixed memory budget allows), then each pair is
// ranked by a radix sort: O(n) per pair, in cache-sized buckets; two threads share the pairs
// of a large table.
//   key = bits of the double |d| << 1 | (d > 0)
// orders like |d| (a positive double's bits, read as an integer, order like its value), with
// equal magnitudes next to each other. The keys are spread over up to 2^14 buckets by their
// top bits within their range, and each bucket is finished in the cache: all equal (one tie
// group), a few (insertion sort), or spread again over 64 smaller buckets. A pair with a
// magnitude outside double's normal range (beyond about 1e+-308) is ranked by a comparison
// sort on (exponent, 53-bit significand) instead.
#pragma once

#include "analysis/data_matrix.h"

#include <cstdint>
#include <vector>

namespace rmanova {

struct SignedRankSums {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b; d = X[.][a] - X[.][b]
    std::int32_t nonZero = 0;  ///< differences that are not 0 (the ones ranked)
    long double positive = 0;  ///< V, the sum of the ranks of the positive differences
    long double tieSum = 0;    ///< sum over groups of tied magnitudes of t^3 - t
    bool overflow = false;     ///< a difference beyond the range (nothing else is set)
};

/// The sums of every pair a < b, in the order (1,2), (1,3), ..., (2,3), ...
std::vector<SignedRankSums> signedRankSums(const DataMatrix &x);

} // namespace rmanova
