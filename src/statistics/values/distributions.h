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

/// P(|Z| > |z|) for a standard normal Z, the two-sided p of a z test; nullopt for NaN.
std::optional<long double> normalTwoSided(long double z);

/// The standard normal quantile with `lower` probability below it; 0 < lower < 1, else
/// nullopt.
std::optional<long double> normalQuantile(long double lower);

/// P(F <= f) for the noncentral F(df1, df2) with noncentrality lambda; df1, df2 > 0,
/// lambda >= 0 and f >= 0, else nullopt (also when Boost gives no finite number).
std::optional<long double> nonCentralFCdf(long double f, long double df1, long double df2,
                                          long double lambda);

/// P(T <= t) for the noncentral t(df) with noncentrality delta; df > 0 and t, delta finite,
/// else nullopt (also when Boost gives no finite number).
std::optional<long double> nonCentralTCdf(long double t, long double df, long double delta);

} // namespace rmanova::distributions
