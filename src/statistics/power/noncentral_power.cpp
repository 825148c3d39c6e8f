/*
 * Computes the power of an F test from the noncentral F distribution and inverts it in two ways.
 * lambdaForPower solves for a continuous noncentrality at fixed degrees of freedom, while
 * smallestSampleSize searches whole subject counts, where the noncentrality and df2 move together.
 * Both bracket the target by doubling and rely on power growing along the way. Every power goes
 * through fTestPower, whose InvalidPlan passes straight out of the searches and the curve, so no
 * NaN steers a comparison.
 */
#include "statistics/power/noncentral_power.h"

#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace rmanova::power {

namespace {

// Errors come back as NaN or infinity instead of exceptions from inside Boost, so that they
// become one message of ours.
using Policy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_float<false>, boost::math::policies::promote_double<false>>;

} // namespace

InvalidPlan::InvalidPlan(Message message) : TranslatedError(std::move(message)) {}

InvalidPlan::InvalidPlan(const Word &text, std::initializer_list<FillPart> parts)
    : InvalidPlan(fillIn(text, parts)) {}

std::string messageNumber(long double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6Lg", x);
    return buffer;
}

long double fTestPower(long double lambda, long double df1, long double df2, long double alpha) {
    namespace bm = boost::math;
    if (lambda == 0)
        return alpha; // the central F: Boost's noncentral F wants λ > 0
    long double critical = 0;
    long double power = 0;
    try {
        // The central F's upper α quantile as fisher_f's quantile(complement(...)) takes it,
        // from the inverse of the complemented incomplete beta: x and y = 1 − x.
        long double y = 0;
        // y is taken from Boost rather than computed as 1 - x, which would lose digits when x is
        // close to 1. For df1 = df2 = 2 and alpha = 0.05, x = 0.95 and y = 0.05, so the critical
        // value is 19.
        const long double x = bm::ibetac_inv(df1 / 2, df2 / 2, alpha, &y, Policy());
        critical = df2 * x / (df1 * y);
        const bm::non_central_f_distribution<long double, Policy> shifted(df1, df2, lambda);
        power = bm::cdf(bm::complement(shifted, critical));
    } catch (const std::exception &) {
        // Some of Boost's inner steps throw whatever the policy (a huge noncentrality
        // overflows an integer conversion).
        throw InvalidPlan(words::kNoPower, {});
    }
    // The ignore_error policies let NaN or infinity come back silently, and NaN would pass both
    // range comparisons, hence the finiteness tests.
    if (!std::isfinite(critical) || !std::isfinite(power) || power < 0 || power > 1)
        throw InvalidPlan(words::kNoPower, {});
    return power;
}

long double lambdaForPower(long double df1, long double df2, long double alpha,
                           long double target) {
    constexpr long double kLargestLambda = 1e9L;
    const auto shortfall = [&](long double lambda) {
        return fTestPower(lambda, df1, df2, alpha) - target;
    };
    long double lo = 0;
    long double flo = alpha - target; // the power at λ = 0 is α
    long double hi = 1;
    long double fhi = shortfall(hi);
    while (fhi < 0) {
        // The limit is tested before doubling, so the last value tried is 2^30, the first power of
        // two above it.
        if (hi >= kLargestLambda)
            throw InvalidPlan(words::kNoDetectableEffect, {});
        // The failed upper end becomes the new lower end with its known shortfall, so flo stays
        // negative and no point is evaluated twice.
        lo = hi;
        flo = fhi;
        hi *= 2;
        fhi = shortfall(hi);
    }
    if (fhi == 0)
        return hi;
    std::uintmax_t iterations = 200;
    // The solver needs end values of opposite sign: flo < 0 holds because alpha < target, and fhi
    // > 0 because an exact hit has already returned.
    const auto [left, right] = boost::math::tools::toms748_solve(
        shortfall, lo, hi, flo, fhi, boost::math::tools::eps_tolerance<long double>(52),
        iterations);
    return left + (right - left) / 2;
}

long double PowerModel::lambda(int n) const {
    return slope * static_cast<long double>(n - offset) * epsilon;
}

long double PowerModel::df2(int n) const {
    return static_cast<long double>(n - 1) * effectDf * epsilon;
}

int smallestSampleSize(const PowerModel &model, long double target) {
    if (model.power(kMinSubjects) >= target)
        return kMinSubjects;
    // power(lo) < target <= power(hi)
    int lo = kMinSubjects;
    int hi = 2 * kMinSubjects;
    while (model.power(hi) < target) {
        // Equality is enough here because the std::min below makes hi land exactly on
        // kMaxSubjects.
        if (hi == kMaxSubjects)
            throw InvalidPlan(words::kNoSampleSize,
                              {std::to_string(kMaxSubjects), messageNumber(target)});
        lo = hi;
        hi = std::min(2 * hi, kMaxSubjects);
    }
    // The bracket keeps its invariant until its ends are neighbours. If 11 is the first sufficient
    // size, doubling stops at (8, 16] and the midpoints 12, 10, 11 leave hi = 11.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (model.power(mid) >= target ? hi : lo) = mid;
    }
    return hi;
}

std::vector<PowerPoint> powerCurve(const PowerModel &model, int n) {
    // Computed in long long because 2n can exceed the range of int.
    const long long end = std::max(2LL * n, 20LL);
    // Rounds the division up so that the grid stays within kCurvePoints. For n = 150, end = 300
    // and step = 397 / 100 = 3, giving 2, 5, ..., 299.
    const long long step =
        std::max(1LL, (end - kMinSubjects + kCurvePoints - 2) / (kCurvePoints - 1));
    std::vector<PowerPoint> curve;
    bool holdsN = false;
    for (long long x = kMinSubjects; x <= end; x += step) {
        // Inserts n just before the first grid point beyond it, which keeps the order: 150 goes
        // between 149 and 152.
        if (!holdsN && x > n) {
            curve.push_back({n, model.power(n)});
            holdsN = true;
        }
        if (x > std::numeric_limits<int>::max())
            break;
        const int at = static_cast<int>(x);
        curve.push_back({at, model.power(at)});
        holdsN = holdsN || at == n;
    }
    if (!holdsN)
        curve.push_back({n, model.power(n)});
    return curve;
}

} // namespace rmanova::power
