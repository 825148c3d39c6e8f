// The JSON that programs read: its long-standing shape and its nulls.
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

// The third of the five rows has an empty cell, so that subject is excluded and four remain under
// three conditions. The result is dereferenced directly, so the sheet has to stay one that yields
// a summary.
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
    // The first line break is also the last character, so the whole JSON is on a single line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    // ordered_json keeps members as written. The plain json type sorts its keys, which would make
    // the order check below meaningless.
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
    // The size of an object is its number of members, so a field added or dropped shows up here
    // even when no check names it.
    EXPECT_EQ(j["anova"]["subjects"].size(), 3U);
    EXPECT_EQ(j["anova"]["conditions"]["df"], 2);
    EXPECT_TRUE(j["anova"]["conditions"]["F"].is_number_float());
    EXPECT_TRUE(j["anova"]["conditions"]["p"].is_number_float());
    // Mauchly's test has k(k - 1)/2 - 1 degrees of freedom: 3 * 2 / 2 - 1 = 2.
    EXPECT_EQ(j["sphericity"]["df"], 2);
    EXPECT_EQ(j["corrections"]["huynh_feldt"].size(), 4U);
    EXPECT_EQ(j["effect_sizes"].size(), 2U);
    ASSERT_EQ(j["descriptives"].size(), 3U);
    EXPECT_EQ(j["descriptives"][0]["label"], "ラベル");
    // The byte that cannot be converted becomes the replacement character; the rest of the label
    // survives and the JSON stays valid UTF-8.
    EXPECT_EQ(j["descriptives"][1]["label"], "B\uFFFD");
    EXPECT_EQ(j["descriptives"][2]["condition"], 3);
    EXPECT_EQ(j["descriptives"][2]["ci95"].size(), 2U);
    ASSERT_EQ(j["pairwise"].size(), 3U);
    // Pairs run 1-2, 1-3, 2-3, so index 2 is conditions 2 and 3, numbered from 1.
    EXPECT_EQ(j["pairwise"][2]["a"], 2);
    EXPECT_EQ(j["pairwise"][2]["b"], 3);
    EXPECT_EQ(j["pairwise"][0].size(), 11U);

    // Numbers read back as the same doubles.
    const Summary s = sample();
    // The summary's numbers are narrowed to double and compared exactly, so the JSON must print
    // enough digits for a double to survive the round trip.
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
    // Sphericity becomes null as a whole, whereas an undefined interval stays an array with null
    // ends, as checked below for ci95.
    EXPECT_TRUE(j["sphericity"].is_null());
    EXPECT_TRUE(j["corrections"]["greenhouse_geisser"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["sd"].is_null());
    EXPECT_TRUE(j["descriptives"][0]["ci95"][0].is_null());
    // A single value still has a mean, so only the measures of spread around it turn null.
    EXPECT_EQ(j["descriptives"][0]["mean"], 1.0);
    EXPECT_TRUE(j["pairwise"][0]["p_holm"].is_null());
    // Zero degrees of freedom is a real number, n - 1 = 0, and is written as 0 even though the
    // test built on it is null.
    EXPECT_EQ(j["pairwise"][0]["df"], 0);
}

TEST(SummaryOutput, SayWhyThePairwiseTableIsLeftOut) {
    DataMatrix m;
    m.n = 2;
    // One more than the 100 conditions allowed, the smallest count that drops the table.
    m.k = 101;
    // Gives 202 repeatable whole numbers from 0 to 16 that vary between cells, so the data is not
    // constant.
    for (int v = 0; v < 2 * 101; ++v) {
        m.values.push_back(v * v % 17);
    }
    const Summary s = summarise(m);
    const auto j = nlohmann::ordered_json::parse(summaryJson(s));
    EXPECT_TRUE(j["pairwise"].is_null());
    EXPECT_EQ(j["pairwise_reason"], "条件が多すぎるため対比較を省略 (100 条件まで)");
    // The text output must give the same reason as the JSON, here after 未定義 and at the end of a
    // line.
    EXPECT_THAT(summaryText(s),
                ::testing::HasSubstr("未定義: 条件が多すぎるため対比較を省略 (100 条件まで)\n"));
    // with the table there, there is no reason member
    EXPECT_FALSE(nlohmann::ordered_json::parse(summaryJson(sample())).contains("pairwise_reason"));
}

} // namespace
} // namespace rmanova
