// The command line, through the real executable: report's bytes against the calculate
// command's, summary against the library, and every exit code with its message.
#include "analysis/calculate.h"
#include "cli/run_program.h"
#include "statistics/mixed_reference.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"
#include "support/bilingual_check.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/worksheet_file.h"

#include <boost/math/distributions/students_t.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::makeSheet;
using test_support::ProgramRun;
using test_support::runProgram;
using test_support::Stdout;
using ::testing::HasSubstr;

// Starts the real program in a temporary directory and compares its exit code, standard output and
// standard error with expected text or with what the library gives for the same worksheet. The
// fixture saves a small valid worksheet for each test, and tests add broken or special files
// beside it before calling run(). Successful summaries are compared whole with the library's
// rendering, and reports byte for byte with the file that calculate() writes. Failing runs are
// table-driven: each case holds its arguments and the message expected, and the loop also checks
// that nothing leaks to standard output or into a report file where that matters.
std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Worksheet labels and cells are held as Shift-JIS bytes while the program prints UTF-8, so
// non-ASCII text put into a sheet goes through here and the expected output does not.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// Gives each test its own directory holding typical.txt, a complete sheet of 4 subjects and 3
// conditions. Tests may add, overwrite or compare files there without seeing those of another
// test.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("rmanova-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would bring old files along:
        // mkfifo would fail on an existing name, and the checks that no report was written could
        // find a stale one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The sheet serves several tests at once: its first label is not ASCII, so printing it
        // shows the conversion to UTF-8, and the cell 4.5 is a number only while the decimal
        // separator is a period.
        save("typical.txt",
             makeSheet({sjis("前"), "B", "C"},
                       {{"1", "2", "5"}, {"2", "4", "5"}, {"3", "3", "9"}, {"4", "4.5", "6"}}));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string save(const std::string &name, const Worksheet &sheet) {
        saveWorksheet(sheet, (dir_ / name).string());
        return name;
    }
    // The locale is a fixed default rather than the caller's because the program takes its decimal
    // separator from it; under C.UTF-8 that is a period. Tests about the separator or about a
    // broken standard output pass their own values.
    ProgramRun run(const std::vector<std::string> &arguments, Stdout out = Stdout::Captured,
                   const std::string &locale = "C.UTF-8") {
        return runProgram(arguments, dir_.string(), out, locale);
    }

    fs::path dir_;
};

TEST_F(CommandLine, ReportWritesTheBytesTheCalculateCommandWrites) {
    // The separator is stored beside the options because the two sides take it differently: the
    // program reads it from the command line, calculate() gets it as an argument. Both must name
    // the same character or the sheet is read differently.
    struct Case {
        const char *name;
        Worksheet sheet;
        std::vector<std::string> options;
        char separator;
        int exitCode;
    };
    const Case cases[] = {
        {"typical",
         makeSheet({"A", "B", "C"}, {{"1", "2", "5"}, {"2", "4", "5"}, {"3", "3", "9"}}),
         {},
         '.',
         0},
        {"decimal comma",
         makeSheet({"A", "B"}, {{"1,5", "2"}, {"2", "4,25"}, {"3", "3"}}),
         {"--decimal-separator", ","},
         ',',
         0},
        // MS_subjects is 0 / 0: the report stops where the window's does.
        {"one subject", makeSheet({"A", "B"}, {{"1", "2"}}), {}, '.', 4},
        // Squares beyond the extended range.
        {"overflow", makeSheet({"A", "B"}, {{"1E3000", "2"}, {"3", "-1E3000"}}), {}, '.', 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file names are used for all cases. Sheet and both reports are written again in
        // each round, so the comparison below is between results of the current case.
        save("sheet.txt", c.sheet);
        std::vector<std::string> arguments{"report", "sheet.txt", "cli.txt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun r = run(arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");

        const std::string window = (dir_ / "window.txt").string();
        CalculateServices services;
        // calculate() asks for its output path through this callback. Answering with a fixed path,
        // and doing nothing for the focus request, lets it run here without a window.
        services.askOutputFile = [&](std::string_view) { return window; };
        services.focusExitButton = [] {};
        // The cases that expect exit code 4 may end in an exception here. It is dropped on
        // purpose, since the subject of the comparison is the bytes already written to the file
        // when the calculation stopped.
        try {
            calculate(c.sheet, c.separator, services);
        } catch (const std::exception &) {
        }
        EXPECT_EQ(slurp(dir_ / "cli.txt"), slurp(window));
        // slurp gives an empty string for a file it cannot open, so two missing reports would
        // compare equal. This check makes sure there was something to compare, also for the cases
        // that stop early.
        EXPECT_FALSE(slurp(window).empty());
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_THAT(r.err, HasSubstr("sheet.txt: "));
            // A single newline means the failure is told in exactly one line, which keeps it
            // usable in scripts and logs.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        }
    }
}

TEST_F(CommandLine, SummaryPrintsTheLibrarysTextAndJson) {
    Worksheet sheet;
    sheet.Initialise();
    // The sheet is read back from the same file the program gets, so both sides go through the
    // same loading, label conversion included. Initialise() comes first, before the sheet is
    // filled.
    loadWorksheet(sheet, (dir_ / "typical.txt").string());
    const Summary expected = *summarise(sheet, {'.', BlankCells::Fail}).summary;

    const ProgramRun text = run({"summary", "typical.txt"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, summaryText(expected));
    EXPECT_THAT(text.out, HasSubstr("前"));

    const ProgramRun json = run({"summary", "--json", "typical.txt"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out, summaryJson(expected));
    // The label was saved as Shift-JIS and is compared with UTF-8 here, so a missing conversion
    // would show even if the library and the program agreed with each other.
    EXPECT_EQ(nlohmann::json::parse(json.out)["descriptives"][0]["label"], "前");

    const SummaryModel model = summaryModel(expected);
    for (const char *name : {"text", "json", "html", "markdown", "latex", "csv"}) {
        SCOPED_TRACE(name);
        const ProgramRun r = run({"summary", "typical.txt", "--format", name});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // The whole output is compared, so an extra blank line or a missing final newline fails
        // too. The format name from the command line is also the one looked up in the library.
        EXPECT_EQ(r.out, render(model, *outputFormatNamed(name)));
    }
    // --json is a synonym, also beside the --format it means.
    EXPECT_EQ(run({"summary", "typical.txt", "--json", "--format=json"}).out, json.out);
}

TEST_F(CommandLine, SummaryInEnglishIsTheLibrarysEnglishTables) {
    Worksheet sheet;
    sheet.Initialise();
    loadWorksheet(sheet, (dir_ / "typical.txt").string());
    const Summary expected = *summarise(sheet, {'.', BlankCells::Fail}).summary;
    // The language enters only when the model is built from the summary, so a single calculation
    // serves both models and the numbers cannot differ between them.
    const SummaryModel english = summaryModel(expected, Language::English);
    const SummaryModel japanese = summaryModel(expected);
    for (const char *name : {"text", "json", "html", "markdown", "latex", "csv"}) {
        SCOPED_TRACE(name);
        const ProgramRun r = run({"summary", "typical.txt", "--format", name, "--language", "en"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, render(english, *outputFormatNamed(name)));
        // The Japanese model was built without naming a language, so this also pins Japanese as
        // the library's default.
        EXPECT_EQ(run({"summary", "typical.txt", "--format", name, "--language=ja"}).out,
                  render(japanese, *outputFormatNamed(name)));
    }
    // The language's name is accepted in capitals as well. The counts are those of typical.txt, 4
    // rows by 3 columns.
    EXPECT_THAT(run({"summary", "typical.txt", "--language", "EN"}).out,
                HasSubstr("4 subjects, 3 conditions\n"));

    // Another language is a usage error, said in both since neither is known.
    const ProgramRun french = run({"summary", "typical.txt", "--language", "fr"});
    EXPECT_EQ(french.exitCode, 1);
    EXPECT_EQ(french.out, "");
    EXPECT_THAT(french.err, HasSubstr("--language takes ja or en: \"fr\""));

    // The report's bytes are the original's in every language.
    EXPECT_EQ(run({"report", "typical.txt", "ja.txt"}).exitCode, 0);
    EXPECT_EQ(run({"report", "typical.txt", "en.txt", "--language", "en"}).exitCode, 0);
    // The option is accepted for report but must not change the file: the two runs differ in
    // nothing but the language and the output name.
    EXPECT_EQ(slurp(dir_ / "en.txt"), slurp(dir_ / "ja.txt"));
}

TEST_F(CommandLine, SummaryLeavesOutIncompleteSubjectsOnlyWhenAsked) {
    save("gaps.txt", makeSheet({"A", "B"}, {{"1", "2"}, {"", "4"}, {"3", "5"}, {"2", "2"}}));
    const ProgramRun strict = run({"summary", "gaps.txt", "--json"});
    EXPECT_EQ(strict.exitCode, 3);
    // The cell is blank, so nothing stands between the equals sign and the hint, which leaves two
    // spaces there. The second number in the brackets is the subject, counted from 1: the blank is
    // in the second row.
    EXPECT_EQ(strict.err, "rmanova: gaps.txt: Error ===>  Cells[1,2] =  (空欄のある被験者は "
                          "--missing listwise で除くか、--missing mixed で混合モデルに含めて"
                          "分析できます)\n");
    // Text that is not a number is not helped by either option: no suggestion.
    save("text.txt", makeSheet({"A", "B"}, {{"1", "2"}, {"", "x"}}));
    EXPECT_EQ(run({"summary", "text.txt", "--missing", "mixed"}).err,
              "rmanova: text.txt: Error ===>  Cells[1,2] = x\n");

    // Of the four subjects one has a blank, which leaves 3 analysed and 1 excluded. The mixed
    // model's key must be absent altogether, not null, because leaving subjects out does not ask
    // for that model.
    const ProgramRun lenient = run({"summary", "gaps.txt", "--json", "--exclude-incomplete"});
    EXPECT_EQ(lenient.exitCode, 0) << lenient.err;
    const auto j = nlohmann::json::parse(lenient.out);
    EXPECT_EQ(j["subjects"], 3);
    EXPECT_EQ(j["excluded_subjects"], 1);
    EXPECT_FALSE(j.contains("mixed_model"));
    EXPECT_THAT(run({"summary", "gaps.txt", "--exclude-incomplete"}).out,
                HasSubstr("空欄のため除外した被験者 1 人"));
    // --missing listwise is the same option, alone or beside it.
    for (const char *format : {"json", "text", "csv"}) {
        SCOPED_TRACE(format);
        // The output of the older-looking single switch is the yardstick; the two other spellings
        // must give the same bytes, and giving both together is no conflict because they mean the
        // same.
        const std::string expected =
            run({"summary", "gaps.txt", "--format", format, "--exclude-incomplete"}).out;
        EXPECT_EQ(run({"summary", "gaps.txt", "--format", format, "--missing", "listwise"}).out,
                  expected);
        EXPECT_EQ(run({"summary", "gaps.txt", "--format", format, "--missing=listwise",
                       "--exclude-incomplete"})
                      .out,
                  expected);
    }
}

TEST_F(CommandLine, SummaryFitsTheMixedModelToEveryValueWhenAsked) {
    // 18 subjects x 3 conditions with blank cells, two subjects without any value.
    const test_support::MixedReference &r = test_support::mixedReference("obk_single_and_empty");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < r.n; ++i) {
        rows.emplace_back();
        for (int j = 0; j < r.k; ++j) {
            // The reference holds its values subject by subject: with 3 conditions, the second
            // value of the third subject is at 2 x 3 + 1 = 7. NaN marks a missing value and
            // becomes a blank cell. The cast to int drops any fraction, so this only suits
            // reference data in whole numbers.
            const double v = r.x[static_cast<std::size_t>(i * r.k + j)];
            rows.back().push_back(std::isnan(v) ? "" : std::to_string(static_cast<int>(v)));
        }
    }
    const Worksheet sheet = makeSheet({"A", "B", "C"}, rows);
    save("gaps.txt", sheet);

    const ProgramRun mixed = run({"summary", "gaps.txt", "--json", "--missing", "mixed"});
    // Stops the test here on failure, since parsing the output of a failed run would throw and
    // hide the program's own message.
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_EQ(mixed.err, "");
    const auto j = nlohmann::json::parse(mixed.out);
    // R's values, to the estimates' and the degrees of freedom's tolerances.
    auto near = [](const nlohmann::json &actual, double expected, double tolerance) {
        // The tolerance is relative: with 1e-6, an expected 200 allows 0.0002. An expected value
        // of 0 would allow no difference at all, so this is not for quantities that can be exactly
        // zero.
        EXPECT_NEAR(actual.get<double>(), expected, tolerance * std::fabs(expected)) << expected;
    };
    auto nearP = [](const nlohmann::json &actual, double expected) {
        // The relative tolerance has an absolute floor. For p = 0.01 the margin is 1e-8; below p =
        // 1e-4 the relative part falls under 1e-10 and the floor takes over, so tiny p values need
        // not agree in their relative digits.
        EXPECT_NEAR(actual.get<double>(), expected, std::max(1e-10, 1e-6 * expected)) << expected;
    };
    const auto &m = j["mixed_model"];
    EXPECT_EQ(m["method"], "REML");
    EXPECT_EQ(m["observed_cells"], r.observed);
    EXPECT_EQ(m["subjects_used"], r.used);
    EXPECT_EQ(m["subjects_without_data"], r.without);
    EXPECT_EQ(m["singular"], r.singular);
    near(m["subject_variance"], r.subjectVariance, 1e-6);
    near(m["residual_variance"], r.residualVariance, 1e-6);
    // The reference has no such entry of its own; the expected share is worked out from its two
    // variances, subject variance over the total.
    near(m["icc"], r.subjectVariance / (r.subjectVariance + r.residualVariance), 1e-6);
    near(m["log_likelihood"], r.logLikelihood, 1e-9);
    EXPECT_EQ(m["test"]["df1"], r.k - 1);
    near(m["test"]["F"], r.satterthwaiteF, 1e-6);
    near(m["test"]["df2_satterthwaite"], r.satterthwaiteDf, 1e-6);
    nearP(m["test"]["p_satterthwaite"], r.satterthwaiteP);
    near(m["test"]["F_kenward_roger"], r.kenwardRogerF, 1e-6);
    near(m["test"]["df2_kenward_roger"], r.kenwardRogerDf, 1e-6);
    nearP(m["test"]["p_kenward_roger"], r.kenwardRogerP);
    // The sizes are asserted before the loop because the loop indexes both lists by the
    // reference's length.
    ASSERT_EQ(m["means"].size(), r.means.size());
    for (std::size_t c = 0; c < r.means.size(); ++c) {
        SCOPED_TRACE(c);
        // Conditions are numbered from 1 in the output, while the arrays count from 0.
        EXPECT_EQ(m["means"][c]["condition"], c + 1);
        near(m["means"][c]["mean"], r.means[c][0], 1e-6);
        near(m["means"][c]["se"], r.means[c][1], 1e-6);
        near(m["means"][c]["df"], r.means[c][2], 1e-6);
        // The limits get a tolerance ten times wider than the mean and its error. A limit is a
        // mean less or plus a margin, so when it lies near zero the same absolute difference
        // weighs more relative to it.
        near(m["means"][c]["ci95"][0], r.means[c][3], 1e-5);
        near(m["means"][c]["ci95"][1], r.means[c][4], 1e-5);
    }
    EXPECT_EQ(m["means"][0]["label"], "A");
    ASSERT_EQ(m["pairwise"].size(), r.pairs.size());
    for (std::size_t q = 0; q < r.pairs.size(); ++q) {
        SCOPED_TRACE(q);
        const auto &pair = m["pairwise"][q];
        // A reference row holds the two condition numbers, then difference, standard error, t,
        // degrees of freedom, p and Holm's p. The numbers are compared exactly, which also fixes
        // the order of the pairs and the sign of each difference.
        EXPECT_EQ(pair["a"], r.pairs[q][0]);
        EXPECT_EQ(pair["b"], r.pairs[q][1]);
        near(pair["difference"], r.pairs[q][2], 1e-6);
        near(pair["se"], r.pairs[q][3], 1e-6);
        near(pair["t"], r.pairs[q][4], 1e-6);
        near(pair["df"], r.pairs[q][5], 1e-6);
        nearP(pair["p"], r.pairs[q][6]);
        nearP(pair["p_holm"], r.pairs[q][7]);
    }
    // The other tables are those of the 11 subjects without a blank cell.
    EXPECT_EQ(j["subjects"], 11);
    // 11 and 7 add up to the 18 subjects of the sheet, so the two subjects without any value are
    // counted among the excluded ones here.
    EXPECT_EQ(j["excluded_subjects"], 7);

    // Every format is the library's rendering of the same summary.
    SummaryOptions options;
    // This is the library's counterpart of --missing mixed. The same options object is used again
    // further down with another level, so the setting must stay in place until then.
    options.blanks = BlankCells::Missing;
    const SummaryModel model = summaryModel(*summarise(sheet, options).summary);
    for (const char *name : {"text", "json", "html", "markdown", "latex", "csv"}) {
        SCOPED_TRACE(name);
        const ProgramRun out = run({"summary", "gaps.txt", "--missing", "mixed", "--format", name});
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(out.out, render(model, *outputFormatNamed(name)));
    }
    EXPECT_THAT(run({"summary", "gaps.txt", "--missing", "mixed"}).out,
                HasSubstr("条件 (混合モデル): F(2, 23.27) = 13.63, p < .001 (Kenward–Roger)"));

    // The model's intervals are at the level asked for, as every other interval is: mean -/+
    // t(.95, df) SE at 90 %.
    options.ciLevel = 0.9L;
    const ProgramRun ninety =
        run({"summary", "gaps.txt", "--json", "--missing", "mixed", "--ci-level", "0.9"});
    EXPECT_EQ(ninety.out, summaryJson(*summarise(sheet, options).summary));
    const auto &means = nlohmann::json::parse(ninety.out)["mixed_model"]["means"];
    for (std::size_t c = 0; c < means.size(); ++c) {
        SCOPED_TRACE(c);
        const double half =
            boost::math::quantile(boost::math::students_t(means[c]["df"].get<double>()), 0.95) *
            means[c]["se"].get<double>();
        near(means[c]["ci95"][0], means[c]["mean"].get<double>() - half, 1e-12);
        near(means[c]["ci95"][1], means[c]["mean"].get<double>() + half, 1e-12);
    }
    // Searching the whole text catches a heading left at the default level in any table, not just
    // in the mixed model's.
    EXPECT_THAT(run({"summary", "gaps.txt", "--missing", "mixed", "--ci-level", "0.9"}).out,
                ::testing::Not(HasSubstr("95%")));

    // A worksheet with no value at all has nothing to analyse.
    save("blank.txt", makeSheet({"A", "B"}, {{"", ""}, {" ", ""}}));
    const ProgramRun blank = run({"summary", "blank.txt", "--missing", "mixed"});
    EXPECT_EQ(blank.exitCode, 4);
    EXPECT_EQ(blank.err, "rmanova: blank.txt: 値のある被験者がいないため分析できません\n");
}

TEST_F(CommandLine, CiLevelSetsEveryIntervalsLevel) {
    Worksheet sheet;
    sheet.Initialise();
    loadWorksheet(sheet, (dir_ / "typical.txt").string());
    SummaryOptions options;
    options.ciLevel = 0.9L;
    const Summary expected = *summarise(sheet, options).summary;

    const ProgramRun json = run({"summary", "typical.txt", "--json", "--ci-level", "0.9"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, summaryJson(expected));
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["ci_level"], 0.9);
    // Narrower than at the default 95 %: the level reached the intervals, not only the header.
    const auto wide = nlohmann::json::parse(run({"summary", "typical.txt", "--json"}).out);
    // A narrower interval has a higher lower limit. The mean's interval and the effect size's are
    // both checked, so a level that reached just one of them is noticed.
    EXPECT_GT(j["descriptives"][0]["ci95"][0], wide["descriptives"][0]["ci95"][0]);
    EXPECT_GT(j["effect_sizes"]["partial_eta_squared_ci"][0],
              wide["effect_sizes"]["partial_eta_squared_ci"][0]);

    // The level is attached with an equals sign here and given as a separate word above; both
    // spellings must reach the same setting.
    const ProgramRun text = run({"summary", "typical.txt", "--ci-level=0.9"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, summaryText(expected));
    EXPECT_THAT(text.out, HasSubstr("90% 信頼区間"));
    EXPECT_THAT(text.out, ::testing::Not(HasSubstr("95% 信頼区間")));
}

TEST_F(CommandLine, TheDecimalSeparatorIsTheLocalesUnlessGiven) {
    save("comma.txt", makeSheet({"A", "B"}, {{"1,5", "2"}, {"2", "4,25"}, {"3", "3"}}));
    // Under the default locale the separator is a period, so 1,5 is not a number and the run ends
    // as for any bad cell. The next two runs make the same file readable, first by the option and
    // then by a German locale.
    EXPECT_EQ(run({"summary", "comma.txt"}).exitCode, 3);
    EXPECT_EQ(run({"summary", "comma.txt", "--decimal-separator", ","}).exitCode, 0);
    EXPECT_EQ(run({"summary", "comma.txt"}, Stdout::Captured, "de_DE.UTF-8").exitCode, 0);
    // The option wins over the locale: typical.txt contains 4.5, which would be refused if the
    // comma of the German locale still applied.
    EXPECT_EQ(
        run({"summary", "typical.txt", "--decimal-separator=."}, Stdout::Captured, "de_DE.UTF-8")
            .exitCode,
        0);
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char *option : {"--help", "-h"}) {
        const ProgramRun r = run({option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_THAT(
            r.out,
            HasSubstr("rmanova summary WORKSHEET [--format FORMAT] [--missing mixed|listwise]"));
        EXPECT_THAT(r.out, HasSubstr("--exclude-incomplete    --missing listwise と同じ"));
        // Each option is described once.
        for (const char *line :
             {"\n  --exclude-incomplete ", "\n  --missing listwise ", "\n  --json "}) {
            SCOPED_TRACE(line);
            // Equal first and last positions mean the text does not occur twice. The searched
            // strings start with a line break and two spaces, so they match the line describing an
            // option and not its mention in the usage lines.
            EXPECT_EQ(r.out.find(line), r.out.rfind(line));
        }
        EXPECT_THAT(r.out, HasSubstr("text (既定), json, html, markdown, latex, csv"));
        EXPECT_THAT(r.out,
                    HasSubstr("5  計算結果やワークシートのファイル、または標準出力に書き込めない"));
    }
    for (const char *option : {"--version", "-v"}) {
        const ProgramRun r = run({option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, std::string("rmanova ") + RMANOVA_VERSION + "\n");
    }
}

TEST_F(CommandLine, FailuresGiveTheirExitCodeAndOneLineOnStandardError) {
    save("text.txt", makeSheet({"A", "B"}, {{"1", "2"}, {"3", sjis("３点")}}));
    save("empty.txt", makeSheet({"A", "B"}, {}));
    // The first line should be a whole number, so loading fails at once. This is a file that
    // cannot be read, exit code 2, as opposed to a readable sheet with a bad cell, exit code 3.
    std::ofstream(dir_ / "malformed.txt", std::ios::binary) << "two\r\n3\r\n";
    fs::create_directory(dir_ / "folder");
    // Opening a named pipe for reading waits until someone writes to it, and nobody does here. The
    // program has to refuse it as a worksheet instead of hanging, and the case needs the pipe to
    // exist, hence the assertion.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);

    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"unknown option", {"--frobnicate"}, 1, "frobnicate"},
        {"missing report path", {"report", "typical.txt"}, 1, "report"},
        {"two worksheets", {"summary", "typical.txt", "typical.txt"}, 1, "summary"},
        {"json for report", {"report", "typical.txt", "r.txt", "--json"}, 1, "--json"},
        {"format for report", {"report", "typical.txt", "r.txt", "--format", "csv"}, 1, "--format"},
        {"unknown format",
         {"summary", "typical.txt", "--format", "pdf"},
         1,
         "text, json, html, markdown, latex, csv のどれか"},
        {"missing format", {"summary", "typical.txt", "--format"}, 1, "format"},
        {"json against another format",
         {"summary", "typical.txt", "--json", "--format", "html"},
         1,
         "--json と --format html"},
        {"two-character separator",
         {"summary", "typical.txt", "--decimal-separator", ",,"},
         1,
         "--decimal-separator"},
        {"missing separator",
         {"summary", "typical.txt", "--decimal-separator"},
         1,
         "decimal-separator"},
        {"missing worksheet", {"summary", "missing.txt"}, 2, "\"missing.txt\""},
        {"folder", {"summary", "folder"}, 2, "\"folder\""},
        {"fifo", {"report", "fifo", "r.txt"}, 2, "\"fifo\""},
        {"malformed", {"summary", "malformed.txt"}, 2, "\"malformed.txt\""},
        {"not a number", {"summary", "text.txt"}, 3, "text.txt: Error ===>  Cells[1,2] = ３点"},
        {"not a number in report", {"report", "text.txt", "r.txt"}, 3, "Cells[1,2] = ３点"},
        {"no subjects", {"summary", "empty.txt"}, 4, "empty.txt: "},
        {"report in a missing folder",
         {"report", "typical.txt", "no/such/r.txt"},
         5,
         "no/such/r.txt"},
        {"report onto a folder", {"report", "typical.txt", "folder"}, 5, "folder"},
        {"missing level", {"summary", "typical.txt", "--ci-level"}, 1, "ci-level"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        // These checks hold for all exit codes alike: the program's name comes first, the reason
        // follows on the same line, and standard output stays empty so that a pipe receives no
        // partial result.
        EXPECT_THAT(r.err, ::testing::StartsWith("rmanova: "));
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Several cases name r.txt as their report. It must not exist afterwards, which includes the
    // sheet with a bad cell: the cells are checked before the report is created.
    EXPECT_FALSE(fs::exists(dir_ / "r.txt"));
}

// With --language en every message of the command line and its --help are English; the
// language is read before anything else can fail, the parser's own errors included.
TEST_F(CommandLine, MessagesAndHelpFollowTheLanguage) {
    save("empty.txt", makeSheet({"A", "B"}, {}));
    save("blank.txt", makeSheet({"A", "B"}, {{"1", "2"}, {"", "3"}}));
    std::ofstream(dir_ / "malformed.txt", std::ios::binary) << "two\r\n3\r\n";
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, 1, "Unknown option 'frobnicate'. (rmanova --help shows the usage)"},
        {{"report", "typical.txt"},
         1,
         "report takes one worksheet file and one report file (rmanova --help shows the usage)"},
        {{"sumary", "typical.txt"},
         1,
         "unknown command \"sumary\" (did you mean \"summary\"?) (rmanova --help shows the "
         "usage)"},
        {{"report", "typical.txt", "r.txt", "--ci-level", "0.9"},
         1,
         "--ci-level is an option of summary only (rmanova --help shows the usage)"},
        {{"summary", "typical.txt", "--missing", "all"},
         1,
         "--missing takes mixed or listwise: \"all\" (rmanova --help shows the usage)"},
        {{"summary", "typical.txt", "--sheet", "S"},
         1,
         "--sheet is an option for CSV, TSV, .xlsx and .ods files only (rmanova --help shows the "
         "usage)"},
        {{"summary", "missing.txt"}, 2, "Cannot open \"missing.txt\": No such file or directory"},
        {{"summary", "malformed.txt"},
         2,
         "Cannot read \"malformed.txt\": \"two\" on line 1 is not an integer"},
        {{"summary", "blank.txt"},
         3,
         "blank.txt: Error ===>  Cells[1,2] =  (subjects with empty cells can be left out with "
         "--missing listwise, or analysed in a mixed model with --missing mixed)"},
        {{"summary", "empty.txt"}, 4, "empty.txt: there are no subjects to analyse"},
        {{"report", "typical.txt", "no/such/r.txt"},
         5,
         "Cannot create \"no/such/r.txt\": No such file or directory"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> english = c.arguments;
        // The language goes in front of the arguments, so it is known even when the first word of
        // the case is the mistake. The case's own first word then sits at index 2, which the trace
        // below prints.
        english.insert(english.begin(), {"--language", "en"});
        SCOPED_TRACE(english[2]);
        const ProgramRun r = run(english);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // The whole message is compared, prefix and line break included, so any Japanese remainder
        // or a second line fails the test.
        EXPECT_EQ(r.err, "rmanova: " + c.message + "\n");
        // and in Japanese without it
        const ProgramRun japanese = run(c.arguments);
        EXPECT_EQ(japanese.exitCode, c.exitCode);
        // The Japanese wording is not repeated here; it only has to differ from the English one
        // while the exit code stays the same.
        EXPECT_NE(japanese.err, r.err);
    }

    const ProgramRun help = run({"--language", "en", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(test_support::japaneseIn(help.out), "");
    EXPECT_THAT(help.out, HasSubstr("  --language ja|en        the language of the tables and the "
                                    "messages: ja Japanese\n"));
    EXPECT_THAT(help.out, HasSubstr("  5  the report, the worksheet file or standard output cannot "
                                    "be written\n"));
    EXPECT_NE(run({"--help"}).out, help.out);
    // Naming the default language must change nothing, and the option takes effect although it
    // stands after --help.
    EXPECT_EQ(run({"--help", "--language=ja"}).out, run({"--help"}).out);
}

// Both helps name the same commands and options as often: a line added to one language alone
// is missing from the other.
TEST_F(CommandLine, HelpNamesTheSameOptionsInBothLanguages) {
    const auto named = [](const std::string &help) {
        std::multiset<std::string> names;
        // Finds long options and commands: a usage line with rmanova summary and [--format FORMAT]
        // yields the names rmanova summary and --format. Hyphens belong to the name, so
        // --exclude-incomplete is one match. The pattern must be a named object, because the
        // iterator keeps a pointer to it.
        const std::regex name("--[a-z-]+|rmanova [a-z]+");
        for (auto m = std::sregex_iterator(help.begin(), help.end(), name);
             m != std::sregex_iterator(); ++m) {
            names.insert(m->str());
        }
        return names;
    };
    const std::multiset<std::string> japanese = named(run({"--help"}).out);
    EXPECT_EQ(named(run({"--help", "--language", "en"}).out), japanese);
    // Two empty collections would compare equal as well, so a few names are required to be
    // present. Equality with the English help then covers that language too.
    for (const char *name :
         {"rmanova summary", "--within", "--observed", "--between", "--language"}) {
        EXPECT_GT(japanese.count(name), 0u) << name;
    }
}

TEST_F(CommandLine, AFailedWriteToStandardOutputIsAnError) {
    // Both ways make writing fail: /dev/full takes the open but refuses the data for lack of
    // space, and a closed descriptor refuses it outright. Output this short can sit in a buffer
    // until it is flushed, so the failure may only show at the very end of the run.
    for (const Stdout out : {Stdout::DevFull, Stdout::Closed}) {
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{"summary", "typical.txt"},
              std::vector<std::string>{"summary", "--json", "typical.txt"},
              std::vector<std::string>{"--help"}}) {
            const ProgramRun r = run(arguments, out);
            EXPECT_EQ(r.exitCode, 5);
            EXPECT_THAT(r.err, HasSubstr("標準出力に書き込めません"));
        }
    }
}

TEST_F(CommandLine, AWordThatIsNeitherCommandNorFileIsAUsageError) {
    // A near miss of a command gets a suggestion. A file name counts as a file only as the first
    // argument, so typical.txt after an option is an unknown command although it exists. In the
    // echoed word, control bytes appear as visible symbols, keeping the terminal unaffected, and a
    // word of 100 letters is cut to 80 plus an ellipsis.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"a letter left out",
         {"sumary", "typical.txt"},
         "不明なコマンド \"sumary\" (\"summary\" のことですか?)"},
        {"two letters swapped", {"rpeort", "typical.txt", "r.txt"}, "(\"report\" のことですか?)"},
        {"after an option", {"--json", "sumary", "typical.txt"}, "(\"summary\" のことですか?)"},
        {"no file of that name",
         {"missing.txt"},
         "その名前のファイルもありません: \"missing.txt\""},
        {"a file, but after an option",
         {"--json", "typical.txt"},
         "不明なコマンド \"typical.txt\""},
        {"control bytes shown", {"x\x1b[2J\ty"}, "\"x\u241b[2J\u2409y\""},
        {"a long word cut", {std::string(100, 'w')}, "\"" + std::string(80, 'w') + "\u2026\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, ::testing::StartsWith("rmanova: "));
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, ::testing::EndsWith(" (rmanova --help で使い方を表示)\n"));
    }
    // One of the misspelt commands names r.txt as its report; a suggestion is only a hint, so the
    // meant command must not have run.
    EXPECT_FALSE(fs::exists(dir_ / "r.txt"));
}

TEST_F(CommandLine, AWorksheetTooLargeForTheMemoryIsAFileThatCannotBeLoaded) {
    // 9 conditions of 9,999,998 subjects: within the load capacity, but 1.6 GB of cells in a
    // process allowed 1 GiB.
    std::ofstream(dir_ / "huge.txt", std::ios::binary) << "8\r\n9999998\r\n";
    const ProgramRun r = runProgram({"summary", "huge.txt"}, dir_.string(), Stdout::Captured,
                                    "C.UTF-8", {}, std::size_t{1} << 30);
    // Running out of memory is reported like any other file that cannot be loaded, not as a crash.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "rmanova: ファイル \"huge.txt\" を読み込むためのメモリが足りません\n");
}

TEST_F(CommandLine, OptionsWithoutTheirCommandAreUsageErrors) {
    // The messages are given in full without the prefix and the closing hint, which the loop adds.
    // The cases cover options given to the wrong command, values that are refused, and choices for
    // blanks that contradict each other.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"options and no command", {"--json"}, "コマンドがありません"},
        {"summary's option for report",
         {"report", "typical.txt", "r.txt", "--exclude-incomplete"},
         "--exclude-incomplete は summary だけのオプションです"},
        {"the level for report",
         {"report", "typical.txt", "r.txt", "--ci-level", "0.9"},
         "--ci-level は summary だけのオプションです"},
        {"summary's option for convert",
         {"convert", "typical.txt", "r.txt", "--json"},
         "--json は summary だけのオプションです"},
        {"a separator that is a space",
         {"summary", "typical.txt", "--decimal-separator", " "},
         "--decimal-separator には空白以外の ASCII 文字を 1 つ指定してください: \" \""},
        {"summary's choice for blanks for report",
         {"report", "typical.txt", "r.txt", "--missing", "mixed"},
         "--missing は summary だけのオプションです"},
        {"a choice for blanks that does not exist",
         {"summary", "typical.txt", "--missing", "pairwise"},
         "--missing には mixed か listwise を指定してください: \"pairwise\""},
        {"the mixed model and leaving subjects out",
         {"summary", "typical.txt", "--exclude-incomplete", "--missing", "mixed"},
         "--exclude-incomplete と --missing mixed は同時に指定できません"},
        {"two different choices for blanks",
         {"summary", "typical.txt", "--missing", "mixed", "--missing", "listwise"},
         "--missing に違う値を 2 つ以上指定することはできません"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "rmanova: " + c.message + " (rmanova --help で使い方を表示)\n");
    }
    EXPECT_FALSE(fs::exists(dir_ / "r.txt"));
}

TEST_F(CommandLine, ALevelNotStrictlyBetweenZeroAndOneIsAUsageError) {
    // The limits themselves are excluded, and percentages such as 95 or 90% are not converted. The
    // list also has a number followed by other text, a value too large to represent, and nan,
    // which is neither below 0 nor above 1 and so passes a check that looks only for those.
    for (const char *level :
         {"0", "1", "1.5", "-0.1", "95", "90%", "0.9x", "nan", "inf", "", "x", "1e99999"}) {
        SCOPED_TRACE(level);
        const ProgramRun r = run({"summary", "typical.txt", "--ci-level", level});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        // The value is echoed exactly as typed. For -0.1 this also shows that it was taken as the
        // option's value and not as another option, and for the empty string that the quotes are
        // printed with nothing between them.
        EXPECT_EQ(r.err, std::string("rmanova: --ci-level には 0 と 1 の間の数を指定してください "
                                     "(例: 0.9): \"") +
                             level + "\" (rmanova --help で使い方を表示)\n");
    }
}

TEST_F(CommandLine, TheWindowWithoutADisplayIsOneLineAndExitOne) {
    // runProgram's environment has no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: Qt's
    // platform plugin would abort; the program must say why and stop before starting it.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"typical.txt"}}) {
        const ProgramRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err,
                    ::testing::StartsWith("rmanova: ウィンドウを開くにはディスプレイが必要です"));
        // The message also points to the commands that work without a display, so a user on a
        // remote machine knows how to go on.
        EXPECT_THAT(r.err, HasSubstr("rmanova report と rmanova summary は使えます"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A display that is set but cannot be reached: Qt's platform plugin fails after all, and
    // the program ends with one line instead of Qt's abort.
    const ProgramRun gone =
        runProgram({"typical.txt"}, dir_.string(), Stdout::Captured, "C.UTF-8", {"DISPLAY=:9876"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_THAT(gone.err, ::testing::StartsWith("rmanova: ウィンドウを開けません: "));
    // The unreachable display is named in the message, which tells this failure from the one where
    // no display is set.
    EXPECT_THAT(gone.err, HasSubstr(":9876"));
    EXPECT_EQ(std::count(gone.err.begin(), gone.err.end(), '\n'), 1) << gone.err;
}

TEST_F(CommandLine, ACellsTextIsShownWholeOnOneLineUpToEightyCharacters) {
    // The cell is what the worksheet file holds and the other string what the message shows in
    // UTF-8. The cell with a NUL passes its length of 4 explicitly, because a string built from
    // the literal alone would end at the NUL.
    const struct {
        const char *name;
        std::string cell; // Shift-JIS
        std::string shown;
    } cases[] = {
        {"a NUL byte inside", std::string("1\0 2", 4), "1\u2400 2"},
        {"a tab and an escape", "1\t\x1b[31m", "1\u2409\u241b[31m"},
        {"a delete byte", "9\x7f", "9\u2421"},
        {"eighty characters whole", std::string(80, 'x'), std::string(80, 'x')},
        {"eighty-one cut", std::string(81, 'x'), std::string(80, 'x') + "\u2026"},
        {"characters, not bytes",
         sjis(std::string(30, 'x')) +
             [] {
                 std::string wide;
                 // This character takes two bytes in Shift-JIS. With the 30 letters before it the
                 // cell has 90 characters in 150 bytes, so it is over the limit either way, but
                 // the place of the cut differs.
                 for (int i = 0; i < 60; ++i) {
                     wide += sjis("点");
                 }
                 return wide;
             }(),
         std::string(30, 'x') +
             [] {
                 std::string wide;
                 // 80 characters less the 30 letters leave 50 of the wide ones. A cut counted in
                 // Shift-JIS bytes would leave 25.
                 for (int i = 0; i < 50; ++i) {
                     wide += "点";
                 }
                 return wide;
             }() +
             "\u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is the only cell that is not a number, in the first subject's row, so the
        // message can be about no other cell.
        save("cell.txt", makeSheet({"A", "B"}, {{"1", c.cell}, {"3", "4"}}));
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{"summary", "cell.txt"},
              std::vector<std::string>{"report", "cell.txt", "r.txt"}}) {
            const ProgramRun r = run(arguments);
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_EQ(r.err, "rmanova: cell.txt: Error ===>  Cells[1,1] = " + c.shown + "\n");
        }
    }
}

} // namespace
} // namespace rmanova
