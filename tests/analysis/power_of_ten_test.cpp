/*
 * Compares powerOfTen with long double literals at both ends of its range and around exponents
 * 27/28 and 308/309, then checks that one step outside the range throws std::out_of_range.
 */
#include "analysis/power_of_ten.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rmanova {
namespace {

TEST(PowerOfTen, IsTheCorrectlyRoundedPowerOnBothSidesOfTheExactTable) {
    // The compiler rounds these literals itself, independently of the table.
    const struct {
        int p;
        long double value;
    } cases[] = {
        {0, 1e0L},     {1, 1e1L},       {27, 1e27L},     {28, 1e28L},     {29, 1e29L},
        {308, 1e308L}, {309, 1e309L},   {1000, 1e1000L}, {4931, 1e4931L}, {4932, 1e4932L},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        // Exact equality, not a tolerance: an error in the last bit fails.
        EXPECT_EQ(powerOfTen(c.p), c.value);
    }
}

TEST(PowerOfTen, RefusesPowersBeyondTheExtendedRange) {
    EXPECT_THROW(powerOfTen(-1), std::out_of_range);
    EXPECT_THROW(powerOfTen(kMaxPowerOfTen + 1), std::out_of_range);
}

} // namespace
} // namespace rmanova
