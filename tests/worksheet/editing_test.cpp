/*
 * Checks the commands that add or delete a subject, which is a row, or a condition, which is a
 * column, at the current cell. The table of cases builds a worksheet, sets the current cell, runs
 * one command and compares the texts, the current cell and the captions. The remaining tests begin
 * with the start-up worksheet, whose condition caption and empty data cell differ from what the
 * commands write.
 */
#include "worksheet/editing.h"

#include "sheet_builder.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

using test_support::body;
using test_support::makeSheet;
using Rows = std::vector<std::vector<std::string>>;

struct EditCase {
    const char *name;
    std::vector<std::string> labels;
    Rows data;
    // Positions count the caption row and column: row 0 holds captions, row 1 labels, and subjects
    // start at row 2. {1, 2, 1, 2} is therefore the first subject under the first condition.
    GridRect current;         // before the command (Left, Top)
    // The command gets no position, so the test must set the current cell before calling it.
    void (*command)(Worksheet &);
    Rows expectedBody;        // label row first, then the subjects
    GridRect expectedCurrent; // after the command
};

// Captions follow from position alone, so an insertion or deletion in the middle must renumber
// what comes after it. Rows start at 2 because row 1 carries the label caption, and subjectCaption
// takes the row, not the subject's number.
void expectCaptionsInSequence(const Worksheet &sheet) {
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        EXPECT_EQ(sheet.Cells(c, 0), conditionCaption(c)) << "column " << c;
    }
    for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
        EXPECT_EQ(sheet.Cells(0, r), subjectCaption(r)) << "row " << r;
    }
}

TEST(Editing, CommandsActAtTheCurrentCellAndKeepCaptionsInSequence) {
    // Added cells hold one space, not an empty text. Adding leaves the current cell where it is;
    // deleting moves it only when its row or column is gone, as when row 4 was the last and the
    // current cell goes to row 3.
    const EditCase cases[] = {
        {"add subject below the first of three", {"L"}, {{"A"}, {"B"}, {"C"}}, {1, 2, 1, 2},
         addSubject, {{"L"}, {"A"}, {" "}, {"B"}, {"C"}}, {1, 2, 1, 2}},
        {"add subject on the last subject appends", {"L"}, {{"A"}, {"B"}, {"C"}}, {1, 4, 1, 4},
         addSubject, {{"L"}, {"A"}, {"B"}, {"C"}, {" "}}, {1, 4, 1, 4}},
        {"add subject with the label row current appends", {"L", "M"}, {{"A", "a"}, {"B", "b"}},
         {2, 1, 2, 1}, addSubject, {{"L", "M"}, {"A", "a"}, {"B", "b"}, {" ", " "}}, {2, 1, 2, 1}},
        {"add subject in the middle moves every condition", {"L", "M"},
         {{"A", "a"}, {"B", "b"}, {"C", "c"}}, {2, 3, 2, 3}, addSubject,
         {{"L", "M"}, {"A", "a"}, {"B", "b"}, {" ", " "}, {"C", "c"}}, {2, 3, 2, 3}},
        {"delete the middle subject", {"L"}, {{"A"}, {"B"}, {"C"}}, {1, 3, 1, 3}, deleteSubject,
         {{"L"}, {"A"}, {"C"}}, {1, 3, 1, 3}},
        {"delete the last subject moves the current cell up", {"L"}, {{"A"}, {"B"}, {"C"}},
         {1, 4, 1, 4}, deleteSubject, {{"L"}, {"A"}, {"B"}}, {1, 3, 1, 3}},
        {"delete the only subject leaves no data rows", {"L"}, {{"A"}}, {1, 2, 1, 2},
         deleteSubject, {{"L"}}, {1, 1, 1, 1}},
        {"delete subject with the label row current removes nothing", {"L"}, {{"A"}, {"B"}},
         {1, 1, 1, 1}, deleteSubject, {{"L"}, {"A"}, {"B"}}, {1, 1, 1, 1}},
        {"add condition right of the first", {"P", "Q"}, {{"1", "2"}, {"3", "4"}}, {1, 2, 1, 2},
         addCondition, {{"P", " ", "Q"}, {"1", " ", "2"}, {"3", " ", "4"}}, {1, 2, 1, 2}},
        {"add condition on the last appends", {"P", "Q"}, {{"1", "2"}}, {2, 1, 2, 1},
         addCondition, {{"P", "Q", " "}, {"1", "2", " "}}, {2, 1, 2, 1}},
        {"add condition with no subjects", {"P"}, {}, {1, 1, 1, 1}, addCondition, {{"P", " "}},
         {1, 1, 1, 1}},
        {"delete the first condition", {"P", "Q", "R"}, {{"1", "2", "3"}}, {1, 2, 1, 2},
         deleteCondition, {{"Q", "R"}, {"2", "3"}}, {1, 2, 1, 2}},
        {"delete the last condition moves the current cell left", {"P", "Q"}, {{"1", "2"}},
         {2, 2, 2, 2}, deleteCondition, {{"P"}, {"1"}}, {1, 2, 1, 2}},
        {"the last condition is never removed", {"P"}, {{"1"}}, {1, 2, 1, 2}, deleteCondition,
         {{"P"}, {"1"}}, {1, 2, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet sheet = makeSheet(c.labels, c.data);
        sheet.setSelection(c.current.Left, c.current.Top);
        c.command(sheet);
        EXPECT_EQ(body(sheet), c.expectedBody);
        EXPECT_EQ(sheet.Selection(), c.expectedCurrent);
        expectCaptionsInSequence(sheet);
        EXPECT_EQ(sheet.Cells(0, 1), kLabelRowCaption);
    }
}

TEST(Editing, AddSubjectOnTheStartUpWorksheetAppendsABlankSecondSubject) {
    Worksheet sheet;
    sheet.Initialise();
    // The start-up current cell is in the label row, where adding a subject appends at the end
    // instead of inserting below the labels.
    addSubject(sheet);
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.Cells(0, 3), "2\x94\xD4\x96\xDA"); // 2番目
    EXPECT_EQ(sheet.Cells(1, 3), " ");
    EXPECT_EQ(sheet.Cells(1, 2), "") << "row 2 unchanged";
    EXPECT_EQ(sheet.Cells(1, 0), kStartupConditionCaption) << "row commands keep the caption";
}

TEST(Editing, TheLastSubjectRemovedIsBroughtBackBlank) {
    Worksheet sheet;
    sheet.Initialise();
    sheet.setSelection(1, 2);
    deleteSubject(sheet);
    ASSERT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.Selection(), (GridRect{1, 1, 1, 1}));
    // The current cell has fallen back to the label row, so the new subject is appended as row 2
    // and numbered 1 again. Its cell holds a space, where the start-up cell was empty.
    addSubject(sheet);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.Cells(0, 2), "1\x94\xD4\x96\xDA");
    EXPECT_EQ(sheet.Cells(1, 2), " ");
}

TEST(Editing, ConditionCommandsRewriteTheStartUpCaptionInAscii) {
    Worksheet sheet;
    sheet.Initialise();
    // With a single condition nothing is removed, yet the captions are still rewritten, so the
    // full-width digit turns into an ASCII one.
    deleteCondition(sheet);
    EXPECT_EQ(sheet.ColCount(), 2);
    // The literal is split because a hex escape takes every hex digit that follows: "\x201" would
    // be read as one escape.
    EXPECT_EQ(sheet.Cells(1, 0), "\x8F\xF0\x8C\x8F\x20" "1");
    EXPECT_EQ(sheet.Cells(1, 1), kStartupLabel);
}

} // namespace
} // namespace rmanova
