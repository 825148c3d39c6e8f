// Reading the data cells into numbers: what happens to blank cells, and the two-thread reading
// of a long worksheet keeping the subjects in order.
#include "analysis/data_matrix.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::makeSheet;

// The values come out subject by subject, which is the order of the expected lists in these tests.
std::vector<long double> valuesOf(const DataMatrix &m) {
    return {m.values.begin(), m.values.end()};
}

TEST(DataMatrix, TreatsBlankCellsAsAsked) {
    // Subject 2 has an empty cell, subject 4 a cell of spaces; a tab is not blank.
    const Worksheet sheet =
        makeSheet({"A", "B"}, {{"1", "2"}, {"", "4"}, {"5", " 6 "}, {"7", "   "}, {"9", "10"}});
    struct Case {
        const char *name;
        BlankCells blanks;
        // n counts the subjects kept and leftOut those dropped. Of the 5 subjects here
        // LeaveOutSubject keeps 3 and drops 2, while Missing keeps all 5 and holds NaN in the two
        // gaps.
        std::int32_t n, leftOut;
        std::vector<long double> values; // NaN stands for a missing value
        std::int32_t failingSubject;     // 0: no failure
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const Case cases[] = {
        {"fail", BlankCells::Fail, 0, 0, {}, 2},
        {"leave out", BlankCells::LeaveOutSubject, 3, 2, {1, 2, 5, 6, 9, 10}, 0},
        {"missing", BlankCells::Missing, 5, 0, {1, 2, nan, 4, 5, 6, 7, nan, 9, 10}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MatrixReading reading = readDataMatrix(sheet, {'.', c.blanks});
        // Subjects 2 and 4 both have a blank cell, and the failure names the first in reading
        // order. The counts and values are not checked in this case.
        if (c.failingSubject != 0) {
            ASSERT_TRUE(reading.failure);
            EXPECT_EQ(reading.failure->subject, c.failingSubject);
            EXPECT_EQ(reading.failure->condition, 1);
            EXPECT_EQ(reading.failure->text, "");
            continue;
        }
        ASSERT_FALSE(reading.failure);
        EXPECT_EQ(reading.matrix.n, c.n);
        EXPECT_EQ(reading.matrix.k, 2);
        EXPECT_EQ(reading.leftOut, c.leftOut);
        const std::vector<long double> values = valuesOf(reading.matrix);
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t v = 0; v < values.size(); ++v) {
            // NaN is unequal even to itself, so the two lists cannot be compared as a whole with
            // ==.
            if (std::isnan(c.values[v])) {
                EXPECT_TRUE(std::isnan(values[v])) << v;
            } else {
                EXPECT_EQ(values[v], c.values[v]) << v;
            }
        }
    }
}

TEST(DataMatrix, TextBesideABlankCellIsStillAFailure) {
    for (const BlankCells blanks : {BlankCells::LeaveOutSubject, BlankCells::Missing}) {
        // Subject 2 has a blank, then x, then a tab. The blank alone would only drop the subject
        // or count as missing, but the cells after it are still read, and x is reported as the
        // first that is neither blank nor a number.
        const MatrixReading reading =
            readDataMatrix(makeSheet({"A", "B", "C"}, {{"1", "2", "3"}, {"", "x", "\t"}}),
                           {'.', blanks});
        ASSERT_TRUE(reading.failure);
        EXPECT_EQ(reading.failure->subject, 2);
        EXPECT_EQ(reading.failure->condition, 2);
        EXPECT_EQ(reading.failure->text, "x");
    }
}

// 40,000 subjects are read on two threads, the second starting at subject 20,001.
TEST(DataMatrix, LeavesOutSubjectsOfBothHalvesAndKeepsTheRestInOrder) {
    constexpr int kRows = 40000;
    // Subjects 1 to 20,000, the whole share of the first thread, so in that case the result must
    // begin with subject 20,001.
    std::vector<int> firstHalf(kRows / 2);
    std::iota(firstHalf.begin(), firstHalf.end(), 1);
    const struct {
        const char *name;
        std::vector<int> blankRows;
    } cases[] = {
        {"none", {}},
        {"first half only", {1, 3, 20000}},
        {"second half only", {20001, kRows}},
        {"both halves", {2, 19999, 20001, 30000}},
        {"the whole first half", firstHalf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> &blank = c.blankRows;
        std::vector<std::vector<std::string>> data;
        std::vector<long double> expected;
        for (int row = 1; row <= kRows; ++row) {
            const bool isBlank = std::find(blank.begin(), blank.end(), row) != blank.end();
            // The pair (row, -row) identifies its subject, so a value in the wrong place, or a gap
            // left where the two halves are joined, shows in the comparison below.
            data.push_back({std::to_string(row), isBlank ? " " : std::to_string(-row)});
            if (!isBlank) {
                expected.insert(expected.end(), {static_cast<long double>(row),
                                                 static_cast<long double>(-row)});
            }
        }
        const MatrixReading reading =
            readDataMatrix(makeSheet({"A", "B"}, data), {'.', BlankCells::LeaveOutSubject});
        ASSERT_FALSE(reading.failure);
        EXPECT_EQ(reading.leftOut, static_cast<std::int32_t>(blank.size()));
        // In the case with blanks in both halves 4 subjects go and 39,996 remain, which makes
        // 79,992 values to compare in order.
        EXPECT_EQ(reading.matrix.n, kRows - static_cast<std::int32_t>(blank.size()));
        EXPECT_EQ(valuesOf(reading.matrix), expected);
    }
}

TEST(DataMatrix, ACancelCheckThatAnswersTrueAbandonsTheReading) {
    std::vector<std::vector<std::string>> data(40000, {"1", "2"});
    const Worksheet sheet = makeSheet({"A", "B"}, data);
    std::atomic<int> asked = 0;
    MatrixReadOptions options;
    // Both reading threads call this, hence the atomic counter. As long as it answers false the
    // reading must run to its end.
    options.cancelled = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_EQ(readDataMatrix(sheet, options).matrix.n, 40000);
    EXPECT_GE(asked.load(), 2); // once per thread at least

    options.cancelled = [] { return true; };
    // Cancelling is reported by an exception and not by a shorter matrix, so a caller cannot
    // mistake a part of the data for the whole. It has to reach the calling thread although the
    // cells are read on two.
    EXPECT_THROW(readDataMatrix(sheet, options), Cancelled);
}

} // namespace
} // namespace rmanova
