// Sphericity: Mauchly's test and the Greenhouse-Geisser and Huynh-Feldt epsilons.
//
// S is the p x p covariance of the p = k - 1 orthonormal Helmert contrasts
//   z[m] = (e[1] + ... + e[m] - m e[m + 1]) / sqrt(m (m + 1))        m = 1 .. p
// of a subject's scores: S = H S_w H', H the contrasts' rows and S_w the covariance of the
// subject-centred scores (condition_moments.h; contrasts do not see a subject's level, so S_w
// gives the same S as the covariance of the scores themselves, with its digits). Each row of H
// is a running sum, so H S_w H' takes O(k^2).
//
// The eigenvalues lambda of S (Eigen's symmetric solver) give everything else:
//   W   = prod(lambda) / (sum(lambda) / p)^p, as exp(sum(ln(lambda / mean(lambda))))
//   GG  = (sum lambda)^2 / (p sum lambda^2), kept within [1/p, 1] against rounding
//   HF  = (n p GG - 2) / (p (n - 1 - p GG)), capped at 1 (1 when the denominator is 0)
//   nu = n - 1, rho = 1 - (2p^2 + p + 2) / (6 p nu), chi2 = -nu rho ln W, f = p(p + 1)/2 - 1
//   P(chi2) = P1 + w2 (P2 - P1), P1 = P(chi^2_f > chi2), P2 = P(chi^2_{f+4} > chi2),
//   w2 = (p + 2)(p - 1)(p - 2)(2p^3 + 6p^2 + 3k + 2) / (288 (nu p rho)^2)
// Example: k = 2 gives p = 1, W = 1 and f = 0: no test, and both epsilons are 1.
#pragma once

#include "statistics/sums/condition_moments.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rmanova {

/// Mauchly's test; absent (with the reason) when k <= 2, n - 1 < k - 1 or the contrasts'
/// covariance is singular (two identical columns, for instance).
struct Sphericity {
    long double W = 0;
    long double chi2 = 0;
    std::int32_t df = 0;
    long double p = 0;
};

struct SphericityAnalysis {
    std::optional<Sphericity> mauchly;
    Message mauchlyReason; ///< why mauchly is absent
    std::optional<long double> greenhouseGeisser;
    std::optional<long double> huynhFeldt;
    Message epsilonReason; ///< why the epsilons are absent
};

/// Sphericity from the moments; absent, with the reason, where the moments have no covariance.
SphericityAnalysis analyseSphericity(const ConditionMoments &moments);

/// The Huynh-Feldt epsilon from n subjects, p = k - 1 contrasts and the Greenhouse-Geisser
/// epsilon, before the cap at 1 (infinite when n - 1 = p GG).
long double huynhFeldtUncapped(long double n, long double p, long double greenhouseGeisser);

} // namespace rmanova
