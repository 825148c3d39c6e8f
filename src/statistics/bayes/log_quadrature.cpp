/*
 * Finds where the mass of exp(f) lies and integrates it there, with f's greatest value subtracted
 * first so that the exponential stays near 1 at most. The peak search supplies that value and the
 * two ends; the trapezoidal rule works between them, and the subtracted value is added back to the
 * logarithm of the result.
 */
#include "statistics/bayes/log_quadrature.h"

#include <boost/math/quadrature/trapezoidal.hpp>
#include <boost/math/tools/minima.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace rmanova::bayes {

namespace {

// The second difference's step, in u; the scale is only a start for the search of the ends.
constexpr long double kCurvatureStep = 1e-3L;
constexpr long double kSmallestScale = 1e-9L;
constexpr long double kLargestScale = 10;
constexpr int kMaxDoublings = 80;
// Halvings of the trapezoidal rule's step at most (2^16 points would be a fault of the
// caller's bounds, never a hang).
constexpr std::size_t kMaxRefinements = 16;

} // namespace

Peak findPeak(const std::function<long double(long double)> &f, long double lo, long double hi) {
    // 1. The scan and Brent's refinement.
    const long double span = std::max(hi - lo, 0.0L);
    const int intervals =
        std::clamp(static_cast<int>(std::ceil(span / kScanStep)), 1, kMaxScanPoints - 1);
    // A span of 3.2 gives 7 intervals of 0.5, so the scan runs past hi to lo + 3.5; a span of 199
    // is held to 199 intervals of 1.
    const long double step = std::max(span / intervals, kScanStep);
    std::vector<long double> scanned(intervals + 1);
    int best = 0;
    for (int i = 0; i <= intervals; ++i) {
        scanned[i] = f(lo + i * step);
        if (scanned[i] > scanned[best])
            best = i;
    }
    const auto negative = [&](long double u) { return -f(u); };
    std::uintmax_t iterations = 100;
    const auto [refined, negativePeak] = boost::math::tools::brent_find_minima(
        negative, lo + (best - 1) * step, lo + (best + 1) * step, 30, iterations);
    Peak peak;
    peak.at = refined;
    peak.value = -negativePeak;
    // Written as a negation so that a NaN also falls back to the best scanned point.
    if (!(peak.value >= scanned[best])) {
        peak.at = lo + best * step;
        peak.value = scanned[best];
    }

    // 2. The scale.
    const long double curvature =
        -(f(peak.at + kCurvatureStep) - 2 * peak.value + f(peak.at - kCurvatureStep)) /
        (kCurvatureStep * kCurvatureStep);
    // Flat or convex surroundings, or a neighbour at −∞, give no usable curvature and leave the
    // scale at 1; a curvature of 4 gives 0.5.
    peak.scale = curvature > 0 && std::isfinite(curvature)
                     ? std::clamp(1 / std::sqrt(curvature), kSmallestScale, kLargestScale)
                     : 1;

    // 3. The ends.
    const long double floor = peak.value - kDrop;
    for (const int side : {-1, 1}) {
        long double reach = peak.scale;
        for (int i = 0; i < kMaxDoublings && f(peak.at + side * reach) > floor; ++i)
            reach *= 2;
        // The doubling may stop in a dip between two maxima, so a scanned point on this side that
        // is still above the floor pushes the end one step beyond itself.
        for (int i = 0; i <= intervals; ++i) {
            const long double u = lo + i * step;
            if (scanned[i] > floor && (u - peak.at) * side > 0)
                reach = std::max(reach, std::abs(u - peak.at) + step);
        }
        (side < 0 ? peak.left : peak.right) = peak.at + side * reach;
    }
    return peak;
}

LogIntegral logIntegral(const std::function<long double(long double)> &f, long double lo,
                        long double hi, long double tolerance) {
    const Peak peak = findPeak(f, lo, hi);
    const auto integrand = [&](long double u) {
        const long double y = f(u) - peak.value;
        return y > -std::numeric_limits<long double>::infinity() ? std::exp(y) : 0.0L;
    };
    long double error = 0;
    const long double value = boost::math::quadrature::trapezoidal(
        integrand, peak.left, peak.right, tolerance, kMaxRefinements, &error);
    // The scaling by the peak cancels in the relative error, so only the logarithm needs it back.
    return {peak.value + std::log(value), error / value};
}

} // namespace rmanova::bayes
