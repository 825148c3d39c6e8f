// The .xlsx and .ods readers on hand-written parts: every kind of cell, repeated rows and
// columns, dates, the forms writers produce, and the damaged, hostile and refused files.
#include "data_file/import.h"
#include "data_file/layout.h"
#include "data_file/layout_guess.h"
#include "data_file/spreadsheet_reader.h"
#include "data_file/zip_parts.h"

#include "support/expect_throw.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <optional>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;
using test_support::thrownBy;

// The directory is the string macro RMANOVA_DATA_FIXTURES, which the build has to define. Refusals
// quote the path they were given, so the tests that compare messages keep this result in a
// variable and use it both for the call and for the expected text.
std::string fixture(const std::string &name) {
    return std::string(RMANOVA_DATA_FIXTURES) + "/" + name;
}

// Worksheet labels are compared as Shift_JIS bytes, while this source holds UTF-8, so the expected
// Japanese labels of an imported body pass through here. Grids straight from readSpreadsheet are
// compared as UTF-8 and must not be converted.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// Sets the format, sheet and layout and leaves the other options at their defaults. The other
// option helpers build on its result, so a case table shows just what differs from those defaults.
DataFileOptions sheetOf(DataFileFormat format, std::string sheet,
                        DataLayout layout = DataLayout::Wide) {
    DataFileOptions o;
    o.format = format;
    o.sheet = std::move(sheet);
    o.layout = layout;
    return o;
}

ColumnChoice named(std::string name) {
    return {ColumnChoice::By::NameOrPosition, std::move(name), 0};
}

// Long layout of sheet `sheet` with the subject, condition and value columns named, and more
// condition columns and group columns.
DataFileOptions longSheet(DataFileFormat format, std::string sheet, const char *subject,
                          const char *condition, const char *value,
                          std::vector<std::string> moreConditions = {},
                          std::vector<std::string> groups = {}) {
    // Starts as a plain sheet choice in the long layout. The extra conditions and groups are
    // appended in the order they are listed.
    DataFileOptions o = sheetOf(format, std::move(sheet), DataLayout::Long);
    o.subject = named(subject);
    o.condition = named(condition);
    o.value = named(value);
    for (const std::string &column : moreConditions) {
        o.moreConditions.push_back(named(column));
    }
    for (const std::string &column : groups) {
        o.between.push_back(named(column));
    }
    return o;
}

// Takes the options by value and returns the changed copy, so calls can be nested inside a case
// table, as in withGroups(sheetOf(...), {"g"}). Groups already chosen stay in front of the new
// ones.
DataFileOptions withGroups(DataFileOptions o, std::vector<std::string> groups) {
    for (const std::string &column : groups) {
        o.between.push_back(named(column));
    }
    return o;
}

// Without this choice a second value for the same subject and condition is refused; the sheet
// "LongTrials" is used both ways, averaged in one test and refused in another.
DataFileOptions averaging(DataFileOptions o) {
    o.trials = TrialHandling::Mean;
    return o;
}

// Copies the ids into plain strings so that they compare with a literal list. A sheet that yields
// no ids gives an empty vector, which some cases expect.
std::vector<std::string> idsOf(const ImportedWorksheet &imported) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < imported.subjectIds.size(); ++i) {
        ids.emplace_back(imported.subjectIds[i]);
    }
    return ids;
}

// These calls go through importDataFile, so they check the reading and the arranging of the
// worksheet together. The first inner list is the labels and each later one is a row of values; an
// empty cell shows as "" to keep the columns in step.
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
    // The 1904 date system starts 1462 days after the 1900 one, and 2028-01-16 is 1462 days after
    // 2024-01-15. Reading this file by the wrong system would therefore give the 2024 dates of the
    // check above. The time 12:00:00 comes from a fraction of half a day.
    EXPECT_EQ(body(importDataFile(fixture("date1904.xlsx"),
                                  sheetOf(DataFileFormat::Xlsx, "", DataLayout::Long))),
              (Rows{{"2028-01-16", "2028-01-17 12:00:00"}, {"10", "12"}}));
}

// Repeats must come out written in full: the row given twice is two equal rows, and its cell given
// for two columns is "1", "1". The percentage is read as the fraction 0.5, and the label keeps
// both of its inner spaces.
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

// Each case is imported once and checked three ways: labels with values, subject ids, and no
// warnings. The last check matters because a form that is read correctly but with a complaint
// would otherwise pass.
TEST(Spreadsheet, ReadsTheFormsWritersProduce) {
    struct Case {
        const char *name;
        const char *file;
        DataFileOptions options;
        // Labels first, then one row for each subject, in the same order as the ids.
        Rows body;
        // Left empty where the sheet has no column that gives ids, as for the worksheet after the
        // chart sheet.
        std::vector<std::string> ids;
    };
    const auto xlsx = DataFileFormat::Xlsx;
    // Subject p1 under condition "a" has the mean 1234.56785 in both trial sheets, one of which
    // stores its numbers as texts: the way of storing must not change the result. Booleans are
    // conditions here, whereas as values they are refused in the next test.
    const Case cases[] = {
        {"rows and cells without references, with extensions, a formula's empty text; a label in "
         "formatted runs",
         "forms.xlsx",
         sheetOf(xlsx, "NoReferences"),
         {{"A", "B (ms)"}, {"1", "2"}, {"", "4"}, {"", "6"}},
         {"s1", "s2", "s3"}},
        {"days in the first column are the ids",
         "forms.xlsx",
         sheetOf(xlsx, "DateIds"),
         {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         {"2024-01-15", "2024-01-16"}},
        {"trials of long values averaged",
         "forms.xlsx",
         averaging(longSheet(xlsx, "LongTrials", "id", "cond", "rt")),
         {{"a", "b"}, {"1234.56785", "600"}, {"2", "600.75"}},
         {"p1", "p2"}},
        {"numbers stored as texts, trials averaged",
         "forms.xlsx",
         averaging(longSheet(xlsx, "TextNumbers", "id", "cond", "rt")),
         {{"a", "b"}, {"1234.56785", "7"}},
         {"p1"}},
        {"booleans as conditions",
         "forms.xlsx",
         longSheet(xlsx, "BooleanConditions", "id", "feedback", "v"),
         {{"TRUE", "FALSE"}, {"1", "2"}, {"3", "4"}},
         {"p1", "p2"}},
        {"booleans as conditions, in .ods",
         "forms.ods",
         longSheet(DataFileFormat::Ods, "BooleanConditions", "id", "feedback", "v"),
         {{"TRUE", "FALSE"}, {"1", "2"}},
         {"p1"}},
        {"parts found through relationships of every form, the 1904 date system",
         "relative_parts.xlsx",
         longSheet(xlsx, "", "id", "day", "v"),
         {{"2028-01-16", "2028-01-17 12:00:00"}, {"10", "12"}},
         {"1"}},
        {"a worksheet after a chart sheet",
         "chart_first.xlsx",
         sheetOf(xlsx, "Data"),
         {{"A"}, {"1"}},
         {}},
        {"header rows, a group of rows, merged cells, a currency",
         "forms.ods",
         sheetOf(DataFileFormat::Ods, "Grouped"),
         {{"A", "B"}, {"1", "2"}, {"3", ""}, {"4", "5"}},
         {"s1", "s2", "s3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The variant with warnings is needed because it returns the ids and warnings beside the
        // worksheet.
        const ImportedWorksheet imported = importDataFileWithWarnings(fixture(c.file), c.options);
        EXPECT_EQ(body(imported.worksheet), c.body);
        EXPECT_EQ(idsOf(imported), c.ids);
        EXPECT_TRUE(imported.warnings.empty());
    }
}

// Whether a cell is acceptable depends on the role its column plays, so these cases go through the
// whole import. The same error #N/A is refused in different words as a group and as a subject, and
// TRUE is refused as a value though it may name a condition.
TEST(Spreadsheet, RefusesCellsThatAreNoValuesNamingThem) {
    struct Case {
        const char *file;
        DataFileOptions options;
        // The sheet name and the cell's address in letters and digits, in the same style for .xlsx
        // and .ods. Columns count from A and rows from 1, with the header row included.
        std::string place;
        std::string reason;
    };
    // For a repeated combination the message stands at the later cell and names the row of the
    // earlier one: in "LongTrials" the second value of p1 under "a" is in C4, and the text points
    // back to row 2.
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
        {"forms.ods", sheetOf(DataFileFormat::Ods, "Time"), "シート \"Time\" の A2",
         "日付か時刻 (PT00H01M30S) は値として読みません"},
        {"forms.ods", sheetOf(DataFileFormat::Ods, "Boolean"), "シート \"Boolean\" の A2",
         "真偽値 (TRUE) は数値ではありません"},
        // A formula without its result, or a formula's error, where a label, a group, a subject
        // or a key must be.
        {"formulas.xlsx", sheetOf(DataFileFormat::Xlsx, "FormulaLabel"),
         "シート \"FormulaLabel\" の B1", "数式の計算結果がファイルに保存されていません"},
        {"formulas.xlsx", withGroups(sheetOf(DataFileFormat::Xlsx, "ErrorGroup"), {"g"}),
         "シート \"ErrorGroup\" の B3", "数式のエラー (#N/A) は群の値として読みません"},
        {"formulas.xlsx", withGroups(sheetOf(DataFileFormat::Xlsx, "FormulaGroup"), {"g"}),
         "シート \"FormulaGroup\" の B2", "数式の計算結果がファイルに保存されていません"},
        {"formulas.xlsx", longSheet(DataFileFormat::Xlsx, "FormulaSubject", "id", "cond", "v"),
         "シート \"FormulaSubject\" の A2", "数式の計算結果がファイルに保存されていません"},
        {"formulas.xlsx", longSheet(DataFileFormat::Xlsx, "FormulaValue", "id", "cond", "v"),
         "シート \"FormulaValue\" の C2", "数式の計算結果がファイルに保存されていません"},
        {"formulas.xlsx", longSheet(DataFileFormat::Xlsx, "ErrorSubject", "id", "cond", "v"),
         "シート \"ErrorSubject\" の A3", "数式のエラー (#N/A) は被験者として読みません"},
        {"forms.ods", longSheet(DataFileFormat::Ods, "ErrorSubject", "id", "cond", "v"),
         "シート \"ErrorSubject\" の A3", "数式のエラー (#N/A) は被験者として読みません"},
        {"formulas.xlsx",
         longSheet(DataFileFormat::Xlsx, "ErrorGroupLong", "id", "cond", "v", {}, {"g"}),
         "シート \"ErrorGroupLong\" の B2", "数式のエラー (#N/A) は群の値として読みません"},
        {"formulas.xlsx",
         longSheet(DataFileFormat::Xlsx, "FormulaLevel", "id", "phase", "v", {"hour"}),
         "シート \"FormulaLevel\" の B2", "数式の計算結果がファイルに保存されていません"},
        // Trials: refused unless averaged, and averaged only when each is a number; the value
        // met first is named first.
        {"forms.xlsx", longSheet(DataFileFormat::Xlsx, "LongTrials", "id", "cond", "rt"),
         "シート \"LongTrials\" の C4",
         "被験者 \"p1\"、条件 \"a\" の値が 2 行目にもあります (同じ組み合わせの値は平均する指定の"
         "ときだけ読みます)"},
        {"formulas.xlsx",
         averaging(longSheet(DataFileFormat::Xlsx, "TrialBoolean", "id", "cond", "v")),
         "シート \"TrialBoolean\" の C3", "真偽値 (TRUE) は数値ではありません"},
        {"formulas.xlsx",
         averaging(longSheet(DataFileFormat::Xlsx, "TrialText", "id", "cond", "v")),
         "シート \"TrialText\" の C3", "\"not measured\" は数値ではありません"},
        {"formulas.xlsx",
         averaging(longSheet(DataFileFormat::Xlsx, "TrialDate", "id", "cond", "v")),
         "シート \"TrialDate\" の C2", "日付か時刻 (2024-01-15) は値として読みません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.sheet);
        const std::string path = fixture(c.file);
        // The expected text is built from the same path that was imported, then the place, then
        // the reason, so a changed prefix or separator fails every case at once.
        EXPECT_THROW_MSG(importDataFile(path, c.options), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.place + ": " +
                             c.reason);
    }
}

// Calls readSpreadsheet without arranging a worksheet, so these refusals come from the file
// itself: its parts, its XML, its sheet list or its cell references. No choice of columns or
// layout plays a role.
TEST(Spreadsheet, RefusesMissingSheetsAndDamagedOrHostileFiles) {
    struct Case {
        const char *file;
        DataFileFormat format;
        std::string sheet;
        // What follows the path in the message. It names a cell, a part of the archive or a sheet
        // where one is to blame, and a missing sheet is answered with the names the file does
        // have.
        std::string reason;
    };
    // Two references lie just past the limits of a sheet. XFE is column 24*676 + 6*26 + 5 = 16385,
    // one more than the 16384 allowed, and row 1048577 is one more than 2^20. In the row messages
    // the bracket tells the row read before, so "0 行目の次" means that no row came before it.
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
        {"damaged.xlsx", DataFileFormat::Xlsx, "Truncated",
         "xl/worksheets/sheet1.xml の XML が壊れています (1 行目: Premature end of document.)"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "ElementInValue",
         "xl/worksheets/sheet2.xml の XML が壊れています (1 行目: Expected character data.)"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "CellsOutOfOrder",
         "シートのセル番地 \"A1\" が正しくありません"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "BeyondColumns",
         "シートのセル番地 \"XFE1\" が正しくありません"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "NoRowNumber",
         "シートのセル番地 \"A\" が正しくありません"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "BeyondRows",
         "シートの行番号 \"1048577\" が正しくありません (0 行目の次)"},
        {"damaged.xlsx", DataFileFormat::Xlsx, "SharedIndexText",
         "シート \"SharedIndexText\" の A1: 共有文字列の番号 \"x\" が正しくありません"},
        {"lzma_part.xlsx", DataFileFormat::Xlsx, "",
         "xl/worksheets/sheet1.xml を展開できません (壊れているか暗号化されています)"},
        {"bad_checksum.xlsx", DataFileFormat::Xlsx, "",
         "xl/worksheets/sheet1.xml が壊れています (チェックサムが合いません)"},
        {"chart_first.xlsx", DataFileFormat::Xlsx, "", "シート \"Chart1\" は表ではありません"},
        {"chart_first.xlsx", DataFileFormat::Xlsx, "Orphan",
         "シート \"Orphan\" は表ではありません"},
        {"no_sheets.xlsx", DataFileFormat::Xlsx, "", "シートがありません"},
        {"no_tables.ods", DataFileFormat::Ods, "", "シートがありません"},
        {"forms.ods", DataFileFormat::Ods, "TooWide", "1 行目が 16384 列を超えます"},
        {"forms.ods", DataFileFormat::Ods, "TooManyRows", "表の行が多すぎます"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixture(c.file);
        // The sheet name goes to the reader as it stands in the case, so the same damaged file can
        // be used for several faults, each in its own sheet.
        EXPECT_THROW_MSG(readSpreadsheet(path, c.format, c.sheet), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.reason);
    }
}

TEST(Spreadsheet, StopsInflatingAtTheBudget) {
    // About 3 MiB of XML in a file of 5 kB; the directory's sizes are not what is counted.
    const std::string path = fixture("bomb.xlsx");
    // The braces fill only the first member of the limits, which is the budget for inflated bytes,
    // so that member has to stay first. 1 << 20 is the 1048576 that the message quotes. SIZE_MAX
    // is written out because the limits come after it in the argument list.
    EXPECT_THROW_MSG(readSpreadsheet(path, DataFileFormat::Xlsx, "", SIZE_MAX, {1 << 20}),
                     DataFileError,
                     "ファイル \"" + path +
                         "\" を読み込めません: 展開すると大きすぎます: 1048576 バイトを超えます "
                         "(zip 爆弾の疑い)");
    // The same file is read once the budget exceeds its contents, 4 MiB against about 3 MiB, which
    // shows that the refusal above came from the budget and not from damage.
    EXPECT_EQ(readSpreadsheet(path, DataFileFormat::Xlsx, "", SIZE_MAX, {4 << 20}).rowCount(), 1u);
}

TEST(Spreadsheet, RefusesMoreCellsThanTheLimitWhateverTheRepeats) {
    // The ods table: a header, a row given twice and one more, three cells each: twelve cells.
    SpreadsheetLimits limits;
    // Counted as written, with each repeat taken once, the table has 3 + 2 + 3 = 8 cells and would
    // pass this limit. Spread out it has 4 rows of 3, so the limit must be held against the
    // repeated cells.
    limits.maxCells = 8;
    const std::string path = fixture("cells.ods");
    EXPECT_THROW_MSG(
        readSpreadsheet(path, DataFileFormat::Ods, "Typical", SIZE_MAX, limits), DataFileError,
        "ファイル \"" + path + "\" を読み込めません: 表が大きすぎます: セルが 8 を超えます");
    // The limit is inclusive: exactly twelve cells are accepted. The empty rows at the end of the
    // sheet add nothing to the count.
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
        // Given rows are in UTF-8, whatever encoding the part itself uses.
        std::optional<Rows> expected; // nullopt: as read with the usual pieces
    };
    const auto xlsx = DataFileFormat::Xlsx;
    const auto ods = DataFileFormat::Ods;
    // The same kind of text comes in several encodings because a cut can fall inside a character.
    // In Shift_JIS the letters 表, 能 and ソ have 0x5C as their second byte, the byte of a backslash
    // in ASCII, so treating the bytes one by one would spoil them.
    const Case cases[] = {
        // References, CR LF, CDATA, comments, processing instructions, quotes and '>' in
        // attribute values, Unicode blanks around a number.
        {"cut_markup.xlsx", xlsx, "Markup",
         Rows{{"a&b<cAあ前\nx]]>y", "<c>&amp;]]>前後", "r1r2", "in\tline\n\n\ntext"},
              {"1.5", "2", "300", "4"}}},
        {"cut_markup.xlsx", xlsx, "Utf16", Rows{{"前&後 é"}}},
        {"cut_markup.xlsx", xlsx, "Utf16NoBom", Rows{{"前&後 é"}}},
        {"cut_markup.xlsx", xlsx, "ShiftJis", Rows{{"表示能力ソフト & 前"}}},
        {"encodings.xlsx", xlsx, "Bom", Rows{{"前 bom"}}},
        {"encodings.xlsx", xlsx, "NoDeclaration", Rows{{"前 none"}}},
        {"encodings.xlsx", xlsx, "Utf16Be", Rows{{"前 be"}}},
        {"encodings.xlsx", xlsx, "Instruction", Rows{{"前 pi"}}},
        {"encodings.xlsx", xlsx, "SingleQuotes", Rows{{"前 quotes"}}},
        {"encodings.xlsx", xlsx, "Utf16BeNoBom", Rows{{"前 be"}}},
        {"cut_markup.ods", ods, "Markup", Rows{{"a&b<x>c  d前あ\n\nsecond", "a>b>c", "2.5"}}},
        {"cells.xlsx", xlsx, "Typical", std::nullopt},
        {"cells.xlsx", xlsx, "DateLabels", std::nullopt},
        {"cells.ods", ods, "Typical", std::nullopt},
        {"typical_wide.xlsx", xlsx, "", std::nullopt},
        {"typical.ods", ods, "long", std::nullopt},
        {"obk_long.xlsx", xlsx, "", std::nullopt}, // a writer's sheet, read in many blocks
        {"bomb.xlsx", xlsx, "", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::string path = fixture(c.file);
        // Read with the default limits first; this result is the reference for every piece size
        // below.
        const Rows usual = gridTexts(readSpreadsheet(path, c.format, c.sheet), SIZE_MAX);
        // Comparing the cut readings with the usual one would miss a mistake that both share, so
        // the markup and encoding cases also fix the contents themselves.
        if (c.expected) {
            EXPECT_EQ(usual, *c.expected) << c.file << " " << c.sheet;
        }
        // 前 takes three bytes in UTF-8, so pieces of one or two bytes split it, and odd sizes also
        // split the two-byte units of UTF-16. The larger sizes move the cuts to other places in
        // the markup, with 16 and 17 falling on either side of a power of two.
        for (const std::size_t piece : {1, 2, 3, 7, 16, 17, 100}) {
            SCOPED_TRACE(std::string(c.file) + " " + c.sheet + ", pieces of " +
                         std::to_string(piece));
            SpreadsheetLimits limits;
            // Only the piece size changes, so a difference in the result can come from nothing but
            // where the cuts fall.
            limits.textPieceBytes = piece;
            EXPECT_EQ(
                gridTexts(readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits), SIZE_MAX),
                usual);
        }
    }

    const std::pair<const char *, DataFileFormat> refused[] = {
        {"bad_shared_index.xlsx", xlsx}, {"rows_out_of_order.xlsx", xlsx}, {"doctype.xlsx", xlsx},
        {"no_cached_value.xlsx", xlsx},  {"not_a_zip.xlsx", xlsx},         {"damaged.xlsx", xlsx},
        {"bad_checksum.xlsx", xlsx},
    };
    for (const auto &[file, format] : refused) {
        SCOPED_TRACE(file);
        const std::string path = fixture(file);
        // Reading and arranging are both inside the call, so a refusal from either step is caught.
        // The caught error is kept, because its words are the reference for the second run.
        const auto usual = thrownBy<DataFileError>(
            [&] { arrangeWorksheet(readSpreadsheet(path, format, ""), DataFileOptions{}); });
        // An assertion and not an expectation, since the error is dereferenced below. It leaves
        // the whole test, so the files after a failing one are not tried.
        ASSERT_TRUE(usual);
        SpreadsheetLimits limits;
        // One byte is the smallest piece, which puts a cut at every possible place.
        limits.textPieceBytes = 1;
        const auto cut = thrownBy<DataFileError>([&] {
            arrangeWorksheet(readSpreadsheet(path, format, "", SIZE_MAX, limits),
                             DataFileOptions{});
        });
        ASSERT_TRUE(cut);
        // Compares the characters and not the pointers. Both runs use the same path, so the
        // messages must agree in full, with any position in the XML they name: a cut must not
        // shift the line that is reported.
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
        // The shared string's message names no cell, because the text is too long in the shared
        // table itself, before it belongs to a cell.
        std::string reason;
        // Counted from zero, unlike the address in the message: B1 is row 0, column 1.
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
        // The order of the sizes makes the test work: cell limit 1 MiB, budget 2 MiB, text 3 MiB.
        // A reader that gathered the whole text before measuring it would run out of budget first
        // and fail with the words for too much inflated data, not those for a long cell.
        limits.maxInflatedBytes = 2 << 20;
        limits.maxCellBytes = 1 << 20;
        EXPECT_THROW_MSG(readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits), DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: " + c.reason);
        // The budget has to be above 3 MiB here, since the markup around the text is inflated too.
        limits.maxInflatedBytes = 4 << 20;
        // Exactly the length of the text, so this also checks that the limit is inclusive.
        limits.maxCellBytes = 3 << 20;
        const CellGrid grid = readSpreadsheet(path, c.format, c.sheet, SIZE_MAX, limits);
        // The size shows that the pieces were joined with nothing lost or doubled: 3 << 20 is
        // 3145728 bytes.
        EXPECT_EQ(grid.text(grid.row(c.row)[c.column]).size(), std::size_t{3} << 20);
    }
}

TEST(Spreadsheet, RefusesATextAsSoonAsAMarkOfItsParagraphPassesTheLimit) {
    // Each cell's text is 3 bytes, the third from a mark: refused at a limit of 2 as the mark is
    // read, read at 3.
    struct Case {
        const char *sheet;
        // The cell's full text, with its last tab, line break or space kept. For "Paragraphs" the
        // third byte is the line break that joins one paragraph to the next.
        const char *text;
    };
    const Case cases[] = {
        {"Tab", "ab\t"},        {"LineBreak", "ab\n"},  {"Space", "ab "},
        {"Paragraphs", "ab\n"}, {"StringValue", "abc"},
    };
    const std::string path = fixture("forms.ods");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        SpreadsheetLimits limits;
        // "ab" just fits, so only the one byte that the mark adds can cause the refusal. This
        // catches a mark that is appended without being measured.
        limits.maxCellBytes = 2;
        EXPECT_THROW_MSG(readSpreadsheet(path, DataFileFormat::Ods, c.sheet, SIZE_MAX, limits),
                         DataFileError,
                         "ファイル \"" + path + "\" を読み込めません: シート \"" + c.sheet +
                             "\" の A1: セルの文字が多すぎます");
        // One byte more and the same cell is read whole, so the limit counts the mark as a single
        // byte.
        limits.maxCellBytes = 3;
        EXPECT_EQ(
            gridTexts(readSpreadsheet(path, DataFileFormat::Ods, c.sheet, SIZE_MAX, limits), 1),
            (Rows{{c.text}}));
    }
}

TEST(Spreadsheet, LongSheetsAreProposedTheLongLayout) {
    // The guess over a sheet's number cells: a long table's columns, a wide one left wide.
    struct Case {
        const char *file;
        DataFileFormat format;
        const char *sheet;
        // Without a value the guess must decline, which leaves the sheet in the wide layout.
        std::optional<std::array<std::size_t, 3>> columns; // subject, condition, value
    };
    const Case cases[] = {
        {"typical_long.xlsx", DataFileFormat::Xlsx, "", std::array<std::size_t, 3>{1, 2, 3}},
        {"typical.ods", DataFileFormat::Ods, "long", std::array<std::size_t, 3>{1, 2, 3}},
        {"typical_wide.xlsx", DataFileFormat::Xlsx, "", std::nullopt},
        {"spreadsheet_chick_weight.ods", DataFileFormat::Ods, "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
        const std::optional<LongLayoutGuess> guess =
            guessLongLayout(readSpreadsheet(fixture(c.file), c.format, c.sheet), '.');
        // Once both are known to be present or absent together, the single test of the guess below
        // is enough for dereferencing the expected columns as well.
        ASSERT_EQ(guess.has_value(), c.columns.has_value());
        if (guess) {
            EXPECT_EQ((std::array<std::size_t, 3>{guess->subject, guess->condition, guess->value}),
                      *c.columns);
            // Both long sheets hold six subjects under three conditions, so the counts are written
            // here and not in the table. A long case of another size would need them as fields.
            EXPECT_EQ(guess->subjects, 6u);
            EXPECT_EQ(guess->conditions, 3u);
        }
    }
}

// The expected value is computed by Qt for each text, so the list can grow without results worked
// out by hand. It mixes blanks at the ends, texts of nothing but blanks, inner blanks that must
// stay, and letters of several bytes that must not lose one.
TEST(ZipParts, TrimsTheWhiteSpaceQtTrims) {
    // A cell's number is read without the blanks around it, as QString::trimmed removes them:
    // ASCII blanks and controls, and Unicode's separators, in UTF-8 of one to four bytes.
    const char *const texts[] = {
        "",         " \t\r\n1.5\v\f ",         "\u3000\u00A04\u2003", "\u00A0\u00A0", "\u524D 1",
        "1 \u524D", "\U0001F600 2 \U0001F600", "\u2028x\u2029",       "\u00E9",       "a\u0085",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // For example " \t\r\n1.5\v\f " gives "1.5". The result goes back to UTF-8 because
        // trimmedSpaces works on those bytes, while QString holds UTF-16.
        EXPECT_EQ(trimmedSpaces(text), QString::fromUtf8(text).trimmed().toStdString());
    }
}

} // namespace
} // namespace rmanova
