// The display rules: one table of cases per kind of quantity, edges of each rule included.
#include "statistics/tables/number_format.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

// The "< .001" form is chosen from the unrounded p: 0.00099999 would round to .001 and still gives
// "< .001", while 0.001 itself gives ".001". Only a zero before the point is dropped, so 0.99971,
// which rounds up to one, keeps its digit as "1.000".
TEST(NumberFormat, PWritesThreeDecimalsWithoutTheLeadingZero) {
    EXPECT_EQ(formatP(0.0234L), ".023");
    EXPECT_EQ(formatP(0.0005L), "< .001");
    EXPECT_EQ(formatP(0.00099999L), "< .001");
    EXPECT_EQ(formatP(0.001L), ".001");
    EXPECT_EQ(formatP(0.0L), "< .001");
    EXPECT_EQ(formatP(0.5L), ".500");
    EXPECT_EQ(formatP(0.99971L), "1.000");
    EXPECT_EQ(formatP(1.0L), "1.000");
}

// Rounding comes before the choice of decimals and notation: 9.99996 becomes "10.00", not
// "10.000", and 0.000099996 reaches 10⁻⁴ by rounding and so stays fixed.
TEST(NumberFormat, StatisticsHaveFourSignificantDigits) {
    EXPECT_EQ(formatStatistic(24.761904L), "24.76");
    EXPECT_EQ(formatStatistic(3.125L), "3.125");
    EXPECT_EQ(formatStatistic(12.5L), "12.50"); // trailing zeros kept
    EXPECT_EQ(formatStatistic(-1.5L), "-1.500");
    EXPECT_EQ(formatStatistic(0.857142L), "0.8571");
    EXPECT_EQ(formatStatistic(1234.56L), "1235");
    EXPECT_EQ(formatStatistic(123456.7L), "123457"); // whole digits never dropped
    EXPECT_EQ(formatStatistic(9999.7L), "10000");    // rounds up into the next decade
    EXPECT_EQ(formatStatistic(9.99996L), "10.00");
    EXPECT_EQ(formatStatistic(0.0L), "0");
    EXPECT_EQ(formatStatistic(-0.0L), "0");
    EXPECT_EQ(formatStatistic(0.000123456L), "0.0001235");     // the smallest fixed decade
    EXPECT_EQ(formatStatistic(0.0000123456L), "1.235 × 10⁻⁵"); // APA's scientific notation
    EXPECT_EQ(formatStatistic(-0.0000123456L), "-1.235 × 10⁻⁵");
    EXPECT_EQ(formatStatistic(1.497e-17L), "1.497 × 10⁻¹⁷"); // a W of a singular covariance
    EXPECT_EQ(formatStatistic(0.000099996L), "0.0001000");   // as it rounds
    EXPECT_EQ(formatStatistic(123456789012345.0L), "123456789012345");
    // Fifteen digits would fit in fixed form, as the line above shows, but four significant digits
    // carry this one to 10¹⁵, where scientific notation begins.
    EXPECT_EQ(formatStatistic(999999999999999.0L), "1.000 × 10¹⁵"); // rounds into 10^15
    EXPECT_EQ(formatStatistic(1.5e15L), "1.500 × 10¹⁵");
    EXPECT_EQ(formatStatistic(2.5e-308L), "2.500 × 10⁻³⁰⁸");
    // The value lies far above the largest double, about 1.8 × 10³⁰⁸, so this case needs a long
    // double with a wider exponent.
    EXPECT_EQ(formatStatistic(1e4000L), "1.000 × 10⁴⁰⁰⁰"); // extended range
}

TEST(NumberFormat, ProportionsDropTheLeadingZero) {
    EXPECT_EQ(formatProportion(0.857142L), ".8571");
    EXPECT_EQ(formatProportion(1.0L), "1.000");
    // The zero goes from behind the minus sign, and the zero after the point doesn't count as one
    // of the four significant digits.
    EXPECT_EQ(formatProportion(-0.0123L), "-.01230");
    EXPECT_EQ(formatProportion(0.0L), "0");
    EXPECT_EQ(formatProportion(0.00001L), "1.000 × 10⁻⁵");
    EXPECT_EQ(formatProportion(0.0001L), ".0001000");
}

TEST(NumberFormat, DegreesOfFreedomAreWholeOrHaveUpToTwoDecimals) {
    EXPECT_EQ(formatDf(12.0L), "12");
    EXPECT_EQ(formatDf(7.2571L), "7.26");
    EXPECT_EQ(formatDf(7.3L), "7.3");
    // Two decimals give 3.00, and the trailing zeros then go; in the same way 7.30 is shown as
    // 7.3.
    EXPECT_EQ(formatDf(2.999L), "3");
    EXPECT_EQ(formatDf(0.0L), "0");
    EXPECT_EQ(formatDf(1.005L), "1"); // 1.00499999... in binary
    EXPECT_EQ(formatDf(1e20L), "100000000000000000000");
}

TEST(NumberFormat, LevelsAreShortPercentagesAndProbabilities) {
    EXPECT_EQ(formatPercent(0.95L), "95");
    EXPECT_EQ(formatPercent(0.9L), "90");
    EXPECT_EQ(formatPercent(0.975L), "97.5");
    EXPECT_EQ(formatPercent(0.999L), "99.9");
    EXPECT_EQ(formatPercent(0.12345678901234L), "12.3456789");
    // A two-sided 95% interval leaves 2.5% in each tail, so its quantile is at (1 + 0.95) / 2 =
    // 0.975.
    EXPECT_EQ(formatLevel((1 + 0.95L) / 2), ".975");
    EXPECT_EQ(formatLevel((1 + 0.9L) / 2), ".95");
    EXPECT_EQ(formatLevel(0.9995L), ".9995");
}

TEST(NumberFormat, SentencesUseTwoDecimals) {
    EXPECT_EQ(formatSentenceStatistic(24.7619L), "24.76");
    EXPECT_EQ(formatSentenceStatistic(-4.186L), "-4.19");
    EXPECT_EQ(formatSentenceStatistic(-0.001L), "0.00"); // no negative zero
    // 1.875 is exact in binary, so this is a true tie, and it goes up to 1.88.
    EXPECT_EQ(formatSentenceStatistic(1.875L), "1.88");
    EXPECT_EQ(formatSentenceStatistic(1.2e-9L), "0.00"); // tiny: zero at two decimals
    EXPECT_EQ(formatSentenceStatistic(123456789012345.0L), "123456789012345.00");
    EXPECT_EQ(formatSentenceStatistic(2.5e17L), "2.50 × 10¹⁷");
    // The mantissa −9.999 would round to −10.00, so it is carried into the next power of ten.
    EXPECT_EQ(formatSentenceStatistic(-9.999e16L), "-1.00 × 10¹⁷");
    EXPECT_EQ(formatSentenceProportion(0.6043L), ".60");
    EXPECT_EQ(formatSentenceProportion(0.857L), ".86");
    EXPECT_EQ(formatSentenceProportion(1.0L), "1.00");
    // Proportions have no "less than" form such as the one for p; a small one is simply .00.
    EXPECT_EQ(formatSentenceProportion(0.004L), ".00");
}

// Three significant digits set the decimals but never cut whole digits: 12345.6 gives 12346, and
// 99.96 rounds to 100 without a decimal.
TEST(NumberFormat, BayesFactorsInSentencesHaveThreeSignificantDigits) {
    EXPECT_EQ(formatSentenceBayesFactor(756.99L), "757");
    EXPECT_EQ(formatSentenceBayesFactor(99.96L), "100");
    EXPECT_EQ(formatSentenceBayesFactor(12345.6L), "12346");
    EXPECT_EQ(formatSentenceBayesFactor(3.254L), "3.25");
    EXPECT_EQ(formatSentenceBayesFactor(0.1234L), "0.123");
    EXPECT_EQ(formatSentenceBayesFactor(2.5e-6L), "2.50 × 10⁻⁶");
    EXPECT_EQ(formatSentenceBayesFactor(3.1416743e9L), "3141674300");
    EXPECT_EQ(formatSentenceBayesFactor(2.5e17L), "2.50 × 10¹⁷");
}

} // namespace
} // namespace rmanova
