// Whole data files of every format and layout, from the fixtures: the same data gives the same
// worksheet file byte for byte; Shift-JIS, decimal commas, gaps and trials; a stop asked at any
// report of the progress; what is no regular file or too large; the preview.
#include "data_file/delimited_import.h"
#include "data_file/import.h"

#include "platform/file_error.h"

#include "support/expect_throw.h"
#include "support/scratch_folder.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/worksheet_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;
using test_support::ScratchFolder;

// The folder comes from a macro that the build has to define. An empty name gives the folder
// itself with a slash after it, which the refusal test uses as its path that is no file.
std::string fixture(const std::string &name) {
    return std::string(RMANOVA_DATA_FIXTURES) + "/" + name;
}

// Binary mode keeps line ends as they are on disk, which a comparison byte for byte needs. A file
// that does not open gives an empty string and no error, so callers assert that the result is not
// empty before they compare with it.
std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Literals here are UTF-8 while the imported worksheet holds its labels in Shift-JIS, so expected
// labels go through this before they are compared.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// Sets format, layout and sheet name; the other fields keep the defaults of DataFileOptions, and a
// test that needs columns, trials or a decimal separator sets them on the result.
DataFileOptions options(DataFileFormat format, DataLayout layout = DataLayout::Wide,
                        std::string sheet = "") {
    DataFileOptions o;
    o.format = format;
    o.layout = layout;
    o.sheet = std::move(sheet);
    return o;
}

// Imports each file, writes the worksheet back out with formatWorksheet and compares the text with
// typical.txt. The first case is that file itself, so it also shows that loading and writing again
// changes no byte.
TEST(ImportDataFile, EveryFormatAndLayoutGivesTheWorksheetFileOfTheSameData) {
    struct Case {
        const char *file;
        DataFileOptions options;
    };
    // The two long text and xlsx cases leave the columns for the import to find. This one names
    // them, two by their header and the value by its place, so that both ways of choosing are
    // used.
    DataFileOptions longOds = options(DataFileFormat::Ods, DataLayout::Long, "long");
    longOds.subject = {ColumnChoice::By::Name, "subject", 0};
    longOds.condition = {ColumnChoice::By::Name, "condition", 0};
    longOds.value = {ColumnChoice::By::Position, "", 3};
    const Case cases[] = {
        {"typical.txt", options(DataFileFormat::Worksheet)},
        {"typical_wide.csv", options(DataFileFormat::Csv)},
        {"typical_long.csv", options(DataFileFormat::Csv, DataLayout::Long)},
        {"typical_wide.tsv", options(DataFileFormat::Tsv)},
        {"typical_wide.xlsx", options(DataFileFormat::Xlsx)},
        {"typical_long.xlsx", options(DataFileFormat::Xlsx, DataLayout::Long)},
        {"typical.ods", options(DataFileFormat::Ods, DataLayout::Wide, "wide")},
        {"typical.ods", longOds},
    };
    const std::string expected = contents(fixture("typical.txt"));
    // Without this stop a missing fixture would leave an empty expected text, and the failures
    // below would point at the imports instead.
    ASSERT_FALSE(expected.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Worksheet sheet = importDataFile(fixture(c.file), c.options);
        EXPECT_EQ(formatWorksheet(sheet, "typical.txt"), expected);
        if (c.options.format == DataFileFormat::Csv || c.options.format == DataFileFormat::Tsv) {
            // The text files' own entry point, without the spreadsheet back end.
            EXPECT_EQ(formatWorksheet(importDelimitedTextFile(fixture(c.file), c.options).worksheet,
                                      "typical.txt"),
                      expected);
        }
    }
}

TEST(ImportDataFile, FilesThatRPandasAndSpreadsheetsWriteReadAsTheirWritersMeantThem) {
    // The same chicks' weights of 12 times, with ids, row numbers or neither before them
    // (make_fixtures.R, make_fixtures.py): each gives the worksheet of 12 conditions, and none
    // warns.
    struct Case {
        const char *file;
        DataFileOptions options;
        const char *labelStem; // R's reshape names the times weight.0, weight.2, ...
    };
    // The other long files here are read without any column named; pandas_melt_index.csv is read
    // with its three columns given by name.
    DataFileOptions longNamed = options(DataFileFormat::Csv, DataLayout::Long);
    longNamed.subject = {ColumnChoice::By::Name, "Chick", 0};
    longNamed.condition = {ColumnChoice::By::Name, "Time", 0};
    longNamed.value = {ColumnChoice::By::Name, "weight", 0};
    const DataFileOptions wide = options(DataFileFormat::Csv);
    const Case cases[] = {
        {"r_pivot_wider.csv", wide, ""},
        {"r_pivot_wider_row_names.csv", wide, ""},
        {"r_reshape.csv", wide, "weight."},
        {"r_reshape_row_names.csv", wide, "weight."},
        {"r_conditions_row_names.csv", wide, ""},
        {"r_conditions.csv", wide, ""},
        {"r_long.csv", options(DataFileFormat::Csv, DataLayout::Long), ""},
        {"pandas_pivot.csv", wide, ""},
        {"pandas_pivot_no_index.csv", wide, ""},
        {"pandas_pivot_reset_index.csv", wide, ""},
        {"pandas_melt.csv", options(DataFileFormat::Csv, DataLayout::Long), ""},
        {"pandas_melt_index.csv", longNamed, ""},
        {"spreadsheet_chick_weight.xlsx", options(DataFileFormat::Xlsx), ""},
        {"spreadsheet_chick_weight.ods", options(DataFileFormat::Ods), ""},
    };
    // The expected worksheet is loaded straight from a worksheet file, not through importDataFile,
    // so the comparison does not rest on the entry point under test. Initialise comes before the
    // load.
    Worksheet expected;
    expected.Initialise();
    loadWorksheet(expected, fixture("chick_weight.txt"));
    // Checks the fixture before anything is compared with it: 12 conditions make 13 columns, and
    // 45 chicks make 47 rows, as the sheet has one column and two rows more than its data.
    ASSERT_EQ(expected.ColCount(), 13);
    ASSERT_EQ(expected.RowCount(), 47);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ImportedWorksheet imported = importDataFileWithWarnings(fixture(c.file), c.options);
        // A fresh copy for each file, so that one file's stem does not stay on the labels of the
        // next. Row 0 holds the labels: with the stem "weight." the label "0" becomes "weight.0",
        // while the values below stay as they are.
        Rows rows = body(expected);
        for (std::string &label : rows[0]) {
            label = c.labelStem + label;
        }
        EXPECT_EQ(body(imported.worksheet), rows);
        EXPECT_TRUE(imported.warnings.empty());
    }
}

TEST(ImportDataFile, AFactorialDesignReadsAlikeFromLongAndWideFilesOfEveryFormat) {
    // afex's obk.long as R writes it long and wide (make_fixtures.R) and as a spreadsheet holds
    // it (make_fixtures.py): 16 subjects in unequal groups of treatment x gender, under 3 phases
    // x 5 hours. Each gives R's worksheet file of it, labels "pre_1", ..., and the groups; the
    // long files the phases and hours too.
    DataFileOptions longCsv = options(DataFileFormat::Csv, DataLayout::Long);
    // Two condition columns make one condition together: phase "pre" and hour "1" give the label
    // "pre_1", and 3 phases x 5 hours give 15 conditions.
    longCsv.subject = {ColumnChoice::By::Name, "id", 0};
    longCsv.condition = {ColumnChoice::By::Name, "phase", 0};
    longCsv.moreConditions = {{ColumnChoice::By::Name, "hour", 0}};
    longCsv.value = {ColumnChoice::By::Name, "value", 0};
    // The second group column is asked for as "3" by NameOrPosition. No header has that name, so
    // it is taken as a place, and the design expected below reports it as "gender" with the number
    // 3.
    longCsv.between = {{ColumnChoice::By::Name, "treatment", 0},
                       {ColumnChoice::By::NameOrPosition, "3", 0}};
    // The copies are taken after longCsv has its columns, so a column added to longCsv later than
    // this line would be missing from the xlsx case.
    DataFileOptions longXlsx = longCsv;
    longXlsx.format = DataFileFormat::Xlsx;
    DataFileOptions wideCsv = options(DataFileFormat::Csv);
    // A wide file has its conditions across the header, so the group columns are what has to be
    // named, to keep them from being read as conditions.
    wideCsv.between = longCsv.between;
    DataFileOptions wideOds = wideCsv;
    wideOds.format = DataFileFormat::Ods;

    // The last list of a factor has one index into its levels for each of the 16 subjects:
    // treatment has 5 of "control", 4 of "A" and 7 of "B". The levels stand in the order in which
    // the subjects first show them, not sorted, which would put "A" before "control".
    const std::vector<FileBetweenFactor> groups = {
        {"treatment", 2, {"control", "A", "B"}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}},
        {"gender", 3, {"M", "F"}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1}}};
    const std::vector<FileWithinFactor> phaseByHour = {{"phase", 5, {"pre", "post", "fup"}},
                                                       {"hour", 6, {"1", "2", "3", "4", "5"}}};
    struct Case {
        const char *file;
        DataFileOptions options;
        FileDesign design;
    };
    // The wide files expect no within factors: labels such as "pre_1" are kept whole and not split
    // back into phase and hour.
    const Case cases[] = {
        {"r_obk_long.csv", longCsv, {phaseByHour, groups}},
        {"obk_long.xlsx", longXlsx, {phaseByHour, groups}},
        {"r_obk_wide.csv", wideCsv, {{}, groups}},
        {"obk_wide.ods", wideOds, {{}, groups}},
    };
    const std::string expected = contents(fixture("r_obk.txt"));
    ASSERT_FALSE(expected.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ImportedWorksheet imported = importDataFileWithWarnings(fixture(c.file), c.options);
        EXPECT_EQ(formatWorksheet(imported.worksheet, "r_obk.txt"), expected);
        EXPECT_EQ(imported.design, c.design);
        EXPECT_TRUE(imported.warnings.empty());
    }
}

TEST(ImportDataFile, StopsWhenItsProgressSaysSoAndHearsOfTheEnd) {
    struct Case {
        const char *file;
        DataFileOptions options;
    };
    const Case cases[] = {
        {"typical.txt", options(DataFileFormat::Worksheet)},
        {"typical_wide.csv", options(DataFileFormat::Csv)},
        {"typical_long.csv", options(DataFileFormat::Csv, DataLayout::Long)},
        {"typical_wide.xlsx", options(DataFileFormat::Xlsx)},
        {"typical.ods", options(DataFileFormat::Ods, DataLayout::Wide, "wide")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<double> heard;
        // Keeps the shares in the order they arrive and answers true, which lets the import go on.
        const Progress going = [&heard](double done) {
            heard.push_back(done);
            return true;
        };
        const Worksheet sheet = importDataFile(fixture(c.file), c.options, going);
        EXPECT_EQ(body(sheet), body(importDataFile(fixture(c.file), c.options)));
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), 0.0);
        EXPECT_EQ(heard.back(), 1.0);
        // is_sorted accepts equal neighbours, so a share may be told twice, as in 0, 0.5, 0.5, 1,
        // but may not fall back.
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        EXPECT_THROW(importDataFile(fixture(c.file), c.options, [](double) { return false; }),
                     Cancelled);
    }
}

// A first run counts the reports, then the import is run once more for each of them. This relies
// on the same file and options giving the same number of reports in each run; with fewer, the last
// turns would end without Cancelled.
TEST(ImportDataFile, StopsAtWhicheverReportItsProgressAnswersNo) {
    // Every report of a whole import, the first to the last, answered no in turn: the import
    // stops there with Cancelled and tells nothing more.
    struct Case {
        const char *file;
        DataFileOptions options;
    };
    DataFileOptions obk = options(DataFileFormat::Xlsx, DataLayout::Long);
    obk.subject = {ColumnChoice::By::Name, "id", 0};
    obk.condition = {ColumnChoice::By::Name, "phase", 0};
    obk.moreConditions = {{ColumnChoice::By::Name, "hour", 0}};
    obk.value = {ColumnChoice::By::Name, "value", 0};
    obk.between = {{ColumnChoice::By::Name, "treatment", 0}};
    const Case cases[] = {
        {"chick_weight.txt", options(DataFileFormat::Worksheet)},
        {"r_long.csv", options(DataFileFormat::Csv, DataLayout::Long)},
        {"r_pivot_wider.csv", options(DataFileFormat::Csv)},
        {"obk_long.xlsx", obk},
        {"spreadsheet_chick_weight.ods", options(DataFileFormat::Ods)},
    };
    for (const Case &c : cases) {
        std::size_t reports = 0;
        importDataFile(fixture(c.file), c.options, [&reports](double) {
            ++reports;
            return true;
        });
        // Two is the least that can tell both the start and the end. It also keeps the loop below
        // from passing without a single turn.
        ASSERT_GE(reports, 2u) << c.file;
        for (std::size_t no = 1; no <= reports; ++no) {
            SCOPED_TRACE(std::string(c.file) + ", report " + std::to_string(no) + " of " +
                         std::to_string(reports));
            std::size_t heard = 0;
            // The count goes up before it is compared: with no = 3 the answers are yes, yes, no. A
            // report after the refusal would raise heard to 4 and fail the check below.
            EXPECT_THROW(importDataFile(fixture(c.file), c.options,
                                        [&heard, no](double) { return ++heard < no; }),
                         Cancelled);
            EXPECT_EQ(heard, no);
        }
    }
}

TEST(ImportDataFile, ReadsShiftJisAndDecimalCommas) {
    const Worksheet sjisSheet =
        importDataFile(fixture("shift_jis.csv"), options(DataFileFormat::Csv));
    EXPECT_EQ(body(sjisSheet), (Rows{{sjis("条件Ａ"), sjis("ｶﾅ \"半角\""), sjis("波～ダッシュ")},
                                     {"1", "2", "5"},
                                     {"2", "4", "5"},
                                     {"3", "3", "9"}}));

    // The fields are parted by semicolons, so a comma inside one is a decimal comma. By default
    // "1,5" enters the worksheet as "1.5"; with ',' as the decimal separator it stays "1,5".
    const Worksheet comma =
        importDataFile(fixture("decimal_comma.csv"), options(DataFileFormat::Csv));
    EXPECT_EQ(body(comma), (Rows{{"A", "B"}, {"1.5", "2"}, {"2", "4.25"}, {"3", "3"}}));
    DataFileOptions commaSheet = options(DataFileFormat::Csv);
    commaSheet.decimalSeparator = ',';
    EXPECT_EQ(body(importDataFile(fixture("decimal_comma.csv"), commaSheet)),
              (Rows{{"A", "B"}, {"1,5", "2"}, {"2", "4,25"}, {"3", "3"}}));
}

TEST(ImportDataFile, LongDataWithGapsAndTrials) {
    DataFileOptions o = options(DataFileFormat::Csv, DataLayout::Long);
    const std::string path = fixture("long_gaps_trials.csv");
    // By default a second value for the same subject and condition is refused, and the message
    // names both lines, 9 and 7. The same options are then used again with only the trials changed
    // to Mean, where gaps stay as empty cells.
    EXPECT_THROW_MSG(importDataFile(path, o), DataFileError,
                     "ファイル \"" + path +
                         "\" を読み込めません: 9 行目 3 列目: 被験者 \"s3\"、条件 \"c1\" の値が 7 "
                         "行目にもあります (同じ組み合わせの値は平均する指定のときだけ読みます)");
    o.trials = TrialHandling::Mean;
    EXPECT_EQ(body(importDataFile(path, o)),
              (Rows{{"c1", "c2", "c3"}, {"1", "", "3"}, {"4", "5", ""}, {"4", "2", "6"}}));
}

TEST(ImportDataFile, RefusesFilesItCannotRead) {
    struct Case {
        const char *name;
        std::string path;
        DataFileOptions options;
        std::string reason;
    };
    // The format in the options decides how a file is read, not its name: the .xlsx opened as .ods
    // passes as a zip and fails on the missing content.xml.
    const Case cases[] = {
        {"missing", fixture("none.csv"), options(DataFileFormat::Csv),
         "を開けません: No such file or directory"},
        {"a folder", fixture(""), options(DataFileFormat::Xlsx), "を開けません: Is a directory"},
        {"not a zip", fixture("not_a_zip.xlsx"), options(DataFileFormat::Xlsx),
         "を読み込めません: zip 形式のファイルではありません (.xlsx と .ods は zip 形式です)"},
        {"an .xlsx read as .ods", fixture("typical_wide.xlsx"), options(DataFileFormat::Ods),
         "を読み込めません: 中に content.xml がありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches by std::exception because the message is what counts here, whichever type
        // carries it. ADD_FAILURE records an import that did not throw, and the loop goes on to
        // the next case.
        try {
            importDataFile(c.path, c.options);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(std::string(e.what()), "ファイル \"" + c.path + "\" " + c.reason);
        }
    }
}

TEST(ImportDataFile, RefusesWhatIsNoRegularFileOrTooLargeBeforeReadingIt) {
    // A pipe could block or never end, and a file past the worksheet file's limit is refused
    // by its size (a sparse file: nothing of it is read). Text files are refused alike.
    const ScratchFolder folder;
    // Nothing opens the pipes for writing, so an import that opened one for plain reading would
    // hang here instead of failing.
    ASSERT_EQ(::mkfifo(folder.file("pipe.xlsx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.file("pipe.csv").c_str(), 0600), 0);
    const std::string huge = folder.write("huge.ods", "");
    const std::string hugeText = folder.write("huge.csv", "");
    // resize_file needs a file that exists, hence the empty ones written first. One byte past the
    // limit, 1073741824 + 1, is the 1073741825 in the message and the smallest size that must be
    // refused.
    std::filesystem::resize_file(huge, kMaxWorksheetFileBytes + 1);
    std::filesystem::resize_file(hugeText, kMaxWorksheetFileBytes + 1);
    const std::string tooLarge = "を読み込めません: ファイルが大きすぎます: 1073741825 バイト "
                                 "(上限 1073741824 バイト)";
    struct Case {
        std::string path;
        DataFileFormat format;
        std::string reason;
    };
    const Case cases[] = {
        {folder.file("none.xlsx"), DataFileFormat::Xlsx, "を開けません: No such file or directory"},
        {folder.file("pipe.xlsx"), DataFileFormat::Xlsx,
         "を開けません: 通常のファイルではありません"},
        {folder.file("pipe.csv"), DataFileFormat::Csv,
         "を開けません: 通常のファイルではありません"},
        {huge, DataFileFormat::Ods, tooLarge},
        {hugeText, DataFileFormat::Csv, tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // This local name hides the options() helper inside the loop, so the format is set by
        // hand.
        DataFileOptions options;
        options.format = c.format;
        EXPECT_THROW_MSG(importDataFile(c.path, options), FileError,
                         "ファイル \"" + c.path + "\" " + c.reason);
    }
}

TEST(PreviewDataFile, GivesTheFirstRowsAndWhatWasFound) {
    // The row limit counts the header, so 2 gives the header and one record. Cells come as the
    // file has them: the ID column is still there and "1,5" keeps its comma, unlike in the
    // imported worksheet.
    const DataFilePreview text =
        previewDataFile(fixture("decimal_comma.csv"), options(DataFileFormat::Csv), 2);
    EXPECT_EQ(text.rows, (Rows{{"ID", "A", "B"}, {"1", "1,5", "2"}}));
    EXPECT_EQ(text.delimiter, ';');
    EXPECT_EQ(text.encoding, TextEncoding::Utf8);

    const DataFilePreview sjisText =
        previewDataFile(fixture("shift_jis.csv"), options(DataFileFormat::Csv), 1);
    // The preview gives its text in UTF-8 even for a Shift-JIS file, so these literals are
    // compared without sjis().
    EXPECT_EQ(sjisText.rows, (Rows{{"番号", "条件Ａ", "ｶﾅ \"半角\"", "波～ダッシュ"}}));
    EXPECT_EQ(sjisText.encoding, TextEncoding::ShiftJis);

    // With no sheet named, the rows come from the first sheet, while sheets lists the names of
    // both, so that a caller can offer the choice.
    const DataFilePreview sheet =
        previewDataFile(fixture("typical_wide.xlsx"), options(DataFileFormat::Xlsx), 2);
    EXPECT_EQ(sheet.rows, (Rows{{"被験者", "前", "中", "後"}, {"s01", "1", "2", "5"}}));
    EXPECT_EQ(sheet.sheets, (std::vector<std::string>{"データ", "空"}));

    const DataFilePreview table =
        previewDataFile(fixture("typical.ods"), options(DataFileFormat::Ods), 2);
    EXPECT_EQ(table.rows, (Rows{{"被験者", "前", "中", "後"}, {"s01", "1", "2", "5"}}));
    EXPECT_EQ(table.sheets, (std::vector<std::string>{"wide", "long"}));

    // A row the table repeats is cut where the rows asked for end.
    const DataFilePreview repeated =
        previewDataFile(fixture("cells.ods"), options(DataFileFormat::Ods), 2);
    EXPECT_EQ(repeated.rows, (Rows{{"前", "中  間", "後"}, {"1", "1", "0.5"}}));
}

TEST(PreviewDataFile, TakesNoWorksheetFileForADataFile) {
    // The worksheet file holds no table of cells: loaded by importDataFile only.
    const std::string path = fixture("typical.txt");
    const DataFileOptions worksheet = options(DataFileFormat::Worksheet);
    // The file itself is good, as the first import test loads it. The format in the options is
    // what is refused, hence invalid_argument, an error of the caller, and not a file error.
    EXPECT_THROW(readDataFile(path, worksheet), std::invalid_argument);
    EXPECT_THROW(previewDataFile(path, worksheet, 2), std::invalid_argument);
}

} // namespace
} // namespace rmanova
