/*
 * Turns the estimated variance ratio and residual variance into small-sample corrections for tests
 * on the condition means. adjustCovariance comes first: one pass over the cell-count groups
 * accumulates the derivative matrices, from which it forms the adjusted covariance, the weights w
 * and the products in spread. Both kenwardRogerDf overloads then need that result together with
 * the same phi, reduce their hypothesis to two traces and leave the rest to
 * kenwardRogerFromTraces. Failures come back as nullopt, which the model code reports as undefined
 * values with a reason.
 */
#include "statistics/mixed/kenward_roger.h"

#include <Eigen/Cholesky>

#include <cmath>

namespace rmanova {
namespace {

// pbkrtest's guards, on quantities that are free of the data's scale: a V0 this small is
// taken as 0, a ratio of two values this small as 1, and a df this close to 2 leaves the F
// statistic unscaled.
constexpr long double kTinyV0 = 1e-10L;
constexpr long double kTinyRatio = 1e-14L;
constexpr long double kNearTwo = 0.01L;

// Resolves 0/0 to its limit. For q = 1 and a1 = a2 = 1, both 1 - a2/q and v1 vanish up to
// rounding; the ratio 1 then gives df = 2.
long double divideOrOne(long double x, long double y) {
    return std::fabs(x) < kTinyRatio && std::fabs(y) < kTinyRatio ? 1 : x / y;
}

// tr(M N) for symmetric M and N.
long double traceOfProduct(const MixedMatrix &m, const MixedMatrix &n) {
    return m.cwiseProduct(n).sum();
}

} // namespace

// With q = 1 and a1 = a2 = 0.1: b = 0.35, g = -1, d = 7, so v0 = 0.95, v1 = 0.9, v2 = 0.8, ratio =
// 1, rho = 1.1875, df = 4 + 3 / 0.1875 = 20 and scale = 20 * 0.9 / 18 = 1.
std::optional<KenwardRogerDf> kenwardRogerFromTraces(long double a1, long double a2,
                                                     long double q) {
    const long double b = (a1 + 6 * a2) / (2 * q);
    const long double g = ((q + 1) * a1 - (q + 4) * a2) / ((q + 2) * a2);
    const long double d = 3 * q + 2 * (1 - g);
    const long double c1 = g / d;
    const long double c2 = (q - g) / d;
    const long double c3 = (q + 2 - g) / d;
    long double v0 = 1 + c1 * b;
    const long double v1 = 1 - c2 * b;
    const long double v2 = 1 - c3 * b;
    // A v0 of 0 makes rho 0 and df = 2 - q, which is positive for q = 1 only; larger hypotheses
    // then get nullopt.
    if (std::fabs(v0) < kTinyV0) {
        v0 = 0;
    }
    const long double ratio = divideOrOne(1 - a2 / q, v1);
    const long double rho = ratio * ratio * v0 / (q * v2);
    KenwardRogerDf out;
    out.df = 4 + (q + 2) / (q * rho - 1);
    // Both traces being 0 makes g NaN, which carries through to df and is caught here.
    if (!std::isfinite(out.df) || !(out.df > 0)) {
        return std::nullopt;
    }
    out.scale = std::fabs(out.df - 2) < kNearTwo ? 1 : out.df * (1 - a2 / q) / (out.df - 2);
    if (!std::isfinite(out.scale)) {
        return std::nullopt;
    }
    return out;
}

std::optional<KenwardRogerAdjustment> adjustCovariance(const PatternSums &sums, long double rho,
                                                       long double residualVariance,
                                                       const MixedMatrix &phi) {
    const Eigen::Index p = phi.rows();
    const long double s2 = residualVariance;
    const long double s4 = s2 * s2;
    const long double s6 = s4 * s2;
    std::array<MixedMatrix, 2> pm{MixedMatrix::Zero(p, p), MixedMatrix::Zero(p, p)};
    MixedMatrix q11 = MixedMatrix::Zero(p, p);
    MixedMatrix q12 = MixedMatrix::Zero(p, p);
    MixedMatrix q22 = MixedMatrix::Zero(p, p);
    long double k11 = 0, k12 = 0, k22 = 0;
    for (const CellGroup &g : sums.groups) {
        const long double m = g.m;
        const long double a = 1 / (1 + m * rho);
        const long double c = rho * a;
        pm[0].noalias() -= (a * a / s4) * g.both;
        // c equals (1 - a) / m, so c (1 + a) is (1 - a^2) / m without the subtraction: m = 2 and
        // rho = 0.5 give a = 0.5, c = 0.25 and 0.375 either way.
        pm[1].noalias() += (c * (1 + a) / s4) * g.both;
        pm[1].diagonal() -= g.both.diagonal() / s4;
        q11.noalias() += (m * a * a * a / s6) * g.both;
        q12.noalias() += (a * a * a / s6) * g.both;
        q22.noalias() -= (c * (1 + a + a * a) / s6) * g.both;
        q22.diagonal() += g.both.diagonal() / s6;
        k11 += g.subjects * m * m * a * a / s4;
        k12 += g.subjects * m * a * a / s4;
        k22 += g.subjects * (m - 1 + a * a) / s4;
    }

    KenwardRogerAdjustment out;
    out.spread = {phi * pm[0] * phi, phi * pm[1] * phi};
    const std::array<std::array<const MixedMatrix *, 2>, 2> q{{{&q11, &q12}, {&q12, &q22}}};
    const std::array<std::array<long double, 2>, 2> k{{{k11, k12}, {k12, k22}}};
    std::array<std::array<long double, 2>, 2> info{};
    for (int r = 0; r < 2; ++r) {
        for (int s = 0; s < 2; ++s) {
            // spread[r] already holds phi * pm[r] * phi, so the last trace needs no further matrix
            // product.
            info[r][s] =
                k[r][s] - 2 * traceOfProduct(phi, *q[r][s]) + traceOfProduct(out.spread[r], pm[s]);
        }
    }
    const long double det = info[0][0] * info[1][1] - info[0][1] * info[1][0];
    // Written as a negation so that NaN fails too. If every subject had one cell, the two
    // parameters would have equal derivatives and det would be 0 up to rounding.
    if (!(det > 0) || !std::isfinite(det)) {
        return std::nullopt;
    }
    out.w = {{{2 * info[1][1] / det, -2 * info[0][1] / det},
              {-2 * info[1][0] / det, 2 * info[0][0] / det}}};

    MixedMatrix u = MixedMatrix::Zero(p, p);
    for (int r = 0; r < 2; ++r) {
        for (int s = 0; s < 2; ++s) {
            u.noalias() += out.w[r][s] * (*q[r][s] - pm[r] * phi * pm[s]);
        }
    }
    out.adjusted = phi + 2 * phi * u * phi;
    out.adjusted = (out.adjusted + out.adjusted.transpose()) / 2;
    return out;
}

std::optional<KenwardRogerDf> kenwardRogerDf(const KenwardRogerAdjustment &adjustment,
                                             const MixedMatrix &phi, const MixedMatrix &l) {
    // The factorisation fails when the rows of l are dependent, and it spares forming the inverse
    // for theta.
    const Eigen::LLT<MixedMatrix> llt(l * phi * l.transpose());
    if (llt.info() != Eigen::Success) {
        return std::nullopt;
    }
    const MixedMatrix theta = l.transpose() * llt.solve(l);
    const std::array<MixedMatrix, 2> t{theta * adjustment.spread[0], theta * adjustment.spread[1]};
    long double a1 = 0;
    long double a2 = 0;
    for (int r = 0; r < 2; ++r) {
        for (int s = 0; s < 2; ++s) {
            a1 += adjustment.w[r][s] * t[r].trace() * t[s].trace();
            // The t matrices are products and need not be symmetric, so the trace of t[r] * t[s]
            // needs the transpose that traceOfProduct omits.
            a2 += adjustment.w[r][s] * t[r].cwiseProduct(t[s].transpose()).sum();
        }
    }
    return kenwardRogerFromTraces(a1, a2, static_cast<long double>(l.rows()));
}

std::optional<long double> kenwardRogerDf(const KenwardRogerAdjustment &adjustment,
                                          const MixedMatrix &phi, const SimpleContrast &l) {
    const long double variance = l.form(phi);
    if (!(variance > 0)) {
        return std::nullopt;
    }
    // Theta = l l' / (l' Phi l) has rank 1, so tr(Theta M Theta N) = tr(Theta M) tr(Theta N)
    // and A1 = A2.
    const std::array<long double, 2> t{l.form(adjustment.spread[0]) / variance,
                                       l.form(adjustment.spread[1]) / variance};
    long double a2 = 0;
    for (int r = 0; r < 2; ++r) {
        for (int s = 0; s < 2; ++s) {
            a2 += adjustment.w[r][s] * t[r] * t[s];
        }
    }
    // Passing a2 for both traces with rank 1 gives df = 2 / a2; the scale is dropped because it is
    // 1 here.
    const auto out = kenwardRogerFromTraces(a2, a2, 1);
    return out ? std::optional<long double>(out->df) : std::nullopt;
}

} // namespace rmanova
