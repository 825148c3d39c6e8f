// The JSON that programs read: its long-standing shape, the members added to it, and its
// nulls.
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rmanova {
namespace {

// The third row has a blank in its first cell, so LeaveOutSubject drops that subject: five rows go
// in, four subjects are analysed and one is counted as excluded. The test of the shape below
// relies on these counts, with n = 4 and k = 3.
Summary sample() {
    // Labels in Shift-JIS: "ラベル" and one byte with no Shift-JIS meaning.
    const Worksheet sheet = test_support::makeSheet(
        {utf8ToShiftJis("ラベル").bytes, "B\xA0", "C"},
        {{"1", "2", "4"}, {"2", "3", "6"}, {"", "3", "5"}, {"0", "1", "3"}, {"3", "3", "3"}});
    return *summarise(sheet, {'.', BlankCells::LeaveOutSubject}).summary;
}

TEST(SummaryJson, HasTheDocumentedShapeInOrder) {
    const std::string text = summaryJson(sample());
    ASSERT_TRUE(text.ends_with("}\n"));
    // The first line break is also the last character, so the whole document stands on one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    // ordered_json keeps the members in the order of the text; plain nlohmann::json would sort
    // them by name, and the checks of the order below would compare the wrong thing.
    const auto j = nlohmann::ordered_json::parse(text);

    const auto keys = [](const nlohmann::ordered_json &object) {
        std::vector<std::string> out;
        for (const auto &item : object.items()) {
            out.push_back(item.key());
        }
        return out;
    };
    using ::testing::ElementsAre;
    EXPECT_THAT(keys(j), ElementsAre("subjects", "conditions", "excluded_subjects", "ci_level",
                                     "anova", "sphericity", "corrections", "effect_sizes",
                                     "descriptives", "pairwise", "friedman", "friedman_pairwise",
                                     "wilcoxon_pairwise", "multivariate", "contrasts"));
    EXPECT_EQ(j["ci_level"], 0.95);
    EXPECT_EQ(j["subjects"], 4);
    EXPECT_EQ(j["conditions"], 3);
    EXPECT_EQ(j["excluded_subjects"], 1);
    EXPECT_EQ(j["anova"]["subjects"].size(), 3U);
    EXPECT_EQ(j["anova"]["conditions"]["df"], 2);
    EXPECT_TRUE(j["anova"]["conditions"]["F"].is_number_float());
    EXPECT_TRUE(j["anova"]["conditions"]["p"].is_number_float());
    // For three conditions the df of the sphericity test are k(k − 1) / 2 − 1 = 3 − 1 = 2.
    EXPECT_EQ(j["sphericity"]["df"], 2);
    EXPECT_EQ(j["corrections"]["huynh_feldt"].size(), 4U);
    EXPECT_THAT(keys(j["effect_sizes"]),
                ElementsAre("partial_eta_squared", "partial_eta_squared_ci",
                            "generalized_eta_squared", "omega_squared"));
    EXPECT_EQ(j["effect_sizes"]["partial_eta_squared_ci"].size(), 2U);
    // j is const, and indexing a const array past its end is undefined, so the size is asserted
    // before the items are read.
    ASSERT_EQ(j["descriptives"].size(), 3U);
    EXPECT_EQ(j["descriptives"][0]["label"], "ラベル");
    EXPECT_EQ(j["descriptives"][1]["label"], "B\uFFFD");
    EXPECT_EQ(j["descriptives"][2]["condition"], 3);
    EXPECT_EQ(j["descriptives"][2]["ci95"].size(), 2U);
    ASSERT_EQ(j["pairwise"].size(), 3U);
    // Conditions are counted from 1, and the last of the three pairs is that of the second and
    // third.
    EXPECT_EQ(j["pairwise"][2]["a"], 2);
    EXPECT_EQ(j["pairwise"][2]["b"], 3);
    EXPECT_THAT(keys(j["pairwise"][0]),
                ElementsAre("a", "b", "mean_difference", "se", "t", "df", "p", "p_holm",
                            "p_bonferroni", "ci95", "cohens_dz", "cohens_dz_ci"));
    EXPECT_EQ(j["pairwise"][0]["cohens_dz_ci"].size(), 2U);

    EXPECT_THAT(keys(j["friedman"]),
                ElementsAre("chi2", "df", "p", "kendalls_w", "iman_davenport"));
    EXPECT_THAT(keys(j["friedman"]["iman_davenport"]), ElementsAre("F", "df1", "df2", "p"));
    EXPECT_EQ(j["friedman"]["df"], 2);
    // (k − 1)(n − 1) = 2 · 3 = 6.
    EXPECT_EQ(j["friedman"]["iman_davenport"]["df2"], 6);
    ASSERT_EQ(j["friedman_pairwise"].size(), 3U);
    EXPECT_THAT(keys(j["friedman_pairwise"][2]), ElementsAre("a", "b", "t", "df", "p", "p_holm"));
    EXPECT_EQ(j["friedman_pairwise"][2]["a"], 2);
    ASSERT_EQ(j["wilcoxon_pairwise"].size(), 3U);
    EXPECT_THAT(keys(j["wilcoxon_pairwise"][0]),
                ElementsAre("a", "b", "V", "p", "p_holm", "rank_biserial"));
    EXPECT_THAT(keys(j["multivariate"]),
                ElementsAre("T2", "F", "df1", "df2", "p", "pillai", "wilks"));
    // n − k + 1 = 4 − 3 + 1 = 2, with the excluded subject not counted.
    EXPECT_EQ(j["multivariate"]["df2"], 2);
    ASSERT_EQ(j["contrasts"].size(), 2U);
    EXPECT_THAT(keys(j["contrasts"][1]),
                ElementsAre("degree", "estimate", "F", "df1", "df2", "p", "partial_eta_squared"));
    EXPECT_EQ(j["contrasts"][1]["degree"], 2);

    // Numbers read back as the same doubles.
    const Summary s = sample();
    // The model holds long double and JSON a double, so the cast value is what must come back
    // exactly; that needs enough digits in the text.
    EXPECT_EQ(j["anova"]["conditions"]["F"].get<double>(), static_cast<double>(*s.anova.F.value));
    EXPECT_EQ(j["pairwise"][1]["p_holm"].get<double>(),
              static_cast<double>(*s.pairwise[1].pHolm.value));
}

TEST(SummaryJson, WritesNullForWhatIsNotDefined) {
    // One subject leaves (k − 1)(n − 1) = 0 df for the residual, so what is divided by the
    // residual mean square is undefined, while means and ranks still exist.
    const auto j = nlohmann::ordered_json::parse(summaryJson(summarise([] {
        DataMatrix m;
        m.n = 1;
        m.k = 3;
        m.values = {1, 2, 4};
        return m;
    }())));
    EXPECT_TRUE(j["anova"]["residual"]["ms"].is_null());
    EXPECT_TRUE(j["anova"]["conditions"]["F"].is_null());
    EXPECT_TRUE(j["sphericity"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["sd"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["ci95"][0].is_null());
    EXPECT_EQ(j["descriptives"][0]["mean"], 1.0);
    EXPECT_TRUE(j["pairwise"][0]["p_holm"].is_null());
    // n − 1 = 0 is itself a defined number and is written, unlike the p value of the same row.
    EXPECT_EQ(j["pairwise"][0]["df"], 0);
    EXPECT_TRUE(j["pairwise"][0]["cohens_dz_ci"][1].is_null());
    // The ranks 1, 2, 3 give 12 / (1 · 3 · 4) · (1 + 4 + 9) − 3 · 1 · 4 = 14 − 12 = 2. Iman and
    // Davenport's F would then be 0 / 0, as n(k − 1) − χ² = 2 − 2.
    EXPECT_EQ(j["friedman"]["chi2"], 2.0); // one subject still has ranks
    EXPECT_TRUE(j["friedman"]["iman_davenport"]["F"].is_null());
    // Tables that cannot be given, and tables none of whose values is defined (neither
    // epsilon exists; every effect size needs a residual).
    for (const auto &[table, reason] :
         {std::pair{"multivariate", "被験者が 1 人"}, std::pair{"contrasts", "被験者が 1 人"},
          std::pair{"corrections", "被験者数が条件数以下で共分散行列が特異"},
          std::pair{"effect_sizes", "自由度が 0"}}) {
        EXPECT_TRUE(j[table].is_null()) << table;
        EXPECT_EQ(j[std::string(table) + "_reason"], reason) << table;
    }
}

// Every null is followed by "<name>_reason": the reason of the value that is not defined, of
// the interval with an end that is not, or of a value the model has beyond a double's range.
TEST(SummaryJson, SaysWhyEachValueIsNull) {
    const auto oneSubject = nlohmann::ordered_json::parse(summaryJson(summarise([] {
        DataMatrix m;
        m.n = 1;
        m.k = 3;
        m.values = {1, 2, 4};
        return m;
    }())));
    // These values are finite only where long double has a wider range than double, whose largest
    // value is about 1.8e308. The sums of squares, near 1e2000, still fit the extended type, so
    // the model has the values and only JSON cannot hold them.
    const auto beyond = nlohmann::ordered_json::parse(summaryJson(summarise([] {
        DataMatrix m;
        m.n = 3;
        m.k = 2;
        m.values = {1e1000L, 2e1000L, 2e1000L, 2e1000L, 0, 3e1000L};
        return m;
    }())));
    // Three subjects in four conditions leave n − k + 1 = 0 df for the multivariate test, while a
    // contrast needs only the n − 1 = 2 df of its own scores.
    const auto fewSubjects = nlohmann::ordered_json::parse(summaryJson(summarise([] {
        DataMatrix m;
        m.n = 3;
        m.k = 4;
        m.values = {1, 2, 4, 3, 2, 5, 4, 8, 4, 5, 7, 6};
        return m;
    }())));
    // summary points at one of the three documents parsed above, which stay alive for the whole
    // test.
    struct Case {
        const nlohmann::ordered_json *summary;
        const char *pointer; // of the null, its reason beside it
        const char *reason;
    };
    const Case cases[] = {
        {&oneSubject, "/anova/residual/ms", "自由度が 0"},
        {&oneSubject, "/anova/conditions/p", "F 値が定義されない"},
        {&oneSubject, "/descriptives/0/sd", "被験者が 1 人"},
        {&oneSubject, "/descriptives/2/ci95", "被験者が 1 人"},
        {&oneSubject, "/pairwise/0/p_holm", "p 値が定義されない"},
        {&oneSubject, "/pairwise/1/cohens_dz_ci", "被験者が 1 人"},
        {&oneSubject, "/friedman/iman_davenport/F", "被験者が 1 人"},
        {&oneSubject, "/friedman_pairwise/2/t", "被験者が 1 人"},
        {&beyond, "/anova/subjects/ss", "値が倍精度の範囲を超える"},
        {&beyond, "/descriptives/1/mean", "値が倍精度の範囲を超える"},
        {&beyond, "/pairwise/0/mean_difference", "値が倍精度の範囲を超える"},
        {&fewSubjects, "/multivariate", "被験者数が条件数より少ない"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pointer);
        const nlohmann::ordered_json::json_pointer at(c.pointer);
        const auto &value = c.summary->at(at);
        // A scalar is null itself; an interval can stay an array with nulls inside, so its first
        // end is looked at instead.
        EXPECT_TRUE(value.is_null() || (value.is_array() && value[0].is_null())) << value;
        // The reason is a sibling of the null: for /descriptives/2/ci95 the parent is
        // /descriptives/2 and the member ci95_reason. at() throws when it is absent, which also
        // fails the test.
        EXPECT_EQ(c.summary->at(at.parent_pointer()).at(at.back() + "_reason"), c.reason);
    }
    // A value that is there has no reason beside it.
    EXPECT_FALSE(oneSubject["descriptives"][0].contains("mean_reason"));
    EXPECT_FALSE(fewSubjects["effect_sizes"].contains("omega_squared_reason"));
    EXPECT_TRUE(fewSubjects["contrasts"].is_array()); // the contrasts still have their tests
}

TEST(SummaryOutput, SayWhyThePairwiseTableIsLeftOut) {
    DataMatrix m;
    m.n = 2;
    // One more than the 100 conditions up to which pairs are compared; the pairs would be 101 ·
    // 100 / 2 = 5050.
    m.k = 101;
    for (int v = 0; v < 2 * 101; ++v) {
        m.values.push_back(v * v % 17);
    }
    const Summary s = summarise(m);
    const auto j = nlohmann::ordered_json::parse(summaryJson(s));
    for (const char *pairs : {"pairwise", "friedman_pairwise", "wilcoxon_pairwise"}) {
        SCOPED_TRACE(pairs);
        EXPECT_TRUE(j[pairs].is_null());
        EXPECT_EQ(j[std::string(pairs) + "_reason"],
                  "条件が多すぎるため多重比較を省略 (100 条件まで)");
    }
    EXPECT_TRUE(j["friedman"]["chi2"].is_number()); // needs no pairs
    EXPECT_TRUE(j["multivariate"].is_null());       // two subjects for 101 conditions
    EXPECT_EQ(j["multivariate_reason"], "被験者数が条件数より少ない");
    // One contrast per degree from 1 to k − 1; this table grows with k and not with its square,
    // and is given in full.
    EXPECT_EQ(j["contrasts"].size(), 100U);
    EXPECT_THAT(summaryText(s),
                ::testing::HasSubstr("未定義: 条件が多すぎるため多重比較を省略 (100 条件まで)\n"));
    // with the table there, there is no reason member
    EXPECT_FALSE(nlohmann::ordered_json::parse(summaryJson(sample())).contains("pairwise_reason"));
}

} // namespace
} // namespace rmanova
