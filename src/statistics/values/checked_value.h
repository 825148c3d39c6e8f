// Values that must be finite to be shown.
#pragma once

#include "statistics/values/reasons.h"
#include "statistics/values/value.h"

#include <cmath>
#include <optional>

namespace rmanova {

/// `v` when finite, else "not defined" for an overflow (the operands are finite, so an
/// infinite or NaN result comes from a magnitude beyond the range).
inline Value finiteValue(long double v) {
    return std::isfinite(v) ? Value::of(v) : Value::undefined(reasons::kOverflow);
}

/// A p-value from a distribution, or "not defined" with `why`.
inline Value probabilityValue(const std::optional<long double> &p, const Word &why) {
    return p ? Value::of(*p) : Value::undefined(why);
}

} // namespace rmanova
