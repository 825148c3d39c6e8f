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
// the digit-by-digit extended accumulation. Both give the same bits. readNumberInto reads
// the plain form [-]digits[S digits] of up to 19 digits inline, for loops over many cells.
#pragma once

#include "analysis/power_of_ten.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace rmanova {

/// The number `text` holds, exactly as held (not trimmed first), or nullopt when it is not
/// one.
///   readNumber(" 12.5 ", '.') -> 12.5        readNumber("\t12.5", '.') -> nullopt
///   readNumber("12,5", ',')   -> 12.5        readNumber("12,5", '.')   -> nullopt
std::optional<long double> readNumber(std::string_view text, char decimalSeparator);

/// readNumber into `value`, returning false for a text that is not a number; the same value,
/// bit for bit. The plain form "-123.45" (a minus, up to 19 digits, at most one separator,
/// nothing else; the separator '.' or ',') is read here without a call, as readNumber reads it: the
/// digits as an exact integer, divided once by the power of ten of the decimals. Every other text
/// goes to readNumber.
inline bool readNumberInto(std::string_view text, char decimalSeparator, long double &value) {
    constexpr int kPlainDigits = 19; // below 2^64, and exact in the 64-bit significand
    const char *p = text.data();
    const char *const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    const char *separator = nullptr;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit < 10) {
            digits = digits * 10 + digit;
            ++count;
        } else if (*p == decimalSeparator && separator == nullptr) {
            separator = p;
        } else {
            break;
        }
    }
    // (any other separator, a blank or a sign among them, is left to the general reading)
    if (p == end && count > 0 && count <= kPlainDigits &&
        (decimalSeparator == '.' || decimalSeparator == ',')) {
        const auto decimals = separator == nullptr ? 0 : end - separator - 1;
        const auto whole = static_cast<long double>(digits);
        const long double magnitude = decimals == 0 ? whole : whole / kExactPowersOfTen[decimals];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    const std::optional<long double> read = readNumber(text, decimalSeparator);
    value = read.value_or(0);
    return read.has_value();
}

/// Whether `text` has the plain form readNumberInto reads inline, [-]digits[S digits] of 1 to
/// 19 digits with the separator S ('.' or ','): such a text is always a number, so a caller
/// that needs only to know that (not the value) can stop here.
///   "-123.45" -> true    "12.5." -> false    "." -> false (a number, but not in the plain form)
inline bool isPlainNumber(std::string_view text, char decimalSeparator) {
    constexpr int kPlainDigits = 19; // as readNumberInto
    const char *p = text.data();
    const char *const end = p + text.size();
    p += p != end && *p == '-' ? 1 : 0;
    int count = 0;
    bool separated = false;
    for (; p != end; ++p) {
        if (static_cast<unsigned char>(*p) - unsigned{'0'} < 10) {
            ++count;
        } else if (*p == decimalSeparator && !separated) {
            separated = true;
        } else {
            return false;
        }
    }
    return count > 0 && count <= kPlainDigits &&
           (decimalSeparator == '.' || decimalSeparator == ',');
}

namespace detail {

/// readNumber with every significand accumulated digit by digit in extended precision: the
/// value rule written out plainly, kept so that the faster readNumber can be checked against
/// it. Same results, bit for bit.
std::optional<long double> readNumberExtended(std::string_view text, char decimalSeparator);

} // namespace detail

} // namespace rmanova
