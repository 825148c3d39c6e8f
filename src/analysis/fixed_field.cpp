#include "analysis/fixed_field.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rmanova {
namespace {

constexpr int kDigits = 18;                        // digits of N
constexpr long double kScale = 1e17L;              // 10^17: 17 decimals below 10
constexpr std::uint64_t kCarryLimit = 1000000000000000000ULL; // 10^18
constexpr long double kExponentFormFrom = 0x1p120L; // 2^120, about 1.33e36
constexpr int kLog2Of10Times65536 = 19728;          // floor(log10(2) * 65536)

// The decimal digits of |x| as steps 2 and 3 make them.
struct Digits {
    char text[kDigits + 2]; // the 18 digits, with room for a leading 1 in front
    int length = 0;         // digits in text, the leading 1 included
    bool leadingOne = false;
    int exponent = 0;       // e: the decimal exponent of the first of the 18 digits
};

Digits digitString(long double a) {
    Digits d;
    while (a >= 10) {
        const int b = std::ilogb(a);
        const int s = static_cast<int>((static_cast<long>(b) * kLog2Of10Times65536) >> 16);
        if (s == 0) {
            break;
        }
        d.exponent += s;
        a /= powerOfTen(s);
    }
    auto n = static_cast<std::uint64_t>(std::nearbyint(a * kScale)); // ties to even
    if (n >= kCarryLimit) {
        d.leadingOne = true;
        n -= kCarryLimit;
    }
    char *p = d.text + (d.leadingOne ? 1 : 0);
    for (int i = kDigits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (d.leadingOne) {
        d.text[0] = '1';
    }
    d.length = kDigits + (d.leadingOne ? 1 : 0);
    return d;
}

// Keeps `wanted` digits after the optional leading 1: cuts and rounds half up on the digit
// string, or pads with zeros. Returns the kept digits; a carry out of the first digit puts a
// 1 in front.
std::string roundDigits(const Digits &d, int wanted) {
    const int lead = d.leadingOne ? 1 : 0;
    std::string kept(d.text, static_cast<std::size_t>(lead + std::min(wanted, kDigits)));
    if (wanted < kDigits) {
        if (d.text[lead + wanted] >= '5') {
            int i = static_cast<int>(kept.size()) - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++kept[static_cast<std::size_t>(i)];
            } else {
                kept.insert(kept.begin(), '1');
            }
        }
    } else {
        kept.append(static_cast<std::size_t>(wanted - kDigits), '0');
    }
    return kept;
}

void appendAligned(std::string &out, const char *text, std::size_t length, int width) {
    if (static_cast<std::size_t>(width) > length) {
        out.append(static_cast<std::size_t>(width) - length, ' ');
    }
    out.append(text, length);
}

void appendExponentForm(std::string &out, long double a, bool negative, int width) {
    const int m = std::clamp(width - 8, 2, kDigits);
    const Digits d = digitString(a);
    // The first significant digit is the leading 1 when there is one.
    int exponent = d.exponent + (d.leadingOne ? 1 : 0);
    std::string digits = roundDigits(d, d.leadingOne ? m - 1 : m);
    if (static_cast<int>(digits.size()) > m) { // 9.99.. rounded up to 10.0..
        digits.resize(static_cast<std::size_t>(m));
        ++exponent;
    }
    char text[40];
    std::size_t n = 0;
    text[n++] = negative ? '-' : ' ';
    text[n++] = digits[0];
    text[n++] = '.';
    for (int i = 1; i < m; ++i) {
        text[n++] = digits[static_cast<std::size_t>(i)];
    }
    text[n++] = 'E';
    text[n++] = exponent < 0 ? '-' : '+';
    int magnitude = std::abs(exponent);
    for (int div = 1000; div > 0; div /= 10) {
        text[n++] = static_cast<char>('0' + (magnitude / div) % 10);
    }
    appendAligned(out, text, n, width);
}

} // namespace

void appendFixedField(std::string &out, long double x, int width, int decimals) {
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
    const Digits d = digitString(a);
    const std::string digits = roundDigits(d, d.exponent + 1 + decimals);
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);

    char buffer[64];
    std::string longText; // only for widths and decimals beyond the buffer
    const std::size_t length = (negative ? 1 : 0) + digits.size() + (decimals > 0 ? 1 : 0);
    char *text = buffer;
    if (length > sizeof buffer) {
        longText.resize(length);
        text = longText.data();
    }
    std::size_t n = 0;
    if (negative) {
        text[n++] = '-';
    }
    for (std::size_t i = 0; i < integerDigits; ++i) {
        text[n++] = digits[i];
    }
    if (decimals > 0) {
        text[n++] = '.';
        for (std::size_t i = integerDigits; i < digits.size(); ++i) {
            text[n++] = digits[i];
        }
    }
    appendAligned(out, text, n, width);
}

std::string fixedField(long double x, int width, int decimals) {
    std::string out;
    appendFixedField(out, x, width, decimals);
    return out;
}

} // namespace rmanova
