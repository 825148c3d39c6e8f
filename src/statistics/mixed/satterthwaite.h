// Satterthwaite's denominator degrees of freedom, as lmerTest computes them (contest1D and
// contestMD), with the variance parameters lmerTest uses: theta = sqrt(rho) = s_s / s_e and
// sigma = s_e, and the REML deviance D(theta, sigma) = f(theta^2) + r2(theta^2) / sigma^2
// + (N - p) log(2 pi sigma^2) (see reml.h). Where lmerTest differentiates numerically, the
// derivatives here are exact:
//   H = Hessian of D:  H_tt = 2 F' + 4 rho F'',  F = f + r2 / sigma^2
//                      H_ts = -4 theta r2' / sigma^3,  H_ss = 6 r2 / sigma^4 - 2 (N - p) / sigma^2
//   cov(theta, sigma) = 2 H^+  (eigenvalues at or below 1e-8 dropped, as lmerTest does; H is
//                      taken in (theta, sigma / sigma-hat), which is free of the data's scale)
//   dPhi/dtheta = 2 theta Phi B1 Phi / sigma^2,  dPhi/dsigma = 2 Phi / sigma
// For one contrast l:  nu = 2 (l' Phi l)^2 / (g' cov g),  g = (l' dPhi/dtheta l, l' dPhi/dsigma l).
// At a singular fit (theta = 0) dPhi/dtheta vanishes and nu = N - p.
// For the F test of L beta = 0 with the eigenvectors v_m and eigenvalues d_m of L Phi L',
// nu_m is that of the contrast L' v_m and, with E = sum nu_m / (nu_m - 2),
//   df = 2 E / (E - q)  (2 when some nu_m <= 2; their mean when they agree to 1e-8).
// lmerTest's anova for a single factor takes L from the Doolittle factors of X'X in treatment
// coding; in cell means its row for condition j >= 2 compares mean j with the count-weighted
// mean of condition 1 and the conditions after j:
//   mu_j - (n_1 mu_1 + sum_{l>j} n_l mu_l) / (n_1 + sum_{l>j} n_l).
// The df depends on that choice of rows (F does not), so the same rows are used here.
#pragma once

#include "statistics/mixed/pattern_sums.h"
#include "statistics/mixed/reml.h"

#include <optional>

namespace rmanova {

class Satterthwaite {
public:
    /// At the REML estimate: phi = A^-1 s2e, s2e = r2 / (N - p).
    Satterthwaite(const RemlPoint &point, const RemlCurvature &curvature, long double residualDf,
                  const MixedMatrix &phi);

    /// nu for the contrast l' beta; nullopt when not a positive finite number.
    std::optional<long double> df(const MixedVector &l) const;

    /// The denominator df of the F test of L beta = 0, lmerTest's combination.
    std::optional<long double> df(const MixedMatrix &l) const;

private:
    MixedMatrix phi_;
    MixedMatrix turn_; // Phi B1 Phi
    long double theta_;
    long double variance_;
    Eigen::Matrix<long double, 2, 2> covariance_; // of (theta, sigma / sigma-hat)
};

/// lmerTest's hypothesis rows for the conditions with `counts` values each (p - 1 rows).
MixedMatrix conditionHypothesis(const MixedVector &counts);

} // namespace rmanova
