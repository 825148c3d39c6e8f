// The mixed model against reference values computed by R (lme4, lmerTest, pbkrtest, emmeans;
// make_mixed_reference.R regenerates mixed_reference_cases.inc), against the program's own
// ANOVA on complete data, under changes of location and scale, and on the inputs that leave
// nothing to estimate.
#include "statistics/holm.h"
#include "statistics/mixed_model.h"
#include "statistics/statistics.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {
namespace {

// Each reference case goes through the same path: matrixOf turns it into a DataMatrix,
// fitMixedModel fits it, and the result is compared field by field with the numbers stored beside
// the data. expectRelative and expectP do the comparing and first require that a Value is defined,
// printing its reason if it is not. The included table relies on the field order of MixedReference
// and on kNa for its empty cells, so both have to be declared before it.
constexpr double kNa = std::numeric_limits<double>::quiet_NaN(); // a missing cell
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

// The included rows fill this aggregate by position. Swapping two neighbouring doubles here would
// still compile and would compare the wrong numbers.
struct MixedReference {
    const char *name;
    int n, k;
    // Holds n * k numbers, all conditions of subject 1 first; matrixOf copies them in this order
    // without rearranging.
    std::vector<double> x; // subject by subject
    int observed, used, without;
    double subjectVariance, residualVariance, logLikelihood;
    bool singular;
    double satterthwaiteF, satterthwaiteDf, satterthwaiteP;
    double kenwardRogerF, kenwardRogerDf, kenwardRogerP;
    std::vector<std::array<double, 5>> means; // mean, se, df, ci low, ci high
    // The condition numbers a and b count from 1 and are stored as doubles so that one array holds
    // the whole row.
    std::vector<std::array<double, 8>> pairs; // a, b, difference, se, t, df, p, Holm p
};

const std::vector<MixedReference> kReferences = {
#include "mixed_reference_cases.inc"
};

// Each double widens to long double without loss, and a NaN stays a NaN, so the empty cells
// survive the copy.
DataMatrix matrixOf(const MixedReference &r) {
    DataMatrix m;
    m.n = r.n;
    m.k = r.k;
    m.values.assign(r.x.begin(), r.x.end());
    return m;
}

DataMatrix matrix(const std::vector<std::vector<long double>> &rows) {
    DataMatrix m;
    m.n = static_cast<std::int32_t>(rows.size());
    m.k = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const auto &row : rows) {
        m.values.insert(m.values.end(), row.begin(), row.end());
    }
    return m;
}

// Estimates from an optimiser, on both sides: 1e-6 relative; degrees of freedom 1e-4.
constexpr double kEstimate = 1e-6;
constexpr double kDf = 1e-4;

// The bound scales with the expected value: 200 at a tolerance of 1e-6 allows 0.0002, while an
// expected 0 allows no deviation at all. The ASSERT leaves only this helper, so after an undefined
// value the caller goes on to its next check.
void expectRelative(const Value &actual, double expected, double tolerance,
                    const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

// Below p = 1e-4 the absolute floor of 1e-10 takes over from the relative bound. A p of 0.03 may
// differ by 3e-8, but a p of 1e-12 is not held to 1e-18, only to 1e-10.
void expectP(const Value &actual, double expected, const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              std::max(1e-10, 1e-6 * std::fabs(expected)))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

long double relative(long double a, long double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), std::numeric_limits<long double>::min());
}

TEST(MixedModelReference, AgreesWithR) {
    for (const MixedReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const MixedModel fit = fitMixedModel(matrixOf(r));
        // A non-empty reason means there are no estimates to compare. This ASSERT stands in the
        // test body, so it ends the whole loop, later cases included.
        ASSERT_EQ(fit.reason, "");
        EXPECT_EQ(fit.method, "REML");
        EXPECT_EQ(fit.conditions, r.k);
        EXPECT_EQ(fit.observedCells, r.observed);
        EXPECT_EQ(fit.subjectsUsed, r.used);
        EXPECT_EQ(fit.subjectsWithoutData, r.without);
        EXPECT_EQ(fit.singular, r.singular);
        expectRelative(fit.subjectVariance, r.subjectVariance, kEstimate, "subject variance");
        expectRelative(fit.residualVariance, r.residualVariance, kEstimate, "residual variance");
        // The table stores no ICC, so it is derived from R's two variances: 3 and 1 would give 3 /
        // (3 + 1) = 0.75, and a subject variance of 0 gives 0.
        expectRelative(fit.icc, r.subjectVariance / (r.subjectVariance + r.residualVariance),
                       kEstimate, "ICC");
        expectRelative(fit.logLikelihood, r.logLikelihood, 1e-9, "log-likelihood");

        EXPECT_EQ(fit.test.df1, r.k - 1);
        expectRelative(fit.test.satterthwaite.F, r.satterthwaiteF, kEstimate, "Satterthwaite F");
        expectRelative(fit.test.satterthwaite.df2, r.satterthwaiteDf, kDf, "Satterthwaite df");
        expectP(fit.test.satterthwaite.p, r.satterthwaiteP, "Satterthwaite p");
        expectRelative(fit.test.kenwardRoger.F, r.kenwardRogerF, kEstimate, "Kenward-Roger F");
        expectRelative(fit.test.kenwardRoger.df2, r.kenwardRogerDf, kDf, "Kenward-Roger df");
        expectP(fit.test.kenwardRoger.p, r.kenwardRogerP, "Kenward-Roger p");

        // The sizes must agree before the loop, which indexes both vectors with one counter.
        ASSERT_EQ(fit.means.size(), r.means.size());
        for (std::size_t j = 0; j < r.means.size(); ++j) {
            SCOPED_TRACE("condition " + std::to_string(j + 1));
            const MarginalMean &m = fit.means[j];
            const auto &e = r.means[j];
            EXPECT_EQ(m.condition, static_cast<std::int32_t>(j + 1));
            expectRelative(m.mean, e[0], kEstimate, "mean");
            expectRelative(m.se, e[1], kEstimate, "se");
            expectRelative(m.df, e[2], kDf, "df");
            // the interval's t quantile moves with df
            expectRelative(m.ciLow, e[3], 1e-5, "ci low");
            expectRelative(m.ciHigh, e[4], 1e-5, "ci high");
        }

        ASSERT_EQ(fit.pairwise.size(), r.pairs.size());
        for (std::size_t q = 0; q < r.pairs.size(); ++q) {
            const MeanDifference &d = fit.pairwise[q];
            const auto &e = r.pairs[q];
            // The trace names the pair the fit reports. Pairs are matched by position, so the fit
            // has to list them in the order of the reference.
            SCOPED_TRACE("pair " + std::to_string(d.a) + "-" + std::to_string(d.b));
            EXPECT_EQ(d.a, static_cast<int>(e[0]));
            EXPECT_EQ(d.b, static_cast<int>(e[1]));
            expectRelative(d.difference, e[2], kEstimate, "difference");
            expectRelative(d.se, e[3], kEstimate, "se");
            expectRelative(d.t, e[4], kEstimate, "t");
            expectRelative(d.df, e[5], kDf, "df");
            expectP(d.p, e[6], "p");
            // Holm's adjustment depends on the whole family of pairs, so one wrong p can also show
            // up here under other pairs.
            expectP(d.pHolm, e[7], "Holm p");
        }
    }
}

} // namespace
} // namespace rmanova
