// The studentized range distribution, for Tukey's adjustment of pairwise comparisons: the
// range of `means` independent standard normal values over an independent s with
// nu s^2 ~ chi^2(nu), as R's ptukey(q, nmeans, df, lower.tail = FALSE) defines it:
//   P(Q > q) = integral over s > 0 of f_nu(s) R(q s) ds
//   f_nu(s)  = 2 (nu/2)^(nu/2) / Gamma(nu/2) s^(nu-1) exp(-nu s^2 / 2)
//   R(w)     = P(range > w) = k integral of phi(z) [Phi(z)^(k-1) - (Phi(z) - Phi(z-w))^(k-1)] dz
// (z the largest of the k values: every other one lies below it, and for the range to exceed
// w not all of them lie within w of it).
//
// The upper tail is integrated as it is, not as 1 - P(Q <= q), so that a small p keeps its
// digits: Phi(z)^(k-1) - (Phi(z) - b)^(k-1) is -Phi(z)^(k-1) expm1((k-1) log1p(-b / Phi(z))).
//   - R(w): 12-point Gauss-Legendre panels of width 1 on a fixed grid in z (whose Phi, log Phi
//     and phi are computed once), from the panel holding w/2 outwards each way until a panel
//     adds less than 1e-17 of the sum and less than the one before (the integrand has one
//     mode, between that of the largest of k normal values and w/2).
//   - log R(e^v), v = log w, is smooth: it is interpolated at 16 Chebyshev points on pieces
//     of width 1/4 in v, each computed the first time it is asked for and kept by the
//     StudentizedRange (R(e^v) = 1 below v = -40); a family's p-values share most pieces.
//   - The outer integral over y = log s, whose density exp(c + nu (y - expm1(2 y) / 2)) has its
//     mode at 0 and width 1/sqrt(2 nu): 16-point panels of min(2 / sqrt(2 nu), 1/4) from 0
//     outwards until a panel adds less than 1e-17 of the sum (to the left, where the integrand
//     peaks for a large q and falls as exp(nu y) beyond, until it also adds less than the panel
//     before, the panels widening to 16 / nu once they add less than 1e-3), each node's
//     density times R taken as one exponential, so that neither underflows alone.
// Accuracy: a relative 2e-13 against an independent adaptive quadrature in R (3 to 100 means,
// 2 to 1,000 df, q up to 15, p down to 1e-40), and 1e-13 against the t distribution, which
// the range of two means is. R's ptukey itself errs by about 1e-9 from 10 to 5,000 df and up
// to 1e-3 at 2 df (it takes the upper tail as 1 - P(Q <= q) from fixed panels), and beyond
// 25,000 df gives the normal range's (df infinite): 6e-4 too small relatively at 26,000 df,
// 5 means and q = 4, where this integrates. A q
// beyond 1e300 gives 0. Time: about 10 us a p-value once a family's pieces are there, 20 to 200
// us for the first ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace rmanova::design {

class RangeTable;

/// The distribution for one number of means, keeping what it computed of R for the next
/// call: a family of comparisons asks for many p-values with the same number of means.
class StudentizedRange {
public:
    explicit StudentizedRange(std::int32_t means);
    ~StudentizedRange();
    StudentizedRange(StudentizedRange &&) noexcept;
    StudentizedRange &operator=(StudentizedRange &&) noexcept;

    std::int32_t means() const { return means_; }
    /// P(Q > q), as studentizedRangeUpperTail below.
    std::optional<long double> upperTail(long double q, long double df);

private:
    std::int32_t means_;
    std::unique_ptr<RangeTable> table_;
};

/// P(Q > q) for the studentized range of `means` >= 2 values with df > 0 degrees of freedom
/// (df may be infinite: the range of normal values itself); q <= 0 gives 1. nullopt for
/// means < 2, df <= 0 or NaN arguments.
std::optional<long double> studentizedRangeUpperTail(long double q, std::int32_t means,
                                                     long double df);

/// P(range > w) of `means` independent standard normal values (df infinite above).
std::optional<long double> normalRangeUpperTail(long double w, std::int32_t means);

} // namespace rmanova::design
