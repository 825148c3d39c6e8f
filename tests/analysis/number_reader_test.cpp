#include "analysis/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace rmanova {
namespace {

struct Accepted {
    std::string text;
    char separator;
    long double value;
};

TEST(NumberReader, AcceptsTheDecimalFormsWithSpaceBlanks) {
    const Accepted cases[] = {
        {"12.5", '.', 12.5L},
        {"  12.5  ", '.', 12.5L},
        {"+3", '.', 3},
        {"-1.5", '.', -1.5L},
        {"0.1", '.', 0.1L},
        {"123.456", '.', 123.456L},
        {".5", '.', 0.5L},
        {"5.", '.', 5},
        {".", '.', 0},
        {"1E", '.', 1},
        {"1e+", '.', 1},
        {"2.5e3", '.', 2500},
        {"2.5E-3", '.', 0.0025L},
        {"1E500", '.', 1e500L},
        {"1E0500", '.', 1e500L},
        {"-1e-400", '.', -1e-400L},
        {"12,5", ',', 12.5L},
        {"00012", '.', 12},
        {"18446744073709551615", '.', 18446744073709551615.0L},
        {"1e-4950", '.', 1e-4950L},
        {"0.0000000000000000000000000001", '.', 1e-28L},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = readNumber(c.text, c.separator);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
        long double into = 0;
        ASSERT_TRUE(readNumberInto(c.text, c.separator, into));
        EXPECT_EQ(into, c.value);
    }
}

TEST(NumberReader, KeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(*readNumber("-.", '.')));
    EXPECT_TRUE(std::signbit(*readNumber("-0", '.')));
    EXPECT_FALSE(std::signbit(*readNumber(".", '.')));
    long double into = 0;
    EXPECT_TRUE(readNumberInto("-0.00", '.', into) && std::signbit(into));
}

TEST(NumberReader, ReadsThePlainFormInlineAsTheGeneralReadingDoes) {
    // The inline plain form against readNumber: up to 19 digits and past them, every place of
    // the separator, leading zeros, either separator, and separators the plain form leaves
    // to the general reading (a blank and a sign among them).
    std::mt19937_64 random(23);
    const char separators[] = {'.', ',', '.', ' ', '+', '-', 'e', '5'};
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES / 4; ++n) {
        const char separator = separators[random() % std::size(separators)];
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 21);
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
        for (int i = 0; i < digits; ++i) {
            if (i == point) {
                text += separator;
            }
            text += static_cast<char>('0' + (i < 2 && random() % 4 == 0 ? 0 : random() % 10));
        }
        if (point == digits) {
            text += separator;
        }
        if (random() % 16 == 0) {
            text.insert(random() % (text.size() + 1), 1, " .,-+e"[random() % 6]);
        }
        const auto general = readNumber(text, separator);
        long double into = 0;
        ASSERT_EQ(readNumberInto(text, separator, into), general.has_value())
            << text << " " << separator;
        if (general) {
            ASSERT_TRUE(std::memcmp(&into, &*general, 10) == 0) << text << " " << separator;
        }
        if (isPlainNumber(text, separator)) { // the plain form is always a number
            ASSERT_TRUE(general.has_value()) << text << " " << separator;
        }
    }
}

TEST(NumberReader, RejectsEverythingElse) {
    const std::pair<std::string, char> cases[] = {
        {"", '.'},          {"   ", '.'},        {"+", '.'},          {"-", '.'},
        {"E5", '.'},        {"e5", '.'},         {"-E5", '.'},        {"\t12.5", '.'},
        {"12.5\t", '.'},    {"12,5", '.'},       {"12.5", ','},       {"1,000", '.'},
        {"1 000", '.'},     {"- 5", '.'},        {"5-", '.'},         {"1.2.3", '.'},
        {"1E+-5", '.'},     {"1E5.5", '.'},      {"1E5000", '.'},     {"1E4999", '.'},
        {"0x10", '.'},      {"$10", '.'},        {"INF", '.'},        {"NAN", '.'},
        {"inf", '.'},       {"\x82\x50\x82\x51", '.'} /* full-width 12 */,
        {"12.5\x81\x40", '.'} /* ideographic space */, {"1\n", '.'},
        {std::string("1\0", 2), '.'}, {"1" + std::string(5000, '0'), '.'},
    };
    for (const auto &[text, separator] : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readNumber(text, separator).has_value());
        long double into = 0;
        EXPECT_FALSE(readNumberInto(text, separator, into));
    }
}

TEST(NumberReader, ReadsVeryLongDigitStrings) {
    // More digits than the extended range holds as an integer: the surplus only moves the point.
    const auto one = readNumber("1." + std::string(6000, '0'), '.');
    ASSERT_TRUE(one.has_value());
    EXPECT_NEAR(static_cast<double>(*one), 1.0, 1e-15);
    const auto tiny = readNumber("0." + std::string(6000, '0') + "1", '.');
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(*tiny, 0);
}

TEST(NumberReader, MatchesCorrectRoundingForShortDecimals) {
    // Up to 19 digits and 27 decimals the accumulated integer and the power of ten are exact,
    // so the one rounding step gives the correctly rounded value, as strtold does.
    std::srand(12345);
    for (int n = 0; n < 20000; ++n) {
        std::string text = std::to_string(std::rand() % 100000000);
        const int decimals = std::rand() % 12;
        if (decimals > 0) {
            text.insert(text.size() > static_cast<std::size_t>(decimals)
                            ? text.size() - static_cast<std::size_t>(decimals)
                            : 0,
                        ".");
        }
        const auto value = readNumber(text, '.');
        ASSERT_TRUE(value.has_value()) << text;
        ASSERT_EQ(*value, std::strtold(text.c_str(), nullptr)) << text;
    }
}

TEST(NumberReader, ReadsTinyValuesAsTheNearestExtendedValue) {
    // Results below 10^-4932 need a power of ten beyond the extended range; they still come
    // out as the nearest extended value, subnormals down to about 3.6e-4951 included.
    std::vector<std::string> texts = {
        std::string(66, '1') + "." + std::string(4866, '1') + "E-4999", // about 1.11e-4934
        "1e-4933",
        "1e-4950",
        "3.6451995318824746025e-4951", // the smallest subnormal
        "1.9e-4951",                   // rounds up to it
        "1.8e-4951",                   // below half of it: 0
        "0.5e-4932",
        "123456789012345678.9e-4960",
        "0." + std::string(4940, '0') + "27",
        "40e-4933",                       // normal, though 10^4933 is out of range
        std::string(4932, '9') + "e-4950", // about 1e-18
    };
    std::mt19937_64 random(4934);
    for (int n = 0; n < 200; ++n) {
        std::string text = std::to_string(random() % 10000000000000000000ULL);
        text.insert(1 + random() % text.size(), ".");
        texts.push_back(text + "e-" + std::to_string(4933 + random() % 20));
    }
    for (const auto &text : texts) {
        SCOPED_TRACE(text.size() > 60 ? text.substr(0, 30) + "..." + text.substr(text.size() - 30)
                                      : text);
        const auto value = readNumber(text, '.');
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, std::strtold(text.c_str(), nullptr));
    }
    EXPECT_GT(*readNumber(texts.front(), '.'), 0);
}

// The same bits, sign included: == alone does not tell -0 from 0.
bool sameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0; // the 80 bits of the x87 format
}

TEST(NumberReader, FastIntegerSignificandsGiveTheExtendedAccumulationsBits) {
    // Random significands of 1..21 digits (the 64-bit integer takes up to 19) with leading
    // zeros, points and exponents around the switch-over points: the exact powers of ten end at
    // 10^27, the table at 10^4932; beyond it lies the subnormal range. Then multiplications that
    // are exact ties between two extended values.
    std::mt19937_64 random(19);
    const auto digits = [&](int count) {
        std::string text(static_cast<std::size_t>(count), '0');
        for (char &c : text) {
            c = static_cast<char>('0' + random() % 10);
        }
        if (random() % 4 == 0) {
            std::fill(text.begin() + 1, text.end(), random() % 2 == 0 ? '9' : '0');
        }
        return text;
    };
    const long exponentCentres[] = {0, 27, -27, 4932, -4932, 4910};
    std::string text;
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES; ++n) {
        text.clear();
        if (random() % 8 == 0) {
            text += random() % 2 == 0 ? "-" : " +";
        }
        text.append(random() % 3 == 0 ? random() % 4 : 0, '0');
        std::string significand = digits(1 + static_cast<int>(random() % 21));
        if (random() % 2 == 0) {
            significand.insert(random() % (significand.size() + 1), ".");
        }
        text += significand;
        if (random() % 4 != 0) {
            const long centre = exponentCentres[random() % std::size(exponentCentres)];
            text += "e" + std::to_string(centre + static_cast<long>(random() % 61) - 30);
        }
        const auto fast = readNumber(text, '.');
        const auto extended = detail::readNumberExtended(text, '.');
        ASSERT_EQ(fast.has_value(), extended.has_value()) << text;
        if (fast) {
            ASSERT_TRUE(sameBits(*fast, *extended)) << text;
        }
    }

    // m * 10^p is a tie when the odd part m' * 5^p has exactly 65 bits: m' odd of the right size.
    __extension__ typedef unsigned __int128 Uint128;
    int ties = 0;
    for (int n = 0; n < RMANOVA_DIFFERENTIAL_VALUES / 20; ++n) {
        const int p = 1 + static_cast<int>(random() % 27);
        Uint128 five = 1;
        for (int i = 0; i < p; ++i) {
            five *= 5;
        }
        const int fiveBits = 128 - (five >> 64 != 0 ? __builtin_clzll(static_cast<std::uint64_t>(
                                                          five >> 64))
                                                    : 64 + __builtin_clzll(
                                                               static_cast<std::uint64_t>(five)));
        if (fiveBits > 64) {
            continue;
        }
        const int oddBits = 65 - fiveBits + static_cast<int>(random() % 2);
        const std::uint64_t odd = (std::uint64_t{1} << (oddBits - 1)) |
                                  (random() & ((std::uint64_t{1} << (oddBits - 1)) - 1)) | 1;
        if (odd > 9999999999999999999ULL) {
            continue;
        }
        const Uint128 product = Uint128{odd} * five;
        ties += product >> 64 == 1 ? 1 : 0; // exactly 65 bits
        text = std::to_string(odd) + "e" + std::to_string(p);
        const auto fast = readNumber(text, '.');
        ASSERT_TRUE(fast && sameBits(*fast, *detail::readNumberExtended(text, '.'))) << text;
    }
    EXPECT_GT(ties, 0);
}

} // namespace
} // namespace rmanova
