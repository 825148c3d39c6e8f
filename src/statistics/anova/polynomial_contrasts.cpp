#include "statistics/anova/polynomial_contrasts.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Eigenvalues>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace rmanova {
namespace {

// An estimate this small next to the largest centred mean, or a quadratic form this small
// next to the trace (times k), is a zero that rounding left: the contrasts themselves are
// only good to about k eps.
constexpr long double kZeroRatio = 64 * std::numeric_limits<long double>::epsilon();

} // namespace

CovarianceMatrix polynomialContrasts(std::int32_t k) {
    if (k < 1) {
        throw std::invalid_argument("多項式対比の条件数 " + std::to_string(k) + " は 1 未満");
    }
    CovarianceMatrix contrasts(k, k - 1);
    if (k == 1) {
        return contrasts;
    }
    using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
    const Vector diagonal = Vector::Zero(k);
    Vector beside(k - 1);
    const auto kk = static_cast<long double>(k) * static_cast<long double>(k);
    for (std::int32_t d = 1; d < k; ++d) {
        const auto dd = static_cast<long double>(d) * static_cast<long double>(d);
        beside(d - 1) = std::sqrt(dd * (kk - dd) / (4 * (4 * dd - 1)));
    }
    Eigen::SelfAdjointEigenSolver<CovarianceMatrix> solver;
    solver.computeFromTridiagonal(diagonal, beside, Eigen::ComputeEigenvectors);
    // Eigenvalues ascend: column j of the eigenvectors belongs to x_(j+1) = j + 1 - (k + 1)/2
    // and holds q_0(x), .., q_(k-1)(x).
    const CovarianceMatrix &vectors = solver.eigenvectors();
    for (Eigen::Index j = 0; j < k; ++j) {
        const long double sign = vectors(0, j) < 0 ? -1 : 1;
        for (Eigen::Index d = 1; d < k; ++d) {
            contrasts(j, d - 1) = sign * vectors(d, j);
        }
    }
    return contrasts;
}

std::vector<PolynomialContrast> polynomialContrastTests(std::int32_t n,
                                                        const std::vector<long double> &means,
                                                        const CovarianceMatrix &covariance) {
    const auto k = static_cast<std::int32_t>(means.size());
    if (covariance.rows() != k || covariance.cols() != k) {
        throw std::invalid_argument("共分散行列の大きさが条件数と合わない");
    }
    std::vector<PolynomialContrast> tests;
    if (k < 2) {
        return tests;
    }
    const CovarianceMatrix c = polynomialContrasts(k);
    // The contrasts sum to 0, so the means' common level drops out; taking it off first keeps
    // it out of the rounding too.
    const Eigen::Map<const Eigen::Matrix<long double, Eigen::Dynamic, 1>> m(means.data(), k);
    const Eigen::Matrix<long double, Eigen::Dynamic, 1> centred = m.array() - m.mean();
    const Eigen::Matrix<long double, Eigen::Dynamic, 1> estimates = c.transpose() * centred;
    const CovarianceMatrix sc = covariance * c;
    const auto kk = static_cast<long double>(k);
    const long double zeroEstimate = kZeroRatio * kk * centred.cwiseAbs().maxCoeff();
    // k eps times the trace, from the mean of the variances: the trace itself may pass the
    // range when the variances are near its top, and every variance would then look like 0
    const long double zeroVariance = kZeroRatio * kk * kk * (covariance.diagonal() / kk).sum();
    const auto nn = static_cast<long double>(n);
    for (std::int32_t d = 1; d < k; ++d) {
        PolynomialContrast t;
        t.degree = d;
        t.df2 = std::max(n - 1, 0);
        const long double psi = std::fabs(estimates(d - 1)) <= zeroEstimate ? 0 : estimates(d - 1);
        t.estimate = finiteValue(psi);
        t.ss = finiteValue(nn * psi * psi);
        if (n < 2) {
            t.errorSs = t.F = t.p = t.partialEtaSquared = Value::undefined(reasons::kOneSubject);
            tests.push_back(std::move(t));
            continue;
        }
        long double variance = c.col(d - 1).dot(sc.col(d - 1)); // c'Sc
        if (std::isfinite(variance) && variance <= zeroVariance) {
            variance = 0;
        }
        t.errorSs = finiteValue((nn - 1) * variance);
        if (!t.ss.defined() || !t.errorSs.defined()) {
            t.F = t.p = t.partialEtaSquared = Value::undefined(reasons::kOverflow);
        } else {
            if (variance == 0) {
                t.F = Value::undefined(reasons::kZeroVariance);
            } else {
                t.F = finiteValue(nn * psi * psi / variance);
            }
            t.p = t.F.defined() ? probabilityValue(distributions::fUpperTail(*t.F.value, 1, n - 1),
                                                   reasons::kNoDegreesOfFreedom)
                                : Value::undefined(reasons::kUndefinedF);
            const long double total = *t.ss.value + *t.errorSs.value;
            t.partialEtaSquared = total > 0 ? finiteValue(*t.ss.value / total)
                                            : Value::undefined(reasons::kNoVariation);
        }
        tests.push_back(std::move(t));
    }
    return tests;
}

} // namespace rmanova
