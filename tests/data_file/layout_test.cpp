// Arranging a file's table into the worksheet, wide and long, from CSV text: which column holds
// the subjects, how long data is reshaped, how values and labels are converted, and what is
// refused with the cell named.
#include "data_file/delimited_fields.h"
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/long_regular.h"
#include "data_file/long_text.h"
#include "worksheet_file/worksheet_file.h"

#include "data_file/data_file_words.h"
#include "support/bilingual_check.h"
#include "support/expect_throw.h"
#include "text/shift_jis.h"
#include "worksheet/captions.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;

// A worksheet with its captions and current cell, and the subjects' ids where the reading gives
// them, or the message of the failure that stopped it.
struct Outcome {
    // Indexed by row and then column, the reverse of Worksheet::Cells(column, row). The caption
    // row and caption column are included, so a reading that built its captions differently would
    // compare as unequal too.
    std::vector<std::vector<std::string>> cells;
    GridRect selection{};
    std::vector<std::string> ids;
    std::string failure;
    // Compares all four fields. A reading that fails leaves cells, selection and ids at their
    // defaults, so two failures are equal exactly when their messages are, and a failure never
    // equals a worksheet that was read.
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// These overloads let outcomeOf() take a reading that returns a bare Worksheet as well as one that
// returns an ImportedWorksheet. A bare Worksheet carries no ids, so its idsOf() is empty.
const Worksheet &worksheetOf(const Worksheet &sheet) { return sheet; }
const Worksheet &worksheetOf(const ImportedWorksheet &imported) { return imported.worksheet; }
std::vector<std::string> idsOf(const Worksheet &) { return {}; }
std::vector<std::string> idsOf(const ImportedWorksheet &imported) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < imported.subjectIds.size(); ++i) {
        ids.emplace_back(imported.subjectIds[i]);
    }
    return ids;
}

// Runs one reading and turns its result or its failure into plain data that can be compared. Only
// DataFileError counts as an outcome. Another exception passes through and fails the test, so a
// fault inside a reading cannot be mistaken for a refusal of the input.
template <typename Read> Outcome outcomeOf(Read read) {
    Outcome outcome;
    try {
        // The result needs a name here: worksheetOf() returns a reference to its argument or to a
        // member of it, which would dangle if read() were passed to it as a temporary.
        const auto result = read();
        const Worksheet &sheet = worksheetOf(result);
        outcome.ids = idsOf(result);
        for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
            std::vector<std::string> &row = outcome.cells.emplace_back();
            for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
                row.emplace_back(sheet.Cells(c, r));
            }
        }
        outcome.selection = sheet.Selection();
    } catch (const DataFileError &e) {
        outcome.failure = e.what();
    }
    return outcome;
}

// The worksheet the layouts arrange from the grid of `csv`. In long layout the text is also read
// straight from its bytes, in one part and in two, its records in as many partitions as its size
// calls for and in eight, and must give the same worksheet or the same message.
Worksheet arrange(std::string_view csv, const DataFileOptions &options) {
    DataFileOptions detecting = options;
    // Only the copy given to the detection has its format set. The readings below get the caller's
    // options unchanged, together with the one format found here, so the grid and the byte
    // readings cannot differ over the separator.
    detecting.format = DataFileFormat::Csv;
    const DelimitedTextFormat format = detectDelimitedTextFormat(csv, detecting, "t.csv");
    // The reference reading. It is a lambda because it runs twice in long layout: once inside
    // outcomeOf(), where a failure becomes data to compare with, and once at the end, where a
    // failure has to reach the caller.
    const auto byGrid = [&] {
        return arrangeWithWarnings(readDelimitedText(csv, format, "t.csv"), options);
    };
    if (options.layout == DataLayout::Long) {
        const Outcome expected = outcomeOf(byGrid);
        // The first threshold is the real one, which the small texts of most cases do not reach,
        // so they are read in one part. A threshold of 1 byte has even those texts read in two.
        for (const std::size_t twoParts : {kBytesForTwoParts, std::size_t{1}}) {
            // No value leaves the number of partitions to the size of the text. 3 bits give 2 to
            // the power of 3, that is 8 partitions, even for a handful of records. With the two
            // thresholds this makes four readings of each long text.
            for (const std::optional<unsigned> partitionBits :
                 {std::optional<unsigned>(), std::optional(3U)}) {
                SCOPED_TRACE(std::string(twoParts == 1 ? "straight from the bytes, in two parts"
                                                       : "straight from the bytes") +
                             (partitionBits ? ", in 8 partitions" : ""));
                // An EXPECT and not an ASSERT, so that the other readings are still compared after
                // one differs. The traces above tell which of the four it was.
                EXPECT_EQ(outcomeOf([&] {
                              return long_text_detail::readLongText(csv, format, "t.csv", options,
                                                                    twoParts, kMaxWorksheetCells,
                                                                    partitionBits);
                          }),
                          expected);
            }
        }
    }
    // Not wrapped in outcomeOf(), so a DataFileError leaves arrange() and the tests can check its
    // message with EXPECT_THROW_MSG. By then the other readings have already been compared with
    // the same failure.
    return byGrid().worksheet;
}

// The subjects' ids the layouts give for `csv`, checked as arrange() checks the worksheet.
std::vector<std::string> arrangedIds(std::string_view csv, const DataFileOptions &options) {
    // Called for its checks alone. The Worksheet it returns has no ids, so the text is arranged
    // once more below to get the ImportedWorksheet that carries them.
    arrange(csv, options);
    DataFileOptions detecting = options;
    detecting.format = DataFileFormat::Csv;
    const DelimitedTextFormat format = detectDelimitedTextFormat(csv, detecting, "t.csv");
    return idsOf(arrangeWithWarnings(readDelimitedText(csv, format, "t.csv"), options));
}

// The text may be a header's name or a column's place counted from 1. With the header A,B,C,
// named("2") chooses column B, as no header reads "2". ColumnChoice::By::Name is the stricter
// form, which takes a number as a name only.
ColumnChoice named(std::string name) {
    return {ColumnChoice::By::NameOrPosition, std::move(name), 0};
}

DataFileOptions longLayout() {
    DataFileOptions options;
    options.layout = DataLayout::Long;
    return options;
}

// The worksheet holds its labels as Shift-JIS bytes while this source is UTF-8, so expected labels
// in Japanese pass through here. Latin letters and digits have the same bytes in both and are
// written directly in the cases.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

TEST(WideLayout, BuildsAWorksheetWithItsCaptions) {
    const Worksheet sheet = arrange("前,B\n1,2\n3,4\n", {});
    // Two conditions and two subjects make 3 columns and 4 rows: column 0 and row 0 hold captions,
    // row 1 the labels, and the subjects start in row 2. The expectations on sizes in the tests
    // below add the same 1 and 2.
    ASSERT_EQ(sheet.ColCount(), 3);
    ASSERT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.Cells(0, 0), "");
    EXPECT_EQ(sheet.Cells(0, 1), kLabelRowCaption);
    EXPECT_EQ(sheet.Cells(2, 0), conditionCaption(2));
    // The second subject sits in row 3, and the caption expected there is subjectCaption(3), so
    // the argument is the row and not the subject's number. For conditions the two agree, as
    // column 2 holds condition 2.
    EXPECT_EQ(sheet.Cells(0, 3), subjectCaption(3));
    EXPECT_EQ(body(sheet), (Rows{{sjis("前"), "B"}, {"1", "2"}, {"3", "4"}}));
    // The current cell after an import is the first label, directly right of and below the
    // captions.
    EXPECT_EQ(sheet.Selection(), (GridRect{1, 1, 1, 1}));
}

TEST(WideLayout, FindsTheSubjectColumnAndTheTable) {
    struct Case {
        const char *name;
        std::string csv;
        ColumnChoice subject;
        Rows body;
    };
    // A default-constructed choice leaves it to the layout whether column 1 holds ids. The cases
    // with this choice therefore test the decision itself, and the others test that an explicit
    // choice overrides it.
    const ColumnChoice automatic;
    // A column taken as ids disappears from the body, which is how the cases show the decision. A
    // blank id loses no subject: P01, blank, P03 still gives three rows. Of the blanks, " 1 "
    // keeps its spaces as a value, while a lone tab becomes an empty cell. A row such as "3,,"
    // stays with a gap, but ",," goes, as does a column that is empty in every row.
    const Case cases[] = {
        {"a header like an id's",
         "Subject_ID,A,B\n7,1,2\n8,3,4\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"a Japanese one", "被験者番号,A\n1,1\n2,3\n", automatic, {{"A"}, {"1"}, {"3"}}},
        {"a header with a dash", "Participant-ID,A\n7,1\n8,3\n", automatic, {{"A"}, {"1"}, {"3"}}},
        {"an empty header (a written index)",
         ",A,B\n0,1,2\n1,3,4\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"codes that are not numbers",
         "code,A\nP01,1\n,2\nP03,3\n",
         automatic,
         {{"A"}, {"1"}, {"2"}, {"3"}}},
        {"numbers under a label are data",
         "A,B\n1,2\n3,4\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"chosen by name",
         "A,who,B\n1,x,2\n3,y,4\n",
         named("who"),
         {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
        {"chosen by position", "A,B,C\n1,2,3\n", named("2"), {{"A", "C"}, {"1", "3"}}},
        {"none", "id,A\n1,2\n", {ColumnChoice::By::None, "", 0}, {{"id", "A"}, {"1", "2"}}},
        {"a single column is never the ids", "id\n1\n", automatic, {{"id"}, {"1"}}},
        {"empty rows and trailing empty columns go",
         ",,\nA,B,\n\n1,2,\n,,\n3,,\n,,\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", ""}}},
        {"blank values are empty cells", "A,B\n 1 ,\t\n", automatic, {{"A", "B"}, {" 1 ", ""}}},
        {"values beyond the last header are a condition without a label",
         "A,B,\n1,2,3\n4,5,6\n",
         automatic,
         {{"A", "B", ""}, {"1", "2", "3"}, {"4", "5", "6"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileOptions options;
        options.subject = c.subject;
        EXPECT_EQ(body(arrange(c.csv, options)), c.body);
    }
}

TEST(WideLayout, DecidesColumnOneByTheRuleAndWarnsWhereDataCountsLikeIds) {
    // The rule's cases in its order (wide_layout.cpp), with the files that meet them.
    struct Case {
        const char *name;
        std::string csv;
        ColumnChoice subject;
        Rows body;
        std::string warning; // empty: none
    };
    const ColumnChoice automatic;
    // Says outright that the table has no subject column. This also silences the warning, since
    // the question the warning raises has then been answered.
    const ColumnChoice none{ColumnChoice::By::None, "", 0};
    // The whole sentence is compared, so the column's place, its label, the range of the count and
    // the suggested options are all fixed by the test. A change of wording has to be made here as
    // well.
    const std::string counts = "1 列目 \"前\" は値が 1 から 3 までの連番で、被験者の番号かもしれ"
                               "ませんが、条件として読みました (被験者の番号なら --subject 前、条件"
                               "なら --no-subject を指定してください)";
    // The headers and the values decide together. Chick over 1, 2, 4 beside the headers 0 and 2 is
    // ids, but with 1, 1 it is data, as ids do not repeat. Under labels that are all words, 512,
    // 498 is data without a comment, while 1, 2, 3 is data with a warning. The suggested option
    // names the column where that is unambiguous and otherwise gives its place. For "it's" the
    // place 1 would meet a column named "1", so the name is quoted for a shell instead.
    const Case cases[] = {
        {"a word over numeric times, distinct integers: pandas' pivot",
         "Chick,0,2\n1,42,51\n2,40,49\n4,43,39\n",
         automatic,
         {{"0", "2"}, {"42", "51"}, {"40", "49"}, {"43", "39"}},
         ""},
        {"ids in no order",
         "Chick,0,2.5\n10,1,2\n2,3,4\n7,5,6\n",
         automatic,
         {{"0", "2.5"}, {"1", "2"}, {"3", "4"}, {"5", "6"}},
         ""},
        {"a word over one stem and numbers: R's reshape",
         "Chick,weight.0,weight.2.5\n1,42,51\n3,40,49\n",
         automatic,
         {{"weight.0", "weight.2.5"}, {"42", "51"}, {"40", "49"}},
         ""},
        {"a repeated integer is data",
         "Chick,0,2\n1,42,51\n1,40,49\n",
         automatic,
         {{"Chick", "0", "2"}, {"1", "42", "51"}, {"1", "40", "49"}},
         ""},
        {"decimals are data",
         "x,0,2\n1.5,42,51\n2.5,40,49\n",
         automatic,
         {{"x", "0", "2"}, {"1.5", "42", "51"}, {"2.5", "40", "49"}},
         ""},
        {"a number over numbers is data: pandas' to_csv without the index",
         "0,2\n42,51\n40,49\n",
         automatic,
         {{"0", "2"}, {"42", "51"}, {"40", "49"}},
         ""},
        {"a stem the first header shares is data",
         "w.pre,w.1,w.2\n5,1,2\n9,3,4\n",
         automatic,
         {{"w.pre", "w.1", "w.2"}, {"5", "1", "2"}, {"9", "3", "4"}},
         ""},
        {"reaction times under labels, some repeated, are never ids",
         "前,中,後\n512,530,498\n498,512,530\n512,598,587\n",
         automatic,
         {{sjis("前"), sjis("中"), sjis("後")},
          {"512", "530", "498"},
          {"498", "512", "530"},
          {"512", "598", "587"}},
         ""},
        {"distinct reaction times under labels are data too",
         "前,中\n512,530\n498,512\n",
         automatic,
         {{sjis("前"), sjis("中")}, {"512", "530"}, {"498", "512"}},
         ""},
        {"data counting 1 to n under labels: read as data, with a warning",
         "前,中,後\n1,5,3\n2,4,4\n3,6,2\n",
         automatic,
         {{sjis("前"), sjis("中"), sjis("後")}, {"1", "5", "3"}, {"2", "4", "4"}, {"3", "6", "2"}},
         counts},
        {"counting from 0, under a name that must be quoted",
         "first cond,中\n0,5\n1,4\n",
         automatic,
         {{"first cond", sjis("中")}, {"0", "5"}, {"1", "4"}},
         "1 列目 \"first cond\" は値が 0 から 1 までの連番で、被験者の番号かもしれませんが、条件"
         "として読みました (被験者の番号なら --subject 1、条件なら --no-subject を指定してくだ"
         "さい)"},
        {"quoted where a column's name is the place",
         "it's,1,x\n0,5,6\n1,4,7\n",
         automatic,
         {{"it's", "1", "x"}, {"0", "5", "6"}, {"1", "4", "7"}},
         "1 列目 \"it's\" は値が 0 から 1 までの連番で、被験者の番号かもしれませんが、条件として"
         "読みました (被験者の番号なら --subject 'it'\\''s'、条件なら --no-subject を指定してくだ"
         "さい)"},
        {"a plain word of capitals and marks is suggested as it is",
         "Pre_1.a,中\n1,5\n2,4\n",
         automatic,
         {{"Pre_1.a", sjis("中")}, {"1", "5"}, {"2", "4"}},
         "1 列目 \"Pre_1.a\" は値が 1 から 2 までの連番で、被験者の番号かもしれませんが、条件として"
         "読みました (被験者の番号なら --subject Pre_1.a、条件なら --no-subject を指定してくださ"
         "い)"},
        {"a name an option would take for one: its place",
         "-x,中\n1,5\n2,4\n",
         automatic,
         {{"-x", sjis("中")}, {"1", "5"}, {"2", "4"}},
         "1 列目 \"-x\" は値が 1 から 2 までの連番で、被験者の番号かもしれませんが、条件として読み"
         "ました (被験者の番号なら --subject 1、条件なら --no-subject を指定してください)"},
        {"a name two columns have: its place",
         "x,x\n1,5\n2,4\n",
         automatic,
         {{"x", "x"}, {"1", "5"}, {"2", "4"}},
         "1 列目 \"x\" は値が 1 から 2 までの連番で、被験者の番号かもしれませんが、条件として読み"
         "ました (被験者の番号なら --subject 1、条件なら --no-subject を指定してください)"},
        {"a long name: its place, the name cut in the message",
         "reaction_time_of_the_first_block_in_msecs,中\n1,5\n2,4\n",
         automatic,
         {{"reaction_time_of_the_first_block_in_msecs", sjis("中")}, {"1", "5"}, {"2", "4"}},
         "1 列目 \"reaction_time_of_the_first_block_in_msec…\" は値が 1 から 2 までの"
         "連番で、被験者の番号かもしれませんが、条件として読みました (被験者の番号なら "
         "--subject 1、条件なら --no-subject を指定してください)"},
        {"a single subject is no count",
         "前,中\n1,5\n",
         automatic,
         {{sjis("前"), sjis("中")}, {"1", "5"}},
         ""},
        {"chosen, the count is the ids",
         "前,中,後\n1,5,3\n2,4,4\n3,6,2\n",
         named("前"),
         {{sjis("中"), sjis("後")}, {"5", "3"}, {"4", "4"}, {"6", "2"}},
         ""},
        {"chosen none, it is data without a warning",
         "前,中,後\n1,5,3\n2,4,4\n3,6,2\n",
         none,
         {{sjis("前"), sjis("中"), sjis("後")}, {"1", "5", "3"}, {"2", "4", "4"}, {"3", "6", "2"}},
         ""},
        {"none keeps pandas' index as data",
         "Chick,0,2\n1,42,51\n2,40,49\n",
         none,
         {{"Chick", "0", "2"}, {"1", "42", "51"}, {"2", "40", "49"}},
         ""},
        {"R's row names before ids of its own",
         "\"\",\"Chick\",\"0\",\"2\"\n\"1\",\"1\",42,51\n\"2\",\"3\",40,49\n",
         automatic,
         {{"0", "2"}, {"42", "51"}, {"40", "49"}},
         ""},
        {"row numbers with gaps before an id header: pandas' index after a filter",
         ",subject,A,B\n0,s1,1,2\n3,s2,3,4\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         ""},
        {"row numbers before data are the only ids",
         ",A,B\n1,1,2\n2,3,4\n",
         automatic,
         {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         ""},
        {"an empty header over texts that do not increase is the only ids",
         ",Chick,0\nb,1,5\na,2,6\n",
         automatic,
         {{"Chick", "0"}, {"1", "5"}, {"2", "6"}},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileOptions options;
        options.subject = c.subject;
        // Calls the layouts directly, because arrange() returns only the worksheet and the
        // warnings would be lost.
        const ImportedWorksheet imported = arrangeWithWarnings(
            readDelimitedText(c.csv, detectDelimitedTextFormat(c.csv, options, "t.csv"), "t.csv"),
            options);
        EXPECT_EQ(body(imported.worksheet), c.body);
        if (c.warning.empty()) {
            EXPECT_TRUE(imported.warnings.empty());
        } else {
            // An ASSERT, because the lines below index the first warning. Exactly one is expected:
            // a second, for another column or a repeat, is an error too.
            ASSERT_EQ(imported.warnings.size(), 1u);
            EXPECT_EQ(imported.warnings[0].kind, DataFileWarning::Kind::MaybeSubjectIds);
            // The column is counted from 1, as in the text of the message and in the option it
            // suggests.
            EXPECT_EQ(imported.warnings[0].column, 1u);
            EXPECT_EQ(imported.warnings[0].text, c.warning);
        }
    }
}

TEST(WideLayout, KeepsValuesTheWorksheetReadsAndRewritesTheOthers) {
    struct Case {
        const char *name;
        std::string csv;
        char sheetSeparator;
        Rows body;
    };
    // A value is rewritten only where the sheet's separator differs from the one the file uses.
    // For a point sheet "1,5" becomes "1.5", and "1,25E2" becomes "125", so the number is
    // formatted anew and not just given another separator. "1.50" and "-2e3" stay as typed, with
    // their trailing zero and exponent.
    const Case cases[] = {
        {"points as written",
         "A,B,C\n1.50,-2e3,.5\n",
         '.',
         {{"A", "B", "C"}, {"1.50", "-2e3", ".5"}}},
        {"decimal commas for a point",
         "A;B\n1,5;2\n0,1;1,25E2\n",
         '.',
         {{"A", "B"}, {"1.5", "2"}, {"0.1", "125"}}},
        {"decimal commas kept for a comma", "A;B\n1,5;2.25\n", ',', {{"A", "B"}, {"1,5", "2,25"}}},
        {"a comma file never has decimal commas",
         "A,B\n\"1,5\",2\n",
         ',',
         {{"A", "B"}, {"1,5", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileOptions options;
        // This is the separator the worksheet reads, not the file's. The file's own is settled by
        // the detection inside arrange().
        options.decimalSeparator = c.sheetSeparator;
        EXPECT_EQ(body(arrange(c.csv, options)), c.body);
    }
}

TEST(WideLayout, RefusesBadInputNamingTheCell) {
    struct Case {
        const char *name;
        std::string csv;
        std::string message;
    };
    // The common start of every message. Keeping it apart leaves in each case only what tells it
    // from the others, the place and the reason.
    const std::string file = "ファイル \"t.csv\" を読み込めません: ";
    // Rows and columns count from 1 and the header is row 1. A row of the wrong length is reported
    // at the first field that is missing or too many: "4,5" under three headers names column 3,
    // and so does "1,2,3" under two. For a duplicate id the later row is the place and the earlier
    // one is mentioned, here 4 and 2.
    const Case cases[] = {
        {"empty", "", file + "ファイルが空です"},
        {"only empty lines", "\r\n,,\r\n", file + "ファイルが空です"},
        {"a header only", "A,B\r\n", file + "データの行がありません (見出しの行だけです)"},
        {"too few fields", "A,B,C\n1,2,3\n4,5\n",
         file + "3 行目 3 列目: フィールドが 2 個あります (見出しの行は 3 個)"},
        {"too many fields", "A,B\n1,2,3\n",
         file + "2 行目 3 列目: フィールドが 3 個あります (見出しの行は 2 個)"},
        {"not a number", "A,B\n1,2\n3,abc\n", file + "3 行目 2 列目: \"abc\" は数値ではありません"},
        {"a text among numbers in column 1 is no subject id", "A,B\n1,2\nx,4\n",
         file + "3 行目 1 列目: \"x\" は数値ではありません"},
        {"a duplicate subject", "id,A\ns1,1\ns2,2\ns1,3\n",
         file + "4 行目 1 列目: 被験者 \"s1\" が 2 行目にもあります"},
        {"a label with no Shift-JIS form", "A,caf\xC3\xA9\n1,2\n",
         file + "1 行目 2 列目: ラベルの文字 U+00E9 (\xC3\xA9) は Shift-JIS にありません"},
        {"a Hangul label", "A,\xED\x95\x9C\n1,2\n",
         file + "1 行目 2 列目: ラベルの文字 U+D55C (\xED\x95\x9C) は Shift-JIS にありません"},
        {"a label with an emoji", "A,ok\xF0\x9F\x98\x80\n1,2\n",
         file + "1 行目 2 列目: ラベルの文字 U+1F600 (\xF0\x9F\x98\x80) は Shift-JIS にありません"},
        {"a label with a line break", "A,\"B\nC\"\n1,2\n",
         file + "1 行目 2 列目: ラベルに改行か Ctrl-Z があります"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(arrange(c.csv, {}), DataFileError, c.message);
    }
}

TEST(WideLayout, FillsALargeTableInTwoHalvesAsInOne) {
    // 40,000 subjects of two conditions: past the size from which two threads fill the values.
    // Texts longer than a cell holds inline come from both halves (rewritten decimal commas
    // with 17 digits), and a bad value in each half: the first in reading order is named.
    constexpr int kSubjects = 40'000;
    // Column A counts from 1 to 40,000 under a label, so it is read as a condition and its values
    // can be checked in sheet column 1. The warning this causes is dropped by arrange().
    std::string csv = "A;B\n";
    for (int s = 1; s <= kSubjects; ++s) {
        // The remainder 7 occurs at 7, 1007 and so on up to 39,007, which spreads 40 long values
        // evenly over the subjects and so over both halves.
        csv += std::to_string(s) + ";" + (s % 1000 == 7 ? "0,30000000000000004" : "2,5") + "\n";
    }
    const Worksheet sheet = arrange(csv, {});
    ASSERT_EQ(sheet.RowCount(), kSubjects + 2);
    // The two subjects around the middle would show a value lost or written twice where the halves
    // meet. 1007 and 39,007 are long values from the first and the second half, and the ends catch
    // a range that is one short.
    for (const int s : {1, 7, 1007, kSubjects / 2, kSubjects / 2 + 1, 39'007, kSubjects}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sheet.Cells(1, s + 1), std::to_string(s));
        EXPECT_EQ(sheet.Cells(2, s + 1), s % 1000 == 7 ? "0.30000000000000004" : "2.5");
    }

    const auto line = [](int s) { return std::to_string(s + 1); };
    std::string bad = csv;
    bad.replace(bad.find("\n30000;"), 8, "\n30000x;");
    EXPECT_THROW_MSG(arrange(bad, {}), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: " + line(30000) +
                         " 行目 1 列目: \"30000x\" は数値ではありません");
    // The text now has bad values for subjects 5 and 30,000. The one in the first half has to be
    // named even if the other half meets its own first. The line break in the search text keeps it
    // from matching the end of a longer number such as 15.
    bad.replace(bad.find("\n5;"), 3, "\n5x;");
    EXPECT_THROW_MSG(arrange(bad, {}), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: " + line(5) +
                         " 行目 1 列目: \"5x\" は数値ではありません");
}

TEST(WideLayout, FillsOneSubjectOfManyConditions) {
    // A row past the size from which two threads fill the values, of one subject: not halved.
    constexpr int kConditions = 30'000;
    std::string header;
    std::string values;
    for (int c = 1; c <= kConditions; ++c) {
        header += (c == 1 ? "t" : ",t") + std::to_string(c);
        // The first value is 1.5, which is no integer, so column 1 stays a condition and the sheet
        // has one column more than there are conditions.
        values += (c == 1 ? "" : ",") + std::to_string(c % 7) + ".5";
    }
    const Worksheet sheet = arrange(header + "\n" + values + "\n", {});
    // Three rows are the captions, the labels and the single subject. A split by subjects would
    // leave one half with nothing to do, so this size has to work without one.
    ASSERT_EQ(sheet.ColCount(), kConditions + 1);
    ASSERT_EQ(sheet.RowCount(), 3);
    for (const int c : {1, 2, kConditions / 2, kConditions}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet.Cells(c, 1), "t" + std::to_string(c));
        EXPECT_EQ(sheet.Cells(c, 2), std::to_string(c % 7) + ".5");
    }
}

// s2 never has c3; s3 has two trials of c1 (3 and 5); s1's c2 is blank.
constexpr std::string_view kGaps = "id,cond,rt,note\n"
                                   "s1,c1,1,x\n"
                                   "s1,c2,,missing\n"
                                   "s1,c3,3,x\n"
                                   "s2,c2,5,x\n"
                                   "s2,c1,4,x\n"
                                   "s3,c1,3,first\n"
                                   "s3,c3,6,x\n"
                                   "s3,c1,5,second\n"
                                   "s3,c2,2,x\n";

TEST(LongLayout, ReshapesToOneRowPerSubject) {
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        Rows body;
    };
    DataFileOptions mean = longLayout();
    mean.trials = TrialHandling::Mean;
    DataFileOptions sorted = longLayout();
    sorted.conditionOrder = ConditionOrder::Sorted;
    DataFileOptions byName = longLayout();
    byName.subject = named("who");
    byName.condition = named("when");
    // No header reads "4", so it is taken as a place. The file has a column v full of zeros in
    // front, and the expected values 1 and 2 prove that the fourth column was read instead.
    byName.value = named("4");
    DataFileOptions byQuotedName = longLayout();
    byQuotedName.subject = named("sub \"id\"");
    // Traced for the averaged trials: s3 has 3 and 5 under c1, which gives 4, while s1's blank c2
    // and s2's missing c3 are both empty cells. Sorting is numeric only when every condition is a
    // number: 1e1x turns 10, 9 into the text order 10, 1e1x, 9. Equal numbers fall back to their
    // texts, so 1 comes before 1.0. In the long keys participant-1 and participant-10 differ in
    // nothing but their length and must stay two subjects.
    const Case cases[] = {
        {"in order of first appearance, gaps empty",
         "s,c,v\na,x,1\nb,y,2\na,y,3\nc,x,4\n",
         longLayout(),
         {{"x", "y"}, {"1", "3"}, {"", "2"}, {"4", ""}}},
        {"trials averaged",
         std::string(kGaps),
         mean,
         {{"c1", "c2", "c3"}, {"1", "", "3"}, {"4", "5", ""}, {"4", "2", "6"}}},
        {"a mean is the double's shortest text",
         "s,c,v\na,x,1\na,x,2\na,x,2\n",
         mean,
         {{"x"}, {"1.6666666666666667"}}},
        {"sorted as texts unless all are numbers",
         "s,c,v\na,10,1\na,9,2\na,1e1x,3\n",
         sorted,
         {{"10", "1e1x", "9"}, {"1", "3", "2"}}},
        {"sorted as numbers",
         "s,c,v\na,10,1\na,9,2\na,-1,3\n",
         sorted,
         {{"-1", "9", "10"}, {"3", "2", "1"}}},
        {"columns by name and position",
         "v,who,when,value\n0,a,x,1\n0,a,y,2\n",
         byName,
         {{"x", "y"}, {"1", "2"}}},
        {"decimal commas", "s;c;v\na;x;1,5\n", longLayout(), {{"x"}, {"1.5"}}},
        {"a header with doubled quotes after another field",
         "s,\"c \"\"x\"\"\",v\na,x,1\nb,x,2\n",
         longLayout(),
         {{"x"}, {"1"}, {"2"}}},
        {"columns after the value, in rows read quickly",
         "s,c,v,note,rater\na,x,1,ok,r1\na,y,2,ok,r1\nb,x,3,ok,r2\nb,y,4,ok,r2\nc,x,5,ok,r2\n"
         "c,y,6,ok,r2\n",
         longLayout(),
         {{"x", "y"}, {"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"sorted, numbers equal as numbers by their texts",
         "s,c,v\na,2,1\na,1.0,2\na,1,3\n",
         sorted,
         {{"1", "1.0", "2"}, {"3", "2", "1"}}},
        {"keys alike in their first 8 bytes, in blocks by subject",
         "s,c,v\nparticipant-1,condition-A,1\nparticipant-1,condition-B,2\n"
         "participant-10,condition-A,3\nparticipant-10,condition-B,4\n",
         longLayout(),
         {{"condition-A", "condition-B"}, {"1", "2"}, {"3", "4"}}},
        {"keys alike in their first 8 bytes, in blocks by condition",
         "s,c,v\nparticipant-1,condition-A,1\nparticipant-10,condition-A,2\n"
         "participant-1,condition-B,3\nparticipant-10,condition-B,4\n",
         longLayout(),
         {{"condition-A", "condition-B"}, {"1", "3"}, {"2", "4"}}},
        {"a header with doubled quotes, chosen by its text",
         "\"sub \"\"id\"\"\",c,v\na,x,1\nb,x,2\n",
         byQuotedName,
         {{"x"}, {"1"}, {"2"}}},
        {"keys alike in their first 8 bytes",
         "s,c,v\nparticipant-1,condition-A,1\nparticipant-2,condition-A,2\n"
         "participant-1,condition-B,3\nparticipant-10,condition-A,4\n",
         longLayout(),
         {{"condition-A", "condition-B"}, {"1", "3"}, {"2", ""}, {"4", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // arrange() has compared the readings from the bytes with the grid by now. This line
        // checks the grid's own result against values written by hand, so a mistake shared by all
        // the readings is found as well.
        EXPECT_EQ(body(arrange(c.csv, c.options)), c.body);
    }
}

TEST(Layouts, GiveTheSubjectsIdsAsTheFileWritesThem) {
    // One per subject in the worksheet's order; a blank id is none, and a table without a
    // subject column has none. Each long case is read by every reading (arrange).
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        std::vector<std::string> ids;
    };
    DataFileOptions noSubject;
    // Switches the id column off although the header "id" would be recognised, so the list has to
    // come back empty and not filled with 1 and 3.
    noSubject.subject.by = ColumnChoice::By::None;
    // A subject without an id keeps its place as an empty string, as in s01, "", s03, so the
    // position in the list still matches the subject's row. Where row numbers stand before real
    // ids, the ids p1 and p2 are given. Quoted ids arrive without their quotes and with doubled
    // quotes made single.
    const Case cases[] = {
        {"wide, an id column", "被験者,前,後\ns01,1,2\n  ,3,4\ns03,5,6\n", {}, {"s01", "", "s03"}},
        {"wide, numbered subjects", "Chick,0,2\n7,40,45\n3,41,50\n", {}, {"7", "3"}},
        {"wide, row numbers before the ids", ",id,A,B\n1,p1,3,4\n2,p2,5,6\n", {}, {"p1", "p2"}},
        {"wide, codes, the first blank", "code,前\n,1\nP02,2\n", {}, {"", "P02"}},
        {"wide, no id column", "前,後\n1.5,2\n3,4.5\n", {}, {}},
        {"wide, none chosen", "id,前\n1,2\n3,4\n", noSubject, {}},
        {"long, by subject", "s,c,v\nb,x,1\nb,y,2\na,x,3\na,y,4\n", longLayout(), {"b", "a"}},
        {"long, by condition", "s,c,v\np,x,1\nq,x,2\np,y,3\nq,y,4\n", longLayout(), {"p", "q"}},
        {"long, in no order", "s,c,v\na,x,1\nb,y,2\na,y,3\nc,x,4\n", longLayout(), {"a", "b", "c"}},
        {"long, quoted", "s,c,v\n\"a,1\",x,1\n\"b\"\"2\",x,2\n", longLayout(), {"a,1", "b\"2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(arrangedIds(c.csv, c.options), c.ids);
    }
}

TEST(LongLayout, RefusesBadInputNamingTheCell) {
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        std::string message;
    };
    const std::string file = "ファイル \"t.csv\" を読み込めません: ";
    DataFileOptions missing = longLayout();
    missing.value = named("score");
    DataFileOptions beyond = longLayout();
    beyond.value = named("9");
    DataFileOptions twice = longLayout();
    // Column 1 already holds the subjects, so choosing it for the values gives one column two
    // roles. The message lists the three places in the order subject, condition, value: 1, 2, 1.
    twice.value = named("1");
    DataFileOptions byNames = longLayout();
    byNames.subject = named("who");
    byNames.condition = named("when");
    byNames.value = named("v");
    const Case cases[] = {
        {"trials refused by default", std::string(kGaps), longLayout(),
         file + "9 行目 3 列目: 被験者 \"s3\"、条件 \"c1\" の値が 7 行目にもあります (同じ組み合わ"
                "せの値は平均する指定のときだけ読みます)"},
        {"a column not named in the header", "s,c,v\na,x,1\n", missing,
         file + "見出しの行に値の列 \"score\" がありません"},
        {"a position beyond the columns", "s,c,v\na,x,1\n", beyond,
         file + "値の列 9 がありません (列は 3 個)"},
        {"one column for two roles", "s,c,v\na,x,1\n", twice,
         file + "被験者、条件、値には別々の列を選んでください (1 列目、2 列目、1 列目)"},
        {"a row too short", "s,c,v\na,x,1\nb,y\n", longLayout(),
         file + "3 行目 3 列目: フィールドが 2 個しかありません (3 列目まで読みます)"},
        {"not a number", "s,c,v\na,x,1\nb,y,n/a\n", longLayout(),
         file + "3 行目 3 列目: \"n/a\" は数値ではありません"},
        {"a header only", "s,c,v\n", longLayout(), file + "条件の列がありません"},
        {"several trials: the first in the file's order, whichever partition it is in",
         "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\ne,x,5\ne,x,6\nd,x,7\nc,x,8\nb,x,9\na,x,0\n",
         longLayout(),
         file + "7 行目 3 列目: 被験者 \"e\"、条件 \"x\" の値が 6 行目にもあります (同じ組み合わ"
                "せの値は平均する指定のときだけ読みます)"},
        {"a row too short for columns in another order, rows after it",
         "v,who,when\n1,a,x\n2,b\n3,c,x\n4,d,x\n5,e,x\n6,f,x\n7,g,x\n", byNames,
         file + "3 行目 3 列目: フィールドが 2 個しかありません (3 列目まで読みます)"},
        {"a row too short, rows after it", "s,c,v\na,x\nb,x,2\nc,x,3\nd,x,4\ne,x,5\nf,x,6\n",
         longLayout(),
         file + "2 行目 3 列目: フィールドが 2 個しかありません (3 列目まで読みます)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(arrange(c.csv, c.options), DataFileError, c.message);
    }
}

TEST(Layouts, RefuseAChoiceOfColumnsThatNamesNoOneColumn) {
    // A name two columns have, a place before the first, one column for two roles, a name no
    // column has (a place only where the choice may be one; a long one cut in the message).
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        std::string message;
    };
    // These failures concern the header and not a cell, so the messages carry no row. They name
    // the role of the column, for example the value column, and the name or place that was asked
    // for.
    const std::string file = "ファイル \"t.csv\" を読み込めません: ";
    DataFileOptions wideTwice;
    wideTwice.subject = named("x");
    DataFileOptions longTwice = longLayout();
    longTwice.value = named("v");
    DataFileOptions beforeFirst = longLayout();
    beforeFirst.condition = named("0");
    // The name has 41 characters. The message shows the first 40 and an ellipsis, which keeps a
    // pasted sentence from filling the message.
    DataFileOptions longName = longLayout();
    longName.value = named("reaction time of the first block in msecs");
    DataFileOptions conditionIsValue = longLayout();
    conditionIsValue.condition = named("v");
    DataFileOptions nameOnly = longLayout();
    // By::Name forbids reading the text as a place. The table has a third column, yet the choice
    // must fail, while named("3") would have found it.
    nameOnly.value = {ColumnChoice::By::Name, "3", 0};
    DataFileOptions noNumber = longLayout();
    // The whole text has to be a number to count as a place. Reading only its leading digit would
    // quietly choose column 3.
    noNumber.value = named("3rd");
    const Case cases[] = {
        {"wide, a subject column's name twice", "x,A,x\n1,2,3\n", wideTwice,
         file + "被験者の列 \"x\" が 2 つあります (1 列目と 3 列目)"},
        {"long, a value column's name twice", "s,c,v,v\na,x,1,2\n", longTwice,
         file + "値の列 \"v\" が 2 つあります (3 列目と 4 列目)"},
        {"long, a place before the first", "s,c,v\na,x,1\n", beforeFirst,
         file + "条件の列 0 がありません (列は 3 個)"},
        {"long, a long name no column has", "s,c,v\na,x,1\n", longName,
         file + "見出しの行に値の列 \"reaction time of the first block in msec…\" がありません"},
        {"long, one column for the condition and the value", "s,c,v\na,x,1\n", conditionIsValue,
         file + "被験者、条件、値には別々の列を選んでください (1 列目、3 列目、3 列目)"},
        {"long, a name that is only a name is no place", "s,c,v\na,x,1\n", nameOnly,
         file + "見出しの行に値の列 \"3\" がありません"},
        {"long, a name that starts as a place", "s,c,v\na,x,1\n", noNumber,
         file + "見出しの行に値の列 \"3rd\" がありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(arrange(c.csv, c.options), DataFileError, c.message);
    }
}

TEST(LongLayout, RefusesAWorksheetBeyondTheCapacityBeforeBuildingIt) {
    // 10,001 subjects, each under a condition of its own: 10,002 x 10,003 cells, past the load
    // capacity, from a file of a hundred kilobytes.
    std::string csv = "s,c,v\n";
    // Only 10,001 values go into a table whose size is the product of subjects and conditions.
    // 10,002 x 10,003 is 100,050,006, just 50,006 cells above the limit, so a check that forgot
    // the captions and labels would pass 10,001 x 10,001 by a different margin and print another
    // number.
    for (int i = 0; i <= 10'000; ++i) {
        csv += std::to_string(i) + "," + std::to_string(i) + ",1\n";
    }
    EXPECT_THROW_MSG(arrange(csv, longLayout()), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 表が大きすぎます: 10001 条件 × 10001 "
                     "被験者で 100050006 セル (上限 100000000 セル)");
}

// The hard part is the split. The line end after the middle may lie inside a quoted field, and
// cutting there would turn one record into two. In the case with 13 line breaks in a subject the
// middle, byte 17 of 34, falls among them. In the case with 40 blank lines at the end the middle
// comes after the last row, so the second part holds no record at all.
TEST(LongText, ReadsTheSameInTwoPartsAsTheGrid) {
    // Each text is read in two parts split after the line end past its middle; arrange()
    // checks both readings against the grid's.
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        std::string failure; // empty: read
    };
    const std::string file = "ファイル \"t.csv\" を読み込めません: ";
    DataFileOptions mean = longLayout();
    mean.trials = TrialHandling::Mean;
    DataFileOptions sorted = longLayout();
    sorted.conditionOrder = ConditionOrder::Sorted;
    DataFileOptions missing = longLayout();
    missing.value = named("score");
    const Case cases[] = {
        {"subjects and conditions continued and new in the second part",
         "s,c,v\na,x,1\nb,x,2\na,y,3\nb,y,4\nc,z,5\na,z,6\nd,x,7\n", longLayout(), ""},
        {"quoted keys with doubled quotes in both parts",
         "s,c,v\n\"a\"\"1\",\"x\"\"\",1\nb,x,2\n\"a\"\"1\",y,3\n\"b\",\"x\"\"\",4\n\"c\"\"\","
         "\"z\"\"\",5\n",
         sorted, ""},
        {"blank lines and empty records at the split", "s,c,v\na,x,1\n\n,,\n\r\n,,\nb,x,2\n\n",
         longLayout(), ""},
        {"CR line ends: no split", "s,c,v\ra,x,1\rb,x,2\ra,y,3\rb,y,4\r", longLayout(), ""},
        {"the middle inside a quoted field with line breaks",
         "s,c,v\n\"a\n\n\n\n\n\n\n\n\n\n\n\n\nb\",x,1\nc,x,2\n", longLayout(), ""},
        {"trials across the parts, refused", "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\na,x,5\n",
         longLayout(),
         file + "6 行目 3 列目: 被験者 \"a\"、条件 \"x\" の値が 2 行目にもあります (同じ組み合わせ"
                "の値は平均する指定のときだけ読みます)"},
        {"trials across the parts, averaged", "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\na,x,6\n", mean,
         ""},
        {"trials averaged, the first not a number", "s,c,v\na,x,abc\nb,x,2\nc,x,3\nd,x,4\na,x,6\n",
         mean, file + "2 行目 3 列目: \"abc\" は数値ではありません"},
        {"trials averaged, the second not a number", "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\na,x,ab\n",
         mean, file + "6 行目 3 列目: \"ab\" は数値ではありません"},
        {"not a number after line breaks inside quotes and a blank line",
         "s,c,v\n\"a\nb\",x,1\n\nb,x,2\nc,x,zz\nd,x,4\n", longLayout(),
         file + "6 行目 3 列目: \"zz\" は数値ではありません"},
        {"a value with doubled quotes in the second part",
         "s,c,v\na,x,1\nb,x,2\nc,x,3\n\nd,x,\"4\"\"\"\n", longLayout(),
         file + "6 行目 3 列目: \"4\"\" は数値ではありません"},
        {"a short row in the second part before a trial in the first",
         "s,c,v\na,x,1\na,x,2\nb,x,3\nc,x\n", longLayout(),
         file + "5 行目 3 列目: フィールドが 2 個しかありません (3 列目まで読みます)"},
        {"an unclosed quote in the second part before a short row in the first",
         "s,c,v\na,x\nb,x,2\nc,x,3\nd,x,\"4\n", longLayout(),
         file + "5 行目 3 列目: 引用符 \" が閉じられていません"},
        {"an unclosed quote after a missing column", "s,c,v\na,x,1\nb,x,2\nc,x,3\n\"d,x,4\n",
         missing, file + "5 行目 1 列目: 引用符 \" が閉じられていません"},
        {"a missing column", "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\n", missing,
         file + "見出しの行に値の列 \"score\" がありません"},
        {"empty records only", "\n,,\n\n,\n", longLayout(), file + "ファイルが空です"},
        {"a value with doubled quotes, longer than a slot holds, in the second part",
         "s,c,v\na,x,1\nb,y,2\na,y,3\nb,x,\"12\"\"345678\"\n", longLayout(),
         file + "5 行目 3 列目: \"12\"345678\" は数値ではありません"},
        {"a note with doubled quotes in a column not read",
         "s,c,v,note\na,x,1,\"say \"\"hi\"\"\"\nb,x,2,\"\"\"\"\n", longLayout(), ""},
        {"empty and blank values early, in no order",
         "s,c,v\na,x,\nb,y, \na,y,1\nc,x, 3\nb,x,2\nc,y,4\nd,x,5\nd,y,6\n", longLayout(), ""},
        {"empty and blank values in blocks, in both parts",
         "s,c,v\na,x,\na,y, \nb,x, 3\nb,y,4\nc,x,5\nc,y,6\nd,x,\nd,y, \ne,x, 9\ne,y,10\nf,x,11\n"
         "f,y,12\n",
         longLayout(), ""},
        {"blank lines after rows in blocks",
         "s,c,v\na,x,1\na,y,2\nb,x,3\nb,y,4\n" + std::string(40, '\n'), longLayout(), ""},
        {"CR line ends, rows in blocks",
         "s,c,v\ra,x,1\ra,y,2\rb,x,3\rb,y,4\rc,x,5\rc,y,6\rd,x,7\rd,y,8\r", longLayout(), ""},
        {"a record of empty fields before rows in blocks",
         "s,c,v\n,,\na,x,1\nb,x,2\nc,x,3\nd,x,4\ne,x,5\n", longLayout(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure.empty()) {
            // Only the absence of a failure is asked for here. That the cells are right is checked
            // inside arrange(), which compares each reading from the bytes with the grid.
            EXPECT_NO_THROW(arrange(c.csv, c.options));
        } else {
            EXPECT_THROW_MSG(arrange(c.csv, c.options), DataFileError, c.failure);
        }
    }
}

TEST(LongText, ReadsALargeTextByTwoThreadsAsTheGrid) {
    // 30,000 subjects under three conditions, condition by condition: well past the size read in
    // two parts. The second half holds a trial, named with its line.
    std::string csv = "subject,condition,value\r\n";
    // The condition is the outer loop, so every subject returns twice, 30,000 rows apart. The
    // second part therefore meets mostly subjects the first part also has, and the two must be
    // joined into one row each.
    for (int c = 1; c <= 3; ++c) {
        for (int s = 1; s <= 30'000; ++s) {
            csv += "participant-" + std::to_string(s) + ",c" + std::to_string(c) + "," +
                   std::to_string(s % 97) + "." + std::to_string(c) + "\r\n";
        }
    }
    // Guards the point of the test: if the threshold were raised above the size of this text, the
    // test would still pass while reading it in one part. The same check stands in the other large
    // tests.
    ASSERT_GT(csv.size(), kBytesForTwoParts);
    const Worksheet sheet = arrange(csv, longLayout());
    ASSERT_EQ(sheet.RowCount(), 30'002);
    EXPECT_EQ(sheet.Cells(3, 1), "c3");
    EXPECT_EQ(sheet.Cells(3, 30'001), std::to_string(30'000 % 97) + ".3");

    csv += "participant-77,c2,1\r\n"; // line 90,002
    EXPECT_THROW_MSG(arrange(csv, longLayout()), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 90002 行目 3 列目: 被験者 "
                     "\"participant-77\"、条件 \"c2\" の値が 30078 行目にもあります (同じ組み合わ"
                     "せの値は平均する指定のときだけ読みます)");
}

TEST(LongText, ReadsALargeTextInNoOrderByPartitionsAsTheGrid) {
    // 20,000 subjects under four conditions, every row in a place of no pattern, past the size
    // read in two parts and the records that one partition takes; then with trials and a value
    // that is no number, where the one met first in the file's order is named, whichever
    // partition its subject falls in.
    std::vector<std::string> rows;
    for (int s = 1; s <= 20'000; ++s) {
        for (int c = 1; c <= 4; ++c) {
            rows.push_back("subject-" + std::to_string(s) + ",c" + std::to_string(c) + "," +
                           std::to_string(s % 101) + "." + std::to_string(c));
        }
    }
    // The fixed seed makes the order repeatable with one library. The standard does not fix how
    // std::shuffle uses the generator, so another library may give another order. That is why the
    // expectations below are derived from the shuffled rows and not written as constants.
    std::mt19937 random(20270103);
    std::shuffle(rows.begin(), rows.end(), random);
    const auto csvOf = [](const std::vector<std::string> &lines) {
        std::string csv = "subject,condition,value\n";
        for (const std::string &line : lines) {
            csv += line + "\n";
        }
        return csv;
    };
    const std::string csv = csvOf(rows);
    ASSERT_GT(csv.size(), kBytesForTwoParts);
    // Makes sure the records need more than one partition when the size decides. Without it a
    // larger constant would leave the partitions untested here.
    ASSERT_GT(rows.size(), 2 * kRecordsPerPartition);
    const Worksheet sheet = arrange(csv, longLayout());
    ASSERT_EQ(sheet.RowCount(), 20'002);
    // The condition and the subject of the first row come first.
    const std::size_t comma = rows[0].find(',');
    const std::size_t secondComma = rows[0].find(',', comma + 1);
    // Subjects and conditions are numbered by first appearance, so whatever row the shuffle put
    // first fills the first label and the first value. Its fields are cut out at the two commas,
    // as no field is quoted.
    EXPECT_EQ(sheet.Cells(1, 1), rows[0].substr(comma + 1, secondComma - comma - 1));
    EXPECT_EQ(sheet.Cells(1, 2), rows[0].substr(secondComma + 1));

    // Row 40,002 repeated at line 60,002 and row 30,002 at the end: the first is named.
    std::vector<std::string> trials = rows;
    trials.insert(trials.begin() + 60'000, rows[40'000]);
    trials.push_back(rows[30'000]);
    // Cut at the last comma, this is subject and condition without the value, for example
    // subject-5,c2. The first comma then parts the two for the message.
    const std::string repeated = rows[40'000].substr(0, rows[40'000].rfind(','));
    const std::string subject = repeated.substr(0, repeated.find(','));
    EXPECT_THROW_MSG(arrange(csvOf(trials), longLayout()), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 60002 行目 3 列目: 被験者 \"" + subject +
                         "\"、条件 \"" + repeated.substr(subject.size() + 1) +
                         "\" の値が 40002 行目にもあります (同じ組み合わせの値は平均する指定の"
                         "ときだけ読みます)");
    DataFileOptions mean = longLayout();
    mean.trials = TrialHandling::Mean;
    // The result is not used. With averaging the same two repeats are allowed, and arrange()
    // itself checks that the partitioned readings average as the grid does. A refusal would be
    // thrown here and fail the test.
    arrange(csvOf(trials), mean);

    // A value that is no number late in the file: named by its row once the worksheet is
    // filled.
    std::vector<std::string> bad = rows;
    bad[70'000] = bad[70'000].substr(0, bad[70'000].rfind(',') + 1) + "n/a";
    EXPECT_THROW_MSG(arrange(csvOf(bad), longLayout()), DataFileError,
                     "ファイル \"t.csv\" を読み込めません: 70002 行目 3 列目: \"n/a\" は数値ではあ"
                     "りません");
}

TEST(LongText, CountsFieldsAgainstTheLimitAsTheGridDoes) {
    // The grid fails on the field past its limit, before any failure that follows that field,
    // after any that precedes it; the second part's fields count after the first's. The text
    // splits before "c": 9 fields come before it, "c" is the 10th, "z" the 11th.
    struct Case {
        const char *name;
        std::string csv;
        std::size_t maxFields;
        std::string failure;
    };
    const std::string file = "ファイル \"t.csv\" を読み込めません: ";
    // The third field of the last record opens a quote that is never closed. With a limit of 10
    // the 11th field, z, fails first. With 11 that field still fits, and the quote is met before a
    // 12th field is complete, so the failure changes to the quote.
    const std::string split = "s,c,v\na,x,1\nb,y,2\nc,z,\"3\n";
    const std::string quote = file + "4 行目 3 列目: 引用符 \" が閉じられていません";
    // The last case needs the counts of both parts: 9 records of 3 fields are 27, past the limit
    // of 23. The 54 bytes split after the fifth record, which leaves 15 fields in the first part
    // and 12 in the second, each below the limit. In the pair closed by a quote, "1" is the 6th
    // field, so a limit of 5 stops at the field and a limit of 6 at the z behind it.
    const Case cases[] = {
        {"in the first part", split, 4, file + "表が大きすぎます: セルが 4 を超えます"},
        {"in the second part, before the quote", split, 10,
         file + "表が大きすぎます: セルが 10 を超えます"},
        {"the quote first", split, 11, quote},
        {"rows read by the quick scan, past the limit",
         "s,c,v\na,x,1\nb,x,2\nc,x,3\nd,x,4\ne,x,5\nf,x,6\ng,x,7\nh,x,8\n", 10,
         file + "表が大きすぎます: セルが 10 を超えます"},
        {"the field closed by a quote is the one past the limit", "s,c,v\na,x,\"1\"z\n", 5,
         file + "表が大きすぎます: セルが 5 を超えます"},
        {"the field closed by a quote is the last one allowed", "s,c,v\na,x,\"1\"z\n", 6,
         file + "2 行目 3 列目: 引用符で囲んだフィールドの閉じる \" の後に文字があります"},
        {"in the header", "s,c,v\na,x,1\n", 2, file + "表が大きすぎます: セルが 2 を超えます"},
        {"in the second part alone, whose record holds more fields than the first's bytes",
         "s,c,v\n" + std::string(33, 'a') + ",x,1\nb,x,2,0,0,0,0,0,0,0,0\n", 11,
         file + "表が大きすぎます: セルが 11 を超えます"},
        {"in neither part alone, in both together",
         "s,c,v\na,x,1\na,y,2\nb,x,3\nb,y,4\nc,x,5\nc,y,6\nd,x,7\nd,y,8\n", 23,
         file + "表が大きすぎます: セルが 23 を超えます"},
    };
    DelimitedTextFormat format;
    for (const Case &c : cases) {
        for (const std::size_t twoParts : {kBytesForTwoParts, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (twoParts == 1 ? ", in two parts" : ""));
            // Calls the reading directly, as arrange() passes kMaxWorksheetCells and has no way to
            // lower the limit to these few fields.
            EXPECT_THROW_MSG(long_text_detail::readLongText(c.csv, format, "t.csv", longLayout(),
                                                            twoParts, c.maxFields),
                             DataFileError, c.failure);
        }
    }
}

// A long text in blocks: `outer` blocks of `inner` rows, "s<i>" under "c<j>", each value
// different, one of them blank and one longer than a slot holds.
std::string blocksText(bool bySubject, int subjects, int conditions, bool valueFirst = false,
                       bool rotated = false) {
    // With valueFirst the table has four columns, one of them not needed by any role. It must then
    // be read with columns chosen to match, as the value comes first and the subject third.
    std::string csv = valueFirst ? "value,id,subject,condition\n" : "subject,condition,value\n";
    const int outer = bySubject ? subjects : conditions;
    const int inner = bySubject ? conditions : subjects;
    for (int o = 1; o <= outer; ++o) {
        // Rotation keeps every inner key once in each block and only moves the start. With three
        // keys the first block runs 2, 3, 1 and the second 3, 1, 2, so no place in a block belongs
        // to one key.
        for (int place = 1; place <= inner; ++place) {
            // Rotated: each block starts one later, as if presented in a new order each time.
            const int i = rotated ? (place - 1 + o) % inner + 1 : place;
            const int s = bySubject ? o : i;
            const int c = bySubject ? i : o;
            // Subject 3 under condition 2 has 32.5, so a value put in a wrong cell can be traced
            // to where it came from. The special values need subject 2 or condition 2, so the
            // smallest tables of the size loops have none of them.
            const std::string value = s == 2 && c == 1   ? ""
                                      : s == 1 && c == 2 ? "1234.56789"
                                                         : std::to_string(s * 10 + c) + ".5";
            const std::string keys = "s" + std::to_string(s) + ",c" + std::to_string(c);
            csv += valueFirst ? value + ",#" + std::to_string(o) + "," + keys + "\n"
                              : keys + "," + value + "\n";
        }
    }
    return csv;
}

// The regular reading alone of `csv` (its header the first line), in one part or in two: the
// worksheet as an Outcome, or nullopt when it gives up.
std::optional<Outcome> regularOutcome(const std::string &csv, const DataFileOptions &options,
                                      std::size_t bytesForTwoParts,
                                      const LongColumns &columns = {}) {
    // Sets up by hand what the regular reading takes over from its caller: the grid prepared for
    // this text, the separator and the offset of the first byte after the header. That offset
    // comes from the first line break, so csv must have one and its header must not contain any.
    CellGrid grid("t.csv", TextEncoding::Utf8, "", kMaxWorksheetCells);
    prepareTextGrid(grid, csv, ',');
    const RegularLongText text{grid, csv,     csv.find('\n') + 1, 2,
                               ',',  columns, kMaxWorksheetCells, bytesForTwoParts};
    std::optional<Outcome> outcome;
    // An empty result means that the rows are not in regular blocks and the exact reading has to
    // take over, which is no failure. The call stands outside outcomeOf(), so a DataFileError
    // thrown here would leave the helper and show up in the test.
    if (std::optional<ImportedWorksheet> sheet = readRegularLongText(text, options)) {
        outcome = outcomeOf([&] { return std::move(*sheet); });
    }
    return outcome;
}

// Whether the regular reading took `csv` in one part; checks that whatever it takes, in one
// part or two, is the exact reading's worksheet.
bool regularReadingAgrees(const std::string &csv, const DataFileOptions &options,
                          const LongColumns &columns = {}) {
    const Outcome expected = outcomeOf([&] {
        return arrangeWithWarnings(readDelimitedText(csv, DelimitedTextFormat{}, "t.csv"), options);
    });
    bool taken = false;
    // Giving up is allowed in either way of reading, but a worksheet that does come back must be
    // right. For a text that the exact reading refuses, any worksheet at all is therefore a
    // mismatch.
    for (const std::size_t twoParts : {kBytesForTwoParts, std::size_t{1}}) {
        SCOPED_TRACE(twoParts == 1 ? "in two parts" : "in one part");
        if (const std::optional<Outcome> got = regularOutcome(csv, options, twoParts, columns)) {
            EXPECT_EQ(*got, expected);
            // Only the reading in one part counts for the answer. A text of one or two rows is too
            // small for the reading in two parts, and its giving up there must not make the tests
            // of small sizes fail.
            taken = taken || twoParts != 1;
        }
    }
    return taken;
}

TEST(LongText, ReadsRowsInBlocksByTheirPlaces) {
    // Blocks by subject and by condition, of every small size, their inner keys in the same
    // order or each block in its own, in one part and split anywhere in two: taken by the
    // regular reading (in two parts once the first holds two rows) and the same as the exact
    // reading.
    DataFileOptions sorted = longLayout();
    sorted.conditionOrder = ConditionOrder::Sorted;
    for (const bool bySubject : {true, false}) {
        for (int subjects = 1; subjects <= 5; ++subjects) {
            for (int conditions = 1; conditions <= 4; ++conditions) {
                SCOPED_TRACE((bySubject ? "by subject, " : "by condition, ") +
                             std::to_string(subjects) + " x " + std::to_string(conditions));
                const std::string csv = blocksText(bySubject, subjects, conditions);
                EXPECT_TRUE(regularReadingAgrees(csv, longLayout()));
                EXPECT_TRUE(regularReadingAgrees(csv, sorted));
                // From three rows on the first part holds at least two, so the reading in two
                // parts has to take the text as well. Whether its worksheet is right was already
                // checked by regularReadingAgrees(), so only its presence is asked for.
                if (subjects * conditions >= 3) {
                    EXPECT_TRUE(regularOutcome(csv, longLayout(), 1).has_value());
                }
                // Each block in an order of its own.
                const std::string rotated =
                    blocksText(bySubject, subjects, conditions, false, true);
                EXPECT_TRUE(regularReadingAgrees(rotated, longLayout()));
                EXPECT_TRUE(regularReadingAgrees(rotated, sorted));
                if (subjects * conditions >= 3) {
                    EXPECT_TRUE(regularOutcome(rotated, longLayout(), 1).has_value());
                }
                // The columns in another order, one more among them.
                DataFileOptions named = longLayout();
                // The local variable hides the helper named() in this scope, so the choices are
                // written out in full.
                named.subject = ColumnChoice{ColumnChoice::By::NameOrPosition, "subject", 0};
                named.condition = ColumnChoice{ColumnChoice::By::NameOrPosition, "condition", 0};
                named.value = ColumnChoice{ColumnChoice::By::NameOrPosition, "value", 0};
                // LongColumns counts from 0, unlike the places in options and messages. In the
                // header value,id,subject,condition the subject is 2, the condition 3 and the
                // value 0. The names in the options lead the exact reading to the same columns,
                // without which the two results could not agree.
                EXPECT_TRUE(regularReadingAgrees(blocksText(bySubject, subjects, conditions, true),
                                                 named, LongColumns{2, 3, 0}));
            }
        }
        // Blocks too long to look a key up one by one, each in an order of its own.
        SCOPED_TRACE(bySubject ? "by subject, 3 x 40" : "by condition, 40 x 3");
        const std::string csv =
            blocksText(bySubject, bySubject ? 3 : 40, bySubject ? 40 : 3, false, true);
        // Both shapes have three blocks of 40 rows, with either the conditions or the subjects as
        // the inner keys. The rotation makes every block start at another key, so a key cannot be
        // found by its place alone.
        EXPECT_TRUE(regularReadingAgrees(csv, longLayout()));
        EXPECT_TRUE(regularOutcome(csv, longLayout(), 1).has_value());
    }
}

TEST(LongText, RowsOutOfBlocksAreLeftToTheExactReading) {
    // Each row of texts in blocks changed in turn: the regular reading gives up or agrees with
    // the exact reading, and readLongText (through arrange) agrees with the grid either way.
    struct Change {
        const char *name;
        // A plain function pointer is enough, as the lambdas below capture nothing. at is an index
        // into the data rows without the header, and a change may also alter the number of rows.
        void (*apply)(std::vector<std::string> &rows, std::size_t at);
    };
    // Static, so that the lambdas in the table can use it without a capture. With a capture they
    // would no longer convert to the function pointer in Change.
    static const auto replaceField = [](std::string row, std::size_t field, std::string text) {
        std::size_t start = 0;
        for (std::size_t f = 0; f < field; ++f) {
            start = row.find(',', start) + 1;
        }
        // The last field has no comma after it: find() then returns npos, and the smaller of the
        // two is the end of the row. For s1,c1,11.5 and field 2 the range is from 6 to 10. Quotes
        // are not understood, which is enough for the unquoted rows of blocksText().
        const std::size_t end = std::min(row.find(',', start), row.size());
        return row.replace(start, end - start, text);
    };
    const Change changes[] = {
        {"dropped",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
         }},
        {"repeated (a trial)",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::string(rows[at]));
         }},
        {"swapped with the next",
         [](std::vector<std::string> &rows, std::size_t at) {
             // The remainder pairs the last row with the first, so the last place in the table has
             // a change too and the index never runs past the end.
             std::swap(rows[at], rows[(at + 1) % rows.size()]);
         }},
        {"the subject of the first row",
         [](std::vector<std::string> &rows, std::size_t at) {
             // In rows that already have this subject nothing changes, and the regular reading may
             // go on taking the text. In the others it usually makes a combination occur twice,
             // which is refused or averaged depending on the options.
             rows[at] = replaceField(rows[at], 0, rows[0].substr(0, rows[0].find(',')));
         }},
        {"the condition of the last row",
         [](std::vector<std::string> &rows, std::size_t at) {
             const std::string &last = rows.back();
             const std::size_t start = last.find(',') + 1;
             rows[at] =
                 replaceField(rows[at], 1, last.substr(start, last.find(',', start) - start));
         }},
        {"a new subject", [](std::vector<std::string> &rows,
                             std::size_t at) { rows[at] = replaceField(rows[at], 0, "new"); }},
        {"a value that is not a number",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows[at] = replaceField(rows[at], 2, "x1");
         }},
        {"a quoted subject",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows[at] = "\"" + rows[at].substr(0, rows[at].find(',')) + "\"" +
                        rows[at].substr(rows[at].find(','));
         }},
        {"a doubled quote in the condition",
         [](std::vector<std::string> &rows, std::size_t at) {
             // The field is written as "c""" and reads as c followed by one quote. The key
             // therefore differs from its bytes in the file and cannot be compared as a plain
             // slice of the text.
             rows[at] = replaceField(rows[at], 1, "\"c\"\"\"");
         }},
        {"a row of empty fields and a blank line before it",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), {",,", ""});
         }},
        {"a short row", [](std::vector<std::string> &rows,
                           std::size_t at) { rows[at] = rows[at].substr(0, rows[at].rfind(',')); }},
        {"a field more, long enough to pass the quick scan",
         [](std::vector<std::string> &rows, std::size_t at) {
             rows[at] += "," + std::string(40, 'z');
         }},
    };
    DataFileOptions mean = longLayout();
    mean.trials = TrialHandling::Mean;
    for (const bool bySubject : {true, false}) {
        const std::string base = blocksText(bySubject, 4, 3);
        std::vector<std::string> rows;
        // Cuts the text back into rows without their line ends and without the header. Every line
        // of blocksText() ends in a line break, so find() succeeds until start reaches the end of
        // the text.
        for (std::size_t start = base.find('\n') + 1; start < base.size();) {
            const std::size_t end = base.find('\n', start);
            rows.push_back(base.substr(start, end - start));
            start = end + 1;
        }
        for (const Change &change : changes) {
            // Every change is tried at every row, since a reading by places can go wrong at the
            // first row, at the edge of a block, at the split or at the last row alone. 2 orders,
            // 12 changes, 12 rows and 2 options give 576 texts, each of a dozen rows.
            for (std::size_t at = 0; at < rows.size(); ++at) {
                SCOPED_TRACE(std::string(bySubject ? "by subject, " : "by condition, ") +
                             change.name + " at row " + std::to_string(at + 2));
                std::vector<std::string> changed = rows;
                change.apply(changed, at);
                std::string csv = "subject,condition,value\n";
                for (const std::string &row : changed) {
                    csv += row + "\n";
                }
                for (const DataFileOptions &options : {longLayout(), mean}) {
                    // The answer is ignored on purpose: the changed text may be taken or left.
                    // Only the comparison inside the helper matters.
                    regularReadingAgrees(csv, options);
                    // outcomeOf() absorbs the refusal that many of these texts deserve, so the
                    // loop goes on. The checks are the comparisons inside arrange(), which pass
                    // when all the readings refuse with the same message.
                    outcomeOf([&] { return arrange(csv, options); });
                }
            }
        }
    }
}

TEST(LongText, ReadsALargeTextInBlocksByTwoThreads) {
    // Subject by subject, with a semicolon and decimal commas, past the size read in two parts;
    // then with one row changed in the second half, which the exact reading must read or refuse.
    std::string csv = "subject;condition;value\r\n";
    for (int s = 1; s <= 40'000; ++s) {
        for (int c = 1; c <= 3; ++c) {
            csv += "p" + std::to_string(s) + ";c" + std::to_string(c) + ";" +
                   std::to_string(s % 89) + "," + std::to_string(c) + "\r\n";
        }
    }
    ASSERT_GT(csv.size(), kBytesForTwoParts);
    const Worksheet sheet = arrange(csv, longLayout());
    ASSERT_EQ(sheet.RowCount(), 40'002);
    // 40,000 leaves 39 when divided by 89, so the file has 39,2 here and the sheet 39.2. The last
    // subject also shows that the decimal commas of the second part are rewritten.
    EXPECT_EQ(sheet.Cells(2, 40'001), std::to_string(40'000 % 89) + ".2");

    // The search starts at a line end so that it can only match a whole subject, and the 2 then
    // skips the two bytes of that line end.
    const std::size_t row = csv.find("\r\np30001;c2;") + 2;
    std::string trial = csv;
    trial.replace(row, 9, "p30001;c1"); // p30001 twice under c1, none under c2
    EXPECT_THROW_MSG(
        arrange(trial, longLayout()), DataFileError,
        "ファイル \"t.csv\" を読み込めません: 90003 行目 3 列目: 被験者 \"p30001\"、条件 "
        "\"c1\" の値が 90002 行目にもあります (同じ組み合わせの値は平均する指定のとき"
        "だけ読みます)");
}

// The same failures in English, whichever reading of the text meets them, and the warning.
TEST(DataFileMessages, SayTheSameInEnglish) {
    DataFileOptions wide;
    DataFileOptions named;
    named.subject = {ColumnChoice::By::Name, "nope", 0};
    DataFileOptions longLayout;
    longLayout.layout = DataLayout::Long;
    DataFileOptions longFactors = longLayout; // two condition columns and a group column
    longFactors.condition = {ColumnChoice::By::Name, "c1", 0};
    // The second condition column joins the first into one condition: x in c1 and p in c2 become
    // x_p, the name the expected message uses.
    longFactors.moreConditions = {{ColumnChoice::By::Name, "c2", 0}};
    longFactors.value = {ColumnChoice::By::Name, "v", 0};
    longFactors.between = {{ColumnChoice::By::Name, "g", 0}};
    DataFileOptions wideGroup;
    wideGroup.between = {{ColumnChoice::By::Name, "g", 0}};
    // One column chosen in two ways: by its name g and by its place 2. The repeat can be noticed
    // only after both choices are resolved to columns, as their texts differ.
    DataFileOptions wideGroupTwice;
    wideGroupTwice.between = {{ColumnChoice::By::Name, "g", 0},
                              {ColumnChoice::By::NameOrPosition, "2", 0}};
    const struct {
        const char *csv;
        // A reference, so the options above must outlive the table. It also lets several cases
        // share one set of options without copying it.
        const DataFileOptions &options;
        std::string english;
    } cases[] = {
        {"s,g,c1,c2,v\ns1,a,x,p,1\ns1,b,y,p,2\n", longFactors,
         "Cannot read \"t.csv\": line 3, column 2: the group \"b\" of the subject \"s1\" in the "
         "group column \"g\" differs from \"a\" in row 2 (a subject's group must be the same on "
         "all its rows)"},
        {"s,g,c1,c2,v\ns1,a,x,p,1\ns1,a,x,p,2\n", longFactors,
         "Cannot read \"t.csv\": line 3, column 5: the subject \"s1\" has a value for the "
         "condition \"x_p\" in row 2 too (several values of one combination are read only when "
         "they are averaged)"},
        {"id,g,A\ns1,,1\n", wideGroup,
         "Cannot read \"t.csv\": line 2, column 2: the group column \"g\" has no value here "
         "(every subject needs a group)"},
        {"id,g,A\ns1,x,1\n", wideGroupTwice,
         "Cannot read \"t.csv\": column 2 \"g\" is chosen twice for the group columns (choose "
         "different columns)"},
        {"id,A,B\ns1,1,x\n", wide,
         "Cannot read \"t.csv\": line 2, column 3: \"x\" is not a number"},
        {"id,A,B\ns1,1\n", wide,
         "Cannot read \"t.csv\": line 2, column 3: 2 fields (the header row has 3)"},
        {"id,A,B\ns1,1,\"2\n", wide,
         "Cannot read \"t.csv\": line 2, column 3: the quote \" is not closed"},
        {"id,A,B\ns1,1,2\n", named,
         "Cannot read \"t.csv\": the header row has no subject column \"nope\""},
        {"A,B\n", wide, "Cannot read \"t.csv\": there are no data rows (only the header row)"},
        {"s,c,v\ns1,A,1\ns1,A,2\n", longLayout,
         "Cannot read \"t.csv\": line 3, column 3: the subject \"s1\" has a value for the "
         "condition \"A\" in row 2 too (several values of one combination are read only when "
         "they are averaged)"},
        {"s,c,v\ns1,A\n", longLayout,
         "Cannot read \"t.csv\": line 2, column 3: only 2 fields (columns up to 3 are read)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csv);
        const DelimitedTextFormat format = detectDelimitedTextFormat(c.csv, c.options, "t.csv");
        // Each reading is wrapped as a function so that all run through the same check below. They
        // capture the case and its format by reference, which holds because they are built and
        // used within one turn of the loop.
        std::vector<std::function<void()>> readings = {
            [&] { arrangeWorksheet(readDelimitedText(c.csv, format, "t.csv"), c.options); }};
        if (c.options.layout == DataLayout::Long) {
            // The reading from the bytes exists for long data only. The threshold of 1 has the
            // text read in two parts, which must not change the wording of a failure in either
            // language.
            readings.push_back([&] {
                long_text_detail::readLongText(c.csv, format, "t.csv", c.options, 1,
                                               kMaxWorksheetCells, std::nullopt);
            });
        }
        for (const auto &read : readings) {
            try {
                read();
                // Reached only when a reading returns. Without it a text that is wrongly accepted
                // would pass, as no expectation would have run.
                ADD_FAILURE() << "read";
            } catch (const DataFileError &e) {
                EXPECT_EQ(e.message().en, c.english);
                // what() gives the Japanese text, which is why the messages expected in the other
                // tests are in Japanese. Both languages come from one exception, so the place and
                // the values in them cannot be checked apart from each other.
                EXPECT_STREQ(e.what(), e.message().ja.c_str());
            }
        }
    }

    // The first column counts 1, 2, 3 under a label among labels, which is read as data with a
    // warning. The other two columns are not in order and would give no reason for one.
    const std::string counting = "前,中,後\n1,5,2\n2,4,4\n3,3,1\n";
    const ImportedWorksheet imported = arrangeWithWarnings(
        readDelimitedText(counting, detectDelimitedTextFormat(counting, wide, "t.csv"), "t.csv"),
        wide);
    ASSERT_EQ(imported.warnings.size(), 1u);
    EXPECT_EQ(imported.warnings[0].text.en,
              "column 1 \"前\" counts from 1 to 3 and may hold the subjects' numbers, but was "
              "read as a condition (give --subject 前 if it holds the subjects' numbers, or "
              "--no-subject if it is a condition)");

    test_support::expectBothLanguages(data_file_words::kAllWords);
}

} // namespace
} // namespace rmanova
