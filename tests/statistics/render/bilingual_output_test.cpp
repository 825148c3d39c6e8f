// The results in both languages: the same summaries made into tables in Japanese and in
// English and written in every format. English shows no Japanese character anywhere (the
// fixtures' labels are ASCII), the two models hold the same numbers in the same places, JSON
// differs only in the texts of its reasons, and every word of the analysis has both texts.
#include "statistics/bayes/bayes_words.h"
#include "statistics/design/design_reference.h"
#include "statistics/design/design_texts.h"
#include "statistics/design/group_pattern.h"
#include "statistics/mixed/design_mixed_reference.h"
#include "statistics/mixed/design_mixed_texts.h"
#include "statistics/mixed_reference.h"
#include "statistics/power/power_words.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary_design.h"
#include "statistics/summary/worksheet_design.h"
#include "statistics/tables/design_vocabulary.h"
#include "statistics/tables/follow_up_vocabulary.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"
#include "statistics/values/analysis_unavailable.h"
#include "statistics/values/reasons.h"
#include "support/bilingual_check.h"
#include "support/matrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::japaneseIn;
using test_support::matrix;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Takes summaries of many kinds of data, makes each into a Japanese and an English SummaryModel,
// and compares the two cell by cell, in the rendered formats and as parsed JSON. A Summary carries
// no choice of language; that enters with summaryModel, so both models start from the same
// numbers. Further tests pin exact English lines, the wording of failures and the word lists. The
// fixtures are rebuilt on each call, so the tests share no mutable state. The NaN below is a blank
// cell in the matrices.
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

// The main test loops over this list alone, so a format that isn't in it gets no check for
// leftover Japanese.
constexpr OutputFormat kFormats[] = {OutputFormat::Text,     OutputFormat::Html,
                                     OutputFormat::Markdown, OutputFormat::Latex,
                                     OutputFormat::Csv,      OutputFormat::Json};

// With an empty japaneseJsonNames the English JSON must be as free of Japanese as the other
// formats. A listed name must really occur there, so a superfluous entry fails the test.
struct Fixture {
    const char *name;
    Summary summary;
    /// JSON names the design's factors as the design does in either language, the one it
    /// makes of the conditions too (条件), and a design's mixed model's variance components by
    /// their Japanese names: JSON's keys and names never change with the language. These are
    /// the names JSON holds in Japanese.
    std::vector<std::string> japaneseJsonNames = {};
};

// 101 conditions of three subjects: the tables of pairs are left out for their limit.
DataMatrix manyConditions() {
    DataMatrix m;
    m.n = 3;
    m.k = 101;
    // The values are fixed squares modulo 17. As 101 is one less than a multiple of 17, each
    // subject starts one step earlier in the pattern: the rows begin 0, 1, 4, then 1, 0, 1, then
    // 4, 1, 0. The subjects therefore differ and the residual doesn't vanish. 101 conditions make
    // 101 * 100 / 2 = 5050 pairs.
    for (int v = 0; v < 3 * 101; ++v) {
        m.values.push_back(v * v % 17);
    }
    return m;
}

// A design of afex's examples (design_reference.h).
Summary designSummary(const char *reference) {
    // The design is checked against the reference's own n and k before it is used, so the matrix
    // and the design have to come from the same entry.
    const design::DesignReference &r = design::designReference(reference);
    return summariseDesign(design::matrixOf(r), design::checkDesign(design::designOf(r), r.n, r.k),
                           {});
}

// The same with the follow-ups' and the ANOVA table's choices of `options`.
Summary designSummary(const char *reference, const SummaryOptions &options) {
    const design::DesignReference &r = design::designReference(reference);
    // Called with options, summariseDesign returns a result that holds the summary as a member,
    // and only that member is passed on.
    return summariseDesign(design::matrixOf(r), design::checkDesign(design::designOf(r), r.n, r.k),
                           {}, options)
        .summary;
}

SummaryOptions followUpChoices(design::ErrorTerm error, design::Adjustment adjust,
                               ShownCorrection correction) {
    // Choices not set here, such as the treatment of blank cells, keep the defaults of
    // SummaryOptions.
    SummaryOptions options;
    options.followUpError = error;
    options.adjust = adjust;
    options.correction = correction;
    return options;
}

// A design with cells left blank (design_mixed_reference.h) under its mixed model.
Summary designMixedSummary(const char *reference) {
    // The entry is found by its exact name. Making one side a std::string compares the characters;
    // two plain pointers would compare addresses.
    for (const mixed::DesignMixedReference &r : mixed::designMixedReferences()) {
        if (reference == std::string(r.name)) {
            SummaryOptions options;
            options.blanks = BlankCells::Missing;
            return summariseDesign(mixed::matrixOf(r),
                                   design::checkDesign(mixed::designOf(r), r.n, r.k), {}, options)
                .summary;
        }
    }
    // A misspelt name fails the running test but doesn't stop it: the empty Summary lets the list
    // of fixtures still be built.
    ADD_FAILURE() << reference;
    return {};
}

// Two within factors, every subject with a blank cell: the mixed model alone, the other tables
// left out with the reason.
Summary designMixedWithoutCompleteSubjects() {
    design::Design d;
    d.within = {{"A", {"a1", "a2"}}, {"B", {"b1", "b2"}}};
    SummaryOptions options;
    options.blanks = BlankCells::Missing;
    // Each row has exactly one blank, so no subject is complete, yet each of the four columns
    // keeps at least three observed values for the mixed model. The columns are the 2 × 2
    // combinations of A and B, which is why checkDesign gets 5 subjects and 4 conditions.
    return summariseDesign(matrix({{kMissing, 2, 3, 5},
                                   {4, kMissing, 6, 5},
                                   {7, 8, kMissing, 9},
                                   {3, 5, 4, kMissing},
                                   {kMissing, 6, 2, 8}}),
                           design::checkDesign(d, 5, 4), {}, options)
        .summary;
}

// A file whose group column alone gives the design: its conditions are the summary's own
// factor, which the tables name in their language.
Summary groupsOnly() {
    SummaryInput input;
    input.data = matrix({{1, 3, 2}, {2, 5, 4}, {3, 4, 7}, {2, 2, 5}, {4, 6, 6}, {1, 5, 3}});
    input.labels = {"A", "B", "C"};
    // The last list holds one level index per subject, in row order: subjects 1, 3 and 5 belong to
    // x, and 2, 4 and 6 to y. No within factor is given, so the three columns become the summary's
    // own factor of conditions.
    input.fileDesign.between = {{"group", {"x", "y"}, {0, 1, 0, 1, 0, 1}, false}};
    return *summarise(std::move(input), {}).summary;
}

// The names for subjects and residual. Compound components need no entry of their own: once the
// subject's name is erased, what is left of something like Subject:angle is the ASCII factor name.
const std::vector<std::string> kVarianceComponents = {"被験者", "残差"};

// Between them every table, the notes of every table, reasons of cells, rows and tables, and
// the mixed model's lines and its singular fit; values beyond a double's range; the tables of
// factorial designs with and without groups, a measured factor and the conditions' own factor.
std::vector<Fixture> fixtures() {
    // The order matters at the front: EnglishFollowsApaWording takes the first entry and the one
    // at index 1 by position and expects their exact figures. New fixtures belong after those two.
    return {
        {"five subjects, four conditions", summarise(matrix({{10, 12, 15, 17},
                                                             {8, 11, 11, 15},
                                                             {9, 9, 13, 16},
                                                             {7, 10, 14, 13},
                                                             {11, 13, 14, 19}}),
                                                     {"Week 1", "Week 2", "Week 3", "Week 4"})},
        {"one subject", summarise(matrix({{1, 2, 4}}), {"A", "B", "C"})},
        {"one condition", summarise(matrix({{1}, {2}, {4}}), {"A"})},
        {"ties and zero differences",
         summarise(matrix({{1, 1, 2}, {2, 2, 2}, {3, 3, 5}, {1, 1, 1}}), {"A", "B", "C"})},
        {"many conditions", summarise(manyConditions(), {}, {}, 0.9L)},
        {"mixed model", summariseWithMixedModel(test_support::matrixOf(test_support::mixedReference(
                                                    "singular_missing")),
                                                {"a", "b", "c", "d"})},
        {"mixed model with a subject without values",
         summariseWithMixedModel(
             matrix({{1, 2, 4}, {kMissing, kMissing, kMissing}, {2, kMissing, 5}, {3, 3, 7}}),
             {"A", "B", "C"})},
        {"mixed model without a complete subject",
         summariseWithMixedModel(matrix({{kMissing, 2, 3}, {4, kMissing, 6}, {7, 8, kMissing}}),
                                 {"A", "B", "C"})},
        {"values beyond a double's range",
         summarise(matrix({{1e1000L, 2e1000L}, {2e1000L, 2e1000L}, {0, 3e1000L}}), {"A", "B"})},
        {"two within factors", designSummary("md_12.1")},
        {"groups and a measured factor", designSummary("obk.long, gender observed")},
        {"a group column alone", groupsOnly(), {"条件"}},
        {"two within factors: pooled error term, Tukey, Greenhouse–Geisser",
         designSummary("md_12.1", followUpChoices(design::ErrorTerm::pooled,
                                                  design::Adjustment::tukey,
                                                  ShownCorrection::GreenhouseGeisser))},
        {"groups: Bonferroni, Huynh–Feldt",
         designSummary("obk.long, gender observed",
                       followUpChoices(design::ErrorTerm::separate,
                                       design::Adjustment::bonferroni,
                                       ShownCorrection::HuynhFeldt))},
        {"groups: no adjustment", designSummary("obk.long", followUpChoices(
                                                                design::ErrorTerm::pooled,
                                                                design::Adjustment::none,
                                                                ShownCorrection::None))},
        {"a design's mixed model", designMixedSummary("md_12.1, 15 % missing"),
         kVarianceComponents},
        {"a design's mixed model on complete data", designMixedSummary("md_12.1"),
         kVarianceComponents},
        {"a design's mixed model without a complete subject",
         designMixedWithoutCompleteSubjects(), kVarianceComponents},
    };
}

// The same numbers in the same cells; the texts of numbers are the same too, only words and
// reasons differ.
void expectSameNumbers(const SummaryModel &ja, const SummaryModel &en) {
    EXPECT_EQ(ja.language, Language::Japanese);
    EXPECT_EQ(en.language, Language::English);
    EXPECT_EQ(ja.lines.size(), en.lines.size());
    // Sizes that later serve as loop bounds are asserted, because indexing the shorter model would
    // run past its end. The assertion leaves only this helper, and the caller still goes on to
    // check the rendered formats.
    ASSERT_EQ(ja.tables.size(), en.tables.size());
    for (std::size_t t = 0; t < ja.tables.size(); ++t) {
        const Table &a = ja.tables[t];
        const Table &b = en.tables[t];
        SCOPED_TRACE(a.id);
        ASSERT_EQ(a.id, b.id);
        EXPECT_EQ(a.absent(), b.absent());
        EXPECT_EQ(a.notes.size(), b.notes.size());
        EXPECT_EQ(a.sentences.size(), b.sentences.size());
        ASSERT_EQ(a.columns.size(), b.columns.size());
        for (std::size_t c = 0; c < a.columns.size(); ++c) {
            EXPECT_EQ(a.columns[c].key, b.columns[c].key);
            EXPECT_EQ(a.columns[c].kind, b.columns[c].kind);
        }
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t r = 0; r < a.rows.size(); ++r) {
            // Only whether a reason is present has to agree here, since its wording belongs to the
            // language.
            EXPECT_EQ(a.rows[r].absentReason.empty(), b.rows[r].absentReason.empty());
            // The column count drives the index, so a row must hold one cell per column in both
            // models, even a row that is absent with a reason.
            for (std::size_t c = 0; c < a.columns.size(); ++c) {
                const Cell &x = a.rows[r].cells[c];
                const Cell &y = b.rows[r].cells[c];
                // Compared without a tolerance: both models are made from one Summary, so any
                // difference means that the choice of language reached a number.
                EXPECT_EQ(x.value, y.value) << "row " << r << ", column " << c;
                EXPECT_EQ(x.upper, y.upper) << "row " << r << ", column " << c;
                EXPECT_EQ(x.reason.empty(), y.reason.empty());
                // Texts are compared only for cells that have both a value and an upper, and not
                // in Label and Flag columns, whose wording may change with the language.
                if (x.value && x.upper && a.columns[c].kind != ColumnKind::Label &&
                    a.columns[c].kind != ColumnKind::Flag) {
                    EXPECT_EQ(x.text, y.text);
                }
            }
        }
        for (std::size_t s = 0; s < a.sentences.size(); ++s) {
            // A sentence's text must be the same in both languages, so words that need translating
            // belong in its subject, which isn't compared here: the conditions' own factor is
            // “Condition” there in English.
            EXPECT_EQ(a.sentences[s].text, b.sentences[s].text);
        }
    }
}

// The same members in the same order with the same values; only a reason's text may differ.
void expectSameJson(const Json &ja, const Json &en, const std::string &where) {
    // The path grows with each level, as in /anova/subjects/ss, and each level adds its own trace,
    // so a failure shows where in the document it arose.
    SCOPED_TRACE(where);
    // With equal types, testing ja alone is enough to choose the branch for both. The check also
    // tells an integer from a floating-point number.
    ASSERT_EQ(ja.type(), en.type());
    if (ja.is_object()) {
        ASSERT_EQ(ja.size(), en.size());
        // ordered_json iterates in insertion order, so stepping through both objects together
        // checks the order of the members as well as their names. The equal sizes asserted before
        // keep b from passing its end.
        for (auto a = ja.begin(), b = en.begin(); a != ja.end(); ++a, ++b) {
            ASSERT_EQ(a.key(), b.key());
            if (a.key().ends_with("_reason")) {
                EXPECT_TRUE(a->is_string() && b->is_string());
                // Equal texts would mean that a reason was left untranslated, so a difference is
                // required, not just allowed.
                EXPECT_NE(*a, *b);
            } else {
                expectSameJson(*a, *b, where + "/" + a.key());
            }
        }
    } else if (ja.is_array()) {
        ASSERT_EQ(ja.size(), en.size());
        for (std::size_t i = 0; i < ja.size(); ++i) {
            expectSameJson(ja[i], en[i], where + "/" + std::to_string(i));
        }
    } else {
        // Strings end up here too, so a label or name that followed the language would fail, and
        // so would a member that stated the language.
        EXPECT_EQ(ja, en);
    }
}

TEST(BilingualOutput, EnglishHasNoJapaneseAndTheSameNumbers) {
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const SummaryModel ja = summaryModel(f.summary, Language::Japanese);
        const SummaryModel en = summaryModel(f.summary, Language::English);
        expectSameNumbers(ja, en);
        for (const OutputFormat format : kFormats) {
            SCOPED_TRACE(outputFormatSuffix(format));
            const std::string english = render(en, format);
            if (format == OutputFormat::Json && !f.japaneseJsonNames.empty()) {
                std::string rest = english;
                for (const std::string &name : f.japaneseJsonNames) {
                    // Each name has to be present before it is erased. That proves JSON keeps the
                    // design's own names in English output and doesn't translate them.
                    EXPECT_THAT(rest, HasSubstr(name));
                    // Searching again from the start after each erasure removes every occurrence.
                    // The loop ends because each pass shortens the string, so a listed name must
                    // not be empty.
                    for (std::size_t at; (at = rest.find(name)) != std::string::npos;) {
                        rest.erase(at, name.size());
                    }
                }
                // What remains must hold no Japanese. Comparing with an empty string makes a
                // failure print what japaneseIn returned.
                EXPECT_EQ(japaneseIn(rest), "");
            } else {
                EXPECT_EQ(japaneseIn(english), "");
            }
            // Japanese is the default, and what it has always been
            EXPECT_EQ(render(ja, format), render(summaryModel(f.summary), format));
            if (format != OutputFormat::Json) { // JSON's texts are its labels and reasons
                EXPECT_NE(render(ja, format), english);
            }
        }
        // Parsing first compares structure and values, not layout. The empty path stands for the
        // root.
        expectSameJson(Json::parse(renderJson(ja)), Json::parse(renderJson(en)), "");
        EXPECT_THAT(renderHtml(ja), HasSubstr("<html lang=\"ja\">"));
        EXPECT_THAT(renderHtml(en), HasSubstr("<html lang=\"en\">"));
    }
}

// The expected figures can be checked by hand from the first fixture. Its condition totals 45, 55,
// 67 and 80 give a sum of squares of 15939 / 5 - 247² / 20 = 137.35, shown as 137.4. Divided by 3
// that is 45.78, and 45.78 / 1.325 gives F = 34.55. Partial η² is 137.35 / (137.35 + 15.90) =
// .8962; generalized η² adds the subjects' 33.30 to the denominator and gives .7363.
TEST(BilingualOutput, EnglishFollowsApaWording) {
    // The temporary list of fixtures is destroyed at the end of this statement, so the model must
    // own its contents and not refer back to the Summary.
    const SummaryModel en = summaryModel(fixtures().front().summary, Language::English);
    const std::string text = renderText(en);
    // These strings include the padding between columns, so a change to a column's width or
    // rounding breaks them even when the wording stays the same.
    for (const char *line :
         {"5 subjects, 4 conditions\n", "Source         SS  df     MS      F       p\n",
          "Subjects    33.30   4  8.325\n", "Conditions  137.4   3  45.78  34.55  < .001\n",
          "Residual    15.90  12  1.325\n", "Mauchly's Test of Sphericity\n",
          "Greenhouse–Geisser  .5732  1.72   6.88  < .001\n",
          "Partial η²      .8962  [.7162, .9463]\n", "Generalized η²  .7363\n",
          "  p values are Holm- and Bonferroni-adjusted for 6 comparisons.\n"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
    EXPECT_THAT(renderHtml(en),
                HasSubstr("<p style=\"margin:0.3em 0;font-size:0.9em\"><i>Note.</i> "));
    EXPECT_THAT(renderCsv(en), HasSubstr("descriptives,Condition,Label,n,M,SD,SE,95% CI lower,"
                                         "95% CI upper"));
    // a count of one in the singular
    const SummaryModel one = summaryModel(fixtures()[1].summary, Language::English);
    EXPECT_EQ(one.lines.front(), "1 subject, 3 conditions");
}

// The level counts in the expected row, 5 + 4 + 7, add up to the design's 16 subjects. Treatment
// is listed as manipulated, while gender, declared as observed, is named in the note on η²G.
TEST(BilingualOutput, DesignTablesInEnglish) {
    const std::string text =
        renderText(summaryModel(designSummary("obk.long, gender observed"), Language::English));
    for (const char *line :
         {"Within-Subject Factors\n", "Between-Subject Factors\n", "Kind\n",
          "treatment                 3  control (5); A (4); B (7)  manipulated\n",
          "Groups (Combinations of Between-Subject Levels)\n",
          "  Residual SS  Residual df  Residual MS        F       p  df1 (GG)  df2 (GG)  p (GG)",
          "Descriptive Statistics by Cell\n",
          "  η²G counts the variation of the measured factors (gender) as individual "
          "differences.\n"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
    // the conditions' own factor by its English name where readers see it; JSON, a program's,
    // names it as the design does in either language
    const SummaryModel groups = summaryModel(groupsOnly(), Language::English);
    // Tables are found by id, and rows are then taken by position: in effects, index 1 is the
    // conditions' factor and index 2 its interaction with group. A different order of effects
    // would break these lines.
    EXPECT_EQ(groups.find("design_within")->rows[0].cells[0].text, "Condition");
    EXPECT_EQ(groups.find("effects")->rows[1].cells[0].text, "Condition");
    EXPECT_EQ(groups.find("effects")->rows[2].cells[0].text, "group × Condition");
    EXPECT_EQ(groups.find("effects")->sentences[1].subject, "Condition");
    const SummaryModel japanese = summaryModel(groupsOnly());
    EXPECT_EQ(japanese.find("effects")->rows[2].cells[0].text, "group × 条件");
    const Json json = Json::parse(renderJson(groups));
    EXPECT_EQ(json["design"]["within"][0]["name"], "条件");
    // JSON joins the factors of an interaction with a colon, where the tables for readers use ×.
    EXPECT_EQ(json["effects"][2]["effect"], "group:条件");
}

// Two opposite sets of choices, separate, Tukey and Greenhouse–Geisser against pooled, Bonferroni
// and Huynh–Feldt, bring out wording that no single run would show. Three treatment levels make 3
// * 2 / 2 = 3 comparisons per phase. A Šidák-adjusted column is expected as well although Tukey
// was chosen, so that choice doesn't govern every p-value in the output.
TEST(BilingualOutput, DesignFollowUpsAndMixedModelInEnglish) {
    const std::string text = renderText(summaryModel(
        designSummary("obk.long", followUpChoices(design::ErrorTerm::separate,
                                                  design::Adjustment::tukey,
                                                  ShownCorrection::GreenhouseGeisser)),
        Language::English));
    for (const char *line : {
             "Residual df (GG)",
             "df and p are Greenhouse–Geisser-corrected",
             "Estimated Marginal Means (treatment)\n",
             "Post Hoc Comparisons (treatment)\n",
             "Post Hoc Comparisons (treatment × phase: Pairs of treatment)\n",
             "phase  Pairs of treatment  Mean difference",
             "Tukey-adjusted p\n",
             "  p values are Tukey-adjusted for 3 comparisons within each level of “phase”.\n",
             "  Each comparison has its own error term",
             "Simple Effects\nFactor     Level of the other factor",
             "treatment  gender = M ",
             "Šidák-adjusted p",
             "Multivariate Tests\n",
             "Pillai's trace",
             "Wilks' Λ",
             "Hotelling–Lawley trace",
             "Roy's largest root",
         }) {
        EXPECT_THAT(text, HasSubstr(line));
    }
    const std::string pooled = renderText(summaryModel(
        designSummary("obk.long", followUpChoices(design::ErrorTerm::pooled,
                                                  design::Adjustment::bonferroni,
                                                  ShownCorrection::HuynhFeldt)),
        Language::English));
    for (const char *line : {"Residual df (HF)", "Bonferroni-adjusted p",
                             "The error term is the effect's", "Huynh–Feldt-corrected"}) {
        EXPECT_THAT(pooled, HasSubstr(line));
    }
    const std::string mixed =
        renderText(summaryModel(designMixedSummary("md_12.1, 15 % missing"), Language::English));
    for (const char *line :
         {"Variance Components (Mixed Model)\n", "Subject:angle", "Residual",
          "Tests of the Effects (Mixed Model)\n", "Estimated Marginal Means (Mixed Model)\n",
          "fitted by REML to the observed values only."}) {
        EXPECT_THAT(mixed, HasSubstr(line));
    }
    const std::string alone = renderText(
        summaryModel(designMixedWithoutCompleteSubjects(), Language::English));
    // A table that can't be computed keeps its title and shows the reason in place of its rows, so
    // the match spans both lines.
    EXPECT_THAT(alone, HasSubstr("Post Hoc Comparisons\n  Undefined: every subject has an "
                                 "empty cell"));
}

TEST(BilingualOutput, JsonSaysWhyANumberIsBeyondADouble) {
    // A double ends near 1.8e308, so these literals need a long double with a wider exponent
    // range. The subject totals 3, 4 and 3 (in units of 1e1000) give a sum of squares of 34 / 2 -
    // 100 / 6 = 1/3, about 3.3e1999: finite as an extended long double but not as a double.
    const Summary beyond =
        summarise(matrix({{1e1000L, 2e1000L}, {2e1000L, 2e1000L}, {0, 3e1000L}}), {"A", "B"});
    const Json en = Json::parse(renderJson(summaryModel(beyond, Language::English)));
    // JSON has no infinity, so the number becomes null and a sibling member with the suffix
    // _reason explains it. That suffix is also what expectSameJson looks for.
    EXPECT_TRUE(en["anova"]["subjects"]["ss"].is_null());
    EXPECT_EQ(en["anova"]["subjects"]["ss_reason"], "the value is beyond the range of a double");
}

// Each module keeps its own list of words, and a list is checked only if it is named here, so a
// new one needs its own line.
TEST(BilingualOutput, EveryWordOfTheAnalysisHasBothLanguages) {
    test_support::expectBothLanguages(words::kAllWords);
    test_support::expectBothLanguages(words::kAllDesignWords);
    test_support::expectBothLanguages(words::kAllFollowUpWords);
    test_support::expectBothLanguages(reasons::kAllWords);
    test_support::expectBothLanguages(design::texts::kAllWords);
    test_support::expectBothLanguages(mixed::texts::kAllWords);
    test_support::expectBothLanguages(power::words::kAllWords);
    test_support::expectBothLanguages(bayes::words::kAllWords);
    test_support::expectBothLanguages(failures::kAllWords);
    test_support::expectBothLanguages(design::group_pattern_words::kAllWords);
    test_support::expectBothLanguages(worksheet_design_words::kAllWords);
}

// The two failures use different exception types. In each block, ADD_FAILURE after the call
// catches the case where nothing is thrown, which would otherwise pass unnoticed.
TEST(BilingualOutput, TheAnalysisFailsInBothLanguages) {
    try {
        summarise(matrix({}), {});
        ADD_FAILURE() << "analysed";
    } catch (const AnalysisUnavailable &e) {
        EXPECT_EQ(e.message().en, "there are no subjects to analyse");
        // what() has room for a single text and gives the Japanese one, in keeping with the
        // default language; message() offers the English as well.
        EXPECT_STREQ(e.what(), "被験者がいないため分析できません");
    }
    try {
        // A single subject is accepted elsewhere, as the “one subject” fixture shows, so the level
        // of 1.5 is what gets this call rejected.
        summarise(matrix({{1, 2}}), {}, {}, 1.5L);
        ADD_FAILURE() << "analysed";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(messageIn(e, Language::English),
                  "the confidence level must be above 0 and below 1");
    }
}

} // namespace
} // namespace rmanova
