// What a design's analysis says where a number cannot be computed, and how it takes a design
// that was checked for other data.
#include "statistics/design/design_anova.h"
#include "statistics/sample_tables.h"
#include "statistics/values/reasons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova::design {
namespace {

using test_support::table;

// angle (3) x noise (2) within, the subjects in two groups by `levelOf`.
CheckedDesign angleNoiseByGroup(std::vector<std::int32_t> levelOf) {
    // The last factor runs fastest, so the six columns are angle 0 absent, angle 0 present, angle
    // 4 absent and so on to angle 8 present. The closing false marks the group factor as not
    // observed.
    Design d{{{"angle", {"0", "4", "8"}}, {"noise", {"absent", "present"}}},
             {{"group", {"a", "b"}, std::move(levelOf), false}}};
    // The count is read from the design, as levelOf has been moved into it, and before d itself is
    // moved away. The 6 is the 3 x 2 within conditions, which a table used with this design must
    // have as columns.
    const auto n = static_cast<std::int32_t>(d.between[0].levelOf.size());
    return checkDesign(std::move(d), n, 6);
}

// Finds an effect by name and returns a reference into `a`, which must therefore outlive it. An
// unknown name throws, which fails the test at once instead of checking the wrong effect.
const DesignEffect &effect(const DesignAnalysis &a, const std::string &name) {
    for (const DesignEffect &e : a.effects) {
        if (e.name == name) {
            return e;
        }
    }
    throw std::logic_error("no effect " + name);
}

TEST(DesignAnova, OneSubjectPerGroupLeavesNoErrorTerm) {
    const DataMatrix x = table({{1, 2, 4, 3, 5, 9}, {2, 2, 5, 1, 7, 8}});
    const DesignAnalysis a = analyseDesign(x, angleNoiseByGroup({0, 1}));
    // Three factors give 2^3 - 1 = 7 effects: three main effects, three two-way interactions and
    // the three-way one.
    ASSERT_EQ(a.effects.size(), 7u);
    for (const DesignEffect &e : a.effects) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.ss.defined());
        // Two subjects in two groups leave 2 - 2 = 0 degrees of freedom between subjects, and the
        // within error terms are multiples of that 0.
        EXPECT_EQ(e.errorDf, 0);
        EXPECT_EQ(e.errorMs.reason, reasons::kNoDegreesOfFreedom);
        EXPECT_EQ(e.F.reason, reasons::kNoDegreesOfFreedom);
        // p names the undefined F as its cause, while the other quantities name the missing
        // degrees of freedom directly.
        EXPECT_EQ(e.p.reason, reasons::kUndefinedF);
        EXPECT_EQ(e.partialEtaSquared.reason, reasons::kNoDegreesOfFreedom);
        EXPECT_EQ(e.generalizedEtaSquared.reason, reasons::kNoDegreesOfFreedom);
        EXPECT_EQ(e.partialEtaSquaredHigh.reason, reasons::kNoDegreesOfFreedom);
    }
    const DesignEffect &angle = effect(a, "angle");
    EXPECT_FALSE(angle.mauchly);
    EXPECT_FALSE(angle.greenhouseGeisser);
    // The reason says that the error degrees of freedom (0) are fewer than the effect's (2), which
    // makes the covariance matrix singular.
    EXPECT_EQ(angle.correctionReason, "残差の自由度が効果の自由度より小さく共分散行列が特異");
    // The reasons differ by kind of effect: a between effect makes no sphericity assumption, and
    // one of a single degree of freedom, like the two-level noise, always meets it.
    EXPECT_EQ(effect(a, "group").mauchlyReason, "被験者間の効果には球面性の仮定がない");
    EXPECT_EQ(effect(a, "noise").mauchlyReason, "自由度 1 の効果では球面性は常に成り立つ");
    // each cell holds one subject
    EXPECT_EQ(a.cells[0].sd.reason, reasons::kOneSubject);
    // The cells of the two groups come first, 2 x 6 = 12 of them at 0 to 11, so 12 is the first
    // cell over all subjects. It holds two values, enough for an SD.
    EXPECT_TRUE(a.cells[12].sd.defined()); // angle 0, absent over both subjects
}

TEST(DesignAnova, AdditiveDataHaveNoWithinError) {
    // subject level + condition effect exactly: every within error is 0
    const std::vector<long double> effects = {0, 1, 3, 2, 7, 4};
    std::vector<std::vector<long double>> rows;
    // The levels and effects are exact in binary, 12.5 included, so their sums carry no rounding
    // and the error can be tested against exactly 0.
    for (const long double level : {10.0L, 12.5L, 9.0L, 30.0L}) {
        std::vector<long double> row;
        for (const long double e : effects) {
            row.push_back(level + e);
        }
        rows.push_back(row);
    }
    const DesignAnalysis a = analyseDesign(table(rows), angleNoiseByGroup({0, 1, 0, 1}));
    const DesignEffect &angle = effect(a, "angle");
    ASSERT_TRUE(angle.errorSs.defined());
    EXPECT_EQ(*angle.errorSs.value, 0);
    EXPECT_EQ(angle.F.reason, reasons::kZeroResidual);
    EXPECT_EQ(angle.mauchlyReason, reasons::kNoContrastVariance);
    EXPECT_EQ(angle.correctionReason, reasons::kNoContrastVariance);
    // Group a has the levels 10 and 9, group b 12.5 and 30, so subjects differ inside each group
    // and the between error is not 0.
    const DesignEffect &group = effect(a, "group");
    EXPECT_TRUE(group.F.defined()); // the subjects' levels differ
}

TEST(DesignAnova, BeyondTheCovarianceLimitsTheTestsStayWithoutSphericity) {
    const DataMatrix x = test_support::generatedTable(8, 6, 11);
    const CheckedDesign design = angleNoiseByGroup({0, 0, 0, 1, 1, 1, 1, 1});
    MomentLimits limits;
    // One less than the design's six conditions, so the limit is just exceeded.
    limits.maxConditions = 5;
    const DesignAnalysis limited = analyseDesign(x, design, 0.95L, {}, limits);
    const DesignAnalysis full = analyseDesign(x, design);
    const DesignEffect &angle = effect(limited, "group:angle");
    EXPECT_FALSE(angle.mauchly);
    EXPECT_FALSE(angle.greenhouseGeisser);
    EXPECT_EQ(angle.correctionReason, "条件が多すぎるため共分散行列を省略 (5 条件まで)");
    EXPECT_FALSE(limited.moments.scatter);
    // Equality here is exact: leaving out the covariance matrix must not change F by even a
    // rounding.
    for (std::size_t i = 0; i < full.effects.size(); ++i) {
        ASSERT_TRUE(limited.effects[i].F.defined());
        EXPECT_EQ(*limited.effects[i].F.value, *full.effects[i].F.value);
    }
}

TEST(DesignAnova, SumsBeyondTheRangeAreNotDefined) {
    // differences of about 1e4000 are in the range; their squares are not
    const DataMatrix x = table({{1e4000L, 1e4000L, 1, 2, 3, 4},
                                {2e4000L, 2e4000L, 2, 2, 1, 5},
                                {3e4000L, 3e4000L, 3, 1, 2, 2},
                                {4e4000L, 4e4000L, 4, 4, 4, 1}});
    const DesignAnalysis a = analyseDesign(x, angleNoiseByGroup({0, 1, 0, 1}));
    const DesignEffect &angle = effect(a, "angle");
    EXPECT_EQ(angle.ss.reason, reasons::kOverflow);
    EXPECT_EQ(angle.errorSs.reason, reasons::kOverflow);
    EXPECT_EQ(angle.F.reason, reasons::kOverflow);
    EXPECT_EQ(angle.generalizedEtaSquared.reason, reasons::kOverflow);
    // The first cell holds 1e4000 and 3e4000. Their mean, 2e4000, is in range, but the squared
    // deviations behind the SD are not.
    EXPECT_EQ(a.cells[0].sd.reason, reasons::kOverflow);
    EXPECT_TRUE(a.cells[0].mean.defined());
}

TEST(DesignAnova, RefusesADesignCheckedForOtherDataAndALevelOutsideZeroToOne) {
    const DataMatrix x = table({{1, 2, 4, 3, 5, 9}, {2, 2, 5, 1, 7, 8}, {3, 1, 2, 2, 4, 4}});
    // Three rows of data against a design checked for two subjects.
    EXPECT_THROW(analyseDesign(x, angleNoiseByGroup({0, 1})), std::invalid_argument);
    // The design fits the data this time, so only the level can be refused: 1 itself is already
    // outside.
    EXPECT_THROW(analyseDesign(x, angleNoiseByGroup({0, 1, 1}), 1.0L), std::invalid_argument);
}

TEST(DesignAnova, StopsWhenCancelled) {
    // enough subjects for both threads of the pass, each of which asks
    const DataMatrix x = test_support::generatedTable(2000, 6, 3);
    std::vector<std::int32_t> levelOf(2000);
    for (std::size_t i = 0; i < levelOf.size(); ++i) {
        levelOf[i] = static_cast<std::int32_t>(i % 2);
    }
    const CheckedDesign design = angleNoiseByGroup(levelOf);
    std::atomic<int> asked{0};
    // The first question is answered with no (1 > 1 is false) and the second with yes, so the
    // analysis is stopped after it has started. The counter is atomic because more than one thread
    // may ask.
    EXPECT_THROW(analyseDesign(x, design, 0.95L, [&] { return ++asked > 1; }), Cancelled);
    EXPECT_GE(asked.load(), 2);
}

} // namespace
} // namespace rmanova::design
