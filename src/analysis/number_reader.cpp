#include "analysis/number_reader.h"

#include "analysis/power_of_ten.h"

#include <cmath>
#include <limits>

namespace rmanova {
namespace {

constexpr int kExponentLimit = 500; // once reached, a further exponent digit is refused

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// acc * 10^p, rounded to nearest, for any p; beyond the table the scaling goes in two steps
// so that tiny results still come out as subnormals rather than a premature 0.
long double scale(long double acc, long p) {
    if (acc == 0) {
        return 0;
    }
    if (p >= 0) {
        return p > kMaxPowerOfTen ? std::numeric_limits<long double>::infinity()
                                  : acc * powerOfTen(static_cast<int>(p));
    }
    long q = -p;
    if (q > kMaxPowerOfTen) {
        acc /= powerOfTen(kMaxPowerOfTen);
        q -= kMaxPowerOfTen;
        if (q > kMaxPowerOfTen) {
            return 0;
        }
    }
    return acc / powerOfTen(static_cast<int>(q));
}

} // namespace

std::optional<long double> readNumber(std::string_view text, char decimalSeparator) {
    const std::size_t end = text.size();
    std::size_t pos = 0;
    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    // Significand. Once the integer would leave the extended range (thousands of digits),
    // further digits only shift the decimal point, so a long but modest number still reads.
    constexpr long double kAccumulateLimit = std::numeric_limits<long double>::max() / 10 - 10;
    long double acc = 0;
    long power = 0;
    bool significand = false;
    while (pos < end && isDigit(text[pos])) {
        if (acc < kAccumulateLimit) {
            acc = acc * 10 + (text[pos] - '0');
        } else {
            ++power;
        }
        significand = true;
        ++pos;
    }
    if (pos < end && text[pos] == decimalSeparator) {
        significand = true;
        ++pos;
        while (pos < end && isDigit(text[pos])) {
            if (acc < kAccumulateLimit) {
                acc = acc * 10 + (text[pos] - '0');
                --power;
            }
            ++pos;
        }
    }
    if (!significand) {
        return std::nullopt;
    }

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
        power += negativeExponent ? -exponent : exponent;
    }

    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    if (pos != end) {
        return std::nullopt;
    }

    const long double value = scale(acc, power);
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace rmanova
