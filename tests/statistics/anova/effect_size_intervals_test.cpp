// Effect sizes with intervals: worked examples, the intervals' shape over a grid of
// statistics, the huge degrees of freedom of a large table, and the undefined cases.
#include "statistics/anova/effect_size_intervals.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace rmanova {
namespace {

TEST(PartialEtaSquaredInterval, WorksTheExampleThrough) {
    // F = 4 on (2, 20): P(F <= 4) = 0.9654 < 0.975, so the low end is 0; the high end from R,
    // uniroot on the noncentral F as a Poisson mixture of beta distributions (pf's own
    // noncentral algorithm, good to 1e-9, gives 0.5367924996).
    const EffectSizeInterval eta = partialEtaSquaredInterval(Value::of(4), 2, 20);
    EXPECT_EQ(eta.estimate.value, 8.0L / 28);
    EXPECT_EQ(eta.low.value, 0);
    EXPECT_NEAR(static_cast<double>(*eta.high.value), 0.5367925001299874, 1e-14);
}

TEST(PartialEtaSquaredInterval, HoldsTheEstimateAndWidensWithTheLevel) {
    for (const long double df1 : {1.0L, 2.0L, 5.0L, 9.0L}) {
        for (const long double df2 : {2.0L, 12.0L, 150.0L, 8999991.0L}) {
            for (const long double f : {0.3L, 1.0L, 2.5L, 12.0L, 400.0L, 30000.0L}) {
                SCOPED_TRACE("F = " + std::to_string(static_cast<double>(f)) + " on (" +
                             std::to_string(static_cast<double>(df1)) + ", " +
                             std::to_string(static_cast<double>(df2)) + ")");
                const EffectSizeInterval i95 = partialEtaSquaredInterval(Value::of(f), df1, df2);
                const EffectSizeInterval i99 =
                    partialEtaSquaredInterval(Value::of(f), df1, df2, 0.99L);
                ASSERT_TRUE(i95.low.defined() && i95.high.defined()) << i95.low.reason;
                ASSERT_TRUE(i99.low.defined() && i99.high.defined()) << i99.low.reason;
                EXPECT_GE(*i95.low.value, 0);
                EXPECT_LT(*i95.high.value, 1);
                EXPECT_LE(*i99.low.value, *i95.low.value);
                EXPECT_GE(*i99.high.value, *i95.high.value);
                EXPECT_LE(*i95.low.value, *i95.estimate.value);
                if (f >= 1) { // below, see IsBelowTheEstimateForSmallF
                    EXPECT_GE(*i95.high.value, *i95.estimate.value);
                }
            }
        }
    }
}

TEST(PartialEtaSquaredInterval, IsBelowTheEstimateForSmallF) {
    // The estimate F df1 / (F df1 + df2) is biased upwards; for a small F the interval by
    // inversion ends below it, as effectsize::F_to_eta2 gives it too:
    // F = 0.3 on (9, 12): estimate 0.183673, interval [0, 0.102679];
    const EffectSizeInterval small = partialEtaSquaredInterval(Value::of(0.3L), 9, 12);
    EXPECT_NEAR(static_cast<double>(*small.estimate.value), 0.183673, 1e-6);
    EXPECT_EQ(small.low.value, 0);
    EXPECT_NEAR(static_cast<double>(*small.high.value), 0.102679, 1e-6);
    // F = 0.01 on (2, 20) lies below its 2.5 % point (P = 0.0099): both ends are 0.
    const EffectSizeInterval tiny = partialEtaSquaredInterval(Value::of(0.01L), 2, 20);
    EXPECT_EQ(tiny.low.value, 0);
    EXPECT_EQ(tiny.high.value, 0);
    EXPECT_GT(*tiny.estimate.value, 0);
}

TEST(CohensDzInterval, IsSymmetricAtZero) {
    // P(T' <= 0 | delta) = Phi(-delta) whatever the df: the ends are -+z(0.975) / sqrt(n).
    for (const int n : {2, 5, 30, 1000000}) {
        SCOPED_TRACE(n);
        const EffectSizeInterval dz = cohensDzInterval(Value::of(0), n);
        const double end = 1.959963984540054 / std::sqrt(n);
        EXPECT_EQ(dz.estimate.value, 0);
        EXPECT_NEAR(static_cast<double>(*dz.low.value), -end, 1e-12 * end);
        EXPECT_NEAR(static_cast<double>(*dz.high.value), end, 1e-12 * end);
    }
}

TEST(CohensDzInterval, HoldsTheEstimateAndWidensWithTheLevel) {
    for (const int n : {2, 3, 10, 200, 1000000}) {
        for (const long double t : {-250.0L, -3.0L, 0.4L, 2.0L, 17.0L, 1200.0L}) {
            SCOPED_TRACE("t = " + std::to_string(static_cast<double>(t)) +
                         ", n = " + std::to_string(n));
            const EffectSizeInterval i95 = cohensDzInterval(Value::of(t), n);
            const EffectSizeInterval i80 = cohensDzInterval(Value::of(t), n, 0.8L);
            ASSERT_TRUE(i95.low.defined() && i95.high.defined()) << i95.low.reason;
            ASSERT_TRUE(i80.low.defined() && i80.high.defined()) << i80.low.reason;
            EXPECT_EQ(i95.estimate.value, t / std::sqrt(static_cast<long double>(n)));
            EXPECT_LT(*i95.low.value, *i95.estimate.value);
            EXPECT_GT(*i95.high.value, *i95.estimate.value);
            EXPECT_GT(*i80.low.value, *i95.low.value);
            EXPECT_LT(*i80.high.value, *i95.high.value);
        }
    }
}

TEST(EffectSizeIntervals, UndefinedStatisticsAndLevels) {
    const Value none = Value::undefined("分散が 0");
    EXPECT_EQ(partialEtaSquaredInterval(none, 2, 20).high.reason, "分散が 0");
    EXPECT_EQ(partialEtaSquaredInterval(Value::of(3), 2, 0).low.reason, "自由度が 0");
    EXPECT_EQ(partialEtaSquaredInterval(Value::of(3), 0, 20).estimate.reason, "自由度が 0");
    EXPECT_EQ(cohensDzInterval(none, 10).low.reason, "分散が 0");
    EXPECT_EQ(cohensDzInterval(Value::of(2), 1).estimate.reason, "被験者が 1 人");
    // Beyond what Boost's noncentral distributions evaluate (they throw from inside for a
    // noncentrality beyond about 4e9): not defined rather than a crash.
    const EffectSizeInterval dz = cohensDzInterval(Value::of(1e6L), 1000000);
    EXPECT_EQ(dz.estimate.value, 1000);
    EXPECT_EQ(dz.low.reason, "信頼区間の端を求められない");
    EXPECT_EQ(dz.high.reason, "信頼区間の端を求められない");
    const EffectSizeInterval eta = partialEtaSquaredInterval(Value::of(1e12L), 9, 8999991);
    EXPECT_TRUE(eta.estimate.defined());
    EXPECT_EQ(eta.low.reason, "信頼区間の端を求められない");
    for (const long double level : {0.0L, 1.0L, -0.5L, 95.0L}) {
        SCOPED_TRACE(static_cast<double>(level));
        EXPECT_THROW(partialEtaSquaredInterval(Value::of(3), 2, 20, level), std::invalid_argument);
        EXPECT_THROW(cohensDzInterval(Value::of(3), 10, level), std::invalid_argument);
    }
    EXPECT_THROW_MSG(cohensDzInterval(Value::of(3), 10, 95), std::invalid_argument,
                     "信頼水準は 0 より大きく 1 より小さくしてください");
    EXPECT_THROW(cohensDzInterval(Value::of(3), 10, std::numeric_limits<long double>::quiet_NaN()),
                 std::invalid_argument);
}

TEST(OmegaSquared, FollowsTheDesignsFormulaFlooredAtZero) {
    // n = 4, k = 3: MS_subjects = 6 / 3, MS_conditions = 8 / 2, MS_residual = 3 / 6;
    // (2 (4 - 0.5)) / (17 + 2) = 7 / 19.
    EXPECT_NEAR(static_cast<double>(*omegaSquared(6, 8, 3, 4, 3).value), 7.0 / 19, 1e-18);
    // MS_conditions below MS_residual
    EXPECT_EQ(omegaSquared(6, 0.5L, 30, 4, 3).value, 0);
    EXPECT_EQ(omegaSquared(6, 8, 0, 1, 3).reason, "自由度が 0");
    EXPECT_EQ(omegaSquared(0, 0, 0, 4, 1).reason, "自由度が 0");
    EXPECT_EQ(omegaSquared(0, 0, 0, 4, 3).reason, "平方和の合計が 0");
    // The ratio does not depend on the sums' scale: sums near either end of the range give
    // the same 7 / 19 as above (the total alone would pass the largest long double).
    for (const long double scale : {1e4932L, 1e-4930L}) {
        SCOPED_TRACE(static_cast<double>(std::log10(scale)));
        const Value omega = omegaSquared(0.6L * scale, 0.8L * scale, 0.3L * scale, 4, 3);
        ASSERT_TRUE(omega.defined()) << omega.reason;
        EXPECT_NEAR(static_cast<double>(*omega.value), 7.0 / 19, 1e-15);
    }
}

} // namespace
} // namespace rmanova
