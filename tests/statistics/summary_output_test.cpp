// The summary as text and as JSON, and p-values as researchers write them.
#include "statistics/statistics.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rmanova {
namespace {

TEST(FormatP, WritesThreeDecimalsWithoutTheLeadingZero) {
    EXPECT_EQ(formatP(0.0234L), ".023");
    EXPECT_EQ(formatP(0.0005L), "< .001");
    EXPECT_EQ(formatP(0.00099999L), "< .001");
    EXPECT_EQ(formatP(0.001L), ".001");
    EXPECT_EQ(formatP(0.0L), "< .001");
    EXPECT_EQ(formatP(0.5L), ".500");
    EXPECT_EQ(formatP(0.99971L), "1.000");
    EXPECT_EQ(formatP(1.0L), "1.000");
}

Summary sample() {
    // Labels in Shift-JIS: "ラベル" and one byte with no Shift-JIS meaning.
    const Worksheet sheet = test_support::makeSheet(
        {utf8ToShiftJis("ラベル").bytes, "B\xA0", "C"},
        {{"1", "2", "4"}, {"2", "3", "6"}, {"", "3", "5"}, {"0", "1", "3"}, {"3", "3", "3"}});
    return *summarise(sheet, {'.', true}).summary;
}

TEST(SummaryJson, HasTheDocumentedShapeInOrder) {
    const std::string text = summaryJson(sample());
    ASSERT_TRUE(text.ends_with("}\n"));
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    const auto j = nlohmann::ordered_json::parse(text);

    std::vector<std::string> keys;
    for (const auto &item : j.items()) {
        keys.push_back(item.key());
    }
    EXPECT_THAT(keys, ::testing::ElementsAre("subjects", "conditions", "excluded_subjects", "anova",
                                             "sphericity", "corrections", "effect_sizes",
                                             "descriptives", "pairwise"));
    EXPECT_EQ(j["subjects"], 4);
    EXPECT_EQ(j["conditions"], 3);
    EXPECT_EQ(j["excluded_subjects"], 1);
    EXPECT_EQ(j["anova"]["subjects"].size(), 3U);
    EXPECT_EQ(j["anova"]["conditions"]["df"], 2);
    EXPECT_TRUE(j["anova"]["conditions"]["F"].is_number_float());
    EXPECT_TRUE(j["anova"]["conditions"]["p"].is_number_float());
    EXPECT_EQ(j["sphericity"]["df"], 2);
    EXPECT_EQ(j["corrections"]["huynh_feldt"].size(), 4U);
    EXPECT_EQ(j["effect_sizes"].size(), 2U);
    ASSERT_EQ(j["descriptives"].size(), 3U);
    EXPECT_EQ(j["descriptives"][0]["label"], "ラベル");
    EXPECT_EQ(j["descriptives"][1]["label"], "B\uFFFD");
    EXPECT_EQ(j["descriptives"][2]["condition"], 3);
    EXPECT_EQ(j["descriptives"][2]["ci95"].size(), 2U);
    ASSERT_EQ(j["pairwise"].size(), 3U);
    EXPECT_EQ(j["pairwise"][2]["a"], 2);
    EXPECT_EQ(j["pairwise"][2]["b"], 3);
    EXPECT_EQ(j["pairwise"][0].size(), 11U);

    // Numbers read back as the same doubles.
    const Summary s = sample();
    EXPECT_EQ(j["anova"]["conditions"]["F"].get<double>(), static_cast<double>(*s.anova.F.value));
    EXPECT_EQ(j["pairwise"][1]["p_holm"].get<double>(),
              static_cast<double>(*s.pairwise[1].pHolm.value));
}

TEST(SummaryJson, WritesNullForWhatIsNotDefined) {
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
    EXPECT_TRUE(j["corrections"]["greenhouse_geisser"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["sd"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["ci95"][0].is_null());
    EXPECT_EQ(j["descriptives"][0]["mean"], 1.0);
    EXPECT_TRUE(j["pairwise"][0]["p_holm"].is_null());
    EXPECT_EQ(j["pairwise"][0]["df"], 0);
}

TEST(SummaryOutput, SayWhyThePairwiseTableIsLeftOut) {
    DataMatrix m;
    m.n = 2;
    m.k = 101;
    for (int v = 0; v < 2 * 101; ++v) {
        m.values.push_back(v * v % 17);
    }
    const Summary s = summarise(m);
    const auto j = nlohmann::ordered_json::parse(summaryJson(s));
    EXPECT_TRUE(j["pairwise"].is_null());
    EXPECT_EQ(j["pairwise_reason"], "条件が多すぎるため対比較を省略 (100 条件まで)");
    EXPECT_THAT(summaryText(s), ::testing::EndsWith("\n対比較 (対応のある t 検定)\n"
                                                    "  未定義: 条件が多すぎるため対比較を省略 "
                                                    "(100 条件まで)\n"));
    // with the table there, there is no reason member
    EXPECT_FALSE(nlohmann::ordered_json::parse(summaryJson(sample())).contains("pairwise_reason"));
}

TEST(SummaryText, IsAnAlignedJapaneseTable) {
    DataMatrix m;
    m.n = 2;
    m.k = 2;
    m.values = {1, 2, 3, 5};
    const std::string text = summaryText(summarise(m, {utf8ToShiftJis("前").bytes, "after"}));
    EXPECT_EQ(text, "反復測定分散分析\n"
                    "被験者 2 人、条件 2 つ\n"
                    "\n"
                    "分散分析表\n"
                    "要因      平方和  自由度  平均平方  F     p\n"
                    "被験者間    6.25       1      6.25\n"
                    "条件        2.25       1      2.25  9  .205\n"
                    "残差        0.25       1      0.25\n"
                    "\n"
                    "球面性の検定 (Mauchly)\n"
                    "  未定義: 条件が 2 つでは球面性は常に成り立つ\n"
                    "\n"
                    "自由度の補正\n"
                    "補正                イプシロン  自由度1  自由度2     p\n"
                    "Greenhouse-Geisser           1        1        1  .205\n"
                    "Huynh-Feldt                  1        1        1  .205\n"
                    "\n"
                    "効果量\n"
                    "偏イータ二乗           0.9\n"
                    "一般化イータ二乗  0.257143\n"
                    "\n"
                    "条件ごとの記述統計\n"
                    "条件  ラベル  n  平均  標準偏差  標準誤差         95% 信頼区間\n"
                    "1         前  2     2   1.41421         1  [-10.7062, 14.7062]\n"
                    "2      after  2   3.5   2.12132       1.5  [-15.5593, 22.5593]\n"
                    "\n"
                    "対比較 (対応のある t 検定)\n"
                    "条件の対  平均差  標準誤差   t  自由度     p  p (Holm)  p (Bonferroni)       "
                    "95% 信頼区間       d_z\n"
                    "1 - 2       -1.5       0.5  -3       1  .205      .205            .205  "
                    "[-7.8531, 4.8531]  -2.12132\n");
}

} // namespace
} // namespace rmanova
