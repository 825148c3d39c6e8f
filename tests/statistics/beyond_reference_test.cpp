// The rank tests, effect-size intervals, multivariate test, polynomial contrasts and residuals
// against reference values computed by R (friedman.test, wilcox.test, effectsize, rstatix,
// car::Anova, contr.poly; see make_beyond_reference.R, which regenerates
// beyond_reference_cases.inc and contrast_reference_cases.inc). Values agree to a relative
// 1e-10, p-values to an absolute 1e-12 or a relative 1e-8, interval ends (found by root
// finding) to a relative 1e-6; residuals and contrast estimates, which can be 0, to 1e-10 of
// the data's own scale.
#include "analysis/anova.h"
#include "analysis/number_reader.h"
#include "beyond_reference.h"
#include "statistics/anova/effect_size_intervals.h"
#include "statistics/anova/multivariate.h"
#include "statistics/anova/polynomial_contrasts.h"
#include "statistics/anova/residuals.h"
#include "statistics/anova/within_subject.h"
#include "statistics/ranks/friedman.h"
#include "statistics/ranks/wilcoxon.h"
#include "statistics/sums/condition_covariance.h"
#include "statistics/sums/decimal_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::BeyondReference;
using test_support::matrixOf;

// Binds to the static table inside the function instead of copying it. The table is built by this
// call, on first use, so it does not depend on the order in which globals of other source files
// are initialised.
const std::vector<BeyondReference> &kReferences = test_support::beyondReferences();

// One table of contrast coefficients, k rows by k - 1 columns flattened into c: row j, degree
// index d sits at j * (k - 1) + d. For k = 3, the second row's quadratic entry (j = 1, d = 1) is
// c[3].
struct ContrastReference {
    int k;
    std::vector<double> c; // contr.poly(k), row by row
};

const std::vector<ContrastReference> kContrasts = {
#include "contrast_reference_cases.inc"
};

// The tolerance is absolute, and the extended value is rounded to double before it is compared. A
// NaN on either side fails, since no comparison with NaN holds; an expected NaN therefore has to
// be handled before this is called.
void expectWithin(long double actual, double expected, double tolerance, const std::string &what) {
    EXPECT_LE(std::fabs(static_cast<double>(actual) - expected), tolerance)
        << what << ": " << static_cast<double>(actual) << " vs " << expected;
}

// Defined and near, or not defined when the reference has no value.
void expectValue(const Value &actual, double expected, double relative, const std::string &what,
                 double absolute = 0) {
    // NaN in the reference stands for a quantity R does not give. The message dereferences the
    // value only when the expectation fails, which is just the case where a value is present.
    if (std::isnan(expected)) {
        EXPECT_FALSE(actual.defined()) << what << " is " << static_cast<double>(*actual.value);
        // A value that is not defined must also say why, so an empty reason is a failure of its
        // own.
        EXPECT_FALSE(actual.reason.empty()) << what;
        return;
    }
    // The assertion leaves only this helper, not the test that called it: the dereference below is
    // protected, and the caller goes on to its next quantity.
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    // The larger of the two allowances counts. With both at hand, as in expectP, a p of 0.01 gets
    // 1e-10 from the relative part, while a p of 1e-6 would get 1e-14 and is given the absolute
    // 1e-12. With no absolute part an expected 0 must be met exactly.
    expectWithin(*actual.value, expected, std::max(absolute, relative * std::fabs(expected)), what);
}

void expectNear(const Value &actual, double expected, const std::string &what) {
    expectValue(actual, expected, 1e-10, what);
}

// The two tolerances cross at p = 1e-4: above it the relative one is wider, below it the absolute
// one.
void expectP(const Value &actual, double expected, const std::string &what) {
    expectValue(actual, expected, 1e-8, what, 1e-12);
}

void expectEnd(const Value &actual, double expected, const std::string &what) {
    expectValue(actual, expected, 1e-6, what);
}

// The reference rows keep condition numbers as doubles beside the statistics. They are cast back
// to int so that the trace reads "pair 1-2" and not "pair 1.000000-2.000000".
std::string pairName(double a, double b) {
    return "pair " + std::to_string(static_cast<int>(a)) + "-" +
           std::to_string(static_cast<int>(b));
}

TEST(BeyondReference, FriedmanAndConoverAgreeWithR) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const FriedmanTest f = friedmanTest(matrixOf(r));
        expectNear(f.chi2, r.friedman[0], "chi2");
        EXPECT_EQ(f.df, r.k - 1);
        expectP(f.p, r.friedman[1], "p");
        expectNear(f.kendallsW, r.friedman[2], "W");
        expectNear(f.imanDavenportF, r.friedman[3], "Iman-Davenport F");
        EXPECT_EQ(f.df2, (r.n - 1) * (r.k - 1));
        expectP(f.imanDavenportP, r.friedman[4], "Iman-Davenport p");
        // The comparisons are made from the Friedman result, not from the data again, so a fault
        // in f also shows up in the pairs below.
        const std::vector<ConoverComparison> pairs = conoverComparisons(f);
        // A fatal check, as the loop uses one index for both lists. Pairs are matched by position,
        // so their order has to be the reference's.
        ASSERT_EQ(pairs.size(), r.conover.size());
        for (std::size_t q = 0; q < pairs.size(); ++q) {
            const auto &e = r.conover[q];
            SCOPED_TRACE(pairName(e[0], e[1]));
            EXPECT_EQ(pairs[q].a, e[0]);
            EXPECT_EQ(pairs[q].b, e[1]);
            expectNear(pairs[q].t, e[2], "t");
            expectP(pairs[q].p, e[3], "p");
            // Holm's adjustment ranks the p-values of the whole family, so one wrong p can move
            // the adjusted value of another pair.
            expectP(pairs[q].pHolm, e[4], "Holm");
        }
    }
}

TEST(BeyondReference, WilcoxonAgreesWithR) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const std::vector<WilcoxonComparison> pairs = wilcoxonComparisons(matrixOf(r));
        ASSERT_EQ(pairs.size(), r.wilcoxon.size());
        for (std::size_t q = 0; q < pairs.size(); ++q) {
            const auto &e = r.wilcoxon[q];
            SCOPED_TRACE(pairName(e[0], e[1]));
            EXPECT_EQ(pairs[q].a, e[0]);
            // Has to be fatal: V is dereferenced on the next line.
            ASSERT_TRUE(pairs[q].V.defined());
            EXPECT_EQ(*pairs[q].V.value, e[2]); // a sum of half-integers: exact
            // The flag is stored as a number in the row, 1 for the exact distribution, and is
            // turned back into a bool here.
            EXPECT_EQ(pairs[q].exact, e[3] == 1);
            expectP(pairs[q].p, e[4], "p");
            expectP(pairs[q].pHolm, e[5], "Holm");
            expectNear(pairs[q].rankBiserial, e[6], "rank-biserial");
        }
    }
}

// Typed into a worksheet, the values are the extended ones nearest their decimals, and
// their differences rank exactly as decimals. R's default compares the differences of its
// doubles, which splits some decimal ties (co2, indometh, large_ties); with digits.rank = 12
// it rounds that binary noise away and ranks them as decimals too.
TEST(BeyondReference, WilcoxonOfTypedDecimalsAgreesWithRsDecimalRanks) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        DataMatrix typed = matrixOf(r);
        for (long double &v : typed.values) {
            // Long enough for "%.15g": sign, 15 digits, point and an exponent such as e-308 come
            // to 22 characters, plus the terminator.
            char text[32];
            // Fifteen significant digits give back the decimal a double was read from, if it had
            // no more than that: the double nearest 0.1 prints as "0.1", where 17 digits would
            // print 0.10000000000000001.
            std::snprintf(text, sizeof text, "%.15g", static_cast<double>(v));
            v = *readNumber(text, '.');
        }
        // The comparison below is about ranking as decimals, so the test stops if the table is not
        // taken as one.
        ASSERT_TRUE(decimalTable(typed));
        const std::vector<WilcoxonComparison> pairs = wilcoxonComparisons(typed);
        ASSERT_EQ(pairs.size(), r.typed.size());
        for (std::size_t q = 0; q < pairs.size(); ++q) {
            const auto &e = r.typed[q];
            SCOPED_TRACE(pairName(e[0], e[1]));
            ASSERT_TRUE(pairs[q].V.defined());
            EXPECT_EQ(*pairs[q].V.value, e[2]);
            EXPECT_EQ(pairs[q].exact, e[3] == 1);
            expectP(pairs[q].p, e[4], "p");
            expectP(pairs[q].pHolm, e[5], "Holm");
        }
    }
}

TEST(BeyondReference, EffectSizeIntervalsAgreeWithR) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        // The interval gets the reference's own F, so a difference here comes from the interval
        // and not from the analysis of variance. One factor of the error degrees of freedom is
        // widened first, so the product is not formed in int.
        const EffectSizeInterval eta = partialEtaSquaredInterval(
            Value::of(r.partialEta[0]), r.k - 1, static_cast<long double>(r.n - 1) * (r.k - 1));
        expectNear(eta.estimate, r.partialEta[1], "partial eta squared");
        expectEnd(eta.low, r.partialEta[2], "its low end");
        expectEnd(eta.high, r.partialEta[3], "its high end");

        VarianceTable t;
        // Both calls work on the same table, means first; the sums of squares read below come from
        // it.
        computeMeans(matrixOf(r), t);
        computeSums(matrixOf(r), t);
        // 0 where the floor applies, which rounding can leave a few eps away
        expectValue(omegaSquared(t.ssSubjects, t.ssConditions, t.ssResidual, r.n, r.k), r.omega,
                    1e-10, "omega squared", 1e-15);

        for (const auto &e : r.dz) {
            SCOPED_TRACE(pairName(e[0], e[1]));
            // Where R has no t, an undefined value with a reason (the variance is 0) is passed in,
            // to see that it comes out as undefined results that still carry a reason.
            const Value tValue = std::isnan(e[2]) ? Value::undefined("分散が 0") : Value::of(e[2]);
            // d_z is t / sqrt(n), so t and n are enough: t = 3 from 9 subjects gives 1.
            const EffectSizeInterval dz = cohensDzInterval(tValue, r.n);
            expectNear(dz.estimate, e[3], "d_z");
            expectEnd(dz.low, e[4], "its low end");
            expectEnd(dz.high, e[5], "its high end");
        }
    }
}

TEST(BeyondReference, MultivariateTestAgreesWithR) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const ConditionCovariance m = conditionCovariance(matrixOf(r));
        const MultivariateTest test = hotellingTest(r.n, m.means, m.covariance);
        expectNear(test.T2, r.multivariate[0], "T2");
        expectNear(test.F, r.multivariate[1], "F");
        // NaN equals nothing, itself included, so missing degrees of freedom cannot be compared
        // and the reason is checked instead. The k - 1 contrasts need a covariance matrix of full
        // rank, which n - 1 degrees of freedom cannot give when n < k: 5 subjects in 6 conditions
        // leave 4 for a 5 by 5 matrix.
        if (!std::isnan(r.multivariate[2])) {
            EXPECT_EQ(test.df1, r.multivariate[2]);
            EXPECT_EQ(test.df2, r.multivariate[3]);
        } else {
            EXPECT_EQ(test.T2.reason, "被験者数が条件数より少ない");
        }
        expectP(test.p, r.multivariate[4], "p");
        expectNear(test.pillai, r.multivariate[5], "Pillai");
        expectNear(test.wilks, r.multivariate[6], "Wilks");
    }
}

TEST(BeyondReference, PolynomialContrastsAgreeWithR) {
    for (const ContrastReference &r : kContrasts) {
        SCOPED_TRACE("k = " + std::to_string(r.k));
        const CovarianceMatrix c = polynomialContrasts(r.k);
        ASSERT_EQ(c.rows(), r.k);
        ASSERT_EQ(c.cols(), r.k - 1);
        for (int j = 0; j < r.k; ++j) {
            for (int d = 0; d < r.k - 1; ++d) {
                // The columns have unit length, so entries lie within -1 and 1 and an absolute
                // tolerance fits. A relative one would demand an exact 0 where a coefficient
                // vanishes, as in the middle of the linear contrast for k = 3.
                expectWithin(c(j, d), r.c[static_cast<std::size_t>(j * (r.k - 1) + d)], 1e-14,
                             "row " + std::to_string(j + 1) + ", degree " + std::to_string(d + 1));
            }
        }
    }
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const ConditionCovariance m = conditionCovariance(matrixOf(r));
        const std::vector<PolynomialContrast> tests =
            polynomialContrastTests(r.n, m.means, m.covariance);
        ASSERT_EQ(tests.size(), r.contrasts.size());
        // The largest magnitude in the data. The comparison ignores signs but returns the element
        // itself, so the outer fabs is needed: for -8 and 3 it finds -8 and the scale is 8.
        const double scale =
            std::fabs(*std::max_element(r.x.begin(), r.x.end(), [](double a, double b) {
                return std::fabs(a) < std::fabs(b);
            }));
        for (std::size_t q = 0; q < tests.size(); ++q) {
            const auto &e = r.contrasts[q];
            SCOPED_TRACE("degree " + std::to_string(static_cast<int>(e[0])));
            EXPECT_EQ(tests[q].degree, e[0]);
            expectValue(tests[q].estimate, e[1], 1e-10, "estimate", 1e-12 * scale);
            // A unit contrast has SS = n * estimate^2, so its allowance grows with the square of
            // the scale and with n. For a scale of 100 and n = 10 it is 1e-15, the SS of an
            // estimate of 1e-10.
            expectValue(tests[q].ss, e[2], 1e-10, "SS", 1e-20 * scale * scale * r.n);
            expectNear(tests[q].F, e[3], "F");
            EXPECT_EQ(tests[q].df2, r.n - 1);
            expectP(tests[q].p, e[4], "p");
            expectNear(tests[q].partialEtaSquared, e[5], "partial eta squared");
        }
    }
}

TEST(BeyondReference, ResidualQuantilesAgreeWithR) {
    for (const BeyondReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const DataMatrix x = matrixOf(r);
        VarianceTable t;
        // The residuals are formed from the means alone, so the sums of squares are not computed
        // here.
        computeMeans(x, t);
        const ResidualPlot plot = residualPlot(x, t.subjectMeans, t.conditionMeans, t.grandMean);
        // One factor is widened to 64 bits before the product is taken. The next check requires
        // that no residual was left out of the plot.
        EXPECT_EQ(plot.residuals, static_cast<std::int64_t>(r.n) * r.k);
        EXPECT_EQ(plot.used, plot.residuals);
        ASSERT_EQ(plot.points.size(), r.qq.size());
        // Here the scale is the largest residual, not the largest data value, so data far from 0
        // with small residuals are still held to a tight tolerance. If every residual is 0 the
        // residuals must match exactly.
        double scale = 0;
        for (const auto &e : r.qq) {
            scale = std::max(scale, std::fabs(e[1]));
        }
        for (std::size_t q = 0; q < r.qq.size(); ++q) {
            SCOPED_TRACE("point " + std::to_string(q + 1));
            // Absolute, because the middle quantile of an odd number of points is 0.
            expectWithin(plot.points[q].normal, r.qq[q][0], 1e-12, "normal quantile");
            expectWithin(plot.points[q].residual, r.qq[q][1], 1e-12 * scale, "residual");
        }
        expectValue(plot.lineIntercept, r.qqLine[0], 1e-10, "intercept", 1e-12 * scale);
        expectValue(plot.lineSlope, r.qqLine[1], 1e-10, "slope", 1e-12 * scale);
    }
}

} // namespace
} // namespace rmanova
