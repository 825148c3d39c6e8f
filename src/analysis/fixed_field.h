// The fixed-point field of the results report.
//
// For an extended value x, width w and d decimals:
//  1. Sign: '-' whenever the sign bit is set (also -0 and negatives that round to 0).
//  2. Digits: a = |x|, e = 0; while a >= 10: b = floor(log2 a), s = floor(b * 19728 / 65536);
//     stop when s is 0, else e += s and a /= 10^s (rounded to extended). a is now in [1, 16)
//     (or below 1). N = round(a * 10^17) to an integer, ties to even; its 18 digits,
//     zero-padded, and a leading 1 when N >= 10^18.
//  3. Keep e + 1 + d digits (not counting the leading 1): fewer than 18 are rounded half up on
//     the digit string, carrying through nines; more are padded with zeros.
//  4. Text: sign, e + 1 integer digits (one more with the leading 1), '.', d decimals.
//  5. Right-aligned in w; a longer text is written whole.
//  6. |x| >= 2^120: exponent form with m = clamp(w - 8, 2, 18) significant digits:
//     ' ' or '-', d.ddd, 'E', the exponent's sign and four digits, right-aligned in w.
//
// Because the rounding works on the decimal digit string, a typed tie rounds away from zero:
//   fixedField(0.125L, 10, 2)  -> "      0.13"      fixedField(2.675L, 10, 2) -> "      2.68"
//   fixedField(-0.001L, 10, 2) -> "     -0.00"      fixedField(9.995L, 10, 2) -> "     10.00"
//   fixedField(12345678.9L, 10, 2) -> "12345678.90" (11 characters: the field widens)
//   fixedField(1.5e36L, 10, 2) -> " 1.5E+0036"
// Infinities and NaN, which the analysis never lets through, print as INF, -INF and NAN.
//
// Speed: three paths give this text bit for bit, two of them in integer arithmetic that takes
// every field of an ordinary report; fixed_field.cpp says which path takes which values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rmanova {

/// Appends the field to `out` (no allocation for the report's widths).
void appendFixedField(std::string &out, long double x, int width, int decimals);

std::string fixedField(long double x, int width, int decimals);

/// The most bytes writeFixedField writes for this width and 0 <= decimals: the width, or the
/// longest text (a sign, 38 digits below 2^120, the point and the decimals) when that is more.
constexpr std::size_t fixedFieldCapacity(int width, int decimals) {
    return static_cast<std::size_t>(std::max(width, 48 + decimals));
}

/// Writes the field at `out`, which has room for fixedFieldCapacity(width, decimals) bytes,
/// and returns the end of the field; 0 <= decimals. Bytes past the field's end, within that
/// room, may be overwritten. (x by reference: its bits are read where it lies, not copied
/// through the x87 stack.)
char *writeFixedField(char *out, const long double &x, int width, int decimals);

} // namespace rmanova
