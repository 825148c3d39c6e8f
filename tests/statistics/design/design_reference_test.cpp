// Factorial designs against afex (aov_ez, Type III, generalized and partial eta squared with
// `observed`) and car (Mauchly's test, the Greenhouse-Geisser and Lecoutre's Huynh-Feldt
// epsilons); make_design_reference.R regenerates design_reference_cases.inc. Values agree to
// a relative 1e-12, p-values to 1e-11: R works in doubles (its sums of squares from a QR
// decomposition are off in the 15th digit: 289920.00000000041 for 289920), this in extended
// precision.
#include "statistics/design/design_reference.h"
#include "statistics/design/design_anova.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rmanova::design {
namespace {

const std::vector<DesignReference> &kReferences = designReferences();

// The tolerance scales with the expected value: 200 at 1e-12 allows 2e-10, and an expected 0
// allows nothing but 0.
void expectRelative(long double actual, double expected, double tolerance, const char *what) {
    EXPECT_LE(std::fabs(static_cast<double>(actual) - expected), tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(actual) << " vs " << expected;
}

// Insists on a defined value, so callers must sort out a NaN reference first. The assertion ends
// this helper only, and the test goes on to the next quantity.
void expectValue(const Value &actual, double expected, double tolerance, const char *what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    expectRelative(*actual.value, expected, tolerance, what);
}

constexpr double kValues = 1e-12;
constexpr double kP = 1e-11;

TEST(DesignReference, EffectsAgreeWithAfexAndCar) {
    for (const DesignReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const DesignAnalysis a = analyseDesign(matrixOf(r), checkDesign(designOf(r), r.n, r.k));
        // Effects are compared by position, so the counts must agree before the loop; the name
        // check inside then shows whether the order does too.
        ASSERT_EQ(a.effects.size(), r.effects.size());
        for (std::size_t i = 0; i < r.effects.size(); ++i) {
            const EffectReference &want = r.effects[i];
            const DesignEffect &e = a.effects[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(e.name, want.name);
            expectValue(e.ss, want.ss, kValues, "SS");
            EXPECT_EQ(e.df, want.df);
            expectValue(e.errorSs, want.errorSs, kValues, "error SS");
            EXPECT_EQ(e.errorDf, want.errorDf);
            expectValue(e.F, want.F, kValues, "F");
            expectValue(e.p, want.p, kP, "p");
            expectValue(e.generalizedEtaSquared, want.ges, kValues, "generalized eta squared");
            expectValue(e.partialEtaSquared, want.pes, kValues, "partial eta squared");
            // Mauchly's test and the corrections are looked at separately, each by its own NaN.
            // Where the reference has no W, the analysis must give no test and a reason for it.
            if (std::isnan(want.W)) {
                EXPECT_FALSE(e.mauchly);
                EXPECT_FALSE(e.mauchlyReason.empty());
            } else {
                // Fatal, as the optional is dereferenced just below.
                ASSERT_TRUE(e.mauchly) << e.mauchlyReason;
                expectRelative(e.mauchly->W, want.W, kValues, "W");
                expectRelative(e.mauchly->chi2, want.chi2, kValues, "chi2");
                expectRelative(e.mauchly->p, want.mauchlyP, kP, "Mauchly's p");
            }
            if (std::isnan(want.gg)) {
                // a between effect has no correction; a within part of one df has epsilon 1
                if (e.within == 0) {
                    EXPECT_FALSE(e.greenhouseGeisser);
                    EXPECT_FALSE(e.huynhFeldt);
                } else {
                    ASSERT_TRUE(e.greenhouseGeisser && e.huynhFeldt);
                    // Epsilon lies between 1 / df and 1, so one degree of freedom leaves only 1,
                    // and exact equality is right.
                    EXPECT_EQ(e.greenhouseGeisser->epsilon, 1);
                    EXPECT_EQ(e.huynhFeldt->epsilon, 1);
                }
                // There is no reference p for these effects, so the comparisons below are skipped.
                continue;
            }
            ASSERT_TRUE(e.greenhouseGeisser && e.huynhFeldt) << e.correctionReason;
            expectRelative(e.greenhouseGeisser->epsilon, want.gg, kValues, "GG epsilon");
            // The correction multiplies both degrees of freedom by epsilon: with epsilon 0.75, 2
            // and 20 become 1.5 and 15.
            expectRelative(e.greenhouseGeisser->df1, want.gg * want.df, kValues, "GG df1");
            expectRelative(e.greenhouseGeisser->df2, want.gg * want.errorDf, kValues, "GG df2");
            expectValue(e.greenhouseGeisser->p, want.ggP, kP, "GG p");
            // The reference keeps the Huynh-Feldt epsilon as computed, which can exceed 1, while
            // the analysis caps it. A reference of 1.08 is thus compared as 1.
            expectRelative(e.huynhFeldt->epsilon, std::min(1.0, want.hf), kValues, "HF epsilon");
            expectValue(e.huynhFeldt->p, want.hfP, kP, "HF p");
        }
    }
}

TEST(DesignReference, CellsAgreeWithR) {
    for (const DesignReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const DesignAnalysis a = analyseDesign(matrixOf(r), checkDesign(designOf(r), r.n, r.k));
        // without groups the conditions over all subjects are the one group's
        std::vector<CellReference> cells;
        for (const CellReference &cell : r.cells) {
            // Drops the rows over all subjects (group 0) only when there is a between factor to
            // make them distinct; that is, a row stays if it belongs to a group or if the design
            // has between factors.
            if (cell.group != 0 || !r.between.empty()) {
                cells.push_back(cell);
            }
        }
        ASSERT_EQ(a.cells.size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const CellReference &want = cells[i];
            const CellDescriptive &cell = a.cells[i];
            SCOPED_TRACE("group " + std::to_string(want.group) + ", condition " +
                         std::to_string(want.condition));
            // The reference counts groups and conditions from 1 and uses 0 for all subjects; the
            // analysis counts from 0 and has kAllGroups. Group 1 becomes 0, and 0 becomes
            // kAllGroups.
            EXPECT_EQ(cell.group, want.group == 0 ? kAllGroups : want.group - 1);
            EXPECT_EQ(cell.condition, want.condition - 1);
            EXPECT_EQ(cell.n, want.n);
            expectValue(cell.mean, want.mean, kValues, "mean");
            // With no spread the interval shrinks to the mean. Its ends are held to the analysis's
            // own mean, exactly, and the relative comparisons are skipped.
            if (want.sd == 0) {
                ASSERT_TRUE(cell.sd.defined() && cell.ciLow.defined() && cell.ciHigh.defined());
                EXPECT_EQ(*cell.sd.value, 0);
                EXPECT_EQ(*cell.ciLow.value, *cell.mean.value);
                EXPECT_EQ(*cell.ciHigh.value, *cell.mean.value);
                continue;
            }
            expectValue(cell.sd, want.sd, kValues, "SD");
            // The reference has no standard error, so it is derived from the SD: 6 over 9 subjects
            // gives 2.
            expectValue(cell.se, want.sd / std::sqrt(want.n), kValues, "SE");
            expectValue(cell.ciLow, want.ciLow, kValues, "CI low");
            expectValue(cell.ciHigh, want.ciHigh, kValues, "CI high");
        }
    }
}

// Compares two results of the analysis in long double, without rounding to double first. Two
// undefined values count as the same, whatever their reasons.
void expectSameValue(const Value &actual, const Value &expected, const char *what) {
    ASSERT_EQ(actual.defined(), expected.defined()) << what;
    if (expected.defined()) {
        EXPECT_LE(std::fabs(*actual.value - *expected.value), 1e-12L * std::fabs(*expected.value))
            << what << ": " << static_cast<double>(*actual.value) << " vs "
            << static_cast<double>(*expected.value);
    }
}

// Every effect of `shifted` is that of `plain` to 1e-12, or only the within effects' tests.
void expectSameEffects(const DesignAnalysis &shifted, const DesignAnalysis &plain,
                       bool withinOnly) {
    ASSERT_EQ(shifted.effects.size(), plain.effects.size());
    for (std::size_t i = 0; i < plain.effects.size(); ++i) {
        const DesignEffect &a = shifted.effects[i];
        const DesignEffect &b = plain.effects[i];
        // Moving whole subjects changes the between effects, so in that mode effects without a
        // within part are left out.
        if (withinOnly && b.within == 0) {
            continue;
        }
        SCOPED_TRACE(b.name);
        expectSameValue(a.ss, b.ss, "SS");
        expectSameValue(a.errorSs, b.errorSs, "error SS");
        expectSameValue(a.F, b.F, "F");
        expectSameValue(a.p, b.p, "p");
        if (!withinOnly) { // its denominator holds the subjects' error term
            expectSameValue(a.generalizedEtaSquared, b.generalizedEtaSquared, "ges");
        }
        ASSERT_EQ(a.greenhouseGeisser.has_value(), b.greenhouseGeisser.has_value());
        // An epsilon of 1, as with a single degree of freedom, is not compared; that both sides
        // have a correction has been checked above.
        if (b.greenhouseGeisser && b.greenhouseGeisser->epsilon < 1) {
            expectSameValue(Value::of(a.greenhouseGeisser->epsilon),
                            Value::of(b.greenhouseGeisser->epsilon), "GG epsilon");
        }
        ASSERT_EQ(a.mauchly.has_value(), b.mauchly.has_value());
        if (b.mauchly) {
            expectSameValue(Value::of(a.mauchly->W), Value::of(b.mauchly->W), "W");
        }
    }
}

// Integer data moved to 10^15 (exactly, as long doubles hold 64 bits): every sum keeps its
// digits, as every contrast is taken from values shifted by the first subject's; subjects
// 10^9 apart on top change the between effects but not one digit of the within effects.
TEST(DesignReference, DataFarFromZeroKeepTheirDigits) {
    for (const DesignReference &r : kReferences) {
        // Only whole numbers survive the move exactly. Near 1e15 a 64-bit significand steps by
        // 2^-14, so a value like 0.1 would be rounded and the comparison would measure that loss
        // instead of the analysis.
        if (std::any_of(r.x.begin(), r.x.end(), [](double v) { return v != std::floor(v); })) {
            continue;
        }
        SCOPED_TRACE(r.name);
        // The checked design holds factors and group levels but no data values, so one serves all
        // three analyses.
        const CheckedDesign design = checkDesign(designOf(r), r.n, r.k);
        const DataMatrix x = matrixOf(r);
        const DesignAnalysis plain = analyseDesign(x, design);
        DataMatrix far = x;
        for (long double &v : far.values) {
            v += 1e15L;
        }
        expectSameEffects(analyseDesign(far, design), plain, false);
        for (std::int32_t i = 0; i < far.n; ++i) {
            for (std::int32_t j = 0; j < far.k; ++j) {
                // The offset depends on the subject i only, so it cancels in every difference
                // between conditions. Odd subjects move up and even ones down, by up to six steps:
                // 0 for i = 0, +1e9 for i = 1, -2e9 for i = 2, and 0 again for i = 7. It is added
                // to data already moved by 1e15, and the sums stay whole numbers that are held
                // exactly.
                far.values[static_cast<std::size_t>(i * far.k + j)] +=
                    1e9L * (i % 7) * (i % 2 ? 1 : -1);
            }
        }
        expectSameEffects(analyseDesign(far, design), plain, true);
    }
}

} // namespace
} // namespace rmanova::design
