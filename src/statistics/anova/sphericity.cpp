#include "statistics/anova/sphericity.h"

#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rmanova {
namespace {

using Matrix = ConditionMatrix;

// An eigenvalue this small next to the largest one is a zero that rounding left behind:
// with it S is singular and W is 0 (ln W is minus infinity).
constexpr long double kSingularRatio = 64 * std::numeric_limits<long double>::epsilon();

// S = H S_w H' for the p x k Helmert rows H (header): T = H S_w row by row from a running sum
// of S_w's rows, then S = T H' the same way along T's rows.
Matrix contrastCovariance(const ConditionMatrix &within) {
    const Eigen::Index k = within.rows();
    const Eigen::Index p = k - 1;
    std::vector<long double> scale(static_cast<std::size_t>(p));
    for (Eigen::Index m = 1; m <= p; ++m) {
        scale[static_cast<std::size_t>(m - 1)] =
            1 / std::sqrt(static_cast<long double>(m) * static_cast<long double>(m + 1));
    }
    // row m - 1 of H applied to the columns of a: (a.row(0) + ... + a.row(m - 1) - m a.row(m))
    // times scale
    const auto helmertRows = [&](const Matrix &a) {
        Matrix out(p, a.cols());
        Eigen::Matrix<long double, 1, Eigen::Dynamic> prefix =
            Eigen::Matrix<long double, 1, Eigen::Dynamic>::Zero(a.cols());
        for (Eigen::Index m = 1; m <= p; ++m) {
            prefix += a.row(m - 1);
            out.row(m - 1) = (prefix - static_cast<long double>(m) * a.row(m)) *
                             scale[static_cast<std::size_t>(m - 1)];
        }
        return out;
    };
    const Matrix t = helmertRows(within);        // H S_w, p x k
    const Matrix s = helmertRows(t.transpose()); // H (H S_w)' = H S_w H', p x p
    return (s + s.transpose()) / 2;              // symmetric to the last bit
}

long double mauchlyP(long double chi2, std::int32_t k, long double nu) {
    const long double p = k - 1;
    const long double rho = 1 - (2 * p * p + p + 2) / (6 * p * nu);
    const long double f = p * (p + 1) / 2 - 1;
    const long double npr = nu * p * rho;
    // 3 k + 2, not 3 p + 2: R's mauchly.test (and the packages built on it) compute the
    // correction with the number of conditions there, and Mauchly's p here is theirs. Keep it.
    const long double w2 =
        (p + 2) * (p - 1) * (p - 2) * (2 * p * p * p + 6 * p * p + 3 * k + 2) / (288 * npr * npr);
    const auto p1 = distributions::chiSquaredUpperTail(chi2, f);
    const auto p2 = distributions::chiSquaredUpperTail(chi2, f + 4);
    if (!p1 || !p2) {
        return std::numeric_limits<long double>::quiet_NaN();
    }
    return std::clamp(*p1 + w2 * (*p2 - *p1), 0.0L, 1.0L);
}

} // namespace

long double huynhFeldtUncapped(long double n, long double p, long double gg) {
    return (n * p * gg - 2) / (p * (n - 1 - p * gg));
}

SphericityAnalysis analyseSphericity(const ConditionMoments &moments) {
    SphericityAnalysis out;
    const std::int32_t n = moments.n;
    const std::int32_t k = moments.k;
    const std::int32_t p = k - 1;
    if (k < 2) {
        out.mauchlyReason = reasons::kOneCondition;
        out.epsilonReason = reasons::kOneCondition;
        return out;
    }
    if (k == 2) {
        out.mauchlyReason = reasons::kTwoConditions;
        out.greenhouseGeisser = 1;
        out.huynhFeldt = 1;
        return out;
    }
    if (n - 1 < p) {
        out.mauchlyReason = reasons::kTooFewSubjects;
        out.epsilonReason = reasons::kTooFewSubjects;
        return out;
    }

    if (!moments.withinCovariance) {
        out.mauchlyReason = moments.covarianceReason;
        out.epsilonReason = moments.covarianceReason;
        return out;
    }
    const Matrix s = contrastCovariance(*moments.withinCovariance);
    Eigen::SelfAdjointEigenSolver<Matrix> solver(s, Eigen::EigenvaluesOnly);
    if (solver.info() != Eigen::Success) {
        out.mauchlyReason = reasons::kNoEigenvalues;
        out.epsilonReason = reasons::kNoEigenvalues;
        return out;
    }
    const auto &lambda = solver.eigenvalues(); // ascending
    const long double largest = lambda(lambda.size() - 1);
    if (!(largest > 0) || !std::isfinite(largest)) {
        out.mauchlyReason = reasons::kNoContrastVariance;
        out.epsilonReason = reasons::kNoContrastVariance;
        return out;
    }
    // The sums over the eigenvalues scaled by a power of two near the largest (exactly, so the
    // digits are those of the plain sums): epsilon is free of the scale, and eigenvalues near
    // 1e+-2500 (values near 1e+-1250) would have squares beyond the range.
    const int exponent = std::ilogb(largest);
    long double sum = 0;
    long double sumSquares = 0;
    for (Eigen::Index m = 0; m < lambda.size(); ++m) {
        const long double scaled = std::ldexp(lambda(m), -exponent);
        sum += scaled;
        sumSquares += scaled * scaled;
    }

    const long double pp = p;
    const long double gg = std::clamp(sum * sum / (pp * sumSquares), 1 / pp, 1.0L);
    out.greenhouseGeisser = gg;
    const long double hf = huynhFeldtUncapped(n, pp, gg);
    out.huynhFeldt = (std::isnan(hf) || hf > 1 || hf < 0) ? 1.0L : hf;

    if (lambda(0) <= largest * kSingularRatio * pp) {
        out.mauchlyReason = reasons::kSingularCovariance;
        return out;
    }
    const long double mean = std::ldexp(sum / pp, exponent);
    long double logW = 0;
    for (Eigen::Index m = 0; m < lambda.size(); ++m) {
        logW += std::log(lambda(m) / mean);
    }
    logW = std::min(logW, 0.0L); // W <= 1 (the mean of the eigenvalues is at least their
                                 // geometric mean); rounding must not make chi2 negative
    const long double nu = n - 1;
    const long double rho = 1 - (2 * pp * pp + pp + 2) / (6 * pp * nu);
    Sphericity test;
    test.W = std::exp(logW);
    test.chi2 = -nu * rho * logW;
    test.df = p * (p + 1) / 2 - 1;
    test.p = mauchlyP(test.chi2, k, nu);
    if (!std::isfinite(test.W) || !std::isfinite(test.chi2) || std::isnan(test.p)) {
        out.mauchlyReason = reasons::kSingularCovariance;
        return out;
    }
    out.mauchly = test;
    return out;
}

} // namespace rmanova
