/*
 * Computes the epsilons and Mauchly's test of one effect from the eigenvalues of its error matrix.
 * effectSphericity first turns away input that allows no result, then sets the epsilons, and only
 * then tries the test, so a failure that late still returns the epsilons, with a reason for the
 * missing test. lecoutreHuynhFeldt gives a raw value that effectSphericity caps, and mauchlyP
 * turns the statistic into a p-value.
 */
#include "statistics/design/effect_sphericity.h"

#include "statistics/design/design_texts.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rmanova::design {
namespace {

// An eigenvalue this small next to the largest one is a zero that rounding left behind
// (as the one-way analysis decides it).
constexpr long double kSingularRatio = 64 * std::numeric_limits<long double>::epsilon();

// With p = 2 the factor p - 2 makes w2 zero, leaving the plain upper tail with f = 2. If either
// tail is missing, so is the p-value.
std::optional<long double> mauchlyP(long double chi2, long double p, std::int32_t k,
                                    long double nu) {
    const long double rho = 1 - (2 * p * p + p + 2) / (6 * p * nu);
    const long double f = p * (p + 1) / 2 - 1;
    const long double npr = nu * p * rho;
    const long double w2 = (p + 2) * (p - 1) * (p - 2) *
                           (2 * p * p * p + 6 * p * p + 3 * static_cast<long double>(k) + 2) /
                           (288 * npr * npr);
    const auto p1 = distributions::chiSquaredUpperTail(chi2, f);
    const auto p2 = distributions::chiSquaredUpperTail(chi2, f + 4);
    if (!p1 || !p2) {
        return std::nullopt;
    }
    return std::clamp(*p1 + w2 * (*p2 - *p1), 0.0L, 1.0L);
}

EffectSphericity without(const Word &why) {
    EffectSphericity out;
    out.mauchlyReason = out.epsilonReason = why;
    return out;
}

} // namespace

long double lecoutreHuynhFeldt(long double errorDf, long double p, long double gg) {
    return ((errorDf + 1) * p * gg - 2) / (p * (errorDf - p * gg));
}

EffectSphericity effectSphericity(const ConditionMatrix &block, std::int64_t errorDf,
                                  std::int32_t conditions) {
    const Eigen::Index p = block.rows();
    if (p < 2) {
        EffectSphericity out;
        out.mauchlyReason = texts::kOneDfEffect;
        out.greenhouseGeisser = out.huynhFeldt = 1;
        return out;
    }
    // With errorDf >= p >= 2, rho below is at least 1/2, and the Huynh-Feldt denominator cannot go
    // negative because gg <= 1.
    if (errorDf < p) {
        return without(texts::kTooFewErrorDf);
    }
    if (!block.allFinite()) {
        return without(reasons::kOverflow);
    }
    const ConditionMatrix symmetric = (block + block.transpose()) / 2;
    Eigen::SelfAdjointEigenSolver<ConditionMatrix> solver(symmetric, Eigen::EigenvaluesOnly);
    if (solver.info() != Eigen::Success) {
        return without(reasons::kNoEigenvalues);
    }
    const auto &lambda = solver.eigenvalues(); // ascending
    const long double largest = lambda(lambda.size() - 1);
    // The negated comparison also catches NaN. A zero matrix must stop here, as its epsilon would
    // be 0 / 0.
    if (!(largest > 0) || !std::isfinite(largest)) {
        return without(reasons::kNoContrastVariance);
    }
    // sums of the eigenvalues scaled by a power of two near the largest, exactly: epsilon is
    // free of the scale, and squares near the ends of the range would overflow
    const int exponent = std::ilogb(largest);
    long double sum = 0;
    long double sumSquares = 0;
    for (Eigen::Index m = 0; m < lambda.size(); ++m) {
        // Eigenvalues 1 and 3 have exponent 1 and become 0.5 and 1.5, so sum = 2, sumSquares = 2.5
        // and gg = 4 / (2 * 2.5) = 0.8.
        const long double scaled = std::ldexp(lambda(m), -exponent);
        sum += scaled;
        sumSquares += scaled * scaled;
    }

    EffectSphericity out;
    const auto pp = static_cast<long double>(p);
    const auto nu = static_cast<long double>(errorDf);
    const long double gg = std::clamp(sum * sum / (pp * sumSquares), 1 / pp, 1.0L);
    out.greenhouseGeisser = gg;
    const long double hf = lecoutreHuynhFeldt(nu, pp, gg);
    // For p = 2, nu = 10 and gg = 0.8, hf is 15.6 / 16.8, about 0.93. When nu = p and gg = 1 the
    // zero denominator gives infinity, which becomes 1 too.
    out.huynhFeldt = (std::isnan(hf) || hf > 1 || hf < 0) ? 1.0L : hf;

    // The smallest eigenvalue may be zero or slightly negative, which the logarithm below cannot
    // take.
    if (lambda(0) <= largest * kSingularRatio * pp) {
        out.mauchlyReason = reasons::kSingularCovariance;
        return out;
    }
    const long double mean = std::ldexp(sum / pp, exponent);
    long double logW = 0;
    for (Eigen::Index m = 0; m < lambda.size(); ++m) {
        // Logarithms avoid a product that could overflow or underflow; 1 and 3 with mean 2 give W
        // = 0.5 * 1.5 = 0.75.
        logW += std::log(lambda(m) / mean);
    }
    logW = std::min(logW, 0.0L); // W <= 1; rounding must not make chi2 negative
    const long double rho = 1 - (2 * pp * pp + pp + 2) / (6 * pp * nu);
    MauchlyTest test;
    test.W = std::exp(logW);
    test.chi2 = -nu * rho * logW;
    test.df = static_cast<std::int64_t>(p) * (p + 1) / 2 - 1;
    const std::optional<long double> pValue = mauchlyP(test.chi2, pp, conditions, nu);
    if (!std::isfinite(test.W) || !std::isfinite(test.chi2) || !pValue) {
        out.mauchlyReason = reasons::kSingularCovariance;
        return out;
    }
    test.p = *pValue;
    out.mauchly = test;
    return out;
}

} // namespace rmanova::design
