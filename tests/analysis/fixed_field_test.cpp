#include "analysis/fixed_field.h"
#include "analysis/fixed_field_extended.h"
#include "analysis/fixed_field_integer.h"
#include "analysis/number_reader.h"
#include "analysis/power_of_ten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace rmanova {
namespace {

TEST(FixedField, RoundsDecimalTiesAwayFromZero) {
    EXPECT_EQ(fixedField(0.125L, 10, 2), "      0.13");
    EXPECT_EQ(fixedField(2.675L, 10, 2), "      2.68");
    EXPECT_EQ(fixedField(1.005L, 10, 2), "      1.01");
    EXPECT_EQ(fixedField(-0.125L, 10, 2), "     -0.13");
    EXPECT_EQ(fixedField(-2.675L, 10, 2), "     -2.68");
    EXPECT_EQ(fixedField(0.0005L, 15, 3), "          0.001");
    EXPECT_EQ(fixedField(9.995L, 10, 2), "     10.00");
    EXPECT_EQ(fixedField(99.995L, 10, 2), "    100.00");
    EXPECT_EQ(fixedField(0.5L, 3, 0), "  1");
    EXPECT_EQ(fixedField(0.004L, 10, 2), "      0.00");
}

TEST(FixedField, WritesTheSignWheneverTheSignBitIsSet) {
    EXPECT_EQ(fixedField(-0.0L, 10, 2), "     -0.00");
    EXPECT_EQ(fixedField(-0.001L, 10, 2), "     -0.00");
    EXPECT_EQ(fixedField(-1.5L, 10, 2), "     -1.50");
    EXPECT_EQ(fixedField(0.0L, 10, 2), "      0.00");
}

TEST(FixedField, WidensInsteadOfCutting) {
    EXPECT_EQ(fixedField(12345678.9L, 10, 2), "12345678.90");
    EXPECT_EQ(fixedField(-1234567.891L, 10, 2), "-1234567.89");
    EXPECT_EQ(fixedField(6.25L, 15, 3), "          6.250");
    EXPECT_EQ(fixedField(1e20L, 10, 2), "100000000000000000000.00");
    // 18 significant digits (the 18th rounded), then zeros.
    EXPECT_EQ(fixedField(1234567890123456789012.0L, 0, 0), "1234567890123456790000");
    EXPECT_EQ(fixedField(0.1L, 0, 20), "0.10000000000000000000");
}

TEST(FixedField, UsesTheExponentFormFromTwoToThe120) {
    EXPECT_EQ(fixedField(1.5e36L, 10, 2), " 1.5E+0036");
    EXPECT_EQ(fixedField(-1.5e36L, 10, 2), "-1.5E+0036");
    EXPECT_EQ(fixedField(1.5e36L, 15, 3), " 1.500000E+0036");
    EXPECT_EQ(fixedField(0x1p120L, 10, 2), " 1.3E+0036");
    EXPECT_EQ(fixedField(0x1p120L - 0x1p56L, 10, 2).find('E'), std::string::npos);
    EXPECT_EQ(fixedField(9.96e100L, 10, 2), " 1.0E+0101") << "rounding carries into the exponent";
    EXPECT_EQ(fixedField(1e500L, 10, 2), " 1.0E+0500");
    EXPECT_EQ(fixedField(std::numeric_limits<long double>::max(), 10, 2), " 1.2E+4932");
    EXPECT_EQ(fixedField(1e40L, 30, 2), "     1.00000000000000000E+0040") << "at most 18 digits";
}

TEST(FixedField, ShowsNonFiniteValuesWithoutLooping) {
    EXPECT_EQ(fixedField(std::numeric_limits<long double>::infinity(), 10, 2), "       INF");
    EXPECT_EQ(fixedField(-std::numeric_limits<long double>::infinity(), 10, 2), "      -INF");
    EXPECT_EQ(fixedField(std::numeric_limits<long double>::quiet_NaN(), 10, 2), "       NAN");
}

// Half-up rounding of a decimal text to `decimals` places, on the digits alone: the
// reference the field must agree with for every value typed with up to 16 digits.
std::string roundTypedDecimal(const std::string &integer, const std::string &fraction,
                              int decimals, bool negative) {
    std::string digits = integer + fraction.substr(0, static_cast<std::size_t>(decimals));
    digits.append(static_cast<std::size_t>(decimals) - std::min<std::size_t>(fraction.size(),
                  static_cast<std::size_t>(decimals)), '0');
    if (fraction.size() > static_cast<std::size_t>(decimals) &&
        fraction[static_cast<std::size_t>(decimals)] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i--)] = '0';
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    }
    return text;
}

TEST(FixedField, AgreesWithTheTypedDecimalsOnGeneratedValues) {
    std::srand(2024);
    for (int n = 0; n < 50000; ++n) {
        const int integerDigits = 1 + std::rand() % 9;
        const int fractionDigits = std::rand() % 6;
        std::string integer = std::to_string(1 + std::rand() % 9);
        for (int i = 1; i < integerDigits; ++i) {
            integer += static_cast<char>('0' + std::rand() % 10);
        }
        if (std::rand() % 4 == 0) {
            integer = "0";
        }
        std::string fraction;
        for (int i = 0; i < fractionDigits; ++i) {
            fraction += static_cast<char>('0' + std::rand() % 10);
        }
        if (!fraction.empty() && std::rand() % 3 == 0) {
            fraction.back() = '5'; // a tie for one decimal fewer
        }
        const bool negative = std::rand() % 2 == 0;
        const std::string typed = (negative ? "-" : "") + integer + "." + fraction;
        const long double value = *readNumber(typed, '.');
        for (const int decimals : {2, 3}) {
            const std::string expected = roundTypedDecimal(integer, fraction, decimals, negative);
            ASSERT_EQ(fixedField(value, 0, decimals), expected) << typed << " to " << decimals;
        }
    }
}

// The extended value with this 64-bit significand (leading bit set) and floor(log2) = b.
long double withBits(std::uint64_t significand, int b) {
    long double x = 0;
    std::memcpy(&x, &significand, sizeof significand);
    const auto biased = static_cast<std::uint16_t>(b + 16383);
    std::memcpy(reinterpret_cast<char *>(&x) + 8, &biased, sizeof biased);
    return x;
}

void expectSameDigits(long double a) {
    const auto fast = detail::scaledDigits(a);
    const auto extended = detail::scaledDigitsExtended(a);
    ASSERT_EQ(fast.n, extended.n) << static_cast<double>(a) << " " << std::hexfloat << a;
    ASSERT_EQ(fast.exponent, extended.exponent) << std::hexfloat << a;
}

TEST(FixedField, IntegerArithmeticGivesTheExtendedDigits) {
    EXPECT_EQ(detail::scaledDigits(2.675L).n, 267500000000000000U);
    EXPECT_EQ(detail::scaledDigits(1e20L).n, 1000000000000000000U);
    EXPECT_EQ(detail::scaledDigits(1e20L).exponent, 19);

    std::mt19937_64 random(17);
    const auto significand = [&] { return random() | 0x8000000000000000ULL; };
    // Values near the switch-over points: where the scaling starts (10) and stops (16), where
    // the product rounds to 0 (2^-60), the smallest normal, the end of the integer path (2^67),
    // the exponent form (2^120), powers of ten, and any exponent at all.
    const int nearBits[] = {3, 4, -59, -60, -16382, 66, 67, 119, 120, 0, -1};
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES; ++n) {
        const int b = n % 4 == 0   ? nearBits[random() % std::size(nearBits)]
                      : n % 4 == 1 ? static_cast<int>(random() % 32766) - 16382
                                   : static_cast<int>(random() % 200) - 70;
        expectSameDigits(withBits(significand(), b));
        if (n % 64 == 0) {
            const long double ten = powerOfTen(static_cast<int>(random() % 40));
            expectSameDigits(ten);
            expectSameDigits(std::nextafter(ten, 0.0L));
            expectSameDigits(std::nextafter(ten, 100.0L * ten));
        }
    }

    // Ties. The second rounding: a * 10^17 lands on N + 1/2 (the neighbours of a just beside).
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES / 4; ++n) {
        const auto whole = static_cast<long double>(random() % 1600000000000000000ULL);
        long double a = (whole + 0.5L) / 1e17L;
        a = std::nextafter(a, 0.0L);
        for (int i = 0; i < 3; ++i, a = std::nextafter(a, 16.0L)) {
            expectSameDigits(a);
        }
    }
    // The first rounding: M * 10^17 = M * 5^17 * 2^17 drops its low 56 or 57 bits, and they
    // are exactly one half when M = 2^38 or 2^39 modulo twice that. With one more or less.
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES / 4; ++n) {
        const int half = 38 + static_cast<int>(random() % 2);
        const std::uint64_t m =
            (significand() & ~((std::uint64_t{1} << (half + 1)) - 1)) | std::uint64_t{1} << half;
        const int b = static_cast<int>(random() % 64) - 60;
        for (const std::uint64_t nearby : {m - 1, m, m + 1}) {
            expectSameDigits(withBits(nearby, b));
        }
    }
}

// The field appended and written in place against the extended field.
void expectSameField(long double x, int width, int decimals, std::string &fast,
                     std::string &extended) {
    fast.clear();
    extended.clear();
    appendFixedField(fast, x, width, decimals);
    detail::appendFixedFieldExtended(extended, x, width, decimals);
    ASSERT_EQ(fast, extended) << std::hexfloat << x << " " << width << " " << decimals;
    char written[128];
    ASSERT_LE(fixedFieldCapacity(width, decimals), sizeof written);
    const char *end = writeFixedField(written, x, width, decimals);
    ASSERT_EQ(std::string_view(written, static_cast<std::size_t>(end - written)), extended)
        << std::hexfloat << x << " " << width << " " << decimals;
}

TEST(FixedField, IntegerArithmeticGivesTheExtendedText) {
    // The whole field, rounding and text included, for values with up to 17 digits wanted
    // (beyond, the field is the extended one itself): random values of either sign around the
    // magnitudes where the number of digits changes, typed decimals with ties, subnormals.
    std::mt19937_64 random(18);
    std::string fast;
    std::string extended;
    const auto compare = [&](long double x, int width, int decimals) {
        expectSameField(x, width, decimals, fast, extended);
    };
    const int decimalsChoices[] = {0, 1, 2, 3, 2, 3, 5, 9, 16, 17};
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES; ++n) {
        long double x = 0;
        switch (n % 4) {
        case 0:
            x = withBits(random() | 0x8000000000000000ULL, static_cast<int>(random() % 90) - 20);
            break;
        case 1: // decimal ties: k + 1/2 units of the last decimal kept
            x = (static_cast<long double>(random() % 100000000) + 0.5L) /
                powerOfTen(static_cast<int>(random() % 5));
            break;
        case 2: // just beside a power of ten, where a rounding carries into a new digit
            x = std::nextafter(powerOfTen(static_cast<int>(random() % 22)),
                               random() % 2 == 0 ? 0.0L : 1e30L);
            break;
        default:
            x = static_cast<long double>(random() % 1000000) / 1000;
        }
        if (random() % 2 == 0) {
            x = -x;
        }
        compare(x, random() % 2 == 0 ? 10 : 15, decimalsChoices[random() % 10]);
    }
    for (const long double x : {0.0L, -0.0L, std::numeric_limits<long double>::denorm_min(),
                                -std::numeric_limits<long double>::min()}) {
        compare(x, 10, 2);
    }
}

TEST(FixedField, ShortcutLeavesNearTiesAndLargeValuesToTheDigits) {
    // Where x * 10^d lies within 2^-20 of a unit from k + 1/2, the digit string decides; the
    // values here stand at 2^t significand steps on either side of such a tie, for every t up
    // to far beyond the margin, below and just above the shortcut's end at 10^11 units, and at
    // its end for small values (2^-36).
    std::mt19937_64 random(29);
    std::string fast;
    std::string extended;
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES / 256; ++n) {
        const int decimals = static_cast<int>(random() % 10);
        const std::uint64_t units = n % 8 == 0 ? 100000000000ULL - 1 - random() % 3
                                                : random() % (std::uint64_t{1} << (random() % 37));
        const long double tie =
            (static_cast<long double>(units) + 0.5L) / powerOfTen(decimals); // rounded
        for (int t = 0; t < 64; t += 1 + static_cast<int>(random() % 3)) {
            const long double step = std::ldexp(std::nextafter(tie, 2 * tie + 1) - tie, t);
            for (const long double x : {tie, tie - step, tie + step}) {
                expectSameField(x, 10, decimals, fast, extended);
                expectSameField(-x, 15, decimals, fast, extended);
            }
        }
    }
    // Just past 2^64 units, where the units would wrap to a small number in 64 bits:
    // 18446744077 with 9 decimals once came out as 3.290448384.
    expectSameField(18446744077.0L, 10, 9, fast, extended);
    for (int decimals = 0; decimals <= 9; ++decimals) {
        for (int n = 0; n < 1000; ++n) {
            const long double x =
                (0x1p64L + static_cast<long double>(random() % 200000000000ULL)) /
                powerOfTen(decimals);
            expectSameField(x, 10, decimals, fast, extended);
        }
    }
    for (const int b : {-37, -36, -35, 35, 36, 37}) {
        for (const std::uint64_t m : {0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL}) {
            expectSameField(withBits(m, b), 10, 9, fast, extended);
            expectSameField(withBits(m, b), 10, 0, fast, extended);
        }
    }
}

TEST(FixedField, EdgesOfThePathsGiveOneTextAppendedOrWrittenInPlace) {
    const long double tiny = std::numeric_limits<long double>::denorm_min();
    const struct {
        long double x;
        int width;
        int decimals;
        std::string text;
    } cases[] = {
        {0.0L, 5, 2, " 0.00"},        // the shortcut's own zero
        {-0.0L, 6, 2, " -0.00"},
        {tiny, 6, 2, "  0.00"},       // a subnormal: left to the extended path
        {-tiny, 6, 2, " -0.00"},
        {1.5L, -3, 2, "1.50"},        // a width below 0 is no width, on every path
        {1e30L, -1, 0, "1" + std::string(30, '0')},
        {1.5L, 40, 2, std::string(36, ' ') + "1.50"}, // wider than written in one store
        {2.675L, 40, 2, std::string(36, ' ') + "2.68"},
        {1.5L, 0, 20, "1.50000000000000000000"}, // more decimals than the integer paths keep
        {1.5L, 0, 70, "1.5" + std::string(69, '0')}, // more digits than the stack buffer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fixedField(c.x, c.width, c.decimals), c.text);
        std::string extended;
        detail::appendFixedFieldExtended(extended, c.x, c.width, c.decimals);
        EXPECT_EQ(extended, c.text);
        std::string written(fixedFieldCapacity(c.width, c.decimals), '\0');
        const char *end = writeFixedField(written.data(), c.x, c.width, c.decimals);
        EXPECT_EQ(std::string_view(written.data(), static_cast<std::size_t>(end - written.data())),
                  c.text);
    }
    expectSameDigits(0.0L);
}

} // namespace
} // namespace rmanova
