/*
 * Sorts the indices of the defined p-values, not the values, so that each adjusted value can be
 * written back to its original place.
 */
#include "statistics/holm.h"

#include "statistics/reasons.h"

#include <algorithm>
#include <cstddef>

namespace rmanova {

std::vector<Value> holmAdjusted(const std::vector<Value> &p) {
    std::vector<Value> adjusted(p.size(), Value::undefined(reasons::kUndefinedP));
    std::vector<std::size_t> order;
    for (std::size_t q = 0; q < p.size(); ++q) {
        if (p[q].defined()) {
            order.push_back(q);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t l, std::size_t r) { return *p[l].value < *p[r].value; });
    const auto m = static_cast<long double>(order.size());
    long double running = 0;
    for (std::size_t r = 0; r < order.size(); ++r) {
        // For 0.01, 0.03, 0.04 the products are 0.03, 0.06 and 0.04; the running maximum lifts the
        // last to 0.06, keeping the order of the p-values.
        running = std::max(running,
                           std::min(1.0L, (m - static_cast<long double>(r)) * *p[order[r]].value));
        adjusted[order[r]] = Value::of(running);
    }
    return adjusted;
}

} // namespace rmanova
