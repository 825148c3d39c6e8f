#include "statistics/anova/effect_size_intervals.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <boost/math/tools/roots.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rmanova {
namespace {

namespace bm = boost::math;
namespace bp = boost::math::policies;

// A root that cannot be bracketed comes back as a value, not an exception; every result is
// checked for a change of sign before it is used.
using Quiet =
    bp::policy<bp::domain_error<bp::ignore_error>, bp::evaluation_error<bp::ignore_error>>;

// 2^-48 relative, about 4e-15.
constexpr int kToleranceBits = 48;
constexpr std::uintmax_t kMostEvaluations = 300;
// Widenings of a bracket before an end is given up as not defined.
constexpr int kMostWidenings = 64;

// Where the falling function g changes sign within [a, b], given g(a) > 0 > g(b).
template <typename G>
std::optional<long double> solveBracketed(G g, long double a, long double b, long double ga,
                                          long double gb) {
    std::uintmax_t evaluations = kMostEvaluations;
    const auto [low, high] = bm::tools::toms748_solve(
        g, a, b, ga, gb, bm::tools::eps_tolerance<long double>(kToleranceBits), evaluations,
        Quiet());
    const long double gLow = g(low);
    const long double gHigh = g(high);
    if (!std::isfinite(low) || !std::isfinite(high) || !(gLow >= 0 && gHigh <= 0)) {
        return std::nullopt;
    }
    return low + (high - low) / 2;
}

// lambda >= 0 where P(F' <= f | df1, df2, lambda) = target (falling in lambda), or 0 when it
// is already at most the target at lambda = 0.
std::optional<long double> noncentrality(long double f, long double df1, long double df2,
                                         long double target) {
    const auto g = [&](long double lambda) {
        const auto p = distributions::nonCentralFCdf(f, df1, df2, lambda);
        return p ? *p - target : std::numeric_limits<long double>::quiet_NaN();
    };
    const long double atZero = g(0);
    if (std::isnan(atZero)) {
        return std::nullopt;
    }
    if (atZero <= 0) {
        return 0.0L;
    }
    const long double guess = std::max(f * df1, 1.0L);
    std::uintmax_t evaluations = kMostEvaluations;
    const auto [low, high] = bm::tools::bracket_and_solve_root(
        g, guess, 2.0L, false, bm::tools::eps_tolerance<long double>(kToleranceBits), evaluations,
        Quiet());
    const long double gLow = g(low);
    const long double gHigh = g(high);
    if (!std::isfinite(low) || !std::isfinite(high) || low < 0 || !(gLow >= 0 && gHigh <= 0)) {
        return std::nullopt;
    }
    return low + (high - low) / 2;
}

// delta where P(T' <= t | df, delta) = target (falling in delta).
std::optional<long double> tNoncentrality(long double t, long double df, long double target,
                                          long double width) {
    const auto g = [&](long double delta) {
        const auto p = distributions::nonCentralTCdf(t, df, delta);
        return p ? *p - target : std::numeric_limits<long double>::quiet_NaN();
    };
    // Widen [t - w, t + w] until g changes sign across it (a NaN ends the widening).
    long double a = t - width;
    long double ga = g(a);
    for (int i = 0; ga <= 0; ++i) {
        if (i == kMostWidenings) {
            return std::nullopt;
        }
        a -= std::ldexp(width, i);
        ga = g(a);
    }
    long double b = t + width;
    long double gb = g(b);
    for (int i = 0; gb >= 0; ++i) {
        if (i == kMostWidenings) {
            return std::nullopt;
        }
        b += std::ldexp(width, i);
        gb = g(b);
    }
    if (std::isnan(ga) || std::isnan(gb)) {
        return std::nullopt;
    }
    return solveBracketed(g, a, b, ga, gb);
}

Value end(const std::optional<long double> &v) {
    return v ? finiteValue(*v) : Value::undefined(reasons::kNoBracket);
}

} // namespace

EffectSizeInterval partialEtaSquaredInterval(const Value &F, long double df1, long double df2,
                                             long double level) {
    requireCiLevel(level);
    EffectSizeInterval out;
    if (!F.defined()) {
        out.estimate = out.low = out.high = Value::undefined(F.reason);
        return out;
    }
    if (!(df1 > 0 && df2 > 0)) {
        out.estimate = out.low = out.high = Value::undefined(reasons::kNoDegreesOfFreedom);
        return out;
    }
    const long double f = std::max(*F.value, 0.0L); // a negative F only comes from rounding
    out.estimate = finiteValue(f * df1 / (f * df1 + df2));
    const long double alpha = 1 - level;
    const auto toEta = [df2](const std::optional<long double> &lambda) {
        return lambda ? std::optional<long double>(*lambda / (*lambda + df2)) : std::nullopt;
    };
    out.low = end(toEta(noncentrality(f, df1, df2, 1 - alpha / 2)));
    out.high = end(toEta(noncentrality(f, df1, df2, alpha / 2)));
    return out;
}

EffectSizeInterval cohensDzInterval(const Value &t, std::int32_t n, long double level) {
    requireCiLevel(level);
    EffectSizeInterval out;
    if (!t.defined()) {
        out.estimate = out.low = out.high = Value::undefined(t.reason);
        return out;
    }
    if (n < 2) {
        out.estimate = out.low = out.high = Value::undefined(reasons::kOneSubject);
        return out;
    }
    const long double root = std::sqrt(static_cast<long double>(n));
    const long double df = n - 1;
    out.estimate = finiteValue(*t.value / root);
    const long double alpha = 1 - level;
    // A first width from the large-sample spread of delta: z sqrt(1 + t^2 / (2 df)).
    const long double z = distributions::normalQuantile(1 - alpha / 2).value_or(2);
    const long double width = z * std::sqrt(1 + *t.value * *t.value / (2 * df)) + 1;
    const auto toDz = [root](const std::optional<long double> &delta) {
        return delta ? std::optional<long double>(*delta / root) : std::nullopt;
    };
    out.low = end(toDz(tNoncentrality(*t.value, df, 1 - alpha / 2, width)));
    out.high = end(toDz(tNoncentrality(*t.value, df, alpha / 2, width)));
    return out;
}

Value omegaSquared(long double ssSubjects, long double ssConditions, long double ssResidual,
                   std::int32_t n, std::int32_t k) {
    if (n < 2 || k < 2) {
        return Value::undefined(reasons::kNoDegreesOfFreedom);
    }
    // The ratio is free of the sums' scale: taken over the largest sum first, the total
    // cannot pass the range when the sums are near its top (nor lose digits near its bottom).
    const long double largest =
        std::max({std::fabs(ssSubjects), std::fabs(ssConditions), std::fabs(ssResidual)});
    if (std::isfinite(largest) && largest > 0) {
        ssSubjects /= largest;
        ssConditions /= largest;
        ssResidual /= largest;
    }
    const long double msSubjects = ssSubjects / (n - 1);
    const long double msConditions = ssConditions / (k - 1);
    const long double msResidual =
        ssResidual / (static_cast<long double>(n - 1) * static_cast<long double>(k - 1));
    const long double denominator = ssSubjects + ssConditions + ssResidual + msSubjects;
    if (!(denominator > 0)) {
        return Value::undefined(reasons::kNoVariation);
    }
    const Value omega = finiteValue((k - 1) * (msConditions - msResidual) / denominator);
    return omega.defined() ? Value::of(std::max(*omega.value, 0.0L)) : omega;
}

} // namespace rmanova
