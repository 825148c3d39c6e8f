/*
 * Fits the variance components of a mixed model by REML: it looks for the ratios rho_W of the
 * random terms' variances to the residual variance, as theta_W = sqrt(rho_W), that minimise the
 * deviance. The constructor sorts each pattern's cells into classes per term; evaluate builds
 * covariances, cell means and deviance at one rho, and differentiate then adds first and second
 * derivatives to that same Point, so it has to come second. momentStart derives a start from the
 * complete subjects, and estimateComponents runs a guarded Newton iteration from the start it is
 * given, with Brent's method as the fallback. The residual variance is no search variable: it is
 * profiled out as the Point's residual over the degrees of freedom. An evaluation that cannot be
 * made comes back empty, which the search reads as an infinite deviance or ends with a reason.
 */
#include "statistics/mixed/design_reml.h"

#include "statistics/mixed/design_mixed_texts.h"
#include "statistics/values/reasons.h"

#include <boost/math/tools/minima.hpp>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace rmanova::mixed {
namespace {

constexpr int kMaxNewtonSteps = 200;
constexpr int kMaxHalvings = 60;
constexpr int kBrentSweeps = 3;
// Near a minimum the criterion is quadratic, so its values fix the position to only about half the
// digits; asking Brent's method for more bits would spend evaluations on noise.
constexpr int kBrentBits = std::numeric_limits<long double>::digits / 2;
// Measured on the largest component of the step relative to max(1, |theta|), as are kNearStep and
// kLongestStep: absolute for small theta, relative for large.
constexpr long double kStepTolerance = 1e-12L;
constexpr long double kNearStep = 1e-6L;
// A fraction of tieOf: a predicted decrease this far below the rounding of the deviance cannot
// show in its values, so the search may stop.
constexpr long double kFlatDecrease = 1e-8L;
constexpr long double kCurvatureNoise = 1e-11L;
constexpr long double kLongestStep = 8;
constexpr long double kArmijo = 1e-4L;
// Relative to the largest eigenvalue in magnitude: it bounds how far the step can run along a
// nearly flat direction.
constexpr long double kEigenFloor = 1e-8L;
// At this bound rho is 2^44, about 1.8e13 times the residual variance; beyond it the search gives
// up and reports a zero residual variance.
constexpr long double kLargestTheta = 4194304.0L; // 2^22
constexpr long double kBoundaryTheta = 1e-6L;
// A component released from 0 starts at least here, since at a theta of exactly 0 its gradient
// vanishes and it would stay.
constexpr long double kSmallestRelease = 1e-3L;
constexpr long double kHeadingTheta = 0.1L;
constexpr long double kHeadingRatio = 0.8L;
// Counted per component over the whole search, so that a component cannot alternate endlessly
// between being set to 0 and being released.
constexpr int kMaxReleases = 4;

long double traceOfProduct(const MixedMatrix &a, const MixedMatrix &b) {
    // Summing the products of entries takes O(n^2), where forming A B for its diagonal would take
    // O(n^3). A is m x n and B has to be n x m.
    return a.cwiseProduct(b.transpose()).sum(); // tr(A B)
}

long double logDeterminant(const Eigen::LLT<MixedMatrix> &llt) {
    long double out = 0;
    for (Eigen::Index j = 0; j < llt.matrixLLT().rows(); ++j) {
        // With V = L L', log|V| is twice the sum of the logs of L's diagonal. Adding logs avoids
        // the overflow or underflow that the product of the diagonal could meet.
        out += 2 * std::log(llt.matrixLLT()(j, j));
    }
    return out;
}

MixedMatrix inverseOf(const Eigen::LLT<MixedMatrix> &llt, Eigen::Index size) {
    MixedMatrix out = llt.solve(MixedMatrix::Identity(size, size));
    // The solve leaves the two triangles different by rounding. Averaging them makes the result
    // exactly symmetric, which differentiate relies on when it reads one triangle of the
    // information and mirrors what it builds.
    return (out + out.transpose()) / 2;
}

// The rounding of the deviance: criteria this close are equal.
long double tieOf(long double deviance, long double nu) {
    // Scaled by nu as well as the deviance, because the deviance can be near 0 while the terms
    // that cancel in it are large.
    return 64 * std::numeric_limits<long double>::epsilon() * (std::fabs(deviance) + nu);
}

std::vector<long double> squares(const std::vector<long double> &theta) {
    std::vector<long double> rho(theta.size());
    for (std::size_t t = 0; t < theta.size(); ++t) {
        rho[t] = theta[t] * theta[t];
    }
    return rho;
}

// The gradient and Hessian of D(theta) = D(rho = theta^2), profiled over s2_e.
struct ThetaDerivatives {
    MixedVector gradient;
    MixedMatrix hessian;
};

// Chain rule from rho to theta = sqrt(rho). Profiling s2_e turns the residual r2 into nu log(r2),
// whose first derivative is nu r1 / r2 and whose second is nu (r2'' / r2 - r1 r1' / r2^2); these
// join f1 and f2, the derivatives of the log determinants. The Point must have been through
// differentiate.
ThetaDerivatives inTheta(const DesignReml::Point &p, const std::vector<long double> &theta,
                         long double nu) {
    const auto r = static_cast<Eigen::Index>(theta.size());
    const long double r2 = p.residual;
    MixedVector first(r);
    MixedMatrix second(r, r);
    for (Eigen::Index t = 0; t < r; ++t) {
        first(t) = p.f1(t) + nu * p.r1(t) / r2;
        for (Eigen::Index u = 0; u < r; ++u) {
            second(t, u) = p.f2(t, u) + nu * (p.r2(t, u) / r2 - p.r1(t) * p.r1(u) / (r2 * r2));
        }
    }
    ThetaDerivatives out{MixedVector(r), MixedMatrix(r, r)};
    for (Eigen::Index t = 0; t < r; ++t) {
        const long double a = theta[static_cast<std::size_t>(t)];
        // With theta = 0.5, dD/drho = 3 and d2D/drho2 = 10, the gradient is 2 * 0.5 * 3 = 3 and
        // the diagonal of the Hessian 4 * 0.25 * 10 + 2 * 3 = 16.
        out.gradient(t) = 2 * a * first(t);
        for (Eigen::Index u = 0; u < r; ++u) {
            out.hessian(t, u) = 4 * a * theta[static_cast<std::size_t>(u)] * second(t, u);
        }
        // This is what remains at theta = 0, where the gradient and the off-diagonal entries
        // vanish: the diagonal is then 2 dD/drho, and its sign tells whether the criterion falls
        // when the component leaves the boundary.
        out.hessian(t, t) += 2 * first(t);
    }
    return out;
}

// What rounding leaves of a curvature of the criterion (whose terms are of the size of |D| + nu):
// a Hessian's entries and eigenvalues below this in magnitude are taken as 0.
long double noiseOf(long double deviance, long double nu) {
    return kCurvatureNoise * (std::fabs(deviance) + nu);
}

// d2 D / d rho_t^2, profiled over s2_e.
long double rhoCurvature(const DesignReml::Point &p, long double nu, Eigen::Index t) {
    const long double r2 = p.residual;
    return p.f2(t, t) + nu * (p.r2(t, t) / r2 - p.r1(t) * p.r1(t) / (r2 * r2));
}

} // namespace

// Computes G_W X, where G_W is 1 for two cells of one class and 0 otherwise, without forming G_W:
// each column is summed per class, and every row receives its class's sum. That costs O(q) a
// column instead of O(q^2). x needs one row per entry of classOf.
void sumWithinClasses(const TermClasses &t, const MixedMatrix &x, MixedMatrix &out) {
    const Eigen::Index q = x.rows();
    out.resize(q, x.cols());
    std::vector<long double> sum(static_cast<std::size_t>(t.classes));
    for (Eigen::Index b = 0; b < x.cols(); ++b) {
        std::fill(sum.begin(), sum.end(), 0.0L);
        for (Eigen::Index a = 0; a < q; ++a) {
            sum[static_cast<std::size_t>(t.classOf[static_cast<std::size_t>(a)])] += x(a, b);
        }
        for (Eigen::Index a = 0; a < q; ++a) {
            out(a, b) = sum[static_cast<std::size_t>(t.classOf[static_cast<std::size_t>(a)])];
        }
    }
}

// Gives tr(G_W X) as the sum of the entries of X whose row and column share a class; x has to be
// square, with one row per entry of classOf.
long double traceWithinClasses(const TermClasses &t, const MixedMatrix &x) {
    long double out = 0;
    const Eigen::Index q = x.rows();
    for (Eigen::Index b = 0; b < q; ++b) {
        const std::int32_t mine = t.classOf[static_cast<std::size_t>(b)];
        for (Eigen::Index a = 0; a < q; ++a) {
            if (t.classOf[static_cast<std::size_t>(a)] == mine) {
                out += x(a, b);
            }
        }
    }
    return out;
}

DesignReml::DesignReml(const DesignPatternSums &sums, std::vector<std::int32_t> withinLevels,
                       std::vector<design::Term> randomTerms)
    : sums_(sums), levels_(std::move(withinLevels)), terms_(std::move(randomTerms)) {
    const std::size_t m = levels_.size();
    std::vector<std::int32_t> strides(m, 1);
    std::int32_t size = 1;
    // Conditions are numbered with the last factor running fastest. Levels {2, 3} give strides {3,
    // 1} and size 6, so cell 4 has level 4 / 3 % 2 = 1 of the first factor and 4 % 3 = 1 of the
    // second.
    for (std::size_t f = m; f-- > 0;) {
        strides[f] = size;
        size *= levels_[f];
    }
    std::vector<design::Term> all = terms_;
    // The term of all within factors goes last, after the random terms. It puts each cell in a
    // class of its own, so its G_W is the identity, the shape of the residual's covariance.
    all.push_back((design::Term{1} << m) - 1);
    std::vector<std::int32_t> seen;
    for (const ObservedPattern &p : sums_.patterns) {
        std::vector<TermClasses> classes;
        for (const design::Term term : all) {
            TermClasses t;
            // Maps a key to its class within this pattern and term only, hence the reset. A key
            // stays below `size`, since it is a mixed-radix number over a subset of the factors.
            seen.assign(static_cast<std::size_t>(size), -1);
            for (const std::int32_t cell : p.cells) {
                std::int32_t key = 0;
                for (std::size_t f = 0; f < m; ++f) {
                    if (term & (design::Term{1} << f)) {
                        // Only the levels of the term's own factors enter the key. With levels {2,
                        // 3} and the first factor alone, cells 0 to 2 get key 0 and cells 3 to 5
                        // key 1; the empty term gives key 0 throughout, one class for the whole
                        // subject.
                        key = key * levels_[f] + (cell / strides[f]) % levels_[f];
                    }
                }
                std::int32_t &id = seen[static_cast<std::size_t>(key)];
                if (id < 0) {
                    // Classes are numbered in the order met, so a pattern that misses some levels
                    // still has ids 0 to classes - 1 without gaps, and they can index columns
                    // directly. The pattern {3, 5} has only key 1 in that example, which becomes
                    // class 0.
                    id = t.classes++;
                }
                t.classOf.push_back(id);
            }
            classes.push_back(std::move(t));
        }
        classes_.push_back(std::move(classes));
    }
    slotsOf_.resize(sums_.patterns.size());
    for (std::size_t s = 0; s < sums_.slots.size(); ++s) {
        slotsOf_[static_cast<std::size_t>(sums_.slots[s].pattern)].push_back(s);
    }
    for (const std::int64_t n : sums_.counts) {
        // A cell without values has no mean to estimate and costs no degree of freedom. Two groups
        // by three conditions, all filled, with 30 values leave 30 - 6 = 24.
        fixed_ += n > 0 ? 1 : 0;
    }
    residualDf_ = static_cast<long double>(sums_.observed - fixed_);
}

// Everything is in units of the residual variance: V_P = I + sum_W rho_W G_W for each pattern.
// Returns nothing when a Cholesky factorisation fails, the residual is not positive and finite, or
// the deviance is not finite, so a Point that does come back has a finite deviance. The
// derivatives are left to differentiate.
std::optional<DesignReml::Point> DesignReml::evaluate(const std::vector<long double> &rho) const {
    const int r = terms();
    const auto k = static_cast<Eigen::Index>(sums_.conditions);
    const auto g = static_cast<std::size_t>(sums_.groups);
    Point pt;
    pt.rho = rho;
    pt.inverse.resize(sums_.patterns.size());
    long double logDetV = 0;
    long double quadratic = 0;
    MixedMatrix v;
    for (std::size_t p = 0; p < sums_.patterns.size(); ++p) {
        const ObservedPattern &pattern = sums_.patterns[p];
        const auto q = static_cast<Eigen::Index>(pattern.cells.size());
        // The identity is the residual's share. As long as no rho is negative, the added terms can
        // only raise the eigenvalues, so V keeps them at 1 or above; squares() ensures this for
        // the search.
        v.setIdentity(q, q);
        for (int t = 0; t < r; ++t) {
            const long double weight = rho[static_cast<std::size_t>(t)];
            if (weight == 0) {
                continue;
            }
            const std::vector<std::int32_t> &cls = classes(p, t).classOf;
            for (Eigen::Index b = 0; b < q; ++b) {
                for (Eigen::Index a = 0; a < q; ++a) {
                    if (cls[static_cast<std::size_t>(a)] == cls[static_cast<std::size_t>(b)]) {
                        v(a, b) += weight;
                    }
                }
            }
        }
        const Eigen::LLT<MixedMatrix> llt(v);
        if (llt.info() != Eigen::Success) {
            return std::nullopt;
        }
        logDetV += pattern.subjects * logDeterminant(llt);
        pt.inverse[p] = inverseOf(llt, q);
        // tr(V^-1 T) is the sum of z' V^-1 z over the pattern's subjects, z being the values
        // centred at the cell means. It is not yet the residual: the generalised least squares
        // means can differ from those centres.
        quadratic += pt.inverse[p].cwiseProduct(pattern.scatter).sum();
    }

    // Normal equations of each group's means: A_c = sum_P n_cP V_P^-1 and b_c = sum_P V_P^-1 s_cP,
    // every pattern's entries being added at the positions of its observed conditions. Groups
    // share no mean, so each is solved on its own.
    std::vector<MixedMatrix> a(g, MixedMatrix::Zero(k, k));
    std::vector<MixedVector> b(g, MixedVector::Zero(k));
    MixedVector ms;
    for (const PatternSlot &slot : sums_.slots) {
        const ObservedPattern &pattern = sums_.patterns[static_cast<std::size_t>(slot.pattern)];
        const MixedMatrix &m = pt.inverse[static_cast<std::size_t>(slot.pattern)];
        const auto q = static_cast<Eigen::Index>(pattern.cells.size());
        MixedMatrix &ac = a[static_cast<std::size_t>(slot.group)];
        MixedVector &bc = b[static_cast<std::size_t>(slot.group)];
        ms.noalias() = m * slot.sums;
        for (Eigen::Index y = 0; y < q; ++y) {
            const Eigen::Index cy = pattern.cells[static_cast<std::size_t>(y)];
            bc(cy) += ms(y);
            for (Eigen::Index x = 0; x < q; ++x) {
                ac(pattern.cells[static_cast<std::size_t>(x)], cy) += slot.subjects * m(x, y);
            }
        }
    }
    long double logDetA = 0;
    long double explained = 0;
    pt.information.resize(g);
    pt.beta.resize(g);
    for (std::size_t c = 0; c < g; ++c) {
        for (Eigen::Index j = 0; j < k; ++j) {
            if (sums_.count(static_cast<std::int32_t>(c), static_cast<std::int32_t>(j)) == 0) {
                // Its row and column are 0 otherwise, which would make the factorisation fail. A 1
                // on the diagonal adds log 1 = 0 to the determinant and, b being 0 there, gives a
                // beta of 0.
                a[c](j, j) = 1; // an empty cell: out of every sum
            }
        }
        const Eigen::LLT<MixedMatrix> llt(a[c]);
        if (llt.info() != Eigen::Success) {
            return std::nullopt;
        }
        logDetA += logDeterminant(llt);
        pt.beta[c] = llt.solve(b[c]);
        pt.information[c] = inverseOf(llt, k);
        explained += b[c].dot(pt.beta[c]);
    }
    // Least squares identity: the weighted sum of squares about the fitted means is the one about
    // the centres less b' A^-1 b. Rounding can take the difference to 0 or below when the fit
    // leaves nothing over, and its log would then be undefined.
    pt.residual = quadratic - explained;
    if (!(pt.residual > 0) || !std::isfinite(pt.residual)) {
        return std::nullopt;
    }
    const long double nu = residualDf_;
    // At s2_e = residual / nu, the part nu log(2 pi s2_e) + residual / s2_e becomes nu (log(2 pi
    // residual / nu) + 1), so s2_e drops out of the search.
    pt.deviance = logDetV + logDetA +
                  nu * (1 + std::log(2 * std::numbers::pi_v<long double> * pt.residual / nu));
    if (!std::isfinite(pt.deviance)) {
        return std::nullopt;
    }
    return pt;
}

// Fills f1 and f2, the derivatives in rho of log|V| + log|A|, and r1 and r2, those of the
// residual. Uses inverse, beta and information of the same Point, so evaluate has to have made it.
// `residualBlock` adds one more block to `between`, for the identity in place of G_W; the search
// leaves it out, and the final point has it.
void DesignReml::differentiate(Point &pt, bool residualBlock) const {
    const int r = terms();
    const auto rs = static_cast<std::size_t>(r);
    const auto k = static_cast<Eigen::Index>(sums_.conditions);
    const auto g = static_cast<std::size_t>(sums_.groups);
    pt.derivatives = true;
    pt.f1 = MixedVector::Zero(r);
    pt.r1 = MixedVector::Zero(r);
    pt.f2 = MixedMatrix::Zero(r, r);
    pt.r2 = MixedMatrix::Zero(r, r);
    // between[t][c] gathers B = sum_P n_cP M G_t M for group c, spread to all k conditions, with M
    // = V_P^-1. Since dM/drho_t = -M G_t M, this is minus the derivative of A_c.
    pt.between.assign(rs + (residualBlock ? 1 : 0),
                      std::vector<MixedMatrix>(g, MixedMatrix::Zero(k, k)));
    std::vector<std::vector<MixedVector>> gradient(
        rs, std::vector<MixedVector>(g, MixedVector::Zero(k)));
    // per term W, with E_W the q x n_W indicator of W's classes: S_W = M E_W, the class sums
    // of M's columns; then M G_W M = S_W S_W', E_U' M E_W = E_U' S_W, and every trace of the
    // derivatives is one of these small matrices (design_reml.h)
    std::vector<MixedMatrix> sm(rs), ks(rs), rsm(rs), f(rs + 1);
    std::vector<std::vector<MixedMatrix>> blocks(rs, std::vector<MixedMatrix>(rs));
    MixedMatrix kp, rp;
    MixedVector beta, residual;
    for (std::size_t p = 0; p < sums_.patterns.size(); ++p) {
        const ObservedPattern &pattern = sums_.patterns[p];
        const std::vector<std::int32_t> &cells = pattern.cells;
        const auto q = static_cast<Eigen::Index>(cells.size());
        const MixedMatrix &m = pt.inverse[p];
        // K_P = sum_c n_cP (A_c^-1)[P, P] and R_P = sum e e' = T - sum_c (s b' + b s' - n b b'),
        // their lower triangles
        kp.setZero(q, q);
        rp = pattern.scatter;
        for (const std::size_t s : slotsOf_[p]) {
            const PatternSlot &slot = sums_.slots[s];
            const auto c = static_cast<std::size_t>(slot.group);
            const MixedMatrix &information = pt.information[c];
            const long double n = slot.subjects;
            beta.resize(q);
            for (Eigen::Index x = 0; x < q; ++x) {
                beta(x) = pt.beta[c](cells[static_cast<std::size_t>(x)]);
            }
            for (Eigen::Index y = 0; y < q; ++y) {
                // The information matrix is symmetric, so its column y can be read straight from
                // memory; k is the distance between columns.
                const long double *column =
                    information.data() + cells[static_cast<std::size_t>(y)] * k;
                const long double by = beta(y);
                const long double sy = slot.sums(y);
                for (Eigen::Index x = y; x < q; ++x) {
                    kp(x, y) += n * column[cells[static_cast<std::size_t>(x)]];
                    // This is s_x b_y + b_x s_y - n b_x b_y with the last two terms taken
                    // together. It moves the scatter from the centres to the fitted means, which
                    // change with rho and so cannot be part of the stored sums.
                    rp(x, y) -= slot.sums(x) * by + beta(x) * (sy - n * by);
                }
            }
        }
        for (Eigen::Index y = 1; y < q; ++y) {
            for (Eigen::Index x = 0; x < y; ++x) {
                kp(x, y) = kp(y, x);
                rp(x, y) = rp(y, x);
            }
        }
        for (std::size_t t = 0; t < rs; ++t) {
            const TermClasses &cls = classes(p, static_cast<int>(t));
            sm[t].setZero(q, cls.classes);
            for (Eigen::Index a = 0; a < q; ++a) {
                // Adding M's columns by class gives M E_W, with one column per class instead of q.
                // A term with few classes makes the products below cheap.
                sm[t].col(cls.classOf[static_cast<std::size_t>(a)]) += m.col(a);
            }
            ks[t].noalias() = kp * sm[t];
            rsm[t].noalias() = rp * sm[t];
            f[t].noalias() = sm[t] * sm[t].transpose();
            long double diagonal = 0; // tr(G_W M)
            for (Eigen::Index a = 0; a < q; ++a) {
                diagonal += sm[t](a, cls.classOf[static_cast<std::size_t>(a)]);
            }
            // d log|V| gives n tr(G_W M), and d log|A| gives -tr(A^-1 B), which summed over the
            // groups is -tr(S_W' K_P S_W) for this pattern.
            pt.f1(static_cast<Eigen::Index>(t)) +=
                pattern.subjects * diagonal - sm[t].cwiseProduct(ks[t]).sum();
            // The fitted means minimise the residual, so their own change with rho adds nothing to
            // the first derivative: it is -tr(S_W' R_P S_W), never above 0 except by rounding.
            pt.r1(static_cast<Eigen::Index>(t)) -= sm[t].cwiseProduct(rsm[t]).sum();
        }
        // blocks[u][w] = E_U' S_W: the sums of S_W's rows within U's classes
        for (std::size_t u = 0; u < rs; ++u) {
            const TermClasses &cls = classes(p, static_cast<int>(u));
            for (std::size_t w = 0; w < rs; ++w) {
                MixedMatrix &x = blocks[u][w];
                x.setZero(cls.classes, sm[w].cols());
                for (Eigen::Index a = 0; a < q; ++a) {
                    x.row(cls.classOf[static_cast<std::size_t>(a)]) += sm[w].row(a);
                }
            }
        }
        for (std::size_t t = 0; t < rs; ++t) {
            // Only u <= t is gathered, both here and in the loop over the groups; the last loop
            // mirrors f2 and r2.
            for (std::size_t u = 0; u <= t; ++u) {
                const auto ti = static_cast<Eigen::Index>(t);
                const auto ui = static_cast<Eigen::Index>(u);
                // tr(F_T G_U) = |E_U' S_T|^2; tr(G_U M G_T M K M) = tr(E_U' S_T S_T' K S_U)
                pt.f2(ti, ui) += -pattern.subjects * blocks[u][t].squaredNorm() +
                                 2 * traceOfProduct(blocks[u][t], sm[t].transpose() * ks[u]);
                // tr(G_T M G_U M R M) = tr(E_T' S_U S_U' R S_T)
                pt.r2(ti, ui) += 2 * traceOfProduct(blocks[t][u], sm[u].transpose() * rsm[t]);
            }
        }
        if (residualBlock) {
            f[rs].noalias() = m * m;
        }
        for (const std::size_t s : slotsOf_[p]) {
            const PatternSlot &slot = sums_.slots[s];
            const auto c = static_cast<std::size_t>(slot.group);
            // Becomes the sum of y - beta over the slot's subjects, s - n beta. The derivative of
            // b_c - A_c beta at a fixed beta needs only this sum, not the subjects one by one.
            residual = slot.sums;
            for (Eigen::Index x = 0; x < q; ++x) {
                residual(x) -= slot.subjects * pt.beta[c](cells[static_cast<std::size_t>(x)]);
            }
            for (std::size_t t = 0; t < pt.between.size(); ++t) {
                // the lower triangle in the cells' order (ascending), filled in below
                long double *bw = pt.between[t][c].data();
                for (Eigen::Index yy = 0; yy < q; ++yy) {
                    long double *column = bw + cells[static_cast<std::size_t>(yy)] * k;
                    const long double *from = f[t].data() + yy * q;
                    for (Eigen::Index x = yy; x < q; ++x) {
                        // The cells ascend, so x >= yy lands on or below the diagonal of the k x k
                        // block, in Eigen's default column order. Each pattern thus writes only
                        // the lower triangle, which is mirrored once at the end.
                        column[cells[static_cast<std::size_t>(x)]] += slot.subjects * from[x];
                    }
                }
                if (t < rs) {
                    const MixedVector fe = sm[t] * (sm[t].transpose() * residual);
                    for (Eigen::Index x = 0; x < q; ++x) {
                        gradient[t][c](cells[static_cast<std::size_t>(x)]) += fe(x);
                    }
                }
            }
        }
    }
    for (std::vector<MixedMatrix> &blocksOfTerm : pt.between) {
        for (MixedMatrix &bw : blocksOfTerm) {
            for (Eigen::Index y = 1; y < k; ++y) {
                for (Eigen::Index x = 0; x < y; ++x) {
                    bw(x, y) = bw(y, x);
                }
            }
        }
    }
    std::vector<MixedMatrix> turned(rs);
    for (std::size_t c = 0; c < g; ++c) {
        for (std::size_t t = 0; t < rs; ++t) {
            turned[t].noalias() = pt.information[c] * pt.between[t][c];
        }
        for (std::size_t t = 0; t < rs; ++t) {
            const MixedVector ag = pt.information[c] * gradient[t][c];
            for (std::size_t u = 0; u <= t; ++u) {
                const auto ti = static_cast<Eigen::Index>(t);
                const auto ui = static_cast<Eigen::Index>(u);
                // The part of the second derivative of log|A| that couples patterns, -tr(A^-1 B_t
                // A^-1 B_u). It has to wait until all patterns are in `between`, as the product of
                // sums is not the sum of products.
                pt.f2(ti, ui) -= traceOfProduct(turned[t], turned[u]);
                // The second derivative does feel the change of the fitted means: with g_t the
                // gathered gradient, it lowers the residual's curvature by 2 g_u' A^-1 g_t.
                pt.r2(ti, ui) -= 2 * gradient[u][c].dot(ag);
            }
        }
    }
    for (int t = 0; t < r; ++t) {
        for (int u = 0; u < t; ++u) {
            pt.f2(u, t) = pt.f2(t, u);
            pt.r2(u, t) = pt.r2(t, u);
        }
    }
}

long double DesignReml::deviance(const std::vector<long double> &theta) const {
    const auto p = evaluate(squares(theta));
    // A point that cannot be evaluated counts as infinitely bad, so a one-dimensional minimiser
    // turns away from it without a special case.
    return p ? p->deviance : std::numeric_limits<long double>::infinity();
}

// Analysis of variance estimates from the subjects with every condition observed, turned into
// theta. Returns nothing without such a pattern, with fewer than one degree of freedom within
// groups, or without a positive finite residual mean square; the caller then needs a start from
// elsewhere.
std::optional<std::vector<long double>> momentStart(const DesignReml &reml) {
    const DesignPatternSums &s = reml.sums();
    const auto k = static_cast<Eigen::Index>(s.conditions);
    std::optional<std::size_t> complete;
    for (std::size_t p = 0; p < s.patterns.size(); ++p) {
        if (static_cast<Eigen::Index>(s.patterns[p].cells.size()) == k) {
            complete = p;
        }
    }
    if (!complete) {
        return std::nullopt;
    }
    MixedMatrix scatter = s.patterns[*complete].scatter;
    long double subjects = 0;
    long double groups = 0;
    for (const PatternSlot &slot : s.slots) {
        if (static_cast<std::size_t>(slot.pattern) == *complete) {
            // The stored scatter is about the means of all the values of a cell. Taking s s' / n
            // off for each group moves it to the means of the complete subjects alone, which the
            // mean squares need.
            scatter.noalias() -= (slot.sums / slot.subjects) * slot.sums.transpose();
            subjects += slot.subjects;
            groups += 1;
        }
    }
    const long double df = subjects - groups;
    if (df < 1) {
        return std::nullopt;
    }
    // the orthonormal basis of the within factors, and each term's mean square
    const std::vector<std::int32_t> &levels = reml.withinLevels();
    const design::FactorialBasis basis(levels);
    MixedMatrix q = MixedMatrix::Identity(k, k);
    for (Eigen::Index j = 0; j < k; ++j) {
        // Transforming the identity column by column yields the basis as a matrix, so that Q S Q'
        // below holds the sum of squares of each basis coordinate on its diagonal.
        basis.transform(q.data() + j * k);
    }
    const MixedMatrix strata = q * scatter * q.transpose();
    const auto factors = static_cast<int>(levels.size());
    const design::Term full = (design::Term{1} << factors) - 1;
    std::vector<long double> meanSquare(static_cast<std::size_t>(full) + 1, 0);
    std::vector<long double> dims(static_cast<std::size_t>(full) + 1, 0);
    for (Eigen::Index c = 0; c < k; ++c) {
        const design::Term term = basis.coordinateTerms()[static_cast<std::size_t>(c)];
        meanSquare[term] += strata(c, c);
        dims[term] += 1;
    }
    for (design::Term t = 0; t <= full; ++t) {
        // Each of the term's coordinates carries df degrees of freedom, so the pooled sum of
        // squares is divided by df times their number.
        meanSquare[t] /= df * dims[t];
    }
    auto component = [&](design::Term w) {
        // Moebius inversion over the terms that hold w: s2_W prod_{f not in W} l_f
        long double sum = 0;
        for (design::Term t = 0; t <= full; ++t) {
            if ((t & w) == w) {
                // A term's expected mean square adds up s2_W times the product of the levels
                // outside W over all W that contain it; alternating signs undo that sum. With one
                // factor of 4 levels and mean squares 9 for subjects and 1 for the factor, the
                // subject component is (9 - 1) / 4 = 2 and the residual 1, so theta starts at
                // sqrt(2).
                sum += (std::popcount(t ^ w) % 2 == 0 ? 1 : -1) * meanSquare[t];
            }
        }
        long double size = 1;
        for (int f = 0; f < factors; ++f) {
            if (!(w & (design::Term{1} << f))) {
                size *= levels[static_cast<std::size_t>(f)];
            }
        }
        return sum / size;
    };
    const long double residual = component(full);
    if (!(residual > 0) || !std::isfinite(residual)) {
        return std::nullopt;
    }
    std::vector<long double> theta;
    for (const design::Term w : reml.randomTerms()) {
        const long double ratio = component(w) / residual;
        // Moment estimates can be negative; such a component starts on the boundary at 0, from
        // where the search releases it if the criterion falls. A ratio that is not finite starts
        // at 1.
        theta.push_back(!std::isfinite(ratio) ? 1.0L : ratio > 0 ? std::sqrt(ratio) : 0.0L);
    }
    return theta;
}

// Minimises the deviance from `start`, one theta per random term (any other number throws). On
// success theta and point are filled, the point with derivatives and the residual block; on
// failure only the reason is set. At the top of each round `point` is evaluated and differentiated
// at the current `theta`, and every path that continues has to restore that.
RemlEstimate estimateComponents(const DesignReml &reml, std::vector<long double> start,
                                const CancelCheck &cancelled) {
    RemlEstimate out;
    const long double nu = reml.residualDf();
    const auto r = static_cast<std::size_t>(reml.terms());
    if (start.size() != r) {
        throw std::invalid_argument("estimateComponents: a start for every random term");
    }
    std::vector<long double> theta = std::move(start);
    auto point = reml.evaluate(squares(theta));
    if (!point) {
        out.reason = &texts::kNoStart;
        return out;
    }
    reml.differentiate(*point, false);

    // Brent's minimum along each theta_W in turn, from `theta`; false when nothing is defined.
    auto sweep = [&]() {
        for (int round = 0; round < kBrentSweeps; ++round) {
            for (std::size_t t = 0; t < r; ++t) {
                std::vector<long double> trial = theta;
                auto along = [&](long double value) {
                    trial[t] = value;
                    return reml.deviance(trial);
                };
                std::uintmax_t iterations = 100;
                // The criterion is even in theta, so the search needs no negative values. The
                // upper end is at least 1, which lets a component at 0 move: theta = 0.1 is
                // searched on [0, 1], theta = 3 on [0, 12].
                const long double high = std::max(4 * std::fabs(theta[t]), 1.0L);
                const auto best = boost::math::tools::brent_find_minima(along, 0.0L, high,
                                                                        kBrentBits, iterations);
                // Brent's method may settle in a local minimum worse than the present value, so a
                // coordinate moves only on a real decrease.
                if (best.second < reml.deviance(theta)) {
                    theta[t] = best.first;
                }
            }
        }
        // theta has moved, so the Point is rebuilt and differentiated before the Newton loop uses
        // it again; it is left empty if that fails, which ends the search.
        point = reml.evaluate(squares(theta));
        if (point) {
            reml.differentiate(*point, false);
        }
        return point.has_value();
    };

    bool converged = false;
    bool swept = false;
    std::vector<int> releases(r, 0);
    for (; out.iterations < kMaxNewtonSteps; ++out.iterations) {
        throwIfCancelled(cancelled);
        ThetaDerivatives d = inTheta(*point, theta, nu);
        // a component at the boundary along which the criterion falls is moved off it (its
        // gradient in theta is 0 there, so Newton's method would leave it)
        bool released = false;
        for (std::size_t t = 0; t < r; ++t) {
            const auto ti = static_cast<Eigen::Index>(t);
            if (theta[t] != 0 || !(d.hessian(ti, ti) < -noiseOf(point->deviance, nu)) ||
                releases[t] >= kMaxReleases) {
                continue;
            }
            // to the minimum of the criterion's quadratic in rho_W there, if it has one and it
            // lies measurably below (else the criterion is flat there)
            const long double slope = d.hessian(ti, ti) / 2; // dD / drho_W
            const long double curvature = rhoCurvature(*point, nu, ti);
            // The quadratic model's decrease is slope^2 / (2 curvature). With slope -2 and
            // curvature 8 it is 0.25, reached at rho = 2 / 8 = 0.25, so theta is released to 0.5.
            if (curvature > 0 && slope * slope / (2 * curvature) <= tieOf(point->deviance, nu)) {
                continue;
            }
            {
                const long double rho = curvature > 0 ? -slope / curvature : 0;
                // Without positive curvature the model has no minimum, rho is taken as 0, and the
                // clamp makes it the smallest release.
                theta[t] = std::clamp(std::sqrt(rho), kSmallestRelease, 1.0L);
                ++releases[t];
                released = true;
            }
        }
        if (released) {
            point = reml.evaluate(squares(theta));
            if (!point) {
                break;
            }
            reml.differentiate(*point, false);
            // The derivatives from before the release belong to the old theta; the step below must
            // not mix the two.
            d = inTheta(*point, theta, nu);
        }
        const Eigen::SelfAdjointEigenSolver<MixedMatrix> eigen(d.hessian);
        if (eigen.info() != Eigen::Success) {
            break;
        }
        const MixedVector values = eigen.eigenvalues();
        const long double largest = values.cwiseAbs().maxCoeff();
        // positive definite, or flat along some direction (not identified) within rounding
        const bool positive = values.minCoeff() > -noiseOf(point->deviance, nu);
        MixedVector step = MixedVector::Zero(static_cast<Eigen::Index>(r));
        for (Eigen::Index e = 0; e < values.size(); ++e) {
            // Dividing by the eigenvalue's magnitude makes the step a descent direction even where
            // the Hessian is indefinite; a plain Newton step would climb along a negative
            // eigenvalue.
            const long double magnitude = std::max(std::fabs(values(e)), kEigenFloor * largest);
            if (magnitude > 0) {
                const auto v = eigen.eigenvectors().col(e);
                step -= (v.dot(d.gradient) / magnitude) * v;
            }
        }
        long double size = 0;
        for (std::size_t t = 0; t < r; ++t) {
            size = std::max(size, std::fabs(step(static_cast<Eigen::Index>(t))) /
                                      std::max(1.0L, std::fabs(theta[t])));
        }
        if (size > kLongestStep) {
            // Keeps the direction and shortens the step: a size of 40 is scaled by 8 / 40 = 0.2.
            step *= kLongestStep / size;
        }
        const long double slope = d.gradient.dot(step);
        const long double tie = tieOf(point->deviance, nu);
        // a Newton step that is below the tolerance, or whose decrease of the criterion is far
        // below its rounding (along a direction in which the criterion is flat)
        if (positive && (size < kStepTolerance || -slope < kFlatDecrease * tie)) {
            converged = true;
            break;
        }
        if (!positive && std::fabs(slope) <= tie) {
            // no measurable decrease along the step where the criterion curves down: a saddle
            // is left along the most negative curvature; otherwise the point is the minimum in
            // rounding (unless a component at the boundary should leave it)
            const auto down = eigen.eigenvectors().col(0);
            bool left = false;
            // Both signs are tried because the gradient no longer tells which way is down. The
            // first trial that lowers the deviance by more than its rounding is taken, and the
            // later ones are ignored.
            for (const long double scale : {1e-2L, 1e-4L}) {
                for (const long double sign : {1.0L, -1.0L}) {
                    std::vector<long double> trial = theta;
                    for (std::size_t t = 0; t < r; ++t) {
                        trial[t] += sign * scale * std::max(1.0L, std::fabs(theta[t])) *
                                    down(static_cast<Eigen::Index>(t));
                    }
                    auto there = reml.evaluate(squares(trial));
                    if (!left && there && there->deviance < point->deviance - tie) {
                        theta = trial;
                        point = std::move(there);
                        reml.differentiate(*point, false);
                        left = true;
                    }
                }
            }
            if (left) {
                continue;
            }
            converged = true;
            for (std::size_t t = 0; t < r; ++t) {
                const auto ti = static_cast<Eigen::Index>(t);
                converged = converged &&
                            (theta[t] != 0 || d.hessian(ti, ti) >= -noiseOf(point->deviance, nu));
            }
            break;
        }
        bool accepted = false;
        long double alpha = 1;
        std::vector<long double> trial(r);
        // close to the minimum a Newton step is trusted while the criterion does not rise
        // beyond its rounding: it resolves the estimate beyond what the criterion's values do
        const long double slack = positive && size < kNearStep ? tie : 0;
        std::optional<DesignReml::Point> candidate;
        // Backtracking: the step is halved until the decrease reaches the Armijo fraction of the
        // predicted one. If the slope is not negative, no trial is made and the step counts as not
        // accepted.
        for (int halving = 0; halving <= kMaxHalvings && slope < 0; ++halving, alpha /= 2) {
            for (std::size_t t = 0; t < r; ++t) {
                trial[t] = theta[t] + alpha * step(static_cast<Eigen::Index>(t));
            }
            candidate = reml.evaluate(squares(trial));
            const long double value =
                candidate ? candidate->deviance : std::numeric_limits<long double>::infinity();
            if (value <= point->deviance + kArmijo * alpha * slope + (halving == 0 ? slack : 0)) {
                // A step so small that adding it leaves theta unchanged passes the test without
                // progress; accepting it would repeat the same round.
                accepted = trial != theta;
                break;
            }
        }
        if (!accepted) {
            if (std::fabs(slope) <= tie) {
                // at the rounding floor, unless a component at the boundary should leave it
                converged = true;
                for (std::size_t t = 0; t < r; ++t) {
                    const auto ti = static_cast<Eigen::Index>(t);
                    converged = converged && (theta[t] != 0 ||
                                              d.hessian(ti, ti) >= -noiseOf(point->deviance, nu));
                }
                break;
            }
            if (swept) {
                break;
            }
            // The sweep is made at most once. A second failed line search ends the search as not
            // converged.
            swept = true;
            if (!sweep()) {
                break;
            }
            continue;
        }
        // Newton's step in rho for the components off the boundary: where the optimum is near
        // the boundary, the criterion is nearly quadratic in rho but not in theta, and the step
        // in theta only closes about a third of the distance
        {
            // Components at 0 are left out: with them fixed there, the system covers only the ones
            // that can move both ways. The derivatives are those at the old theta, so this step is
            // a rival to the accepted one, not a continuation of it.
            std::vector<std::size_t> free;
            for (std::size_t t = 0; t < r; ++t) {
                if (theta[t] != 0) {
                    free.push_back(t);
                }
            }
            const auto f = static_cast<Eigen::Index>(free.size());
            MixedVector gradient(f);
            MixedMatrix hessian(f, f);
            const long double r2 = point->residual;
            for (Eigen::Index a = 0; a < f; ++a) {
                const auto t = static_cast<Eigen::Index>(free[static_cast<std::size_t>(a)]);
                gradient(a) = point->f1(t) + nu * point->r1(t) / r2;
                for (Eigen::Index b = 0; b < f; ++b) {
                    const auto u = static_cast<Eigen::Index>(free[static_cast<std::size_t>(b)]);
                    hessian(a, b) =
                        point->f2(t, u) +
                        nu * (point->r2(t, u) / r2 - point->r1(t) * point->r1(u) / (r2 * r2));
                }
            }
            const Eigen::LLT<MixedMatrix> llt(hessian);
            if (f > 0 && llt.info() == Eigen::Success) {
                const MixedVector change = llt.solve(-gradient);
                std::vector<long double> inRho = theta;
                for (Eigen::Index a = 0; a < f; ++a) {
                    const std::size_t t = free[static_cast<std::size_t>(a)];
                    const long double rho = theta[t] * theta[t];
                    const long double next = rho + change(a);
                    // A step past 0 cannot be taken in rho, so a tenth of the old value is tried
                    // instead: rho = 0.04 with a change of -0.05 goes to 0.004, theta from 0.2 to
                    // about 0.063.
                    inRho[t] = std::sqrt(next > 0 ? next : rho / 10);
                }
                auto there = reml.evaluate(squares(inRho));
                // `candidate` holds a Point here, because an accepted step had a finite deviance.
                // The rho step replaces it only when strictly lower, so the decrease already
                // secured is kept.
                if (there && there->deviance < candidate->deviance) {
                    trial = inRho;
                    candidate = std::move(there);
                }
            }
        }

        // components that Newton's method takes towards the boundary only at a linear rate
        // (where the criterion is flat there): tried at the boundary itself, together and then
        // one at a time, and kept where the criterion is no higher and rises off the boundary
        // along each of them
        std::vector<std::size_t> heading;
        for (std::size_t t = 0; t < r; ++t) {
            if (trial[t] != 0 && std::fabs(trial[t]) < kHeadingTheta &&
                std::fabs(trial[t]) < kHeadingRatio * std::fabs(theta[t])) {
                heading.push_back(t);
            }
        }
        bool differentiated = false;
        auto tryBoundary = [&](const std::vector<std::size_t> &zeroed) {
            std::vector<long double> boundary = trial;
            for (const std::size_t t : zeroed) {
                boundary[t] = 0;
            }
            auto atBoundary = reml.evaluate(squares(boundary));
            if (!atBoundary || atBoundary->deviance > candidate->deviance) {
                return false;
            }
            reml.differentiate(*atBoundary, false);
            const ThetaDerivatives there = inTheta(*atBoundary, boundary, nu);
            for (const std::size_t t : zeroed) {
                const auto ti = static_cast<Eigen::Index>(t);
                // A negative diagonal at theta = 0 means the criterion would fall again off the
                // boundary; taking this point would only have the component released in the next
                // round.
                if (there.hessian(ti, ti) < -noiseOf(atBoundary->deviance, nu)) {
                    return false;
                }
            }
            // The accepted boundary becomes the new trial, so when components are tried one at a
            // time, later ones build on those already set to 0. `differentiated` saves the second
            // pass over the derivatives.
            trial = boundary;
            candidate = std::move(atBoundary);
            differentiated = true;
            return true;
        };
        // All at once comes first, since components can be at the boundary only jointly; a single
        // candidate is not tried twice.
        if (!heading.empty() && !tryBoundary(heading) && heading.size() > 1) {
            for (const std::size_t t : heading) {
                tryBoundary({t});
            }
        }
        theta = trial;
        point = std::move(candidate);
        if (!differentiated) {
            reml.differentiate(*point, false);
        }
        if (std::any_of(theta.begin(), theta.end(),
                        [](long double t) { return std::fabs(t) > kLargestTheta; })) {
            out.reason = &reasons::kZeroResidualVariance;
            return out;
        }
    }
    // Reached after convergence, after a break, or with the rounds used up; an evaluation that
    // failed leaves `point` empty.
    if (!converged || !point) {
        out.reason = &texts::kNotConverged;
        return out;
    }

    // the boundary, and the signs (the criterion is even in each theta_W)
    for (std::size_t t = 0; t < r; ++t) {
        theta[t] = std::fabs(theta[t]);
        if (theta[t] > 0 && theta[t] < kBoundaryTheta) {
            std::vector<long double> trial = theta;
            trial[t] = 0;
            const long double here = reml.deviance(theta);
            // A tiny theta becomes an exact 0 when the deviance cannot tell them apart, so a
            // component that is zero within rounding is reported as zero.
            if (reml.deviance(trial) <= here + tieOf(here, nu)) {
                theta = trial;
            }
        }
    }
    // theta may have changed sign or gone to 0 since the last evaluation, so the returned Point is
    // made afresh to match the returned theta, this time with the residual block.
    point = reml.evaluate(squares(theta));
    if (!point) {
        out.reason = &texts::kNotConverged;
        return out;
    }
    reml.differentiate(*point, true);
    out.theta = theta;
    out.point = std::move(point);
    return out;
}

} // namespace rmanova::mixed
