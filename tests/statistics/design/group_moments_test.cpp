// The within factors' basis, and the one pass by group against a plain computation: each
// subject's coordinates z = Q x with Q the Kronecker product of Helmert matrices written out,
// the groups' means and sums of squares, and the error SSCP, on subjects whose groups
// alternate in the data (so that the pass sorts them) and on both threads.
#include "statistics/design/factorial_basis.h"
#include "statistics/design/group_moments.h"
#include "statistics/sample_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rmanova::design {
namespace {

using Matrix = ConditionMatrix;

// The l x l Helmert matrix by its definition (factorial_basis.h).
Matrix helmert(std::int32_t l) {
    Matrix h = Matrix::Zero(l, l);
    h.row(0).setConstant(1 / std::sqrt(static_cast<long double>(l)));
    // Row r sets the first r levels against level r, and the entries after it stay 0. For l = 3,
    // row 1 is (1, -1, 0)/sqrt(2) and row 2 is (1, 1, -2)/sqrt(6): each sums to 0 and has length
    // 1, so the rows are orthonormal.
    for (std::int32_t r = 1; r < l; ++r) {
        const long double s = 1 / std::sqrt(static_cast<long double>(r) * (r + 1));
        for (std::int32_t j = 0; j < r; ++j) {
            h(r, j) = s;
        }
        h(r, r) = -r * s;
    }
    return h;
}

Matrix kronecker(const Matrix &a, const Matrix &b) {
    Matrix out(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        for (Eigen::Index j = 0; j < a.cols(); ++j) {
            // The index of `a` moves slowest, so in a product of factors the last one varies
            // fastest, in the coordinates as in the conditions.
            out.block(i * b.rows(), j * b.cols(), b.rows(), b.cols()) = a(i, j) * b;
        }
    }
    return out;
}

Matrix basisMatrix(const std::vector<std::int32_t> &levels) {
    // Starting from the 1 x 1 identity makes an empty list of factors give the matrix (1), the
    // case of a design with a single condition.
    Matrix q = Matrix::Identity(1, 1);
    for (const std::int32_t l : levels) {
        q = kronecker(q, helmert(l));
    }
    return q;
}

// Q as the basis applies it: its columns are the transforms of the unit vectors.
Matrix appliedMatrix(const FactorialBasis &basis) {
    const std::int32_t k = basis.size();
    Matrix q = Matrix::Identity(k, k);
    for (std::int32_t j = 0; j < k; ++j) {
        // Column j starts as the unit vector j and lies in one piece from j * k on. The transform
        // works in place and leaves Q times that vector, which is column j of Q.
        basis.transform(q.data() + j * k);
    }
    return q;
}

// Needs a matrix with at least one entry, as Eigen's maxCoeff has no result for an empty one.
long double largest(const Matrix &m) { return m.cwiseAbs().maxCoeff(); }

TEST(FactorialBasis, IsTheKroneckerProductOfHelmertMatrices) {
    for (const std::vector<std::int32_t> &levels :
         std::vector<std::vector<std::int32_t>>{{5}, {3, 2}, {2, 3, 4}, {2, 2, 2, 3}, {}}) {
        SCOPED_TRACE(levels.size());
        const FactorialBasis basis(levels);
        const Matrix q = appliedMatrix(basis);
        EXPECT_LE(largest(q - basisMatrix(levels)), 1e-18L);
        // Q times its transpose must be the identity, so sums of squares and SSCPs keep their size
        // under the transform. The way back below rests on the same property.
        EXPECT_LE(largest(q * q.transpose() - Matrix::Identity(q.rows(), q.rows())), 1e-17L);
        Matrix back = q;
        for (Eigen::Index j = 0; j < back.cols(); ++j) {
            basis.transformBack(back.data() + j * back.rows());
        }
        EXPECT_LE(largest(back - Matrix::Identity(q.rows(), q.rows())), 1e-17L);
    }
}

TEST(FactorialBasis, NamesEachCoordinatesTermAndOrdersTheTermsAsR) {
    const FactorialBasis basis({3, 2});
    // A term is a set of factors as bits: 1 is the first factor, 2 the second, 3 their
    // interaction, 0 the constant. With the second factor varying fastest, coordinate 1 has only
    // its index above 0 (term 2), coordinate 2 only the first's (term 1), coordinate 3 both. Term
    // 3 thus owns coordinates 3 and 5, which are its (3 - 1)(2 - 1) = 2 df.
    EXPECT_EQ(basis.coordinateTerms(), (std::vector<Term>{0, 2, 1, 3, 1, 3}));
    EXPECT_EQ(basis.coordinates(1), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(basis.degreesOfFreedom(3), 2);
    // terms(~ a * b * c * d): a b c d a:b a:c b:c a:d b:d c:d a:b:c a:b:d a:c:d b:c:d a:b:c:d
    EXPECT_EQ(factorialTerms(4),
              (std::vector<Term>{0, 1, 2, 4, 8, 3, 5, 6, 9, 10, 12, 7, 11, 13, 14, 15}));
    EXPECT_EQ(factorialTerms(0), (std::vector<Term>{0}));
}

// The means and squares have a row per group; `means` and `squares` are by condition, their basis
// counterparts by coordinate of z. The scatter is that of z, but the covariance is that of the
// conditions.
struct Plain {
    Matrix means, squares, basisMeans, basisSquares, scatter, covariance;
    std::vector<Matrix> groupScatter;
};

Plain plainMoments(const DataMatrix &x, const std::vector<std::int32_t> &groupOf, std::int32_t g,
                   const std::vector<std::int32_t> &levels) {
    const Matrix q = basisMatrix(levels);
    const Eigen::Index k = x.k;
    Matrix data(x.n, k);
    for (std::int32_t i = 0; i < x.n; ++i) {
        for (Eigen::Index j = 0; j < k; ++j) {
            data(i, j) = x.values[static_cast<std::size_t>(i * k + j)];
        }
    }
    // Subjects are rows here, so z = Q x for each of them becomes a product with Q's transpose on
    // the right.
    const Matrix z = data * q.transpose();
    Plain p;
    p.means = p.squares = p.basisMeans = p.basisSquares = Matrix::Zero(g, k);
    p.scatter = p.covariance = Matrix::Zero(k, k);
    for (std::int32_t c = 0; c < g; ++c) {
        std::vector<Eigen::Index> rows;
        for (std::int32_t i = 0; i < x.n; ++i) {
            if (groupOf[static_cast<std::size_t>(i)] == c) {
                rows.push_back(i);
            }
        }
        Matrix xc(static_cast<Eigen::Index>(rows.size()), k), zc = xc;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            xc.row(static_cast<Eigen::Index>(r)) = data.row(rows[r]);
            zc.row(static_cast<Eigen::Index>(r)) = z.row(rows[r]);
        }
        p.means.row(c) = xc.colwise().mean();
        p.basisMeans.row(c) = zc.colwise().mean();
        // coordinate 0 from the first subject's total
        p.basisMeans(c, 0) -= data.row(0).sum() / std::sqrt(static_cast<long double>(k));
        const Matrix dx = xc.rowwise() - p.means.row(c);
        // Takes the means afresh rather than from p.basisMeans, whose coordinate 0 has just been
        // shifted and would give wrong deviations.
        const Matrix dz = zc.rowwise() - zc.colwise().mean();
        p.squares.row(c) = dx.cwiseProduct(dx).colwise().sum();
        p.basisSquares.row(c) = dz.cwiseProduct(dz).colwise().sum();
        p.groupScatter.push_back(dz.transpose() * dz);
        p.scatter += p.groupScatter.back();
        p.covariance += dx.transpose() * dx;
    }
    // Each group's mean costs one degree of freedom: 40 subjects in 3 groups leave 37.
    p.covariance /= static_cast<long double>(x.n - g);
    return p;
}

void expectClose(const Matrix &actual, const Matrix &expected, const char *what) {
    ASSERT_EQ(actual.rows(), expected.rows()) << what;
    ASSERT_EQ(actual.cols(), expected.cols()) << what;
    // The bound follows the largest entry of the whole matrix, because an entry that nearly
    // cancels has no relative accuracy of its own.
    EXPECT_LE(largest(actual - expected), 1e-15L * largest(expected)) << what;
}

TEST(GroupMoments, AgreeWithAPlainComputation) {
    struct Case {
        std::int32_t n;
        std::vector<std::int32_t> levels;
        std::int32_t groups;
        bool groupMatrices; // kept, or only pooled (beyond kMaxGroupScatterEntries)
    };
    // What decides whether the groups' matrices are kept is groups times conditions squared: 100 *
    // 150 * 150 = 2,250,000 is over the limit of 2,097,152, while 5 * 12 * 12 = 720 is far below.
    const Case cases[] = {
        {40, {3, 2}, 3, true},       // one thread
        {3000, {3, 4}, 5, true},     // two threads, a group split between them
        {700, {15, 10}, 100, false}, // two threads, the groups' matrices not kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " subjects");
        const FactorialBasis basis(c.levels);
        const DataMatrix x = test_support::generatedTable(c.n, basis.size(), 29);
        // groups of unequal sizes, alternating through the data
        std::vector<std::int32_t> groupOf(static_cast<std::size_t>(c.n));
        for (std::int32_t i = 0; i < c.n; ++i) {
            // The first subjects go through the groups backwards, so that each group occurs and
            // the data do not begin with group 0. After that, each seventh subject goes to group
            // 0, which makes it larger, and the others step by 37, which has no factor in common
            // with 3, 5 or 100 and so reaches all groups. With 3 groups the data begin 2, 1, 0, 0,
            // 1.
            groupOf[static_cast<std::size_t>(i)] = i < c.groups ? c.groups - 1 - i
                                                   : i % 7 == 0 ? 0
                                                                : (37 * i) % c.groups;
        }
        const GroupMoments m = groupMoments(x, groupOf, c.groups, basis);
        const Plain p = plainMoments(x, groupOf, c.groups, c.levels);
        for (std::int32_t g = 0; g < c.groups; ++g) {
            const auto count = std::count(groupOf.begin(), groupOf.end(), g);
            // A group of one has no deviations, and its zero squares would test nothing.
            ASSERT_GT(count, 1);
            EXPECT_EQ(m.counts[static_cast<std::size_t>(g)], count);
        }
        expectClose(m.means, p.means, "means");
        expectClose(m.squares, p.squares, "squares");
        expectClose(m.basisMeans, p.basisMeans, "basis means");
        expectClose(m.basisSquares, p.basisSquares, "basis squares");
        ASSERT_TRUE(m.scatter);
        expectClose(*m.scatter, p.scatter, "scatter");
        // The scatter is in the basis's coordinates and the covariance expected here in the
        // conditions' own, so this also tests the way back through the basis.
        const std::optional<Matrix> covariance = pooledCovariance(m, basis);
        ASSERT_TRUE(covariance);
        expectClose(*covariance, p.covariance, "pooled covariance");
        if (c.groupMatrices) {
            ASSERT_EQ(m.groupScatter.size(), p.groupScatter.size());
            for (std::size_t g = 0; g < p.groupScatter.size(); ++g) {
                expectClose(m.groupScatter[g], p.groupScatter[g], "a group's scatter");
            }
        } else {
            // Only the matrices by group are dropped above the limit; the pooled scatter was
            // required above in this case too.
            EXPECT_TRUE(m.groupScatter.empty());
            EXPECT_EQ(m.groupScatterReason, "群と条件が多すぎるため群ごとの共分散行列を省略 "
                                            "(群の数 × 条件の数² が 2097152 まで)");
        }
    }
}

} // namespace
} // namespace rmanova::design
