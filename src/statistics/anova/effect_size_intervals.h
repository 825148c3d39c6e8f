// Effect sizes with confidence intervals: partial eta squared and Cohen's d_z from their
// test statistics, by inverting the noncentral F and t distributions in the noncentrality
// (J. H. Steiger, Beyond the F test, Psychological Methods 9, 2004), and omega squared for
// the one-way repeated-measures design.
//
// Partial eta squared, as effectsize::F_to_eta2(F, df1, df2, alternative = "two.sided"):
//   estimate = F df1 / (F df1 + df2)
//   P(F' <= F | lambda) falls as lambda grows; with alpha = 1 - level,
//   lambda_low solves P(F' <= F | lambda) = 1 - alpha/2 (0 when already P(F' <= F | 0) <= it),
//   lambda_high solves P(F' <= F | lambda) = alpha/2 (0 when already P(F' <= F | 0) <= it),
//   interval = [lambda_low / (lambda_low + df2), lambda_high / (lambda_high + df2)].
//   The estimate is biased upwards: for a small F (about F < 1) the interval can end below
//   it, and below F's alpha/2 point it is [0, 0] (F = 0.3 on (9, 12): estimate 0.184,
//   interval [0, 0.103]).
// Cohen's d_z of a paired comparison of n subjects, t = mean / (SD / sqrt(n)), as
// effectsize::cohens_d(x, y, paired = TRUE):
//   estimate = t / sqrt(n)
//   delta_low, delta_high solve P(T' <= t | n - 1, delta) = 1 - alpha/2 and alpha/2,
//   interval = [delta_low / sqrt(n), delta_high / sqrt(n)].
// The roots come from Boost's TOMS 748 solver to 2^-48 relative (about 4e-15), far inside
// the digits a reported interval needs; an end it cannot bracket is not defined (with
// kNoBracket): Boost's noncentral distributions give up beyond a noncentrality of about 4e9
// (F = 1e9 on 9 df, say), where the interval is then not defined.
// Omega squared for k conditions and n subjects:
//   (k - 1)(MS_conditions - MS_residual) / (SS_total + MS_subjects), below 0 taken as 0,
//   SS_total = SS_subjects + SS_conditions + SS_residual.
//
// Example: F = 4 on (2, 20) df: estimate 8/28 = 0.2857; P(F' <= 4 | 0) = 0.9654 < 0.975, so
// lambda_low = 0; lambda_high = 23.177, so the 95 % interval is [0, 23.177 / 43.177 = 0.5368].
#pragma once

#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>

namespace rmanova {

struct EffectSizeInterval {
    Value estimate;
    Value low, high; ///< the ends of the interval at the level asked for
};

/// Partial eta squared from F on (df1, df2) df; an undefined F gives an undefined result
/// with its reason. Throws std::invalid_argument unless 0 < level < 1.
EffectSizeInterval partialEtaSquaredInterval(const Value &F, long double df1, long double df2,
                                             long double level = kDefaultCiLevel);

/// Cohen's d_z from the paired t of n subjects; an undefined t gives an undefined result with
/// its reason. Throws std::invalid_argument unless 0 < level < 1.
EffectSizeInterval cohensDzInterval(const Value &t, std::int32_t n,
                                    long double level = kDefaultCiLevel);

/// Omega squared from the sums of squares of n subjects and k conditions; not defined for
/// n < 2 or k < 2 (no residual) or when SS_total + MS_subjects is 0.
Value omegaSquared(long double ssSubjects, long double ssConditions, long double ssResidual,
                   std::int32_t n, std::int32_t k);

} // namespace rmanova
