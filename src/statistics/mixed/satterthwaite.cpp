/*
 * Turns the curvature of the REML deviance at the estimate into denominator degrees of freedom for
 * contrasts of the condition means. The constructor does the shared work once, storing the
 * covariance of the two variance parameters, and both df overloads only read it. The matrix
 * overload splits its hypothesis into uncorrelated contrasts, sends each through the vector
 * overload and combines the results.
 */
#include "statistics/mixed/satterthwaite.h"

#include <Eigen/Eigenvalues>

#include <cmath>
#include <limits>
#include <vector>

namespace rmanova {
namespace {

// lmerTest's tolerances: Hessian eigenvalues at or below this are dropped; eigenvalues of
// L Phi L' at or below sqrt(double epsilon) of the largest are taken as 0; nu that agree to
// this are averaged.
constexpr long double kHessianTolerance = 1e-8L;
const long double kRankTolerance = std::sqrt(std::numeric_limits<double>::epsilon());
constexpr long double kSameNu = 1e-8L;

} // namespace

Satterthwaite::Satterthwaite(const RemlPoint &point, const RemlCurvature &curvature,
                             long double residualDf, const MixedMatrix &phi)
    : phi_(phi), turn_(phi * curvature.between * phi), theta_(std::sqrt(point.rho)),
      variance_(point.residual / residualDf) {
    const long double s2 = variance_;
    const long double first = curvature.f1 + curvature.r1 / s2;
    const long double second = curvature.f2 + curvature.r2 / s2;
    Eigen::Matrix<long double, 2, 2> h;
    // The chain rule through rho = theta^2: first and second are derivatives in rho, and theta = 0
    // leaves only 2 * first.
    h(0, 0) = 2 * first + 4 * point.rho * second;
    h(0, 1) = h(1, 0) = -4 * theta_ * curvature.r1 / s2;
    h(1, 1) = 6 * point.residual / s2 - 2 * residualDf;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix<long double, 2, 2>> eigen(h);
    covariance_.setZero();
    for (int e = 0; e < 2; ++e) {
        const long double value = eigen.eigenvalues()(e);
        // A flat or downward direction would give a huge or negative variance, so it adds nothing
        // to the covariance.
        if (value > kHessianTolerance) {
            const auto v = eigen.eigenvectors().col(e);
            covariance_ += (2 / value) * v * v.transpose();
        }
    }
}

std::optional<long double> Satterthwaite::df(const MixedVector &l) const {
    const long double variance = l.dot(phi_ * l);
    // gradient in (theta, sigma / sigma-hat)
    Eigen::Matrix<long double, 2, 1> g;
    // At theta = 0 this is 0 and only sigma counts: with N - p = 20, h(1, 1) = 80, its variance is
    // 2 / 80, spread = variance^2 / 10 and nu = 20.
    g(0) = 2 * theta_ * l.dot(turn_ * l) / variance_;
    g(1) = 2 * variance;
    const long double spread = g.dot(covariance_ * g);
    const long double nu = 2 * variance * variance / spread;
    // A zero spread gives infinity and a zero contrast gives NaN; both end here.
    if (!std::isfinite(nu) || !(nu > 0)) {
        return std::nullopt;
    }
    return nu;
}

std::optional<long double> Satterthwaite::df(const MixedMatrix &l) const {
    const Eigen::SelfAdjointEigenSolver<MixedMatrix> eigen(l * phi_ * l.transpose());
    if (eigen.info() != Eigen::Success) {
        return std::nullopt;
    }
    const Eigen::Index rows = l.rows();
    const long double largest = eigen.eigenvalues()(rows - 1);
    std::vector<long double> nu;
    for (Eigen::Index m = rows - 1; m >= 0; --m) {
        // Eigenvalues come in ascending order, so the walk starts at the largest and the first
        // negligible one ends it. The negated test also stops on NaN.
        if (!(eigen.eigenvalues()(m) > kRankTolerance * largest)) {
            break;
        }
        const auto one = df(MixedVector(l.transpose() * eigen.eigenvectors().col(m)));
        if (!one) {
            return std::nullopt;
        }
        nu.push_back(*one);
    }
    if (nu.empty()) {
        return std::nullopt;
    }
    const auto q = static_cast<long double>(nu.size());
    long double lowest = nu[0], highest = nu[0], sum = 0;
    for (const long double v : nu) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
    }
    // Tested before the cut at 2, so a single contrast keeps its own nu even when that is below 2.
    if (highest - lowest < kSameNu) {
        return sum / q;
    }
    if (lowest <= 2) {
        return 2.0L;
    }
    long double e = 0;
    for (const long double v : nu) {
        e += v / (v - 2);
    }
    // Each nu > 2 adds more than 1 to e, so e - q is positive. For nu = 10 and 20, e = 1.25 +
    // 1.1111 = 2.3611 and the result is 13.08.
    return 2 * e / (e - q);
}

MixedMatrix conditionHypothesis(const MixedVector &counts) {
    const Eigen::Index p = counts.size();
    MixedMatrix l = MixedMatrix::Zero(std::max<Eigen::Index>(p - 1, 0), p);
    for (Eigen::Index j = 1; j < p; ++j) {
        // Counts 4, 3, 5 give the rows (-4/9, 1, -5/9) and (-1, 0, 1); each sums to 0.
        const long double rest = counts(0) + counts.tail(p - 1 - j).sum();
        l(j - 1, j) = 1;
        l(j - 1, 0) = -counts(0) / rest;
        for (Eigen::Index later = j + 1; later < p; ++later) {
            l(j - 1, later) = -counts(later) / rest;
        }
    }
    return l;
}

} // namespace rmanova
