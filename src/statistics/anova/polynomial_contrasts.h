// Trend analysis over equally spaced conditions: the orthonormal polynomial contrasts of
// degree 1..k-1 (R's contr.poly(k)), each tested against its own error term, as the "tests
// of within-subjects contrasts" of the common statistics packages.
//
// Contrasts. On the centred scores x_j = j - (k + 1)/2, the polynomials q_0 .. q_(k-1) that are
// orthonormal over the k scores (the discrete Chebyshev, or Gram, polynomials) obey
//   x q_d(x) = b_(d+1) q_(d+1)(x) + b_d q_(d-1)(x),   b_d^2 = d^2 (k^2 - d^2) / (4 (4 d^2 - 1)),
// so the k x k matrix Q[j][d] = q_d(x_j) is orthogonal and its rows are the eigenvectors of
// the tridiagonal matrix with 0 on its diagonal and b_1 .. b_(k-1) beside it, the scores x_j
// being its eigenvalues. Eigen's tridiagonal eigen-solver gives them to about k eps; each
// row's sign is set by q_0 = 1/sqrt(k) > 0, which leaves every q_d with a positive leading
// coefficient, as in R. (Running the recurrence forwards instead has lost every digit by
// k = 60, and R's own QR of the powers of x is 5e-11 away from the exact contrasts at k = 20.)
//
// Tests. For the contrast c of degree d the score of subject i is c'X[i]; from the n subjects'
// condition means and covariance matrix S:
//   estimate psi = c' means,   SS = n psi^2,   SS_error = (n - 1) c'Sc,
//   F = n psi^2 / c'Sc on (1, n - 1) df,   p = P(F > F),   partial eta^2 = SS / (SS + SS_error).
// The SS of the k - 1 contrasts add up to SS_conditions (with q_0 they form an orthonormal
// basis). The contrasts are good to about k eps, so an estimate at or below 64 eps k times the
// largest |mean_j - grand mean| is a zero left by rounding (the quadratic trend of means on a
// straight line), and so is a c'Sc at or below 64 eps k trace(S): every subject has the same
// score, and F is not defined.
//
// Example: k = 3: the contrasts are (-1, 0, 1)/sqrt(2) and (1, -2, 1)/sqrt(6); means 1, 2, 4
// give psi = 3/sqrt(2) = 2.1213 and 1/sqrt(6) = 0.4082.
//
// Cost: O(k^3) for the contrasts and for the k - 1 quadratic forms.
#pragma once

#include "statistics/sums/condition_covariance.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <vector>

namespace rmanova {

struct PolynomialContrast {
    std::int32_t degree = 0; ///< 1 linear, 2 quadratic, ...
    Value estimate;          ///< psi = c' means
    Value ss, errorSs;       ///< n psi^2, (n - 1) c'Sc
    Value F;
    std::int32_t df1 = 1, df2 = 0; ///< 1, n - 1
    Value p, partialEtaSquared;
};

/// contr.poly(k): k x (k - 1), column d - 1 the contrast of degree d; k >= 1 (k = 1 has no
/// columns), else std::invalid_argument.
CovarianceMatrix polynomialContrasts(std::int32_t k);

/// The tests of degrees 1..k-1 from n subjects, the k condition means and their k x k
/// covariance matrix (divisor n - 1); none for k < 2. Throws std::invalid_argument when the
/// matrix is not k x k.
std::vector<PolynomialContrast> polynomialContrastTests(std::int32_t n,
                                                        const std::vector<long double> &means,
                                                        const CovarianceMatrix &covariance);

} // namespace rmanova
