/*
 * Checks that integerField treats the width as a minimum, padding with spaces on the left and
 * letting longer numbers through whole.
 */
#include "text/integer_field.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

TEST(IntegerField, RightAlignsWithoutEverCutting) {
    EXPECT_EQ(integerField(7, 5), "    7");
    EXPECT_EQ(integerField(11, 5), "   11");
    EXPECT_EQ(integerField(-12, 5), "  -12");
    // The sign counts too: three characters against a width of two.
    EXPECT_EQ(integerField(-12, 2), "-12");
    EXPECT_EQ(integerField(123456, 5), "123456");
    EXPECT_EQ(integerField(0, 0), "0");
    EXPECT_EQ(integerField(-2147483648LL, 0), "-2147483648");
    EXPECT_EQ(integerField(1, 7), "      1");
}

} // namespace
} // namespace rmanova
