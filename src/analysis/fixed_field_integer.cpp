// The 128-bit path: step 2 in integers, giving the extended path's N bit for bit.
//   a = m * 2^(b - 63), the leading bit of m set, 0 <= a < 2^67;
//   while a >= 16: s = floor(b * log10 2), a := a / 10^s as a 128-by-64-bit division rounded
//   to the 64-bit significand, ties to even (10^s <= 10^19 fits 64 bits below 2^67);
//   N = round(a * 10^17): the product exact in 128 bits, rounded to the significand as the x87
//   multiplication rounds it, then to an integer as the extended path's rounding does.
// Step 3 on that N, for fewer than 18 digits: the first dropped digit is 5 or more exactly when
// N's dropped part is at least 5 followed by zeros, so adding that and cutting rounds half up
// on the digit string, carries included.
#include "analysis/fixed_field_integer.h"

#include "analysis/fixed_field_extended.h"

#include <algorithm>

namespace rmanova {
namespace fixed_field {
namespace {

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

// A positive normal extended value a = m * 2^(b - 63), the leading bit of m set.
struct Binary {
    std::uint64_t m = 0;
    int b = 0;
};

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

} // namespace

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

std::uint64_t keptByDigits(const Fields &f, int decimals) {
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

} // namespace fixed_field

namespace detail {

ScaledDigits scaledDigits(long double a) {
    const fixed_field::Fields f = fixed_field::fieldsOf(a);
    if (const auto scaled = fixed_field::scaledDigitsInIntegers(f.m, f.biased)) {
        return *scaled;
    }
    return scaledDigitsExtended(a);
}

} // namespace detail
} // namespace rmanova
