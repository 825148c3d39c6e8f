/*
 * Tests linear hypotheses on the condition means of a fitted mixed model, with a Wald F,
 * Satterthwaite degrees of freedom and the Kenward-Roger F. adjustDesignCovariance and
 * satterthwaiteCovariance depend on the fit alone, so their results can serve many hypotheses.
 * designHypothesis builds the contrasts, applyHypothesis and sandwich carry vectors and
 * covariances over to them, and testHypothesis combines it all. Covariances are held as one block
 * per group, and the variance parameters are ordered with the random terms first and the residual
 * last throughout.
 */
#include "statistics/mixed/design_inference.h"

#include "statistics/mixed/kenward_roger.h"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include <cmath>
#include <limits>

namespace rmanova::mixed {
namespace {

// lmerTest's tolerances: Hessian eigenvalues at or below this are dropped; eigenvalues of
// L Phi L' at or below sqrt(double epsilon) of the largest are taken as 0; nu that agree to
// this are averaged. pbkrtest inverts the information of the variance parameters when its
// eigenvalues are all beyond kSingularInformation (here relative to the largest), and takes its
// pseudo-inverse (MASS::ginv's tolerance) otherwise.
constexpr long double kHessianTolerance = 1e-8L;
const long double kRankTolerance = std::sqrt(std::numeric_limits<double>::epsilon());
constexpr long double kSameNu = 1e-8L;
constexpr long double kSingularInformation = 1e-10L;

// Sums elementwise products, which avoids forming A B just to read its diagonal.
long double traceOfProduct(const MixedMatrix &a, const MixedMatrix &b) {
    return a.cwiseProduct(b.transpose()).sum(); // tr(A B)
}

MixedMatrix symmetric(const MixedMatrix &m) { return (m + m.transpose()) / 2; }

// Lets the matrices shared by a pattern be computed once and then handed to the groups in which it
// occurs.
std::vector<std::vector<std::size_t>> slotsByPattern(const DesignPatternSums &sums) {
    std::vector<std::vector<std::size_t>> out(sums.patterns.size());
    for (std::size_t s = 0; s < sums.slots.size(); ++s) {
        out[static_cast<std::size_t>(sums.slots[s].pattern)].push_back(s);
    }
    return out;
}

// block(cells, cells) += weight x
void addAt(MixedMatrix &block, const std::vector<std::int32_t> &cells, long double weight,
           const MixedMatrix &x) {
    const auto q = static_cast<Eigen::Index>(cells.size());
    for (Eigen::Index b = 0; b < q; ++b) {
        for (Eigen::Index a = 0; a < q; ++a) {
            block(cells[static_cast<std::size_t>(a)], cells[static_cast<std::size_t>(b)]) +=
                weight * x(a, b);
        }
    }
}

// G_r M for every parameter of the pattern: the random terms' class sums, then M itself.
void termProducts(const DesignReml &reml, std::size_t p, const MixedMatrix &m,
                  std::vector<MixedMatrix> &gm) {
    const int r = reml.terms();
    gm.resize(static_cast<std::size_t>(r + 1));
    for (int t = 0; t < r; ++t) {
        sumWithinClasses(reml.classes(p, t), m, gm[static_cast<std::size_t>(t)]);
    }
    // The residual's G is the identity, so its product is M itself; it takes the last index, as in
    // w and spread.
    gm[static_cast<std::size_t>(r)] = m;
}

// tr(F G_s): G_s a random term's, or I for the residual.
long double traceWith(const DesignReml &reml, std::size_t p, int s, const MixedMatrix &f) {
    return s < reml.terms() ? traceWithinClasses(reml.classes(p, s), f) : f.trace();
}

// 2 times the inverse of the information, or of its pseudo-inverse when it is near singular.
std::optional<MixedMatrix> doubledInverse(const MixedMatrix &information) {
    const Eigen::SelfAdjointEigenSolver<MixedMatrix> eigen(information);
    if (eigen.info() != Eigen::Success) {
        return std::nullopt;
    }
    const MixedVector values = eigen.eigenvalues();
    // Absolute values are used since the information may have negative eigenvalues. The negated
    // test below also turns away NaN.
    const long double largest = values.cwiseAbs().maxCoeff();
    if (!(largest > 0) || !std::isfinite(largest)) {
        return std::nullopt;
    }
    // A smallest-to-largest ratio of 1e-9 still counts as regular and keeps all directions,
    // although it is below kRankTolerance. At 1e-11 the matrix is near singular, and the
    // directions at or below kRankTolerance are left out.
    const bool regular = values.cwiseAbs().minCoeff() > kSingularInformation * largest;
    MixedMatrix out = MixedMatrix::Zero(information.rows(), information.cols());
    for (Eigen::Index e = 0; e < values.size(); ++e) {
        if (regular || std::fabs(values(e)) > kRankTolerance * largest) {
            const auto v = eigen.eigenvectors().col(e);
            out += (2 / values(e)) * v * v.transpose();
        }
    }
    return out;
}

// lmerTest's combination of the nu of the hypothesis's directions (largest eigenvalue first).
std::optional<long double> combinedDf(const std::vector<long double> &nu) {
    if (nu.empty()) {
        return std::nullopt;
    }
    if (nu.size() == 1) {
        return nu[0];
    }
    bool same = true;
    long double sum = 0;
    for (std::size_t m = 0; m < nu.size(); ++m) {
        // Compares neighbours only, so a slow drift along many nu still counts as the same.
        same = same && (m == 0 || std::fabs(nu[m] - nu[m - 1]) < kSameNu);
        sum += nu[m];
    }
    const auto q = static_cast<long double>(nu.size());
    if (same) {
        return sum / q;
    }
    long double e = 0;
    for (const long double v : nu) {
        // An F distribution has no finite mean at 2 or fewer denominator degrees of freedom, so
        // the matching of means below cannot be used.
        if (v <= 2) {
            return 2.0L;
        }
        e += v / (v - 2);
    }
    // Each term v / (v - 2) exceeds 1, so e > q. For nu of 4 and 6, e = 2 + 1.5 = 3.5 and the
    // result is 7 / 1.5, about 4.67. For large, nearly equal nu the difference e - q loses digits,
    // which the plain average above avoids.
    return 2 * e / (e - q);
}

// The index of b runs fastest, which matches cells numbered with the last factor fastest when
// factorRows multiplies in factor order.
MixedMatrix kronecker(const MixedMatrix &a, const MixedMatrix &b) {
    MixedMatrix out(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        for (Eigen::Index j = 0; j < a.cols(); ++j) {
            out.block(i * b.rows(), j * b.cols(), b.rows(), b.cols()) = a(i, j) * b;
        }
    }
    return out;
}

// A factor in the term gives its l - 1 differences from the first level, any other factor an equal
// average. For levels {2, 3} and the first factor alone, the one row is -1/3 three times, then 1/3
// three times. The product of the factors' row counts is the rank.
MixedMatrix factorRows(const std::vector<std::int32_t> &levels, design::Term term) {
    MixedMatrix out = MixedMatrix::Ones(1, 1);
    for (std::size_t f = 0; f < levels.size(); ++f) {
        const Eigen::Index l = levels[f];
        MixedMatrix rows;
        if (term & (design::Term{1} << f)) {
            rows = MixedMatrix::Zero(l - 1, l);
            rows.col(0).setConstant(-1);
            rows.rightCols(l - 1).setIdentity();
        } else {
            rows = MixedMatrix::Constant(1, l, 1 / static_cast<long double>(l));
        }
        out = kronecker(out, rows);
    }
    return out;
}

} // namespace

// Kenward-Roger's adjustment in two passes over the patterns: the first gathers the information of
// the variance parameters, whose doubled inverse is W, and the second needs W to build U. Returns
// nullopt when doubledInverse cannot decompose the information or finds it zero or not finite.
std::optional<DesignAdjustment> adjustDesignCovariance(const DesignFit &fit) {
    const DesignReml &reml = fit.reml;
    const DesignPatternSums &sums = reml.sums();
    const DesignReml::Point &point = fit.point;
    const int r = reml.terms();
    const auto params = static_cast<std::size_t>(r + 1);
    const auto g = static_cast<std::size_t>(sums.groups);
    const auto k = static_cast<Eigen::Index>(sums.conditions);
    const long double s2 = fit.variance;
    const long double s4 = s2 * s2;
    const long double s6 = s4 * s2;
    const auto slotsOf = slotsByPattern(sums);

    std::vector<std::vector<MixedMatrix>> pm(params, std::vector<MixedMatrix>(g));
    for (std::size_t t = 0; t < params; ++t) {
        for (std::size_t c = 0; c < g; ++c) {
            // The point's matrices are free of the residual variance: M stands for s2 Sigma^-1.
            // Two factors of M therefore bring s4 here, and the three in Q bring s6 below.
            pm[t][c] = -point.between[t][c] / s4;
        }
    }
    const auto size = static_cast<Eigen::Index>(params);
    MixedMatrix information = MixedMatrix::Zero(size, size);
    std::vector<MixedMatrix> gm, f(params), pf(params);
    for (std::size_t p = 0; p < sums.patterns.size(); ++p) {
        const ObservedPattern &pattern = sums.patterns[p];
        const auto q = static_cast<Eigen::Index>(pattern.cells.size());
        const MixedMatrix &m = point.inverse[p];
        MixedMatrix psi = MixedMatrix::Zero(q, q); // sum_c n_cP Phi_c[P, P]
        for (const std::size_t s : slotsOf[p]) {
            const PatternSlot &slot = sums.slots[s];
            const MixedMatrix &phi = fit.phi[static_cast<std::size_t>(slot.group)];
            for (Eigen::Index b = 0; b < q; ++b) {
                for (Eigen::Index a = 0; a < q; ++a) {
                    // Summing Phi over the pattern's groups first, weighted by subjects, lets one
                    // trace per pair of parameters cover all of them.
                    psi(a, b) += slot.subjects * phi(pattern.cells[static_cast<std::size_t>(a)],
                                                     pattern.cells[static_cast<std::size_t>(b)]);
                }
            }
        }
        termProducts(reml, p, m, gm);
        for (std::size_t t = 0; t < params; ++t) {
            // gm[t] holds G_t M, so f[t] is M G_t M. Both traces below are built from it without
            // forming Q_tu.
            f[t].noalias() = m * gm[t];
            pf[t].noalias() = psi * f[t];
        }
        for (int t = 0; t <= r; ++t) {
            const auto ts = static_cast<std::size_t>(t);
            for (int u = 0; u <= t; ++u) {
                const auto us = static_cast<std::size_t>(u);
                // tr(Sigma^-1 G_t Sigma^-1 G_u) and -2 tr(Phi Q_tu), Q_tu's pattern part
                // M G_t M G_u M = F_t (G_u M)
                information(t, u) += pattern.subjects * traceWith(reml, p, u, f[ts]) / s4 -
                                     2 * traceOfProduct(pf[ts], gm[us]) / s6;
            }
        }
    }
    // The remaining term, tr(Phi P_t Phi P_u), is quadratic in P, which is already summed over a
    // group's patterns; it must be added per group and not inside the pattern loop.
    for (std::size_t c = 0; c < g; ++c) {
        std::vector<MixedMatrix> turned(params);
        for (std::size_t t = 0; t < params; ++t) {
            turned[t].noalias() = fit.phi[c] * pm[t][c];
        }
        for (std::size_t t = 0; t < params; ++t) {
            for (std::size_t u = 0; u <= t; ++u) {
                information(static_cast<Eigen::Index>(t), static_cast<Eigen::Index>(u)) +=
                    traceOfProduct(turned[t], turned[u]);
            }
        }
    }
    // Only u <= t was filled so far; the mirror has to wait until both the pattern and the group
    // parts are in.
    for (Eigen::Index t = 0; t < size; ++t) {
        for (Eigen::Index u = 0; u < t; ++u) {
            information(u, t) = information(t, u);
        }
    }
    const auto w = doubledInverse(information);
    if (!w) {
        return std::nullopt;
    }

    // U = sum_rs W_rs (Q_rs - P_r Phi P_s), per group
    std::vector<MixedMatrix> u(g, MixedMatrix::Zero(k, k));
    // gm and f were overwritten pattern by pattern in the first pass, so they are computed again
    // here.
    for (std::size_t p = 0; p < sums.patterns.size(); ++p) {
        const ObservedPattern &pattern = sums.patterns[p];
        const auto q = static_cast<Eigen::Index>(pattern.cells.size());
        const MixedMatrix &m = point.inverse[p];
        termProducts(reml, p, m, gm);
        // z becomes the sum over t of F_t times the W-weighted sum of G_s M. Weighting first takes
        // one matrix product per t instead of one per pair (t, s).
        MixedMatrix z = MixedMatrix::Zero(q, q);
        for (std::size_t t = 0; t < params; ++t) {
            MixedMatrix weighted = MixedMatrix::Zero(q, q);
            for (std::size_t s = 0; s < params; ++s) {
                weighted +=
                    (*w)(static_cast<Eigen::Index>(t), static_cast<Eigen::Index>(s)) * gm[s];
            }
            f[t].noalias() = m * gm[t];
            z.noalias() += f[t] * weighted;
        }
        for (const std::size_t s : slotsOf[p]) {
            const PatternSlot &slot = sums.slots[s];
            // pattern.cells places the small matrix at the observed conditions; the rows and
            // columns of the others get nothing from this pattern.
            addAt(u[static_cast<std::size_t>(slot.group)], pattern.cells, slot.subjects / s6, z);
        }
    }
    DesignAdjustment out;
    out.w = *w;
    out.adjusted.resize(g);
    out.spread.assign(params, std::vector<MixedMatrix>(g));
    for (std::size_t c = 0; c < g; ++c) {
        const MixedMatrix &phi = fit.phi[c];
        for (std::size_t t = 0; t < params; ++t) {
            MixedMatrix weighted = MixedMatrix::Zero(k, k);
            for (std::size_t s = 0; s < params; ++s) {
                weighted +=
                    (*w)(static_cast<Eigen::Index>(t), static_cast<Eigen::Index>(s)) * pm[s][c];
            }
            // Completes U with the P_t Phi P_s part, again with the sum over s taken before the
            // product.
            u[c].noalias() -= pm[t][c] * (phi * weighted);
            // Phi P_t Phi is kept because testHypothesis needs it for the Kenward-Roger traces of
            // every hypothesis.
            out.spread[t][c] = symmetric(phi * pm[t][c] * phi);
        }
        // U is symmetric in exact arithmetic; averaging with the transpose removes the rounding
        // that would otherwise reach the Cholesky factorisation in testHypothesis.
        out.adjusted[c] = symmetric(phi + 2 * phi * symmetric(u[c]) * phi);
    }
    return out;
}

// Covariance of the theta and, last, the log of the residual standard deviation, as twice the
// inverse Hessian of the deviance. testHypothesis must form its gradient in the same parameters
// and order.
MixedMatrix satterthwaiteCovariance(const DesignFit &fit) {
    const DesignReml::Point &p = fit.point;
    const auto r = static_cast<Eigen::Index>(fit.theta.size());
    const long double nu = fit.reml.residualDf();
    const long double r2 = p.residual;
    MixedMatrix h = MixedMatrix::Zero(r + 1, r + 1);
    for (Eigen::Index t = 0; t < r; ++t) {
        const long double a = fit.theta[static_cast<std::size_t>(t)];
        const long double first = p.f1(t) + nu * p.r1(t) / r2;
        for (Eigen::Index u = 0; u < r; ++u) {
            h(t, u) = 4 * a * fit.theta[static_cast<std::size_t>(u)] *
                      (p.f2(t, u) + nu * p.r2(t, u) / r2);
        }
        // The chain rule from squared theta to theta leaves this extra diagonal term. For a theta
        // of 0 it is all that remains of the row, since the other entries carry theta as a factor.
        h(t, t) += 2 * first;
        h(t, r) = h(r, t) = -4 * a * nu * p.r1(t) / r2;
    }
    h(r, r) = 4 * nu;
    const Eigen::SelfAdjointEigenSolver<MixedMatrix> eigen(h);
    MixedMatrix out = MixedMatrix::Zero(r + 1, r + 1);
    if (eigen.info() != Eigen::Success) {
        // With this zero matrix the quotient for nu in testHypothesis is not finite, so
        // satterthwaiteDf stays empty there.
        return out;
    }
    for (Eigen::Index e = 0; e <= r; ++e) {
        const long double value = eigen.eigenvalues()(e);
        // The tolerance is absolute, so negative eigenvalues are dropped along with the tiny ones.
        if (value > kHessianTolerance) {
            const auto v = eigen.eigenvectors().col(e);
            out += (2 / value) * v * v.transpose();
        }
    }
    return out;
}

DesignHypothesis designHypothesis(const std::vector<std::int32_t> &betweenLevels,
                                  design::Term between,
                                  const std::vector<std::int32_t> &withinLevels,
                                  design::Term within) {
    return {factorRows(betweenLevels, between), factorRows(withinLevels, within)};
}

// Computes L diag(blocks) L' for L = between x within (Kronecker) without building L: block (i, j)
// is the sum over groups of b_ic b_jc times within B_c within'. The blocks must come in the order
// of the columns of h.between.
MixedMatrix sandwich(const DesignHypothesis &h, const std::vector<MixedMatrix> &blocks) {
    const Eigen::Index qb = h.between.rows();
    const Eigen::Index qw = h.within.rows();
    MixedMatrix out = MixedMatrix::Zero(qb * qw, qb * qw);
    for (std::size_t c = 0; c < blocks.size(); ++c) {
        const auto cc = static_cast<Eigen::Index>(c);
        const MixedMatrix y = h.within * blocks[c] * h.within.transpose();
        for (Eigen::Index i = 0; i < qb; ++i) {
            const long double wi = h.between(i, cc);
            // Differences from the first group contain many zeros: with three groups, rows (-1, 1,
            // 0) and (-1, 0, 1), the second group adds to block (0, 0) alone.
            if (wi == 0) {
                continue;
            }
            for (Eigen::Index j = 0; j < qb; ++j) {
                const long double wj = h.between(j, cc);
                if (wj != 0) {
                    out.block(i * qw, j * qw, qw, qw) += (wi * wj) * y;
                }
            }
        }
    }
    return symmetric(out);
}

// Orders its rows as sandwich does, the between row outside and the within row inside. The two
// must agree, since testHypothesis solves one against the other.
MixedVector applyHypothesis(const DesignHypothesis &h, const std::vector<MixedVector> &x) {
    const Eigen::Index qb = h.between.rows();
    const Eigen::Index qw = h.within.rows();
    MixedVector out = MixedVector::Zero(qb * qw);
    for (std::size_t c = 0; c < x.size(); ++c) {
        const MixedVector v = h.within * x[c];
        for (Eigen::Index i = 0; i < qb; ++i) {
            out.segment(i * qw, qw) += h.between(i, static_cast<Eigen::Index>(c)) * v;
        }
    }
    return out;
}

// The estimate has to be in the row order of applyHypothesis. The results are filled
// independently, so one may be missing while others are there; if L Phi L' is not positive
// definite, all stay empty.
HypothesisTest testHypothesis(const DesignFit &fit, const std::optional<DesignAdjustment> &kr,
                              const MixedMatrix &covariance, const DesignHypothesis &h,
                              const MixedVector &estimate) {
    HypothesisTest out;
    const auto q = static_cast<long double>(h.rank());
    const MixedMatrix omega = sandwich(h, fit.phi);
    const Eigen::LLT<MixedMatrix> llt(omega);
    if (llt.info() != Eigen::Success) {
        return out;
    }
    // With Omega = C C', the squared length of C^-1 x is x' Omega^-1 x. An estimate of 3 with
    // variance 4 gives 1.5 squared, 2.25.
    const long double wald = llt.matrixL().solve(estimate).squaredNorm() / q;
    if (std::isfinite(wald)) {
        out.wald = wald;
    }

    // Satterthwaite: the directions of L Phi L', the largest first
    const int r = fit.reml.terms();
    std::vector<MixedMatrix> turned;
    for (const std::vector<MixedMatrix> &blocks : fit.turned) {
        turned.push_back(sandwich(h, blocks));
    }
    const Eigen::SelfAdjointEigenSolver<MixedMatrix> eigen(omega);
    if (eigen.info() == Eigen::Success) {
        const Eigen::Index rows = omega.rows();
        const long double largest = eigen.eigenvalues()(rows - 1);
        std::vector<long double> nu;
        bool failed = false;
        // Eigen returns the eigenvalues in ascending order, so the loop runs backwards, and the
        // first one too small ends it because the rest are no larger.
        for (Eigen::Index m = rows - 1; m >= 0 && !failed; --m) {
            const long double d = eigen.eigenvalues()(m);
            if (!(d > kRankTolerance * largest)) {
                break;
            }
            const auto v = eigen.eigenvectors().col(m);
            MixedVector gradient(r + 1);
            for (int t = 0; t < r; ++t) {
                gradient(t) = 2 * fit.theta[static_cast<std::size_t>(t)] *
                              v.dot(turned[static_cast<std::size_t>(t)] * v) / fit.variance;
            }
            // Phi is proportional to the residual variance, so its derivative in the log of the
            // standard deviation is twice itself.
            gradient(r) = 2 * d;
            // Satterthwaite's 2 d^2 / Var(d). Without random terms and with 10 residual df, the
            // Hessian is 40 and the covariance 0.05; d = 3 then has gradient 6 and variance 1.8,
            // and 18 / 1.8 returns the 10.
            const long double one = 2 * d * d / gradient.dot(covariance * gradient);
            if (!std::isfinite(one) || !(one > 0)) {
                // One unusable direction gives up the df altogether, since combining only the
                // others would describe a different hypothesis.
                failed = true;
            } else {
                nu.push_back(one);
            }
        }
        if (!failed) {
            out.satterthwaiteDf = combinedDf(nu);
        }
    }

    if (kr) {
        std::vector<MixedMatrix> solved;
        for (const auto &spread : kr->spread) {
            // The traces use the unadjusted L Phi L', factorised above; only the F statistic
            // further down uses the adjusted covariance.
            solved.push_back(llt.solve(sandwich(h, spread)));
        }
        long double a1 = 0;
        long double a2 = 0;
        for (std::size_t t = 0; t < solved.size(); ++t) {
            for (std::size_t s = 0; s < solved.size(); ++s) {
                const long double w =
                    kr->w(static_cast<Eigen::Index>(t), static_cast<Eigen::Index>(s));
                // a1 takes the product of the two traces and a2 the trace of the product. For a
                // hypothesis of one row they are equal.
                a1 += w * solved[t].trace() * solved[s].trace();
                a2 += w * traceOfProduct(solved[t], solved[s]);
            }
        }
        const auto df = kenwardRogerFromTraces(a1, a2, q);
        const Eigen::LLT<MixedMatrix> adjusted(sandwich(h, kr->adjusted));
        if (df && adjusted.info() == Eigen::Success) {
            const long double f = df->scale * adjusted.matrixL().solve(estimate).squaredNorm() / q;
            // F and its df are set together, so a caller finds both or neither.
            if (std::isfinite(f)) {
                out.kenwardRogerF = f;
                out.kenwardRogerDf = df->df;
            }
        }
    }
    return out;
}

} // namespace rmanova::mixed
