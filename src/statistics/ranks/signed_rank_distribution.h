// The exact null distribution of Wilcoxon's signed-rank statistic V for n differences
// without ties or zeros (F. Wilcoxon, Individual comparisons by ranking methods, 1945).
//
// Under the null hypothesis each of the 2^n sign patterns of the ranks 1..n is equally
// likely, and V is the sum of the ranks with a + sign, so P(V = v) = c_n(v) / 2^n with c_n(v)
// the number of subsets of {1, ..., n} whose sum is v. Rank m is either in a subset or not:
//   c_m(v) = c_(m-1)(v) + c_(m-1)(v - m),   c_0(0) = 1
// (the recurrence of R's csignrank), O(n^3) additions in all. Counts and their running
// totals stay below 2^n, exact in 64 bits; a probability is one division by 2^n, exact up to
// the final rounding.
//
// Example: n = 3 gives counts 1 1 1 2 1 1 1 for v = 0..6, so P(V <= 1) = 2/8.
#pragma once

#include <cstdint>
#include <vector>

namespace rmanova {

class SignedRankDistribution {
public:
    /// The largest n whose counts fit in 64 bits.
    static constexpr std::int32_t kMaxN = 62;

    /// The distribution for n ranks, 0 <= n <= kMaxN (else std::invalid_argument).
    explicit SignedRankDistribution(std::int32_t n);

    /// P(V <= v).
    long double lowerTail(long double v) const;

    /// P(V >= v).
    long double upperTail(long double v) const;

    /// The two-sided p of an observed V, as R's wilcox.test gives it: twice the tail on the
    /// side of V away from the centre n (n + 1) / 4 (the upper one above it), at most 1.
    long double twoSided(long double v) const;

private:
    std::int32_t n_;
    std::vector<std::uint64_t> atMost_; // atMost_[v] = number of subsets with sum <= v
};

} // namespace rmanova
