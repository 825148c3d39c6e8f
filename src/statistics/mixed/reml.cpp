// The search for the REML estimate of rho, over t = ln rho:
//   1. the criterion on a grid t = ln 2 (-64, -62, ..., 44): rho from 5.4e-20 to 1.8e13, a
//      range in which A keeps a positive definite form in extended precision even with 100
//      conditions (its smallest eigenvalue is about n / (k rho), its rounding about 1e-19 n);
//   2. Brent's minimum (boost::math::tools::brent_find_minima, 32 bits: half the digits of
//      long double, the most a minimum can be located to) between the neighbours of the best
//      grid point;
//   3. the root of the score near it (boost::math::tools::toms748_solve to 61 bits), since a
//      minimum located to half the digits leaves the residual variance with an error of about
//      1e-10 and the score's root has none;
//   4. the boundary rho = 0 (lme4's singular fit) when its criterion is no larger (in
//      rounding) than the best grid point's or the minimum's.
// The best grid point at the top means that s2e / s2s is below 2^-44 (a residual SD below
// 2.4e-7 of the subjects' SD), which no data in extended precision can tell from 0: the
// residual variance is taken as 0.
#include "statistics/mixed/reml.h"

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>

#include <Eigen/Cholesky>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace rmanova {
namespace {

constexpr int kLowestPower = -64;
constexpr int kHighestPower = 44;
constexpr int kPowerStep = 2;

// Boost's errors turned off: the polish is a refinement, and what it returns is checked
// against the criterion below.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

long double rhoAt(long double t) { return std::exp(t); }

} // namespace

RemlCriterion::RemlCriterion(const PatternSums &sums)
    : sums_(sums), residualDf_(sums.observed - static_cast<long double>(sums.kept.size())) {}

RemlCriterion::Assembled RemlCriterion::assemble(long double rho) const {
    // b starts from X'y, the sums of z per condition: 0 by the centring (in rounding, below
    // anything the fit resolves)
    Assembled out{sums_.counts.asDiagonal(), MixedVector::Zero(sums_.counts.size()), 0, 0};
    for (const CellGroup &g : sums_.groups) {
        const long double m = g.m;
        const long double weight = 1 / (1 + m * rho);
        const long double c = rho * weight;
        out.information.triangularView<Eigen::Lower>() -= c * g.both;
        out.right.noalias() -= c * g.sums;
        out.quadratic += g.within + g.sumSquares * weight / m;
        out.logDetV += g.subjects * std::log1p(m * rho);
    }
    return out;
}

long double RemlCriterion::deviance(long double logDetV, const Eigen::LLT<MixedMatrix> &llt,
                                    long double r2) const {
    long double logDetA = 0;
    for (Eigen::Index j = 0; j < llt.matrixLLT().rows(); ++j) {
        logDetA += 2 * std::log(llt.matrixLLT()(j, j));
    }
    return logDetV + logDetA +
           residualDf_ * (1 + std::log(2 * std::numbers::pi_v<long double> * r2 / residualDf_));
}

std::optional<long double> RemlCriterion::operator()(long double rho) const {
    const Assembled s = assemble(rho);
    const Eigen::LLT<MixedMatrix> llt(s.information);
    if (llt.info() != Eigen::Success) {
        return std::nullopt;
    }
    const long double r2 = s.quadratic - s.right.dot(llt.solve(s.right));
    if (!(r2 > 0)) {
        return std::nullopt;
    }
    return deviance(s.logDetV, llt, r2);
}

RemlPoint RemlCriterion::point(long double rho) const {
    const Assembled s = assemble(rho);
    const Eigen::Index p = s.information.rows();
    const Eigen::LLT<MixedMatrix> llt(s.information);
    RemlPoint out;
    out.rho = rho;
    out.inverse = llt.solve(MixedMatrix::Identity(p, p));
    out.inverse = (out.inverse + out.inverse.transpose()) / 2; // exactly symmetric
    out.beta = llt.solve(s.right);
    out.residual = s.quadratic - s.right.dot(out.beta);
    out.criterion = deviance(s.logDetV, llt, out.residual);
    for (const CellGroup &g : sums_.groups) {
        const MixedVector sb = g.both * out.beta;
        // sum E_i^2 = sum s_i^2 - 2 beta' U + beta' S beta
        out.residualSquares.push_back(g.sumSquares - 2 * out.beta.dot(g.sums) + out.beta.dot(sb));
        out.residualSums.emplace_back(g.sums - sb);
    }
    return out;
}

long double RemlCriterion::score(const RemlPoint &point) const {
    const Eigen::Index p = sums_.centre.size();
    MixedMatrix between = MixedMatrix::Zero(p, p);
    long double f1 = 0;
    long double r1 = 0;
    for (std::size_t q = 0; q < sums_.groups.size(); ++q) {
        const CellGroup &g = sums_.groups[q];
        const long double m = g.m;
        const long double weight = 1 / (1 + m * point.rho);
        between.noalias() += weight * weight * g.both;
        f1 += g.subjects * m * weight;
        r1 -= weight * weight * point.residualSquares[q];
    }
    f1 -= point.inverse.cwiseProduct(between).sum();
    return f1 + residualDf_ * r1 / point.residual;
}

RemlCurvature RemlCriterion::curvature(const RemlPoint &point) const {
    const Eigen::Index p = sums_.centre.size();
    RemlCurvature out;
    out.between = MixedMatrix::Zero(p, p);
    MixedMatrix second = MixedMatrix::Zero(p, p); // B2
    MixedVector g = MixedVector::Zero(p);
    long double logDetVSecond = 0;
    for (std::size_t q = 0; q < sums_.groups.size(); ++q) {
        const CellGroup &grp = sums_.groups[q];
        const long double m = grp.m;
        const long double weight = 1 / (1 + m * point.rho);
        const long double w2 = weight * weight;
        out.between.noalias() += w2 * grp.both;
        second.noalias() += m * w2 * weight * grp.both;
        g.noalias() -= w2 * point.residualSums[q];
        out.f1 += grp.subjects * m * weight;
        logDetVSecond -= grp.subjects * m * m * w2;
        out.r1 -= w2 * point.residualSquares[q];
        out.r2 += 2 * m * w2 * weight * point.residualSquares[q];
    }
    const MixedMatrix inverseB1 = point.inverse * out.between;
    out.f1 -= inverseB1.trace();
    out.f2 = logDetVSecond - inverseB1.cwiseProduct(inverseB1.transpose()).sum() +
             2 * point.inverse.cwiseProduct(second).sum();
    out.r2 -= 2 * g.dot(point.inverse * g);
    return out;
}

std::optional<long double> estimateRatio(const RemlCriterion &reml, SharedProgress *progress) {
    // Every evaluation is counted (with 100 conditions one takes a millisecond or so).
    ProgressCountdown countdown(progress);
    const auto criterion = [&](long double rho) {
        countdown.count();
        return reml(rho);
    };
    const auto boundary = criterion(0);
    if (!boundary) {
        return std::nullopt; // r2 = 0 already at rho = 0: the cell means fit every value
    }
    const long double ln2 = std::numbers::ln2_v<long double>;
    std::vector<long double> grid;
    std::vector<long double> values;
    for (int power = kLowestPower; power <= kHighestPower; power += kPowerStep) {
        const long double t = power * ln2;
        const auto value = criterion(rhoAt(t));
        if (!value) {
            return std::nullopt;
        }
        grid.push_back(t);
        values.push_back(*value);
    }
    std::size_t best = 0;
    for (std::size_t j = 1; j < values.size(); ++j) {
        if (values[j] < values[best]) {
            best = j;
        }
    }
    if (best + 1 == values.size()) {
        return std::nullopt;
    }
    // Criteria this close are equal in rounding: near the boundary they differ by less, and a
    // minimum found there would be noise.
    const long double tie = 64 * std::numeric_limits<long double>::epsilon() *
                            (std::fabs(*boundary) + reml.residualDf());
    if (*boundary <= values[best] + tie) {
        return 0.0L;
    }

    auto objective = [&](long double t) {
        const auto value = criterion(rhoAt(t));
        return value ? *value : std::numeric_limits<long double>::infinity();
    };
    const long double low = grid[best == 0 ? 0 : best - 1];
    const long double high = grid[best + 1];
    std::uintmax_t iterations = 200;
    long double t =
        boost::math::tools::brent_find_minima(
            objective, low, high, std::numeric_limits<long double>::digits / 2, iterations)
            .first;

    auto score = [&](long double s) {
        const long double rho = rhoAt(s);
        countdown.count();
        return rho * reml.score(reml.point(rho));
    };
    for (long double width : {1e-8L, 1e-6L, 1e-4L}) {
        const long double a = std::max(low, t - width);
        const long double b = std::min(high, t + width);
        const long double fa = score(a);
        const long double fb = score(b);
        if (fa < 0 && fb > 0) {
            iterations = 100;
            const auto root =
                boost::math::tools::toms748_solve(score, a, b, fa, fb,
                                                  boost::math::tools::eps_tolerance<long double>(
                                                      std::numeric_limits<long double>::digits - 3),
                                                  iterations, Quiet());
            t = (root.first + root.second) / 2;
            break;
        }
    }
    const long double rho = rhoAt(t);
    const auto inside = criterion(rho);
    if (!inside || *boundary <= *inside + tie) {
        return 0.0L;
    }
    return rho;
}

} // namespace rmanova
