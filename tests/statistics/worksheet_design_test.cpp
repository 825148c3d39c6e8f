// A design kept beside a worksheet that is edited: whether it still fits, how a subject's
// groups move with its row, and the summary under it.
#include "statistics/summary/summary_design.h"
#include "statistics/summary/worksheet_design.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::makeSheet;

design::Design angleNoise(std::vector<std::int32_t> groups = {}) {
    design::Design d{{{"角度", {"0", "4", "8"}}, {"騒音", {"なし", "あり"}}}, {}};
    if (!groups.empty()) {
        d.between.push_back({"群", {"A", "B"}, std::move(groups), false});
    }
    return d;
}

std::string misfit(const design::Design &d, std::int32_t subjects, std::int32_t conditions) {
    const std::optional<Message> reason = designMisfit(d, subjects, conditions);
    return reason ? reason->ja : "fits";
}

TEST(WorksheetDesign, SaysWhyADesignNoLongerFits) {
    design::Design groups = angleNoise({0, 0, 1, 1});
    EXPECT_EQ(misfit(groups, 4, 6), "fits");
    EXPECT_EQ(misfit(groups, 4, 5), "被験者内要因の水準の積 3 × 2 = 6 が条件の数 5 と合いません");

    insertSubject(groups, 2); // a row added before subject 3
    EXPECT_EQ(groups.between[0].levelOf, (std::vector<std::int32_t>{0, 0, kNoLevel, 1, 1}));
    EXPECT_EQ(misfit(groups, 5, 6), "被験者 3 には被験者間要因「群」の水準がありません");
    eraseSubject(groups, 2);
    EXPECT_EQ(misfit(groups, 4, 6), "fits");

    eraseSubject(groups, 3);
    eraseSubject(groups, 2); // group B has no subject left
    EXPECT_EQ(
        misfit(groups, 2, 6),
        "群 (群 = B) に被験者がいません。被験者間要因の水準の組み合わせごとに 1 人以上必要です");

    // Groups alone: the conditions are the one within factor, and need two of them.
    design::Design alone{{}, {{"群", {"A", "B"}, {0, 1}, false}}};
    EXPECT_EQ(misfit(alone, 2, 3), "fits");
    EXPECT_EQ(misfit(alone, 2, 1), "要因「条件」には 2 つ以上の水準が必要です (水準 1 個)");
    // Of a worksheet, the conditions' factor is of its labels: two alike are a level twice.
    EXPECT_FALSE(designMisfit(alone, makeSheet({"a", "b"}, {{"1", "2"}, {"3", "4"}})));
    const std::optional<Message> twice =
        designMisfit(alone, makeSheet({"a", "a"}, {{"1", "2"}, {"3", "4"}}));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->ja, "要因「条件」の水準「a」が 2 回あります");
    EXPECT_EQ(explicitDesign(alone, {"a", " "}).within[0].levels,
              (std::vector<std::string>{"a", "2"})); // a blank label is its number
    // Without groups the subjects may come and go.
    design::Design within = angleNoise();
    insertSubject(within, 0);
    EXPECT_EQ(misfit(within, 7, 6), "fits");
}

TEST(WorksheetDesign, SummarisesAsTheOptionsAndGroupColumnsWould) {
    const Worksheet sheet =
        makeSheet({"a", "b", "c", "d", "e", "f"}, {{"1", "2", "4", "3", "6", "5"},
                                                   {"2", "2", "5", "4", "6", "8"},
                                                   {"3", "1", "4", "6", "7", "7"},
                                                   {"1", "3", "5", "5", "9", "8"}});
    design::Design d = angleNoise({0, 1, 0, 1});
    d.between[0].observed = true;
    const SummaryReading kept = summariseWithDesign(sheet, {}, d);

    SummaryOptions options;
    options.within = angleNoise().within;
    options.observed = {"群"};
    const SummaryReading given = summarise(
        readSummaryInput(sheet, options, {{}, {{"群", {"A", "B"}, {0, 1, 0, 1}, false}}}), options);
    ASSERT_TRUE(kept.summary && kept.summary->design && given.summary);
    const auto &a = kept.summary->design->analysis.effects;
    const auto &b = given.summary->design->analysis.effects;
    ASSERT_EQ(a.size(), 7u); // 群, 角度, 群:角度, 騒音, ... 群:角度:騒音
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t e = 0; e < a.size(); ++e) {
        EXPECT_EQ(a[e].name, b[e].name);
        EXPECT_EQ(a[e].F.value, b[e].F.value);
        EXPECT_EQ(a[e].generalizedEtaSquared.value, b[e].generalizedEtaSquared.value);
    }
    EXPECT_TRUE(kept.summary->design->design.design.between[0].observed);
}

} // namespace
} // namespace rmanova
