// `rmanova summary --bayes-factor`: its table in every language and in JSON, the prior scale,
// and the options it is refused with.
#include "cli/run_program.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/worksheet_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::makeSheet;
using test_support::ProgramRun;
using test_support::runProgram;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the summary command with the Bayes factor option on small worksheets and checks exit code,
// standard output and standard error. SetUp makes a fresh directory for each test and saves a
// complete one-way worksheet there as example.txt. run() hands that directory to runProgram, so
// the tests name their files without a path. The accepted runs are compared with reference numbers
// in JSON and with rounded text in the tables, and the refused runs with their messages. TearDown
// removes the directory and whatever a test added to it.
class BayesFactorCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test's name
        // separates the tests within one process.
        dir_ = fs::temp_directory_path() /
               ("rmanova-bf-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // 5 subjects x 4 conditions, F(3, 12) = 24.76
        saveWorksheet(makeSheet({"A", "B", "C", "D"}, {{"30", "28", "16", "34"},
                                                       {"14", "18", "10", "22"},
                                                       {"24", "20", "18", "30"},
                                                       {"38", "34", "20", "44"},
                                                       {"26", "28", "14", "30"}}),
                      (dir_ / "example.txt").string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProgramRun run(const std::vector<std::string> &arguments) {
        return runProgram(arguments, dir_.string());
    }

    fs::path dir_;
};

TEST_F(BayesFactorCommand, AddsItsTableInEveryLanguageAndJson) {
    // BayesFactor with 200,000 iterations: 756.99 ± 0.24 %; the quadrature gives 757.86.
    const ProgramRun json = run({"summary", "example.txt", "--bayes-factor", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // ordered_json keeps the keys in the order they were printed, which the key list below depends
    // on; the plain json type would sort them by name.
    const auto bf = nlohmann::ordered_json::parse(json.out)["bayes_factor"];
    std::vector<std::string> keys;
    for (const auto &[key, value] : bf.items()) {
        keys.push_back(key);
    }
    EXPECT_THAT(keys,
                ::testing::ElementsAre("bf10", "bf01", "log_bf10", "r_scale", "relative_error"));
    // The margin is three times the sampling error of the reference: 3 x 0.0024 x 756.99 is about
    // 5.45, so 751.54 to 762.44 passes. The quadrature's 757.86 lies well inside.
    EXPECT_NEAR(bf["bf10"].get<double>(), 756.99, 3 * 0.0024 * 756.99);
    // The two factors are reciprocals, so their product is 1 up to rounding whatever the data are.
    EXPECT_NEAR(bf["bf01"].get<double>() * bf["bf10"].get<double>(), 1, 1e-12);
    EXPECT_NEAR(bf["log_bf10"].get<double>(), std::log(bf["bf10"].get<double>()), 1e-12);
    EXPECT_EQ(bf["r_scale"].get<double>(), 0.5);
    EXPECT_LE(bf["relative_error"].get<double>(), 1e-6);

    const ProgramRun ja = run({"summary", "example.txt", "--bayes-factor"});
    EXPECT_THAT(ja.out, HasSubstr("ベイズファクター\n"));
    // The table rounds to four significant digits, 757.86 to 757.9 and 1 / 757.86 to 0.001319,
    // while the sentence below it rounds to three, 758.
    EXPECT_THAT(ja.out, HasSubstr("条件 + 被験者 対 被験者のみ  757.9  0.001319     6.631"));
    EXPECT_THAT(ja.out, HasSubstr("条件: BF10 = 758\n"));
    const ProgramRun en = run({"summary", "example.txt", "--bayes-factor", "--language", "en"});
    EXPECT_THAT(en.out, HasSubstr("Bayes factor\n"));
    EXPECT_THAT(en.out, HasSubstr("condition + subject vs. subject only  757.9  0.001319"));
    EXPECT_THAT(en.out, HasSubstr("BF10 = 758\n"));
    const ProgramRun html = run({"summary", "example.txt", "--bayes-factor", "--format", "html"});
    EXPECT_THAT(html.out, HasSubstr("BF<sub>10</sub> = 758"));

    // A wider prior: BayesFactor's "wide" scale, against the R quadrature's log BF10.
    const ProgramRun wide = run(
        {"summary", "example.txt", "--bayes-factor", "--r-scale", "0.7071067811865476", "--json"});
    EXPECT_NEAR(nlohmann::json::parse(wide.out)["bayes_factor"]["log_bf10"].get<double>(),
                6.917438091204211, 1e-6);

    // Without the option nothing of it, in any format.
    for (const char *format : {"text", "json", "csv"}) {
        // The match is case-sensitive and aims at the lower-case key of the machine-readable
        // formats; the Japanese heading needs the separate check after the loop.
        EXPECT_THAT(run({"summary", "example.txt", "--format", format}).out,
                    Not(HasSubstr("bayes")));
    }
    EXPECT_THAT(run({"summary", "example.txt"}).out, Not(HasSubstr("ベイズ")));
}

TEST_F(BayesFactorCommand, IsAbsentWithItsReasonWithoutCompleteSubjects) {
    // Each of the three subjects has one value and one blank, so none is complete, yet the mixed
    // model still has values to work on and the run succeeds.
    saveWorksheet(makeSheet({"A", "B"}, {{"1", ""}, {"", "2"}, {"3", ""}}),
                  (dir_ / "gaps.txt").string());
    const ProgramRun r =
        run({"summary", "gaps.txt", "--missing", "mixed", "--bayes-factor", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_TRUE(json["bayes_factor"].is_null());
    // The reason is compared with the analysis of variance's own, so rewording that message does
    // not break this test as long as both stay the same.
    EXPECT_EQ(json["bayes_factor_reason"], json["anova_reason"]);
}

TEST_F(BayesFactorCommand, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {{"summary", "example.txt", "--r-scale", "1"}, 1, "--r-scale goes with --bayes-factor"},
        {{"summary", "example.txt", "--bayes-factor", "--r-scale", "0"},
         1,
         "--r-scale takes a positive number (for example 0.707): \"0\""},
        {{"summary", "example.txt", "--bayes-factor", "--r-scale", "inf"},
         1,
         "--r-scale takes a positive number"},
        {{"summary", "example.txt", "--bayes-factor", "--within", "A=2;B=2"},
         1,
         "example.txt: the Bayes factor is given for the one-way analysis only"},
        {{"report", "example.txt", "out.txt", "--bayes-factor"},
         1,
         "--bayes-factor is an option of summary only"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // English is appended last so that one set of expected messages serves all cases; the
        // Japanese wording is checked once after the loop.
        arguments.insert(arguments.end(), {"--language", "en"});
        const ProgramRun r = run(arguments);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
    }
    EXPECT_THAT(run({"summary", "example.txt", "--r-scale", "1"}).err,
                HasSubstr("--r-scale は --bayes-factor と一緒に指定してください"));
}

} // namespace
} // namespace rmanova
