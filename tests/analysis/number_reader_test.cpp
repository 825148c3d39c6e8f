#include "analysis/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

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
    }
}

TEST(NumberReader, KeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(*readNumber("-.", '.')));
    EXPECT_TRUE(std::signbit(*readNumber("-0", '.')));
    EXPECT_FALSE(std::signbit(*readNumber(".", '.')));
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

} // namespace
} // namespace rmanova
