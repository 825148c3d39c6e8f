// The interaction plot's data on a 2 x 3 x 2 (group) design against R (the means, the
// confidence intervals and the within-subject intervals of make_interaction_plot_reference.R),
// its names and caption, and the choices and data it refuses.
#include "statistics/tables/interaction_plot_data.h"
#include "statistics/tables/interaction_plot_texts.h"
#include "support/bilingual_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Must be declared before the include below, whose tables are made of this type. The order of the
// fields matters if they are filled by position: subjects, mean, lower end, upper end.
struct PlotReference {
    std::int32_t subjects;
    long double mean, low, high;
};

#include "statistics/tables/interaction_plot_reference_cases.inc"

// A factor is named by its kind and its zero-based place among the design's factors of that kind,
// so A and G both have index 0. The order has to match fixtureDesign().
constexpr PlotFactor kA{PlotFactor::Kind::Within, 0};
constexpr PlotFactor kB{PlotFactor::Kind::Within, 1};
constexpr PlotFactor kG{PlotFactor::Kind::Between, 0};

// With the defaults a choice is a single line in a single panel with ordinary confidence
// intervals, so a test spells out just what it varies.
InteractionPlotChoice choiceOf(PlotFactor x, std::optional<PlotFactor> line = std::nullopt,
                               std::optional<PlotFactor> panel = std::nullopt,
                               PlotErrorBars bars = PlotErrorBars::Ci,
                               long double level = kDefaultCiLevel, bool subjectPoints = false) {
    return {x, line, panel, bars, level, subjectPoints};
}

DataMatrix fixtureData() {
    // Nine subjects by six conditions; the rows are joined into one array, subject after subject.
    DataMatrix x{9, 6, {}};
    for (const auto &row : kPlotValues) {
        x.values.insert(x.values.end(), std::begin(row), std::end(row));
    }
    return x;
}

// The groups hold one zero-based level index of G per subject. They are a parameter so that a test
// can regroup the same nine subjects.
design::CheckedDesign fixtureDesign(std::vector<std::int32_t> groups = {std::begin(kPlotGroups),
                                                                        std::end(kPlotGroups)}) {
    design::Design d;
    // A's 2 levels times B's 3 make the 6 conditions that checkDesign is told to expect.
    d.within = {{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}};
    d.between = {{"G", {"g1", "g2"}, std::move(groups), false}};
    return design::checkDesign(d, 9, 6);
}

// The plot's means in the order panel, line, x.
std::vector<PlotMean> meansOf(const InteractionPlotData &data) {
    std::vector<PlotMean> out;
    for (const PlotPanel &panel : data.panels) {
        for (const PlotLine &line : panel.lines) {
            out.insert(out.end(), line.means.begin(), line.means.end());
        }
    }
    return out;
}

TEST(InteractionPlotData, MeansAndIntervalsAgreeWithR) {
    struct Case {
        const char *name;
        InteractionPlotChoice choice;
        std::span<const PlotReference> reference;
    };
    // The number of means follows from the choice: B by A by G has 2 panels × 2 lines × 3
    // positions = 12, B by G has 2 × 3 = 6, and G by A has 2 × 2 = 4. The references have to be
    // listed in the order of meansOf().
    const Case cases[] = {
        {"B by A by G, CI", choiceOf(kB, kA, kG), kBByAByGCi},
        {"B by A by G, within", choiceOf(kB, kA, kG, PlotErrorBars::WithinSubject), kBByAByGWithin},
        {"B by G, A averaged, within at 90 %",
         choiceOf(kB, kG, std::nullopt, PlotErrorBars::WithinSubject, 0.90L), kBByGWithin90},
        {"G by A, B averaged, CI", choiceOf(kG, kA), kGByACi},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlotMean> means =
            meansOf(interactionPlotData(fixtureData(), fixtureDesign(), c.choice));
        // Fatal, because the loop indexes the reference by the position of the mean.
        ASSERT_EQ(means.size(), c.reference.size());
        for (std::size_t i = 0; i < means.size(); ++i) {
            SCOPED_TRACE(i);
            const PlotReference &r = c.reference[i];
            EXPECT_EQ(means[i].subjects, r.subjects);
            EXPECT_NEAR(means[i].mean, r.mean, 1e-13L * std::abs(r.mean));
            // The ends are optional and a mean may lack them, so their presence is settled before
            // they are dereferenced.
            ASSERT_TRUE(means[i].low && means[i].high);
            // The interval ends get ten times the tolerance of the mean, as they also carry the
            // error of the standard error and the quantile.
            EXPECT_NEAR(*means[i].low, r.low, 1e-12L * std::abs(r.low));
            EXPECT_NEAR(*means[i].high, r.high, 1e-12L * std::abs(r.high));
        }
    }
}

TEST(InteractionPlotData, NamesLegendAndCaption) {
    const InteractionPlotData data =
        interactionPlotData(fixtureData(), fixtureDesign(), choiceOf(kB, kA, kG));
    EXPECT_EQ(data.xTitle, "B");
    EXPECT_THAT(data.xLevels, ElementsAre("b1", "b2", "b3"));
    // A Message holds the Japanese and the English wording together, so comparing it checks both
    // at once.
    EXPECT_EQ(data.yTitle, Message("平均", "Mean"));
    EXPECT_EQ(data.legendTitle, "A");
    EXPECT_THAT(data.legend, ElementsAre("a1", "a2"));
    ASSERT_EQ(data.panels.size(), 2U);
    EXPECT_EQ(data.panels[0].title, "G = g1");
    EXPECT_EQ(data.panels[1].title, "G = g2");
    EXPECT_EQ(data.panels[1].lines[1].level, "a2");
    // A and B are both plotted, which leaves 2 × 3 = 6 within-subject cells.
    EXPECT_EQ(data.withinCells, 6);
    EXPECT_EQ(data.caption, Message("点: 各セルの平均。線: 「A」の水準ごと。誤差棒: 各平均の 95% "
                                    "信頼区間。",
                                    "Points: each cell's mean. Lines: each level of “A”. Error "
                                    "bars: each mean's 95% CI."));

    // Averaged factors are named, the within-subject interval says its m, the points are
    // each subject's own (unnormalised) values in the subjects' order.
    const InteractionPlotData averaged =
        interactionPlotData(fixtureData(), fixtureDesign(),
                            choiceOf(kB, std::nullopt, std::nullopt, PlotErrorBars::WithinSubject,
                                     kDefaultCiLevel, true));
    // Without a line factor there is no legend, and without a panel factor one untitled panel
    // takes all the means.
    EXPECT_TRUE(averaged.legend.empty());
    EXPECT_EQ(averaged.panels.size(), 1U);
    EXPECT_EQ(averaged.panels[0].title, "");
    // The 3 cells are the levels of B: averaging over A happens first, so A no longer counts
    // towards the correction.
    EXPECT_EQ(averaged.caption.en,
              "Points: each cell's mean. Averaged over “A”, “G”. Error bars: within-subject 95% "
              "CIs (Cousineau's normalization within each group with Morey's correction for 3 "
              "within-subject cells). Grey points: each subject's values.");
    EXPECT_THAT(averaged.caption.ja, HasSubstr("「A」、「G」について平均。"));
    const PlotMean &b1 = averaged.panels[0].lines[0].means[0];
    // G is averaged over as well, so the subjects of both groups appear at each position.
    ASSERT_EQ(b1.subjectValues.size(), 9U);
    // Subjects are numbered from 1, so index 1 holds subject 2.
    EXPECT_EQ(b1.subjectValues[1].subject, 2);
    // Subject 2's value at b1 is its own mean over a1 and a2, (9.8 + 10.5) / 2 = 10.15, without
    // the normalization that the error bars use.
    EXPECT_NEAR(b1.subjectValues[1].value, (9.8L + 10.5L) / 2, 1e-15L);
    EXPECT_TRUE(data.panels[0].lines[0].means[0].subjectValues.empty()); // not asked
}

TEST(InteractionPlotData, BarsThatAreNotDefinedAreLeftOutAndSaidSo) {
    // Only a between factor plotted: one within cell, no within-subject interval.
    const InteractionPlotData between =
        interactionPlotData(fixtureData(), fixtureDesign(),
                            choiceOf(kG, std::nullopt, std::nullopt, PlotErrorBars::WithinSubject));
    for (const PlotMean &mean : meansOf(between)) {
        EXPECT_FALSE(mean.low || mean.high);
    }
    // Averaging over A and B leaves one value per subject. Morey's correction has the factor m /
    // (m - 1), which has no value at m = 1.
    EXPECT_EQ(between.withinCells, 1);
    EXPECT_THAT(between.caption.en, HasSubstr("no within-subject factor is plotted"));
    // The sentence about single means without a bar is for plots where some have one; here the
    // caption already explains why none do.
    EXPECT_THAT(between.caption.en, Not(HasSubstr("A mean without")));

    // A group of one subject: its means have no bar, the others' have theirs.
    const InteractionPlotData single = interactionPlotData(
        fixtureData(), fixtureDesign({0, 1, 1, 1, 1, 1, 1, 1, 1}), choiceOf(kB, kA, kG));
    // The first group has one subject, and a standard deviation from n - 1 = 0 degrees of freedom
    // doesn't exist. The second group has the other eight and keeps its bars.
    EXPECT_FALSE(single.panels[0].lines[0].means[0].low);
    // The mean of a single value is that value, so no tolerance is needed.
    EXPECT_EQ(single.panels[0].lines[0].means[0].mean, 12.1L);
    EXPECT_TRUE(single.panels[1].lines[0].means[0].low);
    EXPECT_THAT(single.caption.ja, HasSubstr("誤差棒のない平均は区間が定義されない"));
}

TEST(InteractionPlotData, RefusesWhatTheDesignCannotTake) {
    DataMatrix missing = fixtureData();
    // Index 7 is 1 × 6 + 1, the second row and second column, which the message counts from 1 as
    // subject 2, condition 2.
    missing.values[7] = std::numeric_limits<long double>::quiet_NaN();
    DataMatrix narrow = fixtureData();
    // 18 × 3 is 54 like 9 × 6, so the number of values still fits the matrix and the mismatch with
    // the design is the sole reason to refuse it.
    narrow.k = 3;
    narrow.n = 18;
    // The design has one between factor, at index 0. The factor number in the messages is the
    // position in the choice instead: the line is factor 2 and the x axis is factor 1.
    const PlotFactor noSuch{PlotFactor::Kind::Between, 1};
    struct Case {
        DataMatrix x;
        InteractionPlotChoice choice;
        const char *message;
    };
    const Case cases[] = {
        {fixtureData(), choiceOf(kB, noSuch), "the plot's factor 2 is not in the design"},
        {fixtureData(), choiceOf(PlotFactor{PlotFactor::Kind::Within, -1}),
         "the plot's factor 1 is not in the design"},
        {fixtureData(), choiceOf(kB, kA, kB), "the factor “B” is chosen twice for the plot"},
        {narrow, choiceOf(kB), "the data (18 subjects, 3 conditions) do not match the design"},
        {missing, choiceOf(kB),
         "subject 2 has no value in condition 2 (the interaction plot takes "
         "subjects without missing values only)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            interactionPlotData(c.x, fixtureDesign(), c.choice);
            // Reached when the call returns normally; without it a choice that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const InteractionPlotError &e) {
            // An exception of another type isn't caught here and fails the test through gtest.
            EXPECT_EQ(e.message().en, c.message);
        }
    }
    // A level of exactly 1 would need an infinitely wide interval. It is reported as
    // std::invalid_argument, so it is tested apart from the cases that carry a message in both
    // languages.
    EXPECT_THROW(
        interactionPlotData(fixtureData(), fixtureDesign(),
                            choiceOf(kB, std::nullopt, std::nullopt, PlotErrorBars::Ci, 1)),
        std::invalid_argument);
}

TEST(InteractionPlotData, EveryWordHasBothLanguages) {
    test_support::expectBothLanguages(plot_texts::kAllWords);
}

} // namespace
} // namespace rmanova
