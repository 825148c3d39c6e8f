/*
 * Computes a 95% interval around each condition mean with the differences between subjects taken
 * out. One pass over the matrix collects the subject means and the grand mean. A second pass,
 * condition by condition, shifts the values by them and turns the remaining spread into a
 * half-width.
 */
#include "statistics/distributions.h"
#include "statistics/statistics.h"

#include <cmath>

namespace rmanova {

std::optional<std::vector<Interval>> withinSubjectIntervals(const DataMatrix &x) {
    // The divisors n - 1 and k - 1 below would be 0 with one subject or one condition.
    if (x.n < 2 || x.k < 2) {
        return std::nullopt;
    }
    const auto n = static_cast<long double>(x.n);
    const auto k = static_cast<long double>(x.k);
    std::vector<long double> subjectMean(static_cast<std::size_t>(x.n));
    long double grand = 0;
    for (std::int32_t i = 1; i <= x.n; ++i) {
        long double sum = 0;
        for (std::int32_t j = 1; j <= x.k; ++j) {
            sum += x(i, j);
        }
        subjectMean[static_cast<std::size_t>(i - 1)] = sum / k;
        grand += sum;
    }
    grand /= n * k;
    const long double t = *distributions::tUpperQuantile(0.025L, n - 1); // n - 1 >= 1
    // Taking out subject means shrinks the variance by (k - 1) / k on average, and this factor
    // undoes it: sqrt(1.5), about 1.22, for 3 conditions.
    const long double correction = std::sqrt(k / (k - 1));
    std::vector<Interval> intervals;
    for (std::int32_t j = 1; j <= x.k; ++j) {
        long double mean = 0;
        for (std::int32_t i = 1; i <= x.n; ++i) {
            mean += x(i, j);
        }
        mean /= n;
        long double squares = 0;
        for (std::int32_t i = 1; i <= x.n; ++i) {
            const long double normalised =
                x(i, j) - subjectMean[static_cast<std::size_t>(i - 1)] + grand;
            const long double d = normalised - mean; // the normalised values keep the mean
            squares += d * d;
        }
        const long double half = t * correction * std::sqrt(squares / (n - 1)) / std::sqrt(n);
        intervals.push_back({mean - half, mean + half});
    }
    return intervals;
}

} // namespace rmanova
