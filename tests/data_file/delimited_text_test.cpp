// Reading CSV and TSV text: RFC 4180 fields and records, line ends, what is detected, and the
// malformed quotes that are refused with the line and field.
#include "data_file/delimited_text.h"

#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Plain copies of a grid's contents, so that each half can be compared whole. The two vectors run
// in parallel: lines[i] is the file line, counted from 1, on which rows[i] starts.
struct Read {
    Rows rows;
    std::vector<std::uint32_t> lines;
};

// Goes straight to the reader with the delimiter given, so a case depends on the splitting and not
// on detection.
Read readText(std::string_view bytes, char delimiter = ',') {
    DelimitedTextFormat format;
    format.delimiter = delimiter;
    const CellGrid grid = readDelimitedText(bytes, format, "t.csv");
    Read read;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> &row = read.rows.emplace_back();
        for (const GridCell cell : grid.row(r)) {
            // Builds a string of its own, because the grid the text comes from ends with this
            // function.
            row.emplace_back(grid.text(cell));
        }
        read.lines.push_back(grid.rowNumber(r));
    }
    return read;
}

TEST(DelimitedText, SplitsFieldsAndRecordsAsRfc4180Says) {
    struct Case {
        const char *name;
        std::string bytes;
        char delimiter;
        Rows rows;
        std::vector<std::uint32_t> lines;
    };
    const Case cases[] = {
        {"CR LF", "a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"LF, no end at the end", "a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"CR alone", "a,b\r1,2\r", ',', {{"a", "b"}, {"1", "2"}}, {1, 2}},
        {"empty fields", ",,\n,", ',', {{"", "", ""}, {"", ""}}, {1, 2}},
        {"blank lines are no records", "a\n\r\n\rb\n\n", ',', {{"a"}, {"b"}}, {1, 4}},
        {"quoted delimiter, quote and line break",
         "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nx,y,z\n",
         ',',
         {{"a,b", "say \"hi\"", "two\r\nlines"}, {"x", "y", "z"}},
         {1, 3}},
        {"empty quoted field", "\"\",\"\"\"\"", ',', {{"", "\""}}, {1}},
        {"a quote inside a field stays", "ab\"c,d", ',', {{"ab\"c", "d"}}, {1}},
        {"blanks around a quoted field are text", " \"a\" ,b", ',', {{" \"a\" ", "b"}}, {1}},
        {"semicolons keep commas", "a;1,5\n", ';', {{"a", "1,5"}}, {1}},
        {"tabs", "a\tb c\n", '\t', {{"a", "b c"}}, {1}},
        {"Shift-JIS trail bytes are not delimiters",
         "\x95\x5c,\x83\x5c\n",
         ',',
         {{"\x95\x5c", "\x83\x5c"}},
         {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readText(c.bytes, c.delimiter);
        EXPECT_EQ(read.rows, c.rows);
        EXPECT_EQ(read.lines, c.lines);
    }
}

TEST(DelimitedText, StopsAfterTheRowsAskedFor) {
    DelimitedTextFormat format;
    // The last argument limits the rows. The third record has an unclosed quote, which is refused
    // when it is read, so this passes only if reading ends before it.
    const CellGrid grid = readDelimitedText("a\nb\n\"never closed", format, "t.csv", 2);
    EXPECT_EQ(grid.rowCount(), 2u);
}

TEST(DelimitedText, RefusesMalformedQuotesNamingTheLineAndField) {
    EXPECT_THROW_MSG(readText("a,b\n1,\"x\n2\n"), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 2 行目 2 列目: 引用符 \" が閉じられて"
                     "いません");
    EXPECT_THROW_MSG(readText("a,b\n\"1\"2,3\n"), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 2 行目 1 列目: 引用符で囲んだフィール"
                     "ドの閉じる \" の後に文字があります");
}

TEST(DelimitedText, DetectsTheDelimiterAndTheEncoding) {
    struct Case {
        const char *name;
        std::string bytes;
        DataFileFormat format;
        // Zero leaves the choice to detection. Another character is taken even if the text lacks
        // it, as '|' is for "a,b".
        char givenDelimiter;
        TextEncoding givenEncoding;
        char delimiter;
        TextEncoding encoding;
        std::size_t bom;
    };
    using enum TextEncoding;
    // In the decimal comma case the three lines hold 0, 2 and 0 commas but one semicolon each. In
    // the last case the bytes are valid UTF-8, and the encoding given still wins.
    const Case cases[] = {
        {"commas", "a,b\n1,2\n", DataFileFormat::Csv, 0, Detect, ',', Utf8, 0},
        {"semicolons with decimal commas", "a;b\n1,5;2,25\n3;4\n", DataFileFormat::Csv, 0, Detect,
         ';', Utf8, 0},
        {"tabs", "a\tb\n1\t2\n", DataFileFormat::Csv, 0, Detect, '\t', Utf8, 0},
        {"one column", "a\n1\n", DataFileFormat::Csv, 0, Detect, ',', Utf8, 0},
        {"quoted commas do not count", "\"a,b\";c\n\"1,5\";2\n", DataFileFormat::Csv, 0, Detect,
         ';', Utf8, 0},
        {"TSV is tabs", "a,b\tc\n", DataFileFormat::Tsv, 0, Detect, '\t', Utf8, 0},
        {"a given delimiter", "a,b\n", DataFileFormat::Csv, '|', Detect, '|', Utf8, 0},
        {"UTF-8 with BOM", "\xEF\xBB\xBF\xE5\x89\x8D,b\n", DataFileFormat::Csv, 0, Detect, ',',
         Utf8, 3},
        {"not UTF-8 is Shift-JIS", "\x91\x4f,b\n", DataFileFormat::Csv, 0, Detect, ',', ShiftJis,
         0},
        {"Shift-JIS given", "\xE5\x89\x8D,b\n", DataFileFormat::Csv, 0, ShiftJis, ',', ShiftJis, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileOptions options;
        options.format = c.format;
        options.delimiter = c.givenDelimiter;
        options.encoding = c.givenEncoding;
        const DelimitedTextFormat format = detectDelimitedTextFormat(c.bytes, options, "t.csv");
        EXPECT_EQ(format.delimiter, c.delimiter);
        EXPECT_EQ(format.encoding, c.encoding);
        EXPECT_EQ(format.bomBytes, c.bom);
    }
}

TEST(DelimitedText, RefusesUtf16AndBytesThatAreNotTheUtf8Given) {
    DataFileOptions options;
    // The literal is in two pieces because the "a" is a hex digit and would otherwise be read as
    // part of the \xFE escape.
    EXPECT_THROW_MSG(detectDelimitedTextFormat("\xFF\xFE"
                                               "a\0,\0",
                                               options, "t.csv"),
                     DataFileError,
                     "ファイル \"t.csv\" を読み込めません: UTF-16 のファイルは読めません (UTF-8 "
                     "か Shift-JIS で保存してください)");
    options.encoding = TextEncoding::Utf8;
    EXPECT_THROW_MSG(detectDelimitedTextFormat("a\r\nb\x91\x4f\n", options, "t.csv"), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 2 行目: UTF-8 として正しくないバイト"
                     "があります");
}

TEST(DelimitedText, TellsValidUtf8) {
    struct Case {
        std::string bytes;
        bool valid;
        // Offset of the first byte of the bad sequence, not of the byte that spoils it:
        // "xy\xE5\x89" gives 2. It has no meaning for valid text and is not compared there.
        std::size_t invalidAt;
    };
    // The long cases put ASCII runs on both sides of a two-byte sequence. The bad one starts at
    // 45, which is no multiple of 8, so a check that works in blocks must still report the exact
    // byte.
    const Case cases[] = {
        {"plain ASCII, longer than eight bytes", true, 0},
        {"\xE5\x89\x8D\xF0\x9F\x98\x80 \xC3\xA9", true, 0},
        {"abcdefgh\xC0\x80", false, 8},  // overlong
        {"\xED\xA0\x80", false, 0},      // a surrogate
        {"x\xF4\x90\x80\x80", false, 1}, // beyond U+10FFFF
        {"xy\xE5\x89", false, 2},        // cut short
        {"\x91\x4f", false, 0},          // Shift-JIS
        {std::string(70, 'a') + "\xC3\xA9" + std::string(40, 'b'), true, 0},
        {std::string(45, 'a') + "\x91\x4f" + std::string(40, 'b'), false, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        std::size_t at = 0;
        EXPECT_EQ(isValidUtf8(c.bytes, &at), c.valid);
        if (!c.valid) {
            EXPECT_EQ(at, c.invalidAt);
        }
    }
}

} // namespace
} // namespace rmanova
