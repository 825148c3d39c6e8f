/*
 * Checks SlicedCopy, which copies a worksheet some rows at a time and then assembles the copy into
 * a worksheet. Each copyMore call is handed the source again and returns true once every row is
 * copied; only then may assemble be called, on a moved copy. The tests cover the number of steps,
 * edits to the source after copying, and the refusals.
 */
#include "worksheet/sliced_copy.h"

#include "support/expect_throw.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace rmanova {
namespace {

// Every cell, captions included, and the current cell.
void expectSameWorksheet(const Worksheet &copy, const Worksheet &sheet) {
    ASSERT_EQ(copy.ColCount(), sheet.ColCount());
    ASSERT_EQ(copy.RowCount(), sheet.RowCount());
    for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
            ASSERT_EQ(copy.Cells(c, r), sheet.Cells(c, r)) << "cell (" << c << "," << r << ")";
        }
    }
    EXPECT_EQ(copy.Selection(), sheet.Selection());
}

// 3 conditions x 40 subjects; every fifth cell a text too long to live in its cell.
Worksheet sampleSheet() {
    std::vector<std::vector<std::string>> data;
    for (int i = 0; i < 40; ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < 3; ++j) {
            // The count runs on across the rows, so the long texts fall in changing columns: the
            // first in row 0, the third in row 1, the second in row 3.
            row.push_back((i * 3 + j) % 5 == 0
                              ? "a text longer than fifteen bytes " + std::to_string(i)
                              : std::to_string(i * 10 + j));
        }
        data.push_back(row);
    }
    Worksheet sheet =
        test_support::makeSheet({"A", "B", "a label longer than fifteen bytes"}, data);
    // Moved away from the start-up cell, so that a copy which lost the current cell would show.
    sheet.setSelection(2, 17);
    return sheet;
}

TEST(SlicedCopy, GivesTheSameWorksheetWhateverTheSlices) {
    const Worksheet sheet = sampleSheet(); // 4 x 42 cells
    struct Case {
        std::int64_t cells; // asked for per step
        int steps;          // calls until complete
    };
    // A step takes whole rows of 4 cells, rounded down but at least one. Asking for 0 or 7 cells
    // copies one row per call, 42 calls in all; asking for 100 copies 25 rows, so 2 calls are
    // enough.
    for (const Case c : {Case{0, 42}, Case{4, 42}, Case{7, 42}, Case{8, 21}, Case{100, 2},
                         Case{168, 1}, Case{1'000'000, 1}}) {
        SCOPED_TRACE(c.cells);
        SlicedCopy copy(sheet);
        // Starts at 1 because the call that returns true ends the loop without being counted in
        // its body.
        int steps = 1;
        while (!copy.copyMore(sheet, c.cells)) {
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(copy.copyMore(sheet, c.cells)); // nothing left: stays complete
        expectSameWorksheet(std::move(copy).assemble(), sheet);
    }
}

TEST(SlicedCopy, KeepsTheCellsAsTheyWereWhenCopied) {
    Worksheet sheet = sampleSheet();
    const Worksheet before = sheet;
    SlicedCopy copy(sheet);
    while (!copy.copyMore(sheet, 8)) {
    }
    sheet.setCell(1, 2, "changed after the copy, and long enough for the arena");
    sheet.setSelection(1, 1);
    expectSameWorksheet(std::move(copy).assemble(), before);
}

TEST(SlicedCopy, RefusesAnotherShapeAndAnIncompleteCopy) {
    Worksheet sheet = sampleSheet();
    SlicedCopy copy(sheet);
    // Two of the 42 rows are copied, so the same object can show both refusals.
    copy.copyMore(sheet, 8);
    sheet.setRowCount(sheet.RowCount() + 1);
    EXPECT_THROW_MSG(copy.copyMore(sheet, 8), std::logic_error,
                     "SlicedCopy: the worksheet changed its shape while being copied");
    EXPECT_THROW_MSG(std::move(copy).assemble(), std::logic_error,
                     "SlicedCopy: assembled before every row was copied");
    // another number of columns alone
    Worksheet wider = sampleSheet();
    // The shape is already fixed at construction: no step runs before the column is added, and the
    // first one must still be refused.
    SlicedCopy ofWider(wider);
    wider.setColCount(wider.ColCount() + 1);
    EXPECT_THROW_MSG(ofWider.copyMore(wider, 8), std::logic_error,
                     "SlicedCopy: the worksheet changed its shape while being copied");
}

} // namespace
} // namespace rmanova
