// The distributions the analysis needs, from Boost.Math in extended precision.
//
// Upper tails are taken through complements (cdf(complement(...))), never 1 - cdf, so a small
// p keeps its digits. Boost's errors are turned off by the policy: an argument outside a
// distribution's domain gives nullopt here instead of an exception from deep inside.
#pragma once

#include <optional>

namespace rmanova::distributions {

/// P(F(df1, df2) > f); df1, df2 > 0 and f >= 0, else nullopt.
std::optional<long double> fUpperTail(long double f, long double df1, long double df2);

/// P(chi^2(df) > x); df > 0 and x >= 0, else nullopt.
std::optional<long double> chiSquaredUpperTail(long double x, long double df);

/// P(|T(df)| > |t|), the two-sided p of a t test; df > 0, else nullopt.
std::optional<long double> tTwoSided(long double t, long double df);

/// The t(df) quantile with `upper` probability above it, e.g. upper = 0.025 for a 95 %
/// interval; df > 0, else nullopt.
std::optional<long double> tUpperQuantile(long double upper, long double df);

} // namespace rmanova::distributions
