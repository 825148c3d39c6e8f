/*
 * Checks how clipboard text becomes a table of fields, and how a worksheet's text reads back as
 * the same table. The parsing cases go through both parseClipboardTable and clipboardTableShape,
 * which must agree on the number of lines and the widest line. The other tests pin the rule for
 * the final line end, the quoting of worksheet texts and which texts count as a block.
 */
#include "worksheet/clipboard_table.h"

#include "sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rmanova;

namespace {

struct ParseCase {
    const char *name;
    std::string text;
    TextTable expected;
};

TEST(ClipboardTable, ParsesWhatSpreadsheetsWrite) {
    const ParseCase cases[] = {
        {"empty", "", {}},
        {"one cell", "12", {{"12"}}},
        {"final LF dropped", "1\t2\n", {{"1", "2"}}},
        {"final CR LF dropped", "1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"only one final line end dropped", "1\n\n", {{"1"}, {""}}},
        {"empty fields kept", "\t\n\t", {{"", ""}, {"", ""}}},
        {"lone CR ends a line", "a\rb", {{"a"}, {"b"}}},
        {"ragged lines", "1\t2\t3\n4", {{"1", "2", "3"}, {"4"}}},
        {"quoted tab and line end", "\"x\ty\r\nz\"\t2", {{"x\ty\r\nz", "2"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\"\t\"\"", {{"say \"hi\"", ""}}},
        {"quote inside a plain field", "5\"\t6", {{"5\"", "6"}}},
        {"text after the closing quote", "\"a\"b\tc", {{"ab", "c"}}},
        {"unclosed quote runs to the end", "\"a\tb\nc", {{"a\tb\nc"}}},
        {"UTF-8 passes through", "安静時\t運動後", {{"安静時", "運動後"}}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseClipboardTable(c.text), c.expected);
        // The shape counted without collecting agrees with the fields collected.
        const TableShape shape = clipboardTableShape(c.text);
        EXPECT_EQ(shape.lines, c.expected.size());
        // Lines keep their own lengths, so the width is that of the longest: 3 for the ragged
        // case, and 0 for the empty text, which has no lines.
        std::size_t width = 0;
        for (const auto &line : c.expected) {
            width = std::max(width, line.size());
        }
        EXPECT_EQ(shape.width, width);
    }
}

TEST(ClipboardTable, OnlyOneFinalLineEndIsDropped) {
    // CR LF is one line end but LF CR is two. In "a\n\r" the CR is dropped as the final one, and
    // the LF still leaves an empty second line.
    const struct {
        const char *text;
        TextTable table;
    } cases[] = {
        {"a\r\r", {{"a"}, {""}}},
        {"a\n\n", {{"a"}, {""}}},
        {"a\r\n\r\n", {{"a"}, {""}}},
        {"a\n\r", {{"a"}, {""}}},
        {"\t\r", {{"", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(parseClipboardTable(c.text), c.table);
        const TableShape shape = clipboardTableShape(c.text);
        EXPECT_EQ(shape.lines, c.table.size());
        EXPECT_EQ(shape.width, c.table[0].size());
    }
}

TEST(ClipboardTable, WorksheetTextPastesBackWhole) {
    const Worksheet sheet = rmanova::test_support::makeSheet({"A", "B\tC"}, {{"1", "x\ny"}, {"\"q\"", ""}});
    const std::string text = worksheetTableText(sheet);
    // A text with a tab, line end or quote is quoted and its quotes doubled. The empty last cell
    // still gets its tab, so that the row reads back with two fields.
    EXPECT_EQ(text, "A\t\"B\tC\"\n1\t\"x\ny\"\n\"\"\"q\"\"\"\t\n");
    EXPECT_EQ(parseClipboardTable(text), rmanova::test_support::body(sheet));
}

TEST(ClipboardTable, BlockTextHoldsATabOrALineEnd) {
    EXPECT_FALSE(isBlockText("12.5"));
    EXPECT_TRUE(isBlockText("1\t2"));
    // One final line end is enough to make a block, although parsing drops it and finds a single
    // cell.
    EXPECT_TRUE(isBlockText("1\n"));
    EXPECT_TRUE(isBlockText("1\r"));
}

} // namespace
