#include "analysis/anova.h"
#include "support/expect_throw.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

using test_support::thrownBy;

DataMatrix matrix(const std::vector<std::vector<long double>> &rows) {
    DataMatrix x;
    x.n = static_cast<std::int32_t>(rows.size());
    x.k = rows.empty() ? 2 : static_cast<std::int32_t>(rows[0].size());
    for (const auto &row : rows) {
        x.values.insert(x.values.end(), row.begin(), row.end());
    }
    return x;
}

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
    EXPECT_EQ(t.grandMean, (t.subjectMeans[0] + t.subjectMeans[1] + t.subjectMeans[2]) / 3);
    EXPECT_NE(t.grandMean, cells / 9);
}

TEST(Anova, StopsAtTheStepWhereTheArithmeticFails) {
    using Kind = ArithmeticError::Kind;
    const long double big = 1e3000L;
    const struct {
        const char *name;
        DataMatrix x;
        bool meansComplete; // did computeMeans succeed?
        Kind kind;
    } cases[] = {
        {"no subjects: the grand mean is 0/0", matrix({}), false, Kind::InvalidOperation},
        {"one subject: MS subjects is 0/0", matrix({{1, 2}}), true, Kind::InvalidOperation},
        {"one condition: MS conditions is 0/0", matrix({{1}, {2}}), true, Kind::InvalidOperation},
        {"no interaction: F divides by zero", matrix({{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}), true,
         Kind::DivisionByZero},
        {"no interaction and no effect: F is 0/0", matrix({{1, 1}, {2, 2}}), true,
         Kind::InvalidOperation},
        {"a square overflows", matrix({{big, 0}, {0, 0}}), true, Kind::Overflow},
        {"a subject's sum overflows", matrix({{1e4932L, 1e4932L}, {0, 0}}), false,
         Kind::Overflow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VarianceTable t;
        const auto e = thrownBy<ArithmeticError>([&] {
            computeMeans(c.x, t);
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

} // namespace
} // namespace rmanova
