// Hand-made edge cases, properties every analysis must keep, and reading the worksheet.
#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "statistics/anova/sphericity.h"
#include "statistics/anova/within_subject.h"
#include "statistics/render/display_width.h"
#include "statistics/summary/summary.h"
#include "statistics/values/distributions.h"
#include "support/matrix.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::matrix;

// A reproducible table with unequal variances and correlations (so sphericity fails).
DataMatrix generated(std::int32_t n, std::int32_t k, std::uint64_t seed) {
    // Values go in row by row, so cell (i, j) lies at i * k + j. The test that shifts single cells
    // uses that index directly.
    DataMatrix m;
    m.n = n;
    m.k = k;
    // The lambda captures the state by reference, so each call moves one shared stream on. A
    // larger n with the same seed and k therefore keeps the earlier rows and only appends new
    // ones.
    std::uint64_t state = seed;
    auto next = [&state] {
        // The unsigned product and sum wrap modulo 2^64, which the language defines and the
        // recurrence depends on. A signed state would overflow instead.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves the upper 53 bits, and the divisor is 2^53, so the quotient lies in [0,
        // 1) and the result in [-1/2, 1/2).
        return static_cast<long double>(state >> 11) / 9007199254740992.0L - 0.5L;
    };
    for (std::int32_t i = 0; i < n; ++i) {
        // One number is drawn per subject before its k cells, so a row uses k + 1 numbers.
        // Changing the order of the draws would change every table built from a given seed.
        const long double subject = 10 * next();
        for (std::int32_t j = 0; j < k; ++j) {
            // The subject's level is multiplied by a factor that grows with the condition, and so
            // is the noise. With subject = 2, j = 3 and a draw of 0.25 the cell is 2 * 1.9 + 3 + 4
            // * 0.25 = 7.8. A common factor for all conditions would bring the differences between
            // them closer to equal variance.
            m.values.push_back(subject * (1 + 0.3L * j) + j + (1 + j) * next());
        }
    }
    return m;
}

// The error is measured against b, so the expected value goes second. The floor under the divisor
// turns 0 against 0 into 0 rather than 0/0. A NaN in a stays NaN, and EXPECT_LT then fails as it
// should.
long double relative(long double a, long double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), 1e-300L);
}

TEST(Statistics, TwoSubjectsTwoConditions) {
    // X = [[1, 2], [3, 5]]: F = 9 on (1, 1) df, so p = 1 - (2/pi) atan 3; the paired t test
    // of the same two columns is the same test (t^2 = F).
    const Summary s = summarise(matrix({{1, 2}, {3, 5}}));
    // acos(-1) is pi, which makes p about 0.2048.
    const long double p = 1 - 2 / std::acos(-1.0L) * std::atan(3.0L);
    // The condition means are 2 and 3.5 around 2.75, which gives a sum of squares of 2 * (0.75^2 +
    // 0.75^2) = 2.25. The residual sum is 0.25, so F = 9. All these numbers are exact in binary,
    // hence the comparison without a tolerance.
    EXPECT_EQ(*s.anova.F.value, 9);
    EXPECT_LT(relative(*s.anova.p.value, p), 1e-15);
    // Two conditions have a single difference, so there is nothing to test. The corrections are
    // still reported, with an epsilon of 1 that leaves the degrees of freedom as they are.
    EXPECT_FALSE(s.sphericity);
    EXPECT_EQ(s.sphericityReason, "条件が 2 つでは球面性は常に成り立つ");
    ASSERT_TRUE(s.greenhouseGeisser && s.huynhFeldt);
    EXPECT_EQ(s.greenhouseGeisser->epsilon, 1);
    EXPECT_EQ(s.huynhFeldt->df2, 1);
    EXPECT_LT(relative(*s.huynhFeldt->p.value, p), 1e-15);
    ASSERT_EQ(s.pairwise.size(), 1U);
    // The differences are taken first condition minus second: -1 and -2, with mean -1.5 and
    // standard error 0.5. The sign of t fixes that direction.
    EXPECT_EQ(*s.pairwise[0].t.value, -3);
    EXPECT_LT(relative(*s.pairwise[0].p.value, p), 1e-15);
    // With one pair there is one test, so Holm's factor is 1 and the adjusted p-value equals the
    // raw one.
    EXPECT_EQ(*s.pairwise[0].pHolm.value, *s.pairwise[0].p.value);
}

TEST(Statistics, UndefinedQuantitiesCarryTheirReason) {
    // An empty fReason means that F and its p-value must be defined. The last field says whether
    // both epsilon corrections are expected, which can hold even where the sphericity test itself
    // is not available.
    struct Case {
        const char *name;
        DataMatrix x;
        const char *fReason;
        const char *sphericityReason;
        bool corrected;
    };
    // The tables reach the edges in different ways. Three subjects give covariances of rank 2 at
    // most, too few for the three contrasts of four conditions. In "no interaction" each row is
    // the first plus a constant, so no contrast varies. Two identical columns make just one
    // contrast constant: the determinant is 0, but an epsilon can still be formed.
    const Case cases[] = {
        {"one subject", matrix({{1, 2, 4}}), "自由度が 0", "被験者数が条件数以下で共分散行列が特異",
         false},
        {"one condition", matrix({{1}, {2}, {4}}), "自由度が 0", "条件が 1 つ", false},
        {"fewer subjects than contrasts", matrix({{1, 2, 4, 3}, {2, 2, 5, 1}, {0, 3, 3, 3}}), "",
         "被験者数が条件数以下で共分散行列が特異", false},
        {"no interaction", matrix({{0, 1, 3, 4}, {2, 3, 5, 6}, {4, 5, 7, 8}, {6, 7, 9, 10}}),
         "残差の平均平方が 0", "対比の分散がすべて 0", false},
        {"identical columns", matrix({{1, 1, 4}, {3, 3, 5}, {0, 0, 3}, {5, 5, 9}}), "",
         "対比の共分散行列が特異", true},
        {"all equal", matrix({{2, 2}, {2, 2}}), "残差の平均平方が 0",
         "条件が 2 つでは球面性は常に成り立つ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = summarise(c.x);
        // This looks at the first character, so an empty reason takes the other branch.
        if (*c.fReason) {
            EXPECT_FALSE(s.anova.F.defined());
            EXPECT_EQ(s.anova.F.reason, c.fReason);
            EXPECT_FALSE(s.anova.p.defined());
            EXPECT_FALSE(s.anova.p.reason.empty());
        } else {
            EXPECT_TRUE(s.anova.F.defined());
            EXPECT_TRUE(s.anova.p.defined());
        }
        // Not one of these tables allows the sphericity test, including the two-condition one,
        // where the reason is that the assumption holds trivially.
        EXPECT_FALSE(s.sphericity);
        EXPECT_EQ(s.sphericityReason, c.sphericityReason);
        EXPECT_EQ(s.greenhouseGeisser.has_value(), c.corrected);
        EXPECT_EQ(s.huynhFeldt.has_value(), c.corrected);
        // The reason is empty exactly when the corrections are present, so a report can show one
        // or the other.
        EXPECT_EQ(s.correctionReason.empty(), c.corrected);
        EXPECT_EQ(s.descriptives.size(), static_cast<std::size_t>(c.x.k));
        // The pairs are listed even when their tests are undefined: four conditions give 6 rows,
        // one condition gives none.
        EXPECT_EQ(s.pairwise.size(), static_cast<std::size_t>(c.x.k * (c.x.k - 1) / 2));
        for (const Value *v : {&s.anova.subjects.ms, &s.anova.conditions.ms, &s.anova.residual.ms,
                               &s.partialEtaSquared, &s.generalizedEtaSquared}) {
            // The two flags must differ: a quantity has either a value or a reason, and neither
            // both nor none.
            EXPECT_NE(v->defined(), !v->reason.empty());
        }
    }
}

TEST(Statistics, OneSubjectLeavesOnlyMeansDefined) {
    const Summary s = summarise(matrix({{1, 2, 4}}));
    // A single subject leaves n - 1 = 0 degrees of freedom between subjects and (n - 1)(k - 1) = 0
    // for the residual, so ratios built on them have no value.
    EXPECT_EQ(s.anova.subjects.ms.reason, "自由度が 0");
    EXPECT_EQ(s.partialEtaSquared.reason, "自由度が 0");
    EXPECT_EQ(s.generalizedEtaSquared.reason, "自由度が 0");
    // Comparing the optional with a number also checks that it is set, because an empty optional
    // equals no number.
    EXPECT_EQ(s.descriptives[2].mean.value, 4);
    EXPECT_EQ(s.descriptives[2].sd.reason, "被験者が 1 人");
    // A difference of means needs no spread: the first pair gives 1 - 2 = -1 from the one row,
    // while its t does need a spread and carries a reason.
    EXPECT_EQ(s.pairwise[0].meanDifference.value, -1);
    EXPECT_EQ(s.pairwise[0].t.reason, "被験者が 1 人");
    EXPECT_FALSE(s.pairwise[0].pHolm.defined());
}

TEST(Statistics, MeanCorrelationAveragesThePairsOfConditions) {
    // Columns a, b = 2a (r = 1) and c = -a (r = -1 with both): (1 - 1 - 1) / 3.
    const Summary s = summarise(matrix({{1, 2, -1}, {2, 4, -2}, {4, 8, -4}}));
    ASSERT_TRUE(s.meanCorrelation.defined());
    // The pairs have r = 1, -1 and -1, and their plain average is -1/3.
    EXPECT_NEAR(*s.meanCorrelation.value, -1.0L / 3, 1e-15L);
    // Two conditions: Pearson's r of (1, 2, 3) and (2, 1, 4) is 0.6546537.
    EXPECT_NEAR(*summarise(matrix({{1, 2}, {2, 1}, {3, 4}})).meanCorrelation.value,
                0.6546536707079771L, 1e-15L);
    // The second column is constant, so its standard deviation, a factor of the divisor of r, is
    // 0. The reason is expected in place of 0/0.
    EXPECT_EQ(summarise(matrix({{1, 5}, {2, 5}})).meanCorrelation.reason, "分散が 0");
    EXPECT_FALSE(summarise(matrix({{1, 2, 4}})).meanCorrelation.defined());
}

TEST(Statistics, IdenticalColumnsLeaveTheirPairUntestedAndAdjustOverTheRest) {
    const Summary s = summarise(matrix({{1, 1, 4}, {3, 3, 5}, {0, 0, 3}, {5, 5, 9}}));
    // The pair of the first two columns comes first in the list. The other two entries both
    // involve the third column and can be tested.
    const PairwiseComparison &same = s.pairwise[0];
    EXPECT_EQ(same.meanDifference.value, 0);
    // A constant difference of 0 has a standard error of 0, so the interval shrinks to the point 0
    // and stays defined. The t statistic would be 0/0 and is not.
    EXPECT_EQ(same.se.value, 0);
    EXPECT_EQ(same.ciLow.value, 0);
    EXPECT_EQ(same.t.reason, "分散が 0");
    EXPECT_FALSE(same.cohensDz.defined());
    // Two defined p-values: Bonferroni doubles each.
    EXPECT_EQ(*s.pairwise[1].pBonferroni.value, std::min(1.0L, 2 * *s.pairwise[1].p.value));
    // The factor is the 2 tests that exist, not the 3 pairs listed. Counting the untested pair
    // would make the other p-values needlessly large. The cap at 1 keeps the result a probability.
    EXPECT_EQ(*s.pairwise[2].pBonferroni.value, std::min(1.0L, 2 * *s.pairwise[2].p.value));
}

TEST(Statistics, NoSubjectsIsNoAnalysis) {
    EXPECT_THROW(summarise(matrix({})), AnalysisUnavailable);
    DataMatrix empty;
    // Only the number of conditions is set here, which separates "conditions but no subjects" from
    // the table with neither above.
    empty.k = 3;
    EXPECT_THROW(summarise(empty), AnalysisUnavailable);
    DataMatrix noConditions;
    noConditions.n = 2;
    // A try block replaces EXPECT_THROW because the message is checked too. ADD_FAILURE reports
    // the case in which nothing is thrown, which would otherwise pass unnoticed.
    try {
        summarise(noConditions);
        ADD_FAILURE() << "analysed subjects without conditions";
    } catch (const AnalysisUnavailable &e) {
        EXPECT_STREQ(e.what(), "条件がないため分析できません");
    }
}

TEST(Statistics, TheTableAgreesWithTheReportsOnOrdinaryData) {
    // The summary sums about the data's centre, the report as the report must; on data near
    // zero the two differ only in the last bits.
    const DataMatrix x = generated(40, 5, 7);
    const VarianceTable t = analyse(x);
    const Summary s = summarise(x);
    // The limit of 1e-16 is below double's epsilon of about 2.2e-16, so the sums have to be
    // carried in a wider long double to meet it. The report's value goes second, as the reference.
    EXPECT_LT(relative(s.anova.subjects.ss, t.ssSubjects), 1e-16);
    EXPECT_LT(relative(s.anova.conditions.ss, t.ssConditions), 1e-16);
    EXPECT_LT(relative(s.anova.residual.ss, t.ssResidual), 1e-16);
    EXPECT_LT(relative(*s.anova.F.value, t.F), 1e-16);
    EXPECT_LT(relative(*s.descriptives[3].mean.value, t.conditionMeans[3]), 1e-18);
}

// The scale-free results of a table: F and the p-values, the epsilons, W, t and d_z.
std::vector<long double> scaleFree(const Summary &s) {
    // Optionals are dereferenced here without a check. The table therefore needs at least three
    // conditions, more subjects than conditions and some spread in each difference; otherwise a
    // missing value is read. The order is fixed, so one index means the same quantity in two
    // results.
    std::vector<long double> v{*s.anova.F.value,
                               *s.anova.p.value,
                               s.sphericity->W,
                               s.sphericity->p,
                               s.greenhouseGeisser->epsilon,
                               s.huynhFeldt->epsilon};
    for (const PairwiseComparison &c : s.pairwise) {
        // Each pair adds four numbers after the first six, so four conditions with their 6 pairs
        // give 6 + 24 = 30.
        v.insert(v.end(), {*c.t.value, *c.p.value, *c.pHolm.value, *c.cohensDz.value});
    }
    return v;
}

TEST(Statistics, ScaleFreeResultsSurviveHugeAndTinyMagnitudes) {
    // Twelve subjects on four conditions meet what scaleFree() needs.
    const DataMatrix x = generated(12, 4, 3);
    const std::vector<long double> expected = scaleFree(summarise(x));
    // The factors pass far beyond double's range, yet a fourth power of the largest, 1e4000, still
    // fits the extended range, which ends near 1.19e4932.
    for (const long double scale : {1e-1000L, 1e-300L, 1e300L, 1e1000L}) {
        // The trace shows the power of ten. The factor itself would not survive the cast: 1e1000
        // is beyond what a double holds, while its logarithm 1000 is not.
        SCOPED_TRACE(static_cast<double>(std::log10(scale)));
        DataMatrix scaled = x;
        for (long double &v : scaled.values) {
            // A power of ten is rarely exact in binary, so each value is rounded on its own. The
            // results can therefore agree only to a tolerance, not bit for bit.
            v *= scale;
        }
        const std::vector<long double> actual = scaleFree(summarise(scaled));
        for (std::size_t q = 0; q < expected.size(); ++q) {
            EXPECT_LT(relative(actual[q], expected[q]), 1e-12) << q;
        }
    }
}

TEST(Statistics, SquaresAtTheTopOfTheRangeLeaveWhatOverflowsUndefined) {
    // Sums of squares of 1e4932 fit the extended range; a pair's variance of the difference,
    // twice as much, does not: its test says so instead of dividing by infinity.
    const long double a = 5e2465L;
    const Summary s = summarise(matrix({{a, -a}, {-a, a}}));
    // The residual sum is 4a^2 = 1e4932, just under the largest long double of about 1.19e4932.
    // The differences are 2a and -2a, whose variance 8a^2 = 2e4932 is beyond it.
    EXPECT_TRUE(std::isfinite(s.anova.residual.ss));
    ASSERT_EQ(s.pairwise.size(), 1U);
    const PairwiseComparison &pair = s.pairwise[0];
    // The mean difference, (2a - 2a) / 2, needs no squares and stays defined beside the overflowed
    // quantities.
    EXPECT_EQ(pair.meanDifference.value, 0);
    for (const Value *v : {&pair.se, &pair.t, &pair.p, &pair.ciLow, &pair.cohensDz}) {
        EXPECT_EQ(v->reason, "オーバーフロー");
    }
    // The adjusted p-value has a reason of its own: it fails because there is no p-value to
    // adjust, not because its own arithmetic overflows.
    EXPECT_EQ(pair.pHolm.reason, "p 値が定義されない");
    // One step further the sums themselves overflow: no analysis at all.
    EXPECT_THROW(summarise(matrix({{a, -a, 0}, {-a, a, 0}, {0, 0, a}})), AnalysisUnavailable);
}

TEST(Statistics, AConstantPerSubjectChangesNothingButTheSubjectsRow) {
    const DataMatrix x = generated(30, 6, 11);
    DataMatrix shifted = x;
    for (std::int32_t i = 0; i < x.n; ++i) {
        for (std::int32_t j = 0; j < x.k; ++j) {
            // The shift depends on the subject alone. It runs from -3e5 at i = 0 to 6e6 - 3e5 =
            // 5.7e6 at i = 6 and then repeats. A shift that varied with j would change the
            // condition effects as well.
            shifted.values[static_cast<std::size_t>(i * x.k + j)] += 1e6L * (i % 7) - 3e5L;
        }
    }
    const std::vector<long double> expected = scaleFree(summarise(x));
    const std::vector<long double> actual = scaleFree(summarise(shifted));
    // Every sum is taken without the subjects' levels (here up to 6e6 against a spread of a
    // few units within a subject), so nothing but the shifted values' own rounding differs.
    for (std::size_t q = 0; q < expected.size(); ++q) {
        EXPECT_LT(relative(actual[q], expected[q]), 1e-12) << q;
    }
}

TEST(Statistics, BoundsWhatGrowsFasterThanTheCells) {
    const std::string pairReason = "条件が多すぎるため多重比較を省略 (100 条件まで)";
    const std::string matrixReason = "条件が多すぎるため共分散行列を省略 (500 条件まで)";
    // At 100 conditions there are 100 * 99 / 2 = 4950 pairs, and one more condition drops them all
    // instead of cutting the list short. The last case has more subjects than conditions, 503
    // against 501, so a shortage of subjects cannot be the reason given and the size limit must
    // be.
    const struct {
        const char *name;
        std::int32_t n, k;
        std::size_t pairs;
        std::string pairwiseReason, sphericityReason;
    } cases[] = {
        {"pairs at their limit", 3, 100, 4950, "", "被験者数が条件数以下で共分散行列が特異"},
        {"pairs one past it", 3, 101, 0, pairReason, "被験者数が条件数以下で共分散行列が特異"},
        {"no matrix for the sphericity", 503, 501, 0, pairReason, matrixReason},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = summarise(generated(c.n, c.k, 5));
        EXPECT_EQ(s.pairwise.size(), c.pairs);
        EXPECT_EQ(s.pairwiseReason, c.pairwiseReason);
        EXPECT_EQ(s.sphericityReason, c.sphericityReason);
        // The epsilons and the sphericity test rest on the same covariances, so whatever prevents
        // one is reported for the other.
        EXPECT_EQ(s.correctionReason, c.sphericityReason);
        // what does not grow with k^2 is always there
        EXPECT_TRUE(s.anova.p.defined());
        EXPECT_TRUE(s.partialEtaSquared.defined());
        EXPECT_EQ(s.descriptives.size(), static_cast<std::size_t>(c.k));
        EXPECT_TRUE(s.descriptives.back().ciHigh.defined());
    }
}

TEST(Statistics, PropertiesHoldOnManyTables) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // The seeds vary the shape as well as the numbers: k runs from 2 to 7 and n from 2 to 24.
        // Seed 1 gives 9 subjects on 3 conditions, seed 23 gives 2 subjects on 7. Tables with too
        // few subjects are thus included, and the blocks below run only if their results exist.
        const std::int32_t k = 2 + static_cast<std::int32_t>(seed % 6);
        const std::int32_t n = 2 + static_cast<std::int32_t>(seed * 7 % 23);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const DataMatrix x = generated(n, k, seed);
        const Summary s = summarise(x);
        // The p-values met on the way are gathered here, so that one loop at the end can check
        // them for being defined and within [0, 1].
        std::vector<Value> ps{s.anova.p};
        if (s.greenhouseGeisser) {
            const long double gg = s.greenhouseGeisser->epsilon;
            // The lower bound is reached when one direction holds all the variance. No tolerance
            // is allowed, so rounding must not carry epsilon past either end; with k = 2 both
            // bounds are 1.
            EXPECT_GE(gg, 1.0L / (k - 1));
            EXPECT_LE(gg, 1);
            // Two conditions are left out because the usual ratio (n d e - 2) / (d (n - 1 - d e))
            // becomes 0/0 for n = 2 and d = e = 1.
            if (k > 2) {
                EXPECT_GE(huynhFeldtUncapped(n, k - 1, gg), gg);
            }
            // The reported epsilon is held at 1 or below, unlike the uncapped one above, and must
            // still not fall under Greenhouse and Geisser's.
            EXPECT_GE(s.huynhFeldt->epsilon, gg);
            EXPECT_LE(s.huynhFeldt->epsilon, 1);
            ps.push_back(s.greenhouseGeisser->p);
            ps.push_back(s.huynhFeldt->p);
        }
        if (s.sphericity) {
            EXPECT_GE(s.sphericity->p, 0);
            EXPECT_LE(s.sphericity->p, 1);
            EXPECT_GT(s.sphericity->W, 0);
            EXPECT_LE(s.sphericity->W, 1);
        }
        for (const PairwiseComparison &c : s.pairwise) {
            // Holm multiplies the smallest p-value by the number of tests, the next by one less,
            // and keeps a running maximum. For 0.01, 0.02 and 0.03 that gives 0.03, 0.04 and 0.04,
            // against Bonferroni's 0.03, 0.06 and 0.09.
            EXPECT_LE(*c.p.value, *c.pHolm.value);
            EXPECT_LE(*c.pHolm.value, *c.pBonferroni.value);
            ps.insert(ps.end(), {c.p, c.pHolm, c.pBonferroni});
        }
        for (const Value &p : ps) {
            // The assertion ends the test before an undefined value is dereferenced below, and
            // prints its reason.
            ASSERT_TRUE(p.defined()) << p.reason;
            EXPECT_GE(*p.value, 0);
            EXPECT_LE(*p.value, 1);
        }
    }
}

TEST(StatisticsReading, ReadsTheWorksheetLikeTheCalculateCommand) {
    const Worksheet sheet = test_support::makeSheet(
        {"A", "B", "C"}, {{"1", "2,5", "4"}, {"2", "3", "5,25"}, {"0", "1", "1"}});
    const SummaryReading reading = summarise(sheet, {',', BlankCells::Fail});
    ASSERT_TRUE(reading.summary);
    EXPECT_FALSE(reading.failure);
    const Summary expected = summarise(matrix({{1, 2.5L, 4}, {2, 3, 5.25L}, {0, 1, 1}}));
    // 2.5 and 5.25 are exact in binary, so reading the text and writing the literals give the same
    // inputs, and F can be compared exactly.
    EXPECT_EQ(reading.summary->anova.F.value, expected.anova.F.value);
    EXPECT_EQ(reading.summary->descriptives[1].label, "B");
    EXPECT_EQ(reading.summary->excludedSubjects, 0);
}

TEST(StatisticsReading, StopsAtTheFirstCellThatIsNotANumber) {
    struct Case {
        const char *name;
        std::vector<std::vector<std::string>> data;
        BlankCells blanks;
        // Both positions count from 1, as the first case shows: "abc" in the second row and second
        // column is reported as 2, 2.
        std::int32_t subject, condition;
        std::string text;
    };
    const BlankCells fail = BlankCells::Fail;
    const BlankCells leaveOut = BlankCells::LeaveOutSubject;
    // The first case has a second bad cell further down, which must not be the one reported.
    // Leaving out incomplete subjects excuses blanks only: text in the same row still stops the
    // reading, even after a blank cell. Spaces count as blank, a tab does not, and the cell's text
    // comes back unchanged.
    const Case cases[] = {
        {"text", {{"1", "2"}, {"3", "abc"}, {"x", "1"}}, fail, 2, 2, "abc"},
        {"empty cell without the option", {{"1", "2"}, {"", "4"}}, fail, 2, 1, ""},
        {"blank cell without the option", {{"1", "2"}, {"3", "  "}}, fail, 2, 2, "  "},
        {"text beside a blank cell", {{"1", "2", "3"}, {"", "x", "3"}}, leaveOut, 2, 2, "x"},
        {"a tab is not blank", {{"1", "2"}, {"\t", "3"}}, leaveOut, 2, 1, "\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One label per column is enough here, so they are all alike.
        const std::vector<std::string> labels(c.data[0].size(), "L");
        const SummaryReading reading =
            summarise(test_support::makeSheet(labels, c.data), {'.', c.blanks});
        EXPECT_FALSE(reading.summary);
        ASSERT_TRUE(reading.failure);
        EXPECT_EQ(reading.failure->subject, c.subject);
        EXPECT_EQ(reading.failure->condition, c.condition);
        EXPECT_EQ(reading.failure->text, c.text);
    }
}

TEST(StatisticsReading, LeavesOutIncompleteSubjectsOnRequest) {
    const Worksheet sheet = test_support::makeSheet(
        {"A", "B", "C"},
        {{"1", "2", "4"}, {"", "3", "5"}, {"2", "3", "6"}, {"7", "   ", ""}, {"0", "1", "3"}});
    const SummaryReading reading = summarise(sheet, {'.', BlankCells::LeaveOutSubject});
    ASSERT_TRUE(reading.summary);
    const Summary expected = summarise(matrix({{1, 2, 4}, {2, 3, 6}, {0, 1, 3}}));
    EXPECT_EQ(reading.summary->subjects, 3);
    EXPECT_EQ(reading.summary->excludedSubjects, 2);
    // Subjects 2 and 4 are dropped, the latter with a cell of spaces only. What remains is the
    // same table as the expected one, so the results must be equal and not merely close.
    EXPECT_EQ(reading.summary->anova.F.value, expected.anova.F.value);
    EXPECT_EQ(reading.summary->pairwise[2].p.value, expected.pairwise[2].p.value);

    // Each subject misses a different cell, so none is complete. That is an error and not an empty
    // summary.
    const Worksheet allIncomplete = test_support::makeSheet({"A", "B"}, {{"1", ""}, {"", "2"}});
    EXPECT_THROW(summarise(allIncomplete, {'.', BlankCells::LeaveOutSubject}), AnalysisUnavailable);
}

TEST(Statistics, WithinSubjectIntervalsRemoveTheDifferencesBetweenSubjects) {
    // Subjects (1, 2) and (3, 5): the normalised values spread 0.3536 in both conditions;
    // t(0.975, 1) = 12.7062, so both half widths are 12.7062 * 0.3536 = 4.4923.
    const auto intervals = withinSubjectIntervals(matrix({{1, 2}, {3, 5}}));
    ASSERT_TRUE(intervals);
    ASSERT_EQ(intervals->size(), 2u);
    // The normalised values are 2.25 and 1.75, then 3.25 and 3.75. Dividing their spread by the
    // square root of 2 subjects and multiplying by sqrt(k / (k - 1)), also the square root of 2,
    // leaves 0.3536 as the standard error. The intervals stay centred on the plain means, 2 and
    // 3.5.
    EXPECT_NEAR(static_cast<double>((*intervals)[0].low), 2 - 4.49229, 1e-4);
    EXPECT_NEAR(static_cast<double>((*intervals)[0].high), 2 + 4.49229, 1e-4);
    EXPECT_NEAR(static_cast<double>((*intervals)[1].low), 3.5 - 4.49229, 1e-4);
    EXPECT_FALSE(withinSubjectIntervals(matrix({{1, 2}})));   // one subject
    EXPECT_FALSE(withinSubjectIntervals(matrix({{1}, {2}}))); // one condition
    // Both ends of the range of levels are excluded. A bad level is the caller's mistake and
    // throws, whereas data too small for an interval returns nothing.
    for (const long double level : {0.0L, 1.0L}) {
        EXPECT_THROW(withinSubjectIntervals(matrix({{1, 2}, {3, 5}}), level),
                     std::invalid_argument);
    }
}

TEST(Statistics, TheReadingKeepsTheNumbersItAnalysed) {
    const Worksheet sheet =
        test_support::makeSheet({"A", "B"}, {{"1", "2"}, {"", "4"}, {"5", " 6 "}});
    const SummaryReading reading = summarise(sheet, {'.', BlankCells::LeaveOutSubject});
    ASSERT_TRUE(reading.summary);
    EXPECT_EQ(reading.data.n, 2);
    EXPECT_EQ(reading.data.k, 2);
    // The subject with the blank cell is absent from the kept numbers too, and " 6 " is read
    // without its spaces. The extra parentheses keep the macro from splitting the braced list at
    // its commas.
    EXPECT_EQ(std::vector<long double>(reading.data.values.begin(), reading.data.values.end()),
              (std::vector<long double>{1, 2, 5, 6}));
}

TEST(Statistics, SphericityIsFreeOfTheScale) {
    // Values near 1e+-1250 have contrast variances near 1e+-2500, whose squares pass the
    // range: the epsilons and Mauchly's test are those of the data unscaled.
    const DataMatrix x = generated(12, 4, 77);
    const Summary plain = summarise(x);
    ASSERT_TRUE(plain.sphericity && plain.greenhouseGeisser && plain.huynhFeldt);
    // A square of such a variance would be near 1e5000 or 1e-5000, which long double turns into
    // infinity or 0. Products of variances therefore need rescaling first.
    for (const long double times : {1e1250L, 1e-1250L}) {
        SCOPED_TRACE(static_cast<double>(std::log10(times)));
        DataMatrix y = x;
        for (long double &v : y.values) {
            v *= times;
        }
        const Summary scaled = summarise(y);
        ASSERT_TRUE(scaled.sphericity) << scaled.sphericityReason;
        ASSERT_TRUE(scaled.greenhouseGeisser && scaled.huynhFeldt);
        EXPECT_LT(relative(scaled.sphericity->W, plain.sphericity->W), 1e-12);
        EXPECT_LT(relative(scaled.sphericity->p, plain.sphericity->p), 1e-12);
        EXPECT_LT(relative(scaled.greenhouseGeisser->epsilon, plain.greenhouseGeisser->epsilon),
                  1e-12);
        EXPECT_LT(relative(scaled.huynhFeldt->epsilon, plain.huynhFeldt->epsilon), 1e-12);
    }
}

TEST(Distributions, ArgumentsOutsideTheDomainGiveNothing) {
    // Each function's domain edges: nothing rather than an exception or a NaN; the limits
    // that have a value give it.
    using namespace distributions;
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        const char *name;
        // The functions take different numbers of arguments; wrapping each call in a lambda lets
        // them share one table.
        std::function<std::optional<long double>()> call;
        std::optional<long double> expected;
    };
    // The limits are not treated alike, and callers may depend on it: an infinite t or z has the
    // tail 0, but an infinite F gives nothing. At 0 the upper and two-sided tails are 1. The t
    // quantile takes an upper tail probability, so 0.5 gives the median 0, and 0 and 1 are outside
    // its domain.
    const Case cases[] = {
        {"F, df1 0", [&] { return fUpperTail(1, 0, 5); }, std::nullopt},
        {"F, df1 infinite", [&] { return fUpperTail(1, inf, 5); }, std::nullopt},
        {"F, df2 negative", [&] { return fUpperTail(1, 2, -1); }, std::nullopt},
        {"F, df2 NaN", [&] { return fUpperTail(1, 2, nan); }, std::nullopt},
        {"F infinite", [&] { return fUpperTail(inf, 2, 5); }, std::nullopt},
        {"F negative", [&] { return fUpperTail(-1, 2, 5); }, std::nullopt},
        {"F 0", [&] { return fUpperTail(0, 2, 5); }, 1},
        {"chi2, df 0", [&] { return chiSquaredUpperTail(1, 0); }, std::nullopt},
        {"chi2 NaN", [&] { return chiSquaredUpperTail(nan, 3); }, std::nullopt},
        {"chi2 negative", [&] { return chiSquaredUpperTail(-2, 3); }, std::nullopt},
        {"chi2 0", [&] { return chiSquaredUpperTail(0, 3); }, 1},
        {"t, df 0", [&] { return tTwoSided(1, 0); }, std::nullopt},
        {"t NaN", [&] { return tTwoSided(nan, 4); }, std::nullopt},
        {"t infinite", [&] { return tTwoSided(-inf, 4); }, 0},
        {"t 0", [&] { return tTwoSided(0, 4); }, 1},
        {"t quantile, df infinite", [&] { return tUpperQuantile(0.025L, inf); }, std::nullopt},
        {"t quantile at 0", [&] { return tUpperQuantile(0, 4); }, std::nullopt},
        {"t quantile at 1", [&] { return tUpperQuantile(1, 4); }, std::nullopt},
        {"t quantile at NaN", [&] { return tUpperQuantile(nan, 4); }, std::nullopt},
        {"t quantile at the middle", [&] { return tUpperQuantile(0.5L, 4); }, 0},
        {"z NaN", [&] { return normalTwoSided(nan); }, std::nullopt},
        {"z infinite", [&] { return normalTwoSided(inf); }, 0},
        {"z 0", [&] { return normalTwoSided(0); }, 1},
        {"z quantile at 0", [&] { return normalQuantile(0); }, std::nullopt},
        {"z quantile at 1", [&] { return normalQuantile(1); }, std::nullopt},
        {"z quantile at NaN", [&] { return normalQuantile(nan); }, std::nullopt},
        {"z quantile at the middle", [&] { return normalQuantile(0.5L); }, 0},
        {"noncentral F, df2 0", [&] { return nonCentralFCdf(1, 2, 0, 1); }, std::nullopt},
        {"noncentral F negative", [&] { return nonCentralFCdf(-1, 2, 5, 1); }, std::nullopt},
        {"noncentral F NaN", [&] { return nonCentralFCdf(nan, 2, 5, 1); }, std::nullopt},
        {"noncentral F, lambda infinite", [&] { return nonCentralFCdf(1, 2, 5, inf); },
         std::nullopt},
        {"noncentral F, lambda negative", [&] { return nonCentralFCdf(1, 2, 5, -1); },
         std::nullopt},
        {"noncentral F 0", [&] { return nonCentralFCdf(0, 2, 5, 3); }, 0},
        {"noncentral t, df 0", [&] { return nonCentralTCdf(1, 0, 1); }, std::nullopt},
        {"noncentral t infinite", [&] { return nonCentralTCdf(inf, 4, 1); }, std::nullopt},
        {"noncentral t, delta NaN", [&] { return nonCentralTCdf(1, 4, nan); }, std::nullopt},
        {"noncentral t, delta 0", [&] { return nonCentralTCdf(0, 4, 0); }, 0.5L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<long double> p = c.call();
        // Presence is compared first, so when p has a value the expected one can be dereferenced
        // as well.
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_NEAR(static_cast<double>(*p), static_cast<double>(*c.expected), 1e-15);
        }
    }
}

TEST(Distributions, ResultsBeyondTheRangeGiveNothing) {
    using namespace distributions;
    // t quantiles grow like upper^(-1/df): on 1e-4 df the 2.5 % point is about 1e16000
    EXPECT_FALSE(tUpperQuantile(0.025L, 1e-4L));
    // the same far side on one df is 1/(pi upper), still in range
    const std::optional<long double> q = tUpperQuantile(1e-300L, 1);
    ASSERT_TRUE(q);
    // The quantile is about 3.18e299. Multiplying by 1e-300 first brings it to 0.318, and pi then
    // makes it 1 before the cast to double.
    EXPECT_NEAR(static_cast<double>(*q * 1e-300L * std::acos(-1.0L)), 1, 1e-12);
    // a noncentrality beyond what Boost evaluates
    EXPECT_FALSE(nonCentralTCdf(1e6L, 999999, 1e10L));
    // The noncentral F has the same limit, and here too the caller sees an empty result and no
    // exception.
    EXPECT_FALSE(nonCentralFCdf(1e12L, 9, 8999991, 1e13L));
}

TEST(DisplayWidth, ControlsJamoAndMalformedSequences) {
    struct Case {
        const char *name;
        std::string text;
        std::size_t columns;
    };
    // Controls and combining marks take no column. A leading jamo takes two and the vowel and
    // final after it none, so the composed and decomposed syllables agree. Bytes that cannot begin
    // a valid sequence count one column each, hence 2, 3 and 4 for the overlong, surrogate and
    // out-of-range forms. A valid beginning that is cut short counts as one column in all.
    const Case cases[] = {
        {"a tab and an escape", "\t\x1b", 0},
        {"a zero-width joiner (format)", "a\u200Db", 2},
        {"an enclosing circle", "1\u20DD", 1},
        {"a syllable of jamo", "\u1112\u1161\u11AB", 2},
        {"a precomposed syllable", "\uD55C", 2},
        {"an overlong NUL", "\xc0\x80", 2},
        {"an encoded surrogate", "\xed\xa0\x80", 3},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4},
        {"a four-byte sequence cut", "\xf0\x9f\x98", 1},
        {"a stray continuation byte", "\x80x", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayWidth(c.text), c.columns);
    }
}

} // namespace
} // namespace rmanova
