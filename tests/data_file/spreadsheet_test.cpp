// The .xlsx and .ods readers on hand-written parts: every kind of cell, repeated rows and
// columns, dates, and the damaged, hostile and refused files.
#include "data_file/import.h"
#include "data_file/spreadsheet_reader.h"

#include "support/expect_throw.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;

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

} // namespace
} // namespace rmanova
