// The mixed model of factorial designs against reference values computed by R (lme4,
// lmerTest, pbkrtest, emmeans; make_design_mixed_reference.R regenerates
// design_mixed_reference_cases.inc), against the program's own analysis of variance on complete
// data and its one-way mixed model for a single factor, under changes of location, scale and
// order, and on the inputs that leave nothing to estimate.
#include "statistics/mixed/design_mixed_model.h"
#include "statistics/mixed/design_mixed_texts.h"
#include "statistics/mixed/design_patterns.h"
#include "statistics/mixed/design_reml.h"

#include "design_mixed_reference.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/design_texts.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/mixed_reference.h"
#include "statistics/values/reasons.h"
#include "support/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova::mixed {
namespace {

// Checks fitDesignMixedModel from several sides by fitting stored reference cases and small
// hand-made matrices. A case is looked up by name or walked in a loop, turned into a data matrix
// and a checked design, fitted, and its Values compared through expectRelative (against stored
// doubles) or expectSame (against another computation in long double). NaN stands for a missing
// observation in the data, and in a stored result for a quantity the model has to leave undefined
// with a reason. The last two tests go below the fit, to the REML search and to the pattern sums
// it works from. The tests share only the read-only reference table, so they can run in any order.
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

// R's optimum limits the agreement. On complete data its F differ from the analysis of
// variance's (which the model reproduces exactly) by up to 2e-6 where seven variances are
// estimated, and its variances by up to 1e-8; lmerTest's df agree with ours to 3e-7.
constexpr double kF = 5e-6;
constexpr double kDf = 1e-6;
// Wider than kF because a p-value magnifies an error in F. For large F, p falls about as
// F^(-df2/2), so with df2 = 8 a relative error of 5e-6 in F becomes about 4 * 5e-6 = 2e-5 in p.
constexpr double kP = 2e-5;
constexpr double kVariance = 1e-6;
// ... and ours with themselves, where only rounding differs.
constexpr long double kSame = 1e-9L;

// Bound once, before the tests run. reference() hands out references into this table, so callers
// can hold them for a whole test.
const std::vector<DesignMixedReference> &kReferences = designMixedReferences();

// The tolerance is relative: expecting 200 with 1e-6 accepts a difference up to 2e-4, while
// expecting 0 accepts nothing but 0. The long double result is narrowed to double first, the
// precision of the stored references. A NaN result fails, since no comparison with NaN holds.
void expectRelative(const Value &actual, double expected, double tolerance,
                    const std::string &what) {
    // Guards the dereference below. A failed ASSERT leaves only this helper, so the calling test
    // goes on to its next quantity.
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

// Compares in long double, relative to the expected value. Two undefined Values count as the same
// even when their reasons differ; tests that care about the reason compare it themselves.
void expectSame(const Value &actual, const Value &expected, const std::string &what,
                long double tolerance = kSame) {
    ASSERT_EQ(actual.defined(), expected.defined())
        << what << ": " << actual.reason << " / " << expected.reason;
    // The ASSERT above has made sure both sides are defined or both are not, so asking one of them
    // is enough for both dereferences.
    if (expected.defined()) {
        EXPECT_LE(std::fabs(*actual.value - *expected.value),
                  tolerance * std::fabs(*expected.value))
            << what << ": " << static_cast<double>(*actual.value) << " vs "
            << static_cast<double>(*expected.value);
    }
}

// The name must match exactly. An unknown name throws, so a case renamed in the reference data
// makes the test fail instead of quietly testing nothing.
const DesignMixedReference &reference(const std::string &name) {
    for (const DesignMixedReference &r : kReferences) {
        if (r.name == name) {
            return r;
        }
    }
    throw std::invalid_argument("no reference " + name);
}

design::CheckedDesign checkedOf(const DesignMixedReference &r) {
    return design::checkDesign(designOf(r), r.n, r.k);
}

// Fits at the default confidence level and without a cancel callback.
DesignMixedModel fitted(const DesignMixedReference &r) {
    return fitDesignMixedModel(matrixOf(r), checkedOf(r));
}

bool complete(const DesignMixedReference &r) {
    return std::none_of(r.x.begin(), r.x.end(), [](double v) { return std::isnan(v); });
}

// Each list is first asserted to have the reference's length, because the loops after it index
// both sides by the same position.
TEST(DesignMixedReference, AgreesWithR) {
    for (const DesignMixedReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const DesignMixedModel m = fitted(r);
        ASSERT_EQ(m.reason, "");
        EXPECT_EQ(m.observedCells, r.observed);
        EXPECT_EQ(m.subjectsUsed, r.used);
        EXPECT_EQ(m.subjectsWithoutData, r.without);
        EXPECT_EQ(m.singular, r.singular);
        // The note is there exactly when the fit is singular; a regular fit must leave it empty.
        EXPECT_EQ(m.note.empty(), !r.singular);

        ASSERT_EQ(m.variances.size(), r.variances.size());
        // The residual is the last component and sets the absolute part of the tolerance below.
        // Where our fit gives exactly 0 and R about 1e-13 of the residual, a purely relative check
        // would fail: the difference would be the whole of R's value.
        const double residual = r.variances.back();
        for (std::size_t v = 0; v < r.variances.size(); ++v) {
            SCOPED_TRACE(m.variances[v].name);
            ASSERT_TRUE(m.variances[v].variance.defined());
            // R leaves a component at the boundary at about 1e-13 of the residual's
            EXPECT_LE(
                std::fabs(static_cast<double>(*m.variances[v].variance.value) - r.variances[v]),
                kVariance * r.variances[v] + 1e-9 * residual)
                << static_cast<double>(*m.variances[v].variance.value) << " vs " << r.variances[v];
        }
        // With an empty cell the likelihood depends on how the fixed effects are coded, so there
        // is no single number to compare and the reason is checked instead.
        if (std::isnan(r.logLikelihood)) {
            EXPECT_EQ(m.logLikelihood.reason, texts::kEmptyCellLikelihood);
        } else {
            // Can be held far tighter than the variances: the likelihood is flat at its maximum,
            // so a relative error of 1e-6 in a variance there changes it only by the order of the
            // square, 1e-12.
            expectRelative(m.logLikelihood, r.logLikelihood, 1e-9, "log-likelihood");
        }

        ASSERT_EQ(m.tests.size(), r.effects.size());
        for (std::size_t e = 0; e < r.effects.size(); ++e) {
            const EffectReference &want = r.effects[e];
            const DesignMixedTest &t = m.tests[e];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(t.effect, want.name);
            EXPECT_EQ(t.df1, want.df1);
            // A NaN F marks an effect that cannot be tested. All six results must then be
            // undefined and name the empty cell. The cell is written into the expected text, so a
            // new reference case with untestable effects needs its gap at the same place.
            if (std::isnan(want.satterthwaiteF)) {
                for (const Value *v : {&t.F, &t.df2Satterthwaite, &t.pSatterthwaite,
                                       &t.FKenwardRoger, &t.df2KenwardRoger, &t.pKenwardRoger}) {
                    EXPECT_FALSE(v->defined());
                    EXPECT_NE(v->reason.ja.find("G = g1 の A = a2, B = b1"), std::string::npos)
                        << v->reason;
                }
                continue;
            }
            // Satterthwaite's method changes only the denominator df and leaves F as it is, while
            // Kenward-Roger also rescales F; hence one plain F and a separate FKenwardRoger.
            expectRelative(t.F, want.satterthwaiteF, kF, "F");
            expectRelative(t.df2Satterthwaite, want.satterthwaiteDf, kDf, "Satterthwaite df");
            expectRelative(t.pSatterthwaite, want.satterthwaiteP, kP, "Satterthwaite p");
            expectRelative(t.FKenwardRoger, want.kenwardRogerF, kF, "Kenward-Roger F");
            expectRelative(t.df2KenwardRoger, want.kenwardRogerDf, kDf, "Kenward-Roger df");
            expectRelative(t.pKenwardRoger, want.kenwardRogerP, kP, "Kenward-Roger p");
        }

        ASSERT_EQ(m.means.size(), r.means.size());
        for (std::size_t j = 0; j < r.means.size(); ++j) {
            SCOPED_TRACE("condition " + std::to_string(j + 1));
            const DesignMixedMean &mean = m.means[j];
            const auto &want = r.means[j];
            EXPECT_EQ(mean.condition, static_cast<std::int32_t>(j));
            // For a condition with an empty cell only the mean's reason is checked; the standard
            // error, df and limits have no reference to meet.
            if (std::isnan(want[0])) {
                EXPECT_EQ(mean.mean.reason, texts::kEmptyCellMean);
                continue;
            }
            // The mean takes a tighter tolerance than its standard error because the variances
            // reach it only through the weights given to incomplete subjects. On complete data it
            // does not depend on them at all.
            expectRelative(mean.mean, want[0], 1e-9, "mean");
            expectRelative(mean.se, want[1], 1e-7, "SE");
            expectRelative(mean.df, want[2], kDf, "df");
            expectRelative(mean.ciLow, want[3], 1e-7, "CI low");
            expectRelative(mean.ciHigh, want[4], 1e-7, "CI high");
        }
    }
}

// With every subject complete and every variance positive, each stratum's variance is its
// mean square and both tests are the analysis of variance's (Type III, uncorrected).
TEST(DesignMixedModel, CompleteDataGiveTheAnalysisOfVariance) {
    // Counts the references that pass the filter, so that the check at the end fails if the data
    // change and the loop no longer compares enough of them.
    int cases = 0;
    for (const DesignMixedReference &r : kReferences) {
        // Missing values break the split into separate strata, and a component held at 0 stops a
        // stratum's variance from being its own mean square. In either case the two analyses need
        // not agree.
        if (!complete(r) || r.singular) {
            continue;
        }
        SCOPED_TRACE(r.name);
        ++cases;
        const DesignMixedModel m = fitted(r);
        const design::DesignAnalysis anova = design::analyseDesign(matrixOf(r), checkedOf(r));
        ASSERT_EQ(m.tests.size(), anova.effects.size());
        for (std::size_t e = 0; e < m.tests.size(); ++e) {
            const design::DesignEffect &want = anova.effects[e];
            const DesignMixedTest &t = m.tests[e];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(t.effect, want.name);
            EXPECT_EQ(t.df1, want.df);
            // The analysis of variance gives its error df as a plain number; wrapped in a Value it
            // can go through the same helper as the rest.
            const Value errorDf = Value::of(static_cast<long double>(want.errorDf));
            expectSame(t.F, want.F, "F");
            expectSame(t.FKenwardRoger, want.F, "Kenward-Roger F");
            expectSame(t.df2Satterthwaite, errorDf, "Satterthwaite df");
            expectSame(t.df2KenwardRoger, errorDf, "Kenward-Roger df");
            // The p-values get ten times the default tolerance, since rounding differences in F
            // and df grow on the way to a tail probability.
            expectSame(t.pSatterthwaite, want.p, "p", 1e-8L);
            expectSame(t.pKenwardRoger, want.p, "Kenward-Roger p", 1e-8L);
        }
        // the residual is the full within term's error mean square
        const design::ErrorStratum &last = anova.strata.back();
        expectSame(m.variances.back().variance,
                   Value::of(*last.ss.value / static_cast<long double>(last.df)), "residual");
    }
    EXPECT_GE(cases, 3);
}

// One within factor and no groups is the one-way model: the same fit and the same tests, its
// log-likelihood that of the sum-to-zero coding (ln k below the treatment coding's).
TEST(DesignMixedModel, OneFactorIsTheOneWayModel) {
    for (const test_support::MixedReference &r : test_support::mixedReferences()) {
        SCOPED_TRACE(r.name);
        const DataMatrix x = test_support::matrixOf(r);
        // The one-way data as a factorial design: a single within factor with k levels named 1 to
        // k, and no between factor.
        design::Design d;
        d.within.push_back({"条件", {}});
        for (int j = 0; j < r.k; ++j) {
            d.within[0].levels.push_back(std::to_string(j + 1));
        }
        const DesignMixedModel m = fitDesignMixedModel(x, design::checkDesign(d, r.n, r.k));
        const MixedModel one = fitMixedModel(x);
        ASSERT_EQ(m.reason, "");
        // With one within factor the subject is the only random term beside the residual, so there
        // are two components, the subject's first.
        ASSERT_EQ(m.variances.size(), 2u);
        expectSame(m.variances[0].variance, one.subjectVariance, "subject variance", 1e-8L);
        expectSame(m.variances[1].variance, one.residualVariance, "residual variance", 1e-8L);
        EXPECT_EQ(m.singular, one.singular);
        // With an empty cell the factorial model gives no likelihood. Otherwise the two differ by
        // the determinant of the change of coding. For k = 2 the sum-to-zero rows (1, 1) and (1,
        // -1) have determinant 2 in size, against 1 for treatment coding; REML subtracts half the
        // log of its square, which is ln 2.
        if (m.emptyCells.empty()) {
            expectSame(
                m.logLikelihood,
                Value::of(*one.logLikelihood.value - std::log(static_cast<long double>(r.k))),
                "log-likelihood");
        }
        ASSERT_EQ(m.tests.size(), 1u);
        const DesignMixedTest &t = m.tests[0];
        EXPECT_EQ(t.df1, one.test.df1);
        expectSame(t.F, one.test.satterthwaite.F, "F", 1e-8L);
        expectSame(t.df2Satterthwaite, one.test.satterthwaite.df2, "Satterthwaite df", 1e-8L);
        expectSame(t.pSatterthwaite, one.test.satterthwaite.p, "p", 1e-7L);
        expectSame(t.FKenwardRoger, one.test.kenwardRoger.F, "Kenward-Roger F", 1e-8L);
        expectSame(t.df2KenwardRoger, one.test.kenwardRoger.df2, "Kenward-Roger df", 1e-8L);
        expectSame(t.pKenwardRoger, one.test.kenwardRoger.p, "Kenward-Roger p", 1e-7L);
        ASSERT_EQ(m.means.size(), one.means.size());
        for (std::size_t j = 0; j < m.means.size(); ++j) {
            SCOPED_TRACE("condition " + std::to_string(j + 1));
            // Both models must leave the same conditions undefined; there is then no number to
            // compare for that condition.
            if (!one.means[j].mean.defined()) {
                EXPECT_FALSE(m.means[j].mean.defined());
                continue;
            }
            expectSame(m.means[j].mean, one.means[j].mean, "mean", 1e-12L);
            expectSame(m.means[j].se, one.means[j].se, "SE", 1e-8L);
            expectSame(m.means[j].df, one.means[j].df, "df", 1e-8L);
            expectSame(m.means[j].ciLow, one.means[j].ciLow, "CI low", 1e-8L);
        }
    }
}

// Scales first, then shifts: with scale -2.5 and shift 1000 the value 4 becomes 990. Missing
// values stay missing, so the pattern of gaps is the same as in x, which is left untouched.
DataMatrix transformed(const DataMatrix &x, long double scale, long double shift) {
    DataMatrix out = x;
    for (long double &v : out.values) {
        v = std::isnan(v) ? v : scale * v + shift;
    }
    return out;
}

void expectSameTests(const DesignMixedModel &a, const DesignMixedModel &b) {
    ASSERT_EQ(a.tests.size(), b.tests.size());
    for (std::size_t e = 0; e < a.tests.size(); ++e) {
        SCOPED_TRACE(a.tests[e].effect);
        expectSame(a.tests[e].F, b.tests[e].F, "F");
        expectSame(a.tests[e].df2Satterthwaite, b.tests[e].df2Satterthwaite, "Satterthwaite df");
        expectSame(a.tests[e].pSatterthwaite, b.tests[e].pSatterthwaite, "p", 1e-7L);
        expectSame(a.tests[e].FKenwardRoger, b.tests[e].FKenwardRoger, "Kenward-Roger F");
        expectSame(a.tests[e].df2KenwardRoger, b.tests[e].df2KenwardRoger, "Kenward-Roger df");
    }
}

// A change of unit moves the variances and the means and leaves every test; so does the order
// of the subjects; data moved far from zero (integers plus 10^15, exact in 64 bits) keep
// every digit of the tests.
TEST(DesignMixedModel, LocationScaleAndOrderChangeOnlyWhatTheyMust) {
    // The loops below dereference the plain fit's variances and means without asking whether they
    // are defined, so a reference added to this list must have no empty cell.
    for (const char *name : {"md_12.1, 15 % missing", "obk.long, 15 % missing",
                             "unequal groups, 20 % missing", "every stratum, 15 % missing"}) {
        const DesignMixedReference &r = reference(name);
        SCOPED_TRACE(r.name);
        const DataMatrix x = matrixOf(r);
        const design::CheckedDesign design = checkedOf(r);
        const DesignMixedModel plain = fitDesignMixedModel(x, design);

        // The negative scale also reverses the sign of every contrast. F is quadratic in the
        // contrasts and must not notice.
        const DesignMixedModel moved = fitDesignMixedModel(transformed(x, -2.5L, 1000), design);
        expectSameTests(moved, plain);
        // A variance takes the square of the scale, (-2.5)^2 = 6.25, and loses the shift: 4
        // becomes 25.
        for (std::size_t v = 0; v < plain.variances.size(); ++v) {
            const Value &p = plain.variances[v].variance;
            expectSame(moved.variances[v].variance, Value::of(6.25L * *p.value),
                       plain.variances[v].name.ja, 1e-8L);
        }
        // A mean follows the data, scale and shift alike, but its df is a ratio in which the unit
        // cancels.
        for (std::size_t j = 0; j < plain.means.size(); ++j) {
            expectSame(moved.means[j].mean, Value::of(-2.5L * *plain.means[j].mean.value + 1000),
                       "mean");
            expectSame(moved.means[j].df, plain.means[j].df, "mean's df");
        }

        // the subjects in reverse order
        DataMatrix reversed = x;
        // Works on a copy of the plain design and passes it through checkDesign again below, so
        // that the groups are derived afresh from the reversed subjects.
        design::Design d = design.design;
        // Values lie subject by subject, k to a row. Row i takes row n - 1 - i; with n = 10, row 0
        // gets row 9.
        for (std::int32_t i = 0; i < x.n; ++i) {
            for (std::int32_t j = 0; j < x.k; ++j) {
                reversed.values[static_cast<std::size_t>(i * x.k + j)] =
                    x.values[static_cast<std::size_t>((x.n - 1 - i) * x.k + j)];
            }
        }
        // levelOf has one entry per subject and must be reversed together with the rows; otherwise
        // subjects would change groups and the tests would rightly differ.
        for (design::BetweenFactor &f : d.between) {
            std::reverse(f.levelOf.begin(), f.levelOf.end());
        }
        expectSameTests(fitDesignMixedModel(reversed, design::checkDesign(d, x.n, x.k)), plain);

        // Only whole numbers survive the shift exactly. Near 10^15 a 64-bit significand steps by
        // 2^-14, about 6e-5, so a value such as 0.1 would be rounded and the tests would change
        // for a reason outside the model.
        if (std::all_of(r.x.begin(), r.x.end(),
                        [](double v) { return std::isnan(v) || v == std::floor(v); })) {
            expectSameTests(fitDesignMixedModel(transformed(x, 1, 1e15L), design), plain);
        }
    }
}

// A cell without any value: every effect's Type III hypothesis needs that cell's mean, so no
// test is given and each says why; the fit stands.
TEST(DesignMixedModel, AnEmptyCellLeavesEveryTestUndefined) {
    const DesignMixedModel m = fitted(reference("unequal groups, an empty cell"));
    ASSERT_EQ(m.reason, "");
    ASSERT_EQ(m.emptyCells.size(), 1u);
    // Cells are numbered group by group, group * 8 + condition, from 0. Within a group the last
    // factor runs fastest: (a1, b1), (a1, b2), (a2, b1), which makes the empty one condition 2.
    EXPECT_EQ(m.emptyCells[0], 0 * 8 + 2); // group g1, condition (a2, b1)
    const std::string why =
        "値のないセルがあり、この効果の仮説は推定できない (G = g1 の A = a2, B = b1)";
    for (const DesignMixedTest &t : m.tests) {
        EXPECT_EQ(t.F.reason, why);
        EXPECT_EQ(t.pKenwardRoger.reason, why);
    }
    EXPECT_TRUE(m.variances.back().variance.defined());
}

// A singular fit (lme4's boundary): the components estimated as 0 are exactly 0 and named.
TEST(DesignMixedModel, ASingularFitSaysWhichComponentsAreZero) {
    const DesignMixedModel m = fitted(reference("three within factors, 15 % missing"));
    ASSERT_TRUE(m.singular);
    std::vector<std::string> zero;
    for (const VarianceComponent &v : m.variances) {
        ASSERT_TRUE(v.variance.defined());
        // An exact comparison is meant: a component at the boundary has to be 0 itself, not merely
        // small.
        if (*v.variance.value == 0) {
            zero.push_back(v.name.ja);
        }
    }
    // Three within factors give seven random terms: the subject and its interactions with the
    // three factors and their three pairs. The subject's variance is positive, as checked below,
    // so all six interactions are at the boundary.
    EXPECT_EQ(zero.size(), 6u);
    for (const std::string &name : zero) {
        EXPECT_NE(m.note.ja.find(name), std::string::npos) << m.note;
    }
    EXPECT_GT(*m.variances.front().variance.value, 0);
}

// The components' names, the note of a singular fit and the reasons of untestable effects in
// English, the data's names as given.
TEST(DesignMixedModel, NamesNotesAndReasonsInEnglish) {
    const DesignMixedModel singular = fitted(reference("three within factors, 15 % missing"));
    EXPECT_EQ(singular.variances.front().name.en, "Subject");
    EXPECT_EQ(singular.variances[1].name.en, "Subject:A");
    EXPECT_EQ(singular.variances.back().name.en, "Residual");
    // rfind with start position 0 can match only at the beginning, so this asks whether the note
    // starts with these words.
    EXPECT_EQ(singular.note.en.rfind("The variance component ", 0), 0u) << singular.note.en;
    for (const VarianceComponent &v : singular.variances) {
        if (*v.variance.value == 0) {
            EXPECT_NE(singular.note.en.find(v.name.en), std::string::npos) << singular.note.en;
        }
    }
    const DesignMixedModel empty = fitted(reference("unequal groups, an empty cell"));
    for (const DesignMixedTest &t : empty.tests) {
        EXPECT_EQ(t.F.reason.en, "a cell has no value, so this effect's hypothesis cannot be "
                                 "estimated (A = a2, B = b1 in G = g1)");
    }
    EXPECT_EQ(empty.logLikelihood.reason.en,
              "a cell has no value, so the REML log-likelihood depends on the coding of the fixed "
              "effects");
}

// A 2 x 2 within design, with a between factor G only if groupOf is given. groupOf holds one
// 0-based code per subject, and a level is made for each code up to the largest: {0, 1} gives g0
// and g1. The 4 passed to checkDesign is the number of conditions, 2 * 2.
design::CheckedDesign twoByTwo(std::int32_t subjects, std::vector<std::int32_t> groupOf = {}) {
    design::Design d;
    d.within = {{"A", {"1", "2"}}, {"B", {"1", "2"}}};
    if (!groupOf.empty()) {
        design::BetweenFactor g{"G", {}, std::move(groupOf), false};
        // The largest code is read from g.levelOf because groupOf has been moved from by now.
        for (std::int32_t c = 0; c <= *std::max_element(g.levelOf.begin(), g.levelOf.end()); ++c) {
            g.levels.push_back("g" + std::to_string(c));
        }
        d.between.push_back(std::move(g));
    }
    return design::checkDesign(std::move(d), subjects, 4);
}

TEST(DesignMixedModel, InputsWithNothingToEstimateSayWhy) {
    using test_support::matrix;
    const long double inf = std::numeric_limits<long double>::infinity();
    design::Design between;
    between.between.push_back({"G", {"a", "b"}, {0, 0, 1, 1}, false});
    std::vector<std::int32_t> many;
    // One group per subject: 126 groups times 4 conditions are 504 cells, more than the model
    // accepts.
    for (std::int32_t c = 0; c < 126; ++c) {
        many.push_back(c);
    }
    // These data also have as many cells as values and no variation, so the case shows that the
    // limit on cells is reported ahead of those reasons.
    DataMatrix wide;
    wide.n = 126;
    wide.k = 4;
    wide.values.assign(126 * 4, 1);
    // Each case is built to meet one reason. With a single value per subject, the subjects'
    // variance cannot be told from the residual's. Two subjects in two groups give 8 values for 8
    // cell means, leaving 0 degrees of freedom. In the last case the rows are 1, 2, 4, 8 plus 0,
    // 10 and -4, so subject and condition explain everything and the residual is 0.
    struct Case {
        const char *what;
        DataMatrix x;
        design::CheckedDesign design;
        Message reason;
    } cases[] = {
        {"no within factor", matrix({{1}, {2}, {3}, {5}}), design::checkDesign(between, 4, 1),
         texts::kNoWithinFactor},
        {"more cells than the limit", wide, twoByTwo(126, many), texts::kTooManyCells},
        {"no subject with a value",
         matrix(
             {{kMissing, kMissing, kMissing, kMissing}, {kMissing, kMissing, kMissing, kMissing}}),
         twoByTwo(2), reasons::kNoObservedValues},
        {"one subject with values",
         matrix({{1, 2, 3, 5}, {kMissing, kMissing, kMissing, kMissing}}), twoByTwo(2),
         reasons::kOneSubject},
        {"no subject with two values",
         matrix({{1, kMissing, kMissing, kMissing},
                 {kMissing, 2, kMissing, kMissing},
                 {kMissing, kMissing, 4, kMissing},
                 {kMissing, kMissing, kMissing, 3},
                 {2, kMissing, kMissing, kMissing}}),
         twoByTwo(5), reasons::kNoRepeatedValues},
        {"an infinite value", matrix({{1, 2, 3, 5}, {2, inf, 1, 4}, {3, 3, 2, 2}}), twoByTwo(3),
         reasons::kOverflow},
        {"as many cells as values", matrix({{1, 2, 3, 5}, {2, 4, 1, 4}}), twoByTwo(2, {0, 1}),
         reasons::kNoDegreesOfFreedom},
        {"values that are the subjects' levels plus the cells' means",
         matrix({{1, 2, 4, 8}, {11, 12, 14, 18}, {-3, -2, 0, 4}}), twoByTwo(3),
         reasons::kZeroResidualVariance},
    };
    // A fit that cannot be made passes its reason on to the likelihood, the variances and the
    // tests, so whichever result a caller reads explains itself. The list of means is left empty,
    // unlike a fit with an empty cell, which keeps an entry for each condition.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DesignMixedModel m = fitDesignMixedModel(c.x, c.design);
        EXPECT_EQ(m.reason, c.reason);
        EXPECT_EQ(m.logLikelihood.reason, c.reason);
        for (const VarianceComponent &v : m.variances) {
            EXPECT_EQ(v.variance.reason, c.reason);
        }
        for (const DesignMixedTest &t : m.tests) {
            EXPECT_EQ(t.F.reason, c.reason);
            EXPECT_EQ(t.pKenwardRoger.reason, c.reason);
        }
        EXPECT_TRUE(m.means.empty());
    }
}

TEST(DesignMixedModel, RefusesArgumentsOutsideItsDomain) {
    const DesignMixedReference &r = reference("md_12.1");
    const DataMatrix x = matrixOf(r);
    const design::CheckedDesign design = checkedOf(r);
    // The level must lie strictly between 0 and 1. NaN is tried as well because it would slip
    // through a check written as level <= 0 || level >= 1.
    for (const long double level : {0.0L, 1.0L, -0.5L, kMissing}) {
        EXPECT_THROW(fitDesignMixedModel(x, design, level), std::invalid_argument);
    }
    // Drops the last subject from n and from the values alike, so the matrix is consistent in
    // itself and disagrees only with the design, which was checked for one subject more.
    DataMatrix fewer = x;
    fewer.n -= 1;
    fewer.values.resize(fewer.values.size() - static_cast<std::size_t>(x.k));
    EXPECT_THROW(fitDesignMixedModel(fewer, design), std::invalid_argument);
}

TEST(DesignMixedModel, StopsWhenCancelled) {
    const DesignMixedReference &r = reference("obk.long, 15 % missing");
    // The callback asks to stop from its first call on; the fit must then end by throwing and
    // return no partial model.
    EXPECT_THROW(fitDesignMixedModel(matrixOf(r), checkedOf(r), 0.95L, [] { return true; }),
                 Cancelled);
}

// The search reaches the same estimate from starts far from it on either side, at the
// boundary and off it.
TEST(DesignReml, FindsTheSameEstimateFromFarStarts) {
    for (const char *name : {"md_12.1, 15 % missing", "unequal groups, 20 % missing",
                             "three within factors, 15 % missing", "every stratum, 15 % missing"}) {
        const DesignMixedReference &r = reference(name);
        SCOPED_TRACE(r.name);
        const design::CheckedDesign design = checkedOf(r);
        std::vector<std::int32_t> levels;
        for (const design::WithinFactor &f : design.design.within) {
            levels.push_back(static_cast<std::int32_t>(f.levels.size()));
        }
        std::vector<design::Term> terms =
            design::factorialTerms(static_cast<int>(design.design.within.size()));
        // The last term is the interaction of all within factors. A subject has one value per
        // combination, so this term is the residual and not a random term of its own. With two
        // factors the subject, A and B remain of the subject, A, B and A:B.
        terms.pop_back();
        PatternLimits limits;
        limits.randomTerms = static_cast<int>(terms.size());
        const DesignPatternSums sums =
            sumDesignPatterns(matrixOf(r), design.groupOf, design.groups, limits);
        const DesignReml reml(sums, levels, terms);
        // The reference estimate starts from the moment estimates, or from 1 for each component if
        // there are none.
        const RemlEstimate best = estimateComponents(
            reml, momentStart(reml).value_or(std::vector<long double>(terms.size(), 1)));
        // Here success is a null reason, not an empty message as in the fitted model.
        ASSERT_EQ(best.reason, nullptr);
        for (const long double start : {1e-3L, 1.0L, 30.0L}) {
            SCOPED_TRACE("start " + std::to_string(static_cast<double>(start)));
            const RemlEstimate other =
                estimateComponents(reml, std::vector<long double>(terms.size(), start));
            ASSERT_EQ(other.reason, nullptr);
            for (std::size_t t = 0; t < terms.size(); ++t) {
                // An absolute tolerance, since a component at the boundary is 0 and a relative one
                // would then allow no difference at all.
                EXPECT_NEAR(static_cast<double>(other.theta[t]), static_cast<double>(best.theta[t]),
                            1e-8)
                    << "component " << t;
            }
        }
    }
}

// The pattern sums (on two threads at this size): per pattern the cross products of the values
// about their cells' means, as a plain computation has them; beyond the work limit the second
// pass is not made and the reason counts the patterns.
TEST(DesignPatterns, SumsAboutTheCellMeansAndTheLimit) {
    DataMatrix x;
    x.n = 40000;
    x.k = 6;
    const std::int32_t g = 3;
    // A linear congruential generator with a fixed start. Unsigned overflow wraps modulo 2^64 by
    // definition, so every run sees the same data.
    std::uint64_t state = 7;
    std::vector<std::int32_t> groupOf;
    for (std::int32_t i = 0; i < x.n; ++i) {
        // 7 leaves remainder 1 when divided by 3, so the groups simply cycle 0, 1, 2.
        groupOf.push_back((i * 7) % g);
        for (std::int32_t j = 0; j < x.k; ++j) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top 53 bits divided by 2^53 give u in [0, 1).
            const auto u = static_cast<long double>(state >> 11) / 9007199254740992.0L;
            // About 15 % of the cells go missing. The rest lie near 10^6 with a spread of under
            // 100: u = 0.5, j = 2 in group 1 gives 1000053. Squares of the raw values are near
            // 10^12, so sums not taken about the means would lose the digits compared below.
            x.values.push_back(u < 0.15L ? kMissing : 1e6L + 100 * u + j + groupOf.back());
        }
    }
    PatternLimits limits;
    limits.randomTerms = 3;
    const DesignPatternSums sums = sumDesignPatterns(x, groupOf, g, limits);
    ASSERT_EQ(sums.reason, "");
    EXPECT_EQ(sums.subjectsUsed + sums.subjectsWithout, x.n);

    // the plain computation: the cells' means, then each subject's cross products
    const auto k = static_cast<std::size_t>(x.k);
    std::vector<long double> mean(static_cast<std::size_t>(g) * k, 0);
    std::vector<long double> count(static_cast<std::size_t>(g) * k, 0);
    for (std::int32_t i = 0; i < x.n; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            const long double v = x.values[static_cast<std::size_t>(i) * k + j];
            if (!std::isnan(v)) {
                mean[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(i)]) * k + j] += v;
                count[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(i)]) * k + j] += 1;
            }
        }
    }
    for (std::size_t c = 0; c < mean.size(); ++c) {
        // Needs a value in every cell; with some 13000 subjects per group and 85 % of the values
        // present, none is empty.
        mean[c] /= count[c];
    }
    // One matrix over all groups, each value taken about its own group's mean. A pair of
    // conditions counts only for subjects that have both.
    MixedMatrix plain = MixedMatrix::Zero(x.k, x.k);
    for (std::int32_t i = 0; i < x.n; ++i) {
        const auto c = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(i)]);
        for (std::size_t a = 0; a < k; ++a) {
            for (std::size_t b = 0; b < k; ++b) {
                const long double va = x.values[static_cast<std::size_t>(i) * k + a];
                const long double vb = x.values[static_cast<std::size_t>(i) * k + b];
                if (!std::isnan(va) && !std::isnan(vb)) {
                    plain(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) +=
                        (va - mean[c * k + a]) * (vb - mean[c * k + b]);
                }
            }
        }
    }
    MixedMatrix summed = MixedMatrix::Zero(x.k, x.k);
    long double subjects = 0;
    for (const ObservedPattern &p : sums.patterns) {
        subjects += p.subjects;
        for (std::size_t a = 0; a < p.cells.size(); ++a) {
            for (std::size_t b = 0; b < p.cells.size(); ++b) {
                // A pattern's scatter is indexed by position among its observed cells: with cells
                // 0, 2, 5 the entry (1, 2) belongs to conditions 2 and 5. It is held in units of
                // 2^exponent per value, hence twice the exponent for a product: with exponent 3,
                // values are in eighths of their size and products need a factor 64.
                summed(p.cells[a], p.cells[b]) += std::ldexp(
                    p.scatter(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)),
                    2 * sums.exponent);
            }
        }
    }
    EXPECT_EQ(subjects, sums.subjectsUsed);
    EXPECT_LT((summed - plain).cwiseAbs().maxCoeff(), 1e-13L * plain.cwiseAbs().maxCoeff());
    // ... and the slots' sums about the means add up to 0 in each cell
    MixedMatrix cellSums = MixedMatrix::Zero(g, x.k);
    // A slot holds the sums for one group within one pattern. These need not vanish singly, as a
    // cell's mean is taken over all patterns that observe it; only their total over the patterns
    // does.
    for (const PatternSlot &slot : sums.slots) {
        const std::vector<std::int32_t> &cells =
            sums.patterns[static_cast<std::size_t>(slot.pattern)].cells;
        for (std::size_t a = 0; a < cells.size(); ++a) {
            cellSums(slot.group, cells[a]) += slot.sums(static_cast<Eigen::Index>(a));
        }
    }
    EXPECT_LT(cellSums.cwiseAbs().maxCoeff(), 1e-12L);

    // The same data passed under the default limit above, so the refusal comes from this small one
    // alone. The count in the message must equal the number of patterns the full run found.
    limits.maxWork = 1000;
    const DesignPatternSums refused = sumDesignPatterns(x, groupOf, g, limits);
    EXPECT_EQ(refused.reason,
              fillIn(texts::kTooManyPatterns, {std::to_string(sums.patterns.size())}));
}

} // namespace
} // namespace rmanova::mixed
