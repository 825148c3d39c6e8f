// Within effects of factorial designs: λ against R's polynomial contrasts, the one-factor
// design against the population convention, the contrasts themselves and the refusals.
#include "statistics/power/within_effect_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace rmanova::power;

// Checks power calculations for effects in factorial within-subject designs. Reference rows become
// assumptions through assumptionsOf and go to withinEffectPowerFor, whose λ, degrees of freedom
// and power must match the row. The later tests build their own inputs or borrow a row, and tie
// the sample-size search to the power function, the one-factor case to sampleSizeFor, and the
// contrast matrix to its algebraic properties. The rows are included inside this namespace, after
// the struct they use.
struct WithinCase {
    std::vector<int> levels, factors;
    std::vector<long double> means;
    long double sd, rho, epsilon, alpha;
    int n;
    // λ per subject before ε is applied; the λ of the whole plan is n q ε.
    long double q;
    int df;
    long double power;
};

#include "statistics/power/within_reference_cases.inc"

// Leaves out n, which callers pass separately, so one row can serve both the power and the
// sample-size question.
WithinEffectAssumptions assumptionsOf(const WithinCase &c) {
    WithinEffectAssumptions a;
    a.levels = c.levels;
    a.factors = c.factors;
    a.means = c.means;
    a.sd = c.sd;
    a.rho = c.rho;
    a.epsilon = c.epsilon;
    a.alpha = c.alpha;
    return a;
}

TEST(WithinEffectPower, AgreesWithPolynomialContrastsInR) {
    for (const WithinCase &c : kWithinCases) {
        SCOPED_TRACE("levels " + std::to_string(c.levels.size()) + ", factors " +
                     std::to_string(c.factors.size()) + ", N = " + std::to_string(c.n));
        const WithinEffectResult r = withinEffectPowerFor(assumptionsOf(c), c.n);
        EXPECT_EQ(r.effectDf, c.df);
        // The tolerance scales with q, so rows with small and large effects are held to the same
        // relative precision.
        EXPECT_NEAR(r.lambdaPerSubject, c.q, 1e-12L * c.q);
        EXPECT_NEAR(r.power.lambda, c.n * c.q * c.epsilon, 1e-11L * c.n * c.q);
        EXPECT_NEAR(r.power.df1, c.df * c.epsilon, 1e-15L);
        // ε shrinks both degrees of freedom; the error term has n - 1 times those of the effect.
        EXPECT_NEAR(r.power.df2, (c.n - 1) * c.df * c.epsilon, 1e-12L);
        EXPECT_NEAR(r.power.power, c.power, 1e-9L);
        EXPECT_EQ(r.power.assumptions.rho, c.rho);
        // The conditions are all cells of the design, even when the effect involves only some of
        // its factors.
        EXPECT_EQ(r.power.assumptions.conditions,
                  std::accumulate(c.levels.begin(), c.levels.end(), 1, std::multiplies<>()));
    }
}

TEST(WithinEffectPower, OneFactorIsThePopulationConvention) {
    // Means 1, 2, 3, 4 with SD 5: σ_means = √1.25, f = √1.25 / 5.
    WithinEffectAssumptions a;
    a.levels = {4};
    a.factors = {0};
    a.means = {1, 2, 3, 4};
    a.sd = 5;
    a.rho = 0.6L;
    a.epsilon = 0.7L;
    Assumptions p;
    p.conditions = 4;
    p.rho = 0.6L;
    p.epsilon = 0.7L;
    // The squared deviations from 2.5 are 2.25, 0.25, 0.25 and 2.25; their sum 5 is divided by the
    // 4 means, not by 3, which gives 1.25.
    const long double f = std::sqrt(1.25L) / 5;
    const WithinEffectResult within = withinEffectSampleSizeFor(a, 0.9L);
    const PowerResult oneWay = sampleSizeFor(p, {Measure::F, f}, 0.9L);
    EXPECT_NEAR(within.power.f, f, 1e-17L);
    EXPECT_EQ(within.power.n, oneWay.n);
    EXPECT_NEAR(within.power.lambda, oneWay.lambda, 1e-14L * oneWay.lambda);
    EXPECT_NEAR(within.power.power, oneWay.power, 1e-14L);
    EXPECT_EQ(within.power.question, Question::SampleSize);
    EXPECT_EQ(within.power.targetPower, 0.9L);
}

TEST(WithinEffectPower, SampleSizeReachesThePowerThatOneSubjectFewerMisses) {
    // The row is picked by position, so reordering the reference rows changes what is tested. Its
    // own n and power are not used.
    WithinEffectAssumptions a = assumptionsOf(kWithinCases[2]); // A × B of the 2 × 3
    const WithinEffectResult r = withinEffectSampleSizeFor(a, 0.8L);
    EXPECT_GE(r.power.power, 0.8L);
    // Needs a result of at least 3 subjects, because a plan with n = 1 is refused with an
    // exception.
    EXPECT_LT(withinEffectPowerFor(a, r.power.n - 1).power.power, 0.8L);
}

TEST(WithinEffectPower, ContrastsAreOrthonormalAndFreeOfTheGrandMean) {
    const std::vector<int> levels{3, 2, 4};
    for (const std::vector<int> &effect :
         std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}}) {
        SCOPED_TRACE(std::to_string(effect.size()) + " factors");
        const EffectContrasts c = effectContrasts(levels, effect);
        int df = 1;
        // Each factor contributes its levels less one: {1, 2} gives 1 * 3 = 3 rows, {0, 1, 2}
        // gives 2 * 1 * 3 = 6.
        for (const int f : effect)
            df *= levels[f] - 1;
        ASSERT_EQ(c.rows, df);
        // 3 * 2 * 4 cells, whichever factors the effect has: a row spans the whole design.
        ASSERT_EQ(c.cells, 24);
        for (int i = 0; i < c.rows; ++i) {
            long double sum = 0;
            for (int j = 0; j < c.cells; ++j)
                sum += c.at(i, j);
            EXPECT_NEAR(sum, 0, 1e-17L);
            for (int k = 0; k < c.rows; ++k) {
                long double dot = 0;
                for (int j = 0; j < c.cells; ++j)
                    dot += c.at(i, j) * c.at(k, j);
                // EXPECT_NEAR compares doubles, so on the diagonal this tolerance asks that the
                // dot product round to exactly 1, while off it 1e-17 is a real bound.
                EXPECT_NEAR(dot, i == k ? 1 : 0, 1e-17L);
            }
        }
    }
    // The main effect of the last factor varies fastest: it contrasts neighbouring cells.
    const EffectContrasts b = effectContrasts({2, 2}, {1});
    // Cells run (0, 0), (0, 1), (1, 0), (1, 1), so the signs alternate; the first factor would
    // give two equal signs in a row. Four entries of size 0.5 make a row of length 1.
    EXPECT_NEAR(b.at(0, 0), 0.5L, 1e-18L);
    EXPECT_NEAR(b.at(0, 1), -0.5L, 1e-18L);
    EXPECT_NEAR(b.at(0, 2), 0.5L, 1e-18L);
}

TEST(WithinEffectPower, EqualMeansHaveNoEffectToDetect) {
    WithinEffectAssumptions a;
    a.levels = {3, 3};
    a.factors = {0, 1};
    // 0.1 has no exact binary form, so averaging may leave a rounding residue, which must still
    // count as an effect of 0 below.
    a.means.assign(9, 0.1L);
    a.rho = 0.5L;
    // With λ = 0 the test rejects only at its significance level, here the default 0.05.
    EXPECT_NEAR(withinEffectPowerFor(a, 10).power.power, 0.05L, 1e-15L);
    try {
        withinEffectSampleSizeFor(a, 0.8L);
        FAIL() << "no exception";
    } catch (const InvalidPlan &e) {
        EXPECT_EQ(e.english(), "an effect of 0 cannot be detected with any number of subjects");
    }
}

TEST(WithinEffectPower, RefusesInputsOutOfRangeWithAMessage) {
    WithinEffectAssumptions good;
    good.levels = {2, 3};
    good.factors = {0, 1};
    good.means = {1, 2, 3, 4, 5, 6};
    good.rho = 0.5L;
    struct Rejection {
        const char *name;
        std::function<void(WithinEffectAssumptions &)> change;
        const char *message;
    };
    // The messages also pin the order of the checks: {1, 3} and {16, 16, 16} no longer fit the six
    // means either, yet the levels and the 4096 cells are reported first. The bounds follow from
    // the 2 × 3 design: ρ must exceed -1 / (6 - 1) = -0.2, and ε is at least 1 / (1 * 2) = 0.5.
    const Rejection rejections[] = {
        {"one level",
         [](auto &a) {
             a.levels = {1, 3};
         },
         "a factor's number of levels 1 is below 2"},
        {"too many cells",
         [](auto &a) {
             a.levels = {16, 16, 16};
         },
         "the design has more cells than the limit of 1024"},
        {"no factor", [](auto &a) { a.factors = {}; },
         "an effect's factors must be distinct factors of the design"},
        {"a factor twice",
         [](auto &a) {
             a.factors = {1, 1};
         },
         "an effect's factors must be distinct factors of the design"},
        {"no such factor", [](auto &a) { a.factors = {2}; },
         "an effect's factors must be distinct factors of the design"},
        {"means missing", [](auto &a) { a.means.pop_back(); }, "5 means are given for 6 cells"},
        {"a mean not finite", [](auto &a) { a.means[3] = NAN; },
         "the mean nan is not a finite number"},
        {"sd 0", [](auto &a) { a.sd = 0; },
         "the standard deviation 0 is not a positive finite number"},
        {"rho below -1/(cells - 1)", [](auto &a) { a.rho = -0.2L; },
         "the correlation ρ = -0.2 is not between -0.2 and 1"},
        {"epsilon below 1/df", [](auto &a) { a.epsilon = 0.4L; },
         "ε = 0.4 is not between 0.5 and 1"},
        {"alpha 1", [](auto &a) { a.alpha = 1; },
         "the significance level α = 1 is not between 0 and 1"},
    };
    for (const Rejection &r : rejections) {
        SCOPED_TRACE(r.name);
        // A fresh copy per row keeps one row's change out of the next.
        WithinEffectAssumptions a = good;
        r.change(a);
        try {
            withinEffectPowerFor(a, 20);
            // Unlike FAIL, this does not return, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const InvalidPlan &e) {
            EXPECT_EQ(e.english(), r.message);
        }
    }
    try {
        // One subject would leave (n - 1) df ε = 0 error degrees of freedom.
        withinEffectPowerFor(good, 1);
        ADD_FAILURE() << "no exception";
    } catch (const InvalidPlan &e) {
        EXPECT_EQ(e.english(), "the number of subjects 1 is below 2");
    }
}

} // namespace
