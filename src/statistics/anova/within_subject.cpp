#include "statistics/anova/within_subject.h"

#include "statistics/sums/condition_moments.h"
#include "statistics/values/analysis_unavailable.h"
#include "statistics/values/distributions.h"

#include <cmath>

namespace rmanova {

std::optional<std::vector<Interval>> withinSubjectIntervals(const DataMatrix &x,
                                                            long double level) {
    requireCiLevel(level);
    if (x.n < 2 || x.k < 2) {
        return std::nullopt;
    }
    // The normalised values y' = X[i][j] - R[i] + G keep the condition means, and their
    // squared deviations are the within-subject squares of the one pass; no matrix is needed.
    ConditionMoments m;
    try {
        m = conditionMoments(x, MomentLimits{0, 0});
    } catch (const AnalysisUnavailable &) {
        return std::nullopt; // values beyond the range: no interval to draw
    }
    const auto n = static_cast<long double>(x.n);
    const auto k = static_cast<long double>(x.k);
    const auto t = distributions::tUpperQuantile((1 - level) / 2, n - 1); // n - 1 >= 1
    if (!t) {
        return std::nullopt;
    }
    const long double correction = std::sqrt(k / (k - 1));
    std::vector<Interval> intervals;
    for (std::size_t j = 0; j < static_cast<std::size_t>(x.k); ++j) {
        const long double half =
            *t * correction * std::sqrt(m.withinSquares[j] / (n - 1)) / std::sqrt(n);
        intervals.push_back({m.means[j] - half, m.means[j] + half});
    }
    return intervals;
}

} // namespace rmanova
