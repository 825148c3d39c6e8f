// Every change the window can take back leaves the worksheet exactly as before once reverted:
// cells, captions, counts and the current cell.
#include "worksheet/block_paste.h"
#include "worksheet/shape_undo.h"

#include "sheet_builder.h"

#include <gtest/gtest.h>

#include <string>

using namespace rmanova;

namespace {

struct Snapshot {
    std::vector<std::vector<std::string>> all; // every cell, captions included
    GridRect selection;
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

Snapshot snapshot(const Worksheet &sheet) {
    Snapshot s;
    for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
        auto &row = s.all.emplace_back();
        for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
            row.emplace_back(sheet.Cells(c, r));
        }
    }
    s.selection = sheet.Selection();
    return s;
}

// Three conditions, three subjects, distinct texts everywhere.
Worksheet sample() {
    return rmanova::test_support::makeSheet({"A", "B", "C"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
}

TEST(ShapeUndo, EveryCommandAtEveryCellRevertsExactly) {
    for (const ShapeCommand command : {ShapeCommand::AddSubject, ShapeCommand::DeleteSubject,
                                       ShapeCommand::AddCondition, ShapeCommand::DeleteCondition}) {
        for (std::int32_t col = 1; col <= 3; ++col) {
            for (std::int32_t row = 1; row <= 4; ++row) {
                SCOPED_TRACE(::testing::Message() << "command " << static_cast<int>(command)
                                                << " at (" << col << "," << row << ")");
                Worksheet sheet = sample();
                sheet.setSelection(col, row);
                const Snapshot before = snapshot(sheet);
                const ShapeChangeRecord record = recordShapeChange(sheet, command);
                runShapeCommand(sheet, command);
                revertShapeChange(sheet, record);
                EXPECT_EQ(snapshot(sheet), before);
            }
        }
    }
}

TEST(ShapeUndo, UnnumberedCaptionsAndTheLastRowOrColumnComeBack) {
    // The start-up worksheet: its caption 条件 １ has a full-width digit, which a condition
    // command renumbers; a single subject and a single condition are the edge cases.
    for (const ShapeCommand command : {ShapeCommand::AddSubject, ShapeCommand::DeleteSubject,
                                       ShapeCommand::AddCondition, ShapeCommand::DeleteCondition}) {
        for (std::int32_t row : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "command " << static_cast<int>(command) << " row "
                                            << row);
            Worksheet sheet;
            sheet.Initialise();
            sheet.setCell(0, 2, "odd caption");
            sheet.setSelection(1, row);
            const Snapshot before = snapshot(sheet);
            const ShapeChangeRecord record = recordShapeChange(sheet, command);
            runShapeCommand(sheet, command);
            revertShapeChange(sheet, record);
            EXPECT_EQ(snapshot(sheet), before);
        }
    }
}

TEST(ShapeUndo, UnnumberedCaptionsAmongOthersAllComeBack) {
    // A caption out of sequence among numbered ones: the record must keep every caption, not
    // only those up to the first that differs.
    for (const ShapeCommand command : {ShapeCommand::AddSubject, ShapeCommand::DeleteSubject,
                                       ShapeCommand::AddCondition, ShapeCommand::DeleteCondition}) {
        SCOPED_TRACE(static_cast<int>(command));
        Worksheet sheet = sample();
        sheet.setCell(0, 2, "first");
        sheet.setCell(1, 0, "renamed");
        sheet.setSelection(2, 3);
        const Snapshot before = snapshot(sheet);
        const ShapeChangeRecord record = recordShapeChange(sheet, command);
        runShapeCommand(sheet, command);
        revertShapeChange(sheet, record);
        EXPECT_EQ(snapshot(sheet), before);
    }
}

TEST(BlockPaste, AnEmptyTextChangesNothing) {
    for (const std::string_view text : {"", "\n", "\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        Worksheet sheet = sample();
        const Snapshot before = snapshot(sheet);
        const PasteUndo undo = pasteBlock(sheet, 1, 2, text, 1000);
        EXPECT_EQ(snapshot(sheet), before);
        unpasteBlock(sheet, 1, 2, undo);
        EXPECT_EQ(snapshot(sheet), before);
    }
}

TEST(BlockPaste, GrowsLikeTheAddCommandsAndRevertsExactly) {
    Worksheet sheet = sample();
    sheet.setCell(1, 0, "unnumbered");
    sheet.setSelection(3, 3);
    const Snapshot before = snapshot(sheet);
    const PasteUndo undo = pasteBlock(sheet, 3, 3, "a\tb\nc\nd\te\n", 1000);

    EXPECT_EQ(sheet.ColCount(), 5);
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(rmanova::test_support::body(sheet), (std::vector<std::vector<std::string>>{
                                        {"A", "B", "C", " "},
                                        {"1", "2", "3", " "},
                                        {"4", "5", "a", "b"},
                                        {"7", "8", "c", " "}, // a short line leaves the rest
                                        {" ", " ", "d", "e"},
                                    }));
    EXPECT_EQ(sheet.Cells(1, 0), conditionCaption(1));
    EXPECT_EQ(sheet.Cells(4, 0), conditionCaption(4));
    EXPECT_EQ(sheet.Cells(0, 5), subjectCaption(5));
    EXPECT_EQ(sheet.Selection(), before.selection);

    unpasteBlock(sheet, 3, 3, undo);
    EXPECT_EQ(snapshot(sheet), before);
}

// Texts longer than a cell holds inline live apart from the cells; the paste's copy of what
// it replaced must carry them, including those a short line leaves in place.
TEST(BlockPaste, RevertsLongTextsItOverwrote) {
    Worksheet sheet = sample();
    const std::string longText(40, 'L');
    sheet.setCell(2, 2, longText + "1");
    sheet.setCell(3, 3, longText + "2"); // inside the block's rectangle, right of a short line
    sheet.setCell(1, 4, longText + "3");
    sheet.setSelection(2, 2);
    const Snapshot before = snapshot(sheet);
    const std::string pasted = "\"" + longText + "\"\t" + longText + "x\ny\n";
    const PasteUndo undo = pasteBlock(sheet, 2, 2, pasted, 1000);
    EXPECT_EQ(sheet.Cells(2, 2), longText);
    EXPECT_EQ(sheet.Cells(3, 2), longText + "x");
    EXPECT_EQ(sheet.Cells(3, 3), longText + "2");

    unpasteBlock(sheet, 2, 2, undo);
    EXPECT_EQ(snapshot(sheet), before);
}

TEST(BlockPaste, RefusesAWorksheetBeyondTheCapacityUnchanged) {
    Worksheet sheet = sample(); // 4 x 5 = 20 cells
    const Snapshot before = snapshot(sheet);
    EXPECT_NO_THROW(pasteBlock(sheet, 3, 4, "x", 20)); // exactly 20: fits
    sheet = sample();
    try {
        pasteBlock(sheet, 3, 4, "x\nz", 20); // 4 x 6 = 24
        FAIL() << "no refusal";
    } catch (const PasteTooLarge &error) {
        EXPECT_NE(std::string(error.what()).find("24"), std::string::npos) << error.what();
    }
    EXPECT_EQ(snapshot(sheet), before);
}

} // namespace
