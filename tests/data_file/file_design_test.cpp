// The designs data files hold: group columns in wide and long layout, several condition columns
// in long layout (the product of their levels, labels joined by "_"), each subject's group the
// same on all its rows, and what is refused with the cell named. Every long text is read by the
// grid and straight from its bytes, in one part and two, in one partition and eight, which must
// give the same worksheet, warnings and design, or the same message.
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/long_text.h"
#include "worksheet_file/worksheet_file.h"

#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test_support::body;

// What a reading gives: the worksheet's body, the warnings' texts and the design, or the
// message of the failure.
struct Reading {
    // The first row holds the condition labels and each later row one subject's values, with ""
    // for a missing one.
    Rows body;
    std::vector<std::string> warnings;
    FileDesign design;
    std::string failure;
    friend bool operator==(const Reading &, const Reading &) = default;
};

// Turns a refusal into data, so that two readings can be compared whether they succeed or fail.
// When read() throws, nothing else has been filled yet, so the Reading then holds the message
// alone. Exceptions of other types pass through and fail the test.
template <typename Read> Reading readingOf(Read read) {
    Reading reading;
    try {
        const ImportedWorksheet imported = read();
        reading.body = body(imported.worksheet);
        for (const DataFileWarning &warning : imported.warnings) {
            reading.warnings.push_back(warning.text.ja);
        }
        reading.design = imported.design;
    } catch (const DataFileError &e) {
        reading.failure = e.what();
    }
    return reading;
}

// What the layouts arrange from the grid of `csv`, checked in long layout against the text read
// straight from its bytes in every way.
Reading arranged(std::string_view csv, const DataFileOptions &options) {
    // Runs outside readingOf, so a text refused by the detection ends the test with an exception
    // instead of giving a Reading with a failure.
    const DelimitedTextFormat format = detectDelimitedTextFormat(csv, options, "t.csv");
    const Reading byGrid = readingOf(
        [&] { return arrangeWithWarnings(readDelimitedText(csv, format, "t.csv"), options); });
    if (options.layout == DataLayout::Long) {
        // The size from which a text is read in two parts. With 1 even a text of a few bytes is
        // split, so the small cases also cover subjects and levels that the two parts have to
        // bring together.
        for (const std::size_t twoParts : {kBytesForTwoParts, std::size_t{1}}) {
            // An empty optional leaves the number of partitions to the reader; 3 bits make 2 to
            // the power of 3, that is 8.
            for (const std::optional<unsigned> bits :
                 {std::optional<unsigned>(), std::optional(3U)}) {
                SCOPED_TRACE(std::string(twoParts == 1 ? "in two parts" : "in one part") +
                             (bits ? ", in 8 partitions" : ""));
                // The inner function is called because it takes the threshold and the bits as
                // arguments. The whole Reading is compared, so for a refused text both readers
                // must give the same message and thus name the same cell.
                EXPECT_EQ(readingOf([&] {
                              return long_text_detail::readLongText(csv, format, "t.csv", options,
                                                                    twoParts, kMaxWorksheetCells,
                                                                    bits);
                          }),
                          byGrid);
            }
        }
    }
    return byGrid;
}

// The text can be a header name or a column number counted from 1: under the header "s,g,a,b,v"
// both named("a") and named("3") choose the third column.
ColumnChoice named(std::string name) {
    return {ColumnChoice::By::NameOrPosition, std::move(name), 0};
}

// Long layout with the subject in column "s", the value in "v", the conditions and groups named.
DataFileOptions longFile(std::vector<std::string> conditions,
                         std::vector<std::string> groups = {}) {
    DataFileOptions options;
    options.layout = DataLayout::Long;
    options.subject = named("s");
    options.value = named("v");
    // conditions must not be empty, because its first entry goes here. The loop below therefore
    // starts at 1 and keeps the order given, which is the order in which the levels are joined
    // into labels.
    options.condition = named(conditions.front());
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        options.moreConditions.push_back(named(conditions[i]));
    }
    for (const std::string &group : groups) {
        options.between.push_back(named(group));
    }
    return options;
}

// The layout stays at its default. With the default subject the reader decides by its own rule
// whether a column holds the subjects; By::None says that there is no such column.
DataFileOptions wideFile(std::vector<std::string> groups, ColumnChoice subject = {}) {
    DataFileOptions options;
    options.subject = subject;
    for (const std::string &group : groups) {
        options.between.push_back(named(group));
    }
    return options;
}

// Labels are Shift-JIS in the worksheet but UTF-8 in the design and the messages, so the expected
// bodies need converting where a label goes beyond ASCII.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

const std::string kFile = "ファイル \"t.csv\" を読み込めません: ";

TEST(FileDesign, ConditionColumnsMakeTheProductOfTheirLevelsAndGroupColumnsTheGroups) {
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        Rows body;
        // Column numbers count from 1 over all columns of the file. A group column also has one
        // level index for each subject, in order of the subjects' first rows: subjects in groups
        // M, F and M give the levels {"M", "F"} and the indexes {0, 1, 0}. In wide layout the
        // condition part is empty.
        FileDesign design;
        std::vector<std::string> warnings;
    };
    DataFileOptions sorted = longFile({"a", "b"});
    sorted.conditionOrder = ConditionOrder::Sorted;
    DataFileOptions mean = longFile({"a", "b"});
    mean.trials = TrialHandling::Mean;
    // Uses both levels of a and both of b but three of the four pairs, since no row has 1 with hi.
    // By first appearance the conditions are 2_lo, 2_hi, 1_lo, 1_hi; sorted they are 1_hi, 1_lo,
    // 2_hi, 2_lo, so the empty one moves from last to first.
    const std::string gaps = "s,a,b,v\n1,2,lo,1\n1,2,hi,2\n1,1,lo,3\n2,1,lo,4\n";
    // Three columns of two levels make 2 x 2 x 2 = 8 conditions, two of which have rows; the
    // warning names the first of the six others, x_p_w, and counts the remaining 5. Groups are
    // told apart as texts, so "2" and "2.0" are two levels. participant-1 and participant-10 share
    // the 8 bytes "particip", and a comparison that stopped there would merge them.
    const Case cases[] = {
        {"two columns: the last varies fastest, labels joined by _",
         "s,角度,騒音,v\n1,0,なし,1\n1,0,あり,2\n1,4,なし,3\n1,4,あり,4\n2,4,あり,8\n2,0,なし,5\n",
         longFile({"角度", "騒音"}),
         {{sjis("0_なし"), sjis("0_あり"), sjis("4_なし"), sjis("4_あり")},
          {"1", "2", "3", "4"},
          {"5", "", "", "8"}},
         {{{"角度", 2, {"0", "4"}}, {"騒音", 3, {"なし", "あり"}}}, {}},
         {}},
        {"each column's levels in order of first appearance; a combination on no row is an "
         "empty condition, warned of",
         gaps,
         longFile({"a", "b"}),
         {{"2_lo", "2_hi", "1_lo", "1_hi"}, {"1", "2", "3", ""}, {"", "", "4", ""}},
         {{{"a", 2, {"2", "1"}}, {"b", 3, {"lo", "hi"}}}, {}},
         {"条件の列 \"a\" と \"b\" の水準の組み合わせ \"1_hi\" には行がないため、値のない条件として"
          "読みました"}},
        {"sorted, each column as numbers or as texts",
         gaps,
         sorted,
         {{"1_hi", "1_lo", "2_hi", "2_lo"}, {"", "3", "2", "1"}, {"", "4", "", ""}},
         {{{"a", 2, {"1", "2"}}, {"b", 3, {"hi", "lo"}}}, {}},
         {"条件の列 \"a\" と \"b\" の水準の組み合わせ \"1_hi\" には行がないため、値のない条件として"
          "読みました"}},
        {"three columns, the others on no row counted",
         "s,a,b,c,v\n1,x,p,u,1\n1,y,q,w,2\n",
         longFile({"a", "b", "c"}),
         {{"x_p_u", "x_p_w", "x_q_u", "x_q_w", "y_p_u", "y_p_w", "y_q_u", "y_q_w"},
          {"1", "", "", "", "", "", "", "2"}},
         {{{"a", 2, {"x", "y"}}, {"b", 3, {"p", "q"}}, {"c", 4, {"u", "w"}}}, {}},
         {"条件の列 \"a\"、\"b\" と \"c\" の水準の組み合わせ \"x_p_w\" ほか 5 "
          "個には行がないため、値"
          "のない条件として読みました"}},
        {"trials of a combination averaged",
         "s,a,b,v\n1,x,p,1\n1,x,p,2\n1,y,p,4\n",
         mean,
         {{"x_p", "y_p"}, {"1.5", "4"}},
         {{{"a", 2, {"x", "y"}}, {"b", 3, {"p"}}}, {}},
         {}},
        {"a group column beside one condition column: the worksheet without it",
         "s,g,c,v\n1,M,x,1\n1,M,y,2\n2,F,y,3\n2,F,x,4\n3,M,x,5\n",
         longFile({"c"}, {"g"}),
         {{"x", "y"}, {"1", "2"}, {"4", "3"}, {"5", ""}},
         {{{"c", 3, {"x", "y"}}}, {{"g", 2, {"M", "F"}, {0, 1, 0}}}},
         {}},
        {"groups as the file writes them, in order of first appearance over the subjects; a row "
         "of a blank value still has its group",
         "s,c,g,h,v\nb,x,2,高,1\na,x,10,低,2\nb,y,2,高,\nc,x,2.0,低,5\n",
         longFile({"c"}, {"g", "h"}),
         {{"x", "y"}, {"1", ""}, {"2", ""}, {"5", ""}},
         {{{"c", 2, {"x", "y"}}},
          {{"g", 3, {"2", "10", "2.0"}, {0, 1, 2}}, {"h", 4, {"高", "低"}, {0, 1, 1}}}},
         {}},
        {"both kinds, in columns of any order",
         "v,b,s,g,a\n1,p,1,A,x\n2,q,1,A,x\n3,p,2,B,y\n4,q,2,B,x\n",
         longFile({"a", "b"}, {"g"}),
         {{"x_p", "x_q", "y_p", "y_q"}, {"1", "2", "", ""}, {"", "4", "3", ""}},
         {{{"a", 5, {"x", "y"}}, {"b", 2, {"p", "q"}}}, {{"g", 4, {"A", "B"}, {0, 1}}}},
         {"条件の列 \"a\" と \"b\" の水準の組み合わせ \"y_q\" には行がないため、値のない条件として"
          "読みました"}},
        {"wide: a group column is no condition",
         "id,A,g,B\ns1,1,M,2\ns2,3,F,4\ns3,5,M,6\n",
         wideFile({"g"}),
         {{"A", "B"}, {"1", "2"}, {"3", "4"}, {"5", "6"}},
         {{}, {{"g", 3, {"M", "F"}, {0, 1, 0}}}},
         {}},
        {"wide: the rule for column 1 sees the columns that are no group column",
         "g,h,id,A,B\n1,M,s1,1,2\n2,F,s2,3,4\n",
         wideFile({"g", "h"}),
         {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         {{}, {{"g", 1, {"1", "2"}, {0, 1}}, {"h", 2, {"M", "F"}, {0, 1}}}},
         {}},
        {"wide: data counting like ids after a group column is warned of by its own column",
         "g,前,中\nM,1,5\nF,2,4\nM,3,6\n",
         wideFile({"g"}),
         {{sjis("前"), sjis("中")}, {"1", "5"}, {"2", "4"}, {"3", "6"}},
         {{}, {{"g", 1, {"M", "F"}, {0, 1, 0}}}},
         {"2 列目 \"前\" は値が 1 から 3 までの連番で、被験者の番号かもしれませんが、条件として読み"
          "ました (被験者の番号なら --subject 前、条件なら --no-subject を指定してください)"}},
        {"wide: no subject column",
         "A,g,B\n1,M,2\n3,F,4\n",
         wideFile({"2"}, {ColumnChoice::By::None, "", 0}),
         {{"A", "B"}, {"1", "2"}, {"3", "4"}},
         {{}, {{"g", 2, {"M", "F"}, {0, 1}}}},
         {}},
        {"three trials of a combination averaged",
         "s,a,b,v\n1,x,p,1\n1,x,p,2\n1,x,p,6\n",
         mean,
         {{"x_p"}, {"3"}},
         {{{"a", 2, {"x"}}, {"b", 3, {"p"}}}, {}},
         {}},
        {"subjects and levels alike in their first 8 bytes",
         "s,a,b,v\nparticipant-1,session-pre,block-1,1\nparticipant-1,session-post,block-1,2\n"
         "participant-10,session-pre,block-1,3\nparticipant-10,session-post,block-1,4\n",
         longFile({"a", "b"}),
         {{"session-pre_block-1", "session-post_block-1"}, {"1", "2"}, {"3", "4"}},
         {{{"a", 2, {"session-pre", "session-post"}}, {"b", 3, {"block-1"}}}, {}},
         {}},
        {"levels with doubled quotes, in both parts",
         "s,a,b,v\n1,\"x\"\"\",p,1\n1,y,p,2\n2,\"z\"\"\",p,3\n2,\"x\"\"\",p,4\n",
         longFile({"a", "b"}),
         {{"x\"_p", "y_p", "z\"_p"}, {"1", "2", ""}, {"4", "", "3"}},
         {{{"a", 2, {"x\"", "y", "z\""}}, {"b", 3, {"p"}}}, {}},
         {}},
        {"without a design, none", "s,c,v\n1,x,1\n", longFile({"c"}), {{"x"}, {"1"}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reading reading = arranged(c.csv, c.options);
        EXPECT_EQ(reading.failure, "");
        EXPECT_EQ(reading.body, c.body);
        EXPECT_EQ(reading.design, c.design);
        EXPECT_EQ(reading.warnings, c.warnings);
    }
}

TEST(FileDesign, RefusesGroupsAndColumnsThatDoNotFitNamingTheCell) {
    struct Case {
        const char *name;
        std::string csv;
        DataFileOptions options;
        std::string message;
    };
    const std::string obk = "s,g,a,b,v\n1,M,x,p,1\n1,M,x,q,2\n2,F,x,p,3\n";
    DataFileOptions eleven = longFile({"a", "b"});
    // Two condition columns and nine group columns make 11, one over the limit. The nine are the
    // same column, so the expected message also shows that the number is checked before repeated
    // columns are.
    for (int i = 0; i < 9; ++i) {
        eleven.between.push_back(named("g"));
    }
    std::string wide500 = "s,a,b,c,v\n";
    // Each row uses one level in all three columns, so 500 combinations have a row while the
    // product has 500 x 500 x 500 = 125,000,000, above the limit of 100,000,000 cells. The number
    // of rows gives no hint of this; the levels have to be counted.
    for (int i = 0; i < 500; ++i) {
        const std::string level = std::to_string(i);
        wide500 += "1," + level + "," + level + "," + level + ",1\n";
    }
    const Case cases[] = {
        {"a group that changes within a subject, both rows named",
         "s,g,a,b,v\n1,M,x,p,1\n2,F,x,p,2\n1,F,x,q,3\n", longFile({"a", "b"}, {"g"}),
         kFile + "4 行目 2 列目: 被験者 \"1\" の群の列 \"g\" の値 \"F\" が 2 行目の \"M\" と違いま"
                 "す (群の値は被験者のどの行でも同じにしてください)"},
        {"the second group column that changes, on a row of a blank value",
         "s,c,g,h,v\n1,x,A,M,1\n1,y,A,F,\n", longFile({"c"}, {"g", "h"}),
         kFile + "3 行目 4 列目: 被験者 \"1\" の群の列 \"h\" の値 \"F\" が 2 行目の \"M\" と違いま"
                 "す (群の値は被験者のどの行でも同じにしてください)"},
        {"a blank group", "s,g,c,v\n1,M,x,1\n2, ,x,2\n", longFile({"c"}, {"g"}),
         kFile + "3 行目 2 列目: 群の列 \"g\" の値が空です (被験者ごとに群の値が必要です)"},
        {"the failure of the earliest row: a trial before a group's change",
         "s,g,c,v\n1,M,x,1\n1,M,x,2\n1,F,y,3\n", longFile({"c"}, {"g"}),
         kFile + "3 行目 4 列目: 被験者 \"1\"、条件 \"x\" の値が 2 行目にもあります (同じ組み合わせ"
                 "の値は平均する指定のときだけ読みます)"},
        {"the failure of the earliest row: a group's change before a trial",
         "s,g,c,v\n1,M,x,1\n1,F,y,2\n1,M,x,3\n", longFile({"c"}, {"g"}),
         kFile + "3 行目 2 列目: 被験者 \"1\" の群の列 \"g\" の値 \"F\" が 2 行目の \"M\" と違いま"
                 "す (群の値は被験者のどの行でも同じにしてください)"},
        {"a trial names its condition's levels joined", obk + "1,M,x,q,4\n",
         longFile({"a", "b"}, {"g"}),
         kFile + "5 行目 5 列目: 被験者 \"1\"、条件 \"x_q\" の値が 3 行目にもあります (同じ組み合わ"
                 "せの値は平均する指定のときだけ読みます)"},
        {"a condition column twice", obk, longFile({"a", "3"}),
         kFile + "条件の列に 3 列目 \"a\" が 2 回選ばれています (別々の列を選んでください)"},
        {"a group column that is the subject's", obk, longFile({"a"}, {"1"}),
         kFile + "被験者の列と群の列に同じ 1 列目 \"s\" が選ばれています (別々の列を選んでくださ"
                 "い)"},
        {"a group column that is a condition column", obk, longFile({"a", "b"}, {"b"}),
         kFile + "条件の列と群の列に同じ 4 列目 \"b\" が選ばれています (別々の列を選んでください)"},
        {"a group column not in the header", obk, longFile({"a"}, {"gender"}),
         kFile + "見出しの行に群の列 \"gender\" がありません"},
        {"a row too short for the last column chosen", "s,a,v,b\n1,x,1,p\n2,y,2\n",
         longFile({"a", "b"}),
         kFile + "3 行目 4 列目: フィールドが 3 個しかありません (4 列目まで読みます)"},
        {"more than 10 condition and group columns", obk, eleven,
         kFile + "条件の列と群の列は合わせて 10 列までです (11 列)"},
        {"combinations beyond the worksheet, from a small file", wide500, longFile({"a", "b", "c"}),
         kFile + "表が大きすぎます: 条件の列の水準の組み合わせが 500 × 500 × 500 個あり、上限の "
                 "100000000 セルを超えます"},
        {"a value with doubled quotes, longer than a slot holds",
         "s,a,b,v\n1,x,p,1\n1,y,p,\"12\"\"345678\"\n", longFile({"a", "b"}),
         kFile + "3 行目 4 列目: \"12\"345678\" は数値ではありません"},
        {"a level that is no label", "s,a,b,v\n1,x,caf\xC3\xA9,1\n", longFile({"a", "b"}),
         kFile + "2 行目 3 列目: ラベルの文字 U+00E9 (\xC3\xA9) は Shift-JIS にありません"},
        {"wide: a blank group", "id,A,g\ns1,1,M\ns2,2,\n", wideFile({"g"}),
         kFile + "3 行目 3 列目: 群の列 \"g\" の値が空です (被験者ごとに群の値が必要です)"},
        {"wide: a group column that is the subject's", "id,A,g\ns1,1,M\n",
         wideFile({"g"}, named("3")),
         kFile + "被験者の列と群の列に同じ 3 列目 \"g\" が選ばれています (別々の列を選んでくださ"
                 "い)"},
        {"wide: a group column twice", "id,A,g\ns1,1,M\n", wideFile({"g", "3"}),
         kFile + "群の列に 3 列目 \"g\" が 2 回選ばれています (別々の列を選んでください)"},
        {"wide: a group column not in the header", "id,A\ns1,1\n", wideFile({"g"}),
         kFile + "見出しの行に群の列 \"g\" がありません"},
        {"wide: group columns alone", "g,h\nM,1\n", wideFile({"g", "h"}),
         kFile + "条件の列がありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In long layout arranged() has by then also compared this message with what the reading
        // straight from the bytes gives.
        EXPECT_EQ(arranged(c.csv, c.options).failure, c.message);
    }
}

TEST(FileDesign, ReadsALargeTextInNoOrderByTwoThreadsAsTheGrid) {
    // 20,000 subjects in 3 groups under 2 x 3 conditions, every row in a place of no pattern, with
    // one combination missing for every tenth subject: past the size read in two parts and the
    // records one partition takes. Then a group changed on a late row: named with its subject's
    // first row, whichever partition it falls in.
    std::vector<std::string> rows;
    // Leaving out c = 5 for 2,000 subjects gives 120,000 - 2,000 = 118,000 rows. c stands for the
    // pair a(c / 3), b(c % 3), so 5 is a1_b2, and subject 100 with c = 4 becomes
    // "p100,g1,a1,b1,11.4".
    for (int s = 1; s <= 20'000; ++s) {
        for (int c = 0; c < 6; ++c) {
            if (s % 10 == 0 && c == 5) {
                continue;
            }
            rows.push_back("p" + std::to_string(s) + ",g" + std::to_string(s % 3) + ",a" +
                           std::to_string(c / 3) + ",b" + std::to_string(c % 3) + "," +
                           std::to_string(s % 89) + "." + std::to_string(c));
        }
    }
    // The fixed seed gives the same random numbers on every run, but how shuffle uses them is left
    // to the library. The expectations below are therefore worked out from the shuffled rows.
    std::mt19937 random(20270104);
    std::shuffle(rows.begin(), rows.end(), random);
    const auto csvOf = [](const std::vector<std::string> &lines) {
        std::string csv = "s,g,a,b,v\n";
        for (const std::string &line : lines) {
            csv += line + "\n";
        }
        return csv;
    };
    DataFileOptions options = longFile({"a", "b"}, {"g"});
    // The shuffle decides which level appears first, so without sorting the fixed label row
    // expected below would not hold.
    options.conditionOrder = ConditionOrder::Sorted;
    const std::string csv = csvOf(rows);
    ASSERT_GT(csv.size(), kBytesForTwoParts);
    const Reading reading = arranged(csv, options);
    ASSERT_EQ(reading.failure, "");
    EXPECT_EQ(reading.design.within, (std::vector<FileWithinFactor>{{"a", 3, {"a0", "a1"}},
                                                                    {"b", 4, {"b0", "b1", "b2"}}}));
    // A value missing for some subjects is no missing combination: a1_b2 still has rows from the
    // other subjects.
    EXPECT_TRUE(reading.warnings.empty());
    // The subjects in order of their first rows, each with its group and values.
    std::vector<int> subjects;
    std::vector<bool> seen(20'001, false);
    for (const std::string &row : rows) {
        // The number lies between the leading p and the first comma: in "p123,g0" the comma is at
        // 4, so 3 characters from 1 on are taken.
        const int s = std::stoi(row.substr(1, row.find(',') - 1));
        if (!seen[s]) {
            seen[s] = true;
            subjects.push_back(s);
        }
    }
    ASSERT_EQ(reading.body.size(), subjects.size() + 1);
    EXPECT_EQ(reading.body[0],
              (std::vector<std::string>{"a0_b0", "a0_b1", "a0_b2", "a1_b0", "a1_b1", "a1_b2"}));
    ASSERT_EQ(reading.design.between.size(), 1u);
    const FileBetweenFactor &groups = reading.design.between[0];
    ASSERT_EQ(groups.levelOf.size(), subjects.size());
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        const int s = subjects[i];
        ASSERT_EQ(groups.label(i), "g" + std::to_string(s % 3)) << s;
        for (int c = 0; c < 6; ++c) {
            // Subjects divisible by 10 have an empty last cell. The other values keep the text of
            // the file: "11.0" stays "11.0" and does not become "11".
            EXPECT_EQ(reading.body[i + 1][static_cast<std::size_t>(c)],
                      s % 10 == 0 && c == 5 ? ""
                                            : std::to_string(s % 89) + "." + std::to_string(c));
        }
    }

    std::vector<std::string> changed = rows;
    // Index 100,000 of 118,000 lies well into the second half, so in a text split in two this row
    // and the subject's first row can fall in different parts.
    const std::size_t late = 100'000;
    const std::string subject = changed[late].substr(0, changed[late].find(','));
    // The comma is part of the search so that p1 does not match p10. A row is always found, since
    // the one at late matches itself.
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(changed.begin(), changed.end(),
                     [&](const std::string &r) { return r.starts_with(subject + ","); }) -
        changed.begin());
    // If the changed row were the subject's first, it would set the group itself, and the conflict
    // would show on a later row.
    ASSERT_LT(first, late);
    // Skips the comma after the subject; a group is two characters, g0 to g2, and the one put in
    // its place always differs from it.
    const std::string group = changed[late].substr(subject.size() + 1, 2);
    const std::string other = group == "g0" ? "g1" : "g0";
    changed[late].replace(subject.size() + 1, 2, other);
    EXPECT_EQ(arranged(csvOf(changed), options).failure,
              kFile + std::to_string(late + 2) + " 行目 2 列目: 被験者 \"" + subject +
                  "\" の群の列 \"g\" の値 \"" + other + "\" が " + std::to_string(first + 2) +
                  " 行目の \"" + group +
                  "\" と違います (群の値は被験者のどの行でも同じにしてください)");
}

} // namespace
} // namespace rmanova
