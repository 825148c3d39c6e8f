// The analysis against reference values computed by R (car::Anova, afex, t.test, p.adjust)
// on published data sets and small hand-made tables; make_reference.R regenerates
// reference_cases.inc. Values agree to a relative 1e-10, p-values to an absolute 1e-12 or a
// relative 1e-8, whichever is looser.
#include "statistics/summary/summary.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rmanova {
namespace {

// Turns each stored case into a DataMatrix, analyses it with one call of summarise, and compares
// the resulting Summary with the reference numbers. Statistics go through expectNear and p-values
// through expectP, which differ in tolerance; the overloads for Value first demand that the value
// is defined. A NaN in W or gg marks a result the case doesn't have: the summary must then leave
// it out and give a reason, except with two conditions, where both corrections exist with epsilon
// 1.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Reference {
    const char *name;
    int n, k;
    std::vector<double> x; // subject by subject
    double ssSubjects, ssConditions, ssResidual, F, p;
    // W and gg also act as switches. When W is NaN the test doesn't read chi2 and mauchlyP, and
    // when gg is NaN it doesn't read ggP, hf and hfP.
    double W, chi2, mauchlyP, gg, ggP, hf, hfP, partialEta, generalizedEta;
    std::vector<std::array<double, 4>> descriptives; // mean, sd, ci low, ci high
    // a, b, mean, se, t, p, ci low, ci high, d_z, holm, bonferroni
    std::vector<std::array<double, 11>> pairs;
};

const std::vector<Reference> kReferences = {
#include "reference_cases.inc"
};

// The tolerance is purely relative, so an expected 0 is met only by exactly 0, and a NaN on either
// side fails because the comparison is false. An expected 137.35 allows a difference of about
// 1.4e-8.
void expectNear(long double actual, double expected, const std::string &what) {
    EXPECT_LE(std::fabs(static_cast<double>(actual) - expected), 1e-10 * std::fabs(expected))
        << what << ": " << static_cast<double>(actual) << " vs " << expected;
}

// The two bounds meet at p = 1e-4. Above it the relative one is looser (0.05 allows 5e-10); below
// it the floor of 1e-12 keeps tiny p-values from needing digits that don't matter.
void expectP(long double actual, double expected, const std::string &what) {
    const double tolerance = std::max(1e-12, 1e-8 * std::fabs(expected));
    EXPECT_LE(std::fabs(static_cast<double>(actual) - expected), tolerance)
        << what << ": " << static_cast<double>(actual) << " vs " << expected;
}

// The assertion guards the dereference. It returns from this helper only, so the test goes on to
// the next quantity.
void expectNear(const Value &actual, double expected, const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    expectNear(*actual.value, expected, what);
}

void expectP(const Value &actual, double expected, const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    expectP(*actual.value, expected, what);
}

DataMatrix matrixOf(const Reference &r) {
    DataMatrix m;
    m.n = r.n;
    m.k = r.k;
    m.values.assign(r.x.begin(), r.x.end());
    return m;
}

// An ASSERT written directly in this body ends the whole test, so the cases after the failing one
// aren't run; an EXPECT lets the loop continue.
TEST(StatisticsReference, AgreesWithAnIndependentImplementation) {
    for (const Reference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const Summary s = summarise(matrixOf(r));
        EXPECT_EQ(s.subjects, r.n);
        EXPECT_EQ(s.conditions, r.k);

        expectNear(s.anova.subjects.ss, r.ssSubjects, "SS subjects");
        expectNear(s.anova.conditions.ss, r.ssConditions, "SS conditions");
        expectNear(s.anova.residual.ss, r.ssResidual, "SS residual");
        EXPECT_EQ(s.anova.conditions.df, r.k - 1);
        EXPECT_EQ(s.anova.residual.df, (r.n - 1) * (r.k - 1));
        expectNear(s.anova.F, r.F, "F");
        expectP(s.anova.p, r.p, "p");

        if (std::isnan(r.W)) {
            EXPECT_FALSE(s.sphericity);
            EXPECT_FALSE(s.sphericityReason.empty());
        } else {
            ASSERT_TRUE(s.sphericity);
            expectNear(s.sphericity->W, r.W, "W");
            expectNear(s.sphericity->chi2, r.chi2, "chi2");
            // Four conditions give 3 * 4 / 2 - 1 = 5. The product of neighbouring integers is
            // even, so the division is exact.
            EXPECT_EQ(s.sphericity->df, (r.k - 1) * r.k / 2 - 1);
            expectP(s.sphericity->p, r.mauchlyP, "Mauchly p");
        }
        if (std::isnan(r.gg)) {
            // Two conditions have a single difference, so sphericity can't be violated: epsilon is
            // exactly 1 and the corrected p equals the uncorrected r.p.
            if (r.k == 2) {
                ASSERT_TRUE(s.greenhouseGeisser && s.huynhFeldt);
                EXPECT_EQ(s.greenhouseGeisser->epsilon, 1);
                EXPECT_EQ(s.huynhFeldt->epsilon, 1);
                expectP(s.greenhouseGeisser->p, r.p, "GG p at k = 2");
            } else {
                EXPECT_FALSE(s.greenhouseGeisser);
                EXPECT_FALSE(s.huynhFeldt);
                EXPECT_FALSE(s.correctionReason.empty());
            }
        } else {
            ASSERT_TRUE(s.greenhouseGeisser && s.huynhFeldt);
            expectNear(s.greenhouseGeisser->epsilon, r.gg, "GG epsilon");
            // Both degrees of freedom shrink by the same epsilon: 0.5 with k = 4 and n = 5 turns 3
            // and 12 into 1.5 and 6.
            expectNear(s.greenhouseGeisser->df1, r.gg * (r.k - 1), "GG df1");
            expectNear(s.greenhouseGeisser->df2, r.gg * (r.k - 1) * (r.n - 1), "GG df2");
            expectP(s.greenhouseGeisser->p, r.ggP, "GG p");
            expectNear(s.huynhFeldt->epsilon, r.hf, "HF epsilon");
            expectP(s.huynhFeldt->p, r.hfP, "HF p");
        }
        expectNear(s.partialEtaSquared, r.partialEta, "partial eta squared");
        expectNear(s.generalizedEtaSquared, r.generalizedEta, "generalized eta squared");

        ASSERT_EQ(s.descriptives.size(), r.descriptives.size());
        for (std::size_t j = 0; j < r.descriptives.size(); ++j) {
            SCOPED_TRACE("condition " + std::to_string(j + 1));
            const Descriptive &d = s.descriptives[j];
            const auto &e = r.descriptives[j];
            EXPECT_EQ(d.n, r.n);
            expectNear(d.mean, e[0], "mean");
            expectNear(d.sd, e[1], "sd");
            // The reference has no standard error of its own, so it is derived from the reference
            // sd.
            expectNear(d.se, e[1] / std::sqrt(r.n), "se");
            expectNear(d.ciLow, e[2], "ci low");
            expectNear(d.ciHigh, e[3], "ci high");
        }

        // Pairs are matched by position, so their order is checked too.
        ASSERT_EQ(s.pairwise.size(), r.pairs.size());
        for (std::size_t q = 0; q < r.pairs.size(); ++q) {
            const PairwiseComparison &c = s.pairwise[q];
            const auto &e = r.pairs[q];
            SCOPED_TRACE("pair " + std::to_string(c.a) + "-" + std::to_string(c.b));
            EXPECT_EQ(c.a, static_cast<int>(e[0]));
            EXPECT_EQ(c.b, static_cast<int>(e[1]));
            EXPECT_EQ(c.df, r.n - 1);
            expectNear(c.meanDifference, e[2], "mean difference");
            expectNear(c.se, e[3], "se");
            expectNear(c.t, e[4], "t");
            expectP(c.p, e[5], "p");
            expectNear(c.ciLow, e[6], "ci low");
            expectNear(c.ciHigh, e[7], "ci high");
            expectNear(c.cohensDz, e[8], "d_z");
            expectP(c.pHolm, e[9], "Holm");
            expectP(c.pBonferroni, e[10], "Bonferroni");
        }
    }
}

} // namespace
} // namespace rmanova
