/*
 * Samples the residuals of a subjects-by-conditions table and turns them into the points and
 * reference line of a normal Q-Q plot. Both residualPlot overloads end in plotOf and differ only
 * in where the means come from: the caller's vectors, or sums taken here from the table. plotOf
 * picks residuals at a fixed step, stops early when there are none or one is not finite, then
 * sorts them. Points and quartiles are read by rank, so both depend on that sort.
 */
#include "statistics/anova/residuals.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rmanova {
namespace {

// The type-7 quantile of sorted values at probability `at`.
long double quantile7(const std::vector<long double> &sorted, long double at) {
    // The sorted vector must not be empty, since size() - 1 would wrap round. With four values and
    // at = 0.75, h = 2.25, a quarter of the way from the third value to the fourth.
    const long double h = static_cast<long double>(sorted.size() - 1) * at;
    const auto low = static_cast<std::size_t>(std::floor(h));
    // With a single value, or at = 1, there is no upper neighbour to interpolate towards.
    if (low + 1 >= sorted.size()) {
        return sorted.back();
    }
    return sorted[low] + (h - static_cast<long double>(low)) * (sorted[low + 1] - sorted[low]);
}

} // namespace

// Subjects and conditions count from 1 while the mean vectors start at 0, hence the - 1 in each
// index. For the header's table, i = 2 and j = 2 give (5 - 4) - (3.5 - 2.75) = 0.25.
long double additiveResidual(const DataMatrix &x, std::int32_t i, std::int32_t j,
                             const std::vector<long double> &subjectMeans,
                             const std::vector<long double> &conditionMeans,
                             long double grandMean) {
    return (x(i, j) - subjectMeans[static_cast<std::size_t>(i - 1)]) -
           (conditionMeans[static_cast<std::size_t>(j - 1)] - grandMean);
}

namespace {

// The plot, with R[i] from subjectMean(i) (1-based), asked for the subjects in order.
template <typename SubjectMean>
ResidualPlot plotOf(const DataMatrix &x, SubjectMean subjectMean,
                    const std::vector<long double> &conditionMeans, long double grandMean,
                    std::size_t maxPoints) {
    ResidualPlot plot;
    const std::int64_t k = x.k;
    plot.residuals = static_cast<std::int64_t>(x.n) * k;
    if (plot.residuals == 0) {
        plot.lineIntercept = plot.lineSlope = Value::undefined(reasons::kNoDegreesOfFreedom);
        return plot;
    }
    std::int64_t step = (plot.residuals + kMostUsed - 1) / kMostUsed;
    // A step sharing a factor with k would visit only some conditions. N = 300000 with k = 3
    // starts at step 3, which would read condition 1 alone; step 4 cycles through all three and
    // uses 75000 residuals. Raising the step only lowers the count, so kMostUsed still holds.
    while (std::gcd(step, k) != 1) {
        ++step;
    }
    std::vector<long double> used;
    used.reserve(static_cast<std::size_t>((plot.residuals + step - 1) / step));
    for (std::int64_t at = 0; at < plot.residuals; at += step) {
        const auto i = static_cast<std::int32_t>(at / k) + 1;
        const auto j = static_cast<std::int32_t>(at % k) + 1;
        used.push_back((x(i, j) - subjectMean(i)) -
                       (conditionMeans[static_cast<std::size_t>(j - 1)] - grandMean));
    }
    plot.used = static_cast<std::int64_t>(used.size());
    // This must precede the sort: NaN breaks the strict weak ordering that std::sort requires.
    if (!std::all_of(used.begin(), used.end(), [](long double e) { return std::isfinite(e); })) {
        // a value and its subject's mean more than the range apart: nothing to plot (and no
        // NaN for the sort)
        plot.lineIntercept = plot.lineSlope = Value::undefined(reasons::kOverflow);
        return plot;
    }
    std::sort(used.begin(), used.end());

    const auto u = static_cast<long double>(used.size());
    const long double a = used.size() <= 10 ? 0.375L : 0.5L;
    // Reads `used` by rank, so it may only be called after the sort.
    const auto point = [&](std::size_t rank) { // 1-based
        const long double at = (static_cast<long double>(rank) - a) / (u + 1 - 2 * a);
        return QuantilePoint{distributions::normalQuantile(at).value_or(0), used[rank - 1]};
    };
    if (used.size() <= maxPoints) {
        for (std::size_t r = 1; r <= used.size(); ++r) {
            plot.points.push_back(point(r));
        }
    } else {
        const auto m = static_cast<long double>(maxPoints);
        for (std::size_t q = 1; q <= maxPoints; ++q) {
            // Takes the middle rank of the q-th of maxPoints equal slices: U = 100000 and 2000
            // points give slices of 50 and ranks 26, 76, and so on. With maxPoints = 0 the loop
            // adds no points, but the line is still computed.
            const long long rank =
                std::llround((static_cast<long double>(q) - 0.5L) * u / m + 0.5L);
            plot.points.push_back(
                point(static_cast<std::size_t>(std::clamp<long long>(rank, 1, plot.used))));
        }
    }

    const long double z1 = *distributions::normalQuantile(0.25L);
    const long double z3 = *distributions::normalQuantile(0.75L);
    const long double q1 = quantile7(used, 0.25L);
    const long double q3 = quantile7(used, 0.75L);
    plot.lineSlope = finiteValue((q3 - q1) / (z3 - z1));
    // An undefined slope is copied whole, so the intercept carries the same reason and the slope's
    // number is not read.
    plot.lineIntercept =
        plot.lineSlope.defined() ? finiteValue(q1 - *plot.lineSlope.value * z1) : plot.lineSlope;
    return plot;
}

} // namespace

ResidualPlot residualPlot(const DataMatrix &x, const std::vector<long double> &subjectMeans,
                          const std::vector<long double> &conditionMeans, long double grandMean,
                          std::size_t maxPoints) {
    return plotOf(
        x, [&](std::int32_t i) { return subjectMeans[static_cast<std::size_t>(i - 1)]; },
        conditionMeans, grandMean, maxPoints);
}

ResidualPlot residualPlot(const DataMatrix &x, std::size_t maxPoints) {
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge unsigned
    // counts.
    const auto n = static_cast<std::size_t>(std::max(x.n, 0));
    const auto k = static_cast<std::size_t>(std::max(x.k, 0));
    std::vector<long double> conditionMeans(k, 0);
    long double grandMean = 0;
    if (n > 0 && k > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            const long double *const row = x.values.data() + i * k;
            for (std::size_t j = 0; j < k; ++j) {
                conditionMeans[j] += row[j];
            }
        }
        for (long double &c : conditionMeans) {
            c /= static_cast<long double>(n);
            // Each condition has the same n values, so the mean of the condition means is the mean
            // of the whole table.
            grandMean += c;
        }
        grandMean /= static_cast<long double>(k);
    }
    // A subject's mean only when one of its residuals is used, and once: the residuals are
    // taken in reading order (no vector of n means beside the table).
    std::int32_t last = 0;
    long double lastMean = 0;
    // Subjects count from 1, so the initial last = 0 matches none and the first call always
    // computes a mean. Another order of calls would give the same means but sum rows again.
    const auto subjectMean = [&](std::int32_t i) {
        if (i != last) {
            const long double *const row = x.values.data() + static_cast<std::size_t>(i - 1) * k;
            long double sum = 0;
            for (std::size_t j = 0; j < k; ++j) {
                sum += row[j];
            }
            last = i;
            lastMean = sum / static_cast<long double>(k);
        }
        return lastMean;
    };
    return plotOf(x, subjectMean, conditionMeans, grandMean, maxPoints);
}

} // namespace rmanova
