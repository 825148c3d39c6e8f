// The mixed model against reference values computed by R (lme4, lmerTest, pbkrtest, emmeans;
// make_mixed_reference.R regenerates mixed_reference_cases.inc), against the program's own
// ANOVA on complete data, under changes of location and scale, and on the inputs that leave
// nothing to estimate.
#include "statistics/mixed/mixed_model.h"
#include "statistics/mixed_reference.h"
#include "statistics/summary/summary.h"
#include "statistics/values/holm.h"
#include "support/expect_throw.h"
#include "support/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr long double kMissing = std::numeric_limits<long double>::quiet_NaN();

using test_support::matrixOf;
using test_support::MixedReference;
const std::vector<MixedReference> &kReferences = test_support::mixedReferences();

using test_support::matrix;

// Estimates come from an optimiser on both sides: 1e-6 relative (R's agree to about 1e-8).
// lmerTest differentiates numerically, yet its df agree to about 1e-8: 1e-6 tells apart
// Satterthwaite df from other hypothesis rows for the same F, which differ by about 1e-5.
constexpr double kEstimate = 1e-6;
constexpr double kDf = 1e-6;

// The bound is relative to the expected value, and the comparison is "at most", so an expected 0
// (the subject variance of a singular fit) passes only if the actual value is exactly 0. A NaN on
// either side fails.
void expectRelative(const Value &actual, double expected, double tolerance,
                    const std::string &what) {
    // A failed ASSERT returns from this helper only. It keeps the empty optional below from being
    // dereferenced, while the calling test goes on to its next check.
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              tolerance * std::fabs(expected))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

// Relative 1e-6 with an absolute floor of 1e-10, which takes over for p below 1e-4. An expected
// 0.03 may be off by 3e-8, whereas an expected 1e-15 is met by anything up to about 1e-10, so the
// far tail is checked only for being tiny.
void expectP(const Value &actual, double expected, const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              std::max(1e-10, 1e-6 * std::fabs(expected)))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

// Relative error of a against the expected b. The floor on the denominator avoids 0/0: two zeros
// give 0, while a value of ordinary size against an expected 0 gives a huge number and fails. A
// NaN in either argument stays NaN, and EXPECT_LT then fails too.
long double relative(long double a, long double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), std::numeric_limits<long double>::min());
}

TEST(MixedModelReference, AgreesWithR) {
    for (const MixedReference &r : kReferences) {
        SCOPED_TRACE(r.name);
        const MixedModel fit = fitMixedModel(matrixOf(r));
        // Everything after this reads fitted values, so a model that was not fitted ends the whole
        // test here, the remaining references included.
        ASSERT_EQ(fit.reason, "");
        EXPECT_EQ(fit.method, "REML");
        EXPECT_EQ(fit.conditions, r.k);
        EXPECT_EQ(fit.observedCells, r.observed);
        EXPECT_EQ(fit.subjectsUsed, r.used);
        EXPECT_EQ(fit.subjectsWithoutData, r.without);
        EXPECT_EQ(fit.singular, r.singular);
        expectRelative(fit.subjectVariance, r.subjectVariance, kEstimate, "subject variance");
        expectRelative(fit.residualVariance, r.residualVariance, kEstimate, "residual variance");
        // The reference holds no ICC of its own; it follows from the two variances. Variances 9
        // and 1 give 0.9, and a singular fit gives 0, which must then be met exactly.
        expectRelative(fit.icc, r.subjectVariance / (r.subjectVariance + r.residualVariance),
                       kEstimate, "ICC");
        // This can be far tighter than the variances: the likelihood is flat at its maximum, so an
        // error of 1e-6 in the estimates changes it only to second order.
        expectRelative(fit.logLikelihood, r.logLikelihood, 1e-9, "log-likelihood");

        // This holds because each condition of these tables has values; an emptied condition would
        // lower df1, as the test with an added empty condition shows.
        EXPECT_EQ(fit.test.df1, r.k - 1);
        expectRelative(fit.test.satterthwaite.F, r.satterthwaiteF, kEstimate, "Satterthwaite F");
        expectRelative(fit.test.satterthwaite.df2, r.satterthwaiteDf, kDf, "Satterthwaite df");
        expectP(fit.test.satterthwaite.p, r.satterthwaiteP, "Satterthwaite p");
        expectRelative(fit.test.kenwardRoger.F, r.kenwardRogerF, kEstimate, "Kenward-Roger F");
        expectRelative(fit.test.kenwardRoger.df2, r.kenwardRogerDf, kDf, "Kenward-Roger df");
        expectP(fit.test.kenwardRoger.p, r.kenwardRogerP, "Kenward-Roger p");

        ASSERT_EQ(fit.means.size(), r.means.size());
        for (std::size_t j = 0; j < r.means.size(); ++j) {
            SCOPED_TRACE("condition " + std::to_string(j + 1));
            const MarginalMean &m = fit.means[j];
            // Columns of a reference row: mean, SE, df, lower and upper confidence limit.
            const auto &e = r.means[j];
            // Conditions are numbered from 1 in results, while the vector is indexed from 0.
            EXPECT_EQ(m.condition, static_cast<std::int32_t>(j + 1));
            expectRelative(m.mean, e[0], kEstimate, "mean");
            expectRelative(m.se, e[1], kEstimate, "se");
            expectRelative(m.df, e[2], kDf, "df");
            // the interval's t quantile moves with df
            expectRelative(m.ciLow, e[3], 1e-5, "ci low");
            expectRelative(m.ciHigh, e[4], 1e-5, "ci high");
        }

        ASSERT_EQ(fit.pairwise.size(), r.pairs.size());
        // Pairs are matched by position, so the fit must list them in the reference's order; a and
        // b are checked first to show a mismatch of order as such.
        for (std::size_t q = 0; q < r.pairs.size(); ++q) {
            const MeanDifference &d = fit.pairwise[q];
            // Columns of a reference row: the two condition numbers, difference, SE, t, df, p and
            // Holm's p. The condition numbers share the row's numeric type, hence the casts.
            const auto &e = r.pairs[q];
            SCOPED_TRACE("pair " + std::to_string(d.a) + "-" + std::to_string(d.b));
            EXPECT_EQ(d.a, static_cast<int>(e[0]));
            EXPECT_EQ(d.b, static_cast<int>(e[1]));
            expectRelative(d.difference, e[2], kEstimate, "difference");
            expectRelative(d.se, e[3], kEstimate, "se");
            expectRelative(d.t, e[4], kEstimate, "t");
            expectRelative(d.df, e[5], kDf, "df");
            expectP(d.p, e[6], "p");
            expectP(d.pHolm, e[7], "Holm p");
        }
    }
}

// Subjects with effects of SD `subjects`, conditions 0, 0.5, 1, ..., noise of SD 1, then
// cells removed at random (`missing` of them, on average).
DataMatrix generated(std::int32_t n, std::int32_t k, std::uint64_t seed, double missing = 0,
                     long double subjects = 3) {
    // Values are laid out subject by subject with the condition running fastest, and the same
    // arguments give the same table on each call.
    DataMatrix m;
    m.n = n;
    m.k = k;
    std::uint64_t state = seed;
    auto uniform = [&state] {
        // A linear congruential generator modulo 2^64; the unsigned overflow is the intended
        // reduction. It avoids the standard library's distributions, whose output differs between
        // implementations.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 of 64 bits leaves 53, and the divisor is 2^53, so the result lies in [0, 1):
        // 0 can occur, 1 cannot.
        return static_cast<long double>(state >> 11) / 9007199254740992.0L;
    };
    auto normal = [&] { // Box-Muller
        // Since uniform() can return 0 but not 1, 1 - uniform() stays in (0, 1] and the logarithm
        // is finite. Each normal value uses up two uniform draws.
        return std::sqrt(-2 * std::log(1 - uniform())) * std::cos(2 * std::acos(-1.0L) * uniform());
    };
    for (std::int32_t i = 0; i < n; ++i) {
        // One draw per subject, added to the whole row: this shared shift is what makes a
        // subject's values correlated and gives the model a subject variance to find.
        const long double subject = subjects * normal();
        for (std::int32_t j = 0; j < k; ++j) {
            // The value is drawn before the cell's fate is decided, and the second draw happens
            // even when `missing` is 0. So for a given seed, changing `missing` only blanks cells
            // and leaves the other values as they were.
            const long double v = 10 + subject + 0.5L * j + normal();
            m.values.push_back(uniform() < missing ? kMissing : v);
        }
    }
    return m;
}

// NaN is the only mark of a missing cell; an infinite value counts as present.
bool complete(const DataMatrix &x) {
    return std::none_of(x.values.begin(), x.values.end(),
                        [](long double v) { return std::isnan(v); });
}

TEST(MixedModel, CompleteDataGivesTheAnova) {
    // REML on complete data has the closed form s2e = MS_residual, s2s = (MS_subjects -
    // MS_residual) / k when that is positive; the F test is then the ANOVA's, on
    // (k - 1, (n - 1)(k - 1)) by both methods. Otherwise s2s = 0 and the two error strata
    // are pooled: s2e = (SS_subjects + SS_residual) / ((n - 1) k).
    std::vector<std::pair<std::string, DataMatrix>> tables;
    for (const MixedReference &r : kReferences) {
        if (complete(matrixOf(r))) {
            tables.emplace_back(r.name, matrixOf(r));
        }
    }
    // The formulas vary the shape without a list: n runs from 4 (seed 7: 35 % 17 = 1) to 19 (seed
    // 10: 50 % 17 = 16), and k from 2 to 7. Seeds 3, 6, 9 and 12 get no subject effects.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const auto n = static_cast<std::int32_t>(3 + seed * 5 % 17);
        const auto k = static_cast<std::int32_t>(2 + seed % 6);
        // without subject effects MS_subjects < MS_residual about half the time
        tables.emplace_back("seed " + std::to_string(seed),
                            generated(n, k, seed, 0, seed % 3 == 0 ? 0 : 3));
    }
    // Which branch a table takes depends on its data, so both are counted and checked after the
    // loop.
    int positive = 0;
    int singular = 0;
    for (const auto &[name, x] : tables) {
        SCOPED_TRACE(name);
        const Summary anova = summarise(x);
        const MixedModel fit = fitMixedModel(x);
        ASSERT_EQ(fit.reason, "");
        const long double msSubjects = *anova.anova.subjects.ms.value;
        const long double msResidual = *anova.anova.residual.ms.value;
        const long double dfResidual = (x.n - 1) * (x.k - 1);
        if (msSubjects > msResidual) {
            ++positive;
            EXPECT_FALSE(fit.singular);
            EXPECT_LT(relative(*fit.residualVariance.value, msResidual), 1e-9);
            EXPECT_LT(relative(*fit.subjectVariance.value, (msSubjects - msResidual) / x.k), 1e-9);
            // On balanced data with a positive subject variance the Kenward-Roger adjustment
            // changes nothing, so both methods must return the ANOVA's F and denominator df.
            for (const DenominatorTest *t : {&fit.test.satterthwaite, &fit.test.kenwardRoger}) {
                EXPECT_LT(relative(*t->F.value, *anova.anova.F.value), 1e-9);
                EXPECT_LT(relative(*t->df2.value, dfResidual), 1e-9);
                // Looser than F and df, because the tail probability magnifies their relative
                // errors when p is small.
                EXPECT_LT(relative(*t->p.value, *anova.anova.p.value), 1e-7);
            }
        } else {
            ++singular;
            EXPECT_TRUE(fit.singular);
            // Exactly 0, not merely small: the estimate lies on the boundary of the allowed range.
            EXPECT_EQ(*fit.subjectVariance.value, 0);
            // The divisor is the sum of both strata's df, (n - 1) + (n - 1)(k - 1) = (n - 1)k.
            // With n = 5 and k = 3 that is 4 + 8 = 12.
            const long double pooled = (anova.anova.subjects.ss + anova.anova.residual.ss) /
                                       ((x.n - 1) * static_cast<long double>(x.k));
            EXPECT_LT(relative(*fit.residualVariance.value, pooled), 1e-12);
            EXPECT_LT(relative(*fit.test.satterthwaite.F.value,
                               *anova.anova.conditions.ms.value / pooled),
                      1e-12);
            // nk - k is the same number as (n - 1)k: 15 - 3 = 12 for n = 5 and k = 3, more than
            // the ANOVA's 8, since the subject stratum joins the error.
            EXPECT_LT(relative(*fit.test.satterthwaite.df2.value, x.n * x.k - x.k), 1e-9);
        }
        EXPECT_EQ(fit.test.df1, x.k - 1);
        for (std::size_t j = 0; j < fit.means.size(); ++j) {
            // With complete data the model's means are the plain column averages whatever the
            // variance ratio, so the optimiser's error does not enter and the bound can be near
            // rounding.
            EXPECT_LT(relative(*fit.means[j].mean.value, *anova.descriptives[j].mean.value), 1e-15);
        }
    }
    // Without these floors a change to the generated tables could leave one branch unvisited and
    // the test would still pass.
    EXPECT_GE(positive, 6);
    EXPECT_GE(singular, 2);
}

// The results that do not depend on the data's location and scale.
std::vector<long double> scaleFree(const MixedModel &fit) {
    // Callers compare two of these vectors by position, so both fits need the same conditions and
    // pairs. With k = 3 there are 7 + 3 + 3 * 4 = 22 entries. Each value is dereferenced
    // unchecked: the fit must have succeeded with all of them defined.
    std::vector<long double> v{*fit.icc.value,
                               *fit.test.satterthwaite.F.value,
                               *fit.test.satterthwaite.df2.value,
                               *fit.test.satterthwaite.p.value,
                               *fit.test.kenwardRoger.F.value,
                               *fit.test.kenwardRoger.df2.value,
                               *fit.test.kenwardRoger.p.value};
    for (const MarginalMean &m : fit.means) {
        v.push_back(*m.df.value);
    }
    for (const MeanDifference &d : fit.pairwise) {
        v.insert(v.end(), {*d.t.value, *d.df.value, *d.p.value, *d.pHolm.value});
    }
    return v;
}

TEST(MixedModel, LocationAndScaleChangeOnlyWhatTheyMust) {
    for (const char *name : {"co2_missing", "chickweight", "obk_single_and_empty"}) {
        SCOPED_TRACE(name);
        const auto r =
            std::find_if(kReferences.begin(), kReferences.end(),
                         [&](const MixedReference &c) { return c.name == std::string(name); });
        // The iterator is dereferenced next, so a reference that was renamed or removed has to
        // stop the test here.
        ASSERT_NE(r, kReferences.end());
        const DataMatrix x = matrixOf(*r);
        const MixedModel fit = fitMixedModel(x);
        const std::vector<long double> expected = scaleFree(fit);
        // REML's likelihood is that of the N - k contrasts free of the condition means, so this
        // count, not N, multiplies the log of the scale below.
        const long double fixedDf =
            static_cast<long double>(fit.observedCells) - static_cast<long double>(x.k);

        struct Change {
            long double add, times;
        };
        // A pure shift, a change of sign, a modest scale, then extremes. 1e1000 and 1e-1000 lie
        // outside the range of double, so they also show that no step goes through double, and
        // their squares, 1e2000 and 1e-2000, still fit an extended long double.
        for (const Change c : {Change{-1234.5L, 1}, Change{0, -3}, Change{0, 1e-3L},
                               Change{7, 1e300L}, Change{0, 1e-1000L}, Change{0, 1e1000L}}) {
            // The trace shows the exponent because the factor itself may not fit a double: 1e1000
            // appears as 10^1000.
            SCOPED_TRACE(std::to_string(static_cast<double>(c.add)) + " + x * 10^" +
                         std::to_string(static_cast<double>(std::log10(std::fabs(c.times)))));
            DataMatrix y = x;
            for (long double &v : y.values) {
                // NaN stays NaN through the arithmetic, so the pattern of missing cells is
                // unchanged.
                v = c.add + c.times * v;
            }
            const MixedModel changed = fitMixedModel(y);
            ASSERT_EQ(changed.reason, "");
            EXPECT_EQ(changed.singular, fit.singular);
            const std::vector<long double> actual = scaleFree(changed);
            for (std::size_t q = 0; q < expected.size(); ++q) {
                // t changes sign with the scale
                EXPECT_LT(relative(std::fabs(actual[q]), std::fabs(expected[q])), 1e-10) << q;
            }
            // Variances scale with the square and ignore the shift: times -3 makes them 9 times
            // larger.
            const long double c2 = c.times * c.times;
            EXPECT_LT(relative(*changed.subjectVariance.value, c2 * *fit.subjectVariance.value),
                      1e-10);
            EXPECT_LT(relative(*changed.residualVariance.value, c2 * *fit.residualVariance.value),
                      1e-10);
            // Scaling the data by c divides the density of each of the N - k contrasts by |c|.
            // With 20 cells, 4 conditions and c = 10 the log-likelihood falls by 16 * ln 10, about
            // 36.8.
            EXPECT_LT(relative(*changed.logLikelihood.value,
                               *fit.logLikelihood.value - fixedDf * std::log(std::fabs(c.times))),
                      1e-12);
            for (std::size_t j = 0; j < fit.means.size(); ++j) {
                // Means take both shift and scale. Standard errors take only the size of the
                // scale, and differences only the signed scale, as the shift cancels between two
                // conditions.
                EXPECT_LT(relative(*changed.means[j].mean.value,
                                   c.add + c.times * *fit.means[j].mean.value),
                          1e-10);
                EXPECT_LT(relative(*changed.means[j].se.value,
                                   std::fabs(c.times) * *fit.means[j].se.value),
                          1e-10);
            }
            for (std::size_t q = 0; q < fit.pairwise.size(); ++q) {
                EXPECT_LT(relative(*changed.pairwise[q].difference.value,
                                   c.times * *fit.pairwise[q].difference.value),
                          1e-10);
            }
        }
    }
}

TEST(MixedModel, ValuesNearTheTopOfTheRangeKeepTheirTests) {
    // The largest value scaled to 1e4932, near the largest long double: the conditions' sums
    // pass the range and are taken again, scaled first. The tests and the means are those of
    // the data unscaled; the variances, 1e9864 times larger, are an overflow.
    for (const char *name : {"co2_missing", "obk_single_and_empty"}) {
        SCOPED_TRACE(name);
        const auto r =
            std::find_if(kReferences.begin(), kReferences.end(),
                         [&](const MixedReference &c) { return c.name == std::string(name); });
        ASSERT_NE(r, kReferences.end());
        const DataMatrix x = matrixOf(*r);
        long double largest = 0;
        for (const long double v : x.values) {
            // NaN cells are stepped over by hand, since std::max with a NaN gives a result that
            // depends on the order of its arguments.
            largest = std::isnan(v) ? largest : std::max(largest, std::fabs(v));
        }
        const long double times = 1e4932L / largest;
        DataMatrix y = x;
        for (long double &v : y.values) {
            v *= times;
        }
        const MixedModel fit = fitMixedModel(x);
        const MixedModel top = fitMixedModel(y);
        ASSERT_EQ(top.reason, "");
        const std::vector<long double> expected = scaleFree(fit);
        // This reads the ICC and both tests as defined values even though the variances themselves
        // overflow, so they must not be computed from the reported variances.
        const std::vector<long double> actual = scaleFree(top);
        for (std::size_t q = 0; q < expected.size(); ++q) {
            // The factor is positive, so t keeps its sign and can be compared without taking
            // absolute values.
            EXPECT_LT(relative(actual[q], expected[q]), 1e-10) << q;
        }
        for (std::size_t j = 0; j < fit.means.size(); ++j) {
            EXPECT_LT(relative(*top.means[j].mean.value, times * *fit.means[j].mean.value), 1e-10);
        }
        // The overflow is the reason of this one value; the fit's own reason is empty, as checked
        // above. Callers must therefore look at each value and not only at the fit.
        EXPECT_EQ(top.residualVariance.reason, "オーバーフロー");
    }
}

// Every result of a model that could not be fitted carries `why`.
void expectNotFitted(const MixedModel &fit, const std::string &why) {
    // Besides the reason, a failed fit has empty lists of means and pairs, so nothing may index
    // them before checking it.
    EXPECT_EQ(fit.reason, why);
    EXPECT_FALSE(fit.singular);
    EXPECT_TRUE(fit.means.empty());
    EXPECT_TRUE(fit.pairwise.empty());
    for (const Value *v :
         {&fit.subjectVariance, &fit.residualVariance, &fit.icc, &fit.logLikelihood,
          &fit.test.satterthwaite.F, &fit.test.satterthwaite.df2, &fit.test.satterthwaite.p,
          &fit.test.kenwardRoger.F, &fit.test.kenwardRoger.df2, &fit.test.kenwardRoger.p}) {
        EXPECT_FALSE(v->defined());
        EXPECT_EQ(v->reason, why);
    }
}

TEST(MixedModel, InputsWithNothingToEstimateSayWhy) {
    const long double na = kMissing;
    const long double inf = std::numeric_limits<long double>::infinity();
    // One condition past the limit and otherwise ordinary: two subjects, no cell missing, values
    // that vary.
    DataMatrix wide;
    wide.n = 2;
    wide.k = kMaxMixedConditions + 1;
    for (std::int32_t v = 0; v < 2 * wide.k; ++v) {
        wide.values.push_back(v % 7);
    }
    struct Case {
        const char *name;
        DataMatrix x;
        const char *reason;
        // The counts are expected even when nothing is fitted: they describe the input, not the
        // model.
        std::int64_t observed;
        std::int32_t used, without;
    };
    // Several inputs qualify for more than one reason, and the table fixes which is given. {1, 2,
    // 4} from one subject also has no df left, yet the subject is named. In "as many values as
    // conditions", 3 values less 3 means leave 0. In the last "no interaction" table the rows are
    // 0, 1, 3 shifted by 0, 2 and 4.5, so subject and condition explain the data fully. An
    // infinite value still counts as observed.
    const Case cases[] = {
        {"no subjects", matrix({}), "値のある被験者がいない", 0, 0, 0},
        {"no values", matrix({{na, na}, {na, na}}), "値のある被験者がいない", 0, 0, 2},
        {"one condition", matrix({{1}, {2}, {4}}), "条件が 1 つ", 3, 3, 0},
        {"one subject", matrix({{1, 2, 4}, {na, na, na}}), "被験者が 1 人", 3, 1, 1},
        {"a single value", matrix({{na, 5}, {na, na}}), "被験者が 1 人", 1, 1, 1},
        {"one value per subject", matrix({{1, na}, {na, 2}, {3, na}}),
         "値が 2 つ以上ある被験者がいない", 3, 3, 0},
        {"as many values as conditions", matrix({{1, 2, na}, {na, na, 3}}), "自由度が 0", 3, 2, 0},
        {"every value equal", matrix({{2, 2}, {2, 2}, {2, na}}), "残差の分散が 0", 5, 3, 0},
        {"no interaction", matrix({{0, 1, 3}, {2, 3, 5}, {4, 5, 7}}), "残差の分散が 0", 9, 3, 0},
        {"no interaction, a cell missing", matrix({{0, 1, 3}, {2, na, 5}, {4.5L, 5.5L, 7.5L}}),
         "残差の分散が 0", 8, 3, 0},
        {"an infinite value", matrix({{1, 2}, {3, inf}, {0, 1}}), "オーバーフロー", 6, 3, 0},
        {"too many conditions", wide, "条件数が 100 を超える", 2 * wide.k, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MixedModel fit = fitMixedModel(c.x);
        expectNotFitted(fit, c.reason);
        EXPECT_EQ(fit.conditions, c.x.k);
        EXPECT_EQ(fit.observedCells, c.observed);
        EXPECT_EQ(fit.subjectsUsed, c.used);
        EXPECT_EQ(fit.subjectsWithoutData, c.without);
    }
    // The message spells out the limit as text, and this ties it to the constant. The index is the
    // last case, "too many conditions", so it moves if a case is inserted before it.
    EXPECT_NE(std::string(cases[11].reason).find(std::to_string(kMaxMixedConditions)),
              std::string::npos);
    // at the limit the model is fitted
    const MixedModel widest = fitMixedModel(generated(30, kMaxMixedConditions, 8, 0.3));
    EXPECT_EQ(widest.reason, "");
    // 100 * 99 / 2 pairs.
    EXPECT_EQ(widest.pairwise.size(), 4950u);
}

TEST(MixedModel, ConditionsAndSubjectsWithoutValuesAreLeftOut) {
    const DataMatrix x = generated(15, 4, 99, 0.2);
    // condition 3 emptied, two empty subjects added
    DataMatrix gaps = x;
    gaps.k = 5;
    gaps.n = 17;
    gaps.values.clear();
    // Each row (a, b, c, d) becomes (a, b, missing, c, d), so the old conditions 3 and 4 are now 4
    // and 5.
    for (std::int32_t i = 0; i < x.n; ++i) {
        for (std::int32_t j = 1; j <= 4; ++j) {
            gaps.values.push_back(x(i + 1, j));
            if (j == 2) {
                gaps.values.push_back(kMissing);
            }
        }
    }
    // Two subjects of five missing cells each.
    gaps.values.insert(gaps.values.end(), 10, kMissing);

    const MixedModel fit = fitMixedModel(x);
    const MixedModel left = fitMixedModel(gaps);
    ASSERT_EQ(left.reason, "");
    EXPECT_EQ(left.conditions, 5);
    EXPECT_EQ(left.subjectsUsed, fit.subjectsUsed);
    EXPECT_EQ(left.subjectsWithoutData, fit.subjectsWithoutData + 2);
    EXPECT_EQ(left.observedCells, fit.observedCells);
    // Compared exactly, without a tolerance: empty rows and columns must be left out of the
    // arithmetic altogether, not enter it as zeros or weights.
    EXPECT_EQ(left.subjectVariance.value, fit.subjectVariance.value);
    EXPECT_EQ(left.logLikelihood.value, fit.logLikelihood.value);
    // Four of the five conditions have values, and 4 - 1 = 3.
    EXPECT_EQ(left.test.df1, 3);
    EXPECT_EQ(left.test.kenwardRoger.F.value, fit.test.kenwardRoger.F.value);
    EXPECT_EQ(left.test.satterthwaite.df2.value, fit.test.satterthwaite.df2.value);

    ASSERT_EQ(left.means.size(), 5u);
    // The empty condition keeps its place in the list with a reason instead of a number, so index
    // j still means condition j + 1.
    EXPECT_EQ(left.means[2].condition, 3);
    EXPECT_EQ(left.means[2].mean.reason, "この条件に値がない");
    EXPECT_EQ(left.means[2].ciHigh.reason, "この条件に値がない");
    EXPECT_EQ(left.means[3].mean.value, fit.means[2].mean.value);
    EXPECT_EQ(left.means[3].df.value, fit.means[2].df.value);

    ASSERT_EQ(left.pairwise.size(), 10u);
    for (const MeanDifference &d : left.pairwise) {
        SCOPED_TRACE(std::to_string(d.a) + "-" + std::to_string(d.b));
        // Four of the ten pairs involve the empty condition; the other six must equal the pairs of
        // the original table.
        if (d.a == 3 || d.b == 3) {
            EXPECT_EQ(d.p.reason, "この条件に値がない");
            EXPECT_FALSE(d.pHolm.defined());
            continue;
        }
        // Maps the new condition numbers back to the old ones: 1 and 2 stay, 4 becomes 3, 5
        // becomes 4. Pair 2-5 is thus looked up as 2-4.
        const auto shift = [](std::int32_t j) { return j > 3 ? j - 1 : j; };
        const auto same = std::find_if(fit.pairwise.begin(), fit.pairwise.end(), [&](auto &e) {
            return e.a == shift(d.a) && e.b == shift(d.b);
        });
        ASSERT_NE(same, fit.pairwise.end());
        EXPECT_EQ(d.t.value, same->t.value);
        // Holm's family is the same six pairs
        EXPECT_EQ(d.pHolm.value, same->pHolm.value);
    }
}

// Every Value of a result: defined and finite, or not defined with a reason.
void expectNumbersOrReasons(const MixedModel &fit) {
    std::vector<const Value *> values{
        &fit.subjectVariance,      &fit.residualVariance,     &fit.icc,
        &fit.logLikelihood,        &fit.test.satterthwaite.F, &fit.test.satterthwaite.df2,
        &fit.test.satterthwaite.p, &fit.test.kenwardRoger.F,  &fit.test.kenwardRoger.df2,
        &fit.test.kenwardRoger.p};
    for (const MarginalMean &m : fit.means) {
        values.insert(values.end(), {&m.mean, &m.se, &m.df, &m.ciLow, &m.ciHigh});
    }
    for (const MeanDifference &d : fit.pairwise) {
        values.insert(values.end(), {&d.difference, &d.se, &d.t, &d.df, &d.p, &d.pHolm});
    }
    for (const Value *v : values) {
        if (v->defined()) {
            // An infinity or NaN must not be stored as a value: a result that leaves the range has
            // to be undefined with a reason.
            EXPECT_TRUE(std::isfinite(*v->value));
            EXPECT_EQ(v->reason, "");
        } else {
            EXPECT_NE(v->reason, "");
        }
    }
    for (const Value *p : {&fit.test.satterthwaite.p, &fit.test.kenwardRoger.p}) {
        if (p->defined()) {
            EXPECT_GE(*p->value, 0);
            EXPECT_LE(*p->value, 1);
        }
    }
    for (const DenominatorTest *t : {&fit.test.satterthwaite, &fit.test.kenwardRoger}) {
        if (t->df2.defined()) {
            EXPECT_GT(*t->df2.value, 0);
        }
    }
    for (const MeanDifference &d : fit.pairwise) {
        if (d.p.defined()) {
            // Holm's adjustment only raises a p-value and is capped at 1. The unchecked read of
            // pHolm also demands that it be defined wherever p is.
            EXPECT_LE(*d.p.value, *d.pHolm.value);
            EXPECT_LE(*d.pHolm.value, 1);
        }
    }
    if (fit.reason.empty()) {
        EXPECT_EQ(fit.means.size(), static_cast<std::size_t>(fit.conditions));
        EXPECT_EQ(fit.pairwise.size(),
                  static_cast<std::size_t>(fit.conditions * (fit.conditions - 1) / 2));
        // (a variance of values near 1e4000 overflows)
        EXPECT_GE(fit.subjectVariance.value.value_or(0), 0);
        EXPECT_GT(fit.residualVariance.value.value_or(1), 0);
    }
}

TEST(MixedModel, AnyTableGivesNumbersOrReasons) {
    // Small tables drawn from values that make trouble (missing cells, ties, magnitudes near
    // both ends of the range) mixed with ordinary ones.
    const long double palette[] = {kMissing, kMissing, kMissing, 0,      1,       1,
                                   2,        -3.5L,    1e-300L,  1e300L, 1e4000L, -1e-4000L,
                                   1e9L,     1e9L + 1, 7,        0.125L};
    std::uint64_t state = 20240917;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator have short periods, so only the upper 31 are used; they
        // also fit a signed 32-bit integer.
        return state >> 33;
    };
    int fitted = 0;
    for (int round = 0; round < 1500; ++round) {
        DataMatrix x;
        // From 0 to 7 subjects and 1 to 5 conditions, so tables without any cell come up too.
        x.n = static_cast<std::int32_t>(next() % 8);
        x.k = static_cast<std::int32_t>(1 + next() % 5);
        const bool ordinary = round % 2 == 0;
        for (std::int32_t c = 0; c < x.n * x.k; ++c) {
            const auto pick = next();
            // In even rounds three picks in four give 0.0 to 99.9 in steps of 0.1. The rest are
            // multiples of 4 and so reach only palette entries 0, 4, 8 and 12: missing, 1, 1e-300
            // and 1e9. Odd rounds draw from the whole palette.
            x.values.push_back(ordinary && pick % 4 != 0
                                   ? static_cast<long double>(pick % 1000) / 10
                                   : palette[pick % std::size(palette)]);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const MixedModel fit = fitMixedModel(x);
        fitted += fit.reason.empty() ? 1 : 0;
        expectNumbersOrReasons(fit);
        // Stops at the first bad table, so the trace names one round rather than flooding the
        // output.
        if (HasFailure()) {
            break;
        }
    }
    // Shows that a fair share of the tables really were fitted; a model that refused them all
    // would pass the other checks.
    EXPECT_GT(fitted, 250);
}

TEST(MixedModel, ConfidenceLevelMustLieBetweenZeroAndOne) {
    const DataMatrix x = generated(6, 3, 5, 0.1);
    // Both ends are excluded, and NaN must be refused as well, which a test for "at most 0 or at
    // least 1" alone would let through.
    for (const long double level : {0.0L, 1.0L, -0.5L, kMissing}) {
        EXPECT_THROW_MSG(fitMixedModel(x, level), std::invalid_argument,
                         "信頼水準は 0 より大きく 1 より小さくしてください");
    }
    const MixedModel wide = fitMixedModel(x, 0.99L);
    const MixedModel usual = fitMixedModel(x);
    // The default level is below 0.99, so the 0.99 interval must reach past the usual one on both
    // sides.
    EXPECT_LT(*wide.means[0].ciLow.value, *usual.means[0].ciLow.value);
    EXPECT_GT(*wide.means[0].ciHigh.value, *usual.means[0].ciHigh.value);
}

TEST(MixedModel, ToldItsProgressFitsTheSameAndStopsInsideEachPass) {
    // 120,000 cells, enough for each pass to report its progress many times.
    const DataMatrix x = generated(20'000, 6, 41, 0.2);
    const MixedModel unheard = fitMixedModel(x);
    std::vector<double> shares;
    double stopAt = 2; // never
    // The callback returns true to go on and false to stop. It holds stopAt and shares by
    // reference, so later changes to them take effect.
    SharedProgress progress([&](double done) {
        shares.push_back(done);
        return done < stopAt;
    });
    const MixedModel heard = fitMixedModel(x, kDefaultCiLevel, &progress);
    // Exact equality: reporting progress must not alter the order or the grouping of the sums.
    EXPECT_EQ(heard.subjectVariance.value, unheard.subjectVariance.value);
    EXPECT_EQ(heard.test.kenwardRoger.F.value, unheard.test.kenwardRoger.F.value);
    EXPECT_EQ(heard.pairwise.back().pHolm.value, unheard.pairwise.back().pHolm.value);
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // Both passes over the cells and the search for the ratio, each in many pieces.
    for (const auto &[from, to] : {std::pair{0.0, 0.45}, {0.45, 0.9}, {0.9, 1.0}}) {
        EXPECT_GE(std::count_if(shares.begin(), shares.end(),
                                [&](double s) { return s > from && s < to; }),
                  50)
            << from << " to " << to;
    }

    for (const double at : {0.2, 0.6, 0.93}) { // the counting, the sums, the search
        SCOPED_TRACE(at);
        shares.clear();
        // Set, and shares emptied, before the new progress object is used, because its callback
        // reads both by reference.
        stopAt = at;
        SharedProgress stopping([&](double done) {
            shares.push_back(done);
            return done < stopAt;
        });
        EXPECT_THROW(fitMixedModel(x, kDefaultCiLevel, &stopping), Cancelled);
        ASSERT_FALSE(shares.empty());
        EXPECT_LT(shares.back(), at + 0.02); // at once
        // Exactly one report at or past the stopping point: the one that returned false. A second
        // would mean that the work went on after being told to stop.
        EXPECT_EQ(std::count_if(shares.begin(), shares.end(), [&](double s) { return s >= at; }),
                  1);
    }
}

TEST(Holm, AdjustsTheDefinedPValuesLikeR) {
    using P = std::vector<std::optional<long double>>;
    const std::optional<long double> none;
    struct Case {
        const char *name;
        P p, adjusted; // from p.adjust(p, "holm")
    };
    // Holm multiplies the sorted p-values by m, m - 1, ... and keeps a running maximum; undefined
    // ones do not count in m. For "a gap" m = 3: 0.01 * 3 = 0.03, 0.03 * 2 = 0.06, and 0.04 * 1 is
    // raised to 0.06. In "capped at 1", 0.6 follows 0.5 * 2 = 1 and becomes 1.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {0.2L}, {0.2L}},
        {"a gap", {0.01L, 0.04L, none, 0.03L}, {0.03L, 0.06L, none, 0.06L}},
        {"capped at 1", {0.5L, 0.6L, 0.01L}, {1, 1, 0.03L}},
        {"ties", {0.02L, 0.02L, 0.5L}, {0.06L, 0.06L, 0.5L}},
        {"none defined", {none, none}, {none, none}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const P actual = holmAdjusted(c.p);
        ASSERT_EQ(actual.size(), c.adjusted.size());
        for (std::size_t q = 0; q < actual.size(); ++q) {
            // Undefined entries must stay undefined in their own places, since results are matched
            // to pairs by position.
            ASSERT_EQ(actual[q].has_value(), c.adjusted[q].has_value()) << q;
            if (actual[q]) {
                EXPECT_LT(std::fabs(*actual[q] - *c.adjusted[q]), 1e-18L) << q;
            }
        }
    }
}

} // namespace
} // namespace rmanova
