// The one pass in integers on tables of short decimals: the worked example exactly, the same
// moments as the pass over extended values on one thread and on two, its limits, the tables it
// leaves to the other pass, and abandoning it.
#include "statistics/ranks/friedman.h"
#include "statistics/sums/condition_moments.h"
#include "statistics/sums/decimal_moments.h"
#include "statistics/sums/decimal_table.h"

#include "statistics/sample_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::generatedTable;

DecimalTable decimalsOf(const DataMatrix &x) {
    std::optional<DecimalTable> t = decimalTable(x);
    // A non-fatal check, since gtest's ASSERT macros can't be used in a function that returns a
    // value. On failure the empty table below lets the caller run on without dereferencing an
    // empty optional.
    EXPECT_TRUE(t);
    return t ? std::move(*t) : DecimalTable{};
}

// The tolerance is relative to a scale that the caller picks, not to the expected value; a scale
// of 0 demands exact equality.
void expectNear(long double actual, long double expected, long double scale,
                const std::string &what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-15L * scale) << what;
}

// Every number of `m` against the pass over extended values, relative to the scale of the
// sum it belongs to (a mean or an off-diagonal entry may be near 0).
void expectSameMoments(const ConditionMoments &m, const ConditionMoments &e) {
    ASSERT_EQ(m.k, e.k);
    ASSERT_EQ(m.n, e.n);
    const auto k = static_cast<std::size_t>(m.k);
    long double spread = 0;
    for (std::size_t j = 0; j < k; ++j) {
        // The root of the sum of squares over n is the condition's standard deviation, and the
        // largest one is kept.
        spread = std::max(spread, std::sqrt(e.squares[j] / m.n));
    }
    // Means are judged against the size of the data, offset plus spread. A mean that cancels to
    // nearly 0 would otherwise be held to a precision that its summands don't have.
    const long double level = std::fabs(e.grandMean) + spread;
    for (std::size_t j = 0; j < k; ++j) {
        expectNear(m.means[j], e.means[j], level, "mean " + std::to_string(j));
        expectNear(m.meanDeviations[j], e.meanDeviations[j], level, "deviation");
        expectNear(m.squares[j], e.squares[j], e.squares[j], "squares");
        // (0 with one condition, where the other pass leaves a rounding error)
        expectNear(m.withinSquares[j], e.withinSquares[j], e.squares[j], "within");
    }
    expectNear(m.grandMean, e.grandMean, level, "grand mean");
    // The three parts add up to the total sum of squares, and each is judged against that total,
    // so a part that is tiny or 0 isn't measured against itself.
    const long double total = e.ssSubjects + e.ssConditions + e.ssResidual;
    expectNear(m.ssSubjects, e.ssSubjects, total, "SS subjects");
    expectNear(m.ssConditions, e.ssConditions, total, "SS conditions");
    expectNear(m.ssResidual, e.ssResidual, total, "SS residual");
    EXPECT_EQ(m.covarianceReason, e.covarianceReason);
    ASSERT_EQ(m.covariance.has_value(), e.covariance.has_value());
    ASSERT_EQ(m.withinCovariance.has_value(), e.withinCovariance.has_value());
    // The presence of the matrices was compared above, so here both passes have left them out and
    // the equal reasons were the last thing to check.
    if (!m.covariance) {
        return;
    }
    for (Eigen::Index a = 0; a < m.k; ++a) {
        for (Eigen::Index b = 0; b < m.k; ++b) {
            const ConditionMatrix &c = *e.covariance;
            const ConditionMatrix &w = *e.withinCovariance;
            expectNear((*m.covariance)(a, b), c(a, b), std::sqrt(c(a, a) * c(b, b)), "S");
            // (0 with one condition, where the other pass leaves a rounding error)
            expectNear((*m.withinCovariance)(a, b), w(a, b),
                       std::sqrt(w(a, a) * w(b, b)) + std::sqrt(c(a, a) * c(b, b)), "S_w");
        }
    }
}

TEST(DecimalMoments, WorksTheExampleThroughExactly) {
    DataMatrix x;
    x.n = 2;
    x.k = 2;
    // Subject means are 1.5 and 4 and the grand mean is 2.75, so SS subjects is 2 × (1.25² +
    // 1.25²) = 6.25. Condition means 2 and 3.5 give 2 × (0.75² + 0.75²) = 2.25. The total is 8.75,
    // which leaves 0.25 for the residual.
    x.values = {1, 2, 3, 5};
    const std::optional<ConditionMoments> m = decimalMoments(decimalsOf(x));
    ASSERT_TRUE(m);
    // Exact equality is fair here and below: the expected numbers are sums of powers of two, which
    // binary floating point holds without rounding.
    EXPECT_EQ(m->ssSubjects, 6.25L);
    EXPECT_EQ(m->ssConditions, 2.25L);
    EXPECT_EQ(m->ssResidual, 0.25L);
    EXPECT_EQ(m->means, (std::vector<long double>{2, 3.5L}));
    EXPECT_EQ(m->meanDeviations, (std::vector<long double>{-0.75L, 0.75L}));
    EXPECT_EQ(m->grandMean, 2.75L);
    EXPECT_EQ(m->squares, (std::vector<long double>{2, 4.5L}));
    // Row-centred, the first condition holds -0.5 and -1 with mean -0.75. The deviations are 0.25
    // and -0.25, and their squares sum to 0.125; the second condition mirrors it.
    EXPECT_EQ(m->withinSquares, (std::vector<long double>{0.125L, 0.125L}));
    ASSERT_TRUE(m->covariance && m->withinCovariance);
    // Deviations (-1, 1) and (-1.5, 1.5) give 1.5 + 1.5 = 3, divided by n - 1 = 1.
    EXPECT_EQ((*m->covariance)(0, 1), 3);
    EXPECT_EQ((*m->withinCovariance)(0, 1), -0.125L);
}

TEST(DecimalMoments, AgreeWithThePassOverExtendedValues) {
    const struct {
        const char *name;
        std::int32_t n, k;
        int decimals;
        long double offset;
        MomentLimits limits;
    } cases[] = {
        {"integers, one block", 20, 4, 0, 0, {}},
        {"two decimals, many blocks, odd k", 3000, 7, 2, 0, {}},
        {"two threads", 12000, 6, 3, 0, {}},
        {"negative and far from zero", 3000, 5, 2, -1e6L, {}},
        {"one subject", 1, 3, 1, 0, {}},
        {"one condition", 50, 1, 1, 0, {}},
        {"beyond the matrices' limits", 300, 5, 1, 0, {4, kMaxCrossProducts}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataMatrix x = generatedTable(c.n, c.k, 7, c.decimals);
        const long double scale = std::pow(10.0L, c.decimals);
        for (long double &v : x.values) {
            // Adding the offset can round the value, so it is brought back to the nearest multiple
            // of 10^-decimals. The table is changed in place, which gives both passes the same
            // input.
            v = std::nearbyint((v + c.offset) * scale) / scale; // still a short decimal
        }
        const std::optional<ConditionMoments> m = decimalMoments(decimalsOf(x), c.limits);
        ASSERT_TRUE(m);
        // The limits go to both passes as well. In the last case 5 conditions exceed the limit of
        // 4, and the two must then agree on the missing matrices and on the reason.
        expectSameMoments(*m, conditionMoments(x, c.limits));
    }
}

// The bound is on k times the largest absolute integer N of the table, after scaling by the
// table's decimals. 2 × 1000000001 = 2000000002 is below 2^31 = 2147483648 and is taken; 2 ×
// 5000000001 is not.
TEST(DecimalMoments, LeavesLargeIntegersToTheOtherPass) {
    const struct {
        const char *name;
        long double value;
        bool taken;
    } cases[] = {
        {"k max|N| just below 2^31", 1073741823, true}, // 2 x (2^30 - 1)
        {"k max|N| at 2^31", 1073741824, false},        // 2 x 2^30
        {"nine decimals", 1.000000001L, true},          // N = 10^9 + 1
        {"nine decimals, larger", 5.000000001L, false}, // N = 5 x 10^9 + 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DataMatrix x;
        x.n = 2;
        x.k = 2;
        // The value appears with both signs, so the negative end of the range is at the bound too.
        x.values = {c.value, 0, 1, -c.value};
        // decimalsOf() still expects a decimal table in the refused cases: the refusal belongs to
        // decimalMoments, which answers with an empty optional.
        EXPECT_EQ(decimalMoments(decimalsOf(x)).has_value(), c.taken);
    }
}

TEST(DecimalMoments, ACancelCheckThatAnswersTrueAbandonsThePass) {
    // The conversion is done once, outside the checks, so the calls counted below come from the
    // moments pass alone.
    const DecimalTable t = decimalsOf(generatedTable(20000, 6, 3, 2));
    std::atomic<int> asked = 0;
    EXPECT_TRUE(decimalMoments(t, {}, [&asked] {
        ++asked;
        return false;
    }));
    EXPECT_GE(asked.load(), 2); // both threads ask
    EXPECT_THROW(decimalMoments(t, {}, [] { return true; }), Cancelled);
}

TEST(DecimalMoments, FriedmanRanksTheIntegersAsTheValues) {
    // k = 5 and 20: both rankings; 40000 x 3 on two threads; integers beyond double's 53
    // bits, compared as integers.
    const struct {
        std::int32_t n, k;
        int decimals;
        long double offset;
    } cases[] = {{30, 5, 0, 0}, {30, 20, 1, 0}, {40000, 3, 2, 0}, {30, 5, 0, 1e17L}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.k));
        DataMatrix x = generatedTable(c.n, c.k, 11, c.decimals);
        for (long double &v : x.values) {
            // At 1e17 neighbouring doubles are 16 apart, so ranking through double would turn
            // different values into ties. An extended long double has 64 bits of mantissa and
            // keeps them distinct.
            v += c.offset; // exact: integers below 2^64
        }
        const DecimalTable t = decimalsOf(x);
        const FriedmanTest fromValues = friedmanTest(x);
        const FriedmanTest fromIntegers = friedmanTest(x, &t);
        // Equality without a tolerance: the same ranks must lead to the same sums and so to the
        // same statistics, bit for bit.
        EXPECT_EQ(fromIntegers.rankSums, fromValues.rankSums);
        EXPECT_EQ(fromIntegers.chi2.value, fromValues.chi2.value);
        EXPECT_EQ(fromIntegers.imanDavenportF.value, fromValues.imanDavenportF.value);
    }
}

} // namespace
} // namespace rmanova
