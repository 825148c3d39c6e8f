// Reading CSV and TSV text: RFC 4180 fields and records, line ends, what is detected, and the
// malformed quotes that are refused with the line and field.
#include "data_file/delimited_text.h"
#include "data_file/long_text.h"

#include "worksheet_file/worksheet_file.h"

#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/mman.h>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The two vectors run in parallel: rows[i] holds the fields of a record and lines[i] the line of
// the text it starts on. The numbers can skip, since blank lines make no record and a quoted line
// break takes up a line.
struct Read {
    Rows rows;
    std::vector<std::uint32_t> lines;
};

// Sets just the delimiter and leaves the rest of the format at its defaults, so no detection takes
// part. The cells are copied into strings of their own because the grid ends with this function.
Read readText(std::string_view bytes, char delimiter = ',') {
    DelimitedTextFormat format;
    format.delimiter = delimiter;
    const CellGrid grid = readDelimitedText(bytes, format, "t.csv");
    Read read;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> &row = read.rows.emplace_back();
        for (const GridCell cell : grid.row(r)) {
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
    // The third record opens a quote that is never closed, which a full reading refuses. The limit
    // of 2 rows has to end the reading before that, so an exception here means the reader went
    // past the limit.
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
        // 0 means that no delimiter is given and the detection chooses; a given one, such as |,
        // must come back unchanged.
        char givenDelimiter;
        TextEncoding givenEncoding;
        char delimiter;
        TextEncoding encoding;
        std::size_t bom;
    };
    using enum TextEncoding;
    // With decimal commas the three records hold 1, 1 and 1 semicolons but 0, 2 and 0 commas, so
    // the steady count belongs to the semicolon. The bytes E5 89 8D in the last case are valid
    // UTF-8 too, as the BOM case shows; there the encoding given must win over what detection
    // would find.
    const Case cases[] = {
        {"commas", "a,b\n1,2\n", DataFileFormat::Csv, 0, Detect, ',', Utf8, 0},
        {"semicolons with decimal commas", "a;b\n1,5;2,25\n3;4\n", DataFileFormat::Csv, 0, Detect,
         ';', Utf8, 0},
        {"tabs", "a\tb\n1\t2\n", DataFileFormat::Csv, 0, Detect, '\t', Utf8, 0},
        {"one column", "a\n1\n", DataFileFormat::Csv, 0, Detect, ',', Utf8, 0},
        {"no line end after the last record", "a;b\n1;2", DataFileFormat::Csv, 0, Detect, ';', Utf8,
         0},
        {"no line end after more records than are sampled",
         [] {
             std::string text = "a;b\n";
             for (int i = 0; i < 120; ++i) {
                 // The line feed is left off after i = 119, the last record, so the text of 121
                 // lines ends without one.
                 text += "1;2" + std::string(i < 119 ? "\n" : "");
             }
             return text;
         }(),
         DataFileFormat::Csv, 0, Detect, ';', Utf8, 0},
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
    // The literal is split because a hex escape takes in all hex digits that follow it: written
    // together, \xFEa would be read as one escape.
    EXPECT_THROW_MSG(detectDelimitedTextFormat("\xFF\xFE"
                                               "a\0,\0",
                                               options, "t.csv"),
                     DataFileError,
                     "ファイル \"t.csv\" を読み込めません: UTF-16 のファイルは読めません (UTF-8 "
                     "か Shift-JIS で保存してください)");
    // Under Detect, bytes like these are taken as Shift-JIS; naming UTF-8 turns them into an
    // error.
    options.encoding = TextEncoding::Utf8;
    EXPECT_THROW_MSG(detectDelimitedTextFormat("a\r\nb\x91\x4f\n", options, "t.csv"), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 2 行目: UTF-8 として正しくないバイト"
                     "があります");
}

TEST(DelimitedText, RefusesWhatItCannotReadNamingTheReason) {
    // UTF-16 of either byte order; a bad byte named by its line whatever the line ends;
    // a quote or a line end given as the delimiter.
    struct Case {
        const char *name;
        std::string bytes;
        char delimiter;
        TextEncoding encoding;
        std::string reason;
    };
    const std::string utf16 =
        "UTF-16 のファイルは読めません (UTF-8 か Shift-JIS で保存してください)";
    const std::string bad = " 行目: UTF-8 として正しくないバイトがあります";
    const Case cases[] = {
        {"UTF-16, big-endian", std::string("\xFE\xFF\0a\0,", 6), 0, TextEncoding::Detect, utf16},
        {"CR line ends", "a\rb\rc\x91\x4f\r", 0, TextEncoding::Utf8, "3" + bad},
        {"CR, CR LF and LF", "a\rb\r\nc\nd\x91\x4f", 0, TextEncoding::Utf8, "4" + bad},
        {"a quote", "a,b\n", '"', TextEncoding::Detect, "引用符と改行は区切りの文字に使えません"},
        {"a line feed", "a,b\n", '\n', TextEncoding::Detect,
         "引用符と改行は区切りの文字に使えません"},
        {"a carriage return", "a,b\n", '\r', TextEncoding::Detect,
         "引用符と改行は区切りの文字に使えません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileOptions options;
        options.delimiter = c.delimiter;
        options.encoding = c.encoding;
        EXPECT_THROW_MSG(detectDelimitedTextFormat(c.bytes, options, "t.csv"), DataFileError,
                         "ファイル \"t.csv\" を読み込めません: " + c.reason);
    }
}

TEST(DelimitedText, RefusesAFieldLongerThanACellHolds) {
    // One field of 256 MiB: refused by its line and column by the grid, and by the long text
    // read straight from its bytes.
    const std::string field(CellGrid::kMaxCellBytes + 1, 'x');
    const std::string message = "ファイル \"t.csv\" を読み込めません: 2 行目 2 列目: フィールドが"
                                "長すぎます (268435455 バイトまで)";
    EXPECT_THROW_MSG(readDelimitedText("a,b\n1," + field + "\n", DelimitedTextFormat{}, "t.csv"),
                     DataFileError, message);
    DataFileOptions longLayout;
    longLayout.layout = DataLayout::Long;
    EXPECT_THROW_MSG(
        readLongText("s,c,v\n1," + field + ",2\n", DelimitedTextFormat{}, "t.csv", longLayout),
        DataFileError, message);
}

TEST(DelimitedText, RefusesATextLargerThanTheLargestWorksheetFile) {
    // Bytes handed over whole rather than read from a file (whose reading stops at that size):
    // refused by their size before any of them is read. The pages are mapped, never touched.
    struct Pages {
        // Declared before the mapping, whose initializer uses it: members are initialized in the
        // order of declaration. One byte past the limit of 1073741824 gives the 1073741825 of the
        // message.
        std::size_t size = kMaxWorksheetFileBytes + 1;
        void *at =
            ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // Runs also when the assertion below leaves the test early, so a failed mapping must not
        // be handed to munmap.
        ~Pages() {
            if (at != MAP_FAILED) {
                ::munmap(at, size);
            }
        }
    } pages;
    ASSERT_NE(pages.at, MAP_FAILED);
    const std::string_view bytes(static_cast<const char *>(pages.at), pages.size);
    const std::string message = "ファイル \"t.csv\" を読み込めません: ファイルが大きすぎます: "
                                "1073741825 バイト (上限 1073741824 バイト)";
    EXPECT_THROW_MSG(readDelimitedText(bytes, DelimitedTextFormat{}, "t.csv"), DataFileError,
                     message);
    DataFileOptions longLayout;
    longLayout.layout = DataLayout::Long;
    EXPECT_THROW_MSG(readLongText(bytes, DelimitedTextFormat{}, "t.csv", longLayout), DataFileError,
                     message);
}

TEST(DelimitedText, TellsValidUtf8) {
    struct Case {
        std::string bytes;
        bool valid;
        // Offset of the first byte of the malformed sequence, not of the byte that breaks it:
        // "xy\xE5\x89" gives 2, though the text runs out at 4. For valid text the 0 in the table
        // is a filler and is not compared.
        std::size_t invalidAt;
    };
    // Some cases sit on both sides of a limit. E0 A0 80 is U+0800, the first code point that needs
    // three bytes, while E0 9F BF would be U+07FF, which fits in two. F4 8F BF BF is U+10FFFF, and
    // F4 90 80 80 would be U+110000. The long runs of a put a sequence deep into the text, where
    // the offset must still be exact.
    const Case cases[] = {
        {"plain ASCII, longer than eight bytes", true, 0},
        {"\xE5\x89\x8D\xF0\x9F\x98\x80 \xC3\xA9", true, 0},
        {"abcdefgh\xC0\x80", false, 8},            // overlong
        {"\xED\xA0\x80", false, 0},                // a surrogate
        {"x\xF4\x90\x80\x80", false, 1},           // beyond U+10FFFF
        {"xy\xE5\x89", false, 2},                  // cut short
        {"\x91\x4f", false, 0},                    // Shift-JIS
        {"\xE0\xA0\x80\xF4\x8F\xBF\xBF", true, 0}, // the least of 3 bytes, the greatest of 4
        {"ab\xE0\x9F\xBF", false, 2},              // overlong in 3 bytes
        {"\xF5\x80\x80\x80", false, 0},            // no lead byte
        {"a\x80", false, 1},                       // a continuation alone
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
