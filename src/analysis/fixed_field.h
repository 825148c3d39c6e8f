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
// Speed: every field of an ordinary report is computed in integer arithmetic that gives the
// same text bit for bit. Below 10^11 units of the last decimal (at most 9 decimals), the exact
// value times 10^decimals is one 64 x 64-bit product; unless its fraction lies within 2^-20 of
// one half, the digit string of step 2 rounds as that exact value does, and the product gives
// the field. Otherwise, for 0 <= |x| < 2^67 with fewer than 18 digits wanted, step 2 itself
// runs in integers: the divisions by 10^s as 128-by-64-bit divisions rounded to the 64-bit
// significand, ties to even; the product with 10^17 exact in 128 bits and rounded twice, as
// the x87 and then the rounding to an integer round it; the half-up cut of step 3 as an
// addition of 5 followed by zeros. Everything else, subnormals included, takes the extended
// arithmetic.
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

namespace detail {

/// Step 2 for a finite a >= 0: N = round(a' * 10^17), with a' = a / 10^e scaled below 16,
/// and e. N below 10^18 has 18 digits; from 10^18 on it carries the leading 1.
///   scaledDigits(2.675L) -> {267500000000000000, 0}
///   scaledDigits(1e20L)  -> {1000000000000000000, 19}   (1e20 / 10^19 = 10: the leading 1)
struct ScaledDigits {
    std::uint64_t n = 0;
    int exponent = 0;
};

/// Step 2 in the integer arithmetic of the field's fast path where that path goes (0 and
/// normal values below 2^67), else as scaledDigitsExtended.
ScaledDigits scaledDigits(long double a);

/// Step 2 in extended arithmetic throughout, as written out above: the same result as
/// scaledDigits, kept to check it against.
ScaledDigits scaledDigitsExtended(long double a);

/// appendFixedField with every step in extended arithmetic and on the digit string: the same
/// text, kept to check it against.
void appendFixedFieldExtended(std::string &out, long double x, int width, int decimals);

} // namespace detail

} // namespace rmanova
