// Data files on the command line, through the real executable: the same data as a worksheet
// file, CSV, TSV, .xlsx and .ods gives the same report and summary; convert writes the
// worksheet file; malformed files and misplaced options give their exit codes.
#include "cli/run_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::runProgram;
using ::testing::HasSubstr;
using Arguments = std::vector<std::string>;

// Reads in binary mode so that CR LF line ends reach the comparisons unchanged. A file that cannot
// be opened gives an empty string, not an error, so callers check the exit code of the run that
// should have written it.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own directory holding a fresh copy of the fixtures, so a test may overwrite
// or add files without touching the source tree or another test. SetUp builds the directory, run
// and put work inside it, and TearDown deletes it.
class DataFileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test name
        // keeps tests within one process apart.
        dir_ = fs::temp_directory_path() /
               ("rmanova-cli-data-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a directory with the same process id. It
        // has to go first, because copy_file without options throws when the target already
        // exists.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Relative names keep the messages short.
        for (const auto &entry : fs::directory_iterator(RMANOVA_DATA_FIXTURES)) {
            // The fixtures folder has to stay flat: copy_file throws on an entry that is a
            // directory.
            fs::copy_file(entry.path(), dir_ / entry.path().filename());
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The directory goes along with the arguments, so tests pass bare file names to the program.
    // slurp and the fs calls run in the test process itself and need the dir_ prefix.
    ProgramRun run(const Arguments &arguments) { return runProgram(arguments, dir_.string()); }
    void put(const std::string &name, const std::string &bytes) {
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file closed before a following run reads it. An existing file is
        // replaced.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    fs::path dir_;
};

TEST_F(DataFileCommands, EveryFormOfTheSameDataGivesTheSameReportAndSummary) {
    // The reference comes from the program itself reading the worksheet file, not from a stored
    // result. The test therefore proves that the forms agree with each other, not that the
    // statistics are right.
    const ProgramRun report = run({"report", "typical.txt", "expected.txt"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string expectedReport = slurp(dir_ / "expected.txt");
    const ProgramRun json = run({"summary", "typical.txt", "--json"});
    const ProgramRun text = run({"summary", "typical.txt"});
    ASSERT_EQ(json.exitCode, 0);
    // Every comma is replaced, whether it separates fields or not, so this works only while no
    // label in typical_wide.csv contains a comma.
    std::string semicolons = slurp(dir_ / "typical_wide.csv");
    std::replace(semicolons.begin(), semicolons.end(), ',', ';');
    put("typical_semicolon.csv", semicolons);

    // The first element is the input file and the rest are its options. The loop depends on this
    // order when it builds the command lines.
    const Arguments forms[] = {
        {"typical_wide.csv"},
        {"typical_long.csv", "--layout", "long"},
        {"typical_wide.tsv"},
        {"typical_wide.xlsx"},
        {"typical_long.xlsx", "--layout=long", "--subject", "subject", "--condition", "2"},
        {"typical.ods", "--sheet", "wide"},
        {"typical.ods", "--sheet", "long", "--layout", "long", "--value", "score"},
        // The extension decides unless the format is given.
        {"typical_wide.csv", "--input-format", "csv"},
        // The delimiter and the encoding as told, in each spelling the help names.
        {"typical_semicolon.csv", "--delimiter", ";"},
        {"typical_wide.tsv", "--delimiter", "tab"},
        {"typical_wide.tsv", "--delimiter", "\\t"},
        {"typical_wide.tsv", "--delimiter", "\t"},
        {"typical_wide.csv", "--encoding", "UTF-8"},
    };
    for (const Arguments &form : forms) {
        SCOPED_TRACE(form[0] + (form.size() > 1 ? " " + form[1] : ""));
        Arguments reportArguments{"report", form[0], "report.txt"};
        // The options go after the output name. For a form with only a file name, begin() + 1
        // equals end() and nothing is inserted.
        reportArguments.insert(reportArguments.end(), form.begin() + 1, form.end());
        const ProgramRun r = run(reportArguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(slurp(dir_ / "report.txt"), expectedReport);

        Arguments summaryArguments{"summary", form[0], "--json"};
        summaryArguments.insert(summaryArguments.end(), form.begin() + 1, form.end());
        EXPECT_EQ(run(summaryArguments).out, json.out);
        // Index 2 is "--json", after "summary" and the file name. Removing it leaves the same
        // command with its text output, so both summaries are checked with identical options.
        summaryArguments.erase(summaryArguments.begin() + 2);
        EXPECT_EQ(run(summaryArguments).out, text.out);
    }
}

TEST_F(DataFileCommands, ConvertWritesTheWorksheetFileByteForByte) {
    // The extension .data does not tell the format, so the conversion below depends on
    // --input-format csv.
    fs::copy_file(dir_ / "typical_wide.csv", dir_ / "typical.data", fs::copy_options::none);
    // typical.txt is itself a worksheet file, so its conversion checks that reading and writing
    // again reproduces the same bytes.
    const Arguments conversions[] = {
        {"typical_long.xlsx", "--layout", "long"},
        {"typical.data", "--input-format", "csv"},
        {"typical.txt"},
    };
    for (const Arguments &conversion : conversions) {
        SCOPED_TRACE(conversion[0]);
        Arguments arguments{"convert", conversion[0], "converted.txt"};
        arguments.insert(arguments.end(), conversion.begin() + 1, conversion.end());
        const ProgramRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The result goes to the named file only; nothing may appear on standard output.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(dir_ / "converted.txt"), slurp(dir_ / "typical.txt"));
    }

    // A file that cannot be read leaves the target as it was.
    put("converted.txt", "before");
    // Exit code 2 stands for input that could not be read. The old content must survive, so the
    // target may not be truncated before the input has been read successfully.
    const ProgramRun bad = run({"convert", "not_a_zip.xlsx", "converted.txt"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(slurp(dir_ / "converted.txt"), "before");
    // The input is good here but the folder no/such does not exist, which gives exit code 5,
    // distinct from the 2 for unreadable input. The message has to name the output path.
    const ProgramRun unwritable = run({"convert", "typical_wide.csv", "no/such/folder.txt"});
    EXPECT_EQ(unwritable.exitCode, 5);
    EXPECT_THAT(unwritable.err, HasSubstr("no/such/folder.txt"));
}

TEST_F(DataFileCommands, FilesThatRPandasAndSpreadsheetsWriteReadAsTheirWritersMeantThem) {
    // Each gives the report, the summary and the worksheet file of chick_weight.txt (the times
    // of R's reshape keep their stem in the labels), and warns of nothing.
    const ProgramRun report = run({"report", "chick_weight.txt", "expected.txt"});
    // The remaining checks compare with this run's output, so the test stops here if it fails
    // instead of reporting a mismatch for each form.
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string expectedReport = slurp(dir_ / "expected.txt");
    const std::string expectedSheet = slurp(dir_ / "chick_weight.txt");
    const ProgramRun json = run({"summary", "chick_weight.txt", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Arguments forms[] = {
        {"r_pivot_wider.csv"},
        {"r_pivot_wider_row_names.csv"},
        {"r_reshape.csv"},
        {"r_reshape_row_names.csv"},
        {"r_conditions_row_names.csv"},
        {"r_conditions.csv"},
        {"r_long.csv", "--layout", "long"},
        {"pandas_pivot.csv"},
        {"pandas_pivot_no_index.csv"},
        {"pandas_pivot_reset_index.csv"},
        {"pandas_melt.csv", "--layout", "long"},
        {"pandas_melt_index.csv", "--layout", "long", "--subject", "Chick", "--condition", "Time",
         "--value", "weight"},
        {"spreadsheet_chick_weight.xlsx"},
        {"spreadsheet_chick_weight.ods"},
    };
    for (const Arguments &form : forms) {
        SCOPED_TRACE(form[0]);
        const bool reshaped = form[0].starts_with("r_reshape");
        // Inserts the file and its options right after the command, so {"convert",
        // "converted.txt"} becomes convert r_long.csv --layout long converted.txt. The output name
        // thus follows the options, which also checks that positional arguments are found after
        // them.
        const auto with = [&](Arguments arguments) {
            arguments.insert(arguments.begin() + 1, form.begin(), form.end());
            return run(arguments);
        };
        const ProgramRun converted = with({"convert", "converted.txt"});
        EXPECT_EQ(converted.exitCode, 0) << converted.err;
        // An empty error stream is what proves that no warning was given; the exit code would be 0
        // with a warning too.
        EXPECT_EQ(converted.err, "");
        std::string sheet = slurp(dir_ / "converted.txt");
        // Takes the 7 characters of "weight." out of each label, so a label "weight.0" would
        // become "0". Each pass shortens the string, so searching again from the start comes to an
        // end. Sheets without the stem pass through unchanged.
        for (std::size_t at = sheet.find("weight."); at != std::string::npos;
             at = sheet.find("weight.")) {
            sheet.erase(at, 7);
        }
        EXPECT_EQ(sheet, expectedSheet);
        // The report and summary would carry the longer labels as well, so for these files only
        // the worksheet with the stem removed is compared.
        if (reshaped) {
            continue; // the labels differ
        }
        const ProgramRun r = with({"report", "report.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(slurp(dir_ / "report.txt"), expectedReport);
        const ProgramRun summary = with({"summary", "--json"});
        EXPECT_EQ(summary.err, "");
        EXPECT_EQ(summary.out, json.out);
    }
}

// The first column of counted.csv holds 1, 2, 3 and could be either subject numbers or a
// condition. In reaction_times.csv it holds 512, 498, 512, which is no such sequence, so that file
// must be read without a warning.
TEST_F(DataFileCommands, AFirstColumnThatCountsLikeIdsIsReadAsDataWithAWarning) {
    put("counted.csv", "前,中,後\n1,5,3\n2,4,4\n3,6,2\n");
    put("reaction_times.csv", "前,中,後\n512,530,498\n498,512,530\n512,598,587\n");
    // Compared as a whole, including the final newline, so any further output on the error stream
    // fails the test too.
    const std::string warning =
        "rmanova: 警告: ファイル \"counted.csv\" の 1 列目 \"前\" は値が 1 から 3 までの連番で、"
        "被験者の番号かもしれませんが、条件として読みました (被験者の番号なら --subject 前、条件"
        "なら --no-subject を指定してください)\n";
    const ProgramRun warned = run({"summary", "counted.csv", "--json"});
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_EQ(warned.err, warning);
    // Three conditions show that the doubtful column was counted as data; read as ids it would
    // leave two.
    EXPECT_THAT(warned.out, HasSubstr("\"subjects\":3,\"conditions\":3,"));
    // The same words for report and convert, before their output is written.
    for (const Arguments &other : {Arguments{"report", "counted.csv", "r.txt"},
                                   Arguments{"convert", "counted.csv", "c.txt"}}) {
        const ProgramRun r = run(other);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, warning);
    }

    // Either option settles it, and the warning goes.
    const ProgramRun data = run({"summary", "counted.csv", "--json", "--no-subject"});
    EXPECT_EQ(data.err, "");
    EXPECT_EQ(data.out, warned.out);
    // Now the first column supplies the subjects and only the other two columns remain as
    // conditions.
    const ProgramRun ids = run({"summary", "counted.csv", "--json", "--subject", "前"});
    EXPECT_EQ(ids.err, "");
    EXPECT_THAT(ids.out, HasSubstr("\"subjects\":3,\"conditions\":2,"));

    // Reaction times are data, never ids, and no warning.
    const ProgramRun times = run({"summary", "reaction_times.csv", "--json"});
    EXPECT_EQ(times.exitCode, 0) << times.err;
    EXPECT_EQ(times.err, "");
    EXPECT_THAT(times.out, HasSubstr("\"subjects\":3,\"conditions\":3,"));
}

// Row numbers in the messages count the header as row 1. An unclosed quote is reported where it
// opens, row 2 column 2 in unclosed.csv, not where the file ends. A short row is reported at the
// first field it lacks: row 3 of fields.csv has one field, so column 2 is named.
TEST_F(DataFileCommands, MalformedFilesExitWithTwoNamingTheFileTheCellAndTheReason) {
    put("unclosed.csv", "A,B\n1,\"2\n3,4\n");
    put("fields.csv", "A,B\n1,2\n3\n");
    put("text.csv", "A,B\n1,2\n3,x\n");
    put("duplicate.csv", "id,A\ns1,1\ns1,2\n");
    put("empty.csv", "");
    put("header.csv", "A,B\r\n");
    // The message starts with the file name, because the loop puts the common opening, up to the
    // quotation mark before the name, in front of it.
    struct Case {
        Arguments arguments;
        std::string message;
    };
    const std::string unreadable = "rmanova: ファイル \"";
    const Case cases[] = {
        {{"summary", "unclosed.csv"},
         "unclosed.csv\" を読み込めません: 2 行目 2 列目: 引用符 \" が閉じられていません"},
        {{"summary", "fields.csv"},
         "fields.csv\" を読み込めません: 3 行目 2 列目: フィールドが 1 個あります (見出しの行は "
         "2 個)"},
        {{"report", "text.csv", "r.txt"},
         "text.csv\" を読み込めません: 3 行目 2 列目: \"x\" は数値ではありません"},
        {{"summary", "duplicate.csv"},
         "duplicate.csv\" を読み込めません: 3 行目 1 列目: 被験者 \"s1\" が 2 行目にもあります"},
        {{"summary", "empty.csv"}, "empty.csv\" を読み込めません: ファイルが空です"},
        {{"summary", "header.csv"},
         "header.csv\" を読み込めません: データの行がありません (見出しの行だけです)"},
        {{"summary", "not_a_zip.xlsx"},
         "not_a_zip.xlsx\" を読み込めません: zip 形式のファイルではありません (.xlsx と .ods は "
         "zip 形式です)"},
        {{"summary", "typical_wide.xlsx", "--sheet", "Sheet9"},
         "typical_wide.xlsx\" を読み込めません: シート \"Sheet9\" がありません (シート: "
         "\"データ\", \"空\")"},
        {{"summary", "no_cached_value.xlsx"},
         "no_cached_value.xlsx\" を読み込めません: シート \"Sheet\" の B3: 数式の計算結果がファ"
         "イルに保存されていません"},
        {{"summary", "cells.xlsx", "--sheet", "DateValue"},
         "cells.xlsx\" を読み込めません: シート \"DateValue\" の B2: 日付か時刻 (2024-01-15) "
         "は値として読みません"},
        {{"summary", "long_gaps_trials.csv", "--layout", "long", "--trials", "refuse"},
         "long_gaps_trials.csv\" を読み込めません: 9 行目 3 列目: 被験者 \"s3\"、条件 \"c1\" "
         "の値が 7 行目にもあります"},
    };
    for (const Case &c : cases) {
        // Element 1 is the input file in each case, after the command.
        SCOPED_TRACE(c.arguments[1]);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, ::testing::StartsWith(unreadable + c.message));
        // Exactly one newline means one line per failure, with no usage text or second message
        // after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The report case for text.csv names r.txt as its output. A failed read must not even create
    // that file.
    EXPECT_FALSE(fs::exists(dir_ / "r.txt"));

    // Averaged, the trials are no longer an error; the gaps are empty cells (exit 3 names one),
    // which the mixed model takes for missing values.
    const ProgramRun mean =
        run({"summary", "long_gaps_trials.csv", "--layout", "long", "--trials", "mean"});
    EXPECT_EQ(mean.exitCode, 3);
    EXPECT_THAT(mean.err, ::testing::StartsWith(
                              "rmanova: long_gaps_trials.csv: Error ===>  Cells[1,1] =  (空欄"));
    const ProgramRun mixed = run({"summary", "long_gaps_trials.csv", "--layout", "long", "--trials",
                                  "mean", "--missing", "mixed", "--json"});
    EXPECT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_THAT(mixed.out, HasSubstr("\"mixed_model\":{\"method\":\"REML\""));
}

TEST_F(DataFileCommands, FilesWithADesignGiveTheWorksheetOfItsConditionsToReportAndConvert) {
    // afex's obk.long long and wide (make_fixtures.R): report and convert read the conditions,
    // phase x hour, and leave the group columns out, whichever reading takes the file.
    const ProgramRun expected = run({"report", "r_obk.txt", "expected.txt"});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    // The long forms pick their columns once by name and once by number. The two wide forms give
    // the group columns in opposite orders, and since both must match the same worksheet, that
    // order may not influence the result.
    const Arguments forms[] = {
        {"r_obk_long.csv", "--layout", "long", "--subject", "id", "--condition", "phase",
         "--condition", "hour", "--value", "value", "--between", "treatment", "--between",
         "gender"},
        {"obk_long.xlsx", "--layout", "long", "--subject", "1", "--condition", "5", "--condition",
         "6", "--value", "7", "--between", "2", "--between", "3"},
        {"r_obk_wide.csv", "--between", "treatment", "--between", "gender"},
        {"obk_wide.ods", "--between", "gender", "--between", "treatment"},
    };
    for (const Arguments &form : forms) {
        SCOPED_TRACE(form[0]);
        // Places the input file and its options between the command and the output name.
        const auto with = [&](Arguments arguments) {
            arguments.insert(arguments.begin() + 1, form.begin(), form.end());
            return run(arguments);
        };
        const ProgramRun converted = with({"convert", "converted.txt"});
        EXPECT_EQ(converted.exitCode, 0) << converted.err;
        EXPECT_EQ(converted.err, "");
        // The worksheet has to match byte for byte, so a group column that slipped in as a
        // condition would show here.
        EXPECT_EQ(slurp(dir_ / "converted.txt"), slurp(dir_ / "r_obk.txt"));
        const ProgramRun report = with({"report", "report.txt"});
        EXPECT_EQ(report.exitCode, 0) << report.err;
        EXPECT_EQ(slurp(dir_ / "report.txt"), slurp(dir_ / "expected.txt"));
    }

    // A combination of levels on no row: an empty condition, and a warning before the output.
    put("gap.csv", "s,a,b,v\n1,x,p,1\n1,x,q,2\n1,y,p,3\n");
    // The rows cover x with p, x with q and y with p, but not y with q. The missing pair is still
    // expected as a condition, since the levels of a and b are fully crossed.
    const ProgramRun gap = run({"convert", "gap.csv", "gap.txt", "--layout", "long", "--condition",
                                "a", "--condition", "b", "--value", "v"});
    EXPECT_EQ(gap.exitCode, 0) << gap.err;
    EXPECT_EQ(gap.err, "rmanova: 警告: ファイル \"gap.csv\" の 条件の列 \"a\" と \"b\" の水準の"
                       "組み合わせ \"y_q\" には行がないため、値のない条件として読みました\n");
    // Labels join the levels with an underscore, the first --condition column changing slowest.
    // Each label is followed by its value, 1, 2 and 3, and y_q by an empty line. Lines end in CR
    // LF.
    EXPECT_EQ(slurp(dir_ / "gap.txt"), "3\r\n1\r\nx_p\r\n1\r\nx_q\r\n2\r\ny_p\r\n3\r\ny_q\r\n\r\n");
}

// Exit code 1 marks conflicts visible from the arguments alone, and 2 those that appear only once
// the file is read. Naming "id" for both --subject and --between gives 1, but --between 5 next to
// --condition phase gives 2, because only the header shows that column 5 is "phase".
TEST_F(DataFileCommands, DesignOptionsThatDoNotFitAreRefused) {
    // Subject 1 has group M on row 2 and F on row 3. In blank.csv below, subject s2 has no group
    // at all. Both contradict the rule that a subject belongs to exactly one group.
    put("groups.csv", "s,g,c,v\n1,M,x,1\n1,F,y,2\n");
    put("blank.csv", "id,g,A\ns1,M,1\ns2,,2\n");
    struct Case {
        Arguments arguments;
        int exitCode;
        std::string message;
    };
    // Holds no --condition, so that each case can add its own condition and group columns.
    const Arguments obk{"r_obk_long.csv", "--layout", "long", "--subject", "id",
                        "--value",        "value"};
    const auto withObk = [&](Arguments more) {
        Arguments arguments{"summary"};
        arguments.insert(arguments.end(), obk.begin(), obk.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // One condition and ten group columns make 11, just one above the limit of 10. The names g0 to
    // g9 all differ, so the refusal of repeated columns cannot answer first.
    Arguments eleven = withObk({"--condition", "phase"});
    for (int i = 0; i < 10; ++i) {
        eleven.insert(eleven.end(), {"--between", "g" + std::to_string(i)});
    }
    const Case cases[] = {
        {{"summary", "typical.txt", "--between", "g"},
         1,
         "rmanova: ワークシートのファイルには群の列がありません (--between は CSV, TSV, .xlsx, "
         ".ods のファイルだけのオプションです)"},
        {{"summary", "typical_wide.csv", "--condition", "a", "--condition", "b"},
         1,
         "rmanova: --condition は --layout long のときだけのオプションです"},
        {withObk({"--condition", "phase", "--condition", "phase"}), 1,
         "rmanova: --condition に同じ列 \"phase\" が 2 回指定されています"},
        {withObk({"--condition", "phase", "--between", "gender", "--between", "gender"}), 1,
         "rmanova: --between に同じ列 \"gender\" が 2 回指定されています"},
        {withObk({"--condition", "phase", "--between", "id"}), 1,
         "rmanova: --subject と --between に同じ列 \"id\" が指定されています"},
        {withObk({"--condition", "phase", "--condition", "hour", "--between", "hour"}), 1,
         "rmanova: --condition と --between に同じ列 \"hour\" が指定されています"},
        {withObk({"--condition", "phase", "--condition", "value"}), 1,
         "rmanova: --value と --condition に同じ列 \"value\" が指定されています"},
        {withObk({"--condition", "phase", "--between="}), 1,
         "rmanova: --between には列の名前か番号を指定してください"},
        {eleven, 1, "rmanova: --condition と --between の列は合わせて 10 列までです (11 列)"},
        {withObk({"--condition", "phase", "--condition", "hour", "--between", "5"}), 2,
         "rmanova: ファイル \"r_obk_long.csv\" を読み込めません: 条件の列と群の列に同じ 5 列目 "
         "\"phase\" が選ばれています (別々の列を選んでください)"},
        {{"convert", "groups.csv", "out.txt", "--layout", "long", "--between", "g", "--condition",
          "c", "--value", "v"},
         2,
         "rmanova: ファイル \"groups.csv\" を読み込めません: 3 行目 2 列目: 被験者 \"1\" の群の列 "
         "\"g\" の値 \"F\" が 2 行目の \"M\" と違います (群の値は被験者のどの行でも同じにしてく"
         "ださい)"},
        {{"convert", "blank.csv", "out.txt", "--between", "g"},
         2,
         "rmanova: ファイル \"blank.csv\" を読み込めません: 3 行目 2 列目: 群の列 \"g\" の値が空で"
         "す (被験者ごとに群の値が必要です)"},
        {{"convert", "no_cached_value.xlsx", "out.txt", "--between", "B"},
         2,
         "rmanova: ファイル \"no_cached_value.xlsx\" を読み込めません: シート \"Sheet\" の B3: 数"
         "式の計算結果がファイルに保存されていません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, ::testing::StartsWith(c.message));
        // The whole refusal fits on one line, for usage errors as well as for unreadable files.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The refused convert cases all name out.txt, and none of them may leave it behind.
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
    const ProgramRun help = run({"--help"});
    EXPECT_THAT(help.out, HasSubstr("--between COL"));
}

// Some of these options are valid in themselves but not for the given file or layout.
// typical_long.csv with --trials is refused because --layout long was not given; the layout is not
// inferred from the content.
TEST_F(DataFileCommands, OptionsThatDoNotFitTheFileAreUsageErrors) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    // The delimiter cases cover a quotation mark, a space, two characters, and a single character
    // outside ASCII that takes several bytes in UTF-8. Where a message is cut short, only the
    // option it complains about is checked.
    const Case cases[] = {
        {{"summary", "typical.txt", "--layout", "long"},
         "--layout は CSV, TSV, .xlsx, .ods のファイルだけのオプションです"},
        {{"summary", "typical_wide.csv", "--sheet", "x"},
         "--sheet は .xlsx と .ods のファイルだけのオプションです"},
        {{"summary", "typical_wide.xlsx", "--delimiter", ";"},
         "--delimiter は CSV と TSV のファイルだけのオプションです"},
        {{"summary", "typical_long.csv", "--trials", "mean"},
         "--trials は --layout long のときだけのオプションです"},
        {{"summary", "typical_wide.csv", "--layout", "diagonal"},
         "--layout には wide|long のどれかを指定してください: \"diagonal\""},
        {{"summary", "typical_wide.csv", "--input-format", "json"}, "--input-format には"},
        {{"summary", "typical_wide.csv", "--encoding", "latin1"}, "--encoding には"},
        {{"summary", "typical_wide.csv", "--delimiter", "\""}, "--delimiter には"},
        {{"summary", "typical_wide.csv", "--delimiter", " "}, "--delimiter には"},
        {{"summary", "typical_wide.csv", "--delimiter", ";;"}, "--delimiter には"},
        {{"summary", "typical_wide.csv", "--delimiter", "\u3001"}, "--delimiter には"},
        {{"summary", "typical_wide.csv", "--subject="},
         "--subject には列の名前か番号を指定してください"},
        {{"summary", "typical_wide.csv", "--subject", "1", "--no-subject"},
         "--subject と --no-subject は一緒には指定できません"},
        {{"summary", "typical_long.csv", "--layout", "long", "--no-subject"},
         "--no-subject は --layout wide のときだけのオプションです"},
        {{"summary", "typical.txt", "--no-subject"},
         "--no-subject は CSV, TSV, .xlsx, .ods のファイルだけのオプションです"},
        {{"convert", "typical_wide.csv"}, "convert には"},
        {{"convert", "typical_wide.csv", "out.txt", "--json"}, "--json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun r = run(c.arguments);
        // Usage errors exit with 1, apart from the 2 for files that cannot be read, so a script
        // can tell a wrong command from bad data.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Each usage error also has to point the user to the help.
        EXPECT_THAT(r.err, HasSubstr("rmanova --help"));
    }
    // Ties the help text to the options tested above, so that removing one of these entries from
    // it is noticed.
    const ProgramRun help = run({"--help"});
    EXPECT_THAT(help.out, HasSubstr("rmanova convert FILE WORKSHEET"));
    EXPECT_THAT(help.out, HasSubstr("--layout wide|long"));
    EXPECT_THAT(help.out, HasSubstr("--no-subject"));
}

} // namespace
} // namespace rmanova
