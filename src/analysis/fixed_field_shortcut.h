// The fixed-point field's shortcut: the exact value times 10^decimals, rounded half up, from
// one 64 x 64-bit product. Inline, since it takes nearly every field of a report and costs
// less than a call.
//
// The digits of step 2 (fixed_field.h) carry a relative error of at most 3 * 2^-64 (two
// divisions and the product, each rounded to the significand) and an absolute one of one half
// in N's last digit. Below 10^11 with at most 9 decimals that last digit lies at least 7 places
// under the last digit kept, so the kept digits carry an error below 2^-23 of a unit. Wherever
// the exact fraction stands farther than 2^-20 of a unit from one half, the digit string rounds
// as the exact value does, and the product gives the result. Nearer a tie (a typed 2.675 is
// one), the digits decide: the shortcut declines.
//   2.5 with 2 decimals   -> 250          (the fraction is 0: far from one half)
//   2.675 with 2 decimals -> kNotKept     (267.49999999999999998...: within the margin)
#pragma once

#include "analysis/fixed_field_parts.h"

#include <cstdint>

namespace rmanova::fixed_field {

inline constexpr int kShortcutMaxDecimals = 9;
inline constexpr std::uint64_t kShortcutBelow = 100000000000ULL; // 10^11 units of the last decimal
inline constexpr int kShortcutMarginBits = 20;                   // the margin: 2^-20 of a unit
inline constexpr int kShortcutBelowBinaryExponent = 37;          // 2^37 > 10^11
inline constexpr int kShortcutZeroFromShift = 100; // m * 10^9 < 2^94: below 2^-6 of a unit

/// |x| in units of the last of `decimals` decimals, rounded half up, or kNotKept for a value
/// the shortcut leaves to the digits (more than 9 decimals, 10^11 units or more, subnormals,
/// and fractions within the margin of one half).
[[gnu::always_inline]] inline std::uint64_t keptByShortcut(const Fields &f, int decimals) {
    if (decimals < 0 || decimals > kShortcutMaxDecimals) {
        return kNotKept;
    }
    if (f.biased == 0 || (f.m >> (kSignificandBits - 1)) == 0) {
        return f.biased == 0 && f.m == 0
                   ? 0
                   : kNotKept; // a subnormal or an unnormal: the digits decide
    }
    const int b = f.biased - kExponentBias;
    if (b >= kShortcutBelowBinaryExponent) {
        return kNotKept;
    }
    const int shift = kSignificandBits - 1 - b; // x * 10^d = p * 2^-shift; shift >= 27
    if (shift >= kShortcutZeroFromShift) {
        return 0;
    }
    const Uint128 p = Uint128{f.m} * kIntegerPowersOfTen[static_cast<std::size_t>(decimals)];
    const Uint128 wide = p >> shift; // up to 2^67: compared before it is cut to 64 bits
    if (wide >= kShortcutBelow) {
        return kNotKept;
    }
    const auto whole = static_cast<std::uint64_t>(wide);
    // The fraction's first 64 bits, in units of 2^-64: the bits below them are far under the
    // margin, which they can move by less than one such unit.
    const auto fraction = static_cast<std::uint64_t>((p << (128 - shift)) >> kSignificandBits);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << (kSignificandBits - 1);
    constexpr std::uint64_t kMargin = std::uint64_t{1} << (kSignificandBits - kShortcutMarginBits);
    const std::uint64_t distance = fraction >= kHalf ? fraction - kHalf : kHalf - fraction;
    if (distance <= kMargin) {
        return kNotKept;
    }
    return whole + (fraction >= kHalf ? 1 : 0);
}

} // namespace rmanova::fixed_field
