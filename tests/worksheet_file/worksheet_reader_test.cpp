// Reading worksheet files from bytes: what each file gives, and what is refused with the
// worksheet left as it was.
#include "worksheet_file/worksheet_file.h"
#include "worksheet_file/worksheet_reader.h"

#include "support/bilingual_check.h"
#include "worksheet/captions.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/worksheet_file_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include <sys/mman.h>

namespace rmanova {
namespace {

using test_support::body;
using test_support::makeSheet;
using Rows = std::vector<std::vector<std::string>>;

// The loader takes bytes, so no file has to exist at this path; it is passed along to be named in
// the error messages that the refusal tests compare.
constexpr std::string_view kPath = "/data/sheet.txt";

// Gives a fresh worksheet by value, so a case cannot inherit cells, sizes or a selection from the
// one before it.
Worksheet startupSheet() {
    Worksheet sheet;
    sheet.Initialise();
    return sheet;
}

// The sizes count the caption column and row, which body() leaves out. A file starting with 1 and
// 3 has 1 + 2 = 3 columns (captions and two conditions) and 3 + 2 = 5 rows (captions, labels and
// three subjects), while expectedBody is 2 wide and 4 high.
struct ReadCase {
    const char *name;
    // Built from a C string literal, so a zero byte written in a case would cut the file off
    // there.
    std::string file;
    std::int32_t cols;
    std::int32_t rows;
    Rows expectedBody; // label row first, then the subjects
};

// Cells come column by column: the label of a condition, then its subjects, one line each. What
// follows a count on its line is skipped up to the LF. With CR only there is no LF, so after the
// first count of 1 the skip consumes the file, the second count is 0, and the result is two empty
// labels in 3 columns and 2 rows.
TEST(WorksheetFile, ReadsTheFileFormsAndEdgeCases) {
    // A skip also stops at Ctrl-Z without passing it, so the next read meets it at once and yields
    // 0 or an empty cell. In A^Zx^ZB the first cell is A, the skip drops x, and the second Ctrl-Z
    // makes the second cell empty; C is not reached because two cells were due. Literals are split
    // after \x1A or \x40 where a hexadecimal digit follows, since the escape would otherwise take
    // in that digit as well.
    const ReadCase cases[] = {
        {"example with CR LF",
         "1\r\n3\r\nA\r\n12\r\n9.5\r\n\r\nB\r\n15\r\n11\r\n7\r\n",
         3,
         5,
         {{"A", "B"}, {"12", "15"}, {"9.5", "11"}, {"", "7"}}},
        {"example with LF only",
         "1\n3\nA\n12\n9.5\n\nB\n15\n11\n7\n",
         3,
         5,
         {{"A", "B"}, {"12", "15"}, {"9.5", "11"}, {"", "7"}}},
        {"CR only: the first skip runs to the end",
         "1\r3\rA\r12\r9.5\r\rB\r15\r11\r7\r",
         3,
         2,
         {{"", ""}}},
        {"empty file: one condition, no subjects", "", 2, 2, {{""}}},
        {"0 and 1: one condition, one subject", "0\r\n1\r\n", 2, 3, {{""}, {""}}},
        {"no subjects", "1\r\n0\r\nA\r\nB\r\n", 3, 2, {{"A", "B"}}},
        {"blank lines and tabs before the counts",
         "\r\n \t\r\n1\r\n\r\n  2 \r\nA\r\nx\r\ny\r\nB\r\n",
         3,
         4,
         {{"A", "B"}, {"x", ""}, {"y", ""}}},
        {"text after a count is skipped",
         "1 conditions less one\r\n1\tsubject\r\nA\r\n1\r\nB\r\n2\r\n",
         3,
         3,
         {{"A", "B"}, {"1", "2"}}},
        {"hexadecimal counts",
         "0X1\r\n$2\r\nA\r\n1\r\n2\r\nB\r\n3\r\n4\r\n",
         3,
         4,
         {{"A", "B"}, {"1", "3"}, {"2", "4"}}},
        {"signed decimal counts", "+1\r\n-0\r\nA\r\nB\r\n", 3, 2, {{"A", "B"}}},
        {"a short file leaves the rest empty",
         "2\r\n2\r\nA\r\n1\r\n",
         4,
         4,
         {{"A", "", ""}, {"1", "", ""}, {"", "", ""}}},
        {"lines beyond the counts are ignored",
         "0\r\n1\r\nA\r\n5\r\nextra\r\n9\r\n",
         2,
         3,
         {{"A"}, {"5"}}},
        {"last line without a line end", "0\r\n1\r\nA\r\n12", 2, 3, {{"A"}, {"12"}}},
        {"a lone CR is dropped and does not end the line",
         "0\r\n2\r\nA\rB\r\n1\r2\r\r\n3\r",
         2,
         4,
         {{"AB"}, {"12"}, {"3"}}},
        {"Ctrl-Z ends a cell and the rest of its line",
         "1\r\n1\r\nA\x1Arest\r\n1\r\nB\r\n2\r\n",
         3,
         3,
         {{"A", "B"}, {"1", "2"}}},
        {"Ctrl-Z before the counts: both are 0",
         "\x1A"
         "5\r\n7\r\nA\r\n",
         2,
         2,
         {{""}}},
        {"Ctrl-Z after the first count: the second is 0", "1\x1A\r\nA\r\nB\r\n", 3, 2, {{"", "A"}}},
        {"two Ctrl-Z on one line end one cell each",
         "1\r\n0\r\nA\x1Ax\x1A"
         "B\r\nC\r\n",
         3,
         2,
         {{"A", ""}}},
        {"cells are kept byte for byte",
         "1\r\n1\r\n \x83\x89\x83\x78\x83\x8B\t\r\n \x81\x40"
         "1 \r\n\x80\xA0\xFF\x01\r\n\x82\r\n",
         3,
         3,
         {{" \x83\x89\x83\x78\x83\x8B\t", "\x80\xA0\xFF\x01"},
          {" \x81\x40"
           "1 ",
           "\x82"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet sheet = startupSheet();
        loadWorksheetFromBytes(sheet, c.file, kPath);
        EXPECT_EQ(sheet.ColCount(), c.cols);
        EXPECT_EQ(sheet.RowCount(), c.rows);
        EXPECT_EQ(body(sheet), c.expectedBody);
    }
}

// Hexadecimal text gives the 32 bits of a signed integer, so $FFFFFFFF is -1 and 0x80000000 is the
// smallest value, whereas a decimal has to lie within the signed range itself.
TEST(WorksheetFile, ReadsCountsInDecimalAndHexadecimal) {
    const struct {
        const char *text;
        // The smallest value is spelled -2147483647 - 1 because 2147483648 does not fit in a
        // 32-bit int and would give the literal a wider type.
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"0007", 7},
        {"-1", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$00000003", 3},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"0x80000000", -2147483647 - 1},
        {"00000000000000000000000000000005", 5}, // 32 bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A count is seen through ColCount when it makes a worksheet, and through the message
        // that names it when it is refused.
        Worksheet sheet = startupSheet();
        // Both outcomes are accepted because the table does not say which counts make a worksheet.
        // The 0 on the second line is valid, so a refusal comes from the count under test.
        try {
            loadWorksheetFromBytes(sheet, std::string(c.text) + "\r\n0\r\n", kPath);
            // The column count is the first number plus 2, one for the caption column and one
            // because the file stores the number of conditions less one.
            EXPECT_EQ(sheet.ColCount() - 2, c.value);
        } catch (const WorksheetFileError &e) { // too few conditions, or too many columns
            const std::string message = e.what();
            // Too few conditions are reported with the count itself, too many columns with the
            // count plus 2. For 2147483647 the message holds 2147483649, which is why the sum is
            // made in 64 bits. The surrounding spaces keep a value from matching inside a longer
            // number.
            EXPECT_TRUE(message.find(" " + std::to_string(c.value) + " ") != std::string::npos ||
                        message.find(" " + std::to_string(std::int64_t{c.value} + 2) + " 列") !=
                            std::string::npos)
                << message;
        }
    }
}

TEST(WorksheetFile, RefusesBadCountsAndLeavesTheWorksheetAsItWas) {
    const std::string prefix = "ファイル \"/data/sheet.txt\" を読み込めません: ";
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {"abc\r\n1\r\n", "1 行目の \"abc\" は整数ではありません"},
        {"1.5\r\n1\r\n", "1 行目の \"1.5\" は整数ではありません"},
        {"12abc 3\r\n1\r\n", "1 行目の \"12abc\" は整数ではありません"},
        {"+\r\n", "1 行目の \"+\" は整数ではありません"},
        {"-$1\r\n", "1 行目の \"-$1\" は整数ではありません"},
        {"$\r\n", "1 行目の \"$\" は整数ではありません"},
        {"0x\r\n", "1 行目の \"0x\" は整数ではありません"},
        {"$123456789\r\n", "1 行目の \"$123456789\" は整数ではありません"},
        {"$12G\r\n", "1 行目の \"$12G\" は整数ではありません"},
        {"\x82\x50\r\n", "1 行目の \"１\" は整数ではありません"},
        {"2147483648\r\n", "1 行目の \"2147483648\" は 32 ビットの整数に収まりません"},
        {"-2147483649\r\n", "1 行目の \"-2147483649\" は 32 ビットの整数に収まりません"},
        {"99999999999999999999999\r\n",
         "1 行目の \"99999999999999999999999\" は 32 ビットの整数に収まりません"},
        {std::string(32, '0') + "1\r\n", "1 行目の \"" + std::string(32, '0') +
                                             "…\" は長すぎて整数として読めません (32 バイトまで)"},
        {"0\r\n\r\nxyz\r\n", "3 行目の \"xyz\" は整数ではありません"},
        {"-1\r\n1\r\n", "1 行目の -1 では条件の数が 1 未満になります"},
        {"$FFFFFFFF\r\n1\r\n", "1 行目の -1 では条件の数が 1 未満になります"},
        {"1\r\n-1\r\n", "2 行目の -1 では被験者の数が負になります"},
        {"9\r\n9999999\r\n",
         "表が大きすぎます: 11 列 × 10000001 行 = 110000011 セル (上限 100000000 セル)"},
        {"9999\r\n9998\r\n",
         "表が大きすぎます: 10001 列 × 10000 行 = 100010000 セル (上限 100000000 セル)"},
        {"2147483647\r\n2147483647\r\n",
         "表が大きすぎます: 2147483649 列 × 2147483649 行 = 4611686022722355201 セル (上限 "
         "100000000 セル)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The starting sheet has contents and a selection away from the first cell, so a load that
        // cleared or resized anything before refusing would show up below. Column 2, row 3 is the
        // cell holding 4.
        Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}, {"3", "4"}});
        sheet.setSelection(2, 3);
        // Copied before the load, to have the earlier state to compare with once the load has
        // thrown.
        const Worksheet before = sheet;
        try {
            loadWorksheetFromBytes(sheet, c.file, kPath);
            // ADD_FAILURE records the failure without leaving the test, so the comparisons after
            // the handler still run.
            ADD_FAILURE() << "no error";
        } catch (const WorksheetFileError &e) {
            // Compares the whole text, path included. what() carries the Japanese wording; the
            // English one is reached through message().en in the next test.
            EXPECT_EQ(std::string(e.what()), prefix + c.reason);
        }
        EXPECT_EQ(sheet.ColCount(), before.ColCount());
        EXPECT_EQ(sheet.RowCount(), before.RowCount());
        EXPECT_EQ(body(sheet), body(before));
        EXPECT_EQ(sheet.Selection(), before.Selection());
    }
}

// The same refusals in English, and the cell that cannot be saved.
TEST(WorksheetFile, RefusalsSayTheSameInEnglish) {
    // The English sentences put the quoted token before the line number, so whole sentences are
    // compared here, not just the numbers in them.
    const std::string prefix = "Cannot read \"/data/sheet.txt\": ";
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {"abc\r\n1\r\n", "\"abc\" on line 1 is not an integer"},
        {"2147483648\r\n", "\"2147483648\" on line 1 does not fit in a 32-bit integer"},
        {std::string(32, '0') + "1\r\n", "\"" + std::string(32, '0') +
                                             "…\" on line 1 is too long to read as an integer "
                                             "(at most 32 bytes)"},
        {"-1\r\n1\r\n", "-1 on line 1 makes fewer than 1 condition"},
        {"1\r\n-1\r\n", "-1 on line 2 makes the number of subjects negative"},
        {"9\r\n9999999\r\n", "the table is too large: 11 columns × 10000001 rows = 110000011 "
                             "cells (at most 100000000 cells)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}});
        try {
            loadWorksheetFromBytes(sheet, c.file, kPath);
            ADD_FAILURE() << "no error";
        } catch (const WorksheetFileError &e) {
            EXPECT_EQ(e.message().en, prefix + c.reason);
        }
    }
    // Row 1 holds the labels and row 2 the first subject, so row 3 is reported as value 2. Both
    // pairs deduce to an int and a const char pointer although the literals differ in length,
    // which gives the list a single element type.
    for (const auto &[row, reason] :
         {std::pair{1, "the label of condition 2 holds a line break or Ctrl-Z"},
          std::pair{3, "value 2 of condition 2 holds a line break or Ctrl-Z"}}) {
        Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}, {"3", "4"}});
        // A cell takes one line of the file, so this text would be read back as two cells and
        // would shift those after it.
        sheet.setCell(2, row, "x\ny");
        try {
            formatWorksheet(sheet, kPath);
            ADD_FAILURE() << "formatted";
        } catch (const WorksheetFileError &e) {
            EXPECT_EQ(e.message().en, std::string("Cannot save to \"/data/sheet.txt\": ") + reason);
        }
    }
    test_support::expectBothLanguages(worksheet_file_words::kAllWords);
}

TEST(WorksheetFile, HexadecimalDigitsEndWhereTheirRangesEnd) {
    // The bytes just outside 0-9, A-F and a-f are no digits.
    for (const char *token : {"$1/", "$1:", "$1@", "$1G", "$1`", "$1g"}) {
        SCOPED_TRACE(token);
        Worksheet sheet = startupSheet();
        // The second line is a valid 0, so the exception can only be due to the token.
        EXPECT_THROW(loadWorksheetFromBytes(sheet, std::string(token) + "\r\n0\r\n", kPath),
                     WorksheetFileError);
    }
    // The accepted side of the same limits: 0, 9, a and F are ends of their ranges, and mixed case
    // is allowed. 0x9AF is 2479, giving 2481 columns.
    EXPECT_EQ(readWorksheetShape("$09aF\r\n0\r\n", kPath).cols, 0x9AF + 2);
}

// The file stops after the first label, yet the shape is complete: it follows from the two counts,
// 1 + 2 columns and 2 + 2 rows. A count that the load refuses is refused here with the same
// exception type.
TEST(WorksheetFile, TheShapeAloneIsReadAndCheckedAsTheLoadReadsIt) {
    const WorksheetShape shape = readWorksheetShape("1\r\n2\r\nA\r\n", kPath);
    EXPECT_EQ(shape.cols, 3);
    EXPECT_EQ(shape.rows, 4);
    EXPECT_THROW(readWorksheetShape("1\r\n-1\r\n", kPath), WorksheetFileError);
}

TEST(WorksheetFile, AFileMayEndAnywhere) {
    // Cells the file does not reach are empty, and the size still follows the counts. In the
    // second case L and 1 are read, and the remaining two of the four cells are filled with empty
    // text.
    const ReadCase cases[] = {
        {"right after the second count", "1\r\n2", 3, 4, {{"", ""}, {"", ""}, {"", ""}}},
        {"after a Ctrl-Z, short of its cells",
         "0\r\n3\r\nL\x1A ignored\r\n1\r\n",
         2,
         5,
         {{"L"}, {"1"}, {""}, {""}}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet sheet = startupSheet();
        loadWorksheetFromBytes(sheet, c.file, kPath);
        EXPECT_EQ(sheet.ColCount(), c.cols);
        EXPECT_EQ(sheet.RowCount(), c.rows);
        EXPECT_EQ(body(sheet), c.expectedBody);
    }
}

TEST(WorksheetFile, ManyConditionsWithoutSubjectsLoadWhole) {
    // 32,769 columns of 2 rows: enough cells for two threads, but a single line per column to
    // share between them.
    std::string file = "32767\r\n0\r\n";
    // With no subjects a condition is just its label, so 32767 + 1 conditions need 32768 lines.
    for (int c = 1; c <= 32768; ++c) {
        file += "L" + std::to_string(c) + "\r\n";
    }
    Worksheet sheet = startupSheet();
    loadWorksheetFromBytes(sheet, file, kPath);
    EXPECT_EQ(sheet.ColCount(), 32769);
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.Cells(1, 1), "L1");
    // The last column shows that the work was shared out to the end, and the comparison below
    // covers the columns between.
    EXPECT_EQ(sheet.Cells(32768, 1), "L32768");
    // The in-order reader serves as the reference: it fills the cells in the order of the file, so
    // the two results have to agree.
    EXPECT_EQ(body(sheet), body(detail::readWorksheetFileInOrder(file, kPath)));
}

// The size is checked from the length alone. One byte over the limit, 1073741825 against
// 1073741824, is enough to be refused.
TEST(WorksheetFile, MoreBytesThanAFileMayHoldAreRefusedBeforeAnyIsRead) {
    // Bytes that cannot be read at all: touching one would end the test.
    const std::size_t size = kMaxWorksheetFileBytes + 1;
    // Reserves addresses without access rights and without setting memory aside, so a block of
    // over 1 GiB costs next to nothing.
    void *block =
        ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Stops the test if the mapping failed, since the pointer would then be MAP_FAILED and not a
    // block.
    ASSERT_NE(block, MAP_FAILED);
    Worksheet sheet = startupSheet();
    try {
        // Pointer and length are handed over as they are. Building a std::string from them would
        // read the block and crash.
        loadWorksheetFromBytes(sheet, {static_cast<const char *>(block), size}, kPath);
        ADD_FAILURE() << "no error";
    } catch (const WorksheetFileError &e) {
        EXPECT_EQ(std::string(e.what()), "ファイル \"/data/sheet.txt\" を読み込めません: "
                                         "ファイルが大きすぎます: 1073741825 バイト (上限 "
                                         "1073741824 バイト)");
    }
    ::munmap(block, size);
    EXPECT_EQ(body(sheet), body(startupSheet()));
}

// The limit itself is allowed: 9998 + 2 is 10,000 both ways, which makes 100,000,000 cells. The
// refusal test covers 10001 x 10000, the next column up.
TEST(WorksheetFile, LoadsATableOfExactlyTheCapacity) {
    Worksheet sheet = startupSheet();
    loadWorksheetFromBytes(sheet, "9998\r\n9998\r\nfirst label\r\n", kPath); // 10,000 x 10,000
    EXPECT_EQ(std::int64_t{sheet.ColCount()} * sheet.RowCount(), kMaxWorksheetCells);
    EXPECT_EQ(sheet.Cells(1, 1), "first label");
    // Index 9999 is the last column and the last row. The file held a single label, so this cell
    // had to be filled with empty text.
    EXPECT_EQ(sheet.Cells(9999, 9999), "");
    EXPECT_EQ(sheet.Cells(9999, 0), conditionCaption(9999));
    EXPECT_EQ(sheet.Cells(0, 9999), subjectCaption(9999));
}

// The sheet starts larger than the file's table, 5 x 6 against 4 x 3, so the load has to shrink it
// and bring the selection back inside.
TEST(WorksheetFile, LoadRegeneratesCaptionsAndKeepsTheCornerAndTheCurrentCell) {
    Worksheet sheet = startupSheet();
    sheet.setColCount(5);
    sheet.setRowCount(6);
    sheet.setCell(0, 0, "corner");
    sheet.setCell(4, 0, "old caption");
    sheet.setSelection(2, 5);
    loadWorksheetFromBytes(sheet, "2\r\n1\r\nA\r\n1\r\nB\r\n2\r\nC\r\n3\r\n", kPath);
    EXPECT_EQ(sheet.ColCount(), 4);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.Cells(0, 0), "corner");
    EXPECT_EQ(sheet.Cells(0, 1), kLabelRowCaption);
    // Both caption functions are given the grid index, so the first subject, in row 2, is asked
    // for as 2.
    EXPECT_EQ(sheet.Cells(0, 2), subjectCaption(2));
    for (std::int32_t c = 1; c < 4; ++c) {
        EXPECT_EQ(sheet.Cells(c, 0), conditionCaption(c));
    }
    // Column 2 still exists and is kept; of rows 0 to 2 the last is the nearest to the former row
    // 5.
    EXPECT_EQ(sheet.Selection(), (GridRect{2, 2, 2, 2})); // row 5 is gone: the last row
}

// Every cell, captions included, of two worksheets.
void expectSameCells(const Worksheet &a, const Worksheet &b) {
    // The sizes come first because the loops index both sheets by the size of a. ASSERT returns
    // from this helper at the first mismatch, so a broken fill reports one cell and not thousands,
    // and the calling test carries on.
    ASSERT_EQ(a.ColCount(), b.ColCount());
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (std::int32_t r = 0; r < a.RowCount(); ++r) {
        for (std::int32_t c = 0; c < a.ColCount(); ++c) {
            ASSERT_EQ(a.Cells(c, r), b.Cells(c, r)) << "cell " << c << ", " << r;
        }
    }
}

// Variant 0 leaves the generated file whole; the others damage it in one way each. The reference
// reader gets the same bytes, so no expected cells need to be written out.
TEST(WorksheetFile, FillsRowByRowAsTheFileOrderWould) {
    // Generated files against the plain column-by-column filling: one and two threads (from
    // 65,536 cells), one and several groups of 16 columns, lines shorter and longer than the
    // 64 bytes counted at a time, long texts in either half, LF and CR LF, lone CRs, Ctrl-Z,
    // and files that end early.
    std::mt19937 random(31);
    // About one line in eight has 16 to 105 digits, which crosses the 64-byte step; the rest have
    // 0 to 7, so empty cells are common. Line ends are mixed within one file. The generator is
    // used with % and no distribution, because the standard fixes the output of mt19937 for a seed
    // but not that of the distributions, and a failure can then be repeated.
    const auto line = [&] {
        std::string text;
        const int length = random() % 8 == 0 ? 16 + static_cast<int>(random() % 90)
                                             : static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) {
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 64 == 0) {
            // The + 1 lets the CR land after the last digit as well, and keeps the modulus above
            // zero for an empty text.
            text.insert(random() % (text.size() + 1), "\r");
        }
        return text + (random() % 2 == 0 ? "\r\n" : "\n");
    };
    struct Shape {
        int conditions;
        int subjects;
    };
    // With captions the last two have 11 x 7002 = 77,022 and 3 x 40,002 = 120,006 cells, above the
    // threshold for two threads. The shapes with 20 and 40 conditions need more than one group of
    // 16 columns.
    const Shape shapes[] = {{1, 3}, {3, 40}, {20, 9}, {40, 300}, {10, 7000}, {2, 40000}};
    for (const Shape shape : shapes) {
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(std::to_string(shape.conditions) + " x " + std::to_string(shape.subjects) +
                         ", variant " + std::to_string(variant));
            std::string file = std::to_string(shape.conditions - 1) + "\r\n" +
                               std::to_string(shape.subjects) + "\r\n";
            // One label and the subjects for each condition: 3 conditions of 40 subjects take 3 x
            // 41 = 123 lines.
            for (int i = 0; i < shape.conditions * (shape.subjects + 1); ++i) {
                file += line();
            }
            if (variant == 1) { // ends early, in the middle of a line
                file.resize(file.size() / 2 + random() % 5);
            } else if (variant == 2) { // a Ctrl-Z in one line
                file.insert(file.size() / 3 + random() % 100, "\x1A");
            } else if (variant == 3) { // no line end at the end
                // Removes the whole run of line ends, so empty cells at the end lose their lines
                // too. The counts contain digits, so there is a character to find.
                file.resize(file.find_last_not_of("\r\n") + 1);
            }
            expectSameCells(readWorksheetFile(file, kPath),
                            detail::readWorksheetFileInOrder(file, kPath));
        }
    }
}

// The numbers read straight from a file against those read from the worksheet it loads into.
void expectSameNumbers(const std::string &file, const MatrixReadOptions &options) {
    // The reference goes the long way, through a worksheet and then its matrix, while the reader
    // under test goes from bytes to numbers. Failures, subjects left out, sizes, values and labels
    // must agree.
    const Worksheet sheet = readWorksheetFile(file, kPath);
    const MatrixReading expected = readDataMatrix(sheet, options);
    const WorksheetNumbers actual = readWorksheetNumbers(file, kPath, options);
    // Has to hold before the fields are compared: with a failure on one side only, the block below
    // would read an empty optional.
    ASSERT_EQ(actual.reading.failure.has_value(), expected.failure.has_value());
    if (expected.failure) {
        EXPECT_EQ(actual.reading.failure->subject, expected.failure->subject);
        EXPECT_EQ(actual.reading.failure->condition, expected.failure->condition);
        EXPECT_EQ(actual.reading.failure->text, expected.failure->text);
    }
    EXPECT_EQ(actual.reading.leftOut, expected.leftOut);
    EXPECT_EQ(actual.reading.matrix.n, expected.matrix.n);
    EXPECT_EQ(actual.reading.matrix.k, expected.matrix.k);
    ASSERT_EQ(actual.reading.matrix.values.size(), expected.matrix.values.size());
    for (std::size_t q = 0; q < expected.matrix.values.size(); ++q) {
        const long double a = actual.reading.matrix.values[q];
        const long double e = expected.matrix.values[q];
        // Values must be identical, with no tolerance, since both paths parse the same text. NaN
        // is unequal even to itself, so a pair of NaNs is accepted separately.
        ASSERT_TRUE(a == e || (std::isnan(a) && std::isnan(e))) << "value " << q;
    }
    ASSERT_EQ(actual.labels.size(), static_cast<std::size_t>(sheet.conditionCount()));
    for (std::int32_t j = 1; j <= sheet.conditionCount(); ++j) {
        // Labels are stored from 0 while conditions start at column 1, hence j - 1; row 1 of the
        // sheet holds the labels.
        EXPECT_EQ(actual.labels[static_cast<std::size_t>(j - 1)], sheet.Cells(j, 1)) << j;
    }
}

TEST(WorksheetFile, TheNumbersReadStraightAreTheWorksheetsNumbers) {
    // Every blank rule on the file forms above, and on generated files of numbers, blanks
    // (empty or spaces) and a rare text, read by one and two threads (from 65,536 cells),
    // with lone CRs, Ctrl-Z and files that end early.
    std::vector<std::string> files = {
        "1\r\n3\r\nA\r\n12\r\n9.5\r\n\r\nB\r\n15\r\n11\r\n7\r\n",
        "1\n3\nA\n12\n9.5\n\nB\n15\n11\n7\n",
        "1\r3\rA\r12\r9.5\r\rB\r15\r11\r7\r",
        "",
        "0\r\n1\r\n",
        "1\r\n0\r\nA\r\nB\r\n",
        "2\r\n2\r\nA\r\n1\r\n",
        "0\r\n2\r\nA\rB\r\n1\r2\r\r\n3\r",
        "1\r\n1\r\nA\x1Arest\r\n1\r\nB\r\n2\r\n",
        "1\r\n2\r\nA\r\n 1 \r\n  \r\nB\r\n2.5\r\nx\r\n",
        "0\r\n3\r\nL\x1A ignored\r\n1\r\n",
        "0\r\n1\r\nA\r\n12",
    };
    std::mt19937 random(47);
    const auto line = [&](bool texts) {
        std::string text;
        // Of 200 picks, 0 and 1 give an empty cell, 2 and 3 give spaces, and 4 gives a text where
        // texts are wanted; the others give a number. Blanks thus stay near 2 percent, leaving
        // long runs of numbers between them.
        const auto pick = random() % 200;
        if (pick < 4) {
            text = pick < 2 ? "" : "   ";
        } else if (texts && pick == 4) {
            text = "x1";
        } else {
            text = std::to_string(random() % 1000) + "." + std::to_string(random() % 100);
            if (random() % 64 == 0) {
                // A lone CR is dropped on reading, so a number split by one has to come out whole
                // on both paths.
                text.insert(random() % (text.size() + 1), "\r");
            }
        }
        return text + (random() % 2 == 0 ? "\r\n" : "\n");
    };
    struct Shape {
        int conditions;
        int subjects;
    };
    for (const Shape shape :
         {Shape{1, 3}, Shape{3, 40}, Shape{20, 9}, Shape{10, 7000}, Shape{2, 40000}}) {
        for (int variant = 0; variant < 4; ++variant) {
            std::string file = std::to_string(shape.conditions - 1) + "\r\n" +
                               std::to_string(shape.subjects) + "\r\n";
            for (int i = 0; i < shape.conditions * (shape.subjects + 1); ++i) {
                // Texts appear in variant 3 alone, so the other variants exercise the blank rules
                // without a text cell stopping the reading.
                file += line(variant == 3);
            }
            if (variant == 1) { // ends early, in the middle of a line
                file.resize(file.size() / 2 + random() % 5);
            } else if (variant == 2) { // a Ctrl-Z in one line
                // insert throws when the position is past the end, and the file for 1 condition
                // and 3 subjects is shorter than a third of its size plus 99, so the position is
                // capped at the end.
                file.insert(std::min<std::size_t>(file.size(), file.size() / 3 + random() % 100),
                            "\x1A");
            }
            files.push_back(file);
        }
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const BlankCells blanks :
             {BlankCells::Fail, BlankCells::LeaveOutSubject, BlankCells::Missing}) {
            // The index identifies the file: 0 to 11 are the fixed ones, then come four variants
            // per shape. File 17 is 12 + 4 + 1, the shape 3 x 40 in variant 1.
            SCOPED_TRACE("file " + std::to_string(f) + ", blanks " +
                         std::to_string(static_cast<int>(blanks)));
            expectSameNumbers(files[f], {'.', blanks});
        }
    }
    // a decimal comma
    expectSameNumbers("1\r\n2\r\nA\r\n1,5\r\n2\r\nB\r\n3,25\r\n1.5\r\n", {',', BlankCells::Fail});
}

// The four files cover a negative number of subjects, too few conditions, a count that is no
// integer, and a table of 10001 x 100001 cells.
TEST(WorksheetFile, TheNumbersAreRefusedAsTheLoadRefusesTheFile) {
    for (const char *file : {"1\r\n-1\r\n", "-2\r\n1\r\n", "x\r\n1\r\n", "9999\r\n99999\r\n"}) {
        SCOPED_TRACE(file);
        std::string expected;
        try {
            readWorksheetFile(file, kPath);
        } catch (const WorksheetFileError &e) {
            // Copied into a string because the exception, and the text what() points to, end with
            // the handler.
            expected = e.what();
        }
        // Stays empty if the load accepted the file. Stopping here keeps the comparison below from
        // running without a message to compare with.
        ASSERT_FALSE(expected.empty());
        try {
            readWorksheetNumbers(file, kPath, {});
            ADD_FAILURE() << "no error";
        } catch (const WorksheetFileError &e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

} // namespace
} // namespace rmanova
