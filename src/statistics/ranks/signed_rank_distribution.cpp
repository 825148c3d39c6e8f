/*
 * Counts the subsets of the ranks 1..n by their sum once, at construction, and keeps running
 * totals, so that a tail is a lookup scaled by 2^-n; the upper and two-sided tails go through the
 * lower one.
 */
#include "statistics/ranks/signed_rank_distribution.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rmanova {

SignedRankDistribution::SignedRankDistribution(std::int32_t n) : n_(n) {
    if (n < 0 || n > kMaxN) {
        throw std::invalid_argument("符号付き順位の正確な分布は n = 0.." + std::to_string(kMaxN) +
                                    " のみ (n = " + std::to_string(n) + ")");
    }
    // The largest sum, with all n ranks positive; n = 0 leaves a one-entry table.
    const auto top = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
    std::vector<std::uint64_t> count(top + 1, 0);
    count[0] = 1;
    for (std::size_t m = 1; m <= static_cast<std::size_t>(n); ++m) {
        // downwards, so that count[v - m] still holds c_(m-1)
        for (std::size_t v = m * (m + 1) / 2; v >= m; --v) {
            count[v] += count[v - m];
        }
    }
    atMost_.resize(top + 1);
    std::uint64_t running = 0;
    for (std::size_t v = 0; v <= top; ++v) {
        running += count[v];
        atMost_[v] = running;
    }
}

long double SignedRankDistribution::lowerTail(long double v) const {
    if (v < 0) {
        return 0;
    }
    // Sums are whole, so a fraction is dropped; beyond the largest sum the last total, 2^n, gives
    // 1.
    const auto index = std::min(static_cast<std::size_t>(std::floor(v)), atMost_.size() - 1);
    return std::ldexp(static_cast<long double>(atMost_[index]), -n_);
}

long double SignedRankDistribution::upperTail(long double v) const {
    // P(V >= v) = 1 - P(V <= v - 1) = P(V <= top - v) by symmetry, which keeps a small tail's
    // digits
    const auto top = static_cast<long double>(atMost_.size() - 1);
    // For n = 3, v = 4.5 rounds up to 5 and gives lowerTail(1) = 2/8.
    return lowerTail(top - std::ceil(v));
}

long double SignedRankDistribution::twoSided(long double v) const {
    const long double centre = static_cast<long double>(n_) * (n_ + 1) / 4;
    const long double tail = v > centre ? upperTail(v) : lowerTail(v);
    // Doubling can pass 1 at the centre: n = 3, v = 3 gives 2 * 5/8.
    return std::min(1.0L, 2 * tail);
}

} // namespace rmanova
