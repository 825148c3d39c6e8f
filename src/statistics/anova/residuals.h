// The residuals of the additive model and the points of their normal Q-Q plot.
//
//   e[i][j] = X[i][j] - R[i] - C[j] + G
// with the subject means R, the condition means C and the grand mean G (the residuals whose
// squares add up to SS_residual), computed as (X[i][j] - R[i]) - (C[j] - G).
//
// Points. Of the N = n k residuals at most kMostUsed are used: all of them when N is no more,
// else every s-th in reading order (subject by subject, condition by condition), with
// s = ceil(N / kMostUsed) raised until it shares no factor with k, so that the sample takes
// every condition in turn; the same table always gives the same plot. The U values used are
// sorted (never more than kMostUsed of them). With U <= maxPoints each is a point; otherwise
// maxPoints of them, the q-th at rank r = round((q - 1/2) U / maxPoints + 1/2), so the ranks
// spread evenly from the lowest to the highest. The point of rank r pairs that residual with
// the normal quantile at (r - a) / (U + 1 - 2a), a = 3/8 for U <= 10 and 1/2 above (R's
// ppoints, as qqnorm uses them).
// The reference line goes through the first and third quartiles of the values used
// (type-7 quantiles) at the normal quartiles, as R's qqline draws it.
//
// Example: X = [[1, 2], [3, 5]]: R = 1.5, 4; C = 2, 3.5; G = 2.75; e = 0.25, -0.25, -0.25,
// 0.25; the four points pair -0.25, -0.25, 0.25, 0.25 with the normal quantiles at (8r - 3)/34:
// 5/34, 13/34, 21/34 and 29/34.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/values/value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmanova {

struct QuantilePoint {
    long double normal;   ///< the standard normal quantile
    long double residual; ///< the residual of that rank
};

struct ResidualPlot {
    std::int64_t residuals = 0;        ///< N = n k
    std::int64_t used = 0;             ///< U, the residuals the points come from
    std::vector<QuantilePoint> points; ///< ascending
    Value lineIntercept, lineSlope;    ///< residual = intercept + slope * normal quantile
};

/// Residuals used at most (2^17 = 131072: 2 MiB to sort).
inline constexpr std::int64_t kMostUsed = std::int64_t{1} << 17;
/// Points a window's plot draws.
inline constexpr std::size_t kDefaultPlotPoints = 2000;

/// The residual of subject i and condition j (1-based).
long double additiveResidual(const DataMatrix &x, std::int32_t i, std::int32_t j,
                             const std::vector<long double> &subjectMeans,
                             const std::vector<long double> &conditionMeans, long double grandMean);

/// The Q-Q points of `x`'s residuals from its subject means R[1..n] (at [0..n-1]), condition
/// means C[1..k] and grand mean G; without residuals, or with one beyond the range, there are
/// no points and the line is not defined.
ResidualPlot residualPlot(const DataMatrix &x, const std::vector<long double> &subjectMeans,
                          const std::vector<long double> &conditionMeans, long double grandMean,
                          std::size_t maxPoints = kDefaultPlotPoints);

/// The same from `x` alone: its subject, condition and grand means are taken first, in one
/// pass over the table (O(n k), the means summed in extended precision).
ResidualPlot residualPlot(const DataMatrix &x, std::size_t maxPoints = kDefaultPlotPoints);

} // namespace rmanova
