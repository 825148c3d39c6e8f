#include "analysis/fixed_field.h"
#include "analysis/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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

} // namespace
} // namespace rmanova
