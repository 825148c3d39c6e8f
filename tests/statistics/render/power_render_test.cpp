// The power analysis's outputs from the core: the text's lines in both languages and the JSON
// object, for each question.
#include "statistics/render/power_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rmanova {
namespace {

using ::testing::HasSubstr;

// The members not set here keep their defaults, which the expected English text below shows: the
// population convention, ε = 1 and α = .05.
power::Assumptions population() {
    power::Assumptions a;
    a.conditions = 3;
    a.rho = 0.5L;
    return a;
}

TEST(PowerRender, WritesTheAnswerTheInputsAndTheSentence) {
    PowerReport report;
    // The numbers in the text follow from these inputs: f = √(.05 / .95) = 0.2294, λ = 0.05263 ·
    // 33 · 3 · 1 / (1 − .5) = 10.42 and df2 = (3 − 1)(33 − 1) = 64. N is a whole number, so the
    // power reached, .8130, lies above the target of .8.
    report.result = power::sampleSizeFor(population(), {power::Measure::EtaSquared, 0.05L}, 0.8L);
    EXPECT_EQ(
        powerText(report, Language::English),
        "Power analysis\n"
        "Subjects needed N                          33\n"
        "Power achieved                             .8130\n"
        "\n"
        "Convention                                 population: population effect size (the "
        "standard repeated-measures formula)\n"
        "Conditions m                               3\n"
        "Effect size                                η² = .05 (f = 0.2294)\n"
        "Correlation among the repeated measures ρ  .5\n"
        "ε                                          1\n"
        "Significance level α                       .05\n"
        "Target power                               .8\n"
        "Noncentrality λ                            10.42 (λ = f² · N · m · ε / (1 − ρ))\n"
        "df1                                        2\n"
        "df2                                        64\n"
        "  f = σmeans / σ, the standard deviation of the condition means in the population "
        "over that of a measurement (η² = f² / (1 + f²)); the correlation ρ among the "
        "repeated measures is assumed separately\n"
        "\n"
        "For a preregistration:\n"
        "  With N = 33 subjects, a repeated-measures analysis of variance of 3 conditions has "
        "a power of .81 (α = .05), assuming an effect of the condition means in the "
        "population of f = 0.2294 (η² = .05), a correlation of ρ = .5 among the repeated "
        "measures and ε = 1\n");
    EXPECT_THAT(powerText(report, Language::Japanese),
                HasSubstr("被験者 N = 33 人のとき、3 条件の反復測定分散分析の検定力は .81"));
}

TEST(PowerRender, WritesJsonForEachQuestion) {
    power::Assumptions partial;
    partial.convention = power::Convention::Partial;
    partial.conditions = 4;
    partial.epsilon = 0.75L;
    PowerReport report;
    // This question fixes N and the power and solves for the effect, so the power in the JSON is
    // compared with .9 within a tolerance.
    report.result =
        power::detectableEffectFor(partial, power::Measure::PartialEtaSquared, 30, 0.9L);
    const auto json = nlohmann::json::parse(powerJson(report));
    EXPECT_EQ(json["convention"], "partial");
    EXPECT_EQ(json["n"], 30);
    // partial was given no correlation, and the member is then null.
    EXPECT_TRUE(json["rho"].is_null());
    EXPECT_EQ(json["effect_size"]["name"], "eta2p");
    EXPECT_NEAR(json["power"].get<double>(), 0.9, 1e-9);
    EXPECT_EQ(json["curve"].size(), report.result.curve.size());
    EXPECT_THAT(powerText(report, Language::Japanese), HasSubstr("検出できる最小の効果量  η²p = "));

    report.result = power::powerFor(population(), {power::Measure::F, 0.25L}, 20);
    const auto f = nlohmann::json::parse(powerJson(report));
    // Comparing the whole object also rules out further members; the order of the two does not
    // count in nlohmann::json.
    EXPECT_EQ(f["effect_size"], nlohmann::json({{"name", "f"}, {"value", 0.25}}));
    EXPECT_EQ(f["rho"], 0.5);
    // η² comes from f: 0.25² / (1 + 0.25²) = 0.0625 / 1.0625 = .05882.
    EXPECT_THAT(powerText(report, Language::English), HasSubstr("f = 0.25 (η² = .05882)"));
}

} // namespace
} // namespace rmanova
