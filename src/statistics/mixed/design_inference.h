// The tests of the fixed effects of a factorial design's mixed model at the REML estimate
// (design_reml.h): Kenward and Roger's adjusted covariance and F test (as pbkrtest's vcovAdj
// and KRmodcomp), and Satterthwaite's df (as lmerTest's contestMD). Everything of the fixed
// part is block-diagonal by group: the cell means' covariance Phi = s2_e A^-1 is one k x k
// block per group, and so is every matrix below.
//
// Kenward-Roger, with the variance parameters gamma = (s2_W for every random term, s2_e) and
// G_r their (linear) covariance matrices (G_W, and I for s2_e), per group and summed over the
// patterns as in design_reml.h (Sigma^-1 = M / s2_e):
//   P_r = -X' Sigma^-1 G_r Sigma^-1 X = -B_r / s2_e^2
//   Q_rs = X' Sigma^-1 G_r Sigma^-1 G_s Sigma^-1 X = sum_P n_cP E (M G_r M G_s M) E' / s2_e^3
//   I_rs = tr(Sigma^-1 G_r Sigma^-1 G_s) - 2 tr(Phi Q_rs) + tr(Phi P_r Phi P_s),  W = 2 I^-1
//   Phi_A = Phi + 2 Phi (sum_rs W_rs (Q_rs - P_r Phi P_s)) Phi
// and for a hypothesis L of rank q, Theta = L' (L Phi L')^-1 L, A1 = sum W_rs tr(Theta S_r)
// tr(Theta S_s), A2 = sum W_rs tr(Theta S_r Theta S_s) with S_r = Phi P_r Phi; df and the
// scale lambda as kenward_roger.h; F = lambda (L beta)' (L Phi_A L')^-1 (L beta) / q.
//
// Satterthwaite, in lmerTest's parameters (theta_W, sigma) with the Hessian of the REML
// deviance D(theta, sigma) = f + r2 / sigma^2 + nu log(2 pi sigma^2) taken exactly:
//   H_WU = 4 theta_W theta_U (f_WU + r2_WU / sigma^2) + 2 delta_WU (f_W + r2_W / sigma^2)
//   H_W,sigma = -4 theta_W r2_W / sigma^3,   H_sigma,sigma = 6 r2 / sigma^4 - 2 nu / sigma^2
// (sigma measured in units of its estimate, which frees H of the data's scale), cov = 2 H^+
// (eigenvalues at or below 1e-8 dropped), dPhi/dtheta_W = 2 theta_W Phi B_W Phi / sigma^2 and
// dPhi/dsigma = 2 Phi / sigma; for a contrast l, nu = 2 (l' Phi l)^2 / (g' cov g) with
// g = l' (dPhi) l. For an F test, the eigenvectors v_m of L Phi L' give the contrasts L' v_m and
// their nu_m combine as in satterthwaite.h (their mean when all agree to 1e-8, 2 when one is at
// most 2, else 2 E / (E - q) with E = sum nu_m / (nu_m - 2)). The df depend on the rows of L,
// so L is lmerTest's for Type III (rows below).
//
// The hypothesis of an effect over the cells (group c, condition j) is L = L_between (x)
// L_within, each the Kronecker product over its factors of D_f for a factor of the effect and
// 1' / l_f for one outside it, D_f = [-1 | I] (level r + 1 against the first): in the cell-means
// coding, lmerTest's Type III rows for sum-to-zero contrasts.
#pragma once

#include "statistics/mixed/design_reml.h"

#include <optional>
#include <vector>

namespace rmanova::mixed {

/// The fit at the estimate, in the scaled units of the pattern sums.
struct DesignFit {
    const DesignReml &reml;
    std::vector<long double> theta;
    DesignReml::Point point;
    long double variance = 0;     ///< s2_e = r2 / nu
    std::vector<MixedMatrix> phi; ///< per group, s2_e A_c^-1
    /// [random term][group]: Phi B_W Phi, for dPhi / dtheta_W
    std::vector<std::vector<MixedMatrix>> turned;
};

struct DesignAdjustment {
    std::vector<MixedMatrix> adjusted;            ///< per group, Phi_A
    std::vector<std::vector<MixedMatrix>> spread; ///< [parameter][group], Phi P_r Phi
    MixedMatrix w;                                ///< W, the random terms first, s2_e last
};

/// Kenward and Roger's adjustment; nullopt when it cannot be computed.
std::optional<DesignAdjustment> adjustDesignCovariance(const DesignFit &fit);

/// The covariance of (theta, sigma / sigma-hat) for Satterthwaite's df.
MixedMatrix satterthwaiteCovariance(const DesignFit &fit);

/// An effect's hypothesis (above).
struct DesignHypothesis {
    MixedMatrix between; ///< q_b x g
    MixedMatrix within;  ///< q_w x k
    Eigen::Index rank() const { return between.rows() * within.rows(); }
};

DesignHypothesis designHypothesis(const std::vector<std::int32_t> &betweenLevels,
                                  design::Term between,
                                  const std::vector<std::int32_t> &withinLevels,
                                  design::Term within);

/// L X L' for X block-diagonal by group.
MixedMatrix sandwich(const DesignHypothesis &h, const std::vector<MixedMatrix> &blocks);

/// L x for x given per group.
MixedVector applyHypothesis(const DesignHypothesis &h, const std::vector<MixedVector> &x);

/// One hypothesis's tests; each nullopt where it cannot be computed.
struct HypothesisTest {
    std::optional<long double> wald; ///< F
    std::optional<long double> satterthwaiteDf;
    std::optional<long double> kenwardRogerF, kenwardRogerDf;
};

/// The tests of L mu = 0 where `estimate` = L mu-hat.
HypothesisTest testHypothesis(const DesignFit &fit, const std::optional<DesignAdjustment> &kr,
                              const MixedMatrix &covariance, const DesignHypothesis &h,
                              const MixedVector &estimate);

} // namespace rmanova::mixed
