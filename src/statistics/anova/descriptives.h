// Descriptives per condition j, from the one pass's moments:
//   mean = C[j], SD = sqrt(sum (X[i][j] - C[j])^2 / (n - 1)), SE = SD / sqrt(n),
//   CI = mean -/+ t((1 + level) / 2, n - 1) SE.
// Example: X[.][j] = 1, 2, 3 -> mean 2, SD 1, SE 0.57735, 95 % CI 2 -/+ 4.30265 x 0.57735.
// With n = 1 the SD, SE and CI are not defined; a zero SD gives the interval [mean, mean].
#pragma once

#include "statistics/sums/condition_moments.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rmanova {

struct Descriptive {
    std::int32_t condition = 0; ///< j, 1-based
    std::string label;          ///< the label cell's text as held (Shift-JIS)
    std::int32_t n = 0;
    Value mean;
    Value ciLow, ciHigh; ///< the mean's: mean -/+ t((1 + level) / 2, n - 1) SE
    Value sd, se;
};

/// One Descriptive per condition, intervals at `level`; `labels` (Shift-JIS) may be shorter
/// than k (then "").
std::vector<Descriptive> describeConditions(const ConditionMoments &moments,
                                            const std::vector<std::string> &labels,
                                            long double level = kDefaultCiLevel);

} // namespace rmanova
