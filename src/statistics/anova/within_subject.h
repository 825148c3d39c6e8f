// The within-subject intervals of the conditions' means, for the means plot.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/values/ci_level.h"

#include <optional>
#include <vector>

namespace rmanova {

/// A confidence interval.
struct Interval {
    long double low = 0;
    long double high = 0;
};

/// The within-subject interval of each condition at `level` (0 < level < 1), for the means
/// plot; nullopt when there is none (n < 2 or k < 2, or sums of squares beyond the range).
/// Cousineau's normalisation with Morey's correction: each value is moved by the grand mean minus
/// its subject's mean, y'_ij = y_ij
/// - mean_i + grand mean, so that differences between subjects drop out; the interval of condition
/// j is
///   mean_j -/+ t((1 + level) / 2, n - 1) * sqrt(k / (k - 1)) * sd_j(y') / sqrt(n).
/// Example: subjects (1, 2) and (3, 5): grand mean 2.75, y' = (2.25, 3.25), (1.75, 3.75);
/// sd 0.3536 in both conditions; with sqrt(2) and t(0.975, 1) = 12.706 both half widths are
/// 12.706 * 1.4142 * 0.3536 / 1.4142 = 4.49, around the means 2 and 3.5 (at 95 %).
std::optional<std::vector<Interval>> withinSubjectIntervals(const DataMatrix &x,
                                                            long double level = kDefaultCiLevel);

} // namespace rmanova
