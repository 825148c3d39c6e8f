// Factorial designs on the command line, through the real executable: --within on a worksheet
// file gives the design's tables (afex's numbers for Maxwell & Delaney's angle x noise data) in
// every format, as the library renders them, and a design that does not fit is refused with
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
#include <string>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::runProgram;
using ::testing::HasSubstr;
using Arguments = std::vector<std::string>;

std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

constexpr const char *kWithin = "角度=0,4,8;騒音=なし,あり";

class DesignCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("rmanova-cli-design-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // md_12.1 as a worksheet file, its conditions labelled as they vary
        const design::DesignReference &r = design::designReference("md_12.1");
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(r.n));
        for (int i = 0; i < r.n; ++i) {
            for (int j = 0; j < r.k; ++j) {
                rows[static_cast<std::size_t>(i)].push_back(
                    std::to_string(static_cast<int>(r.x[static_cast<std::size_t>(i * r.k + j)])));
            }
        }
        sheet_ = test_support::makeSheet({sjis("0なし"), sjis("0あり"), sjis("4なし"),
                                          sjis("4あり"), sjis("8なし"), sjis("8あり")},
                                         rows);
        saveWorksheet(sheet_, (dir_ / "md.txt").string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProgramRun run(const Arguments &arguments) { return runProgram(arguments, dir_.string()); }

    fs::path dir_;
    Worksheet sheet_;
};

TEST_F(DesignCommands, WithinFactorsOfAWorksheetFileGiveAfexsTable) {
    const ProgramRun json = run({"summary", "md.txt", "--within", kWithin, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.err, "");
    const auto j = nlohmann::json::parse(json.out);
    const design::DesignReference &r = design::designReference("md_12.1");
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
             {std::pair{"ss", want.ss}, std::pair{"error_ss", want.errorSs},
              std::pair{"F", want.F}, std::pair{"p", want.p},
              std::pair{"generalized_eta_squared", want.ges},
              std::pair{"partial_eta_squared", want.pes}}) {
            EXPECT_NEAR(effect[member].get<double>(), value, 1e-11 * value) << member;
        }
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
    options.within = {{"角度", {"0", "4", "8"}}, {"騒音", {"なし", "あり"}}};
    const SummaryModel model = summaryModel(*summarise(sheet_, options).summary);
    for (const char *format : {"text", "json", "html", "markdown", "latex", "csv"}) {
        SCOPED_TRACE(format);
        const ProgramRun r = run({"summary", "md.txt", "--within", kWithin, "--format", format});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, render(model, *outputFormatNamed(format)));
    }
    const ProgramRun text = run({"summary", "md.txt", "--within", kWithin});
    EXPECT_THAT(text.out, HasSubstr("角度 × 騒音: F(1.81, 16.27) = 45.31, p < .001, ε = .90 "
                                    "(Greenhouse–Geisser), η²G = .19"));
    // the levels numbered, and another interval level
    const ProgramRun numbered =
        run({"summary", "md.txt", "--within", "A=3;B=2", "--ci-level", "0.9"});
    EXPECT_EQ(numbered.exitCode, 0) << numbered.err;
    EXPECT_THAT(numbered.out, HasSubstr("A × B"));
    EXPECT_THAT(numbered.out, HasSubstr("η²p の 90% 信頼区間"));
    EXPECT_THAT(numbered.out, HasSubstr("1、2、3"));
}

TEST_F(DesignCommands, ADesignThatDoesNotFitIsRefusedWithItsCause) {
    struct Case {
        const char *name;
        Arguments arguments;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {"the product of the levels", {"summary", "md.txt", "--within", "角度=0,4,8"}, 1,
         "md.txt: 被験者内要因の水準の積 3 が条件の数 6 と合いません"},
        {"a factor without =", {"summary", "md.txt", "--within", "A=3;B"}, 1,
         "--within の「B」に = がありません"},
        {"a level twice", {"summary", "md.txt", "--within", "A=1,1,2;B=2"}, 1,
         "md.txt: 要因「A」の水準「1」が 2 回あります"},
        {"a factor's name twice", {"summary", "md.txt", "--within", "A=3;A=2"}, 1,
         "md.txt: 要因の名前「A」が 2 回使われています"},
        {"two designs", {"summary", "md.txt", "--within", "A=6", "--within", "A=3;B=2"}, 1,
         "--within に違う値を 2 つ以上指定することはできません"},
        {"the mixed model", {"summary", "md.txt", "--within", "A=6", "--missing", "mixed"}, 1,
         "--missing mixed は要因計画の分析にはまだ使えません"},
        {"a measured factor without groups", {"summary", "md.txt", "--observed", "性別"}, 1,
         "md.txt: --observed の「性別」は被験者間要因ではありません (被験者間要因: なし)"},
        {"a summary option to report", {"report", "md.txt", "out.txt", "--within", "A=6"}, 1,
         "--within は summary だけのオプションです"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
}

} // namespace
} // namespace rmanova
