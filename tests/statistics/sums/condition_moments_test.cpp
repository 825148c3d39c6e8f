// The one pass: its matrices against the textbook two-pass formulas, on one thread and on two,
// its limits, and abandoning it.
#include "statistics/anova/within_subject.h"
#include "statistics/summary/summary.h"
#include "statistics/sums/condition_moments.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rmanova {
namespace {

// A reproducible table whose subjects and conditions differ, with a large common offset.
DataMatrix table(std::int32_t n, std::int32_t k, long double offset) {
    DataMatrix m;
    m.n = n;
    m.k = k;
    // The fixed seed gives the same numbers on each call, so a failure can be reproduced and a
    // table built twice with the same arguments is identical.
    std::uint64_t state = 12345;
    auto next = [&state] {
        // The product and sum wrap modulo 2^64, which is defined for unsigned integers; a signed
        // state would overflow.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 53 bits, and dividing by 2^53 maps them to [0, 1), so a draw
        // lies in [-0.5, 0.5).
        return static_cast<long double>(state >> 11) / 9007199254740992.0L - 0.5L;
    };
    for (std::int32_t i = 0; i < n; ++i) {
        // One draw per row, in [-25, 25), shared by that subject's conditions; it is what makes
        // the conditions correlate.
        const long double subject = 50 * next();
        for (std::int32_t j = 0; j < k; ++j) {
            // The subject's effect grows with j (1.0, 1.1, 1.2, ...) and the noise width cycles
            // through 1, 2, 3, so variances and covariances differ between conditions. The term 3
            // * j separates the condition means. Values are appended row by row, the layout i * k
            // + j that direct() reads.
            m.values.push_back(offset + subject * (1 + 0.1L * j) + 3 * j + (1 + j % 3) * next());
        }
    }
    return m;
}

// Covariances by the definition, with the means taken first, in __float128.
struct Direct {
    ConditionMatrix covariance, within;
};

// Needs at least two subjects, since both matrices are divided by n - 1.
Direct direct(const DataMatrix &x) {
    const auto n = static_cast<std::size_t>(x.n);
    const auto k = static_cast<std::size_t>(x.k);
    std::vector<__float128> mean(k, 0), withinMean(k, 0), rowMean(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            // The cast comes before the division so that the quotient is already taken in
            // __float128.
            rowMean[i] += static_cast<__float128>(x.values[i * k + j]) / k;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            mean[j] += static_cast<__float128>(x.values[i * k + j]) / n;
            // The mean of the row-centred values needs finished row means, which is why the rows
            // have a loop of their own before this one.
            withinMean[j] += (static_cast<__float128>(x.values[i * k + j]) - rowMean[i]) / n;
        }
    }
    Direct d{ConditionMatrix::Zero(x.k, x.k), ConditionMatrix::Zero(x.k, x.k)};
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = 0; b < k; ++b) {
            __float128 all = 0;
            __float128 within = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const __float128 xa = x.values[i * k + a];
                const __float128 xb = x.values[i * k + b];
                all += (xa - mean[a]) * (xb - mean[b]);
                // Both centrings are applied: the subject's own mean, then the condition's mean of
                // what remains. This leaves the subject-by-condition residual, whose products make
                // up the within-subject covariance.
                within += (xa - rowMean[i] - withinMean[a]) * (xb - rowMean[i] - withinMean[b]);
            }
            const auto i = static_cast<Eigen::Index>(a);
            const auto l = static_cast<Eigen::Index>(b);
            // Rounding to long double happens once, after the whole sum, so the expected value
            // carries almost no error of its own.
            d.covariance(i, l) = static_cast<long double>(all / (n - 1));
            d.within(i, l) = static_cast<long double>(within / (n - 1));
        }
    }
    return d;
}

// Each entry against the scale of its row and column (an off-diagonal entry may be near 0).
void expectClose(const ConditionMatrix &actual, const ConditionMatrix &expected,
                 long double tolerance) {
    ASSERT_EQ(actual.rows(), expected.rows());
    for (Eigen::Index a = 0; a < actual.rows(); ++a) {
        for (Eigen::Index b = 0; b < actual.cols(); ++b) {
            // By the Cauchy-Schwarz inequality a covariance is at most this large in magnitude. On
            // the diagonal the scale is the variance itself, which makes the tolerance a plain
            // relative one there.
            const long double scale = std::sqrt(expected(a, a) * expected(b, b));
            EXPECT_LE(std::fabs(actual(a, b) - expected(a, b)), tolerance * scale)
                << a << ", " << b;
        }
    }
}

TEST(ConditionMoments, MatricesAreTheCovariancesOfTheDefinition) {
    const struct {
        const char *name;
        std::int32_t n, k;
        long double offset;
    } cases[] = {
        {"one block", 20, 4, 0},
        {"many blocks, odd k", 3000, 7, 0},
        {"two threads", 12000, 6, 0},
        {"far from zero", 3000, 5, 1e12L},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DataMatrix x = table(c.n, c.k, c.offset);
        const ConditionMoments m = conditionMoments(x);
        const Direct d = direct(x);
        // A fatal check, because the optionals are dereferenced below.
        ASSERT_TRUE(m.covariance && m.withinCovariance);
        // An offset of 1e12 leaves the values themselves about 1e-8 apart in relative terms
        // from the data before the offset; the sums keep what the values hold.
        expectClose(*m.covariance, d.covariance, 1e-16L);
        expectClose(*m.withinCovariance, d.within, 1e-16L);
        for (std::int32_t j = 0; j < c.k; ++j) {
            const auto i = static_cast<Eigen::Index>(j);
            // The squares are sums of squared deviations not yet divided by n - 1; after the
            // division they must equal the diagonal of the covariance matrix.
            EXPECT_LE(
                std::fabs(m.squares[static_cast<std::size_t>(j)] / (c.n - 1) - d.covariance(i, i)),
                1e-16L * d.covariance(i, i));
        }
        // the within-subject covariances' trace is SS_residual
        EXPECT_LE(std::fabs(m.ssResidual - d.within.trace() * (c.n - 1)), 1e-16L * m.ssResidual);
    }
}

// Limits are inclusive. With 3 subjects and 4 conditions the product is 3 × 4 × 5 / 2 = 30, so a
// limit of 30 keeps the matrices and 29 drops them, while the condition limit of 10 plays no part.
TEST(ConditionMoments, LeavesTheMatricesOutBeyondTheirLimits) {
    const struct {
        const char *name;
        std::int32_t n, k;
        MomentLimits limits;
        const char *reason; // empty: the matrices are there
    } cases[] = {
        {"at the condition limit", 2, kMaxCovarianceConditions, {}, ""},
        {"one condition past it",
         2,
         kMaxCovarianceConditions + 1,
         {},
         "条件が多すぎるため共分散行列を省略 (500 条件まで)"},
        {"at the product limit", 3, 4, {10, 30}, ""},
        {"one product past it",
         3,
         4,
         {10, 29},
         "被験者と条件が多すぎるため共分散行列を省略 (被験者数 × 条件数 × (条件数 + 1) / 2 が 29 "
         "まで)"},
        {"one subject", 1, 4, {}, "被験者が 1 人"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ConditionMoments m = conditionMoments(table(c.n, c.k, 0), c.limits);
        EXPECT_EQ(m.covarianceReason, c.reason);
        EXPECT_EQ(m.covariance.has_value(), *c.reason == '\0');
        EXPECT_EQ(m.withinCovariance.has_value(), *c.reason == '\0');
        // what needs no matrix is always there
        EXPECT_EQ(m.squares.size(), static_cast<std::size_t>(c.k));
        EXPECT_EQ(m.withinSquares.size(), static_cast<std::size_t>(c.k));
        // Holds for the single subject too, because the table gives its conditions different
        // means.
        EXPECT_GT(m.ssConditions, 0);
    }
}

TEST(ConditionMoments, ACancelCheckThatAnswersTrueAbandonsThePass) {
    const DataMatrix x = table(20000, 6, 0);
    // Atomic because the check is called from both threads, possibly at the same moment.
    std::atomic<int> asked = 0;
    const CancelCheck counting = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_TRUE(conditionMoments(x, {}, counting).covariance);
    EXPECT_GE(asked.load(), 2); // both threads ask
    // An answer of true surfaces as an exception and not as partial moments, and the next line
    // expects summarise to let the same exception through.
    EXPECT_THROW(conditionMoments(x, {}, [] { return true; }), Cancelled);
    EXPECT_THROW(summarise(x, {}, [] { return true; }), Cancelled);
}

TEST(ConditionMoments, SumsBeyondTheRangeAreNoAnalysis) {
    DataMatrix x;
    x.n = 2;
    x.k = 2;
    // Row and column means are all 0, so each deviation is 1e4900 and its square would be 1e9800,
    // beyond the roughly 1e4932 that an extended long double can hold.
    x.values = {1e4900L, -1e4900L, -1e4900L, 1e4900L};
    EXPECT_THROW(conditionMoments(x), AnalysisUnavailable);
    // The intervals report the same overflow by an empty result where the pass itself throws.
    EXPECT_FALSE(withinSubjectIntervals(x));
}

} // namespace
} // namespace rmanova
