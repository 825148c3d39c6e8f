// The orthonormal basis of a full factorial: the product of factors with l_1, ..., l_m levels
// (the last varying fastest), in which every effect of the factorial is a set of coordinates.
//
// Each factor has the l x l Helmert matrix Q_f: row 0 is constant, 1 / sqrt(l); row r
// (1 .. l - 1) compares level r + 1 with the levels before it,
//   (e_1 + ... + e_r - r e_{r+1}) / sqrt(r (r + 1))
// (for l = 3: (1, 1, 1)/sqrt 3, (1, -1, 0)/sqrt 2, (1, 1, -2)/sqrt 6). The basis of the product
// is Q = Q_1 (x) Q_2 (x) ... (x) Q_m (Kronecker products), and coordinate (a_1, ..., a_m) of it
// (the last fastest, as the cells) belongs to the term of the factors f with a_f != 0: the
// empty term (coordinate 0, the constant), each factor's main effect, each interaction. The
// coordinates of a term are the Kronecker product of the contrasts of its factors with the
// constant rows of the others, so a term's rows are its orthonormal contrast matrix, as
// textbooks and car build it.
// Example: 3 x 2 (6 cells): coordinates 0 constant, 1 the second factor (a_2 = 1), 2 and 4 the
// first factor (a_1 = 1, 2), 3 and 5 their interaction.
//
// Terms are bit masks: bit f stands for factor f (0-based). R's order of the terms of a full
// factorial (terms() of a * b * c) is by the number of factors, then by the mask's value:
//   a, b, c, a:b, a:c, b:c, a:b:c
//
// Applying Q takes a running sum along each factor in turn: about 3 operations per cell and
// factor, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmanova::design {

using Term = std::uint32_t;

class FactorialBasis {
public:
    /// The basis of factors with these numbers of levels (each at least 1); none: one cell.
    explicit FactorialBasis(std::vector<std::int32_t> levels);

    /// The number of cells (and coordinates).
    std::int32_t size() const { return size_; }
    std::int32_t factors() const { return static_cast<std::int32_t>(levels_.size()); }

    /// v := Q v, for the size() values v[0], v[stride], v[2 stride], ...
    void transform(long double *v, std::ptrdiff_t stride = 1) const;
    /// v := Q' v (Q is orthogonal: the cells of coordinates v), the same way.
    void transformBack(long double *v, std::ptrdiff_t stride = 1) const;

    /// The term each coordinate belongs to.
    const std::vector<Term> &coordinateTerms() const { return terms_; }
    /// The coordinates of `term`, ascending.
    std::vector<std::int32_t> coordinates(Term term) const;
    /// The term's number of coordinates, the product of (l_f - 1) over its factors.
    std::int64_t degreesOfFreedom(Term term) const;

private:
    std::vector<std::int32_t> levels_;
    std::vector<std::ptrdiff_t> strides_;          // of each factor among the cells
    std::vector<std::vector<long double>> scales_; // 1 / sqrt(r (r + 1)), [0]: 1 / sqrt(l)
    std::vector<Term> terms_;
    std::int32_t size_ = 1;
};

/// The terms of a full factorial of `factors` factors in R's order, the empty term first.
std::vector<Term> factorialTerms(int factors);

} // namespace rmanova::design
