#include "statistics/sums/condition_covariance.h"

#include <algorithm>
#include <cstdint>

namespace rmanova {
namespace {

// Subjects whose centred rows are gathered before one rank update: the block stays in the
// cache and Eigen's blocked product does the O(k^2) work per subject.
constexpr std::int32_t kSubjectBlock = 128;

} // namespace

ConditionCovariance conditionCovariance(const DataMatrix &x) {
    const auto k = static_cast<std::size_t>(x.k);
    ConditionCovariance m;
    m.means.assign(k, 0.0L);
    m.covariance = CovarianceMatrix::Zero(x.k, x.k);
    if (x.n < 1) {
        return m;
    }
    for (std::int32_t i = 1; i <= x.n; ++i) {
        for (std::int32_t j = 1; j <= x.k; ++j) {
            m.means[static_cast<std::size_t>(j - 1)] += x(i, j);
        }
    }
    for (long double &mean : m.means) {
        mean /= static_cast<long double>(x.n);
    }
    if (x.n < 2) {
        return m;
    }
    CovarianceMatrix block(std::min(kSubjectBlock, x.n), x.k);
    for (std::int32_t first = 1; first <= x.n; first += kSubjectBlock) {
        const std::int32_t rows = std::min(kSubjectBlock, x.n - first + 1);
        for (std::int32_t r = 0; r < rows; ++r) {
            for (std::int32_t j = 1; j <= x.k; ++j) {
                block(r, j - 1) = x(first + r, j) - m.means[static_cast<std::size_t>(j - 1)];
            }
        }
        m.covariance.selfadjointView<Eigen::Lower>().rankUpdate(block.topRows(rows).transpose());
    }
    m.covariance = m.covariance.selfadjointView<Eigen::Lower>();
    m.covariance /= static_cast<long double>(x.n - 1);
    return m;
}

} // namespace rmanova
