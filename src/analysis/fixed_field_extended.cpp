// The exact path, step by step as fixed_field.h writes it:
//   step 2  a >= 10 is divided by 10^s, s = floor(floor(log2 a) * log10 2), until below 16;
//           N = round(a * 10^17), each operation rounded as the x87 rounds it;
//   step 3  the 18 digits of N (with the leading 1 from 10^18 on) cut half up on the digit
//           string, carries through nines included, or padded with zeros;
//   step 6  from 2^120 on, the exponent form with the same digits.
#include "analysis/fixed_field_extended.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rmanova {
namespace {

using namespace fixed_field;

constexpr long double kScale = 1e17L;               // 10^17: 17 decimals below 10
constexpr long double kExponentFormFrom = 0x1p120L; // 2^120, about 1.33e36

// Rounds 0 <= v < 2^63 to the nearest integer, ties to even: past 2^63 the extended format
// has no fraction bits, so the addition itself rounds (in the default rounding mode), exactly
// as nearbyint would, without its save and restore of the floating-point environment.
std::uint64_t roundToInteger(long double v) {
    constexpr long double kNoFraction = 0x1p63L;
    const long double rounded = (v + kNoFraction) - kNoFraction;
    return static_cast<std::uint64_t>(rounded);
}

// The decimal digits of |x| as steps 2 and 3 make them.
struct Digits {
    char text[kDigits + 1]; // the 18 digits, after a leading 1 when there is one
    int length = 0;         // digits in text, the leading 1 included
    bool leadingOne = false;
    int exponent = 0; // e: the decimal exponent of the first of the 18 digits
};

// floor(log2 a) for a normal positive a, read from the exponent field rather than through
// libm's ilogb.
int binaryExponent(const long double &a) { return fieldsOf(a).biased - kExponentBias; }

// The scaling of step 2: divides a >= 10 by powers of ten until it is below 16; e grows by
// each power.
long double scaleBelowSixteen(long double a, int &exponent) {
    while (a >= 10) {
        const int b = binaryExponent(a);
        const int s = static_cast<int>((static_cast<long>(b) * kLog2Of10Times65536) >> 16);
        if (s == 0) {
            break;
        }
        exponent += s;
        a /= powerOfTen(s);
    }
    return a;
}

Digits digitString(detail::ScaledDigits scaled) {
    Digits d;
    d.exponent = scaled.exponent;
    std::uint64_t n = scaled.n;
    if (n >= kCarryLimit) {
        d.leadingOne = true;
        n -= kCarryLimit;
    }
    char *p = d.text + (d.leadingOne ? 1 : 0);
    for (int i = kDigits - 2; i >= 0; i -= 2) {
        const auto pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        p[i] = kPairs[pair];
        p[i + 1] = kPairs[pair + 1];
    }
    if (d.leadingOne) {
        d.text[0] = '1';
    }
    d.length = kDigits + (d.leadingOne ? 1 : 0);
    return d;
}

// Keeps `wanted` digits after the optional leading 1 in out: cuts and rounds half up on the
// digit string, or pads with zeros. A carry out of the first digit puts a 1 in front. Returns
// the number of digits; out must have room for wanted + 2.
int roundDigits(const Digits &d, int wanted, char *out) {
    const int lead = d.leadingOne ? 1 : 0;
    const int copied = lead + std::min(wanted, kDigits);
    std::memcpy(out + 1, d.text, static_cast<std::size_t>(copied));
    int length = copied;
    if (wanted < kDigits) {
        if (d.text[lead + wanted] >= '5') {
            int i = copied; // out[1 .. copied] holds the digits
            while (i >= 1 && out[i] == '9') {
                out[i--] = '0';
            }
            if (i >= 1) {
                ++out[i];
            } else {
                out[0] = '1';
                return copied + 1; // the digits start at out[0]
            }
        }
    } else {
        std::memset(out + 1 + copied, '0', static_cast<std::size_t>(wanted - kDigits));
        length += wanted - kDigits;
    }
    std::memmove(out, out + 1, static_cast<std::size_t>(length));
    return length;
}

void appendExponentForm(std::string &out, long double a, bool negative, int width) {
    const int m = std::clamp(width - 8, 2, kDigits);
    const Digits d = digitString(detail::scaledDigitsExtended(a));
    // The first significant digit is the leading 1 when there is one.
    int exponent = d.exponent + (d.leadingOne ? 1 : 0);
    char digits[kDigits + 2];
    if (roundDigits(d, d.leadingOne ? m - 1 : m, digits) > m) { // 9.99.. rounded up to 10.0..
        ++exponent;
    }
    char text[40];
    std::size_t n = 0;
    text[n++] = negative ? '-' : ' ';
    text[n++] = digits[0];
    text[n++] = '.';
    for (int i = 1; i < m; ++i) {
        text[n++] = digits[i];
    }
    text[n++] = 'E';
    text[n++] = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    for (int div = 1000; div > 0; div /= 10) {
        text[n++] = static_cast<char>('0' + (magnitude / div) % 10);
    }
    appendAligned(out, text, n, width);
}

} // namespace

namespace detail {

void appendFixedFieldExtended(std::string &out, long double x, int width, int decimals) {
    const bool negative = std::signbit(x);
    const long double a = std::fabs(x);
    if (!std::isfinite(a)) {
        const char *text = std::isnan(a) ? "NAN" : negative ? "-INF" : "INF";
        appendAligned(out, text, std::char_traits<char>::length(text), width);
        return;
    }
    if (a >= kExponentFormFrom) {
        appendExponentForm(out, a, negative, width);
        return;
    }
    const Digits d = digitString(scaledDigitsExtended(a));
    const int wanted = d.exponent + 1 + decimals;
    char buffer[64];
    std::string longDigits; // only for decimals beyond the buffer
    char *digits = buffer;
    if (wanted + 2 > static_cast<int>(sizeof buffer)) {
        longDigits.resize(static_cast<std::size_t>(wanted) + 2);
        digits = longDigits.data();
    }
    const int length = roundDigits(d, wanted, digits);
    const int integerDigits = length - decimals;

    const int textLength = (negative ? 1 : 0) + length + (decimals > 0 ? 1 : 0);
    if (width > textLength) {
        out.append(static_cast<std::size_t>(width - textLength), ' ');
    }
    if (negative) {
        out += '-';
    }
    out.append(digits, static_cast<std::size_t>(integerDigits));
    if (decimals > 0) {
        out += '.';
        out.append(digits + integerDigits, static_cast<std::size_t>(decimals));
    }
}

ScaledDigits scaledDigitsExtended(long double a) {
    ScaledDigits scaled;
    a = scaleBelowSixteen(a, scaled.exponent);
    scaled.n = roundToInteger(a * kScale);
    return scaled;
}

} // namespace detail
} // namespace rmanova
