/*
 * Checks how a worksheet becomes text lines and how those lines are placed on pages, without any
 * printer. Sheets from makeSheet pass through listingLines; layOutPages then cuts the lines into
 * pieces, given three device numbers and a function for the width of a character. The fake width
 * function makes positions easy to work out by hand, and printed() turns the pieces into short
 * texts to compare. Cells and lines are Shift-JIS throughout, while most expected texts are UTF-8.
 */
#include "printing/listing.h"
#include "printing/page_layout.h"

#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rmanova {
namespace {

using test_support::makeSheet;
using Lines = std::vector<std::string>;

// Test texts are written in UTF-8 and held as Shift-JIS, like the worksheet's cells.
std::string sj(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// For comparisons with UTF-8 literals. Lines with invalid bytes are better compared as they are,
// because the conversion puts replacement marks in their place.
Lines toUtf8(const Lines &lines) {
    Lines out;
    for (const auto &line : lines) {
        out.push_back(shiftJisToUtf8(line));
    }
    return out;
}

// The listing goes condition by condition, not row by row: A takes 12 and 9.5 from the first
// column, B takes 15 and 11 from the second. Row numbers start at 2 and fill five places, followed
// by three blanks and the cell's text.
TEST(Listing, LinesFollowTheConditionsAndRowsOfTheGrid) {
    const auto sheet = makeSheet({"A", "B"}, {{"12", "15"}, {"9.5", "11"}});
    EXPECT_EQ(listingLines(sheet),
              (Lines{"", "", "Data =", sj("第1条件 ==> A"), "    2   12", "    3   9.5",
                     sj("第2条件 ==> B"), "    2   15", "    3   11"}));
}

// The blanks around 1.5 stay, so that line has four blanks before the number: three of the listing
// and one of the cell. 0x82 opens a two-byte character but 0x20 cannot complete it; the listing
// still passes the bytes on unchanged. An empty label leaves the heading with its trailing blank.
TEST(Listing, CellsPrintAsHeldIncludingBlanksAndBytesThatAreNotShiftJis) {
    const auto sheet = makeSheet({sj("ラベル１"), ""}, {{" 1.5 ", "\x82\x20\xFF"}});
    EXPECT_EQ(listingLines(sheet),
              (Lines{"", "", "Data =", sj("第1条件 ==> ラベル１"), "    2    1.5 ",
                     sj("第2条件 ==> "), "    2   \x82\x20\xFF"}));
}

// A freshly initialised sheet has one condition and one row whose cell is empty, so the last line
// ends after the three blanks.
TEST(Listing, StartupWorksheetKeepsItsFullWidthTexts) {
    Worksheet sheet;
    sheet.Initialise();
    EXPECT_EQ(toUtf8(listingLines(sheet)),
              (Lines{"", "", "Data =", "第1条件 ==> ラベル１", "    2   "}));
}

// The fake device: every byte is 10 units wide (a two-byte character 20), lines 10 high.
int fakeWidth(std::string_view sjisChar) { return 10 * static_cast<int>(sjisChar.size()); }

// A placed line as "page y text" with the text in UTF-8.
Lines printed(const Lines &lines, const PageLayout &layout) {
    Lines out;
    // A piece is a range of bytes, from begin up to but not including end, within the line it
    // names. Empty lines have no piece and show only in the y of the text after them.
    for (const auto &piece : layout.pieces) {
        std::ostringstream row;
        row << piece.page << ' ' << piece.y << ' '
            << shiftJisToUtf8(lines[piece.line].substr(piece.begin, piece.end - piece.begin));
        out.push_back(row.str());
    }
    return out;
}

struct SheetLayoutCase {
    const char *name;
    std::vector<std::string> labels; // UTF-8
    std::vector<std::vector<std::string>> data;
    // In the order character height, page width, page height, all in device units.
    DeviceMetrics device;
    Lines expected; // "page y text"
    int expectedPages;
};

// With a character height of 10, an empty line moves the position by 10 and a printed one by 12,
// so the two leading empty lines put "Data =" at 20. A line may start at the page height minus two
// character heights at the latest. For height 64 that is 44, and the first row at 44 stays; for
// height 63 it is 43, and the same row opens page 1 at y 0.
TEST(PageLayout, PlacesTheListingOfAWorksheet) {
    const DeviceMetrics roomy{10, 1000, 1000};
    const SheetLayoutCase cases[] = {
        {"no subjects: the heading lines only",
         {"A", "B"},
         {},
         roomy,
         {"0 20 Data =", "0 32 第1条件 ==> A", "0 44 第2条件 ==> B"},
         1},
        {"a never-filled cell holds one space",
         {"A"},
         {{" "}},
         roomy,
         {"0 20 Data =", "0 32 第1条件 ==> A", "0 44     2    "},
         1},
        {"ten subjects: row numbers right-aligned in five",
         {"A"},
         {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {"10"}},
         roomy,
         {"0 20 Data =", "0 32 第1条件 ==> A", "0 44     2   1", "0 56     3   2", "0 68     4   3",
          "0 80     5   4", "0 92     6   5", "0 104     7   6", "0 116     8   7",
          "0 128     9   8", "0 140    10   9", "0 152    11   10"},
         1},
        // "第1条件 ==> " is 12 bytes; a cut after 15 bytes would split the second あ.
        {"a long label wraps before the character that does not fit",
         {"ああああ"},
         {},
         {10, 150, 1000},
         {"0 20 Data =", "0 32 第1条件 ==> あ", "0 44 あああ"},
         1},
        {"a label wider than two lines wraps twice",
         {"abcdefghijklmnopqrstuvwxyz"},
         {},
         {10, 150, 1000},
         {"0 20 Data =", "0 32 第1条件 ==> abc", "0 44 defghijklmnopqr", "0 56 stuvwxyz"},
         1},
        // Positions after each line: 10 20 32 44 56 68 80; the page ends below 64 - 2*10.
        {"a line ending exactly at the page's last position stays on the page",
         {"A"},
         {{"1"}, {"2"}, {"3"}},
         {10, 1000, 64},
         {"0 20 Data =", "0 32 第1条件 ==> A", "0 44     2   1", "1 0     3   2", "1 12     4   3"},
         2},
        {"one unit further down the next line starts a new page",
         {"A"},
         {{"1"}, {"2"}, {"3"}},
         {10, 1000, 63},
         {"0 20 Data =", "0 32 第1条件 ==> A", "1 0     2   1", "1 12     3   2", "1 24     4   3"},
         2},
        // The last line moves the position past the page end: no empty page follows.
        {"no empty page after the last line",
         {"A"},
         {{"1"}},
         {10, 1000, 64},
         {"0 20 Data =", "0 32 第1条件 ==> A", "0 44     2   1"},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> labels;
        for (const auto &label : c.labels) {
            labels.push_back(sj(label));
        }
        // Kept in a variable because the layout's pieces refer to these lines by index; printed()
        // needs the very same list.
        const auto lines = listingLines(makeSheet(labels, c.data));
        const auto layout = layOutPages(lines, c.device, fakeWidth);
        EXPECT_EQ(printed(lines, layout), c.expected);
        EXPECT_EQ(layout.pageCount, c.expectedPages);
    }
}

struct LineLayoutCase {
    const char *name;
    Lines lines; // Shift-JIS
    DeviceMetrics device;
    Lines expected;
};

// Each line takes at least one character even when it does not fit, otherwise a narrow page would
// never be finished. With a width of 25, "a" uses 10 and あ would end at 30, so it moves down
// whole. A lone lead byte counts as one character 10 wide: "ab" fills the width of 20 and the byte
// goes to the next line, shown as the UTF-8 bytes of U+FFFD.
TEST(PageLayout, AlwaysMakesProgressAndNeverSplitsACharacter) {
    const LineLayoutCase cases[] = {
        {"a page narrower than one character takes one per line",
         {"ab", sj("あ")},
         {10, 5, 1000},
         {"0 0 a", "0 12 b", "0 24 あ"}},
        {"a two-byte character that half fits moves to the next line",
         {sj("aあ")},
         {10, 25, 1000},
         {"0 0 a", "0 12 あ"}},
        {"a lead byte without its trail byte is one character",
         {"ab\x82"},
         {10, 20, 1000},
         {"0 0 ab", "0 12 \xEF\xBF\xBD"}},
        {"zero and negative metrics still end",
         {"ab", "", "c"},
         {-5, -1, 0},
         {"0 0 a", "1 0 b", "2 0 c"}},
        {"zero metrics: empty lines do not advance", {"", "", "a"}, {0, 0, 0}, {"0 0 a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(c.lines, layOutPages(c.lines, c.device, fakeWidth)), c.expected);
    }
}

// Three widths counted as zero add up to 0, which still fits a page width of 0, so "abc" stays in
// one piece.
TEST(PageLayout, NegativeCharacterWidthsCountAsZero) {
    const Lines lines{"abc"};
    const auto layout = layOutPages(lines, {10, 0, 100}, [](std::string_view) { return -7; });
    EXPECT_EQ(printed(lines, layout), (Lines{"0 0 abc"}));
}

// Neither an empty list nor a list of empty lines yields a piece, yet the page count does not fall
// below 1.
TEST(PageLayout, NothingToPrintIsStillOnePage) {
    for (const Lines &lines : {Lines{}, Lines{"", ""}}) {
        const auto layout = layOutPages(lines, {10, 50, 100}, fakeWidth);
        EXPECT_TRUE(layout.pieces.empty());
        EXPECT_EQ(layout.pageCount, 1);
    }
}

} // namespace
} // namespace rmanova
