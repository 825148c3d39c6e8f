// Sphericity: Mauchly's test and the Greenhouse-Geisser and Huynh-Feldt epsilons.
//
// The p = k - 1 orthonormal Helmert contrasts of a subject's centred scores e = X[i] - C are
//   z[m] = (e[1] + ... + e[m] - m e[m + 1]) / sqrt(m (m + 1))        m = 1 .. p
// (a running sum, so O(k) per subject), and S = sum over i of z z' / (n - 1), accumulated in
// one pass in extended precision (O(p^2) per subject). A constant added to every score of a
// subject cancels in e[1..m] - m e[m + 1] before anything is squared.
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

#include "analysis/data_matrix.h"
#include "statistics/statistics.h"

#include <optional>
#include <string>
#include <vector>

namespace rmanova {

struct SphericityAnalysis {
    std::optional<Sphericity> mauchly;
    std::string mauchlyReason; ///< why mauchly is absent
    std::optional<long double> greenhouseGeisser;
    std::optional<long double> huynhFeldt;
    std::string epsilonReason; ///< why the epsilons are absent
};

/// Sphericity of `x` given its condition means C[1..k] (at [0..k-1]).
SphericityAnalysis analyseSphericity(const DataMatrix &x,
                                     const std::vector<long double> &conditionMeans);

/// The Huynh-Feldt epsilon from n subjects, p = k - 1 contrasts and the Greenhouse-Geisser
/// epsilon, before the cap at 1 (infinite when n - 1 = p GG).
long double huynhFeldtUncapped(long double n, long double p, long double greenhouseGeisser);

} // namespace rmanova
