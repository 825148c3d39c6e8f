// The condition means and the k x k sample covariance matrix of the conditions, the input of
// the multivariate test and the polynomial contrasts.
//
// Two passes over the subjects: the means C[j] first, then
//   S[j][l] = sum over i of (X[i][j] - C[j]) (X[i][l] - C[l]) / (n - 1)
// from the centred values, so that a large common level does not cancel the digits of a
// small spread. The products are gathered for a block of subjects and added to S by Eigen's
// symmetric rank update (O(k^2) per subject).
//
// This is a convenience for tests and tools: a caller that already runs its own pass over
// the data (the summary) should compute the matrix there once and pass it on.
#pragma once

#include "analysis/data_matrix.h"

#include <Eigen/Core>

#include <vector>

namespace rmanova {

/// A square matrix in extended precision.
using CovarianceMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;

struct ConditionCovariance {
    std::vector<long double> means; ///< C[1..k] at [0..k-1]
    CovarianceMatrix covariance;    ///< k x k, divisor n - 1; all zeros when n < 2
};

/// The means and covariance matrix of the columns of `x`.
ConditionCovariance conditionCovariance(const DataMatrix &x);

} // namespace rmanova
