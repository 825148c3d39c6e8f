#include "analysis/number_reader.h"

#include "analysis/power_of_ten.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace rmanova {
namespace {

constexpr int kExponentLimit = 500; // once reached, a further exponent digit is refused
constexpr int kExactDigits = 19;    // 10^19 - 1 < 2^64: integer and conversion are exact

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text that has the form of a number, taken apart.
struct Parts {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    long exponent = 0;
    std::uint64_t significand = 0; // the digits as an integer while significantDigits <= 19
    int significantDigits = 0;     // digits from the first nonzero one on
};

std::optional<Parts> parse(std::string_view text, char decimalSeparator) {
    Parts parts;
    const std::size_t end = text.size();
    std::size_t pos = 0;
    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        parts.negative = text[pos] == '-';
        ++pos;
    }

    // unsigned: past 19 digits the integer wraps harmlessly and is not used
    std::uint64_t significand = 0;
    int significantDigits = 0;
    const auto digitsFrom = [&](std::size_t from) {
        while (pos < end && isDigit(text[pos])) {
            const int digit = text[pos] - '0';
            significand = significand * 10 + static_cast<unsigned>(digit);
            significantDigits += significantDigits != 0 || digit != 0 ? 1 : 0;
            ++pos;
        }
        return text.substr(from, pos - from);
    };
    parts.integerDigits = digitsFrom(pos);
    bool separator = false;
    if (pos < end && text[pos] == decimalSeparator) {
        separator = true;
        ++pos;
        parts.fractionDigits = digitsFrom(pos);
    }
    if (parts.integerDigits.empty() && !separator) {
        return std::nullopt;
    }
    parts.significand = significand;
    parts.significantDigits = significantDigits;

    if (pos < end && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        long exponent = 0;
        while (pos < end && isDigit(text[pos])) {
            if (exponent >= kExponentLimit) {
                return std::nullopt;
            }
            exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        parts.exponent = negativeExponent ? -exponent : exponent;
    }

    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    if (pos != end) {
        return std::nullopt;
    }
    return parts;
}

// acc / 10^q for a q beyond the table, where 10^q itself is out of the extended range. glibc's
// printf writes the integer acc with all its decimal digits and its strtold, which rounds
// correctly, turns acc x 10^-q into the nearest extended value: mostly a subnormal or 0, a
// normal value when acc has thousands of digits.
long double divideBeyondTable(long double acc, long q) {
    // acc < 1.19e4932 has at most 4933 digits; then "e-" and q's digits
    char text[kMaxPowerOfTen + 32];
    std::snprintf(text, sizeof text, "%.0Lfe-%ld", acc, q);
    return std::strtold(text, nullptr);
}

// acc * 10^p, rounded to nearest, for an integer acc and any p.
long double scale(long double acc, long p) {
    if (acc == 0) {
        return 0;
    }
    if (p >= 0) {
        return p > kMaxPowerOfTen ? std::numeric_limits<long double>::infinity()
                                  : acc * powerOfTen(static_cast<int>(p));
    }
    const long q = -p;
    return q > kMaxPowerOfTen ? divideBeyondTable(acc, q) : acc / powerOfTen(static_cast<int>(q));
}

// The significand accumulated digit by digit in extended precision, times its power of ten.
// Once the integer would leave the extended range (thousands of digits), further digits only
// shift the decimal point, so a long but modest number still reads.
long double accumulateAndScale(const Parts &parts) {
    constexpr long double kAccumulateLimit = std::numeric_limits<long double>::max() / 10 - 10;
    long double acc = 0;
    long power = parts.exponent;
    for (const char c : parts.integerDigits) {
        if (acc < kAccumulateLimit) {
            acc = acc * 10 + (c - '0');
        } else {
            ++power;
        }
    }
    for (const char c : parts.fractionDigits) {
        if (acc < kAccumulateLimit) {
            acc = acc * 10 + (c - '0');
            --power;
        }
    }
    return scale(acc, power);
}

std::optional<long double> signedFinite(const Parts &parts, long double value) {
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return parts.negative ? -value : value;
}

} // namespace

std::optional<long double> readNumber(std::string_view text, char decimalSeparator) {
    const auto parts = parse(text, decimalSeparator);
    if (!parts) {
        return std::nullopt;
    }
    if (parts->significantDigits > kExactDigits) {
        return signedFinite(*parts, accumulateAndScale(*parts));
    }
    // The extended accumulation of these digits is exact too, so this is the same integer.
    const auto acc = static_cast<long double>(parts->significand);
    const long power = parts->exponent - static_cast<long>(parts->fractionDigits.size());
    constexpr long kExact = static_cast<long>(std::size(kExactPowersOfTen)) - 1;
    if (power >= -kExact && power <= kExact) { // what scale does there, without the call
        const long double value =
            power >= 0 ? acc * kExactPowersOfTen[power] : acc / kExactPowersOfTen[-power];
        return parts->negative ? -value : value;
    }
    return signedFinite(*parts, scale(acc, power));
}

namespace detail {

std::optional<long double> readNumberExtended(std::string_view text, char decimalSeparator) {
    const auto parts = parse(text, decimalSeparator);
    if (!parts) {
        return std::nullopt;
    }
    return signedFinite(*parts, accumulateAndScale(*parts));
}

} // namespace detail
} // namespace rmanova
