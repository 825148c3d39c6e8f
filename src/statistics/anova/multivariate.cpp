/*
 * Tests whether all condition means are equal by way of the differences between neighbouring
 * conditions. The covariance of those differences is built from the conditions' covariance and
 * split into eigenvalues and eigenvectors, which give T2, and F, p, Pillai and Wilks follow from
 * T2. The checks run in the order the steps need them, and the first that fails ends the test with
 * its reason in every value.
 */
#include "statistics/anova/multivariate.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace rmanova {
namespace {

// An eigenvalue this small next to the largest one (times k - 1) is a zero that rounding
// left behind.
constexpr long double kSingularRatio = 64 * std::numeric_limits<long double>::epsilon();

} // namespace

MultivariateTest hotellingTest(std::int32_t n, const std::vector<long double> &means,
                               const CovarianceMatrix &covariance) {
    const auto k = static_cast<Eigen::Index>(means.size());
    if (covariance.rows() != k || covariance.cols() != k) {
        throw std::invalid_argument("共分散行列の大きさが条件数と合わない");
    }
    MultivariateTest test;
    const Eigen::Index p = k - 1;
    test.df1 = static_cast<std::int32_t>(std::max<Eigen::Index>(p, 0));
    // Held at 0 for too few subjects: n = 3 with k = 5 would give -1.
    test.df2 = std::max(n - static_cast<std::int32_t>(k) + 1, 0);
    // Returns a copy of test, so the df must be filled in before the first call for a failed test
    // to carry them.
    const auto fail = [&test](const Word &why) {
        test.T2 = test.F = test.p = test.pillai = test.wilks = Value::undefined(why);
        return test;
    };
    if (k < 2) {
        return fail(reasons::kOneCondition);
    }
    if (n < k) {
        return fail(reasons::kFewerSubjectsThanConditions);
    }
    if (!covariance.allFinite()) {
        return fail(reasons::kOverflow);
    }

    // S_D[j][l] = S[j][l] - S[j][l+1] - S[j+1][l] + S[j+1][l+1]; dbar[j] = C[j] - C[j+1]
    CovarianceMatrix sd(p, p);
    Eigen::Matrix<long double, Eigen::Dynamic, 1> dbar(p);
    for (Eigen::Index j = 0; j < p; ++j) {
        dbar(j) = means[static_cast<std::size_t>(j)] - means[static_cast<std::size_t>(j + 1)];
        for (Eigen::Index l = 0; l < p; ++l) {
            // Variances 4 and 3 with covariance 1 give (4 - 1) - (1 - 3) = 5.
            sd(j, l) = (covariance(j, l) - covariance(j, l + 1)) -
                       (covariance(j + 1, l) - covariance(j + 1, l + 1));
        }
    }
    if (!sd.allFinite()) { // differences of variances near the top of the range
        return fail(reasons::kOverflow);
    }
    const Eigen::SelfAdjointEigenSolver<CovarianceMatrix> solver(sd);
    if (solver.info() != Eigen::Success) {
        return fail(reasons::kNoEigenvalues);
    }
    const auto &lambda = solver.eigenvalues(); // ascending
    const long double largest = lambda(p - 1);
    if (!(largest > 0) || !std::isfinite(largest)) {
        return fail(reasons::kNoContrastVariance);
    }
    // The eigenvalues ascend, so testing the first covers every division in the sum below. A
    // slightly negative one left by rounding is caught here too.
    if (lambda(0) <= largest * kSingularRatio * static_cast<long double>(p)) {
        return fail(reasons::kSingularCovariance);
    }
    const Eigen::Matrix<long double, Eigen::Dynamic, 1> projected =
        solver.eigenvectors().transpose() * dbar;
    long double quadratic = 0;
    for (Eigen::Index m = 0; m < p; ++m) {
        // Along the eigenvectors the inverse is one division per axis, so no matrix is inverted.
        // For k = 2 with variance 5 and mean difference 2 the sum is 4 / 5 = 0.8, and n = 10 makes
        // T2 = 8.
        quadratic += projected(m) * projected(m) / lambda(m);
    }
    const long double t2 = static_cast<long double>(n) * quadratic;
    if (!std::isfinite(t2)) {
        return fail(reasons::kOverflow);
    }
    const long double nu = n - 1;
    test.T2 = Value::of(t2);
    const long double f =
        static_cast<long double>(test.df2) / (nu * static_cast<long double>(p)) * t2;
    test.F = finiteValue(f);
    test.p = test.F.defined() ? probabilityValue(distributions::fUpperTail(f, test.df1, test.df2),
                                                 reasons::kNoDegreesOfFreedom)
                              : Value::undefined(reasons::kUndefinedF);
    test.pillai = finiteValue(t2 / (nu + t2));
    test.wilks = finiteValue(nu / (nu + t2));
    return test;
}

} // namespace rmanova
