// The design with one within factor and no groups is the one-way analysis: every number of
// summarise() again, to a relative 1e-15 (the partial eta squared interval's ends to the
// 4e-15 of its root finder), and on data far from zero the exact sums; its follow-ups are the
// one-way descriptives, pairwise t tests and multivariate test.
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/sample_tables.h"
#include "statistics/summary/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace rmanova::design {
namespace {

using test_support::generatedTable;

// The levels are named "1" to "k" after the conditions' numbers, which lets the follow-up test
// compare the names in a pair with the numbers in the one-way summary.
Design oneFactor(std::int32_t k) {
    WithinFactor f{"条件", {}};
    for (std::int32_t j = 1; j <= k; ++j) {
        f.levels.push_back(std::to_string(j));
    }
    return {{f}, {}};
}

DesignAnalysis analyseOneWay(const DataMatrix &x) {
    return analyseDesign(x, checkDesign(oneFactor(x.k), x.n, x.k));
}

void expectSame(long double actual, long double expected, const char *what,
                long double tolerance = 1e-15L) {
    // Purely relative, so an expected 0 has to be met exactly.
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(actual) << " vs " << static_cast<double>(expected);
}

void expectSame(const Value &actual, const Value &expected, const char *what,
                long double tolerance = 1e-15L) {
    // A value undefined on both sides counts as agreement, and the reasons may differ in wording;
    // one undefined on a single side fails with both reasons shown.
    ASSERT_EQ(actual.defined(), expected.defined())
        << what << ": " << actual.reason << " / " << expected.reason;
    if (expected.defined()) {
        expectSame(*actual.value, *expected.value, what, tolerance);
    }
}

void expectSameCorrection(const std::optional<CorrectedTest> &actual,
                          const std::optional<Correction> &expected, const char *what) {
    // Both absent passes, as for data on which neither analysis gives a correction. The check also
    // guards the reads below, and the fields are compared one by one because the two sides are of
    // different types.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        expectSame(actual->epsilon, expected->epsilon, what);
        expectSame(actual->df1, expected->df1, what);
        expectSame(actual->df2, expected->df2, what);
        expectSame(actual->p, expected->p, what);
    }
}

TEST(OneWayDesign, ReproducesTheOneWaySummary) {
    struct Case {
        std::int32_t n, k;
        std::uint64_t seed;
        int decimals;
    };
    // The sizes are chosen for the branches they reach, as noted at each, so a changed n or k can
    // leave a branch untested. A negative number of decimals leaves the generated values
    // unrounded.
    const Case cases[] = {
        {12, 4, 1, 2},    // typed decimals: the one-way sums are exact
        {30, 6, 2, -1},   // continuous values
        {5, 2, 3, 1},     // two conditions: no test, both epsilons 1
        {4, 5, 4, -1},    // fewer subjects than conditions: no sphericity
        {200, 8, 5, 3},   // Mauchly's p with its second term
        {9, 3, 6, 0},     // integers, with ties
        {1500, 50, 7, -1} // the two threads of both passes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.k));
        const DataMatrix x = generatedTable(c.n, c.k, c.seed, c.decimals);
        const Summary s = summarise(x);
        const DesignAnalysis a = analyseOneWay(x);
        ASSERT_EQ(a.effects.size(), 1u);
        const DesignEffect &e = a.effects[0];
        EXPECT_EQ(e.name, "条件");
        // The summary holds its sums of squares as plain numbers; wrapping them picks the overload
        // that also requires the design's value to be defined.
        expectSame(e.ss, Value::of(s.anova.conditions.ss), "SS conditions");
        expectSame(e.errorSs, Value::of(s.anova.residual.ss), "SS residual");
        // A single within factor leaves two strata. The first is that between subjects, whose sum
        // of squares and df are those of the one-way subjects row.
        ASSERT_EQ(a.strata.size(), 2u);
        expectSame(a.strata[0].ss, Value::of(s.anova.subjects.ss), "SS subjects");
        EXPECT_EQ(a.strata[0].df, s.anova.subjects.df);
        EXPECT_EQ(e.df, s.anova.conditions.df);
        EXPECT_EQ(e.errorDf, s.anova.residual.df);
        expectSame(e.ms, s.anova.conditions.ms, "MS conditions");
        expectSame(e.errorMs, s.anova.residual.ms, "MS residual");
        expectSame(e.F, s.anova.F, "F");
        expectSame(e.p, s.anova.p, "p");

        // Whether Mauchly's test exists must agree first: in the cases with two conditions or with
        // too few subjects, a missing test on both sides is the right outcome.
        ASSERT_EQ(e.mauchly.has_value(), s.sphericity.has_value()) << e.mauchlyReason;
        if (s.sphericity) {
            expectSame(e.mauchly->W, s.sphericity->W, "W");
            expectSame(e.mauchly->chi2, s.sphericity->chi2, "chi2");
            EXPECT_EQ(e.mauchly->df, s.sphericity->df);
            expectSame(e.mauchly->p, s.sphericity->p, "Mauchly's p");
        }
        expectSameCorrection(e.greenhouseGeisser, s.greenhouseGeisser, "Greenhouse-Geisser");
        expectSameCorrection(e.huynhFeldt, s.huynhFeldt, "Huynh-Feldt");

        expectSame(e.partialEtaSquared, s.partialEtaSquared, "partial eta squared");
        expectSame(e.generalizedEtaSquared, s.generalizedEtaSquared, "generalized eta squared");
        expectSame(e.partialEtaSquaredLow, s.partialEtaSquaredLow, "its interval", 1e-12L);
        expectSame(e.partialEtaSquaredHigh, s.partialEtaSquaredHigh, "its interval", 1e-12L);

        // One cell per condition, in the order of the conditions, so cell j is descriptive j.
        ASSERT_EQ(a.cells.size(), s.descriptives.size());
        for (std::size_t j = 0; j < s.descriptives.size(); ++j) {
            const CellDescriptive &cell = a.cells[j];
            const Descriptive &d = s.descriptives[j];
            EXPECT_EQ(cell.n, d.n);
            expectSame(cell.mean, d.mean, "mean");
            expectSame(cell.sd, d.sd, "SD");
            expectSame(cell.se, d.se, "SE");
            expectSame(cell.ciLow, d.ciLow, "CI low");
            expectSame(cell.ciHigh, d.ciHigh, "CI high");
        }
    }
}

TEST(OneWayDesign, ItsFollowUpsAreTheOneWayMeansPairsAndMultivariateTest) {
    // Each size has more subjects than conditions, so the multivariate test asserted below can be
    // computed.
    for (const auto &[n, k] : {std::pair{12, 4}, std::pair{30, 6}, std::pair{9, 3}}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(k));
        const DataMatrix x = generatedTable(n, k, 11, 2);
        const Summary s = summarise(x);
        const CheckedDesign design = checkDesign(oneFactor(k), n, k);
        const DesignAnalysis a = analyseDesign(x, design);

        const std::vector<MarginalMeansTable> means = marginalMeans(a, design);
        // The only effect is the factor itself, so there is a single table, with one mean per
        // condition.
        ASSERT_EQ(means.size(), 1u);
        ASSERT_EQ(means[0].means.size(), s.descriptives.size());
        for (std::size_t j = 0; j < s.descriptives.size(); ++j) {
            const MarginalMean &m = means[0].means[j];
            expectSame(m.mean, s.descriptives[j].mean, "mean");
            expectSame(m.se, s.descriptives[j].se, "SE", 1e-14L);
            expectSame(m.ciLow, s.descriptives[j].ciLow, "CI low", 1e-14L);
            expectSame(m.ciHigh, s.descriptives[j].ciHigh, "CI high", 1e-14L);
        }

        // Only these two adjustments have a counterpart in the one-way summary, which carries
        // pHolm and pBonferroni. The separate error term is the one that gives each pair its own
        // paired t test.
        for (const Adjustment adjust : {Adjustment::holm, Adjustment::bonferroni}) {
            const std::vector<PostHocTable> tables =
                postHocComparisons(a, design, ErrorTerm::separate, adjust);
            ASSERT_EQ(tables.size(), 1u);
            // There are k(k - 1)/2 pairs, 6 for 4 conditions, and they are matched by position, so
            // both analyses must list them in the same order.
            ASSERT_EQ(tables[0].comparisons.size(), s.pairwise.size());
            for (std::size_t i = 0; i < s.pairwise.size(); ++i) {
                const PostHocComparison &c = tables[0].comparisons[i];
                const PairwiseComparison &w = s.pairwise[i];
                EXPECT_EQ(c.a, std::to_string(w.a));
                EXPECT_EQ(c.b, std::to_string(w.b));
                expectSame(c.difference, w.meanDifference, "difference", 1e-14L);
                expectSame(c.se, w.se, "SE", 1e-13L);
                expectSame(c.df, Value::of(w.df), "df");
                expectSame(c.t, w.t, "t", 1e-13L);
                // Looser than for t, since a small relative error in t becomes a larger one in a
                // small tail probability.
                expectSame(c.p, w.p, "p", 1e-12L);
                expectSame(c.pAdjusted, adjust == Adjustment::holm ? w.pHolm : w.pBonferroni,
                           "adjusted p", 1e-12L);
            }
        }

        // one response set and a hypothesis of one df: Hotelling's exact F
        const std::vector<MultivariateEffect> tests = multivariateTests(a, design);
        ASSERT_EQ(tests.size(), 1u);
        ASSERT_TRUE(s.multivariate);
        // With a hypothesis of one df there is one nonzero eigenvalue L: Pillai is L / (1 + L),
        // Wilks 1 / (1 + L), and Hotelling-Lawley and Roy are both L. The four therefore lead to
        // the same F, with k - 1 and n - k + 1 df: 3 and 9 for 12 subjects and 4 conditions.
        for (const MultivariateStatistic *t :
             {&tests[0].pillai, &tests[0].wilks, &tests[0].hotellingLawley, &tests[0].roy}) {
            expectSame(t->F, s.multivariate->F, "F", 1e-12L);
            expectSame(t->df1, Value::of(s.multivariate->df1), "df1");
            expectSame(t->df2, Value::of(s.multivariate->df2), "df2");
            expectSame(t->p, s.multivariate->p, "p", 1e-11L);
        }
        expectSame(tests[0].pillai.value, s.multivariate->pillai, "Pillai", 1e-13L);
        expectSame(tests[0].wilks.value, s.multivariate->wilks, "Wilks", 1e-13L);
    }
}

// The data are whole numbers times powers of two, so that they enter the test without the rounding
// of a decimal literal; the expected results are stored beside them.
struct ExactCase {
    const char *name;
    int n, k;
    std::vector<std::pair<std::int64_t, int>> values; // m * 2^e, subject by subject
    long double ssSubjects, ssConditions, ssResidual, F, p;
};

const std::vector<ExactCase> kExactCases = {
#include "statistics/exact_sums_cases.inc"
};

TEST(OneWayDesign, KeepsTheDigitsOfDataFarFromZero) {
    for (const ExactCase &c : kExactCases) {
        SCOPED_TRACE(c.name);
        DataMatrix x;
        x.n = c.n;
        x.k = c.k;
        for (const auto &[m, e] : c.values) {
            // Scaling by a power of two does not round: m = 3 with e = -2 is exactly 0.75. The
            // values are appended subject by subject, k at a time, as DataMatrix holds them.
            x.values.push_back(std::ldexp(static_cast<long double>(m), e));
        }
        const DesignAnalysis a = analyseOneWay(x);
        const DesignEffect &e = a.effects[0];
        // These values are read directly below, so each has to be known to exist first.
        ASSERT_TRUE(e.ss.defined() && e.errorSs.defined() && a.strata[0].ss.defined());
        ASSERT_TRUE(e.F.defined() && e.p.defined());
        // The bound asks for digits that raw squares would lose: values near 1e9 have squares near
        // 1e18, and with some 19 digits in extended precision a spread of about 1 would keep
        // hardly one of them.
        expectSame(*a.strata[0].ss.value, c.ssSubjects, "SS subjects", 1e-12L);
        expectSame(*e.ss.value, c.ssConditions, "SS conditions", 1e-12L);
        expectSame(*e.errorSs.value, c.ssResidual, "SS residual", 1e-12L);
        expectSame(*e.F.value, c.F, "F", 1e-12L);
        expectSame(*e.p.value, c.p, "p", 1e-12L);
    }
}

} // namespace
} // namespace rmanova::design
