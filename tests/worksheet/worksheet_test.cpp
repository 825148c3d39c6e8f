/*
 * Checks the worksheet itself: its start-up contents, its counts, the current cell and the copying
 * of blocks of cells. Positions are column first, then row, with captions in column 0 and row 0
 * and labels in row 1. Japanese texts are compared as Shift-JIS bytes. The tests of refused calls
 * also look at counts, cells or the current cell afterwards, because a refusal must leave them as
 * they were.
 */
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

TEST(Worksheet, StartsWithOneConditionOneEmptySubjectAndTheLabelCurrent) {
    Worksheet sheet;
    sheet.Initialise();
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.conditionCount(), 1);
    EXPECT_EQ(sheet.subjectCount(), 1);
    EXPECT_EQ(sheet.Cells(0, 0), "");
    EXPECT_EQ(sheet.Cells(0, 1), "\x83\x89\x83\x78\x83\x8B");         // ラベル
    EXPECT_EQ(sheet.Cells(0, 2), "1\x94\xD4\x96\xDA");                 // 1番目
    // The start-up digit is full-width, the bytes 82 50, whereas conditionCaption writes ASCII
    // digits.
    EXPECT_EQ(sheet.Cells(1, 0), "\x8F\xF0\x8C\x8F\x20\x82\x50");      // 条件 １
    EXPECT_EQ(sheet.Cells(1, 1), "\x83\x89\x83\x78\x83\x8B\x82\x50");  // ラベル１
    EXPECT_EQ(sheet.Cells(1, 2), "");
    EXPECT_EQ(sheet.Selection(), (GridRect{1, 1, 1, 1}));
}

TEST(Worksheet, CaptionsUseAsciiDigits) {
    EXPECT_EQ(conditionCaption(12), "\x8F\xF0\x8C\x8F\x20" "12");
    // The argument is the worksheet row, and subjects start at row 2, so row 2 gives number 1 and
    // row 12 gives 11.
    EXPECT_EQ(subjectCaption(2), "1\x94\xD4\x96\xDA");
    EXPECT_EQ(subjectCaption(12), "11\x94\xD4\x96\xDA");
}

TEST(Worksheet, ShrinkingMovesTheCurrentCellIntoTheWorksheet) {
    Worksheet sheet;
    sheet.Initialise();
    sheet.setColCount(4);
    sheet.setRowCount(5);
    sheet.setCell(2, 2, "kept");
    sheet.setCell(3, 4, "dropped");
    sheet.setSelection(3, 4);
    sheet.setRowCount(3);
    // With 3 rows the last is row 2, so only the row of the current cell moves, from 4 to 2. The
    // column follows below, when its own count shrinks.
    EXPECT_EQ(sheet.Selection(), (GridRect{3, 2, 3, 2}));
    sheet.setColCount(3);
    EXPECT_EQ(sheet.Selection(), (GridRect{2, 2, 2, 2}));
    EXPECT_EQ(sheet.Cells(2, 2), "kept");
    sheet.setColCount(4);
    sheet.setRowCount(5);
    EXPECT_EQ(sheet.Cells(3, 4), "") << "grown cells start empty";
    EXPECT_EQ(sheet.Cells(2, 2), "kept");
    EXPECT_EQ(sheet.Selection(), (GridRect{2, 2, 2, 2})) << "growing leaves the current cell";
}

TEST(Worksheet, CellBlocksCopyOutAndBackWhole) {
    Worksheet sheet;
    sheet.setColCount(4);
    sheet.setRowCount(4);
    const std::string longText(30, 'x');
    sheet.setCell(1, 1, "a");
    sheet.setCell(2, 1, longText);
    sheet.setCell(2, 2, "b");
    // The arguments are column, row, width and height. The block holds its own texts, so the edits
    // that follow must not reach it.
    const CellStore block = sheet.cellBlock(1, 1, 2, 2);
    sheet.setCell(1, 1, longText + "y"); // overwritten texts, short and long
    sheet.setCell(2, 1, "c");
    sheet.setCell(3, 3, "kept");

    // The two targets overlap at cell (2, 2). The first call writes "a" there and the second
    // replaces it with "b", so the order decides the result.
    sheet.setCellBlock(2, 2, block);
    sheet.setCellBlock(1, 1, block);
    EXPECT_EQ(sheet.Cells(1, 1), "a");
    EXPECT_EQ(sheet.Cells(2, 1), longText);
    EXPECT_EQ(sheet.Cells(2, 2), "b");
    EXPECT_EQ(sheet.Cells(3, 2), longText) << "a copy, not a move";
    EXPECT_EQ(sheet.Cells(3, 3), "b");

    EXPECT_THROW(sheet.cellBlock(3, 3, 2, 1), std::out_of_range);
    EXPECT_THROW(sheet.cellBlock(0, 0, -1, 1), std::out_of_range);
    // The block is 2 wide, so from column 3 it would need column 4, one past the last.
    EXPECT_THROW(sheet.setCellBlock(3, 0, block), std::out_of_range);
    EXPECT_EQ(sheet.Cells(3, 0), "") << "a refused block changes nothing";
    EXPECT_EQ(sheet.cellBlock(3, 3, 0, 0).cols(), 0);
}

TEST(Worksheet, RefusesCellsOutsideItAndCountsBelowTwo) {
    Worksheet sheet;
    sheet.Initialise();
    EXPECT_THROW(sheet.Cells(2, 0), std::out_of_range);
    EXPECT_THROW(sheet.Cells(0, 3), std::out_of_range);
    EXPECT_THROW(sheet.Cells(-1, 0), std::out_of_range);
    // Column 0 and row 0 hold captions, and the current cell may be in neither.
    EXPECT_THROW(sheet.setSelection(0, 1), std::out_of_range);
    EXPECT_THROW(sheet.setSelection(1, 0), std::out_of_range);
    // Two is the least for both counts: captions plus one condition, or captions plus the label
    // row.
    EXPECT_THROW(sheet.setColCount(1), std::invalid_argument);
    EXPECT_THROW(sheet.setRowCount(-5), std::invalid_argument);
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 3);
}

TEST(Worksheet, RefusesBlocksAndCurrentCellsBeyondAnyEdge) {
    Worksheet sheet;
    sheet.setColCount(4);
    sheet.setRowCount(4);
    sheet.setCell(1, 3, "kept");
    const CellStore block = sheet.cellBlock(1, 2, 2, 2);
    EXPECT_THROW(sheet.cellBlock(1, 3, 1, 2), std::out_of_range) << "past the last row";
    EXPECT_THROW(sheet.cellBlock(1, 1, 1, -1), std::out_of_range) << "a negative height";
    // The block's first row would fit in row 3 and its second would not. The first holds an empty
    // text for column 1, so writing any of it before refusing would erase "kept".
    EXPECT_THROW(sheet.setCellBlock(1, 3, block), std::out_of_range);
    EXPECT_EQ(sheet.Cells(1, 3), "kept");
    EXPECT_EQ(sheet.cellBlock(1, 1, 0, 9).rows(), 9) << "an empty block reaches nothing";
    EXPECT_EQ(sheet.cellBlock(1, 1, 9, 0).cols(), 9);
    EXPECT_THROW(sheet.Cells(0, -1), std::out_of_range);
    for (const auto &[col, row] : {std::pair{4, 1}, std::pair{1, 4}, std::pair{-1, 1}}) {
        SCOPED_TRACE(::testing::Message() << col << "," << row);
        EXPECT_THROW(sheet.setSelection(col, row), std::out_of_range);
        // Initialise was not called, so the current cell is still the default rectangle.
        EXPECT_EQ(sheet.Selection(), GridRect{}) << "the current cell stays";
    }
}

} // namespace
} // namespace rmanova
