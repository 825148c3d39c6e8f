// The studentized range where its value is known exactly: the range of two means is |t| sqrt 2
// (P(Q > q) = P(|T| > q / sqrt 2) with T Student's t, and with infinite df the normal's), its
// order in q and in the number of means, its domain, and a kept table that answers as a fresh
// one does. (followup_reference_test.cpp compares it with R.)
#include "statistics/design/studentized_range.h"
#include "statistics/values/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rmanova::design {
namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

TEST(StudentizedRange, OfTwoMeansIsTheTDistribution) {
    // from p near 1 down to about 1e-200 (q = 60 at 10^4 df)
    for (const long double df : {1.0L, 2.0L, 7.5L, 30.0L, 1e4L, 1e6L, kInfinity}) {
        StudentizedRange range(2);
        for (const long double q : {0.01L, 0.5L, 2.0L, 4.0L, 8.0L, 15.0L, 60.0L}) {
            SCOPED_TRACE("df " + std::to_string(static_cast<double>(df)) + ", q " +
                         std::to_string(static_cast<double>(q)));
            const auto exact = std::isinf(df) ? distributions::normalTwoSided(q / std::sqrt(2.0L))
                                              : distributions::tTwoSided(q / std::sqrt(2.0L), df);
            const auto p = range.upperTail(q, df);
            ASSERT_TRUE(p && exact);
            if (*exact < 1e-300L) {
                EXPECT_LT(*p, 1e-290L);
                continue;
            }
            EXPECT_NEAR(static_cast<double>(*p / *exact), 1.0, 1e-12);
        }
    }
}

TEST(StudentizedRange, FallsWithQAndRisesWithTheNumberOfMeans) {
    for (const long double df : {3.0L, 20.0L, 500.0L}) {
        long double previousMeans = 0;
        for (const std::int32_t means : {2, 3, 5, 20, 100}) {
            StudentizedRange range(means);
            long double previousQ = 1;
            for (const long double q : {0.5L, 1.0L, 3.0L, 5.0L, 9.0L}) {
                const long double p = *range.upperTail(q, df);
                // (with 100 means P(Q > 1) is 1 to the last digits)
                EXPECT_TRUE(p < previousQ || p > 1 - 1e-15L) << means << " means, df " << df;
                previousQ = p;
            }
            const long double p = *range.upperTail(4, df);
            EXPECT_GT(p, previousMeans);
            previousMeans = p;
        }
    }
}

TEST(StudentizedRange, EdgesAndTheDomain) {
    StudentizedRange range(4);
    EXPECT_EQ(*range.upperTail(0, 10), 1);
    EXPECT_EQ(*range.upperTail(-3, 10), 1);
    EXPECT_EQ(*range.upperTail(kInfinity, 10), 0);
    EXPECT_EQ(*range.upperTail(1e301L, 10), 0);
    EXPECT_FALSE(range.upperTail(std::nanl(""), 10));
    EXPECT_FALSE(range.upperTail(3, 0));
    EXPECT_FALSE(range.upperTail(3, -1));
    EXPECT_FALSE(range.upperTail(3, std::nanl("")));
    EXPECT_FALSE(StudentizedRange(1).upperTail(3, 10));
    EXPECT_FALSE(studentizedRangeUpperTail(3, 0, 10));
    EXPECT_FALSE(normalRangeUpperTail(3, 1));
    EXPECT_EQ(*normalRangeUpperTail(0, 3), 1);
    // a very small df still gives a probability
    const auto p = range.upperTail(3, 0.05L);
    ASSERT_TRUE(p);
    EXPECT_GT(*p, 0);
    EXPECT_LE(*p, 1);
}

TEST(StudentizedRange, AKeptTableAnswersAsAFreshOne) {
    StudentizedRange kept(5);
    for (const long double df : {4.0L, 60.0L, 3000.0L}) {
        for (const long double q : {6.0L, 1.5L, 3.3L, 12.0L}) {
            EXPECT_EQ(*kept.upperTail(q, df), *studentizedRangeUpperTail(q, 5, df));
        }
    }
}

} // namespace
} // namespace rmanova::design
