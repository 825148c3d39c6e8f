/*
 * Runs the calculate command on short and long worksheets and checks its outcome, its report file
 * and its calls to the user interface. The command converts the cells first, asks for an output
 * file only if they are all numbers, writes the report and moves the focus to the exit button at
 * the end. The fixture's callbacks count the questions and the focus changes, which shows how far
 * a run got before it was cancelled, stopped or ended by an error.
 */
#include "analysis/anova.h"
#include "analysis/calculate.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
#include "worksheet/sheet_builder.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace rmanova {
namespace {

using test_support::thrownBy;

namespace fs = std::filesystem;
using test_support::makeSheet;

// Report lines written in UTF-8 for readability, joined with CR LF and encoded as the program
// writes them. `open` leaves the last line without its line end.
std::string reportBytes(const std::vector<std::string> &lines, bool open = false) {
    std::string utf8;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        utf8 += lines[i];
        // For the lines a and b this gives "a CR LF b CR LF", or "a CR LF b" with `open`, the
        // state of a report whose last line was begun but not ended.
        if (!open || i + 1 < lines.size()) {
            utf8 += "\r\n";
        }
    }
    // The conversion must succeed, or the expected bytes themselves would be incomplete and the
    // comparison would mean nothing.
    const auto encoded = utf8ToShiftJis(utf8);
    EXPECT_TRUE(encoded.ok());
    return encoded.bytes;
}

// Full-width characters and full-width blanks take two bytes each in Shift-JIS, so this line is 66
// bytes long, 68 with its line end.
const std::string kHeading = std::string(17, ' ') +
                             "       平方和　　自由度　　平均平方和　  　    Ｆ";

// Gives each test its own folder and a set of services that answer with `answer_` and record what
// they were asked. A test changes `answer_` or adds a progress callback before it calls calculate.
class CalculateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("rmanova-calc-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise bring its old
        // report into this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "report.txt").string();
        // Reads answer_ at the time of the call, not now, so a test can still replace or reset it
        // after SetUp.
        services_.askOutputFile = [this](std::string_view title) -> std::optional<std::string> {
            ++asked_;
            title_ = title;
            return answer_;
        };
        services_.focusExitButton = [this] { ++focused_; };
        answer_ = path_;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opened in binary so that CR LF arrives unchanged. A file that cannot be opened gives an
    // empty string, so tests that need to know whether it exists ask the file system.
    std::string report() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
    // Without a value it stands for a dismissed dialog.
    std::optional<std::string> answer_;
    CalculateServices services_;
    int asked_ = 0;
    int focused_ = 0;
    std::string title_;
};

TEST_F(CalculateTest, WritesTheWorkedExampleByteForByte) {
    const Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}, {"3", "5"}});
    const CalculateOutcome outcome = calculate(sheet, '.', services_);
    EXPECT_EQ(outcome.status, CalculateOutcome::Status::Written);
    EXPECT_EQ(title_, "計算結果の出力用ファイル");
    EXPECT_EQ(focused_, 1);
    EXPECT_EQ(report(), reportBytes({
                            "データ =",
                            "      1.00      2.00",
                            "      3.00      5.00",
                            "",
                            "平均値",
                            "      2.00      3.50",
                            "",
                            kHeading,
                            "被験者間                  6.250      1          6.250",
                            "要因（主効果）            2.250      1          2.250          9.000",
                            "残差（交互作用）          0.250      1          0.250",
                        }));
    // Counts the bytes independently of reportBytes: data rows are two columns of 10 plus CR LF =
    // 22, the table rows 53 + 2 = 55, and the F column adds 15 to one of them. The total is 336.
    EXPECT_EQ(report().size(), 8 + 2 + 2 * 22 + 2 + 8 + 22 + 2 + 68 + 3 * 55 + 15);
}

TEST_F(CalculateTest, WritesNegativeAndWideValuesInFull) {
    const Worksheet sheet =
        makeSheet({"A", "B"}, {{"-1.5", "12345678.9"}, {" 2 ", "3"}, {"4", "1"}});
    ASSERT_EQ(calculate(sheet, '.', services_).status, CalculateOutcome::Status::Written);
    const std::string text = report();
    // 12345678.90 has 11 characters for a column of 10. It is written whole and so touches the
    // -1.50 before it, instead of being cut or separated by a blank.
    EXPECT_NE(text.find("\r\n     -1.5012345678.90\r\n"), std::string::npos) << text;
}

TEST_F(CalculateTest, ReportsTheFirstCellThatIsNotANumberWithoutAskingForAFile) {
    // Cells are tried subject by subject: in the third case x1 belongs to subject 1 and is
    // reported, although y stands in an earlier column of subject 2.
    const struct {
        const char *name;
        std::vector<std::vector<std::string>> data;
        std::string message;
    } cases[] = {
        {"empty cell of the first subject", {{"", "1"}}, "Error ===>  Cells[1,1] = "},
        {"blank new cell", {{"1", "2"}, {"3", " "}}, "Error ===>  Cells[1,2] =  "},
        {"the failing cell's own text, in a later column", {{"1", "x1"}, {"y", "2"}},
         "Error ===>  Cells[1,1] = x1"},
        {"tab before a number", {{"1", "2"}, {"3", "4"}, {"\t5", "6"}},
         "Error ===>  Cells[1,3] = \t5"},
        // The message is UTF-8; the cell's Shift-JIS text is converted, a stray byte shown
        // as U+FFFD.
        {"Japanese text", {{"\x82\x50\x82\x4F", "1"}}, "Error ===>  Cells[1,1] = １０"},
        {"a byte that is not Shift-JIS", {{"1\xFF", "1"}}, "Error ===>  Cells[1,1] = 1\uFFFD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Worksheet sheet = makeSheet({"A", "B"}, c.data);
        const CalculateOutcome outcome = calculate(sheet, '.', services_);
        EXPECT_EQ(outcome.status, CalculateOutcome::Status::NotANumber);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(conversionMessage(*outcome.failure), c.message);
    }
    // The counter is not reset between the cases, so one check after the loop covers all of them.
    EXPECT_EQ(asked_, 0);
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(CalculateTest, TheStartUpWorksheetIsNotANumber) {
    Worksheet sheet;
    sheet.Initialise();
    const CalculateOutcome outcome = calculate(sheet, '.', services_);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(conversionMessage(*outcome.failure), "Error ===>  Cells[1,1] = ");
}

TEST_F(CalculateTest, UsesTheGivenDecimalSeparator) {
    const Worksheet sheet = makeSheet({"A", "B"}, {{"1,0", "2"}, {"3", "5,0"}});
    // With a point as separator "1,0" is not a number; with a comma both "1,0" and "5,0" are, and
    // the integers are valid either way.
    EXPECT_EQ(calculate(sheet, '.', services_).status, CalculateOutcome::Status::NotANumber);
    EXPECT_EQ(calculate(sheet, ',', services_).status, CalculateOutcome::Status::Written);
}

TEST_F(CalculateTest, ADismissedDialogTouchesNothing) {
    // Existing content shows that the file is not even opened for writing, which would have
    // emptied it.
    std::ofstream(path_) << "previous report";
    answer_.reset();
    const Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}, {"3", "5"}});
    EXPECT_EQ(calculate(sheet, '.', services_).status, CalculateOutcome::Status::Cancelled);
    EXPECT_EQ(report(), "previous report");
    EXPECT_EQ(focused_, 0);
}

TEST_F(CalculateTest, AnUnwritableFileIsAFileErrorAndTheFocusStays) {
    // The folder "missing" is never created, so opening the file fails after the question was
    // answered.
    answer_ = (dir_ / "missing" / "report.txt").string();
    const Worksheet sheet = makeSheet({"A", "B"}, {{"1", "2"}, {"3", "5"}});
    EXPECT_THROW(calculate(sheet, '.', services_), FileError);
    answer_ = "";
    EXPECT_THROW(calculate(sheet, '.', services_), FileError);
    EXPECT_EQ(focused_, 0);
}

TEST_F(CalculateTest, AnArithmeticFailureLeavesWhatWasWrittenBeforeIt) {
    using Kind = ArithmeticError::Kind;
    // The report is written as the computation advances, so the step that fails decides where it
    // ends. The means line stays open until the squares are known, hence `open` in two cases. In
    // the last one 1E4932 + 1E4932 overflows in the means, after the whole data block but before
    // their heading. The cases share one path, so each run must also replace the previous report.
    const struct {
        const char *name;
        std::vector<std::vector<std::string>> data;
        Kind kind;
        std::string written;
    } cases[] = {
        {"no subjects", {}, Kind::InvalidOperation, reportBytes({"データ ="})},
        {"one subject",
         {{"1", "2"}},
         Kind::InvalidOperation,
         reportBytes({"データ =", "      1.00      2.00", "", "平均値", "      1.00      2.00"},
                     true)},
        {"no interaction",
         {{"1", "2"}, {"2", "3"}},
         Kind::DivisionByZero,
         reportBytes({"データ =", "      1.00      2.00", "      2.00      3.00", "", "平均値",
                      "      1.50      2.50"},
                     true)},
        {"a subject's sum overflows",
         {{"1E4932", "1E4932"}, {"1", "2"}},
         Kind::Overflow,
         reportBytes({"データ =", " 1.0E+4932 1.0E+4932", "      1.00      2.00"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Worksheet sheet = makeSheet({"A", "B"}, c.data);
        const auto e =
            thrownBy<ArithmeticError>([&] { calculate(sheet, '.', services_); });
        ASSERT_TRUE(e) << "no arithmetic error";
        EXPECT_EQ(e->kind(), c.kind);
        EXPECT_EQ(report(), c.written);
        EXPECT_EQ(focused_, 0);
    }
}

TEST_F(CalculateTest, OneConditionStopsAfterTheMeansWithATieRoundedAway) {
    // The mean is (2.67 + 2.68) / 2 = 2.675, which is written as 2.68. With one condition the mean
    // square of the conditions is 0/0, so nothing follows the means.
    const Worksheet sheet = makeSheet({"A"}, {{"2.67"}, {"2.68"}});
    EXPECT_THROW(calculate(sheet, '.', services_), ArithmeticError);
    EXPECT_EQ(report(), reportBytes({"データ =", "      2.67", "      2.68", "", "平均値",
                                     "      2.68"},
                                    true));
}


// The data block of a long worksheet is formatted in chunks of rows; every row must come out
// once, in its place, whatever chunk it fell in (a few whole chunks and a partial one).
TEST_F(CalculateTest, WritesEveryRowOfALongDataBlockInOrder) {
    // 32891 rows: four chunks of 8192 and a last one of 123.
    constexpr int kRows = 4 * 8192 + 123;
    std::vector<std::vector<std::string>> data;
    std::vector<std::string> expected{"データ ="};
    for (int i = 1; i <= kRows; ++i) {
        std::vector<std::string> row;
        std::string line;
        for (int j = 1; j <= 3; ++j) {
            // Row and column are both part of the number, as in 32891.03 for the last cell, so a
            // lost, repeated or misplaced row changes the bytes. Two decimals match the report's
            // format.
            std::string text = std::to_string(i) + ".0" + std::to_string(j);
            // The subtraction is unsigned and would wrap for a text longer than 10 characters; the
            // longest here has 8.
            line += std::string(10 - text.size(), ' ') + text;
            row.push_back(std::move(text));
        }
        data.push_back(std::move(row));
        expected.push_back(std::move(line));
    }
    ASSERT_EQ(calculate(makeSheet({"A", "B", "C"}, data), '.', services_).status,
              CalculateOutcome::Status::Written);
    const std::string block = reportBytes(expected);
    // Only the beginning is compared, because the means and the table follow the data block.
    EXPECT_EQ(report().substr(0, block.size()), block);
}

// 200,000 subjects x 2 conditions: both reading threads, several reports of each step.
Worksheet longSheet() {
    std::vector<std::vector<std::string>> data;
    for (int i = 1; i <= 200'000; ++i) {
        // The difference between the two conditions, i - 0.5, varies from subject to subject. This
        // keeps the residual above 0, so F can be computed and the report is completed.
        data.push_back({std::to_string(i) + ".5", std::to_string(2 * i)});
    }
    return makeSheet({"A", "B"}, data);
}

TEST_F(CalculateTest, ToldItsProgressItWritesTheSameReport) {
    const Worksheet sheet = longSheet();
    ASSERT_EQ(calculate(sheet, '.', services_).status, CalculateOutcome::Status::Written);
    const std::string expected = report();
    // The reference run has already asked once. The count must be 0 again for the callback below
    // to recognise the reading step.
    asked_ = 0;
    std::vector<double> reading;
    std::vector<double> writing;
    services_.progress = [&](double done) {
        (asked_ == 0 ? reading : writing).push_back(done);
        return true;
    };
    ASSERT_EQ(calculate(sheet, '.', services_).status, CalculateOutcome::Status::Written);
    EXPECT_EQ(report(), expected);
    for (const auto *step : {&reading, &writing}) {
        EXPECT_GE(step->size(), 3u);
        EXPECT_TRUE(std::is_sorted(step->begin(), step->end()));
    }
    EXPECT_EQ(writing.back(), 1.0);
}

TEST_F(CalculateTest, AStoppedCommandLeavesNoReport) {
    const Worksheet sheet = longSheet();
    std::ofstream(path_) << "previous report";

    // While the data are read: nothing is asked for or written.
    services_.progress = [](double) { return false; };
    CalculateOutcome outcome = calculate(sheet, '.', services_);
    EXPECT_EQ(outcome.status, CalculateOutcome::Status::Stopped);
    EXPECT_EQ(outcome.removedFile, "");
    EXPECT_EQ(asked_, 0);
    EXPECT_EQ(report(), "previous report");

    // Half way through the report: the file begun is removed and the focus stays.
    services_.progress = [this](double done) { return asked_ == 0 || done < 0.5; };
    outcome = calculate(sheet, '.', services_);
    EXPECT_EQ(outcome.status, CalculateOutcome::Status::Stopped);
    EXPECT_EQ(outcome.removedFile, path_);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(focused_, 0);

    // Through a symbolic link the file written is the one it points to; the link stays.
    asked_ = 0;
    const fs::path target = dir_ / "target.txt";
    std::ofstream(target) << "previous report";
    // Works only because the previous run removed path_: a link cannot be created over an existing
    // file.
    fs::create_symlink(target, path_);
    outcome = calculate(sheet, '.', services_);
    // The outcome names the path the user chose, not the target that was deleted.
    EXPECT_EQ(outcome.removedFile, path_);
    EXPECT_FALSE(fs::exists(target));
    // is_symlink looks at the link itself. fs::exists would follow it to the removed target and
    // answer false.
    EXPECT_TRUE(fs::is_symlink(path_));
}

// A long worksheet is read in parts; the cell reported is still the first in reading order.
TEST_F(CalculateTest, ReportsTheFirstCellThatIsNotANumberInALongWorksheet) {
    constexpr int kRows = 40000;
    // Rows 20000 and 20001 lie on either side of the middle. The pairs make sure that a bad cell
    // further down does not win over an earlier one, even if it is found first.
    const struct {
        std::vector<int> badRows;
        int reported;
    } cases[] = {{{30000}, 30000}, {{5, 30000}, 5}, {{20001}, 20001}, {{20000, 20001}, 20000},
                 {{kRows}, kRows}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reported);
        std::vector<std::vector<std::string>> data(kRows, {"1", "2"});
        for (const int row : c.badRows) {
            // Rows count from 1 and the vector from 0. Index 1 is the second condition, the one
            // expected in the failure, and the row number in the text ties the reported text to
            // the reported row.
            data[static_cast<std::size_t>(row - 1)][1] = "x" + std::to_string(row);
        }
        const CalculateOutcome outcome = calculate(makeSheet({"A", "B"}, data), '.', services_);
        EXPECT_EQ(outcome.status, CalculateOutcome::Status::NotANumber);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->subject, c.reported);
        EXPECT_EQ(outcome.failure->condition, 2);
        EXPECT_EQ(outcome.failure->text, "x" + std::to_string(c.reported));
    }
    EXPECT_EQ(asked_, 0);
}

} // namespace
} // namespace rmanova
