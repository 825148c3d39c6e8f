// The REML criterion of y_ij = beta_j + b_i + e_ij (b_i ~ N(0, s2s), e_ij ~ N(0, s2e)) over
// the observed cells, as lme4 defines it for lmer(y ~ cond + (1 | id), REML = TRUE).
//
// With rho = s2s / s2e, each subject's covariance is s2e V_i, V_i = I + rho J over its m
// observed cells, and V_i^-1 = I - c_m J with
//   a_m = 1 / (1 + m rho),   c_m = rho a_m = (1 - a_m) / m,   log det V_i = log(1 + m rho).
// In the sums of PatternSums (X the condition indicators, per group of m cells):
//   A    = X' V^-1 X = D - sum_m c_m S_m                       (D = diag of the counts)
//   b    = X' V^-1 y = X'y - sum_m c_m U_m = -sum_m c_m U_m     (X'y = 0 by the centring)
//   y' V^-1 y        = sum_m (within_m + a_m sumSquares_m / m)   (w_i + s_i^2 (1/m - c_m))
//   beta = A^-1 b,   r2 = y' V^-1 y - b' beta
// and, profiling s2e out (s2e = r2 / (N - p), p the kept conditions),
//   -2 logLik_R(rho) = sum_m n_m log(1 + m rho) + log det A + (N - p)(1 + log(2 pi r2 / (N - p)))
// which is lme4's REML deviance (ldL2 + ldRX2 + nmp (1 + log(2 pi pwrss / nmp))): the
// reparametrisation from cell means to lme4's treatment contrasts has determinant 1. One
// evaluation is O(G p^2 + p^3) (G the number of distinct m) whatever the number of subjects.
//
// Derivatives in rho, with E_i = s_i - o_i' beta the sum of subject i's residuals:
//   dA/drho = -B1, B1 = sum_m a_m^2 S_m;  d2A/drho2 = 2 B2, B2 = sum_m m a_m^3 S_m
//   f = log det V + log det A:  f' = sum n_m m a_m - tr(A^-1 B1)
//                               f'' = -sum n_m m^2 a_m^2 - tr(A^-1 B1 A^-1 B1) + 2 tr(A^-1 B2)
//   r2' = -sum_m a_m^2 sum E_i^2
//   r2'' = 2 sum_m m a_m^3 sum E_i^2 - 2 g' A^-1 g,  g = -sum_m a_m^2 (U_m - S_m beta)
// (r2 is a minimum over beta, so its first derivative needs no derivative of beta).
#pragma once

#include "platform/progress.h"
#include "statistics/mixed/pattern_sums.h"

#include <Eigen/Cholesky>

#include <optional>
#include <vector>

namespace rmanova {

/// The fit at one ratio rho, in the centred and scaled units of PatternSums.
struct RemlPoint {
    long double rho = 0;
    MixedMatrix inverse;                      ///< A^-1
    MixedVector beta;                         ///< the generalised least-squares estimate (centred)
    long double residual = 0;                 ///< r2
    long double criterion = 0;                ///< -2 logLik_R
    std::vector<long double> residualSquares; ///< per group, sum of E_i^2
    std::vector<MixedVector> residualSums;    ///< per group, U_m - S_m beta
};

/// First and second derivatives in rho of f = log det V + log det A and of r2.
struct RemlCurvature {
    long double f1 = 0, f2 = 0;
    long double r1 = 0, r2 = 0;
    MixedMatrix between; ///< B1
};

class RemlCriterion {
public:
    explicit RemlCriterion(const PatternSums &sums);

    /// -2 logLik_R at rho; nullopt when A is not positive definite in rounding or r2 <= 0.
    std::optional<long double> operator()(long double rho) const;

    /// Everything at rho; the criterion must be defined there.
    RemlPoint point(long double rho) const;

    /// d(-2 logLik_R)/d rho at a point (0 at an interior optimum).
    long double score(const RemlPoint &point) const;

    RemlCurvature curvature(const RemlPoint &point) const;

    /// N - p.
    long double residualDf() const { return residualDf_; }

private:
    struct Assembled {
        MixedMatrix information; // A, its lower triangle (all that LLT reads)
        MixedVector right;       // b
        long double quadratic;   // y' V^-1 y
        long double logDetV;
    };
    Assembled assemble(long double rho) const;
    long double deviance(long double logDetV, const Eigen::LLT<MixedMatrix> &llt,
                         long double r2) const;

    const PatternSums &sums_;
    long double residualDf_;
};

/// The REML estimate of rho: 0 for a singular fit (the boundary beats every interior point),
/// nullopt when the residual variance vanishes (the criterion falls without bound as rho
/// grows, or r2 <= 0). Needs N > p and a subject with two or more cells. `progress` hears of
/// each evaluation of the criterion (kRatioEvaluations of them, about) and stops the search
/// with Cancelled when it says so.
std::optional<long double> estimateRatio(const RemlCriterion &criterion,
                                         SharedProgress *progress = nullptr);

/// About the evaluations estimateRatio makes: the grid's, Brent's and the polish's.
inline constexpr double kRatioEvaluations = 100;

} // namespace rmanova
