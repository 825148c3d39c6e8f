#include "analysis/fixed_field.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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

// v / 2^shift rounded to the nearest integer, ties to even; 0 < shift < 128 and v < 2^127.
// Without branches: adding half - 1, and one more when the kept part is odd, carries into the
// kept part exactly when the rest is above one half, or is one half and the kept part odd.
Uint128 shiftRoundingToEven(Uint128 v, int shift) {
    const Uint128 odd = (v >> shift) & 1;
    return (v + ((Uint128{1} << (shift - 1)) - 1) + odd) >> shift;
}

constexpr std::uint64_t kScaleInteger = 100000000000000000ULL; // 10^17
constexpr int kProductBits = 120; // M * 10^17 >= 2^63 * 10^17 > 2^119; below 2^121

// round(a * 10^17) as the extended arithmetic computes it, for a normal 0 < a < 16: the
// product is exact in 128 bits, then rounded to the 64-bit significand (ties to even, as the
// x87 multiplication rounds), then to an integer (ties to even, as roundToInteger does).
std::uint64_t scaleToIntegerExactly(std::uint64_t significand, int b) {
    const Uint128 product = Uint128{significand} * kScaleInteger;
    // 120 or 121 bits, of which all but 64 go
    const int dropped = kProductBits - kSignificandBits + static_cast<int>(product >> kProductBits);
    const Uint128 rounded = shiftRoundingToEven(product, dropped); // at most 2^64
    // rounded * 2^(dropped + b - 63) with b = floor(log2 a) <= 3: a right shift by 3 or more;
    // from 66 on, the at most 2^64 leave less than one half, and so does the shift by 127
    const int shift = std::min(kSignificandBits - 1 - dropped - b, 127);
    return static_cast<std::uint64_t>(shiftRoundingToEven(rounded, shift));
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

void appendAligned(std::string &out, const char *text, std::size_t length, int width) {
    if (static_cast<std::size_t>(width) > length) {
        out.append(static_cast<std::size_t>(width) - length, ' ');
    }
    out.append(text, length);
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

// ---- The integer path: the same digits and text without extended arithmetic ----

// A positive normal extended value a = m * 2^(b - 63), the leading bit of m set.
struct Binary {
    std::uint64_t m = 0;
    int b = 0;
};

// 10^0 .. 10^19, the powers of ten below 2^64.
constexpr auto kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t p = 1;
    for (auto &power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// a / 10^s rounded to the 64-bit significand, ties to even, as the x87 division rounds it
// (10^s is exact in extended precision up to 10^27); a >= 10, 1 <= s <= 19.
Binary divideByPowerOfTen(Binary a, int s) {
    const std::uint64_t d = kIntegerPowersOfTen[static_cast<std::size_t>(s)];
    // m * 2^j / d in [2^63, 2^64): a 64-bit quotient, so one divq does it
    int j = kSignificandBits - __builtin_clzll(d);
    Uint128 dividend = Uint128{a.m} << j;
    if (static_cast<std::uint64_t>(dividend >> kSignificandBits) >= d) {
        --j;
        dividend >>= 1;
    }
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
    __asm__("divq %[d]"
            : "=a"(quotient), "=d"(remainder)
            : [d] "rm"(d), "a"(static_cast<std::uint64_t>(dividend)),
              "d"(static_cast<std::uint64_t>(dividend >> kSignificandBits)));
    // remainder against d / 2 without overflow; an exact half cannot occur (it would need
    // m * 2^(j + 1 - s) = odd * 5^s with j >= s), but the rule is written out in full
    const std::uint64_t rest = d - remainder;
    quotient += remainder > rest || (remainder == rest && (quotient & 1) != 0) ? 1 : 0;
    if (quotient == 0) { // rounded up to 2^64
        return {std::uint64_t{1} << (kSignificandBits - 1), a.b - j + 1};
    }
    return {quotient, a.b - j};
}

// Below 2^67 the scaling divides by at most 10^19, which fits 64 bits.
constexpr int kIntegerPathBelowBinaryExponent = 67;

// Step 2 in integers for a = 0 or a normal a < 2^67, or nullopt outside that range.
std::optional<detail::ScaledDigits> scaledDigitsInIntegers(std::uint64_t m, int biased) {
    if (biased == 0) {
        if (m == 0) {
            return detail::ScaledDigits{};
        }
        return std::nullopt; // subnormal: no leading significand bit
    }
    Binary a{m, biased - kExponentBias};
    if (a.b >= kIntegerPathBelowBinaryExponent || (m >> (kSignificandBits - 1)) == 0) {
        return std::nullopt; // too large, or not a value arithmetic makes (an "unnormal")
    }
    detail::ScaledDigits scaled;
    while (a.b >= 4) { // a >= 16; from 10 to 16 the step is 0
        const int s = (a.b * kLog2Of10Times65536) >> 16;
        scaled.exponent += s;
        a = divideByPowerOfTen(a, s);
    }
    scaled.n = scaleToIntegerExactly(a.m, a.b);
    return scaled;
}

struct Fields {
    std::uint64_t m = 0;
    int biased = 0;
    bool negative = false;
};

Fields fieldsOf(const long double &x) {
    unsigned char bytes[10]; // the 80 bits of the format; the rest is padding
    std::memcpy(bytes, &x, sizeof bytes);
    Fields f;
    std::memcpy(&f.m, bytes, sizeof f.m);
    f.biased = (bytes[9] & 0x7F) << 8 | bytes[8];
    f.negative = (bytes[9] & 0x80) != 0;
    return f;
}

// The shortcut: the exact value times 10^decimals, rounded half up. The digits of step 2
// carry a relative error of at most 3 * 2^-64 (two divisions and the product, each rounded to
// the significand) and an absolute one of one half in N's last digit. Below 10^11 with at most
// 9 decimals that last digit lies at least 7 places under the last digit kept, so the kept
// digits carry an error below 2^-23 of a unit. Wherever the exact fraction stands farther than
// 2^-20 of a unit from one half, the digit string rounds as the exact value does, and a single
// 64 x 64-bit product gives the result. Nearer a tie (a typed 2.675 is one), the digits decide.
constexpr int kShortcutMaxDecimals = 9;
constexpr std::uint64_t kShortcutBelow = 100000000000ULL; // 10^11 units of the last decimal
constexpr int kShortcutMarginBits = 20;                   // the margin: 2^-20 of a unit
constexpr int kShortcutBelowBinaryExponent = 37;          // 2^37 > 10^11
constexpr int kShortcutZeroFromShift = 100;               // m * 10^9 < 2^94: below 2^-6 of a unit

// Results of keptByShortcut and keptInIntegers: the value in units of the last decimal, or
// this for a value they leave to a slower path. (A plain integer rather than an optional: the
// optional, returned through memory, cost more than the shortcut itself.)
constexpr std::uint64_t kNotKept = ~std::uint64_t{0};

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

// Step 3 on N, when fewer than 18 digits are wanted: the first dropped digit is 5 or more
// exactly when N's dropped part is at least 5 followed by zeros, so adding that and cutting
// rounds half up on the digit string, carries included. The result is |x| in units of the
// last decimal, or kNotKept for the few values the integer arithmetic leaves out.
[[gnu::noinline]] std::uint64_t keptByDigits(const Fields &f, int decimals) {
    if (decimals < 0 || decimals >= kDigits) {
        return kNotKept;
    }
    const auto scaled = scaledDigitsInIntegers(f.m, f.biased);
    if (!scaled) {
        return kNotKept;
    }
    const int wanted = scaled->exponent + 1 + decimals;
    if (wanted >= kDigits) {
        return kNotKept;
    }
    const std::uint64_t cut = kIntegerPowersOfTen[static_cast<std::size_t>(kDigits - wanted)];
    return (scaled->n + cut / 2) / cut;
}

[[gnu::always_inline]] inline std::uint64_t keptInIntegers(const Fields &f, int decimals) {
    const std::uint64_t kept = keptByShortcut(f, decimals);
    return kept != kNotKept ? kept : keptByDigits(f, decimals);
}

// Step 4: the text of `kept` units of the last decimal, written backwards so that it ends at
// `end`; returns its first byte. Needs 22 bytes before `end` (sign, 19 digits and the point).
[[gnu::always_inline]] inline char *keptText(char *end, std::uint64_t kept, int decimals,
                                             bool negative) {
    char *p = end;
    const auto pairBefore = [&p](std::uint64_t &v) {
        const auto pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    };
    int fraction = decimals;
    for (; fraction >= 2; fraction -= 2) {
        pairBefore(kept);
    }
    if (fraction == 1) {
        *--p = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    while (kept >= 100) {
        pairBefore(kept);
    }
    if (kept >= 10) {
        pairBefore(kept);
    } else {
        *--p = static_cast<char>('0' + kept);
    }
    if (negative) {
        *--p = '-';
    }
    return p;
}

constexpr std::size_t kKeptTextBytes = 48; // keptText's 22 bytes, with room to spare

// The number of decimal digits of v >= 1 (1 for 0): floor(log10 2 * bits) from the bit
// length, one more when v reaches the next power.
int decimalDigits(std::uint64_t v) {
    constexpr int kLog10Of2Times4096 = 1233;
    const int bits = kSignificandBits - __builtin_clzll(v | 1);
    const int t = (bits * kLog10Of2Times4096) >> 12;
    return std::max(1, t + (v >= kIntegerPowersOfTen[static_cast<std::size_t>(t)] ? 1 : 0));
}

// The length of keptText's text.
std::size_t keptTextLength(std::uint64_t kept, int decimals, bool negative) {
    const int digits = std::max(decimalDigits(kept), decimals + 1);
    return static_cast<std::size_t>((negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0));
}

constexpr std::size_t kSpacesBytes = 32;
constexpr auto kSpaces = [] {
    std::array<char, kSpacesBytes> spaces{};
    spaces.fill(' ');
    return spaces;
}();

} // namespace

void appendFixedField(std::string &out, long double x, int width, int decimals) {
    const Fields f = fieldsOf(x);
    if (const std::uint64_t kept = keptInIntegers(f, decimals); kept != kNotKept) {
        char text[kKeptTextBytes];
        char *const end = text + sizeof text;
        const char *start = keptText(end, kept, decimals, f.negative);
        appendAligned(out, start, static_cast<std::size_t>(end - start), width);
        return;
    }
    detail::appendFixedFieldExtended(out, x, width, decimals);
}

char *writeFixedField(char *out, const long double &x, int width, int decimals) {
    const Fields f = fieldsOf(x);
    if (const std::uint64_t kept = keptInIntegers(f, decimals);
        kept != kNotKept && width >= 0 && static_cast<std::size_t>(width) <= kSpacesBytes) {
        // Spaces go first, in one store of a fixed size, then the digits straight to their
        // places; nothing is copied or read back. The spaces past the field lie within the
        // capacity.
        const std::size_t field =
            std::max(keptTextLength(kept, decimals, f.negative), static_cast<std::size_t>(width));
        std::memcpy(out, kSpaces.data(), kSpacesBytes);
        keptText(out + field, kept, decimals, f.negative);
        return out + field;
    }
    std::string text;
    appendFixedField(text, x, width, decimals);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

std::string fixedField(long double x, int width, int decimals) {
    std::string out;
    appendFixedField(out, x, width, decimals);
    return out;
}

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

ScaledDigits scaledDigits(long double a) {
    const Fields f = fieldsOf(a);
    if (const auto scaled = scaledDigitsInIntegers(f.m, f.biased)) {
        return *scaled;
    }
    return scaledDigitsExtended(a);
}

} // namespace detail
} // namespace rmanova
