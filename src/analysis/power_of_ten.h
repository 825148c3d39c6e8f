#pragma once

#include <iterator>

namespace rmanova {

/// The largest power of ten below the extended range (10^4932 < 1.19e4932).
inline constexpr int kMaxPowerOfTen = 4932;

/// 10^0 .. 10^27: exact in extended precision (5^27 still fits the 64-bit significand).
inline constexpr long double kExactPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

/// 10^p beyond the exact ones, correctly rounded to extended precision.
long double largePowerOfTen(int p);

/// 10^p for 0 <= p <= kMaxPowerOfTen, correctly rounded to extended precision.
inline long double powerOfTen(int p) {
    return p >= 0 && p < static_cast<int>(std::size(kExactPowersOfTen)) ? kExactPowersOfTen[p]
                                                                        : largePowerOfTen(p);
}

} // namespace rmanova
