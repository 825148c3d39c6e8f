// Reading a data cell as a number.
//
//   [spaces][+|-]digits[S digits][(E|e)[+|-]digits][spaces]      S: the decimal separator
//
// Only ASCII spaces (0x20) are blanks; a tab, another control byte or the ideographic space is
// not. At least one digit or the separator must stand before the exponent: "." reads as 0,
// "-." as negative zero, "1E" as 1; "", "   ", "+", "E5" are not numbers. The exponent's
// digits stop being accepted once they have reached 500: 1E500 is a number, 1E5000 is not.
// Thousands separators, full-width digits, hexadecimal, INF and NAN are not numbers.
//
// Value: the significand's digits are accumulated as an integer in extended precision
// (exact up to 19 digits, rounded at each step beyond), then multiplied by the power of ten
// that the separator and the exponent give, or divided by it for a negative power, rounding
// to nearest. A value beyond the extended range (about 1.19e4932) is not a number; tiny ones
// become subnormals (down to about 3.6e-4951) or 0. Where the power of ten is itself beyond
// the range (a divisor above 10^4932), the exact quotient is rounded once, to the nearest
// extended value:
//   "1" x 66 "." "1" x 4866 "E-4999" -> about 1.11e-4934 (a subnormal), not 0
//
// Speed: a significand of up to 19 significant digits is accumulated as a 64-bit integer,
// which is exact, as the extended accumulation is, and then scaled once; longer ones take
// the digit-by-digit extended accumulation. Both give the same bits.
#pragma once

#include <optional>
#include <string_view>

namespace rmanova {

/// The number `text` holds, exactly as held (not trimmed first), or nullopt when it is not
/// one.
///   readNumber(" 12.5 ", '.') -> 12.5        readNumber("\t12.5", '.') -> nullopt
///   readNumber("12,5", ',')   -> 12.5        readNumber("12,5", '.')   -> nullopt
std::optional<long double> readNumber(std::string_view text, char decimalSeparator);

namespace detail {

/// readNumber with every significand accumulated digit by digit in extended precision: the
/// value rule written out plainly, kept so that the faster readNumber can be checked against
/// it. Same results, bit for bit.
std::optional<long double> readNumberExtended(std::string_view text, char decimalSeparator);

} // namespace detail

} // namespace rmanova
