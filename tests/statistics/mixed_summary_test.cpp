// The mixed model in the summary: blank cells read as missing values, the model's tables
// beside those of the subjects without a blank cell, their words and sentences, and the
// "mixed_model" member of the JSON.
#include "statistics/mixed/mixed_model.h"
#include "statistics/mixed_reference.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/results_sentences.h"
#include "statistics/tables/summary_model.h"
#include "support/expect_throw.h"
#include "support/matrix.h"
#include "worksheet/sheet_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::matrixOf;
using test_support::MixedReference;
using test_support::mixedReference;
using ::testing::ElementsAre;
using Json = nlohmann::ordered_json;

// The same data is followed through three stages: summariseWithMixedModel computes the numbers,
// summaryModel lays them out as tables and sentences, and renderJson writes them out. The mixed
// model uses every subject with a value while the other tables use complete subjects only, so a
// listwise summary built through withoutMissing serves as the yardstick for the latter. Small
// hand-written matrices cover the cases where one side or both have nothing to compute. The
// remaining tests enter through a worksheet, through the progress and cancel callbacks, or call
// the sentence builders directly.
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

using test_support::matrix;

// The subjects of `x` without a missing value, as the listwise option reads them.
DataMatrix withoutMissing(const DataMatrix &x) {
    // Subjects and conditions are indexed from 1. The subject count is built up from the default
    // of m.n, which therefore has to be 0.
    DataMatrix m;
    m.k = x.k;
    for (std::int32_t i = 1; i <= x.n; ++i) {
        // The whole row is scanned before anything is copied, because a blank in the last column
        // would otherwise leave half a subject in the values.
        bool complete = true;
        for (std::int32_t j = 1; j <= x.k; ++j) {
            complete = complete && !std::isnan(x(i, j));
        }
        // With `complete` false the loop ends before its first pass, so an incomplete subject adds
        // no values.
        for (std::int32_t j = 1; complete && j <= x.k; ++j) {
            m.values.push_back(x(i, j));
        }
        // Counted by the same condition as the copy, which keeps the number of values equal to n *
        // k.
        m.n += complete ? 1 : 0;
    }
    return m;
}

// Keeps the order of the tables, so an ElementsAre on the result checks their order as well as
// their presence.
std::vector<std::string> ids(const SummaryModel &m) {
    std::vector<std::string> out;
    for (const Table &t : m.tables) {
        out.push_back(t.id);
    }
    return out;
}

// ordered_json keeps members in the order of the text, so these lists pin the order in which the
// JSON is written; the plain json type would sort them by name.
std::vector<std::string> keys(const Json &j) {
    std::vector<std::string> out;
    for (const auto &item : j.items()) {
        out.push_back(item.key());
    }
    return out;
}

// One label for each of the three conditions of obk_single_and_empty.
const std::vector<std::string> kLabels{"A", "B", "C"};

TEST(SummaryWithMixedModel, GivesTheModelFirstAndTheRestOfTheCompleteSubjects) {
    // 18 subjects: 11 complete, 5 with some values, 2 without any.
    const DataMatrix x = matrixOf(mixedReference("obk_single_and_empty"));
    const Summary s = summariseWithMixedModel(x, kLabels);
    const Summary listwise = summarise(withoutMissing(x), kLabels);
    // An ASSERT, since the lines below dereference the optional model.
    ASSERT_TRUE(s.mixedModel);
    // Exact equality holds because both sides run the same fit on the same cells. It would break
    // if the summary handed the model the complete subjects only.
    EXPECT_EQ(s.mixedModel->test.kenwardRoger.F.value, fitMixedModel(x).test.kenwardRoger.F.value);
    EXPECT_EQ(s.subjects, 11);
    // The 5 partly filled and the 2 empty subjects both count as excluded here, although the model
    // still uses the 5.
    EXPECT_EQ(s.excludedSubjects, 7);
    EXPECT_EQ(s.anova.F.value, listwise.anova.F.value);
    // Index 2 is the pair B and C; the pairs run 1-2, 1-3, 2-3.
    EXPECT_EQ(s.pairwise[2].pHolm.value, listwise.pairwise[2].pHolm.value);
    EXPECT_EQ(s.completeSubjectsReason, "");

    const SummaryModel m = summaryModel(s);
    EXPECT_THAT(ids(m), ElementsAre("mixed_model", "mixed_test", "mixed_means", "mixed_pairwise",
                                    "anova", "sphericity", "corrections", "effect_sizes",
                                    "descriptives", "pairwise", "friedman", "friedman_pairwise",
                                    "wilcoxon_pairwise", "multivariate", "contrasts"));
    // The counts fit together: 18 - 2 = 16 subjects with a value, and of their 40 values 11 * 3 =
    // 33 belong to complete subjects and 7 to the five partly filled ones.
    EXPECT_THAT(m.lines, ElementsAre("被験者 11 人、条件数 3", "空欄のため除外した被験者 7 人",
                                     "混合モデル: 被験者 16 人の値 40 個 (空欄のある被験者を含む)",
                                     "値が 1 つもない被験者 2 人",
                                     "混合モデル以外の表は空欄のない被験者 11 人で計算"));
    // Every table but the model's own is the listwise summary's, cell for cell.
    const SummaryModel expected = summaryModel(listwise);
    // The loop runs over the listwise tables, so the four mixed ones are left out of the
    // comparison. Only `value` is compared, not the text of a cell.
    for (const Table &t : expected.tables) {
        SCOPED_TRACE(t.id);
        const Table *same = m.find(t.id);
        // find gives a pointer, so a table that is not there must stop the test before it is
        // dereferenced.
        ASSERT_TRUE(same);
        ASSERT_EQ(same->rows.size(), t.rows.size());
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                EXPECT_EQ(same->rows[r].cells[c].value, t.rows[r].cells[c].value);
            }
        }
    }

    const Table &test = *m.find("mixed_test");
    // Both forms of the test are reported, Kenward–Roger first. They differ in F as well as in the
    // denominator degrees of freedom.
    ASSERT_EQ(test.sentences.size(), 2U);
    EXPECT_EQ(test.sentences[0].subject, "条件 (混合モデル)");
    EXPECT_EQ(test.sentences[0].text.plain(), "F(2, 23.27) = 13.63, p < .001 (Kenward–Roger)");
    EXPECT_EQ(test.sentences[1].text.plain(), "F(2, 23.53) = 13.79, p < .001 (Satterthwaite)");
    const Table &pairs = *m.find("mixed_pairwise");
    ASSERT_EQ(pairs.sentences.size(), 3U);
    EXPECT_EQ(pairs.sentences[1].subject, "A vs C");
    EXPECT_EQ(pairs.sentences[1].text.plain(), "t(23.43) = 5.17, p < .001 (Holm)");
    // The ids carry condition numbers counted from 1, not labels, so the third row is 2 and 3 for
    // B and C.
    EXPECT_EQ(pairs.rows[2].ids,
              (std::vector<std::pair<std::string, std::int64_t>>{{"a", 2}, {"b", 3}}));
    EXPECT_EQ(m.find("mixed_means")->rows[1].cells[1].text, "B");
    EXPECT_EQ(m.find("mixed_model")->rows[0].cells[8].text, "いいえ");

    // Without the option, nothing of the model.
    EXPECT_EQ(ids(expected).size(), 11U);
    // Without the option the member is left out entirely, which differs from the null used for a
    // result that could not be computed.
    EXPECT_FALSE(Json::parse(renderJson(expected)).contains("mixed_model"));
}

TEST(SummaryWithMixedModel, JsonHasTheModelInOneMember) {
    const MixedReference &r = mixedReference("obk_single_and_empty");
    const Summary s = summariseWithMixedModel(matrixOf(r), kLabels);
    const Json j = Json::parse(renderJson(summaryModel(s)));
    EXPECT_THAT(keys(j),
                ElementsAre("subjects", "conditions", "excluded_subjects", "ci_level",
                            "mixed_model", "anova", "sphericity", "corrections", "effect_sizes",
                            "descriptives", "pairwise", "friedman", "friedman_pairwise",
                            "wilcoxon_pairwise", "multivariate", "contrasts"));
    const Json &model = j["mixed_model"];
    EXPECT_THAT(keys(model),
                ElementsAre("method", "observed_cells", "subjects_used", "subjects_without_data",
                            "subject_variance", "residual_variance", "icc", "log_likelihood",
                            "singular", "test", "means", "pairwise"));
    EXPECT_EQ(model["method"], "REML");
    EXPECT_EQ(model["observed_cells"], 40);
    EXPECT_EQ(model["subjects_used"], 16);
    EXPECT_EQ(model["subjects_without_data"], 2);
    EXPECT_EQ(model["singular"], false);
    // The long double is narrowed before the comparison. Exact equality then requires the JSON
    // text to carry enough digits to read back as the same double.
    EXPECT_EQ(model["subject_variance"].get<double>(),
              static_cast<double>(*s.mixedModel->subjectVariance.value));
    EXPECT_THAT(keys(model["test"]),
                ElementsAre("F", "df1", "df2_satterthwaite", "p_satterthwaite", "F_kenward_roger",
                            "df2_kenward_roger", "p_kenward_roger"));
    EXPECT_EQ(model["test"]["df1"], 2);
    // The plain "F" key holds the Satterthwaite value; the Kenward–Roger F has a key of its own
    // because the two are not the same number.
    EXPECT_EQ(model["test"]["F"].get<double>(),
              static_cast<double>(*s.mixedModel->test.satterthwaite.F.value));
    EXPECT_EQ(model["test"]["F_kenward_roger"].get<double>(),
              static_cast<double>(*s.mixedModel->test.kenwardRoger.F.value));
    ASSERT_EQ(model["means"].size(), 3U);
    EXPECT_THAT(keys(model["means"][0]),
                ElementsAre("condition", "label", "mean", "se", "df", "ci95"));
    EXPECT_EQ(model["means"][2]["label"], "C");
    ASSERT_EQ(model["pairwise"].size(), 3U);
    EXPECT_THAT(keys(model["pairwise"][0]),
                ElementsAre("a", "b", "difference", "se", "t", "df", "p", "p_holm"));
    // The top-level counts describe the complete subjects, 11 of 18, while the model's own 16
    // stands inside its member.
    EXPECT_EQ(j["subjects"], 11);
    EXPECT_EQ(j["excluded_subjects"], 7);
}

TEST(SummaryWithMixedModel, ASingularFitSaysSo) {
    const Summary s = summariseWithMixedModel(matrixOf(mixedReference("singular_missing")));
    // Guards the premise: the words checked below only apply if this data really drives the
    // subject variance to 0.
    ASSERT_TRUE(s.mixedModel->singular);
    const SummaryModel m = summaryModel(s);
    const Table &fit = *m.find("mixed_model");
    EXPECT_EQ(fit.rows[0].cells[8].text, "はい");
    EXPECT_EQ(fit.rows[0].cells[4].text, "0"); // the subject variance
    // The note on singularity has to be the last one of the table, since only the back is looked
    // at.
    EXPECT_EQ(fit.notes.back().plain(),
              "特異な当てはめ: 被験者の分散の推定値が 0 で、被験者の効果は残差と区別できない。"
              "結果はこの当てはめのもの (被験者と残差の誤差をまとめた検定)");
    const Json j = Json::parse(renderJson(m));
    EXPECT_EQ(j["mixed_model"]["singular"], true);
    // Exactly 0, because the subject variance in the numerator is 0.
    EXPECT_EQ(j["mixed_model"]["icc"], 0.0);
    // A singular fit is still a result, so its p value is a number and not null.
    EXPECT_TRUE(j["mixed_model"]["test"]["p_kenward_roger"].is_number());
}

TEST(SummaryWithMixedModel, WithoutACompleteSubjectTheOtherTablesSayWhy) {
    // Every subject misses one condition: the model has 8 values, the ANOVA none.
    const Summary s = summariseWithMixedModel(
        matrix({{kMissing, 2, 3}, {4, kMissing, 6}, {7, 8, kMissing}, {1, kMissing, 2}}));
    // Four subjects with three cells each and one blank per subject leave 12 - 4 = 8 values for
    // the model and no row for the ANOVA.
    EXPECT_EQ(s.subjects, 0);
    EXPECT_EQ(s.excludedSubjects, 4);
    EXPECT_EQ(s.completeSubjectsReason, "空欄のない被験者がいない");
    const SummaryModel m = summaryModel(s);
    // The count is the same as with complete subjects: a table without results stays in the list
    // and carries its reason.
    ASSERT_EQ(m.tables.size(), 15U);
    EXPECT_TRUE(m.find("mixed_test")->rows[0].cells[0].value);
    for (const char *id :
         {"anova", "sphericity", "corrections", "effect_sizes", "descriptives", "pairwise",
          "friedman", "friedman_pairwise", "wilcoxon_pairwise", "multivariate", "contrasts"}) {
        SCOPED_TRACE(id);
        const Table &t = *m.find(id);
        EXPECT_EQ(t.absentReason, "空欄のない被験者がいない");
        EXPECT_TRUE(t.rows.empty());
        EXPECT_TRUE(t.sentences.empty());
        EXPECT_FALSE(t.columns.empty()); // the CSV still names them
    }
    const Json j = Json::parse(renderJson(m));
    // A table that could not be computed becomes null, with its reason in a neighbouring member
    // that adds "_reason" to the name.
    EXPECT_TRUE(j["anova"].is_null());
    EXPECT_EQ(j["anova_reason"], "空欄のない被験者がいない");
    EXPECT_EQ(j["mixed_model"]["observed_cells"], 8);
}

TEST(SummaryWithMixedModel, AModelWithNothingToEstimateSaysWhyInItsPlace) {
    // One condition: the ANOVA of the two complete subjects exists, the model's test does not.
    const SummaryModel m = summaryModel(summariseWithMixedModel(matrix({{1}, {kMissing}, {3}})));
    const Table &fit = *m.find("mixed_model");
    // The count of observed values is known without a fit, so this cell is filled while the
    // estimates beside it give a reason.
    EXPECT_EQ(fit.rows[0].cells[1].text, "2");
    EXPECT_EQ(fit.rows[0].cells[4].reason, "条件が 1 つ");
    EXPECT_EQ(fit.rows[0].cells[8].text, "未定義"); // not fitted: neither singular nor not
    for (const char *id : {"mixed_test", "mixed_means", "mixed_pairwise"}) {
        EXPECT_EQ(m.find(id)->absentReason, "条件が 1 つ") << id;
    }
    EXPECT_FALSE(m.find("anova")->absent());
    const Json j = Json::parse(renderJson(m));
    EXPECT_TRUE(j["mixed_model"]["singular"].is_null());
    EXPECT_TRUE(j["mixed_model"]["subject_variance"].is_null());
    EXPECT_TRUE(j["mixed_model"]["test"].is_null());
    EXPECT_EQ(j["mixed_model"]["test_reason"], "条件が 1 つ");
    EXPECT_EQ(j["mixed_model"]["means_reason"], "条件が 1 つ");
}

TEST(SummaryWithMixedModel, NothingToAnalyseIsRefused) {
    // Subjects who are all blank and a matrix without subjects are separate cases with separate
    // messages. The second still has three conditions, so the message has to come from the subject
    // count.
    EXPECT_THROW_MSG(summariseWithMixedModel(matrix({{kMissing, kMissing}, {kMissing, kMissing}})),
                     AnalysisUnavailable, "値のある被験者がいないため分析できません");
    EXPECT_THROW_MSG(summariseWithMixedModel(DataMatrix{0, 3, {}}), AnalysisUnavailable,
                     "被験者がいないため分析できません");
}

TEST(SummaryWithMixedModel, TheWorksheetsBlankCellsAreMissingValuesAndNothingElse) {
    SummaryOptions options;
    options.blanks = BlankCells::Missing;
    // Both the empty string and the cell of two spaces count as blank, which leaves 8 - 2 = 6
    // observed values and takes subjects 2 and 3 out of the complete ones.
    const Worksheet sheet =
        test_support::makeSheet({"A", "B"}, {{"1", "2"}, {"", "4"}, {"3", "  "}, {"2", "2.5"}});
    const SummaryReading reading = summarise(sheet, options);
    ASSERT_TRUE(reading.summary);
    EXPECT_EQ(reading.summary->mixedModel->observedCells, 6);
    EXPECT_EQ(reading.summary->subjects, 2);
    EXPECT_EQ(reading.summary->excludedSubjects, 2);
    EXPECT_THAT(reading.summary->labels, ElementsAre("A", "B"));
    // Every subject's numbers, a NaN for each blank.
    ASSERT_EQ(reading.data.n, 4);
    EXPECT_TRUE(std::isnan(reading.data(2, 1)));
    EXPECT_TRUE(std::isnan(reading.data(3, 2)));
    // Exact comparison is possible because 2.5 has an exact binary form.
    EXPECT_EQ(reading.data(4, 2), 2.5L);
    // Beside them the subjects without a blank, whom the other tables are of.
    const DataMatrix &complete = reading.completeSubjects();
    ASSERT_EQ(complete.n, 2);
    EXPECT_EQ(std::vector<long double>(complete.values.begin(), complete.values.end()),
              (std::vector<long double>{1, 2, 2, 2.5L}));
    // Without a blank cell they are the numbers read themselves, not a copy.
    const SummaryReading whole =
        summarise(test_support::makeSheet({"A", "B"}, {{"1", "2"}, {"3", "5"}}), options);
    // The separate matrix exists only when a blank was found. The next check compares addresses,
    // since equal contents would not show that no copy was made.
    EXPECT_FALSE(whole.withoutBlanks);
    EXPECT_EQ(&whole.completeSubjects(), &whole.data);

    // Text that is not a number is not missing: the first such cell, as without the option.
    const SummaryReading failed = summarise(
        test_support::makeSheet({"A", "B"}, {{"1", ""}, {"x", "4"}, {"3", "5"}}), options);
    EXPECT_FALSE(failed.summary);
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->subject, 2);
    EXPECT_EQ(failed.failure->text, "x");
}

TEST(MixedModelSummary, ACancelReachesTheFitInsideItsPassesAndTheProgressMoves) {
    // 20,000 subjects x 5 conditions, every seventh cell blank.
    DataMatrix x;
    // The size gives the fit enough work to report progress many times and to be stopped partway.
    x.n = 20'000;
    x.k = 5;
    // Blanks lie 7 cells apart and a subject has 5 cells, so no subject has more than one. Since 5
    // and 7 share no factor, the blanks fall in every condition. That makes 14,286 subjects with a
    // blank and leaves 5,714 complete. The other values lie between 0 and 25.
    for (std::int32_t i = 0; i < x.n * x.k; ++i) {
        x.values.push_back(i % 7 == 3 ? kMissing : static_cast<long double>((i * 37) % 101) / 4);
    }
    SummaryOptions options;
    options.blanks = BlankCells::Missing;
    std::vector<double> shares;
    bool cancel = false;
    double cancelFrom = 2; // never
    // The lambdas capture by reference, so the same options serve both runs and only cancelFrom
    // changes in between.
    options.cancelled = [&] { return cancel; };
    options.progress = [&](double done) {
        // The share is recorded before the flag is set, so the last entry of a cancelled run is at
        // or after the share that triggered it. Once set, the flag stays set.
        shares.push_back(done);
        cancel = cancel || done >= cancelFrom;
        return true;
    };
    const SummaryReading whole = summarise(SummaryInput{x, {}, 0, {}, {}}, options);
    ASSERT_TRUE(whole.summary);
    EXPECT_EQ(whole.summary->mixedModel->test.satterthwaite.F.value,
              fitMixedModel(x).test.satterthwaite.F.value);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // Counts the reports in the first 70 percent, so a fit that jumps ahead in a few large steps
    // would not pass.
    EXPECT_GE(std::count_if(shares.begin(), shares.end(), [](double s) { return s < 0.7; }), 100);
    EXPECT_EQ(shares.back(), 1.0);

    // `cancel` needs no reset: the first run never reached a share of 2, so it is still false.
    shares.clear();
    cancelFrom = 0.4; // within the fit's part of the analysis
    EXPECT_THROW(summarise(SummaryInput{x, {}, 0, {}, {}}, options), Cancelled);
    ASSERT_FALSE(shares.empty());
    // The flag is raised at a share of 0.4 or later, which leaves less than 0.05 of further
    // progress before the exception.
    EXPECT_LT(shares.back(), 0.45); // the fit stopped at once
}

// The forms a paper uses, from hand-set numbers.
TEST(ResultsSentences, FollowTheApaFormsForTheMixedModel) {
    // The values stand in the order F, df2, p. The numerator degrees of freedom are not part of
    // the struct and come in as the second argument.
    DenominatorTest test{Value::of(13.6290L), Value::of(23.2687L), Value::of(0.00012L)};
    EXPECT_EQ(mixedTestSentence(test, 2, "Kenward–Roger")->plain(),
              "F(2, 23.27) = 13.63, p < .001 (Kenward–Roger)");
    // A p of at least .001 is written out with three decimals and no leading zero, so 0.0123
    // becomes .012.
    test.p = Value::of(0.0123L);
    // Whole degrees of freedom lose their decimals: 30, not 30.00.
    test.df2 = Value::of(30.0L);
    EXPECT_EQ(mixedTestSentence(test, 2, "Satterthwaite")->plain(),
              "F(2, 30) = 13.63, p = .012 (Satterthwaite)");
    // One undefined part is enough for no sentence at all, even though F and p are still set.
    test.df2 = Value::undefined("分母の自由度を求められない");
    EXPECT_FALSE(mixedTestSentence(test, 2, "Satterthwaite"));

    // Only t, df and pHolm are set here, as these are what the sentence is made of; the sign of t
    // is kept.
    MeanDifference d;
    d.t = Value::of(-1.7812L);
    d.df = Value::of(22.9847L);
    d.pHolm = Value::of(0.0881L);
    EXPECT_EQ(mixedPairSentence(d)->plain(), "t(22.98) = -1.78, p = .088 (Holm)");
    d.pHolm = Value::undefined("p 値が定義されない");
    EXPECT_FALSE(mixedPairSentence(d));
}

} // namespace
} // namespace rmanova
