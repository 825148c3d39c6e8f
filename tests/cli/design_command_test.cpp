// Factorial designs on the command line, through the real executable: --within on a worksheet
// file gives the design's tables (afex's numbers for Maxwell & Delaney's angle x noise data) in
// every format, as the library renders them; a data file's group columns and condition columns
// give afex's numbers for O'Brien & Kaiser's data; a design that does not fit is refused with
// its cause and exit code.
#include "cli/run_program.h"
#include "statistics/design/design_reference.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"
#include "worksheet_file/worksheet_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::runProgram;
using ::testing::HasSubstr;
using Arguments = std::vector<std::string>;

// Keeps only the bytes of the conversion's result. The sheet's labels are Shift-JIS while this
// source and the command line's arguments are UTF-8: "0なし" is 7 bytes here and 5 after the
// conversion.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// The product of the levels, 3 x 2 = 6, has to equal md.txt's number of conditions. The factor
// named last varies fastest: 0なし, 0あり, 4なし and so on, the order in which SetUp lays out the
// columns.
constexpr const char *kWithin = "角度=0,4,8;騒音=なし,あり";

// Gives a test a directory of its own with md.txt and the two O'Brien & Kaiser files in it. Tests
// add their own inputs with put, name files without a path in run, and leave the deletion to
// TearDown.
class DesignCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test's name
        // keeps the tests of one process apart, so parallel runs do not delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("rmanova-cli-design-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before its TearDown may have left this directory under a reused process
        // id. fs::copy_file below throws when its target exists, so the leftovers go first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // md_12.1 as a worksheet file, its conditions labelled as they vary
        const design::DesignReference &r = design::designReference("md_12.1");
        // The reference holds its n subjects of k conditions in one flat array, subject by
        // subject: with k = 6, the second subject's (i = 1) third condition (j = 2) is x[8].
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(r.n));
        for (int i = 0; i < r.n; ++i) {
            for (int j = 0; j < r.k; ++j) {
                // The cast writes a whole score as "420", where std::to_string on the double would
                // write "420.000000". A fraction would be cut off, so this suits a reference of
                // whole numbers.
                rows[static_cast<std::size_t>(i)].push_back(
                    std::to_string(static_cast<int>(r.x[static_cast<std::size_t>(i * r.k + j)])));
            }
        }
        // The labels must follow the order of the reference's columns, noise varying within angle.
        // Swapping two would attach scores to the wrong condition and change the effects' numbers.
        sheet_ = test_support::makeSheet({sjis("0なし"), sjis("0あり"), sjis("4なし"),
                                          sjis("4あり"), sjis("8なし"), sjis("8あり")},
                                         rows);
        saveWorksheet(sheet_, (dir_ / "md.txt").string());
        // The fixtures are copied so that the program gets a bare file name and its messages can
        // be compared with text that holds no path of the build.
        for (const char *fixture : {"r_obk_long.csv", "r_obk_wide.csv"}) {
            fs::copy_file(fs::path(RMANOVA_DATA_FIXTURES) / fixture, dir_ / fixture);
        }
    }
    void put(const std::string &name, const std::string &bytes) {
        // Binary mode leaves the line ends as given. The stream is a temporary that closes at the
        // end of this statement, so the file is complete before a run reads it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // GoogleTest calls this after a fatal assertion in the test body too, so a failing test also
    // has its directory removed.
    void TearDown() override { fs::remove_all(dir_); }

    ProgramRun run(const Arguments &arguments) { return runProgram(arguments, dir_.string()); }

    fs::path dir_;
    // The sheet md.txt was saved from, kept so that a test can summarise it through the library
    // and compare that with the program's reading of the file.
    Worksheet sheet_;
};

TEST_F(DesignCommands, WithinFactorsOfAWorksheetFileGiveAfexsTable) {
    const ProgramRun json = run({"summary", "md.txt", "--within", kWithin, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const auto j = nlohmann::json::parse(json.out);
    const design::DesignReference &r = design::designReference("md_12.1");
    // The reference has its own names for the effects, so those made from kWithin are listed by
    // position: the main effects in the order of the factors, then the interaction with a colon.
    const char *names[] = {"角度", "騒音", "角度:騒音"};
    ASSERT_EQ(j["effects"].size(), r.effects.size());
    for (std::size_t e = 0; e < r.effects.size(); ++e) {
        const design::EffectReference &want = r.effects[e];
        const auto &effect = j["effects"][e];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(effect["effect"], names[e]);
        EXPECT_EQ(effect["df"], want.df);
        EXPECT_EQ(effect["error_df"], want.errorDf);
        for (const auto &[member, value] :
             {std::pair{"ss", want.ss}, std::pair{"error_ss", want.errorSs}, std::pair{"F", want.F},
              std::pair{"p", want.p}, std::pair{"generalized_eta_squared", want.ges},
              std::pair{"partial_eta_squared", want.pes}}) {
            // The bound is relative: for a p of 1e-6 it is 1e-17. That suits positive values; an
            // expected zero would ask for exact equality.
            EXPECT_NEAR(effect[member].get<double>(), value, 1e-11 * value) << member;
        }
        // NaN in the reference stands for an effect without an epsilon. JSON has no NaN, so the
        // program has to give null there, and for Mauchly's test as well.
        if (std::isnan(want.gg)) {
            EXPECT_TRUE(effect["greenhouse_geisser"].is_null());
            EXPECT_TRUE(effect["mauchly"].is_null());
        } else {
            EXPECT_NEAR(effect["greenhouse_geisser"]["epsilon"].get<double>(), want.gg, 1e-12);
            EXPECT_NEAR(effect["greenhouse_geisser"]["df2"].get<double>(), want.gg * want.errorDf,
                        1e-11);
            EXPECT_NEAR(effect["mauchly"]["W"].get<double>(), want.W, 1e-12);
        }
    }
    EXPECT_EQ(j["design"]["within"][1]["levels"], nlohmann::json::parse(R"(["なし", "あり"])"));

    // Every format is the library's rendering of the same summary.
    SummaryOptions options;
    // The same design as kWithin in the library's own form. The two have to be edited together,
    // since the outputs below are compared for equality.
    options.within = {{"角度", {"0", "4", "8"}}, {"騒音", {"なし", "あり"}}};
    const SummaryModel model = summaryModel(*summarise(sheet_, options).summary);
    for (const char *format : {"text", "json", "html", "markdown", "latex", "csv"}) {
        SCOPED_TRACE(format);
        const ProgramRun r = run({"summary", "md.txt", "--within", kWithin, "--format", format});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The whole output is compared, so even a newline added by the command after the library's
        // rendering would fail here.
        EXPECT_EQ(r.out, render(model, *outputFormatNamed(format)));
    }
    // With neither --format nor --json the output is text. In the sentence expected below, an
    // epsilon of about .904 turns the df 2 and 18 into 1.81 and 16.27.
    const ProgramRun text = run({"summary", "md.txt", "--within", kWithin});
    EXPECT_THAT(text.out, HasSubstr("角度 × 騒音: F(1.81, 16.27) = 45.31, p < .001, ε = .90 "
                                    "(Greenhouse–Geisser), η²G = .19"));
    // the levels numbered, and another interval level
    const ProgramRun numbered =
        run({"summary", "md.txt", "--within", "A=3;B=2", "--ci-level", "0.9"});
    // "A=3;B=2" gives numbers of levels instead of their names, so A's levels become 1, 2, 3 over
    // the same six conditions, and the titles use the names A and B.
    EXPECT_EQ(numbered.exitCode, 0) << numbered.err;
    EXPECT_THAT(numbered.out, HasSubstr("A × B"));
    EXPECT_THAT(numbered.out, HasSubstr("η²p の 90% 信頼区間"));
    EXPECT_THAT(numbered.out, HasSubstr("1、2、3"));
}

// Each effect's F, p and generalized eta squared are afex's.
void expectEffects(const std::string &json, const char *reference) {
    const auto j = nlohmann::json::parse(json);
    const design::DesignReference &r = design::designReference(reference);
    // A fatal assertion leaves this helper and not the test that called it. It keeps the loop from
    // indexing past the end of a shorter array.
    ASSERT_EQ(j["effects"].size(), r.effects.size());
    for (std::size_t e = 0; e < r.effects.size(); ++e) {
        const design::EffectReference &want = r.effects[e];
        const auto &effect = j["effects"][e];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(effect["effect"], want.name);
        EXPECT_EQ(effect["df"], want.df);
        // The bound on F is relative, as F has no upper limit. For p and eta squared, which lie
        // between 0 and 1, an absolute 1e-10 is used.
        EXPECT_NEAR(effect["F"].get<double>(), want.F, 1e-10 * want.F);
        EXPECT_NEAR(effect["p"].get<double>(), want.p, 1e-10);
        EXPECT_NEAR(effect["generalized_eta_squared"].get<double>(), want.ges, 1e-10);
    }
}

TEST_F(DesignCommands, AFilesGroupAndConditionColumnsGiveAfexsTable) {
    // The order of the options is the order of the factors: treatment before gender makes gender
    // between[1], and phase before hour makes phase within[0], as the checks further down index
    // them.
    const Arguments longFile{
        "summary",   "r_obk_long.csv", "--layout",    "long",   "--subject",   "id",
        "--value",   "value",          "--condition", "phase",  "--condition", "hour",
        "--between", "treatment",      "--between",   "gender", "--json"};
    const ProgramRun plain = run(longFile);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    expectEffects(plain.out, "obk.long");
    Arguments observed = longFile;
    observed.insert(observed.end(), {"--observed", "gender"});
    const ProgramRun measured = run(observed);
    ASSERT_EQ(measured.exitCode, 0) << measured.err;
    // Treating gender as measured changes the denominator of generalized eta squared and leaves F
    // and p as they were, hence a reference of its own.
    expectEffects(measured.out, "obk.long, gender observed");
    const auto j = nlohmann::json::parse(measured.out);
    EXPECT_EQ(j["design"]["between"][1], nlohmann::json::parse(R"({"name": "gender",
        "levels": ["M", "F"], "sizes": [8, 8], "observed": true})"));
    // Not the alphabetical order, which would be fup, post, pre; a sorted list of levels would put
    // the phases out of their order in time.
    EXPECT_EQ(j["design"]["within"][0]["levels"],
              nlohmann::json::parse(R"(["pre", "post", "fup"])"));

    // The same data wide: the groups from their columns, the factors from --within.
    const ProgramRun wide = run({"summary", "r_obk_wide.csv", "--between", "treatment", "--between",
                                 "gender", "--within", "phase=pre,post,fup;hour=5", "--json"});
    // The factors ask for 3 x 5 = 15 condition columns, and "hour=5" numbers hour's levels. The
    // long file's reference still applies because expectEffects compares the names of factors, not
    // of levels.
    ASSERT_EQ(wide.exitCode, 0) << wide.err;
    expectEffects(wide.out, "obk.long");

    // A subject with an empty cell left out with its group: the only subject of group C.
    std::ifstream in(dir_ / "r_obk_wide.csv");
    std::string header, text;
    std::getline(in, header);
    for (std::string line; std::getline(in, line);) {
        // getline drops the newline, so it is put back; the text then ends in one and the row
        // added below starts on a line of its own.
        text += line + "\n";
    }
    // Behind the id and the two groups come fifteen cells: the fourteen commas leave the first
    // fourteen empty and the last holds 1. The subject thus has a score, but not a complete row.
    put("blank.csv", header + "\n" + text + "\"99\",\"C\",\"F\"" + std::string(14, ',') + ",1\n");
    const Arguments blank{"summary", "blank.csv", "--between",      "treatment", "--between",
                          "gender",  "--within",  "phase=3;hour=5", "--json"};
    EXPECT_EQ(run(blank).exitCode, 3);
    Arguments listwise = blank;
    listwise.insert(listwise.end(), {"--missing", "listwise"});
    const ProgramRun left = run(listwise);
    ASSERT_EQ(left.exitCode, 0) << left.err;
    // Leaving out subject 99 must take group C along. A level C without subjects would change
    // treatment's df, so agreement with the reference of the original file shows that both are
    // gone.
    expectEffects(left.out, "obk.long");
    EXPECT_EQ(nlohmann::json::parse(left.out)["excluded_subjects"], 1);
}

TEST_F(DesignCommands, ADesignThatDoesNotFitIsRefusedWithItsCause) {
    put("one_group.csv", "id,g,a,b\ns1,x,1,2\ns2,x,2,4\ns3,x,3,3\n");
    // s1 is in (x, p), s2 in (x, q), s3 and s4 in (y, p). Both factors have two levels, yet nobody
    // is in (y, q).
    put("empty_group.csv", "id,g,h,a,b\ns1,x,p,1,2\ns2,x,q,2,4\ns3,y,p,3,3\ns4,y,p,2,2\n");
    put("plain.csv", "id,a,b\ns1,1,2\ns2,2,4\ns3,3,3\n");
    struct Case {
        const char *name;
        Arguments arguments;
        int exitCode;
        const char *message;
    };
    // Exit code 1 is expected where the options do not fit the file or each other, such as 3
    // levels for 6 conditions, and 2 where the contents of the data file rule the design out.
    const Case cases[] = {
        {"the product of the levels",
         {"summary", "md.txt", "--within", "角度=0,4,8"},
         1,
         "md.txt: 被験者内要因の水準の積 3 が条件の数 6 と合いません"},
        {"a factor without =",
         {"summary", "md.txt", "--within", "A=3;B"},
         1,
         "--within の「B」に = がありません"},
        {"a level twice",
         {"summary", "md.txt", "--within", "A=1,1,2;B=2"},
         1,
         "md.txt: 要因「A」の水準「1」が 2 回あります"},
        {"a factor's name twice",
         {"summary", "md.txt", "--within", "A=3;A=2"},
         1,
         "md.txt: 要因の名前「A」が 2 回使われています"},
        {"two designs",
         {"summary", "md.txt", "--within", "A=6", "--within", "A=3;B=2"},
         1,
         "--within に違う値を 2 つ以上指定することはできません"},
        {"a choice of the follow-up tests without a design",
         {"summary", "md.txt", "--adjust", "bonferroni"},
         1,
         "md.txt: --adjust は要因計画の分析にだけ使えます"},
        {"a measured factor without groups",
         {"summary", "md.txt", "--observed", "性別"},
         1,
         "md.txt: --observed の「性別」は被験者間要因ではありません (被験者間要因: なし)"},
        {"a summary option to report",
         {"report", "md.txt", "out.txt", "--within", "A=6"},
         1,
         "--within は summary だけのオプションです"},
        {"a measured factor that is no group column",
         {"summary", "r_obk_wide.csv", "--between", "treatment", "--between", "gender", "--within",
          "A=3;B=5", "--observed", "age"},
         1,
         "r_obk_wide.csv: --observed の「age」は被験者間要因ではありません (被験者間要因: "
         "treatment、gender)"},
        {"--within beside several condition columns",
         {"summary", "r_obk_long.csv", "--layout", "long", "--subject", "id", "--value", "value",
          "--condition", "phase", "--condition", "hour", "--within", "A=15"},
         1,
         "--within は条件の列が 2 つ以上ある長い形式のファイルには指定できません"},
        {"a choice of the ANOVA table with a data file that gives no design",
         {"summary", "plain.csv", "--correction", "hf"},
         1,
         "plain.csv: --correction は要因計画の分析にだけ使えます"},
        {"a within factor named as a group column",
         {"summary", "r_obk_wide.csv", "--between", "treatment", "--between", "gender", "--within",
          "treatment=3;hour=5"},
         1,
         "r_obk_wide.csv: 要因の名前「treatment」が 2 回使われています"},
        {"a group column with one group",
         {"summary", "one_group.csv", "--between", "g"},
         2,
         "one_group.csv: 被験者間要因「g」の水準が 1 つしかありません"},
        {"a combination of groups without a subject",
         {"summary", "empty_group.csv", "--between", "g", "--between", "h"},
         2,
         "empty_group.csv: 群 (g = y, h = q) に被験者がいません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // A substring leaves room for the program's name in front and a hint behind. The count of
        // newlines then shows that the cause is one line with no warning beside it.
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The report case names out.txt as its output, so the refusal has to come before that file is
    // created.
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

// The same refusals, a data file's group column and a file's warning in English.
TEST_F(DesignCommands, SayTheirCauseInEnglish) {
    put("one_group.csv", "id,g,a,b\ns1,x,1,2\ns2,x,2,4\ns3,x,3,3\n");
    // s2 has no group. Its row is the third line, counting the header, and g is the second column,
    // which is the position the expected message gives.
    put("blank_group.csv", "id,g,a,b\ns1,x,1,2\ns2,,2,4\ns3,y,3,3\n");
    // Both subjects have rows for a_1, a_2 and b_1, so b_2 is the combination that is absent. Read
    // as a condition without values, it leaves both with a blank cell; listwise then drops both,
    // and exit code 4 follows.
    put("gap.csv", "id,p,h,v\ns1,a,1,1\ns1,a,2,2\ns1,b,1,3\ns2,a,1,4\ns2,a,2,5\ns2,b,1,6\n");
    struct Case {
        Arguments arguments;
        int exitCode;
        const char *message;
    };
    // The messages are the complete standard error, compared for equality, so the pointer to
    // --help that three of them carry and the final newline are checked too.
    const Case cases[] = {
        {{"summary", "md.txt", "--within", "A=6", "--within", "A=3;B=2"},
         1,
         "rmanova: --within cannot be given two different values (rmanova --help shows the "
         "usage)\n"},
        {{"summary", "r_obk_wide.csv", "--between", "treatment", "--between", "gender", "--within",
          "A=3;B=5", "--observed", "age"},
         1,
         "rmanova: r_obk_wide.csv: “age” of --observed is not a between-subject factor "
         "(between-subject factors: treatment, gender)\n"},
        {{"summary", "md.txt", "--between", "g"},
         1,
         "rmanova: a worksheet file has no group columns (--between is an option for CSV, TSV, "
         ".xlsx and .ods files only) (rmanova --help shows the usage)\n"},
        {{"summary", "r_obk_wide.csv", "--subject", "id", "--between", "id"},
         1,
         "rmanova: --subject and --between name the same column \"id\" (rmanova --help shows "
         "the usage)\n"},
        {{"summary", "one_group.csv", "--between", "g"},
         2,
         "rmanova: one_group.csv: the between-subject factor “g” has only one level (one group "
         "cannot be compared)\n"},
        {{"summary", "blank_group.csv", "--between", "g"},
         2,
         "rmanova: Cannot read \"blank_group.csv\": line 3, column 2: the group column \"g\" has "
         "no value here (every subject needs a group)\n"},
        {{"summary", "gap.csv", "--layout", "long", "--condition", "p", "--condition", "h",
          "--value", "v", "--missing", "listwise"},
         4,
         "rmanova: warning: \"gap.csv\": the combination \"b_2\" of the levels of the condition "
         "columns \"p\" and \"h\" is on no row, so it was read as a condition without values\n"
         "rmanova: gap.csv: there are no subjects to analyse\n"},
    };
    for (const Case &c : cases) {
        Arguments english = c.arguments;
        english.insert(english.end(), {"--language", "en"});
        SCOPED_TRACE(c.arguments[1]);
        const ProgramRun r = run(english);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace rmanova
