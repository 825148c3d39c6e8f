#pragma once

namespace rmanova {

/// The largest power of ten below the extended range (10^4932 < 1.19e4932).
inline constexpr int kMaxPowerOfTen = 4932;

/// 10^p for 0 <= p <= kMaxPowerOfTen, correctly rounded to extended precision
/// (exact up to 10^27, whose odd part 5^27 still fits the 64-bit significand).
long double powerOfTen(int p);

} // namespace rmanova
