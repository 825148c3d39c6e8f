/*
 * Checks the analysis of variance on small matrices whose results can be worked out by hand, then
 * on large ones against a slow reference. computeMeans fills a VarianceTable, and computeSquares
 * or computeSums goes on from the means left in that same table, so the calls must come in that
 * order; analyse takes the matrix alone and returns the table. Failures are expected as
 * ArithmeticError, told apart by kind and by the step named in the message.
 */
#include "analysis/anova.h"
#include "support/expect_throw.h"
#include "support/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace rmanova {
namespace {

using test_support::matrix;
using test_support::thrownBy;

// By hand: the squared deviations of the cells from 2.75 are 3.0625 + 0.5625 + 0.0625 + 5.0625 =
// 8.75, those of the conditions 4 x 0.5625 = 2.25 and of the subjects 4 x 1.5625 = 6.25. That
// leaves a residual of 0.25 and F = 2.25 / 0.25 = 9. These numbers are exact in binary, so plain
// equality is enough.
TEST(Anova, SplitsTheVariationOfTheWorkedExample) {
    const VarianceTable t = analyse(matrix({{1, 2}, {3, 5}}));
    EXPECT_EQ(t.subjectMeans, (std::vector<long double>{1.5L, 4}));
    EXPECT_EQ(t.grandMean, 2.75L);
    EXPECT_EQ(t.conditionMeans, (std::vector<long double>{2, 3.5L}));
    EXPECT_EQ(t.ssTotal, 8.75L);
    EXPECT_EQ(t.ssConditions, 2.25L);
    EXPECT_EQ(t.ssSubjects, 6.25L);
    EXPECT_EQ(t.ssResidual, 0.25L);
    EXPECT_EQ(t.dfSubjects, 1);
    EXPECT_EQ(t.dfConditions, 1);
    EXPECT_EQ(t.dfResidual, 1);
    EXPECT_EQ(t.msSubjects, 6.25L);
    EXPECT_EQ(t.msConditions, 2.25L);
    EXPECT_EQ(t.msResidual, 0.25L);
    EXPECT_EQ(t.F, 9);
}

TEST(Anova, TheGrandMeanIsTheMeanOfTheSubjectMeans) {
    // Thirds do not add up exactly: the mean of the subject means and the mean of all cells
    // differ in the last bits here, and the subject means' is the one used.
    const DataMatrix x = matrix({{0.2L, 0.9L, 0.3L}, {1.1L, 0.2L, 0.7L}, {0.7L, 0.3L, 0.2L}});
    const VarianceTable t = analyse(x);
    long double cells = 0;
    for (const long double v : x.values) {
        cells += v;
    }
    // The comparison is exact, so the means are added in subject order and divided once, as
    // plainSums does below.
    EXPECT_EQ(t.grandMean, (t.subjectMeans[0] + t.subjectMeans[1] + t.subjectMeans[2]) / 3);
    EXPECT_NE(t.grandMean, cells / 9);
}

TEST(Anova, StopsAtTheStepWhereTheArithmeticFails) {
    using Kind = ArithmeticError::Kind;
    // Its square, 1e6000, is beyond the largest 80-bit long double (about 1.19e4932), while sums
    // and means of it stay finite. The 1e4932 of the last case is itself finite, but two of them
    // add up to infinity.
    const long double big = 1e3000L;
    // With one subject or one condition, a sum of squares and its degrees of freedom are both 0,
    // hence 0/0. In the 3 x 3 case total, conditions and subjects come to 12, 6 and 6, so the
    // residual is exactly 0 and F is 3/0.
    const struct {
        const char *name;
        DataMatrix x;
        bool meansComplete; // did computeMeans succeed?
        Kind kind;
    } cases[] = {
        {"no subjects: the grand mean is 0/0", DataMatrix{.n = 0, .k = 2, .values = {}}, false,
         Kind::InvalidOperation},
        {"one subject: MS subjects is 0/0", matrix({{1, 2}}), true, Kind::InvalidOperation},
        {"one condition: MS conditions is 0/0", matrix({{1}, {2}}), true, Kind::InvalidOperation},
        {"no interaction: F divides by zero", matrix({{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}), true,
         Kind::DivisionByZero},
        {"no interaction and no effect: F is 0/0", matrix({{1, 1}, {2, 2}}), true,
         Kind::InvalidOperation},
        {"a square overflows", matrix({{big, 0}, {0, 0}}), true, Kind::Overflow},
        {"a subject's sum overflows", matrix({{1e4932L, 1e4932L}, {0, 0}}), false, Kind::Overflow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VarianceTable t;
        const auto e = thrownBy<ArithmeticError>([&] {
            computeMeans(c.x, t);
            // Reached only when computeMeans has returned, so an error that comes a step too late
            // fails the case here even if its kind is right.
            EXPECT_TRUE(c.meansComplete) << "the means should have failed";
            computeSquares(c.x, t);
        });
        ASSERT_TRUE(e) << "no arithmetic error";
        EXPECT_EQ(e->kind(), c.kind) << e->what();
    }
}

TEST(Anova, NamesTheKindAndTheStepInItsMessage) {
    VarianceTable t;
    const DataMatrix x = matrix({{1, 2, 3}, {2, 3, 4}, {3, 4, 5}});
    computeMeans(x, t);
    EXPECT_THROW_MSG(computeSquares(x, t), ArithmeticError,
                     "F 値の計算でゼロによる除算が発生しました");
}

TEST(Anova, SaysTheKindAndTheStepInEnglishToo) {
    const struct {
        DataMatrix x;
        const char *english;
    } cases[] = {
        {matrix({{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}), "Division by zero while computing F"},
        {matrix({{1, 2, 3}}),
         "Invalid floating-point operation (0 / 0) while computing the subjects' mean square"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        VarianceTable t;
        computeMeans(c.x, t);
        try {
            computeSquares(c.x, t);
            // Without this a computation that does not throw would pass unnoticed.
            ADD_FAILURE() << "computed";
        } catch (const ArithmeticError &e) {
            EXPECT_EQ(e.message().en, c.english);
        }
    }
}

// The means and sums as the comment in anova.h states them, one addition at a time with a
// check after each: the reference for the faster passes.
VarianceTable plainSums(const DataMatrix &x) {
    VarianceTable t;
    // The test below looks for these names at the start of the ArithmeticError message, so they
    // must match its step names character for character.
    const auto fail = [](const char *step) { throw std::runtime_error(step); };
    const auto at = [&x](std::int32_t i, std::int32_t j) { return x(i, j); };
    for (std::int32_t i = 1; i <= x.n; ++i) {
        long double sum = 0;
        for (std::int32_t j = 1; j <= x.k; ++j) {
            sum += at(i, j);
            // Tested after each addition, so the first overflow in row order decides which step is
            // reported.
            if (std::isinf(sum)) {
                fail("被験者ごとの平均");
            }
        }
        t.subjectMeans.push_back(sum / x.k);
    }
    long double sum = 0;
    for (const long double r : t.subjectMeans) {
        sum += r;
        if (std::isinf(sum)) {
            fail("全体の平均");
        }
    }
    t.grandMean = sum / x.n;
    t.conditionMeans.assign(static_cast<std::size_t>(x.k), 0);
    for (std::int32_t i = 1; i <= x.n; ++i) {
        for (std::int32_t j = 1; j <= x.k; ++j) {
            long double &c = t.conditionMeans[static_cast<std::size_t>(j - 1)];
            c += at(i, j);
            if (std::isinf(c)) {
                fail("条件ごとの平均");
            }
        }
    }
    // Divided once, after the last row: dividing the cells before adding them could change the
    // last bits.
    for (long double &c : t.conditionMeans) {
        c /= x.n;
    }
    const long double g = t.grandMean;
    for (std::int32_t i = 1; i <= x.n; ++i) {
        for (std::int32_t j = 1; j <= x.k; ++j) {
            // The deviations of conditions and subjects are added once per cell, not multiplied by
            // n or k at the end, which could round differently. The additions rely on the sums of
            // a new VarianceTable starting at 0.
            t.ssTotal += (at(i, j) - g) * (at(i, j) - g);
            const long double c = t.conditionMeans[static_cast<std::size_t>(j - 1)] - g;
            t.ssConditions += c * c;
            const long double r = t.subjectMeans[static_cast<std::size_t>(i - 1)] - g;
            t.ssSubjects += r * r;
            if (std::isinf(t.ssTotal) || std::isinf(t.ssConditions) || std::isinf(t.ssSubjects)) {
                fail("平方和");
            }
        }
    }
    return t;
}

TEST(Anova, LargeMatricesGiveTheSumsOfThePlainOrder) {
    // Matrices past the size where the row and column sums run on two threads, with 1 to 9
    // conditions (column groups of four and the rest), against the plain one-at-a-time order:
    // the same bits, and the same failing step when a row, a column or a square overflows.
    std::mt19937_64 random(41);
    for (int k = 1; k <= 9; ++k) {
        for (const char *failure : {"", "被験者ごとの平均", "条件ごとの平均", "平方和"}) {
            SCOPED_TRACE(std::to_string(k) + " conditions, failing at: " + failure);
            DataMatrix x;
            x.k = k;
            // Gives more than 70000 cells for each k: 70003 rows of one cell for k = 1, 7777 + 3 =
            // 7780 rows of nine for k = 9.
            x.n = 70000 / k + 3;
            for (std::int32_t i = 0; i < x.n * k; ++i) {
                // Thousandths from -1000 to 1000: most have no exact binary form, so another order
                // of addition can show in the last bits.
                x.values.push_back(static_cast<long double>(random() % 2000001) / 1000 - 1000);
            }
            const std::string step = failure;
            const std::size_t at = static_cast<std::size_t>(x.n / 2) * static_cast<std::size_t>(k);
            // A single cell cannot overflow its row's sum, so for k = 1 nothing is planted and the
            // results are compared instead.
            if (step == "被験者ごとの平均" && k >= 2) {
                x.values[at] = x.values[at + 1] = 1e4932L;
            } else if (step == "条件ごとの平均") {
                x.values[at] = 1e4932L;
                x.values[at + static_cast<std::size_t>(k)] = 1e4932L; // the next row, same column
                // The opposite values bring both row sums back to ordinary size, so the column sum
                // of 2e4932 is the first to overflow. With k = 1 there is no neighbour, and adding
                // the subject means overflows earlier, at the grand mean.
                if (k >= 2) {
                    x.values[at + 1] = x.values[at + static_cast<std::size_t>(k) + 1] = -1e4932L;
                }
            } else if (step == "平方和") {
                x.values[at] = 1e3000L;
            }
            // Stays empty when the reference succeeds. The step is taken from plainSums, not from
            // `failure`, because the two differ for k = 1.
            std::string expected;
            VarianceTable reference;
            try {
                reference = plainSums(x);
            } catch (const std::runtime_error &e) {
                expected = e.what();
            }
            VarianceTable t;
            try {
                computeMeans(x, t);
                // Stops before the mean squares, which fail with 0/0 for one condition and would
                // leave nothing to compare.
                computeSums(x, t);
            } catch (const ArithmeticError &e) {
                ASSERT_FALSE(expected.empty()) << e.what();
                // rfind from position 0 can match only at the start, so this is a prefix test; the
                // message goes on after the step name.
                EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0U) << e.what();
                continue;
            }
            ASSERT_TRUE(expected.empty()) << "should have failed at " << expected;
            EXPECT_EQ(t.subjectMeans, reference.subjectMeans);
            EXPECT_EQ(t.conditionMeans, reference.conditionMeans);
            EXPECT_EQ(t.grandMean, reference.grandMean);
            EXPECT_EQ(t.ssTotal, reference.ssTotal);
            EXPECT_EQ(t.ssConditions, reference.ssConditions);
            EXPECT_EQ(t.ssSubjects, reference.ssSubjects);
        }
    }
}

} // namespace
} // namespace rmanova
