// The REML criterion of the mixed model of a factorial design, its derivatives, and its
// minimum, from the pattern sums (design_patterns.h).
//
// The model. Subject i of group c has y_i = X_i mu_c + sum_W Z_W b_iW + e_i over its observed
// cells: mu_c the k cell means of group c (the full factorial of every factor, which any
// sum-to-zero coding reparametrises), b_iW ~ N(0, s2_W) one intercept per combination of the
// levels of the within factors in W, for every W but the full set (W empty: the subject's
// intercept), and e_i ~ N(0, s2_e I). With rho_W = s2_W / s2_e the covariance of a subject
// with pattern P is s2_e V_P,
//   V_P = I + sum_W rho_W G_W[P, P],   G_W(a, b) = 1 when cells a and b agree on W's factors,
// and the fixed part is block-diagonal by group. With M_P = V_P^-1, E_P the k x q selection of
// P's cells and z the centred values (design_patterns.h):
//   A_c = sum_P n_cP E M E'      b_c = sum_P E M s_cP      beta_c = A_c^-1 b_c
//   r2  = sum_P tr(M T_P) - sum_c b_c' beta_c                 (T_P the scatter)
//   -2 logLik_R = sum_P n_P log det V_P + sum_c log det A_c + nu (1 + log(2 pi r2 / nu))
// with nu = N - p (p the cells with a value; an empty cell's row of A_c is the identity's,
// which leaves it out of every sum). This is lme4's REML deviance of the cell-means coding.
//
// Derivatives in rho, per pattern, with F_W = M G_W M, K_P = sum_c n_cP (A_c^-1)[P, P],
// R_P = sum over P's subjects of e e' (e = z - beta_c[P]) and eps_cP = s_cP - n_cP beta_c[P]:
//   d f / d rho_W           = sum_P n_P tr(G_W M) - tr(K F_W)              (f = the log dets)
//   d2 f / d rho_W d rho_U  = sum_P -n_P tr(F_W G_U) + 2 tr(G_U M G_W M K M)
//                             - sum_c tr(A_c^-1 B_Wc A_c^-1 B_Uc),  B_Wc = sum_P n_cP E F_W E'
//   d r2 / d rho_W          = -sum_P tr(F_W R)
//   d2 r2 / d rho_W d rho_U = sum_P 2 tr(G_W M G_U M R M) - 2 sum_c g_Wc' A_c^-1 g_Uc,
//                             g_Wc = sum_P E F_W eps_cP
// (r2 is a minimum over beta, so its first derivative needs no derivative of beta). With E_W
// the q x n_W indicator of W's classes (the cells that agree on W's factors), G_W = E_W E_W'
// and S_W = M E_W (the class sums of M's columns): F_W = S_W S_W', and every trace above is
// one of the small matrices E_U' S_W (n_U x n_W), S_W' K S_U, S_W' R S_U. One evaluation costs
// about (4/3) q^3 per pattern for M and q^2 per slot; its derivatives about q^2 (sum of n_W)
// per pattern and q^2 (R + 4) per slot, and g (R + 1) k^3.
// The search (estimateComponents) runs over lme4's parameters theta_W = sqrt(rho_W) >= 0,
// where the criterion D(theta) = D(rho = theta^2) is even in every theta_W and smooth: a
// component at the boundary (a singular fit) is a stationary point, not a corner.
//   1. the start: the moment estimates of the complete subjects' error strata where there are
//      some (with complete balanced data the REML estimate itself; a component whose estimate
//      is not positive starts at the boundary), or lme4's theta = 1, whichever is lower;
//   2. Newton's method on D(theta) with its exact gradient and Hessian; where the Hessian is
//      not positive definite its eigenvalues are taken by their magnitude (at least 1e-8 of
//      the largest); a step is limited to 8 times max(1, |theta|) and halved (up to 60 times)
//      until D falls by at least 1e-4 of the step's first-order decrease (close to the
//      minimum, a step within D's rounding is trusted: Newton's step resolves the estimate
//      beyond what D's values do);
//   3. each accepted step is compared with Newton's step in rho (for the components off the
//      boundary, a negative rho taken as a tenth of the last): near the boundary D is nearly
//      quadratic in rho but not in theta, where a step in theta closes only about a third of
//      the distance; and components that fall by more than a fifth below 0.1 are tried at the
//      boundary, together and then one at a time, kept where D is no higher and rises off the
//      boundary along each of them;
//   4. a component at the boundary along which D falls (d D / d rho_W < 0, measurably: by
//      more than D's rounding at the minimum of its quadratic) is moved off it, to that
//      minimum (at most 4 times a component);
//   5. converged when the Hessian is positive (semi)definite (eigenvalues above -1e-11 (|D|
//      + nu), the size of rounding in a curvature) and Newton's step is below 1e-12 times
//      max(1, |theta_W|) in every component or its decrease of D below 1e-8 of D's rounding
//      (64 epsilon (|D| + nu)); where no step lowers D measurably, at a saddle the search goes
//      along the most negative curvature, elsewhere it has converged in rounding (unless a
//      component at the boundary should leave it);
//   6. a line search that fails otherwise falls back, once, to three sweeps of Brent's minimum
//      (boost::math::tools::brent_find_minima, 32 bits) along each theta_W in
//      [0, max(4 theta_W, 1)], after which Newton resumes;
//   7. at most 200 Newton steps ("not converged" beyond); a theta_W beyond 2^22 (s2_e below
//      2^-44 of s2_W) means the residual variance vanishes;
//   8. a theta_W below 1e-6 whose boundary value is no worse in rounding is set to 0 (Newton
//      converges to the boundary at a cubic rate, so a boundary estimate ends far below that).
// On the benchmark's 10^6 subjects (design_mixed_bench.cpp) it takes 4 Newton steps.
#pragma once

#include "analysis/cancellation.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/mixed/design_patterns.h"

#include <optional>
#include <vector>

namespace rmanova::mixed {

/// A term's classes over a pattern's cells: cells agreeing on the term's factors share one.
struct TermClasses {
    std::vector<std::int32_t> classOf;
    std::int32_t classes = 0;
};

class DesignReml {
public:
    /// The model of `sums` for within factors of `withinLevels` levels, with a random
    /// intercept for each of `randomTerms` (within terms, none of them the full set).
    DesignReml(const DesignPatternSums &sums, std::vector<std::int32_t> withinLevels,
               std::vector<design::Term> randomTerms);

    int terms() const { return static_cast<int>(terms_.size()); }
    const std::vector<design::Term> &randomTerms() const { return terms_; }
    const std::vector<std::int32_t> &withinLevels() const { return levels_; }
    /// p: the cells with a value.
    std::int64_t fixedEffects() const { return fixed_; }
    /// nu = N - p.
    long double residualDf() const { return residualDf_; }
    const DesignPatternSums &sums() const { return sums_; }
    /// The classes of term `t` (random terms first, then t = terms(): the full set, each cell
    /// its own class) over pattern `p`'s cells.
    const TermClasses &classes(std::size_t p, int t) const {
        return classes_[p][static_cast<std::size_t>(t)];
    }

    struct Point {
        std::vector<long double> rho;
        long double deviance = 0;             ///< -2 logLik_R, profiled, in the scaled units
        long double residual = 0;             ///< r2
        std::vector<MixedMatrix> inverse;     ///< per pattern, M_P
        std::vector<MixedMatrix> information; ///< per group, A_c^-1
        std::vector<MixedVector> beta;        ///< per group, the centred cell means (0 if empty)
        bool derivatives = false;
        MixedVector f1, r1; ///< first derivatives in rho of the log dets and of r2
        MixedMatrix f2, r2; ///< their second derivatives
        /// [term][group]: B_Wc = sum_P n_cP E M G_W M E' (the residual's, M M, last when
        /// asked for)
        std::vector<std::vector<MixedMatrix>> between;
    };

    /// The criterion and the estimates at `rho` (each >= 0); nullopt when a matrix is not
    /// positive definite in rounding or r2 <= 0.
    std::optional<Point> evaluate(const std::vector<long double> &rho) const;

    /// Adds the derivatives and B to a point of evaluate(), with `residualBlock` also the
    /// residual's B.
    void differentiate(Point &point, bool residualBlock) const;

    /// The profiled deviance alone; +infinity where it is not defined.
    long double deviance(const std::vector<long double> &theta) const;

private:
    const DesignPatternSums &sums_;
    std::vector<std::int32_t> levels_;
    std::vector<design::Term> terms_;
    std::vector<std::vector<TermClasses>> classes_; // [pattern][term], the full set last
    std::vector<std::vector<std::size_t>> slotsOf_; // [pattern]: its slots
    std::int64_t fixed_ = 0;
    long double residualDf_ = 0;
};

/// out = G X for a term's classes: row a of out is the sum of the rows of X in a's class.
void sumWithinClasses(const TermClasses &t, const MixedMatrix &x, MixedMatrix &out);

/// tr(G X) = the sum of X(a, b) over the pairs of cells in one class.
long double traceWithinClasses(const TermClasses &t, const MixedMatrix &x);

struct RemlEstimate {
    std::vector<long double> theta;         ///< each >= 0; 0 at the boundary
    std::optional<DesignReml::Point> point; ///< at the estimate, with derivatives
    int iterations = 0;                     ///< Newton steps
    const Word *reason = nullptr;           ///< why there is no estimate
};

/// The moment estimates of theta from the complete subjects' error strata (see above), 0 for a
/// component whose estimate is not positive; nullopt without complete subjects in more than
/// their groups' number or without a positive residual mean square.
std::optional<std::vector<long double>> momentStart(const DesignReml &reml);

/// The REML estimate from `start` (each >= 0, one per random term; else
/// std::invalid_argument). Throws Cancelled when `cancelled` answers true (asked at every step).
RemlEstimate estimateComponents(const DesignReml &reml, std::vector<long double> start,
                                const CancelCheck &cancelled = {});

} // namespace rmanova::mixed
