// Telling a spreadsheet's date formats from its number formats, and date serials as text.
#include "data_file/date_format.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

TEST(DateFormat, TellsDateAndTimeFormatsFromNumberFormats) {
    struct Case {
        const char *code;
        bool date;
    };
    const Case cases[] = {
        {"yyyy/mm/dd", true},
        {"h:mm AM/PM", true},
        {"[h]:mm", true},
        {"[$-411]ggge\"年\"m\"月\"d\"日\"", true},
        {"d-mmm-yy;@", true},
        {"[Red]dd/mm", true},
        {"0.00", false},
        {"#,##0;[Red]-#,##0", false},
        {"0.00E+00", false},
        {"General", false},
        {"[Blue]General", false},
        {"\"day \"0", false},
        {"0\\d", false},
        {"_(* #,##0_)", false},
        {"@", false},
        {"0.0;\"m\"0", false}, // only the first section decides
        {"[ss].000", true},    // elapsed seconds
        {"[mm]:ss", true},
        {"[hm]0", false}, // a bracket of neither kind alone
        {"[]0", false},
        {"[$-411]0", false},
        {"[Red", false}, // unclosed: nothing after it is read
        {"\"m", false},
        {"ge.m.d", true}, // a Japanese era, shorter than "General"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isDateFormatCode(c.code), c.date);
    }
    for (const int id : {14, 17, 22, 27, 36, 45, 47, 50, 58}) {
        EXPECT_TRUE(isBuiltInDateFormat(id)) << id;
    }
    for (const int id : {0, 1, 4, 10, 13, 23, 37, 44, 48, 49, 59, 164}) {
        EXPECT_FALSE(isBuiltInDateFormat(id)) << id;
    }
}

TEST(DateFormat, WritesSerialsAsIsoDates) {
    struct Case {
        double serial;
        bool date1904;
        const char *text;
    };
    // A whole serial gives a date, one below 1 only a time, and 45307.5 both. The 1904 system
    // starts 1462 days later, so 45306 moves from 2024-01-15 to 2028-01-16. Outside the range, at
    // -1 or one past 9999-12-31, the plain number is written.
    const Case cases[] = {
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, "1900-02-29"}, // the day the 1900 system counts that never was
        {61, false, "1900-03-01"},
        {45306, false, "2024-01-15"},
        {45307.5, false, "2024-01-16 12:00:00"},
        {45306.999999999, false, "2024-01-16"}, // seconds round up into the next day
        {0.75, false, "18:00:00"},
        {2958465, false, "9999-12-31"},
        {0, true, "1904-01-01"},
        {45306, true, "2028-01-16"},
        {-1, false, "-1"},
        {2958466, false, "2958466"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(dateSerialText(c.serial, c.date1904), c.text);
    }
}

} // namespace
} // namespace rmanova
