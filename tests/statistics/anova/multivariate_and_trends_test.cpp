// Hotelling's T^2, the polynomial contrasts, the covariance matrix they take and the residual
// Q-Q points: worked examples, properties that hold for every table, and undefined cases.
#include "analysis/anova.h"
#include "statistics/anova/multivariate.h"
#include "statistics/anova/pairwise.h"
#include "statistics/anova/polynomial_contrasts.h"
#include "statistics/anova/residuals.h"
#include "statistics/sums/condition_covariance.h"
#include "statistics/sums/condition_moments.h"
#include "support/expect_throw.h"

#include "statistics/sample_tables.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::generatedTable;
using test_support::table;

// The second argument is the reference that sets the scale. The floor of 1e-300 keeps a zero
// reference from dividing by zero: two zeros compare as 0, while a nonzero value against zero
// comes out huge and fails its bound. A NaN fails as well, since no comparison with it is true.
long double relative(long double a, long double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), 1e-300L);
}

// Reduces a table to n, means and covariance, the only things the test takes. Cases that no table
// needs to supply, such as a covariance of the wrong shape, call hotellingTest directly.
MultivariateTest hotelling(const DataMatrix &x) {
    const ConditionCovariance m = conditionCovariance(x);
    return hotellingTest(x.n, m.means, m.covariance);
}

// Two conditions leave a single difference per subject, so T^2 must be the square of the paired t.
// The factor from T^2 to F, (n - k + 1) / ((n - 1)(k - 1)), is 8 / 8 for n = 9, which is why F
// equals T^2 here.
TEST(Hotelling, IsThePairedTWithTwoConditions) {
    const DataMatrix x = generatedTable(9, 2, 4);
    const MultivariateTest test = hotelling(x);
    const PairwiseComparison paired = comparePairs(conditionMoments(x)).pairs[0];
    EXPECT_LT(relative(*test.T2.value, *paired.t.value * *paired.t.value), 1e-15);
    EXPECT_LT(relative(*test.F.value, *test.T2.value), 1e-15);
    EXPECT_EQ(test.df1, 1);
    EXPECT_EQ(test.df2, 8);
    // F on (1, 8) has the same tail probability as a two-sided t on 8 degrees of freedom, so the p
    // values must meet too.
    EXPECT_LT(relative(*test.p.value, *paired.p.value), 1e-12);
}

// T^2 = n (C m)' (C S C')^-1 (C m) for any (k - 1) x k contrasts C of full rank.
long double hotellingWith(const CovarianceMatrix &c, const DataMatrix &x) {
    const ConditionCovariance m = conditionCovariance(x);
    const Eigen::Map<const Eigen::Matrix<long double, Eigen::Dynamic, 1>> means(m.means.data(),
                                                                                x.k);
    // With d = C m and s = C S C', solving s y = d and taking d'y gives the quadratic form without
    // an explicit inverse. s has k - 1 rows and is invertible only if n is at least k, which the
    // caller sees to.
    const Eigen::Matrix<long double, Eigen::Dynamic, 1> d = c * means;
    const CovarianceMatrix s = c * m.covariance * c.transpose();
    return x.n * d.dot(s.ldlt().solve(d));
}

TEST(Hotelling, IgnoresConstantsPerSubjectAndTheChoiceOfContrasts) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // k runs from 2 to 7 and n is never below k, the least that leaves the contrast covariance
        // invertible. Seed 17 is the tightest case: 17 * 5 % 17 = 0, so n = k = 7.
        const std::int32_t k = 2 + static_cast<std::int32_t>(seed % 6);
        const std::int32_t n = k + static_cast<std::int32_t>(seed * 5 % 17);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const DataMatrix x = generatedTable(n, k, seed);
        const long double t2 = *hotelling(x).T2.value;

        DataMatrix shifted = x;
        // Each subject gets one constant, between -77 and 3923, in all of its conditions.
        // Differences within a subject stay as they were, so T^2 may move only by rounding.
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j < k; ++j) {
                shifted.values[static_cast<std::size_t>(i) * k + j] += 1000.0L * (i % 5) - 77;
            }
        }
        // the constants reach the covariance before they cancel in the differences: digits
        // go in proportion to their variance over the differences' (here about 1e6)
        EXPECT_LT(relative(*hotelling(shifted).T2.value, t2), 1e-10);

        // Helmert row m holds m + 1 ones, then -(m + 1), then zeros. For k = 3 the rows are (1,
        // -1, 0) and (1, 1, -2): each sums to 0 and they are orthogonal.
        CovarianceMatrix helmert = CovarianceMatrix::Zero(k - 1, k);
        CovarianceMatrix mixed(k - 1, k);
        test_support::Uniform next(seed);
        for (std::int32_t m = 0; m < k - 1; ++m) {
            for (std::int32_t j = 0; j <= m; ++j) {
                helmert(m, j) = 1;
            }
            helmert(m, m + 1) = -(m + 1);
            for (std::int32_t j = 0; j < k; ++j) {
                mixed(m, j) = next();
            }
            // The sum still includes the last entry, so subtracting it from that entry brings the
            // row to 0: (0.2, 0.5, 0.4) sums to 1.1 and becomes (0.2, 0.5, -0.7). Without this the
            // row would not be a contrast, and T^2 would depend on the overall level.
            mixed(m, k - 1) -= mixed.row(m).sum(); // rows that sum to 0
        }
        // Random rows can come close to linear dependence, which makes C S C' worse conditioned
        // than with Helmert rows. The bound for the mixed contrasts is therefore a thousand times
        // looser.
        EXPECT_LT(relative(hotellingWith(helmert, x), t2), 1e-13);
        EXPECT_LT(relative(hotellingWith(mixed, x), t2), 1e-10);
    }
}

TEST(Hotelling, UndefinedQuantitiesCarryTheirReason) {
    struct Case {
        const char *name;
        DataMatrix x;
        const char *reason;
    };
    // The last three tables have four subjects for three conditions, so they are not caught by the
    // subject count. In the constant-apart table the second column is the first plus 3: one
    // contrast does not vary but others do, hence singular. With no interaction every row is the
    // first plus a constant, so no contrast varies at all, and that has its own reason.
    const Case cases[] = {
        {"one condition", table({{1}, {2}, {4}}), "条件が 1 つ"},
        {"fewer subjects than conditions", table({{1, 2, 4}, {2, 2, 5}}),
         "被験者数が条件数より少ない"},
        {"two conditions a constant apart", table({{1, 4, 3}, {2, 5, 1}, {0, 3, 3}, {6, 9, 2}}),
         "対比の共分散行列が特異"},
        {"no interaction", table({{0, 1, 3}, {2, 3, 5}, {4, 5, 7}, {6, 7, 9}}),
         "対比の分散がすべて 0"},
        {"a covariance beyond the range",
         table({{1e4930L, -1e4930L, 3}, {-1e4931L, 2, 1e4931L}, {5, 6, 1e4932L}, {1, 2, 3}}),
         "オーバーフロー"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MultivariateTest test = hotelling(c.x);
        // All five quantities rest on the same inverse, so one cause must show in each of them,
        // not just in T^2.
        for (const Value *v : {&test.T2, &test.F, &test.p, &test.pillai, &test.wilks}) {
            EXPECT_EQ(v->reason, c.reason);
        }
    }
    // A shape mismatch is a caller's error and throws, unlike data that leave the test undefined.
    // The second matrix has two rows for the two means but three columns, so checking the rows
    // alone would miss it.
    EXPECT_THROW_MSG(hotellingTest(3, {1, 2}, CovarianceMatrix::Zero(3, 3)), std::invalid_argument,
                     "共分散行列の大きさが条件数と合わない");
    EXPECT_THROW_MSG(hotellingTest(3, {1, 2}, CovarianceMatrix::Zero(2, 3)), std::invalid_argument,
                     "共分散行列の大きさが条件数と合わない");
}

// Covariance matrices and means whose contrasts pass the range, though every entry is finite:
// the first two conditions' variances are near the largest long double and their difference
// twice that.
CovarianceMatrix nearTheTop() {
    const long double big = 1e4932L;
    CovarianceMatrix c(3, 3);
    c << big, -big, 0, -big, big, 0, 0, 0, 1;
    return c;
}

TEST(Hotelling, ContrastsBeyondTheRangeAreAnOverflow) {
    struct Case {
        const char *name;
        std::vector<long double> means;
        CovarianceMatrix covariance;
    };
    // In the first case the variance of a difference passes the range before anything is solved.
    // In the second the covariance is harmless, but the difference of 2e2500 has a square of
    // 4e5000, so the overflow comes only with T^2.
    const Case cases[] = {
        {"a contrast variance", {1, 2, 3}, nearTheTop()},
        {"a T^2", {1e2500L, -1e2500L, 0}, CovarianceMatrix::Identity(3, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MultivariateTest test = hotellingTest(5, c.means, c.covariance);
        for (const Value *v : {&test.T2, &test.F, &test.p, &test.pillai, &test.wilks}) {
            EXPECT_EQ(v->reason, "オーバーフロー");
        }
    }
}

TEST(PolynomialContrasts, StayOrthonormalPolynomialsForManyConditions) {
    // Running the recurrence forwards has lost every digit by k = 60.
    const std::int32_t k = 200;
    // One column per degree from 1 to k - 1, without the constant column. The product c'c
    // therefore tests unit length and mutual orthogonality, and the column sums below test
    // orthogonality to the missing constant.
    const CovarianceMatrix c = polynomialContrasts(k);
    const CovarianceMatrix gram = c.transpose() * c;
    EXPECT_LT((gram - CovarianceMatrix::Identity(k - 1, k - 1)).cwiseAbs().maxCoeff(), 1e-16L);
    EXPECT_LT(c.colwise().sum().cwiseAbs().maxCoeff(), 1e-15L);
    // degrees 1 and 2 in closed form on x = j - (k + 1) / 2: x and x^2 - (k^2 - 1) / 12
    Eigen::Matrix<long double, Eigen::Dynamic, 1> linear(k);
    Eigen::Matrix<long double, Eigen::Dynamic, 1> quadratic(k);
    for (std::int32_t j = 0; j < k; ++j) {
        // j counts from 0 here, so for k = 200 x runs from -99.5 to 99.5. The 2.0L keeps the half
        // that integer division would lose.
        const long double x = j + 1 - (k + 1) / 2.0L;
        linear(j) = x;
        // The cast makes the division a floating one: 39999 / 12 must stay 3333.25.
        quadratic(j) = x * x - (static_cast<long double>(k) * k - 1) / 12;
    }
    // The columns are compared with their signs, so this also fixes the direction: the linear
    // contrast rises with the condition's index and the quadratic one is positive at both ends.
    EXPECT_LT((c.col(0) - linear.normalized()).cwiseAbs().maxCoeff(), 1e-16L);
    EXPECT_LT((c.col(1) - quadratic.normalized()).cwiseAbs().maxCoeff(), 1e-16L);
}

TEST(PolynomialContrasts, SumsOfSquaresAddUpToTheConditions) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const std::int32_t k = 2 + static_cast<std::int32_t>(seed % 9);
        // n may be smaller than k, unlike in the Hotelling tests, because each contrast is tested
        // against its own error and no matrix is inverted. Seed 13 gives n = 2 with k = 6.
        const std::int32_t n = 2 + static_cast<std::int32_t>(seed * 3 % 13);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const DataMatrix x = generatedTable(n, k, seed);
        const ConditionCovariance m = conditionCovariance(x);
        const std::vector<PolynomialContrast> tests =
            polynomialContrastTests(n, m.means, m.covariance);
        ASSERT_EQ(tests.size(), static_cast<std::size_t>(k - 1));
        // The k - 1 orthonormal contrasts span all differences between conditions, so their sums
        // of squares must add up to the conditions' sum of squares computed separately from the
        // table.
        long double ss = 0;
        for (const PolynomialContrast &t : tests) {
            ss += *t.ss.value;
            EXPECT_GE(*t.partialEtaSquared.value, 0);
            EXPECT_LE(*t.partialEtaSquared.value, 1);
            // Each contrast has 1 and n - 1 degrees of freedom, so SS / (SS + error SS) reduces to
            // F / (F + n - 1).
            EXPECT_LT(relative(*t.partialEtaSquared.value, *t.F.value / (*t.F.value + n - 1)),
                      1e-15);
        }
        VarianceTable v;
        computeMeans(x, v);
        computeSums(x, v);
        EXPECT_LT(relative(ss, v.ssConditions), 1e-15);
    }
}

TEST(PolynomialContrasts, WorkTheExampleThrough) {
    // k = 3: (-1, 0, 1)/sqrt(2) and (1, -2, 1)/sqrt(6); means 1, 2, 4.
    const CovarianceMatrix c = polynomialContrasts(3);
    // The expected entries are negative, -1/sqrt(2) and -2/sqrt(6), hence the plus signs.
    EXPECT_LT(std::fabs(c(0, 0) + 1 / std::sqrt(2.0L)), 1e-18L);
    EXPECT_LT(std::fabs(c(1, 1) + 2 / std::sqrt(6.0L)), 1e-18L);
    const std::vector<PolynomialContrast> tests =
        polynomialContrastTests(5, {1, 2, 4}, CovarianceMatrix::Identity(3, 3));
    // Linear: (-1 + 4) / sqrt(2) = 3 / sqrt(2). Quadratic: (1 - 4 + 4) / sqrt(6) = 1 / sqrt(6).
    EXPECT_LT(relative(*tests[0].estimate.value, 3 / std::sqrt(2.0L)), 1e-18);
    EXPECT_LT(relative(*tests[1].estimate.value, 1 / std::sqrt(6.0L)), 1e-18);
    // c'Ic = 1: F = n psi^2 = 5 * 4.5, error SS = (n - 1) = 4
    EXPECT_LT(relative(*tests[0].F.value, 22.5L), 1e-17);
    EXPECT_LT(relative(*tests[0].errorSs.value, 4), 1e-17);
    EXPECT_EQ(tests[0].df2, 4);
}

TEST(PolynomialContrasts, UndefinedQuantitiesCarryTheirReason) {
    // Every subject rises by the same step: the linear scores do not vary.
    const DataMatrix same = table({{1, 2, 3}, {5, 6, 7}, {0, 1, 2.5L}, {4, 5, 5}});
    ConditionCovariance m = conditionCovariance(same);
    std::vector<PolynomialContrast> tests = polynomialContrastTests(same.n, m.means, m.covariance);
    EXPECT_TRUE(tests[0].F.defined()); // the last two subjects break the pattern
    const DataMatrix steady = table({{1, 2, 3}, {5, 6, 7}, {0, 1, 2}, {4, 5, 6}});
    m = conditionCovariance(steady);
    tests = polynomialContrastTests(steady.n, m.means, m.covariance);
    // Last less first is 2 for every subject, so the linear error is 0 while its effect is not: F
    // has no value, yet the share SS / (SS + 0) is exactly 1. The quadratic score, such as 1 - 4 +
    // 3, is 0 for every subject, so both of its sums vanish and even the share is undefined.
    EXPECT_EQ(tests[0].F.reason, "分散が 0");
    EXPECT_EQ(tests[0].p.reason, "F 値が定義されない");
    EXPECT_EQ(tests[0].partialEtaSquared.value, 1);
    EXPECT_EQ(tests[1].partialEtaSquared.reason, "平方和の合計が 0");

    const DataMatrix one = table({{1, 2, 4}});
    m = conditionCovariance(one);
    tests = polynomialContrastTests(1, m.means, m.covariance);
    // The estimate needs only the means. Anything that needs an error term fails, since n - 1 = 0.
    EXPECT_TRUE(tests[0].estimate.defined());
    EXPECT_EQ(tests[0].F.reason, "被験者が 1 人");
    EXPECT_EQ(tests[1].errorSs.reason, "被験者が 1 人");

    EXPECT_TRUE(polynomialContrastTests(4, {3}, CovarianceMatrix::Zero(1, 1)).empty());
    EXPECT_THROW_MSG(polynomialContrasts(0), std::invalid_argument,
                     "多項式対比の条件数 0 は 1 未満");
    EXPECT_EQ(polynomialContrasts(1).size(), 0); // one condition: no contrasts
    // Each shape agrees with the three means in one dimension only, so both dimensions have to be
    // checked.
    for (const CovarianceMatrix &wrong : {CovarianceMatrix(CovarianceMatrix::Zero(2, 3)),
                                          CovarianceMatrix(CovarianceMatrix::Zero(3, 2))}) {
        EXPECT_THROW_MSG(polynomialContrastTests(4, {1, 2, 3}, wrong), std::invalid_argument,
                         "共分散行列の大きさが条件数と合わない");
    }
}

TEST(PolynomialContrasts, SumsBeyondTheRangeAreAnOverflow) {
    // A variance near the top of the range is not a zero variance, and an estimate whose
    // square passes the range leaves its test undefined, each with the reason.
    const long double inf = std::numeric_limits<long double>::infinity();
    CovarianceMatrix infinite = CovarianceMatrix::Identity(3, 3);
    infinite(1, 1) = inf;
    struct Case {
        const char *name;
        std::vector<long double> means;
        CovarianceMatrix covariance;
    };
    // First case: the linear contrast's variance is about 0.5e4932 and still finite, but times n -
    // 1 = 4 it passes the range. Last case: the estimate is about -1.4e2500, finite, while its
    // square is not.
    const Case cases[] = {
        {"variances near the top", {1, 2, 4}, nearTheTop()},
        {"an infinite variance", {1, 2, 4}, infinite},
        {"means far apart", {1e2500L, 0, -1e2500L}, CovarianceMatrix::Identity(3, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PolynomialContrast> tests =
            polynomialContrastTests(5, c.means, c.covariance);
        ASSERT_EQ(tests.size(), 2U);
        // Only the linear contrast is checked, because the cases do not all break the quadratic
        // one: means of 1e2500, 0 and -1e2500 cancel in (1, -2, 1).
        const PolynomialContrast &linear = tests[0];
        EXPECT_TRUE(linear.estimate.defined());
        EXPECT_TRUE(!linear.ss.defined() || !linear.errorSs.defined());
        for (const Value *v : {&linear.F, &linear.p, &linear.partialEtaSquared}) {
            EXPECT_EQ(v->reason, "オーバーフロー");
        }
    }
}

TEST(ConditionCovariance, CentresBeforeMultiplying) {
    // 1e9 added to every value leaves the covariance as it was, to the last digits.
    const DataMatrix x = generatedTable(50, 4, 8);
    DataMatrix shifted = x;
    for (long double &v : shifted.values) {
        v += 1e9L;
    }
    const ConditionCovariance a = conditionCovariance(x);
    const ConditionCovariance b = conditionCovariance(shifted);
    // Products of uncentred values would be near 1e18, where an 80-bit long double moves in steps
    // of 0.0625, far too coarse for this bound.
    EXPECT_LT((a.covariance - b.covariance).cwiseAbs().maxCoeff(),
              1e-8L * a.covariance.cwiseAbs().maxCoeff());
    // With one subject n - 1 is 0, and the result must be a matrix of zeros, not of NaNs.
    EXPECT_EQ(conditionCovariance(table({{1, 2}})).covariance, CovarianceMatrix::Zero(2, 2));
}

ResidualPlot plotOf(const DataMatrix &x, std::size_t points = kDefaultPlotPoints) {
    VarianceTable t;
    computeMeans(x, t);
    return residualPlot(x, t.subjectMeans, t.conditionMeans, t.grandMean, points);
}

TEST(ResidualPlot, WorksTheExampleThrough) {
    // e = 0.25, -0.25, -0.25, 0.25; quantiles at (8r - 3) / 34 (R's ppoints for 4 values).
    const ResidualPlot plot = plotOf(table({{1, 2}, {3, 5}}));
    ASSERT_EQ(plot.points.size(), 4u);
    // The residual at (1, 1) is 1 - 1.5 - 2 + 2.75 = 0.25. Sorted, the two values of -0.25 take
    // ranks 1 and 2, which the loop below expects.
    const double at[] = {5.0 / 34, 13.0 / 34, 21.0 / 34, 29.0 / 34};
    const double normal[] = {-1.04913139796397115, -0.29930691046566704, 0.29930691046566704,
                             1.04913139796397115}; // R: qnorm(at)
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(at[r]);
        EXPECT_NEAR(static_cast<double>(plot.points[r].normal), normal[r], 1e-15);
        EXPECT_EQ(plot.points[r].residual, r < 2 ? -0.25L : 0.25L);
    }
}

TEST(ResidualPlot, ThinsLargeTablesBySystematicSample) {
    struct Case {
        std::int32_t n, k;
        std::int64_t step; // ceil(n k / 2^17), raised until prime to k
    };
    // 280000 / 2^17 is 2.14, so the step is 3, already prime to 4. 360000 / 2^17 is 2.75, again 3,
    // but that shares a factor with k = 3: every third value would come from the first condition
    // alone, so the step rises to 4.
    for (const Case c : {Case{70000, 4, 3}, Case{120000, 3, 4}}) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.k));
        const DataMatrix x = generatedTable(c.n, c.k, 6);
        const ResidualPlot plot = plotOf(x);
        const std::int64_t total = static_cast<std::int64_t>(c.n) * c.k;
        EXPECT_EQ(plot.residuals, total);
        EXPECT_EQ(plot.used, (total + c.step - 1) / c.step);
        ASSERT_EQ(plot.points.size(), kDefaultPlotPoints);
        // every step-th residual, sorted; the points' ranks spread evenly
        VarianceTable t;
        computeMeans(x, t);
        std::vector<long double> sample;
        std::vector<int> perCondition(static_cast<std::size_t>(c.k), 0);
        for (std::int64_t at = 0; at < total; at += c.step) {
            // Positions count along the rows, subject by subject, while additiveResidual takes
            // subject and condition from 1.
            const auto i = static_cast<std::int32_t>(at / c.k) + 1;
            const auto j = static_cast<std::int32_t>(at % c.k) + 1;
            sample.push_back(
                additiveResidual(x, i, j, t.subjectMeans, t.conditionMeans, t.grandMean));
            ++perCondition[static_cast<std::size_t>(j - 1)];
        }
        // A step prime to k visits the conditions in rotation, so their counts in the sample
        // differ by at most one.
        EXPECT_LE(*std::max_element(perCondition.begin(), perCondition.end()) -
                      *std::min_element(perCondition.begin(), perCondition.end()),
                  1);
        std::sort(sample.begin(), sample.end());
        const auto u = static_cast<long double>(sample.size());
        for (std::size_t q = 0; q < plot.points.size(); q += 199) {
            // Point q stands for the middle of its share of the sorted sample. If the sample had
            // exactly as many values as there are points, the rank would be q + 1. Ranks count
            // from 1, hence the rank - 1 as index.
            const auto rank = std::llround((q + 0.5L) * u / kDefaultPlotPoints + 0.5L);
            EXPECT_EQ(plot.points[q].residual, sample[static_cast<std::size_t>(rank - 1)]) << q;
        }
        EXPECT_TRUE(std::is_sorted(
            plot.points.begin(), plot.points.end(),
            [](const QuantilePoint &a, const QuantilePoint &b) { return a.normal < b.normal; }));
    }
}

TEST(ResidualPlot, HasNoPointsWithoutFiniteResiduals) {
    // An empty table has neither points nor a reference line, so the slope must be undefined
    // instead of 0.
    const ResidualPlot none = residualPlot(table({}), {}, {}, 0);
    EXPECT_TRUE(none.points.empty());
    EXPECT_FALSE(none.lineSlope.defined());
    // 1.1e4932 - (-0.37e4932), a value less its subject mean, is beyond the range
    const DataMatrix huge = table({{1.1e4932L, -1.1e4932L, -1.1e4932L}, {0, 0, 0}});
    VarianceTable t;
    computeMeans(huge, t);
    const ResidualPlot overflow = residualPlot(huge, t.subjectMeans, t.conditionMeans, t.grandMean);
    EXPECT_TRUE(overflow.points.empty());
    EXPECT_EQ(overflow.lineSlope.reason, "オーバーフロー");
}

} // namespace
} // namespace rmanova
