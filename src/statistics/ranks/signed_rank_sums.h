// The signed-rank sums of the paired differences of every pair of conditions, the ranking
// behind Wilcoxon's signed-rank test.
//
// For a pair a < b the differences d[i] = X[i][a] - X[i][b] that are not 0 are ranked by |d|
// (tied magnitudes taking the mean of their ranks); V is the sum of the ranks of the
// positive ones, and each group of t tied magnitudes adds t^3 - t to the tie sum.
//
// Ties. When every value of the table is a decimal of at most 9 places (decimal_table.h), as
// the numbers typed into a worksheet are, the differences are compared exactly as decimals:
// 44609.544 - 44980.502 and 4959.412 - 5330.370 tie (both -370.958) although their extended
// values, even rounded to double, differ in the last bits. Otherwise (a value with more
// places, or no decimal at all) magnitudes are compared rounded to 53 significant bits (to
// nearest, ties to even), the precision of R's doubles, under which the differences of short
// decimals such as 0.3 - 0.1 and 0.7 - 0.5 still tie (R offers signif(x, digits.rank) for the
// same trouble). A difference is 0 only when the two values are equal.
//
// Speed (n subjects, k conditions, k (k - 1) / 2 pairs; two threads share the pairs of a large
// table):
//   decimals (of up to 18 places): one pass turns the table into integers (8 bytes a value),
//     whose differences order as the values' do. A pair whose differences lie within 2^18
//     steps of 0 is tallied by value in a table in the cache, one count per subject and no
//     sort (the conditions' own ranges say so at once; when the subjects' levels spread them
//     wider, the pass that makes the keys finds the differences' own range); a wider one is
//     ranked by the radix sort below on the keys |d| << 1 | (d > 0) of the integer
//     differences. Beyond 9 places the integers give the order of the doubles and no more:
//     the keys of integers that tie are looked up in one more pass and ranked among
//     themselves by their doubles, and a pair whose differences reach 2^50 steps (where
//     neighbouring integers may round to one double) is ranked by the doubles alone.
//   otherwise: one pass over the table fills the keys of several pairs at once (as many as a
//     fixed memory budget allows), key = bits of the double |d| << 1 | (d > 0), which orders
//     like |d| (a positive double's bits, read as an integer, order like its value), with
//     equal magnitudes next to each other. A pair with a magnitude outside double's normal
//     range (beyond about 1e+-308) is ranked by a comparison sort on (exponent, 53-bit
//     significand) instead.
//   The radix sort: from 4096 keys on, by digits of |d| less the smallest, the least
//     significant first, as wide as the fewest passes need (up to 13 bits): one pass to count
//     every digit, then a stable pass per digit that the keys do not all share (at most five
//     for doubles over any number of binades, four for 50 bits), then one walk through the
//     sorted keys. Fewer keys are spread over up to 2^14 buckets by their top bits within
//     their range, and each bucket is finished in the cache: all equal (one tie group), a
//     few (insertion sort), or spread again over 64 smaller buckets. O(n) per pair either
//     way.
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

struct DecimalTable;

/// The sums of every pair a < b, in the order (1,2), (1,3), ..., (2,3), ...
std::vector<SignedRankSums> signedRankSums(const DataMatrix &x);

/// The same with x's decimal table made beforehand: `decimals` is decimalTable(x, places) for
/// any number of places up to DecimalTable::kMostPlacesInOrder (the same sums), nullptr when
/// that is nullopt.
std::vector<SignedRankSums> signedRankSums(const DataMatrix &x, const DecimalTable *decimals);

} // namespace rmanova
