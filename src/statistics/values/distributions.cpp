/*
 * Computes tail probabilities, cumulative probabilities and quantiles in the same steps: check the
 * arguments, build a Boost distribution under the Quiet policy, check the result. Since that
 * policy reports errors as NaN or infinity, the check after the call is as necessary as the one
 * before it. Probabilities go through one helper that rejects and clamps; quantiles have no such
 * bounds and are only tested for being finite.
 */
#include "statistics/values/distributions.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <cmath>
#include <exception>

namespace rmanova::distributions {
namespace {

namespace bm = boost::math;
namespace bp = boost::math::policies;

// Every error gives a NaN or an infinity, checked below; nothing is promoted, so long double
// stays the working type.
using Quiet =
    bp::policy<bp::domain_error<bp::ignore_error>, bp::pole_error<bp::ignore_error>,
               bp::overflow_error<bp::ignore_error>, bp::evaluation_error<bp::ignore_error>,
               bp::rounding_error<bp::ignore_error>, bp::promote_float<false>,
               bp::promote_double<false>>;

// Infinite degrees of freedom are refused along with NaN, zero and negative ones; fractional ones
// such as 2.5 pass.
bool usable(long double df) { return std::isfinite(df) && df > 0; }

std::optional<long double> probability(long double p) {
    if (!std::isfinite(p)) {
        return std::nullopt;
    }
    // Rounding can carry a result slightly past an end, as when a tail near 0.5 is doubled, so it
    // is pulled back into [0, 1].
    return p < 0 ? 0.0L : (p > 1 ? 1.0L : p);
}

} // namespace

std::optional<long double> fUpperTail(long double f, long double df1, long double df2) {
    if (!usable(df1) || !usable(df2) || !std::isfinite(f) || f < 0) {
        return std::nullopt;
    }
    const bm::fisher_f_distribution<long double, Quiet> dist(df1, df2);
    return probability(bm::cdf(bm::complement(dist, f)));
}

std::optional<long double> chiSquaredUpperTail(long double x, long double df) {
    if (!usable(df) || !std::isfinite(x) || x < 0) {
        return std::nullopt;
    }
    const bm::chi_squared_distribution<long double, Quiet> dist(df);
    return probability(bm::cdf(bm::complement(dist, x)));
}

std::optional<long double> tTwoSided(long double t, long double df) {
    if (!usable(df) || std::isnan(t)) {
        return std::nullopt;
    }
    // Nothing lies beyond an infinite t, so p has a plain limit of 0; fUpperTail, by contrast,
    // refuses an infinite f.
    if (std::isinf(t)) {
        return 0.0L;
    }
    const bm::students_t_distribution<long double, Quiet> dist(df);
    // By symmetry the two tails are twice the upper one at |t|, so t = -2 and t = 2 give the same
    // p.
    return probability(2 * bm::cdf(bm::complement(dist, std::fabs(t))));
}

std::optional<long double> tUpperQuantile(long double upper, long double df) {
    // The range is negated as a whole so that NaN, which fails both comparisons, is refused too.
    if (!usable(df) || !(upper > 0 && upper < 1)) {
        return std::nullopt;
    }
    const bm::students_t_distribution<long double, Quiet> dist(df);
    // The complement takes the upper probability directly, without forming 1 - upper; 0.025 gives
    // a positive quantile, 0.975 its negative.
    const long double q = bm::quantile(bm::complement(dist, upper));
    if (!std::isfinite(q)) {
        return std::nullopt;
    }
    return q;
}

std::optional<long double> normalTwoSided(long double z) {
    if (std::isnan(z)) {
        return std::nullopt;
    }
    if (std::isinf(z)) {
        return 0.0L;
    }
    const bm::normal_distribution<long double, Quiet> dist;
    return probability(2 * bm::cdf(bm::complement(dist, std::fabs(z))));
}

std::optional<long double> normalQuantile(long double lower) {
    if (!(lower > 0 && lower < 1)) {
        return std::nullopt;
    }
    const bm::normal_distribution<long double, Quiet> dist;
    // Here the probability is the one below: 0.5 gives 0 and 0.975 about 1.96.
    const long double q = bm::quantile(dist, lower);
    if (!std::isfinite(q)) {
        return std::nullopt;
    }
    return q;
}

std::optional<long double> nonCentralFCdf(long double f, long double df1, long double df2,
                                          long double lambda) {
    if (!usable(df1) || !usable(df2) || !std::isfinite(f) || f < 0 || !std::isfinite(lambda) ||
        lambda < 0) {
        return std::nullopt;
    }
    try {
        const bm::non_central_f_distribution<long double, Quiet> dist(df1, df2, lambda);
        return probability(bm::cdf(dist, f));
    } catch (const std::exception &) { // see nonCentralTCdf
        return std::nullopt;
    }
}

std::optional<long double> nonCentralTCdf(long double t, long double df, long double delta) {
    // delta may have either sign, unlike lambda above, so it only has to be finite.
    if (!usable(df) || !std::isfinite(t) || !std::isfinite(delta)) {
        return std::nullopt;
    }
    try {
        const bm::non_central_t_distribution<long double, Quiet> dist(df, delta);
        return probability(bm::cdf(dist, t));
    } catch (const std::exception &) {
        // Some of Boost's internal steps ignore the policy and throw (a huge noncentrality
        // overflows an integer conversion: boost::math::rounding_error).
        return std::nullopt;
    }
}

} // namespace rmanova::distributions
