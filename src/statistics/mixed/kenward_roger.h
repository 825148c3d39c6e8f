// Kenward and Roger's (1997) small-sample inference for the fixed effects, as pbkrtest
// computes it (vcovAdj for the adjusted covariance, .KR_adjust and Lb_ddf for the F test and
// its denominator degrees of freedom), for the covariance s2s Z Z' + s2e I of the mixed model:
// two parameters, G_1 = Z Z' (a block J per subject) and G_2 = I, both linear, so the second
// derivatives R_ij vanish.
//
// Per subject with m cells, a = 1 / (1 + m rho) and Sigma^-1 = (I - c J) / s2e; with
// (I - c J)^n = I - (1 - a^n) / m J and X' (alpha I + beta J) X = alpha D_m + beta S_m summed
// over the subjects with m cells (D_m the diagonal of S_m), every matrix is a sum over m:
//   P_1 = -X' Sigma^-1 G_1 Sigma^-1 X = -sum a^2 S_m / s2e^2
//   P_2 = -X' Sigma^-2 X              = -sum (D_m - (1 - a^2)/m S_m) / s2e^2
//   Q_11 = sum m a^3 S_m / s2e^3,  Q_12 = Q_21 = sum a^3 S_m / s2e^3,
//   Q_22 = sum (D_m - (1 - a^3)/m S_m) / s2e^3
//   tr(Sigma^-1 G_r Sigma^-1 G_s) = sum n_m {m^2 a^2, m a^2, m - 1 + a^2} / s2e^2
// ((1 - a^n)/m is computed as c (1 + a + ... + a^(n-1)), free of cancellation near rho = 0).
// Then, Phi = A^-1 s2e the model-based covariance of the condition means,
//   I_rs = tr(Sigma^-1 G_r Sigma^-1 G_s) - 2 tr(Phi Q_rs) + tr(Phi P_r Phi P_s),  W = 2 I^-1
//   Phi_A = Phi + 2 Phi (sum_rs W_rs (Q_rs - P_r Phi P_s)) Phi.
// For a hypothesis L beta = 0 of rank q, Theta = L' (L Phi L')^-1 L and
//   A1 = sum_rs W_rs tr(Theta Phi P_r Phi) tr(Theta Phi P_s Phi),
//   A2 = sum_rs W_rs tr(Theta Phi P_r Phi Theta Phi P_s Phi),
//   B = (A1 + 6 A2) / (2q),  g = ((q + 1) A1 - (q + 4) A2) / ((q + 2) A2),
//   c1, c2, c3 = g, q - g, q + 2 - g over 3q + 2(1 - g),
//   rho* = ((1 - A2/q) / (1 - c2 B))^2 (1 + c1 B) / (q (1 - c3 B)),
//   df = 4 + (q + 2) / (q rho* - 1),  lambda = df (1 - A2/q) / (df - 2),
//   F = lambda (L beta)' (L Phi_A L')^-1 (L beta) / q  on (q, df).
// For q = 1 this is df = 2 / A2 and lambda = 1: a single contrast l has the t statistic
// l' beta / sqrt(l' Phi_A l) on df (emmeans' Kenward-Roger means and differences).
#pragma once

#include "statistics/mixed/pattern_sums.h"

#include <array>
#include <optional>

namespace rmanova {

struct KenwardRogerAdjustment {
    MixedMatrix adjusted;                          ///< Phi_A
    std::array<MixedMatrix, 2> spread;             ///< Phi P_r Phi
    std::array<std::array<long double, 2>, 2> w{}; ///< W
};

/// The adjustment at the estimate rho, s2e (the scaled units of PatternSums), Phi = A^-1 s2e;
/// nullopt when the information of the two variances is singular.
std::optional<KenwardRogerAdjustment> adjustCovariance(const PatternSums &sums, long double rho,
                                                       long double residualVariance,
                                                       const MixedMatrix &phi);

struct KenwardRogerDf {
    long double df = 0;    ///< denominator degrees of freedom
    long double scale = 1; ///< lambda
};

/// df and lambda from the traces A1 and A2 of a hypothesis of rank q (above); nullopt when df
/// is not a positive finite number.
std::optional<KenwardRogerDf> kenwardRogerFromTraces(long double a1, long double a2, long double q);

/// The hypothesis L beta = 0 (L of full row rank q); nullopt when df is not a positive
/// finite number.
std::optional<KenwardRogerDf> kenwardRogerDf(const KenwardRogerAdjustment &adjustment,
                                             const MixedMatrix &phi, const MixedMatrix &l);

/// beta_a - beta_b, or beta_a alone when b < 0: the single contrasts the model reports, whose
/// quadratic forms l' M l are read from three entries of M.
struct SimpleContrast {
    Eigen::Index a = 0;
    Eigen::Index b = -1;

    long double form(const MixedMatrix &m) const {
        return b < 0 ? m(a, a) : m(a, a) + m(b, b) - 2 * m(a, b);
    }
};

/// The df of one contrast (q = 1, where lambda = 1).
std::optional<long double> kenwardRogerDf(const KenwardRogerAdjustment &adjustment,
                                          const MixedMatrix &phi, const SimpleContrast &l);

} // namespace rmanova
