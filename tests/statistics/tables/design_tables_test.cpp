// The tables of a factorial design: which there are, what their rows say for afex's examples,
// the results sentences, the user's names shown as given, and the JSON that programs read.
#include "statistics/design/design_reference.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rmanova {
namespace {

using ::testing::ElementsAre;
using Json = nlohmann::ordered_json;

// Runs a stored reference the whole way, from its data matrix and checked design to the summary.
// The level is a parameter so that a test can see it arrive in the headers.
Summary designSummary(const char *reference, long double level = 0.95L) {
    const design::DesignReference &r = design::designReference(reference);
    return summariseDesign(design::matrixOf(r),
                           design::checkDesign(design::designOf(r), r.n, r.k), {}, {}, level);
}

// Keeps the model's order, so that the tests fix the order of the tables as well as their
// presence.
std::vector<std::string> ids(const SummaryModel &m) {
    std::vector<std::string> out;
    for (const Table &t : m.tables) {
        out.push_back(t.id);
    }
    return out;
}

std::vector<std::string> column(const Table &t, std::size_t c) {
    std::vector<std::string> out;
    for (const Row &row : t.rows) {
        // The index isn't checked here: c must be below the number of cells in each row.
        out.push_back(row.cells[c].text);
    }
    return out;
}

std::vector<std::string> headers(const Table &t) {
    std::vector<std::string> out;
    for (const Column &c : t.columns) {
        out.push_back(c.header.plain());
    }
    return out;
}

// Json is the ordered variant of nlohmann's type, which keeps keys as they stand in the text. The
// default type sorts them, and the checks of key order would then prove nothing.
std::vector<std::string> keys(const Json &object) {
    std::vector<std::string> out;
    for (const auto &item : object.items()) {
        out.push_back(item.key());
    }
    return out;
}

TEST(DesignTables, TwoWithinFactorsAsMaxwellAndDelaneyReportThem) {
    const SummaryModel m = summaryModel(designSummary("md_12.1"));
    // The number after marginal_means_ is the effect's place in the effects table, and posthoc_
    // adds the factor within that effect. The third effect, angle × noise, has two factors and
    // therefore posthoc_3_1 and posthoc_3_2.
    EXPECT_THAT(ids(m), ElementsAre("design_within", "design_between", "effects",
                                    "effect_sphericity", "effect_corrections", "cells",
                                    "marginal_means_1", "marginal_means_2", "marginal_means_3",
                                    "posthoc_1_1", "posthoc_2_1", "posthoc_3_1", "posthoc_3_2",
                                    "simple_effects", "multivariate_effects"));
    const Table &within = *m.find("design_within");
    EXPECT_THAT(column(within, 0), ElementsAre("angle", "noise"));
    EXPECT_THAT(column(within, 2), ElementsAre("0、4、8", "absent、present"));
    // A design without between factors still has this table, only without rows.
    EXPECT_TRUE(m.find("design_between")->rows.empty());

    const Table &effects = *m.find("effects");
    EXPECT_THAT(column(effects, 0), ElementsAre("angle", "noise", "angle × noise"));
    EXPECT_THAT(column(effects, 7), ElementsAre("40.72", "33.77", "45.31")); // F
    EXPECT_THAT(column(effects, 9), ElementsAre("1.92", "", "1.81"));         // GG df1
    // Degrees of freedom corrected by Greenhouse–Geisser: angle has 3 levels, so 2 and 18 shrink
    // by ε ≈ .96 to 1.92 and 17.31. Noise has 2 levels and 1 df, where sphericity can't fail, so
    // its cells stay blank.
    EXPECT_THAT(column(effects, 10), ElementsAre("17.31", "", "16.27"));      // GG df2
    EXPECT_THAT(column(effects, 12), ElementsAre(".3901", ".3866", ".1883")); // generalized
    std::vector<std::string> sentences;
    for (const Sentence &s : effects.sentences) {
        // The effect's name is kept apart from the formatted text, so both are joined here to
        // compare the sentence in one piece.
        sentences.push_back(s.subject + ": " + s.text.plain());
    }
    EXPECT_THAT(sentences,
                ElementsAre("angle: F(1.92, 17.31) = 40.72, p < .001, ε = .96 "
                            "(Greenhouse–Geisser), η²G = .39",
                            "noise: F(1, 9) = 33.77, p < .001, η²G = .39",
                            "angle × noise: F(1.81, 16.27) = 45.31, p < .001, ε = .90 "
                            "(Greenhouse–Geisser), η²G = .19"));
    // F and p in italics, the G of η²G a subscript
    const RichText &last = effects.sentences.back().text;
    EXPECT_EQ(last.spans.front(), (Span{"F", Span::Style::Italic}));
    EXPECT_EQ(last.spans.back(), (Span{" = .19", Span::Style::Plain}));
    // The subscript is the last span but one, between the italic or plain text before it and the
    // closing value.
    EXPECT_EQ(last.spans[last.spans.size() - 2], (Span{"G", Span::Style::Subscript}));

    // Noise is missing for the same reason as above: with 1 df there is nothing to test or
    // correct. The two remaining effects have two corrections each, hence four rows below.
    EXPECT_THAT(column(*m.find("effect_sphericity"), 0), ElementsAre("angle", "angle × noise"));
    EXPECT_THAT(column(*m.find("effect_corrections"), 1),
                ElementsAre("Greenhouse–Geisser", "Huynh–Feldt", "Greenhouse–Geisser",
                            "Huynh–Feldt"));
    const Table &cells = *m.find("cells");
    EXPECT_THAT(headers(cells), ElementsAre("angle", "noise", "条件", "n", "平均", "SD", "SE",
                                            "95% 信頼区間"));
    // 3 angles × 2 noise levels. The last factor varies fastest, so the rows run (0, absent), (0,
    // present), (4, absent), (4, present), and index 3 is the fourth condition.
    ASSERT_EQ(cells.rows.size(), 6U);
    EXPECT_THAT(cells.rows[3].cells[0].text, "4");
    EXPECT_THAT(cells.rows[3].cells[1].text, "present");
    EXPECT_THAT(cells.rows[3].cells[2].text, "4"); // no labels: the condition's number
    EXPECT_EQ(cells.rows[3].cells[4].text, "660.0");
}

TEST(DesignTables, GroupsTheirSizesAndAMeasuredFactor) {
    const SummaryModel m = summaryModel(designSummary("obk.long, gender observed", 0.9L));
    const std::vector<std::string> all = ids(m);
    // Fatal, because the slice below takes the first seven ids and would run past the end of a
    // shorter list.
    ASSERT_GE(all.size(), 7U);
    EXPECT_THAT(std::vector<std::string>(all.begin(), all.begin() + 7),
                ElementsAre("design_within", "design_between", "design_groups", "effects",
                            "effect_sphericity", "effect_corrections", "cells"));
    // then the follow-ups: the marginal means of 15 effects, the pairs of each effect's
    // factors (4 main effects, 6 of two factors, 4 of three, 1 of four), the simple effects,
    // the multivariate tests
    EXPECT_EQ(all.size(), 7U + 15U + (4 + 6 * 2 + 4 * 3 + 4) + 2U);
    EXPECT_EQ(all.back(), "multivariate_effects");
    const Table &between = *m.find("design_between");
    // Each level carries its number of subjects, and both factors split the same 16: 5 + 4 + 7 and
    // 8 + 8.
    EXPECT_THAT(column(between, 2), ElementsAre("control (5)、A (4)、B (7)", "F (8)、M (8)"));
    // Gender is marked as observed in this reference, so it is labelled as measured while
    // treatment is labelled as manipulated. The same mark brings the closing note on η²G checked
    // below.
    EXPECT_THAT(column(between, 3), ElementsAre("操作", "測定"));
    const Table &groups = *m.find("design_groups");
    EXPECT_THAT(headers(groups), ElementsAre("treatment", "gender", "n"));
    // 3 treatments × 2 genders, one row per combination.
    EXPECT_EQ(groups.rows.size(), 6U);
    const Table &effects = *m.find("effects");
    EXPECT_EQ(column(effects, 0).front(), "treatment");
    EXPECT_EQ(column(effects, 0).back(), "treatment × gender × phase × hour");
    // The 0.9 given to designSummary must show in this header as 90%.
    EXPECT_EQ(headers(effects).back(), "η²p の 90% 信頼区間");
    EXPECT_EQ(effects.notes.back().plain(), "η²G は測定した要因 (gender) の変動を個人差に含む");
    EXPECT_EQ(m.find("cells")->rows.size(), 6U * 15U);
}

// A name that looks like the vocabulary's markup is the user's text, never read as markup.
TEST(DesignTables, NamesAreShownAsGiven) {
    const design::DesignReference &r = design::designReference("md_12.1");
    // A copy is altered, so the shared reference stays as it is for the other tests. The change
    // comes before checkDesign, and the names therefore pass through the whole path from the check
    // to the tables.
    design::Design d = design::designOf(r);
    d.within[0].name = "*x*_{y}";
    d.within[1].levels = {"*a*", "_{b}"};
    const SummaryModel m = summaryModel(
        summariseDesign(design::matrixOf(r), design::checkDesign(d, r.n, r.k), {}));
    // Were the name parsed as markup, plain() would lack the asterisks, the underscore and the
    // braces.
    EXPECT_EQ(m.find("cells")->columns[0].header.plain(), "*x*_{y}");
    EXPECT_EQ(column(*m.find("effects"), 0).back(), "*x*_{y} × noise");
    EXPECT_EQ(m.find("effects")->sentences.back().subject, "*x*_{y} × noise");
    // Row 1 is the first angle with the second noise level, so its second cell shows the second of
    // the renamed levels.
    EXPECT_EQ(m.find("cells")->rows[1].cells[1].text, "_{b}");
}

TEST(DesignJson, HasTheDocumentedShapeInOrder) {
    const Summary s = designSummary("obk.long, gender observed");
    // Parsing the text first also proves that summaryJson writes valid JSON.
    const Json j = Json::parse(summaryJson(s));
    EXPECT_THAT(keys(j), ElementsAre("subjects", "conditions", "excluded_subjects", "ci_level",
                                     "design", "effects", "cells", "marginal_means", "posthoc",
                                     "simple_effects", "multivariate_effects"));
    EXPECT_THAT(keys(j["design"]), ElementsAre("within", "between"));
    EXPECT_EQ(j["design"]["within"][0], Json::parse(R"({"name": "phase",
        "levels": ["fup", "post", "pre"]})"));
    EXPECT_EQ(j["design"]["between"][1], Json::parse(R"({"name": "gender", "levels": ["F", "M"],
        "sizes": [8, 8], "observed": true})"));
    EXPECT_EQ(j["design"]["between"][0]["observed"], false);

    const Json &effects = j["effects"];
    // One entry per analysed effect in the same order; this is fatal because the comparisons below
    // pair j["effects"][6] with effects[6] of the analysis.
    ASSERT_EQ(effects.size(), s.design->analysis.effects.size());
    // treatment: a between effect, without a test of sphericity or a correction
    EXPECT_THAT(keys(effects[0]),
                ElementsAre("effect", "factors", "ss", "df", "ms", "error_ss", "error_df",
                            "error_ms", "F", "p", "mauchly", "mauchly_reason",
                            "greenhouse_geisser", "greenhouse_geisser_reason", "huynh_feldt",
                            "huynh_feldt_reason", "generalized_eta_squared",
                            "partial_eta_squared", "partial_eta_squared_ci"));
    // A value that doesn't exist is written as null with a key ending in _reason beside it. The
    // effect of phase below has its values, and its key list has no such reasons.
    EXPECT_TRUE(effects[0]["mauchly"].is_null());
    EXPECT_EQ(effects[0]["mauchly_reason"], "被験者間の効果には球面性の仮定がない");
    // treatment:gender:phase: its within part has 2 df
    const Json &phase = effects[6];
    // The name is checked along with the index, so a changed order of effects shows here before
    // the numbers are compared.
    EXPECT_EQ(phase["effect"], "treatment:gender:phase");
    EXPECT_EQ(phase["factors"], Json::parse(R"(["treatment", "gender", "phase"])"));
    EXPECT_THAT(keys(phase),
                ElementsAre("effect", "factors", "ss", "df", "ms", "error_ss", "error_df",
                            "error_ms", "F", "p", "mauchly", "greenhouse_geisser", "huynh_feldt",
                            "generalized_eta_squared", "partial_eta_squared",
                            "partial_eta_squared_ci"));
    EXPECT_THAT(keys(phase["mauchly"]), ElementsAre("W", "chi2", "df", "p"));
    EXPECT_THAT(keys(phase["greenhouse_geisser"]), ElementsAre("epsilon", "df1", "df2", "p"));
    EXPECT_THAT(keys(phase["huynh_feldt"]), ElementsAre("epsilon", "df1", "df2", "p"));
    const design::DesignEffect &e = s.design->analysis.effects[6];
    // Long double results are narrowed to double before the comparison, since that is what a
    // reader of the JSON gets. Equality then requires the text to carry enough digits to restore
    // the same double.
    EXPECT_EQ(phase["F"].get<double>(), static_cast<double>(*e.F.value));
    EXPECT_EQ(phase["error_df"], e.errorDf);
    EXPECT_EQ(phase["greenhouse_geisser"]["df2"].get<double>(),
              static_cast<double>(e.greenhouseGeisser->df2));
    EXPECT_EQ(phase["huynh_feldt"]["epsilon"].get<double>(),
              static_cast<double>(e.huynhFeldt->epsilon));
    EXPECT_EQ(phase["partial_eta_squared_ci"].size(), 2U);

    ASSERT_EQ(j["cells"].size(), 6U * 15U);
    // group 2 (control, M; the last between factor fastest), condition 2 (fup, hour 2)
    const Json &cell = j["cells"][16];
    EXPECT_THAT(keys(cell), ElementsAre("group", "levels", "n", "mean", "sd", "se", "ci95"));
    EXPECT_EQ(cell["group"], Json::parse(R"({"treatment": "control", "gender": "M"})"));
    EXPECT_EQ(cell["levels"], Json::parse(R"({"phase": "fup", "hour": "2"})"));
    const design::DesignReference &r = design::designReference("obk.long, gender observed");
    for (const design::CellReference &want : r.cells) {
        // The reference counts groups and conditions from 1, unlike the index into the JSON array.
        if (want.group == 2 && want.condition == 2) {
            EXPECT_EQ(cell["n"], want.n);
            // The tolerance is relative to the reference value, which works as a bound because
            // these values are positive.
            EXPECT_NEAR(cell["mean"].get<double>(), want.mean, 1e-12 * want.mean);
            EXPECT_NEAR(cell["sd"].get<double>(), want.sd, 1e-12 * want.sd);
            // Index 1 is the upper end of the interval.
            EXPECT_NEAR(cell["ci95"][1].get<double>(), want.ciHigh, 1e-12 * want.ciHigh);
        }
    }
}

} // namespace
} // namespace rmanova
