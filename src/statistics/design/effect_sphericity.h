// Sphericity of one within-subject effect: Mauchly's test and the Greenhouse-Geisser and
// Huynh-Feldt epsilons, from the effect's block of the error SSCP in the orthonormal basis
// (factorial_basis.h): E = C S C' (N - g) for the effect's p x k contrasts C and the
// covariance S of the conditions pooled over the g groups, as car's summary of a
// multivariate linear model computes them.
//
// The eigenvalues lambda of E (Eigen's symmetric solver) give, with nu = N - g error df:
//   W   = prod(lambda) / (sum(lambda) / p)^p, as exp(sum(ln(lambda / mean(lambda))))
//   GG  = (sum lambda)^2 / (p sum lambda^2), kept within [1/p, 1] against rounding
//   HF  = ((nu + 1) p GG - 2) / (p (nu - p GG)), Lecoutre's (1991) correction for groups;
//         1 where it is above 1, negative or not defined (as the one-way analysis)
//   rho = 1 - (2p^2 + p + 2) / (6 p nu), chi2 = -nu rho ln W, f = p(p + 1)/2 - 1
//   P(chi2) = P1 + w2 (P2 - P1), P1 = P(chi^2_f > chi2), P2 = P(chi^2_{f+4} > chi2),
//   w2 = (p + 2)(p - 1)(p - 2)(2p^3 + 6p^2 + 3k + 2) / (288 (nu p rho)^2)
// k in w2 is the number of conditions of the whole design, not p + 1: car computes it with
// the rows of the effect's contrast matrix, and Mauchly's p here is car's (with one factor
// k = p + 1, the one-way analysis's).
// With one group nu = n - 1 and everything is the one-way analysis's (sphericity.h).
// An effect with one df has no test (its sphericity always holds) and both epsilons 1.
#pragma once

#include "statistics/sums/condition_moments.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rmanova::design {

struct MauchlyTest {
    long double W = 0;
    long double chi2 = 0;
    std::int64_t df = 0;
    long double p = 0;
};

struct EffectSphericity {
    std::optional<MauchlyTest> mauchly;
    Message mauchlyReason; ///< why mauchly is absent
    std::optional<long double> greenhouseGeisser;
    std::optional<long double> huynhFeldt;
    Message epsilonReason; ///< why the epsilons are absent
};

/// Sphericity from the effect's p x p error SSCP `block` with `errorDf` = N - g df, in a
/// design of `conditions` conditions.
EffectSphericity effectSphericity(const ConditionMatrix &block, std::int64_t errorDf,
                                  std::int32_t conditions);

/// Lecoutre's Huynh-Feldt epsilon before the cap: ((nu + 1) p GG - 2) / (p (nu - p GG)).
long double lecoutreHuynhFeldt(long double errorDf, long double p, long double greenhouseGeisser);

} // namespace rmanova::design
