// The guess that a file's first rows are long data: the columns it proposes, and the tables it
// leaves in wide layout.
#include "data_file/delimited_text.h"
#include "data_file/layout_guess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rmanova {
namespace {

// Reads with a default-constructed DelimitedTextFormat instead of detecting one, so the tables
// below are all separated by commas. The result stays an optional because one test wants a
// proposal and the other wants none.
std::optional<LongLayoutGuess> guessOf(const std::string &csv) {
    const CellGrid grid = readDelimitedText(csv, DelimitedTextFormat{}, "t.csv");
    return guessLongLayout(grid, '.');
}

TEST(LayoutGuess, ProposesTheColumnsOfALongTable) {
    struct Case {
        const char *name;
        std::string csv;
        // The initialisers are positional, so a case's six numbers stand in this order. Columns
        // count from 1. rows counts records with data, not lines, and need not equal subjects
        // times conditions: the dropout case has 8 rows for 3 x 3 combinations.
        std::size_t subject, condition, value, rows, subjects, conditions;
    };
    // In a,b,v column b runs x, x, y, y and becomes the subject. In when,participant,v the blocks
    // are in column 1 (pre, pre, post, post), yet column 2 is expected, because its header decides
    // first.
    const Case cases[] = {
        {"by subject", "subject,condition,score\ns1,pre,1\ns1,post,2\ns2,pre,3\ns2,post,4\n", 1, 2,
         3, 4, 2, 2},
        {"R's ChickWeight: numbers everywhere, a group's code last",
         "weight,Time,Chick,Diet\n42,0,1,1\n51,2,1,1\n59,4,1,1\n64,6,1,1\n40,0,2,1\n49,2,2,1\n"
         "58,4,2,1\n72,6,2,1\n43,0,3,2\n39,2,3,2\n55,4,3,2\n67,6,3,2\n",
         3, 2, 1, 12, 3, 4},
        {"pandas' melt: by condition",
         "id,variable,value\n1,a,5\n2,a,6\n3,a,7\n1,b,8\n2,b,9\n3,b,10\n", 1, 2, 3, 6, 3, 2},
        {"row numbers before the ids", ",s,c,v\n1,a,x,1\n2,a,y,2\n3,b,x,3\n4,b,y,4\n", 2, 3, 4, 4,
         2, 2},
        {"a subject that dropped out",
         "s,c,v\na,1,5\na,2,6\na,3,7\nb,1,5\nb,2,6\nc,1,8\nc,2,9\n"
         "c,3,9\n",
         1, 2, 3, 8, 3, 3},
        {"numeric ids beside a time", "Chick,Time,weight\n1,0,40\n1,2,45\n2,0,41\n2,2,50\n", 1, 2,
         3, 4, 2, 2},
        {"plain headers: the column in blocks holds the subjects",
         "a,b,v\n1,x,5\n2,x,6\n1,y,7\n2,y,8\n", 2, 1, 3, 4, 2, 2},
        {"a header like the subject's wins over blocks",
         "when,participant,v\npre,p1,5\npre,p2,6\npost,p1,7\npost,p2,8\n", 2, 1, 3, 4, 2, 2},
        {"by condition, cut short by the end of the rows read",
         "id,variable,value\n1,x,5\n2,x,6\n3,x,7\n4,x,8\n5,x,9\n1,y,1\n2,y,2\n", 1, 2, 3, 7, 5, 2},
        {"blank values and empty rows", "s,c,v\na,x,1\n\na,y,\nb,x,3\nb,y,4\n", 1, 2, 3, 4, 2, 2},
        {"values of blanks", "s,c,v\na,x,1\na,y, \nb,x,3\nb,y,4\n", 1, 2, 3, 4, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LongLayoutGuess> guess = guessOf(c.csv);
        // The values below dereference the optional, so a missing guess has to end the test here.
        // It ends the whole test, not just this case.
        ASSERT_TRUE(guess.has_value());
        EXPECT_EQ(guess->subject, c.subject);
        EXPECT_EQ(guess->condition, c.condition);
        EXPECT_EQ(guess->value, c.value);
        EXPECT_EQ(guess->rows, c.rows);
        EXPECT_EQ(guess->subjects, c.subjects);
        EXPECT_EQ(guess->conditions, c.conditions);
    }
}

TEST(LayoutGuess, LeavesOtherTablesWide) {
    struct Case {
        const char *name;
        std::string csv;
    };
    // Several cases sit just beyond a table that is accepted above: 3 rows where 4 are enough, or
    // 6 of the 9 combinations where the dropout case has 8 of 9. "rows in no order" holds all four
    // combinations once, so only their order refuses it.
    const Case cases[] = {
        {"wide with ids", "id,前,中,後\ns01,1,2,5\ns02,2,4,5\ns03,3,3,6\ns04,1,5,5\n"},
        {"wide reaction times", "前,中,後\n512,498,530\n470,455,501\n530,512,540\n488,470,495\n"},
        {"a combination twice (trials)", "s,c,v\na,x,1\na,y,2\na,x,3\nb,x,4\nb,y,5\nb,y,6\n"},
        {"rows in no order", "s,c,v\na,x,1\nb,y,2\nb,x,3\na,y,4\n"},
        {"no column of numbers", "s,c,v\na,x,p\na,y,q\nb,x,r\nb,y,s\n"},
        {"too few rows", "s,c,v\na,x,1\na,y,2\nb,x,3\n"},
        {"two columns", "s,v\na,1\na,2\nb,3\nb,4\n"},
        {"too many columns", "s,c,v,d,e,f,g,h,i\na,x,1,1,1,1,1,1,1\na,y,2,1,1,1,1,1,1\n"
                             "b,x,3,1,1,1,1,1,1\nb,y,4,1,1,1,1,1,1\n"},
        {"too few combinations", "s,c,v\na,1,5\na,2,6\nb,2,7\nb,3,8\nc,3,9\nc,1,1\n"},
        {"only a header", "s,c,v\n"},
        {"nothing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(guessOf(c.csv).has_value());
    }
}

TEST(LayoutGuess, KnowsAConditionsHeader) {
    // Letter case is ignored, and a space, dash, underscore or tab may part the words. "times2"
    // below shows that starting with a known word is not enough.
    for (const char *name : {"Time", "time point", "Time-Point", "time_point", "time\tpoint",
                             "Condition", "TRIAL", "variable", "条件"}) {
        EXPECT_TRUE(layout_detail::looksLikeConditionHeader(name)) << name;
    }
    for (const char *name : {"weight", "subject", "Chick", "times2", ""}) {
        EXPECT_FALSE(layout_detail::looksLikeConditionHeader(name)) << name;
    }
}

} // namespace
} // namespace rmanova
