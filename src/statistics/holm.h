// Holm's step-down adjustment of a family of p-values (Holm 1979), as R's p.adjust(p, "holm")
// computes it over the p-values that are defined: with m of them sorted ascending,
//   p_holm(r) = min(1, max over r' <= r of (m - r' + 1) p(r'))
// Example: 0.01, 0.04, 0.03 -> 0.03, 0.06, 0.06.
#pragma once

#include "statistics/statistics.h"

#include <vector>

namespace rmanova {

/// The adjusted p-values in the order given; an undefined p stays undefined (and does not
/// count in m).
std::vector<Value> holmAdjusted(const std::vector<Value> &p);

} // namespace rmanova
