// The multivariate test of equal condition means, which assumes nothing about sphericity:
// Hotelling's T^2 on the k - 1 differences between consecutive conditions (as the
// multivariate tests of R's car::Anova(lm(X ~ 1), idata, idesign = ~cond) report it).
//
// With D[i][j] = X[i][j] - X[i][j + 1], j = 1..k-1, their mean vector dbar and covariance
// S_D = C S C' (S the conditions' covariance, C the rows e_j - e_(j+1)):
//   T^2 = n dbar' S_D^-1 dbar
//   F   = (n - k + 1) / ((n - 1)(k - 1)) T^2,   df (k - 1, n - k + 1),   p = P(F > F)
//   Pillai's trace V = T^2 / (n - 1 + T^2),   Wilks' lambda = (n - 1) / (n - 1 + T^2)
// (E^-1 H has the one eigenvalue T^2 / (n - 1), so Pillai, Wilks, Hotelling-Lawley and Roy
// all give this same exact F). Any k - 1 independent contrasts give the same T^2.
//
// S_D is taken apart by Eigen's symmetric eigen-solver, T^2 = n sum_m (v_m' dbar)^2 / lambda_m;
// an eigenvalue at or below 64 eps (k - 1) times the largest is a zero left by rounding, and
// then S_D is singular (two conditions that differ by the same amount in every subject) and
// the test is not defined. It needs n >= k, so that n - k + 1 >= 1.
//
// Example: k = 2: T^2 is the square of the paired t, and F = t^2 on (1, n - 1).
#pragma once

#include "statistics/sums/condition_covariance.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <vector>

namespace rmanova {

struct MultivariateTest {
    Value T2, F;
    std::int32_t df1 = 0, df2 = 0; ///< k - 1, n - k + 1 (0 when negative)
    Value p, pillai, wilks;
};

/// The test from n subjects, the k condition means and their k x k covariance matrix (divisor
/// n - 1). Throws std::invalid_argument when the matrix is not k x k.
MultivariateTest hotellingTest(std::int32_t n, const std::vector<long double> &means,
                               const CovarianceMatrix &covariance);

} // namespace rmanova
