#include "analysis/fixed_field.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rmanova {
namespace {

constexpr int kDigits = 18;                                   // digits of N
constexpr long double kScale = 1e17L;                         // 10^17: 17 decimals below 10
constexpr std::uint64_t kCarryLimit = 1000000000000000000ULL; // 10^18
constexpr long double kExponentFormFrom = 0x1p120L;           // 2^120, about 1.33e36
constexpr int kLog2Of10Times65536 = 19728;                    // floor(log10(2) * 65536)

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

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                          "34353637383940414243444546474849505152535455565758596061626364656667"
                          "6869707172737475767778798081828384858687888990919293949596979899";

// The x87 format on x86: the 64-bit significand with its explicit leading bit in bytes 0..7,
// the biased exponent in bytes 8 and 9 below the sign bit.
constexpr int kExponentBias = 16383;
constexpr int kSignificandBits = 64;

std::uint64_t significandOf(long double a) {
    std::uint64_t significand = 0;
    std::memcpy(&significand, &a, sizeof significand);
    return significand;
}

int biasedExponentOf(long double a) {
    unsigned char bytes[sizeof a];
    std::memcpy(bytes, &a, sizeof a);
    return (bytes[9] & 0x7F) << 8 | bytes[8];
}

// floor(log2 a) for a normal positive a, read from the exponent field rather than through
// libm's ilogb.
int binaryExponent(long double a) { return biasedExponentOf(a) - kExponentBias; }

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

__extension__ typedef unsigned __int128 Uint128;

// v / 2^shift rounded to the nearest integer, ties to even; 0 < shift < 128.
Uint128 shiftRoundingToEven(Uint128 v, int shift) {
    const Uint128 half = Uint128{1} << (shift - 1);
    const Uint128 rest = v & ((half << 1) - 1);
    Uint128 q = v >> shift;
    if (rest > half || (rest == half && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

constexpr std::uint64_t kScaleInteger = 100000000000000000ULL; // 10^17

// round(a * 10^17) as the extended arithmetic computes it, for a normal 0 < a < 16: the
// product is exact in 128 bits, then rounded to the 64-bit significand (ties to even, as the
// x87 multiplication rounds), then to an integer (ties to even, as roundToInteger does).
std::uint64_t scaleToIntegerExactly(long double a) {
    const Uint128 product = Uint128{significandOf(a)} * kScaleInteger;
    // product >= 2^63 * 10^17 > 2^119 and < 2^64 * 10^17 < 2^121: 120 or 121 bits
    const int dropped = (product >> 120) != 0 ? 57 : 56;
    const Uint128 rounded = shiftRoundingToEven(product, dropped); // at most 2^64
    // rounded * 2^(dropped + b - 63) with b = floor(log2 a) <= 3: always a right shift
    const int shift = kSignificandBits - 1 - dropped - binaryExponent(a);
    if (shift >= kSignificandBits + 2) {
        return 0; // at most 2^64 / 2^66: below one half
    }
    return static_cast<std::uint64_t>(shiftRoundingToEven(rounded, shift));
}

Digits digitString(long double a) {
    const detail::ScaledDigits scaled = detail::scaledDigits(a);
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

std::string fixedField(long double x, int width, int decimals) {
    std::string out;
    appendFixedField(out, x, width, decimals);
    return out;
}

namespace detail {

ScaledDigits scaledDigitsExtended(long double a) {
    ScaledDigits scaled;
    a = scaleBelowSixteen(a, scaled.exponent);
    scaled.n = roundToInteger(a * kScale);
    return scaled;
}

ScaledDigits scaledDigits(long double a) {
    ScaledDigits scaled;
    a = scaleBelowSixteen(a, scaled.exponent);
    if (a == 0) {
        return scaled;
    }
    if (biasedExponentOf(a) == 0) { // subnormal: the significand is not normalised
        scaled.n = roundToInteger(a * kScale);
        return scaled;
    }
    scaled.n = scaleToIntegerExactly(a);
    return scaled;
}

} // namespace detail
} // namespace rmanova
