// A design's follow-up tests and its mixed model on the command line, through the real
// executable: the JSON of `rmanova summary` on Maxwell & Delaney's angle x noise worksheet and
// on O'Brien & Kaiser's long file against what emmeans, afex and car give
// (followup_reference_cases.inc), and against lme4, lmerTest and pbkrtest with cells left
// blank (design_mixed_reference_cases.inc); what each option changes; the mixed model equal to
// the analysis of variance on complete data; the bounds of the post hoc tables with their
// reasons; and the options refused without a design.
#include "cli/run_program.h"
#include "support/bilingual_check.h"
#include "statistics/design/design_reference.h"
#include "statistics/design/followup_reference.h"
#include "statistics/mixed/design_mixed_reference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test_support::ProgramRun;
using test_support::runProgram;
using ::testing::HasSubstr;
using Arguments = std::vector<std::string>;
using design::kNone;

#define FOLLOWUP_MEANS
// The .inc file is read four times with one macro defined at a time, which picks the table; the
// #undef after a table keeps its rows out of the next. A row names its design, and the checks skip
// the rows of other designs.
const design::MeanReference kMeans[] = {
#include "statistics/design/followup_reference_cases.inc"
};
#undef FOLLOWUP_MEANS

#define FOLLOWUP_PAIRS
// Holds rows for both error terms, told apart by separate. A row carries the plain p beside the
// Holm, Bonferroni and Tukey ones, so one table serves the four words of --adjust.
const design::PairReference kPairs[] = {
#include "statistics/design/followup_reference_cases.inc"
};
#undef FOLLOWUP_PAIRS

#define FOLLOWUP_SIMPLE
// A row is one effect at one level of the other factor. Its gg may be NaN, for which the output
// has to give null and a reason.
const design::SimpleReference kSimple[] = {
#include "statistics/design/followup_reference_cases.inc"
};
#undef FOLLOWUP_SIMPLE

#define FOLLOWUP_MULTIVARIATE
// A row's statistics are twenty numbers: value, F, df1, df2 and p, for Pillai, Wilks,
// Hotelling-Lawley and Roy in turn.
const design::MultivariateReference kMultivariate[] = {
#include "statistics/design/followup_reference_cases.inc"
};
#undef FOLLOWUP_MULTIVARIATE

// As the fixtures' own test holds the follow-ups to R: values to a relative 1e-11, p to 1e-10,
// Tukey's p to 1e-8 (R's ptukey); the mixed model to R's optimum (F 5e-6, df 1e-6, p 2e-5).
constexpr double kValues = 1e-11;
constexpr double kP = 1e-10;
constexpr double kTukey = 1e-8;
constexpr double kMixedF = 5e-6;
// Also the bound for the variance components and for the df of the condition means.
constexpr double kMixedDf = 1e-6;
constexpr double kMixedP = 2e-5;

// Allows relative times the largest of |expected|, scale and 1e-300. The scale is for small values
// got by subtracting large ones: with expected 0.001, scale 700 and a relative 1e-11 the bound is
// 7e-9 instead of 1e-14.
void expectNear(const Json &actual, double expected, double relative, const std::string &what,
                double scale = 0) {
    // An undefined value is null in the JSON. This reports it under its name, where get<double>()
    // would throw and end the whole test.
    ASSERT_TRUE(actual.is_number()) << what << ": " << actual.dump();
    // A NaN expectation fails here, because a comparison with NaN is false; callers have to sort
    // such cases out beforehand.
    EXPECT_LE(std::fabs(actual.get<double>() - expected),
              relative * std::max({std::fabs(expected), scale, 1e-300}))
        << what << ": " << actual.get<double>() << " vs " << expected;
}

// "angle=0;noise=absent;": the fixture's levels, or JSON's {"angle": "0", "noise": "absent"},
// by the factors' names.
std::string levelsKey(const design::LevelsReference &levels) {
    // The map sorts by the factor's name, so the order in which the fixture lists the factors does
    // not matter for the lookup.
    std::map<std::string, std::string> sorted;
    // Factor and level alternate in the array, and a null pointer ends it early; eight entries
    // have room for four factors.
    for (std::size_t i = 0; i < 8 && levels[i] != nullptr; i += 2) {
        sorted[levels[i]] = levels[i + 1];
    }
    std::string key;
    for (const auto &[factor, level] : sorted) {
        key += factor + "=" + level + ";";
    }
    return key;
}

// The counterpart of levelsKey for the program's output; both must build the same text or the
// lookups fail. A level has to be a JSON string, "0" and not 0, as get<std::string>() throws on a
// number. An empty object gives an empty key.
std::string sortedKey(const Json &levels) {
    std::string key;
    std::map<std::string, std::string> sorted;
    for (const auto &[factor, level] : levels.items()) {
        sorted[factor] = level.get<std::string>();
    }
    for (const auto &[factor, level] : sorted) {
        key += factor + "=" + level + ";";
    }
    return key;
}

// Gives a test a directory with obk.csv and md.csv. The helper json is for runs that must succeed
// in silence and be parsed, run for those whose exit code, messages or text matter.
class FollowUpCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("rmanova-cli-followup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy_file(fs::path(RMANOVA_DATA_FIXTURES) / "r_obk_long.csv", dir_ / "obk.csv");
        const design::DesignReference &md = design::designReference("md_12.1");
        // Without group columns the header is id, c1 to c6, so the names angle and noise come from
        // kMd's --within alone.
        writeCsv("md.csv", {}, md.n, md.k, md.x);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A wide CSV: an id column, the group columns, then the conditions (c1, c2, ...), a NaN a
    // blank cell.
    void writeCsv(const std::string &name,
                  const std::vector<std::pair<std::string, std::vector<std::string>>> &groups,
                  int n, int k, const std::vector<double> &x) {
        // Opening the stream empties an existing file, so writing a name again replaces it; the
        // test with blank cells does this for its second design.
        std::ofstream out(dir_ / name);
        out << "id";
        for (const auto &g : groups) {
            out << "," << g.first;
        }
        for (int j = 1; j <= k; ++j) {
            out << ",c" << j;
        }
        out << "\n";
        for (int i = 0; i < n; ++i) {
            out << "s" << i + 1;
            for (const auto &g : groups) {
                // The list needs a level name for each of the n subjects, in the order of the
                // rows.
                out << "," << g.second[static_cast<std::size_t>(i)];
            }
            for (int j = 0; j < k; ++j) {
                const double v = x[static_cast<std::size_t>(i * k + j)];
                // The comma is written before the test for NaN, so a blank cell keeps its column:
                // 5, NaN, 7 becomes "5,,7" behind the cell before it.
                out << ",";
                if (!std::isnan(v)) {
                    // The stream's default precision is six significant digits: 123.4567 would be
                    // written as 123.457. Data with more digits than that would drift from the
                    // reference.
                    out << v;
                }
            }
            out << "\n";
        }
    }

    ProgramRun run(const Arguments &arguments) { return runProgram(arguments, dir_.string()); }

    // Takes its own copy of the arguments to add --json, so the caller's list can be used again
    // for a text run. After a failed run it returns an empty object, as parsing the empty output
    // would throw.
    Json json(Arguments arguments) {
        arguments.push_back("--json");
        const ProgramRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.exitCode == 0 ? Json::parse(r.out) : Json::object();
    }

    fs::path dir_;
};

// Factors and levels have the fixture's names, because levelsKey and sortedKey are compared as
// text. The columns c1 to c6 are 0 absent, 0 present, 4 absent and so on.
const Arguments kMd{"summary", "md.csv", "--within", "angle=0,4,8;noise=absent,present"};
const Arguments kObk{"summary",   "obk.csv",   "--layout",    "long",  "--subject",   "id",
                     "--value",   "value",     "--condition", "phase", "--condition", "hour",
                     "--between", "treatment", "--between",   "gender"};

// Every follow-up table of `j` against the fixture's numbers for `design`, the post hoc
// comparisons those of `error` adjusted by `adjust`.
void expectFollowUps(const Json &j, const char *design, const std::string &error,
                     const std::string &adjust) {
    // marginal means, by effect and levels
    std::map<std::string, const Json *> means;
    // The map holds pointers into j, which a temporary from the caller outlives long enough: it
    // exists until the call returns. A repeated key would overwrite its first entry and make the
    // count below fall short.
    for (const Json &m : j["marginal_means"]) {
        means[m["effect"].get<std::string>() + "|" + sortedKey(m["levels"])] = &m;
    }
    std::size_t expected = 0;
    double scale = 0;
    for (const design::MeanReference &want : kMeans) {
        if (std::string(want.design) != design) {
            continue;
        }
        ++expected;
        // The largest marginal mean of the design, kept for the pairs further down: a difference
        // of two means carries rounding error of the means' size, not of its own.
        scale = std::max(scale, std::fabs(want.mean));
        const std::string key = std::string(want.effect) + "|" + levelsKey(want.levels);
        SCOPED_TRACE(key);
        // Fatal, because means[key] with an absent key would insert a null pointer, and the next
        // line dereferences it.
        ASSERT_TRUE(means.count(key));
        const Json &m = *means[key];
        expectNear(m["mean"], want.mean, kValues, "mean");
        expectNear(m["se"], want.se, kValues, "SE");
        EXPECT_EQ(m["df"], static_cast<int>(want.df));
        expectNear(m["ci95"][0], want.low, kValues, "CI low");
        expectNear(m["ci95"][1], want.high, kValues, "CI high");
    }
    // The loop has found each of the reference's means in the output; equal counts show that the
    // output has none beyond them.
    EXPECT_EQ(means.size(), expected);

    // post hoc comparisons, by effect, factor, the other factors' levels and the pair, which
    // the file may name the other way round
    std::map<std::string, const Json *> pairs;
    for (const Json &p : j["posthoc"]) {
        EXPECT_EQ(p["error"], error);
        EXPECT_EQ(p["adjust"], adjust);
        // A key reads angle:noise|angle|noise=absent;|0|4. For a main effect "at" is empty, and so
        // is the third part.
        pairs[p["effect"].get<std::string>() + "|" + p["factor"].get<std::string>() + "|" +
              sortedKey(p["at"]) + "|" + p["a"].get<std::string>() + "|" +
              p["b"].get<std::string>()] = &p;
    }
    expected = 0;
    for (const design::PairReference &want : kPairs) {
        if (std::string(want.design) != design || want.separate != (error == "separate")) {
            continue;
        }
        ++expected;
        const std::string common =
            std::string(want.effect) + "|" + want.factor + "|" + levelsKey(want.at) + "|";
        const std::string key = common + want.a + "|" + want.b;
        const std::string swapped = common + want.b + "|" + want.a;
        SCOPED_TRACE(key);
        ASSERT_TRUE(pairs.count(key) || pairs.count(swapped));
        // Naming the pair the other way round turns the sign of the difference and of t and leaves
        // the SE, df and p alone. If the fixture has 0 against 4 and the output 4 against 0, the
        // sign is -1.
        const double sign = pairs.count(key) ? 1 : -1;
        const Json &p = *pairs[pairs.count(key) ? key : swapped];
        expectNear(p["difference"], sign * want.difference, kValues, "difference", scale);
        expectNear(p["se"], want.se, kValues, "SE");
        expectNear(p["df"], want.df, kValues, "df");
        // The scale of 1 allows an absolute 1e-11 for a t near zero, where a purely relative bound
        // would ask for digits lost in the subtraction.
        expectNear(p["t"], sign * want.t, kValues, "t", 1);
        expectNear(p["p"], want.p, kP, "p");
        if (adjust == "tukey") {
            // The bound has an absolute and a relative part: at p = .05 it is 1.05e-8, and for a
            // tiny p it stays near 1e-8 instead of shrinking along with it.
            EXPECT_LE(std::fabs(p["p_adjusted"].get<double>() - want.tukey),
                      kTukey + kTukey * want.tukey);
        } else {
            // The word none falls through to the plain p, so p_adjusted must be a number there as
            // well.
            expectNear(p["p_adjusted"],
                       adjust == "holm"         ? want.holm
                       : adjust == "bonferroni" ? want.bonferroni
                                                : want.p,
                       kP, "adjusted p");
        }
    }
    EXPECT_EQ(pairs.size(), expected);

    // simple effects, by interaction's factor and the other factor's level
    std::map<std::string, const Json *> simple;
    for (const Json &s : j["simple_effects"]) {
        simple[s["effect"].get<std::string>() + "|" + sortedKey(s["at"])] = &s;
    }
    expected = 0;
    for (const design::SimpleReference &want : kSimple) {
        if (std::string(want.design) != design) {
            continue;
        }
        ++expected;
        // Writes levelsKey's form by hand for a single factor: "noise|angle=4;" is the effect of
        // noise at angle 4.
        const std::string key =
            std::string(want.effect) + "|" + want.atFactor + "=" + want.atLevel + ";";
        SCOPED_TRACE(std::string(want.interaction) + ": " + key);
        ASSERT_TRUE(simple.count(key));
        const Json &s = *simple[key];
        expectNear(s["F"], want.F, kValues, "F");
        EXPECT_EQ(s["df1"], static_cast<int>(want.df1));
        EXPECT_EQ(s["df2"], static_cast<int>(want.df2));
        expectNear(s["p"], want.p, kP, "p");
        expectNear(s["partial_eta_squared"], want.pes, kValues, "partial eta squared");
        // An effect with one df has no sphericity to correct, so null is expected there even if
        // the reference gives an epsilon, together with the member that says why.
        if (std::isnan(want.gg) || s["df1"] == 1) {
            EXPECT_TRUE(s["greenhouse_geisser"].is_null());
            EXPECT_TRUE(s.contains("greenhouse_geisser_reason"));
        } else {
            expectNear(s["greenhouse_geisser"]["epsilon"], want.gg, kValues, "GG epsilon");
            expectNear(s["greenhouse_geisser"]["p"], want.ggP, kP, "GG p");
        }
    }
    EXPECT_EQ(simple.size(), expected);

    // multivariate tests, by effect: every effect with a within part and more than one df
    expected = 0;
    for (const Json &e : j["effects"]) {
        // an effect whose Mauchly's test is defined has no reason member
        const bool betweenOnly = e.contains("mauchly_reason") &&
                                 e["mauchly_reason"] == "被験者間の効果には球面性の仮定がない";
        // The comparison adds 1 or 0. For md_12.1 angle and angle:noise have 2 df and count, while
        // noise has 1 and does not, which makes 2 tables.
        expected += e["df"] > 1 && !betweenOnly;
    }
    EXPECT_EQ(j["multivariate_effects"].size(), expected);
    std::map<std::string, const design::MultivariateReference *> byTerm;
    for (const design::MultivariateReference &want : kMultivariate) {
        if (std::string(want.design) == design) {
            byTerm[want.term] = &want;
        }
    }
    for (const Json &m : j["multivariate_effects"]) {
        SCOPED_TRACE(m["effect"].get<std::string>());
        ASSERT_TRUE(byTerm.count(m["effect"]));
        const design::MultivariateReference &want = *byTerm[m["effect"]];
        const char *names[] = {"pillai", "wilks", "hotelling_lawley", "roy"};
        for (std::size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(names[s]);
            // Steps over five numbers per statistic: s = 2 starts at entry 10, Hotelling-Lawley's
            // value. The names above must therefore stay in the fixture's order.
            const double *r = want.statistics + 5 * s;
            const Json &statistic = m[names[s]];
            expectNear(statistic["value"], r[0], kValues, "statistic");
            expectNear(statistic["F"], r[1], kValues, "F");
            expectNear(statistic["df1"], r[2], kValues, "df1");
            expectNear(statistic["df2"], r[3], kValues, "df2");
            expectNear(statistic["p"], r[4], kP, "p");
        }
    }
}

TEST_F(FollowUpCommands, EveryFollowUpAgreesWithRForEveryErrorTermAndAdjustment) {
    // Two designs, two error terms and four adjustments make sixteen runs. The means, simple
    // effects and multivariate tests are held to the same numbers in each, so an option that
    // disturbed them would fail too.
    for (const auto &[design, arguments] :
         {std::pair{"md_12.1", kMd}, std::pair{"obk.long", kObk}}) {
        for (const char *error : {"separate", "pooled"}) {
            for (const char *adjust : {"holm", "bonferroni", "tukey", "none"}) {
                SCOPED_TRACE(std::string(design) + ", " + error + ", " + adjust);
                Arguments a = arguments;
                a.insert(a.end(), {"--error", error, "--adjust", adjust});
                expectFollowUps(json(a), design, error, adjust);
            }
        }
    }
    // without the options: the separate error term and Holm's adjustment
    expectFollowUps(json(kMd), "md_12.1", "separate", "holm");
}

// The members of each follow-up's JSON, in their order, and the names they hold.
TEST_F(FollowUpCommands, TheMembersProgramsRead) {
    Arguments a = kMd;
    a.push_back("--json");
    const ProgramRun r = run(a);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // ordered_json keeps the members as they stand in the text; nlohmann::json sorts them by name
    // and would hide a change of order.
    const auto j = nlohmann::ordered_json::parse(r.out);
    const auto keys = [](const nlohmann::ordered_json &object) {
        std::vector<std::string> out;
        for (const auto &item : object.items()) {
            out.push_back(item.key());
        }
        return out;
    };
    using ::testing::ElementsAre;
    // Angle's three means are entries 0 to 2 and noise's two are 3 and 4, so the cells start at 5:
    // (0, absent), (0, present), then (4, absent) at 7.
    const auto &mean = j["marginal_means"][7]; // angle x noise, its cells the last fastest
    EXPECT_THAT(keys(mean), ElementsAre("effect", "levels", "mean", "se", "df", "ci95"));
    EXPECT_EQ(mean["effect"], "angle:noise");
    EXPECT_EQ(mean["levels"], Json::parse(R"({"angle": "4", "noise": "absent"})"));

    // a main effect's pair: "at" empty
    const auto &pair = j["posthoc"][0];
    EXPECT_THAT(keys(pair), ElementsAre("effect", "factor", "at", "a", "b", "difference", "se",
                                        "df", "t", "p", "p_adjusted", "adjust", "error"));
    EXPECT_EQ(pair["at"], Json::object());
    EXPECT_EQ(pair["a"], "0");
    EXPECT_EQ(pair["b"], "4");
    // an interaction's: the other factor's level
    const auto &conditional = j["posthoc"][4];
    // Entry 4 is the interaction's first pair: angle's three pairs take 0 to 2 and noise's single
    // pair takes 3.
    EXPECT_EQ(conditional["effect"], "angle:noise");
    EXPECT_EQ(conditional["factor"], "angle");
    EXPECT_EQ(conditional["at"], Json::parse(R"({"noise": "absent"})"));

    const auto &simple = j["simple_effects"][0];
    EXPECT_THAT(keys(simple), ElementsAre("effect", "at", "F", "df1", "df2", "p", "p_adjusted",
                                          "adjust", "greenhouse_geisser", "generalized_eta_squared",
                                          "partial_eta_squared"));
    EXPECT_EQ(simple["effect"], "angle");
    EXPECT_EQ(simple["at"], Json::parse(R"({"noise": "absent"})"));
    // Angle has 2 df at a level of noise, so its correction is an object. An effect with one df
    // has null here and a further member for the reason, so its list of members would differ from
    // the one above.
    EXPECT_THAT(keys(simple["greenhouse_geisser"]), ElementsAre("epsilon", "df1", "df2", "p"));

    // Noise has one df and no multivariate table, so angle's is entry 0 and the interaction's is
    // entry 1.
    const auto &multivariate = j["multivariate_effects"][1];
    EXPECT_THAT(keys(multivariate),
                ElementsAre("effect", "pillai", "wilks", "hotelling_lawley", "roy"));
    EXPECT_EQ(multivariate["effect"], "angle:noise");
    EXPECT_THAT(keys(multivariate["roy"]), ElementsAre("value", "F", "df1", "df2", "p"));
    EXPECT_EQ(j["multivariate_effects"].size(), 2U);
}

// What each option changes, and nothing else: the tables shown, their notes and sentences.
TEST_F(FollowUpCommands, EachOptionChangesItsTables) {
    const Json plain = json(kMd);
    struct Case {
        const char *name;
        Arguments options;
        // JSON: the adjustment of the pairs and of the simple effects, the pairs' error term
        const char *adjust, *simpleAdjust, *error;
        // Wording that must appear and wording that must not; the second shows that an option
        // replaced the default text instead of adding to it.
        std::vector<const char *> textHas, textHasNot;
    };
    // Pairs and simple effects have separate expectations because they differ: by default the
    // pairs get Holm's adjustment and the simple effects none, and tukey, a method for pairs,
    // becomes sidak there. With hf an epsilon of 1.00 leaves angle's df at 2 and 18.
    const Case cases[] = {
        {"defaults",
         {},
         "holm",
         "none",
         "separate",
         {"p は「noise」の水準ごとに 3 対の比較で Holm により調整", "p は水準間で調整していない",
          "平方和  df  平均平方",
          "angle × noise: 0 vs 4 (noise = absent): t(9) = -2.45, p = .074 (Holm)"},
         {"df (GG)"}},
        {"Bonferroni's adjustment, also across the simple effects' levels",
         {"--adjust", "bonferroni"},
         "bonferroni",
         "bonferroni",
         "separate",
         {"p (Bonferroni)", "p は単純効果ごとにその水準間で Bonferroni により調整",
          "noise (angle = 4): F(1, 9) = 19.74, p = .005 (Bonferroni), η²G = .39"},
         {"p (Holm)"}},
        {"Tukey's adjustment, Šidák's across the simple effects' levels",
         {"--adjust", "tukey"},
         "tukey",
         "sidak",
         "separate",
         {"p (Tukey)", "Šidák により調整 (Tukey の方法は対比較のためのもの)"},
         {}},
        {"no adjustment",
         {"--adjust", "none"},
         "none",
         "none",
         "separate",
         {"p は調整していない", "angle: 0 vs 4: t(9) = -6.19, p < .001\n"},
         {"p (Holm)"}},
        {"the pooled error term",
         {"--error", "pooled"},
         "holm",
         "none",
         "pooled",
         {"誤差項は効果の誤差項 (誤差層にまたがる比較は Satterthwaite の df)"},
         {"誤差項は比較ごと"}},
        {"Greenhouse–Geisser's df and p in the ANOVA table",
         {"--correction", "gg"},
         "holm",
         "none",
         "separate",
         {"df (GG)", "残差の df (GG)", "p (GG)",
          "df と p は被験者内の自由度が 2 以上の効果では "
          "Greenhouse–Geisser の補正による"},
         {"平方和  df  平均平方"}},
        {"Huynh–Feldt's",
         {"--correction", "hf"},
         "holm",
         "none",
         "separate",
         {"df (HF)", "angle: F(2, 18) = 40.72, p < .001, ε = 1.00 (Huynh–Feldt), η²G = .39",
          "Lecoutre (1991)"},
         {"(Greenhouse–Geisser), η²G = .39"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Arguments a = kMd;
        a.insert(a.end(), c.options.begin(), c.options.end());
        const Json j = json(a);
        for (const Json &p : j["posthoc"]) {
            EXPECT_EQ(p["adjust"], c.adjust);
            EXPECT_EQ(p["error"], c.error);
        }
        for (const Json &s : j["simple_effects"]) {
            EXPECT_EQ(s["adjust"], c.simpleAdjust);
            if (std::string(c.simpleAdjust) == "none") {
                // p_adjusted is given without an adjustment too, equal to p, so a program reading
                // the JSON finds the member in either case.
                EXPECT_EQ(s["p_adjusted"], s["p"]);
            }
        }
        // the ANOVA table's JSON is the same whatever is shown
        EXPECT_EQ(j["effects"], plain["effects"]);
        // The same options once more as text; the list still lacks --json, since the helper added
        // that to its own copy.
        const ProgramRun text = run(a);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        for (const char *has : c.textHas) {
            EXPECT_THAT(text.out, HasSubstr(has));
        }
        for (const char *hasNot : c.textHasNot) {
            EXPECT_THAT(text.out, ::testing::Not(HasSubstr(hasNot)));
        }
    }
    // the adjusted simple effects: Bonferroni's p is twice p across noise's two levels
    Arguments bonferroni = kMd;
    bonferroni.insert(bonferroni.end(), {"--adjust", "bonferroni"});
    const Json j = json(bonferroni);
    for (const Json &s : j["simple_effects"]) {
        // The factor is the number of levels of the other factor: angle is tested at noise's 2
        // levels, noise at angle's 3. For noise at angle 4 a p of about .0016 times 3 gives the
        // .005 in the text expected above. The product is capped at 1.
        const double levels = s["effect"] == "angle" ? 2 : 3;
        EXPECT_DOUBLE_EQ(s["p_adjusted"].get<double>(),
                         std::min(1.0, levels * s["p"].get<double>()));
    }
}

// Looks a data set up by its full name, such as "md_12.1, 15 % missing". An unknown name throws,
// so the test fails with that name instead of going on with other data.
const mixed::DesignMixedReference &mixedReference(const std::string &name) {
    for (const mixed::DesignMixedReference &r : mixed::designMixedReferences()) {
        if (name == r.name) {
            return r;
        }
    }
    throw std::logic_error("no reference " + name);
}

// The mixed model's JSON against R's: fit, variances, every effect's tests, the means.
void expectMixedModel(const Json &model, const mixed::DesignMixedReference &r) {
    EXPECT_EQ(model["method"], "REML");
    EXPECT_EQ(model["observed_cells"], r.observed);
    EXPECT_EQ(model["subjects_used"], r.used);
    EXPECT_EQ(model["subjects_without_data"], r.without);
    EXPECT_EQ(model["singular"], r.singular);
    // The log-likelihood is flat around its maximum, so it can be held to 1e-9, while the
    // variances below move with the point where the search stops and get a wider bound.
    expectNear(model["log_likelihood"], r.logLikelihood, 1e-9, "log-likelihood");
    ASSERT_EQ(model["variances"].size(), r.variances.size());
    for (std::size_t v = 0; v < r.variances.size(); ++v) {
        expectNear(model["variances"][v]["variance"], r.variances[v], kMixedDf, "variance");
    }
    ASSERT_EQ(model["tests"].size(), r.effects.size());
    for (std::size_t e = 0; e < r.effects.size(); ++e) {
        const mixed::EffectReference &want = r.effects[e];
        const Json &t = model["tests"][e];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(t["effect"], want.name);
        EXPECT_EQ(t["df1"], want.df1);
        // The two methods are compared with an F each: Satterthwaite's approximation goes with the
        // Wald F, while Kenward and Roger's may rescale it when cells are blank.
        expectNear(t["F"], want.satterthwaiteF, kMixedF, "F");
        expectNear(t["df2_satterthwaite"], want.satterthwaiteDf, kMixedDf, "Satterthwaite df");
        expectNear(t["p_satterthwaite"], want.satterthwaiteP, kMixedP, "Satterthwaite p");
        expectNear(t["F_kenward_roger"], want.kenwardRogerF, kMixedF, "Kenward-Roger F");
        expectNear(t["df2_kenward_roger"], want.kenwardRogerDf, kMixedDf, "Kenward-Roger df");
        expectNear(t["p_kenward_roger"], want.kenwardRogerP, kMixedP, "Kenward-Roger p");
    }
    ASSERT_EQ(model["means"].size(), r.means.size());
    for (std::size_t c = 0; c < r.means.size(); ++c) {
        const Json &m = model["means"][c];
        // Conditions are numbered from 1 in the JSON. The reference's entries for a condition are
        // the mean, SE, df and the two ends of the interval, in that order.
        EXPECT_EQ(m["condition"], c + 1);
        expectNear(m["mean"], r.means[c][0], 1e-9, "mean");
        expectNear(m["se"], r.means[c][1], 1e-7, "SE");
        expectNear(m["df"], r.means[c][2], kMixedDf, "df");
        expectNear(m["ci95"][0], r.means[c][3], 1e-7, "CI low");
        expectNear(m["ci95"][1], r.means[c][4], 1e-7, "CI high");
    }
}

// Each subject's level of each between factor of `r`, by name.
std::vector<std::pair<std::string, std::vector<std::string>>>
groupColumns(const mixed::DesignMixedReference &r) {
    // Turns the subjects' level indices into names, in the form writeCsv takes: levels {M, F} with
    // indices {0, 1, 1} give M, F, F.
    std::vector<std::pair<std::string, std::vector<std::string>>> columns;
    for (const mixed::BetweenReference &b : r.between) {
        std::vector<std::string> levels;
        for (const int l : b.levelOf) {
            levels.push_back(b.levels[static_cast<std::size_t>(l)]);
        }
        columns.emplace_back(b.name, std::move(levels));
    }
    return columns;
}

std::string withinOption(const mixed::DesignMixedReference &r) {
    std::string option;
    for (const mixed::WithinReference &w : r.within) {
        // Builds a value such as "A=1,2;B=1,2". The separators go in front of the second and later
        // items, so none is left at the end.
        option += (option.empty() ? "" : ";") + std::string(w.name) + "=";
        for (std::size_t l = 0; l < w.levels.size(); ++l) {
            option += (l == 0 ? "" : ",") + w.levels[l];
        }
    }
    return option;
}

TEST_F(FollowUpCommands, TheMixedModelOfADesignWithBlankCellsAgreesWithR) {
    for (const char *name : {"md_12.1, 15 % missing", "obk.long, 15 % missing"}) {
        SCOPED_TRACE(name);
        const mixed::DesignMixedReference &r = mixedReference(name);
        writeCsv("blanks.csv", groupColumns(r), r.n, r.k, r.x);
        // "--missing" and "mixed" must stay at positions 4 and 5, because the copy named failing
        // erases them by position. The --between options are therefore added behind them.
        Arguments a{"summary", "blanks.csv", "--within", withinOption(r), "--missing", "mixed"};
        for (const mixed::BetweenReference &b : r.between) {
            a.insert(a.end(), {"--between", b.name});
        }
        // without the option a blank cell is an error
        Arguments failing = a;
        failing.erase(failing.begin() + 4, failing.begin() + 6);
        EXPECT_EQ(run(failing).exitCode, 3);
        const Json j = json(a);
        expectMixedModel(j["mixed_model"], r);
        // the rest of the summary is of the subjects without a blank cell
        int complete = 0;
        // Counts the subjects without a NaN from the reference's data, so the numbers checked
        // below do not depend on the program's own counting.
        for (int i = 0; i < r.n; ++i) {
            bool blank = false;
            for (int k = 0; k < r.k; ++k) {
                blank = blank || std::isnan(r.x[static_cast<std::size_t>(i * r.k + k)]);
            }
            complete += blank ? 0 : 1;
        }
        // The count for the analysis of variance. The mixed model also uses subjects with some
        // blank cells, so its subjects_used can be larger.
        EXPECT_EQ(j["subjects"], complete);
        EXPECT_EQ(j["excluded_subjects"], r.n - complete);
        const ProgramRun text = run(a);
        EXPECT_THAT(text.out, HasSubstr("混合モデル以外の表は空欄のない被験者 " +
                                        std::to_string(complete) + " 人で計算"));
        EXPECT_THAT(text.out, HasSubstr("(Kenward–Roger)"));
    }
}

// On complete balanced data whose variance components are positive, the mixed model's F of
// every effect is the analysis of variance's, with its error df.
TEST_F(FollowUpCommands, OnCompleteDataTheMixedModelsTestsAreTheAnalysisOfVariance) {
    for (const auto &[name, arguments] : {std::pair{"md_12.1", kMd}, std::pair{"obk.long", kObk}}) {
        SCOPED_TRACE(name);
        Arguments a = arguments;
        a.insert(a.end(), {"--missing", "mixed"});
        const Json j = json(a);
        const Json &model = j["mixed_model"];
        // A singular fit, with a variance component at zero, would break the equality with the
        // analysis of variance, so it is ruled out before the tests are compared.
        EXPECT_EQ(model["singular"], false);
        ASSERT_EQ(model["tests"].size(), j["effects"].size());
        for (std::size_t e = 0; e < j["effects"].size(); ++e) {
            const Json &effect = j["effects"][e];
            const Json &test = model["tests"][e];
            SCOPED_TRACE(effect["effect"].get<std::string>());
            EXPECT_EQ(test["effect"], effect["effect"]);
            EXPECT_EQ(test["df1"], effect["df"]);
            const double F = effect["F"].get<double>();
            // For angle in md_12.1 this is 18, and without blank cells both approximations of the
            // denominator df have to come back to it.
            const double errorDf = effect["error_df"].get<double>();
            expectNear(test["F"], F, 1e-9, "Wald F");
            expectNear(test["F_kenward_roger"], F, 1e-9, "Kenward-Roger F");
            expectNear(test["df2_satterthwaite"], errorDf, 1e-9, "Satterthwaite df");
            expectNear(test["df2_kenward_roger"], errorDf, 1e-9, "Kenward-Roger df");
            expectNear(test["p_kenward_roger"], effect["p"].get<double>(), 1e-7, "p");
        }
        // and the rest is the summary without the option
        Json without = json(arguments);
        // Compared member by member, because the run with the option has mixed_model besides and
        // the two outputs could not be equal as a whole.
        for (const char *member : {"effects", "cells", "marginal_means", "posthoc"}) {
            EXPECT_EQ(j[member], without[member]) << member;
        }
    }
}

// A factor of 101 levels: its pairs are left out with the reason, the other tables given.
TEST_F(FollowUpCommands, PostHocTablesBeyondTheirBoundSayWhy) {
    std::vector<double> x;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 202; ++j) {
            // The remainder scatters the scores without a random source, and j / 2, an integer
            // division, raises them with the level of A. For i = 1 and j = 5 the score is 22 % 11
            // + 2 = 2.
            x.push_back((i * 7 + j * 3) % 11 + j / 2);
        }
    }
    writeCsv("wide.csv", {}, 4, 202, x);
    // 101 is one level above the bound of 100, while B with 2 is far below it, so the same run has
    // tables left out and tables given. 101 x 2 makes the 202 columns.
    const Arguments a{"summary", "wide.csv", "--within", "A=101;B=2"};
    Arguments asJson = a;
    asJson.push_back("--json");
    const ProgramRun r = run(asJson);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json j = Json::parse(r.out);
    const std::string reason = "水準が多すぎるため対比較を省略 (100 水準まで)";
    // The reason stands twice in one member: for A's own pairs and for A's pairs within the
    // interaction.
    EXPECT_EQ(j["posthoc_reason"],
              "多重比較 (A): " + reason + "、多重比較 (A × B: A の対): " + reason);
    // the pairs of B, alone and at each level of A
    EXPECT_EQ(j["posthoc"].size(), 1U + 101U);
    for (const Json &p : j["posthoc"]) {
        EXPECT_EQ(p["factor"], "B");
    }
    // The levels of A, those of B and the cells, 305 in all: the bound on the pairs does not touch
    // the means.
    EXPECT_EQ(j["marginal_means"].size(), 101U + 2U + 202U);
    const ProgramRun text = run(a);
    EXPECT_THAT(text.out, HasSubstr("多重比較 (A)\n  未定義: " + reason));
}

// The options of the follow-ups and the ANOVA table mean nothing without a design: refused,
// naming the option, before a worksheet file is read; a wrong word names the choices. In
// either language.
TEST_F(FollowUpCommands, TheOptionsAreRefusedWithoutADesignAndForAWrongWord) {
    { std::ofstream(dir_ / "plain.txt") << "not a worksheet file"; }
    struct Case {
        const char *name;
        Arguments arguments;
        const char *japanese;
        const char *english;
    };
    // The struct has no exit code because the loop expects 1 for each case. "GG" shows that the
    // words are compared with their case, and plain.txt, which is no worksheet, would fail with
    // another cause if it were read first.
    const Case cases[] = {
        {"--adjust without a design",
         {"summary", "md.csv", "--adjust", "holm"},
         "md.csv: --adjust は要因計画の分析にだけ使えます",
         "md.csv: --adjust can be used only in the analysis of a factorial design"},
        {"--error with a worksheet file, refused before it is read",
         {"summary", "plain.txt", "--error", "pooled"},
         "plain.txt: --error は要因計画の分析にだけ使えます",
         "plain.txt: --error can be used only in the analysis of a factorial design"},
        {"--correction without a design",
         {"summary", "md.csv", "--correction", "gg"},
         "md.csv: --correction は要因計画の分析にだけ使えます",
         "md.csv: --correction can be used only in the analysis of a factorial design"},
        {"an adjustment that is none of them",
         {"summary", "md.csv", "--within", "A=6", "--adjust", "scheffe"},
         "--adjust は holm、bonferroni、tukey、none のいずれかで指定してください "
         "(「scheffe」は使えま"
         "せん)",
         "--adjust takes holm, bonferroni, tukey or none (not “scheffe”)"},
        {"an error term that is none of them",
         {"summary", "md.csv", "--within", "A=6", "--error", "mixed"},
         "--error は separate か pooled で指定してください (「mixed」は使えません)",
         "--error takes separate or pooled (not “mixed”)"},
        {"a correction that is none of them",
         {"summary", "md.csv", "--within", "A=6", "--correction", "GG"},
         "--correction は none、gg、hf のいずれかで指定してください (「GG」は使えません)",
         "--correction takes none, gg or hf (not “GG”)"},
        {"two adjustments",
         {"summary", "md.csv", "--within", "A=6", "--adjust", "holm", "--adjust", "none"},
         "--adjust に違う値を 2 つ以上指定することはできません",
         "--adjust cannot be given two different values"},
        {"an option of the summary to report",
         {"report", "md.csv", "out.txt", "--adjust", "holm"},
         "--adjust は summary だけのオプションです",
         "--adjust is an option of summary only"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr(c.japanese));
        EXPECT_EQ(r.out, "");
        Arguments english = c.arguments;
        english.insert(english.end(), {"--language", "en"});
        const ProgramRun en = run(english);
        EXPECT_EQ(en.exitCode, 1);
        EXPECT_THAT(en.err, HasSubstr(c.english));
        // japaneseIn gives back the Japanese it finds. A message with its cause in English and its
        // ending still in Japanese would pass the substring test above and fail here.
        EXPECT_EQ(test_support::japaneseIn(en.err), "");
        EXPECT_EQ(en.out, "");
    }
    // the same option twice with one value is that value
    Arguments twice = kMd;
    twice.insert(twice.end(), {"--adjust", "none", "--adjust", "none"});
    EXPECT_EQ(json(twice)["posthoc"][0]["adjust"], "none");
}

} // namespace
} // namespace rmanova
