// The .xlsx and .ods readers on hand-written parts: every kind of cell, repeated rows and
// columns, dates, and the damaged, hostile and refused files.
#include "data_file/import.h"
#include "data_file/layout.h"
#include "data_file/spreadsheet_reader.h"

#include "support/expect_throw.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;
using test_support::thrownBy;

std::string fixture(const std::string &name) {
    return std::string(RMANOVA_DATA_FIXTURES) + "/" + name;
}

std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

DataFileOptions sheetOf(DataFileFormat format, std::string sheet,
                        DataLayout layout = DataLayout::Wide) {
    DataFileOptions o;
    o.format = format;
    o.sheet = std::move(sheet);
    o.layout = layout;
    return o;
}

TEST(Spreadsheet, ReadsEveryKindOfXlsxCell) {
    // Shared strings (one in runs with a phonetic guide), an inline string, a styled empty row,
    // numbers under number formats that look like dates but are not, formulas' cached
    // numbers and texts, and a cell skipped.
    EXPECT_EQ(body(importDataFile(fixture("cells.xlsx"), sheetOf(DataFileFormat::Xlsx, "Typical"))),
              (Rows{{sjis("前"), sjis("中間 "), sjis("後")}, {"1.5", "2", "3"}, {"0.1", "", "4"}}));
    // Dates as labels, in both date systems.
    EXPECT_EQ(body(importDataFile(fixture("cells.xlsx"),
                                  sheetOf(DataFileFormat::Xlsx, "DateLabels", DataLayout::Long))),
              (Rows{{"2024-01-15", "2024-01-16 12:00:00"}, {"10", "12"}}));
    EXPECT_EQ(body(importDataFile(fixture("date1904.xlsx"),
                                  sheetOf(DataFileFormat::Xlsx, "", DataLayout::Long))),
              (Rows{{"2028-01-16", "2028-01-17 12:00:00"}, {"10", "12"}}));
}

TEST(Spreadsheet, ReadsRepeatedOdsRowsAndCells) {
    // A label with spaces and a span and an annotation left out; a row given twice, a cell
    // given for two columns, a percentage, a formula's cached value, an empty cell, and a
    // million empty rows at the end that cost nothing.
    EXPECT_EQ(body(importDataFile(fixture("cells.ods"), sheetOf(DataFileFormat::Ods, "Typical"))),
              (Rows{{sjis("前"), sjis("中  間"), sjis("後")},
                    {"1", "1", "0.5"},
                    {"1", "1", "0.5"},
                    {"2", "", "3"}}));
}

TEST(Spreadsheet, RefusesCellsThatAreNoValuesNamingThem) {
    struct Case {
        const char *file;
        DataFileOptions options;
        std::string place;
        std::string reason;
    };
    const Case cases[] = {
        {"cells.xlsx", sheetOf(DataFileFormat::Xlsx, "DateValue"), "シート \"DateValue\" の B2",
         "日付か時刻 (2024-01-15) は値として読みません"},
        {"cells.xlsx", sheetOf(DataFileFormat::Xlsx, "IsoDateValue"),
         "シート \"IsoDateValue\" の A2", "日付か時刻 (2024-01-15 00:00:00) は値として読みません"},
        {"cells.xlsx", sheetOf(DataFileFormat::Xlsx, "BooleanValue"),
         "シート \"BooleanValue\" の A2", "真偽値 (TRUE) は数値ではありません"},
        {"cells.xlsx", sheetOf(DataFileFormat::Xlsx, "ErrorValue"), "シート \"ErrorValue\" の A2",
         "数式のエラー (#DIV/0!) は数値ではありません"},
        {"no_cached_value.xlsx", sheetOf(DataFileFormat::Xlsx, ""), "シート \"Sheet\" の B3",
         "数式の計算結果がファイルに保存されていません"},
        {"cells.ods", sheetOf(DataFileFormat::Ods, "Formula"), "シート \"Formula\" の A2",
         "数式の計算結果がファイルに保存されていません"},
        {"cells.ods", sheetOf(DataFileFormat::Ods, "Error"), "シート \"Error\" の A2",
         "数式のエラー (#DIV/0!) は数値ではありません"},
        {"cells.ods", sheetOf(DataFileFormat::Ods, "Date"), "シート \"Date\" の A2",
         "日付か時刻 (2024-01-15) は値として読みません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.sheet);
        const std::string path = fixture(c.file);
        EXPECT_THROW_MSG(importDataFile(path, c.options), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.place + ": " +
                             c.reason);
    }
}

TEST(Spreadsheet, RefusesMissingSheetsAndDamagedOrHostileFiles) {
    struct Case {
        const char *file;
        DataFileFormat format;
        std::string sheet;
        std::string reason;
    };
    const Case cases[] = {
        {"cells.xlsx", DataFileFormat::Xlsx, "Nope",
         "シート \"Nope\" がありません (シート: \"Typical\", \"DateValue\", \"IsoDateValue\", "
         "\"BooleanValue\", \"ErrorValue\", \"DateLabels\")"},
        {"cells.ods", DataFileFormat::Ods, "Nope",
         "シート \"Nope\" がありません (シート: \"Typical\", \"Formula\", \"Error\", \"Date\")"},
        {"bad_shared_index.xlsx", DataFileFormat::Xlsx, "",
         "シート \"S\" の A1: 共有文字列の番号 \"9\" が正しくありません"},
        {"rows_out_of_order.xlsx", DataFileFormat::Xlsx, "",
         "シートの行番号 \"1\" が正しくありません (2 行目の次)"},
        {"doctype.xlsx", DataFileFormat::Xlsx, "",
         "xl/worksheets/sheet1.xml: 文書型宣言 (DTD) は読みません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixture(c.file);
        EXPECT_THROW_MSG(readSpreadsheet(path, c.format, c.sheet), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.reason);
    }
}

TEST(Spreadsheet, StopsInflatingAtTheBudget) {
    // About 3 MiB of XML in a file of 5 kB; the directory's sizes are not what is counted.
    const std::string path = fixture("bomb.xlsx");
    EXPECT_THROW_MSG(readSpreadsheet(path, DataFileFormat::Xlsx, "", SIZE_MAX, {1 << 20}),
                     DataFileError,
                     "ファイル \"" + path +
                         "\" を読み込めません: 展開すると大きすぎます: 1048576 バイトを超えます "
                         "(zip 爆弾の疑い)");
    EXPECT_EQ(readSpreadsheet(path, DataFileFormat::Xlsx, "", SIZE_MAX, {4 << 20}).rowCount(), 1u);
}

TEST(Spreadsheet, RefusesMoreCellsThanTheLimitWhateverTheRepeats) {
    // The ods table: a header, a row given twice and one more, three cells each: twelve cells.
    SpreadsheetLimits limits;
    limits.maxCells = 8;
    const std::string path = fixture("cells.ods");
    EXPECT_THROW_MSG(
        readSpreadsheet(path, DataFileFormat::Ods, "Typical", SIZE_MAX, limits), DataFileError,
        "ファイル \"" + path + "\" を読み込めません: 表が大きすぎます: セルが 8 を超えます");
    limits.maxCells = 12;
    EXPECT_EQ(readSpreadsheet(path, DataFileFormat::Ods, "Typical", SIZE_MAX, limits).cellCount(),
              12u);
}

// Long runs of text reach the XML reader cut into pieces. Wherever the cuts fall (after every
// byte, every few bytes), each file reads the same and each damaged one is refused with the
// same words.
TEST(Spreadsheet, ReadsTheSameWhereverLongTextsAreCut) {
    struct Case {
        const char *file;
        DataFileFormat format;
        const char *sheet;
        std::optional<Rows> expected; // nullopt: as read with the usual pieces
    };
    const auto xlsx = DataFileFormat::Xlsx;
    const auto ods = DataFileFormat::Ods;
    const Case cases[] = {
        // References, CR LF, CDATA, comments, processing instructions, quotes and '>' in
        // attribute values, Unicode blanks around a number.
        {"cut_markup.xlsx", xlsx, "Markup",
         Rows{{"a&b<cAあ前\nx]]>y", "<c>&amp;]]>前後", "r1r2", "in\tline\n\n\ntext"},
              {"1.5", "2", "300", "4"}}},
        {"cut_markup.xlsx", xlsx, "Utf16", Rows{{"前&後 é"}}},
        {"cut_markup.xlsx", xlsx, "Utf16NoBom", Rows{{"前&後 é"}}},
        {"cut_markup.xlsx", xlsx, "ShiftJis", Rows{{"表示能力ソフト & 前"}}},
        {"cut_markup.ods", ods, "Markup", Rows{{"a&b<x>c  d前あ\n\nsecond", "a>b>c", "2.5"}}},
        {"cells.xlsx", xlsx, "Typical", std::nullopt},
        {"cells.xlsx", xlsx, "DateLabels", std::nullopt},
        {"cells.ods", ods, "Typical", std::nullopt},
        {"typical_wide.xlsx", xlsx, "", std::nullopt},
        {"typical.ods", ods, "long", std::nullopt},
        {"bomb.xlsx", xlsx, "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::string path = fixture(c.file);
        const Rows usual = gridTexts(readSpreadsheet(path, c.format, c.sheet), SIZE_MAX);
        if (c.expected) {
            EXPECT_EQ(usual, *c.expected) << c.file << " " << c.sheet;
        }
        for (const std::size_t piece : {1, 2, 3, 7, 16, 17, 100}) {
            SCOPED_TRACE(std::string(c.file) + " " + c.sheet + ", pieces of " +
                         std::to_string(piece));
            SpreadsheetLimits limits;
            limits.textPieceBytes = piece;
            EXPECT_EQ(
                gridTexts(readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits), SIZE_MAX),
                usual);
        }
    }

    const std::pair<const char *, DataFileFormat> refused[] = {
        {"bad_shared_index.xlsx", xlsx}, {"rows_out_of_order.xlsx", xlsx}, {"doctype.xlsx", xlsx},
        {"no_cached_value.xlsx", xlsx},  {"not_a_zip.xlsx", xlsx},
    };
    for (const auto &[file, format] : refused) {
        SCOPED_TRACE(file);
        const std::string path = fixture(file);
        const auto usual = thrownBy<DataFileError>(
            [&] { arrangeWorksheet(readSpreadsheet(path, format, ""), DataFileOptions{}); });
        ASSERT_TRUE(usual);
        SpreadsheetLimits limits;
        limits.textPieceBytes = 1;
        const auto cut = thrownBy<DataFileError>([&] {
            arrangeWorksheet(readSpreadsheet(path, format, "", SIZE_MAX, limits),
                             DataFileOptions{});
        });
        ASSERT_TRUE(cut);
        EXPECT_STREQ(cut->what(), usual->what());
    }
}

TEST(Spreadsheet, RefusesACellAsSoonAsItsTextPassesTheLimit) {
    // Each text is 3 MiB. At a limit of 1 MiB a cell is refused before a budget of 2 MiB runs
    // out, so the reading never went on to the end of the text; at a limit of 3 MiB it is read.
    struct Case {
        const char *file;
        DataFileFormat format;
        const char *sheet;
        std::string reason;
        std::size_t row, column; // of the long cell in the grid
    };
    const Case cases[] = {
        {"long_cells.xlsx", DataFileFormat::Xlsx, "Inline",
         "シート \"Inline\" の A1: セルの文字が多すぎます", 0, 0},
        {"long_cells.xlsx", DataFileFormat::Xlsx, "Value",
         "シート \"Value\" の B1: セルの文字が多すぎます", 0, 1},
        {"long_shared.xlsx", DataFileFormat::Xlsx, "", "共有文字列が長すぎます", 0, 0},
        {"long_cells.ods", DataFileFormat::Ods, "Paragraph",
         "シート \"Paragraph\" の A1: セルの文字が多すぎます", 0, 0},
        {"long_cells.ods", DataFileFormat::Ods, "Spaces",
         "シート \"Spaces\" の B1: セルの文字が多すぎます", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
        const std::string path = fixture(c.file);
        SpreadsheetLimits limits;
        limits.maxInflatedBytes = 2 << 20;
        limits.maxCellBytes = 1 << 20;
        EXPECT_THROW_MSG(readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.reason);
        limits.maxInflatedBytes = 4 << 20;
        limits.maxCellBytes = 3 << 20;
        const CellGrid grid = readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits);
        EXPECT_EQ(grid.text(grid.row(c.row)[c.column]).size(), std::size_t{3} << 20);
    }
}

} // namespace
} // namespace rmanova
