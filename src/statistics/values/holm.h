// Holm's step-down adjustment of a family of p-values (Holm 1979), as R's p.adjust(p, "holm"):
// with the m defined p-values sorted ascending, p_(1) <= ... <= p_(m), the adjusted value of
// p_(r) is
//   min(1, max over s <= r of (m - s + 1) p_(s)),
// so the adjusted values keep the order of the p-values and never fall below them. A p-value
// that is not defined stays not defined and does not count in m (p.adjust's na.rm).
// Example: (0.01, 0.04, none, 0.03) -> m = 3, sorted 0.01, 0.03, 0.04 -> 0.03, 0.06, 0.06:
// (0.03, 0.06, none, 0.06).
#pragma once

#include "statistics/values/value.h"

#include <optional>
#include <vector>

namespace rmanova {

/// The Holm-adjusted p-values, in the order of `p`.
std::vector<std::optional<long double>>
holmAdjusted(const std::vector<std::optional<long double>> &p);

/// The same over Values; an undefined p gives "p 値が定義されない".
std::vector<Value> holmAdjusted(const std::vector<Value> &p);

} // namespace rmanova
