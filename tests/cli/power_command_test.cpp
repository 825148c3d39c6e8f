// `rmanova power`: the published figures through the real executable, its JSON, its text in
// both languages, and every refusal with its message.
#include "cli/run_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::ProgramRun;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each test in a folder of its own: the runs' output goes through files there, and the tests
// run side by side.
class PowerCommand : public ::testing::Test {
protected:
    // The process id keeps apart test programs running at the same time, and the test name keeps
    // apart tests within one process, so no two of them share a path.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("rmanova-power-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reaches TearDown, and process ids are reused, so the same
        // path may still hold old output. It is emptied before the folder is created.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    ProgramRun run(const std::vector<std::string> &arguments) {
        return test_support::runProgram(arguments, dir_.string());
    }
    // The command word has to come before its options. The vector is taken by value, so this
    // insertion leaves the caller's list as it was and the caller can pass it again.
    ProgramRun power(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "power");
        return run(arguments);
    }
    // Runs the command and parses its standard output. ordered_json keeps the members in the order
    // they were written, where plain json would sort them by key, and the member order test
    // depends on that.
    nlohmann::ordered_json powerJson(std::vector<std::string> arguments) {
        arguments.push_back("--json");
        const ProgramRun r = power(arguments);
        // A function that returns a value cannot use ASSERT, so a failed run is recorded here with
        // its error text and parsing still goes ahead. Output that is not JSON then throws, which
        // also fails the test.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::ordered_json::parse(r.out);
    }

    std::filesystem::path dir_;
};

// The same .05 leads to three sample sizes, because each convention reads the effect size
// differently: 33 as a population η², 94 as partial η² and 95 under spss.
TEST_F(PowerCommand, GivesTheWorkedRowUnderEachConvention) {
    // "An effect of .05", 3 conditions, ρ = .5, α = .05, power .80.
    struct Case {
        // Only the arguments that differ between the conventions. The partial and spss rows leave
        // out --rho, since partial η² already contains the correlation and the partial convention
        // refuses it as an input.
        std::vector<std::string> effect;
        int n;
    };
    const Case cases[] = {
        {{"--eta2", "0.05", "--rho", "0.5"}, 33},
        {{"--convention", "partial", "--eta2p", "0.05"}, 94},
        {{"--convention", "spss", "--eta2p", "0.05"}, 95},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments{"--conditions", "3", "--power", "0.8"};
        arguments.insert(arguments.end(), c.effect.begin(), c.effect.end());
        SCOPED_TRACE(c.n);
        const auto json = powerJson(arguments);
        EXPECT_EQ(json["n"], c.n);
        // N is a whole number, so the power reached normally lies somewhat above the target: 33
        // subjects give .8130 for the .80 asked.
        EXPECT_GE(json["power"].get<double>(), 0.8);
        // The language is added only after the JSON run. powerJson appended --json to its own
        // copy, so the list here does not carry it and the next run prints text.
        arguments.insert(arguments.end(), {"--language", "en"});
        const ProgramRun en = power(arguments);
        EXPECT_THAT(en.out, HasSubstr("For a preregistration:\n  With N = " + std::to_string(c.n) +
                                      " subjects, a repeated-measures"));
    }
    // No --language here, so this checks the default language. The table shows the power to four
    // places (.8130) and the sentence to two (.81); its f follows from η² as √(.05 / .95) =
    // 0.2294.
    const ProgramRun ja =
        power({"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--power", "0.8"});
    EXPECT_THAT(ja.out,
                StartsWith("検定力分析\n必要な被験者数 N    33\nその検定力          .8130\n"));
    EXPECT_THAT(ja.out, HasSubstr("被験者 N = 33 人のとき、3 条件の反復測定分散分析の検定力は "
                                  ".81 (α = .05) である。条件の母平均の効果 f = 0.2294 (η² = "
                                  ".05)、反復測定間の相関 ρ = .5、ε = 1 を仮定する\n"));
    EXPECT_THAT(ja.out, HasSubstr("population: 母集団の効果量"));
}

TEST_F(PowerCommand, ReproducesThePublishedPowerAndSampleSize) {
    // η² = .10 (population), 3 conditions, ρ = .5: power .8913 with 20 subjects, 16 for .80.
    const std::vector<std::string> plan{"--conditions", "3", "--eta2", "0.10", "--rho", "0.5"};
    // Puts the shared plan in front of the options that vary. The parameter is a copy, so the plan
    // stays the same for each call.
    auto with = [&plan](std::vector<std::string> more) {
        more.insert(more.begin(), plan.begin(), plan.end());
        return more;
    };
    const auto atTwenty = powerJson(with({"--n", "20"}));
    // Half a unit in the fourth decimal, the most that a figure rounded to four places can differ
    // from the exact one.
    EXPECT_NEAR(atTwenty["power"].get<double>(), 0.8913, 5e-5);
    EXPECT_THAT(power(with({"--n", "20"})).out, HasSubstr("検定力              .8913\n"));
    EXPECT_EQ(powerJson(with({"--power", "0.80"}))["n"], 16);

    // Both: the smallest detectable η² with 20 subjects, which gives .80 back.
    const auto detectable =
        powerJson({"--conditions", "3", "--rho", "0.5", "--n", "20", "--power", "0.8"});
    EXPECT_EQ(detectable["effect_size"]["name"], "eta2");
    const double eta2 = detectable["effect_size"]["value"].get<double>();
    // The bounds follow from the other results. With 20 subjects η² = .10 already gives .8913,
    // more than .80, while η² = .05 needs 33 subjects to reach .80, so the detectable value lies
    // between them.
    EXPECT_GT(eta2, 0.05);
    EXPECT_LT(eta2, 0.10);
    // dump() writes enough digits to read back the same double. std::to_string would stop at six
    // decimals, and that rounding could shift the power by more than the 1e-9 allowed below.
    const auto back = powerJson(
        {"--conditions", "3", "--rho", "0.5", "--n", "20", "--eta2", nlohmann::json(eta2).dump()});
    EXPECT_NEAR(back["power"].get<double>(), 0.8, 1e-9);
}

TEST_F(PowerCommand, WritesItsJsonMembersInOrder) {
    const auto json = powerJson({"--conditions", "3", "--convention", "partial", "--eta2p", "0.05",
                                 "--n", "30", "--epsilon", "0.8", "--alpha", "0.01"});
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items()) {
        keys.push_back(key);
    }
    // ElementsAre fixes the whole list, so a member that is added, dropped, renamed or moved fails
    // here.
    EXPECT_THAT(keys, ::testing::ElementsAre("convention", "n", "power", "lambda", "df1", "df2",
                                             "alpha", "epsilon", "rho", "effect_size", "curve"));
    EXPECT_EQ(json["convention"], "partial");
    // Values that only echo the input are compared exactly; the computed ones further down get a
    // small tolerance.
    EXPECT_EQ(json["n"], 30);
    EXPECT_EQ(json["alpha"], 0.01);
    EXPECT_EQ(json["epsilon"], 0.8);
    EXPECT_TRUE(json["rho"].is_null()); // partial η² holds it
    // λ = f²p · N · (m − 1) · ε, df = (m − 1)ε and (N − 1)(m − 1)ε
    EXPECT_NEAR(json["lambda"].get<double>(), 0.05 / 0.95 * 30 * 2 * 0.8, 1e-12);
    EXPECT_NEAR(json["df1"].get<double>(), 1.6, 1e-12);
    EXPECT_NEAR(json["df2"].get<double>(), 29 * 1.6, 1e-12);
    EXPECT_EQ(json["effect_size"], nlohmann::ordered_json({{"name", "eta2p"}, {"value", 0.05}}));
    const auto &curve = json["curve"];
    // ASSERT stops the test here, because front() and back() must not be called on an empty array.
    ASSERT_GE(curve.size(), 2U);
    EXPECT_EQ(curve.front()["n"], 2);
    EXPECT_EQ(curve.back()["n"], 60);
    // Looks for N = 30 among the points without assuming its position. The power has to equal the
    // top-level one exactly, so the curve and the headline figure cannot drift apart, even by
    // rounding.
    bool holdsN = false;
    for (const auto &point : curve) {
        holdsN = holdsN || (point["n"] == 30 && point["power"] == json["power"]);
    }
    EXPECT_TRUE(holdsN);
}

TEST_F(PowerCommand, GivesAWithinEffectOfAFactorialDesign) {
    // A × B of a 3 × 2 design: λ = N (Cμ)ᵀ (CΣCᵀ)⁻¹ (Cμ) = 20 · 1.5 with these means.
    const auto json = powerJson({"--within", "A=3;B=2", "--effect", "A:B", "--means", "1,2,3,4,5,3",
                                 "--sd", "2", "--rho", "0.5", "--n", "20"});
    // The 1.5 by hand: in pairs, the means differ by −1, −1 and 2, which average 0, so the
    // interaction sum of squares is (1 + 1 + 4) / 2 = 3. Divided by sd²(1 − ρ) = 4 · 0.5 = 2 that
    // is 1.5, and 20 subjects make it 30.
    EXPECT_NEAR(json["lambda"].get<double>(), 30, 1e-12);
    // (3 − 1)(2 − 1) = 2, with no ε given to shrink it.
    EXPECT_EQ(json["df1"], 2.0);
    EXPECT_EQ(json["effect_size"]["name"], "f");
    const ProgramRun en = power({"--within", "A=3;B=2", "--effect", "A:B", "--means", "1,2,3,4,5,3",
                                 "--sd", "2", "--rho", "0.5", "--n", "20", "--language", "en"});
    EXPECT_THAT(en.out, HasSubstr("With N = 20 subjects, the effect A × B of the 3 × 2 "
                                  "within-subject design has a power of .9984"));
}

// Most rows spoil a workable plan in one respect, so the message can be tied to its cause. For
// example, ε = 0.4 falls below 1 / (m − 1) = 0.5 for three conditions, and three means cannot fill
// the 3 · 2 = 6 cells.
TEST_F(PowerCommand, RefusesContradictoryOrOutOfRangeInputs) {
    struct Case {
        std::vector<std::string> arguments;
        // A part of the expected message, matched as a substring; it also labels the row when a
        // check fails.
        const char *english;
    };
    const Case cases[] = {
        {{"--conditions", "3", "--f", "0.2", "--eta2", "0.05", "--rho", "0.5", "--n", "20"},
         "--f and --eta2 cannot be given together"},
        {{"--conditions", "3", "--eta2p", "0.05", "--rho", "0.5", "--n", "20"},
         "the population convention takes f or η²"},
        {{"--conditions", "3", "--convention", "spss", "--eta2", "0.05", "--n", "20"},
         "this convention takes partial η²"},
        {{"--conditions", "3", "--convention", "partial", "--eta2p", "0.05", "--rho", "0.5", "--n",
          "20"},
         "ρ is not an input"},
        {{"--conditions", "3", "--eta2", "0.05", "--n", "20"}, "needs the correlation ρ"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--power", "0.04"},
         "the power 0.04 does not exceed the significance level α = 0.05"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--power", "1"},
         "the power 1 is not between 0 and 1"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--power", "0.8", "--alpha", "0"},
         "the significance level α = 0 is not between 0 and 1"},
        {{"--conditions", "3", "--eta2", "1", "--rho", "0.5", "--n", "20"},
         "the effect size 1 is not at least 0 and below 1"},
        {{"--conditions", "3", "--eta2", "0", "--rho", "0.5", "--power", "0.8"},
         "an effect of 0 cannot be detected"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--epsilon", "0.4", "--n", "9"},
         "ε = 0.4 is not between 0.5 and 1"},
        {{"--conditions", "1", "--eta2", "0.05", "--rho", "0.5", "--n", "9"},
         "the number of conditions 1 is below 2"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "1"},
         "the number of subjects 1 is below 2"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5"}, "give --power, --n or both"},
        {{"--eta2", "0.05", "--rho", "0.5", "--n", "9"}, "give --conditions M (or --within)"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9", "--power", "0.8"},
         "the effect size cannot be given"},
        {{"--conditions", "3", "--rho", "0.5", "--n", "9"}, "give the effect size"},
        {{"--conditions", "3.5", "--eta2", "0.05", "--rho", "0.5", "--n", "9"},
         "--conditions takes a whole number: \"3.5\""},
        {{"--conditions", "3", "--eta2", "big", "--rho", "0.5", "--n", "9"},
         "--eta2 takes a number: \"big\""},
        {{"--conditions", "3", "--convention", "g", "--eta2", "0.05", "--n", "9"},
         "--convention takes population, partial or spss: \"g\""},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9", "--format", "csv"},
         "power writes text or json: \"csv\""},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9", "--ci-level", "0.9"},
         "--ci-level is an option of summary only"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9", "--means", "1,2"},
         "--means goes with --within only"},
        {{"--within", "A=3;B=2", "--effect", "A:C", "--means", "1,2,3,4,5,3", "--sd", "2", "--rho",
          "0.5", "--n", "9"},
         "the factor \"C\" of --effect is not one of --within"},
        {{"--within", "A=3;B=2", "--effect", "A", "--means", "1,2,3", "--sd", "2", "--rho", "0.5",
          "--n", "9"},
         "3 means are given for 6 cells"},
        {{"--within", "A=3;B=2", "--effect", "A", "--means", "1,2,3,4,5,6", "--sd", "2", "--n",
          "9"},
         "a --within effect needs --rho too"},
        {{"--within", "A=3;B=2", "--effect", "A", "--means", "1,2,3,4,5,6", "--sd", "2", "--rho",
          "0.5", "--eta2", "0.1", "--n", "9"},
         "--eta2 cannot be given"},
        {{"--within", "A=3;B=2", "--effect", "A", "--means", "1,2,3,4,5,6", "--sd", "2", "--rho",
          "0.5", "--n", "9", "--power", "0.8"},
         "a --within effect takes --n or --power, not both"},
        {{"--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9", "--layout", "long"},
         "--layout is not an option of power"},
        {{"file.txt", "--conditions", "3", "--eta2", "0.05", "--rho", "0.5", "--n", "9"},
         "power takes no file, only options"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--language", "en"});
        SCOPED_TRACE(c.english);
        const ProgramRun r = power(arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(c.english));
        // Exactly one line break: the refusal is a single line, with no usage text or second
        // message after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        // Standard output stays empty on a refusal, so a caller reading it never receives a
        // partial result.
        EXPECT_EQ(r.out, "");
    }
    // In Japanese unless asked otherwise, and the other commands refuse power's options.
    EXPECT_THAT(
        power({"--conditions", "3", "--eta2", "0.05", "--f", "0.2", "--rho", "0.5", "--n", "9"})
            .err,
        HasSubstr("--f と --eta2 は同時に指定できません"));
    // Goes through run, since power would put its own command word first. This test never writes
    // x.txt; the message expected is the one about the option, not one about the file.
    const ProgramRun summary = run({"summary", "x.txt", "--n", "20"});
    EXPECT_EQ(summary.exitCode, 1);
    EXPECT_THAT(summary.err, HasSubstr("--n は power だけのオプションです"));
}

} // namespace
} // namespace rmanova
