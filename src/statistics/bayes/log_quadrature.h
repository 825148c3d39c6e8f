// log ∫ exp(f(u)) du over the whole real line, for a smooth log-integrand f that decays on
// both sides, without ever forming exp(f) unscaled.
//
// The steps:
//   1. scan [lo, hi] (which the caller guarantees holds every local maximum) in steps of
//      kScanStep (wider when that would take more than kMaxScanPoints) and take the best
//      point; refine it with Brent's method on its two neighbouring steps (30 bits);
//   2. take the scale σ from the second difference at the maximum u*;
//   3. on each side, step out from u* by σ, 2σ, 4σ, ... until f falls kDrop below f(u*), and
//      no less far than the farthest scanned point that is still above that level;
//   4. integrate exp(f − f(u*)) between the two ends by the trapezoidal rule, halving the step
//      until two successive sums agree to the tolerance asked for (Boost's trapezoidal). The
//      integrand is smooth and all but 0 at both ends, where the rule converges exponentially:
//      the achieved error is far below the difference of the last two sums, which is what is
//      reported.
// The mass beyond the ends is below e^−kDrop of the peak's, times the tails' width.
#pragma once

#include <functional>

namespace rmanova::bayes {

struct LogIntegral {
    long double logValue = 0;
    long double relativeError = 0;
};

/// Steps 1 to 3: where the integrand's mass lies.
struct Peak {
    long double at = 0;    ///< u*
    long double value = 0; ///< f(u*)
    long double scale = 1; ///< σ
    long double left = 0;  ///< the ends, where f has fallen kDrop below f(u*)
    long double right = 0;
};

inline constexpr long double kScanStep = 0.5L;
inline constexpr int kMaxScanPoints = 200;
inline constexpr long double kDrop = 60;

/// f must be finite or −∞ everywhere (−∞ where exp(f) underflows).
Peak findPeak(const std::function<long double(long double)> &f, long double lo, long double hi);

LogIntegral logIntegral(const std::function<long double(long double)> &f, long double lo,
                        long double hi, long double tolerance);

} // namespace rmanova::bayes
