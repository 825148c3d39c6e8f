/*
 * Sorts the indices of the defined p-values, not the values themselves, then walks them once to
 * adjust each and store it at its original position. The Value overload unpacks its numbers into
 * this same calculation and wraps the results. Undefined inputs take no part but keep their slot.
 */
#include "statistics/values/holm.h"

#include "statistics/values/reasons.h"

#include <algorithm>
#include <cstddef>

namespace rmanova {

std::vector<std::optional<long double>>
holmAdjusted(const std::vector<std::optional<long double>> &p) {
    std::vector<std::size_t> order;
    order.reserve(p.size());
    for (std::size_t q = 0; q < p.size(); ++q) {
        if (p[q]) {
            order.push_back(q);
        }
    }
    // stable: equal p-values keep their order, as R's order() does
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t l, std::size_t r) { return *p[l] < *p[r]; });
    std::vector<std::optional<long double>> adjusted(p.size());
    const auto m = static_cast<long double>(order.size());
    long double running = 0;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const long double scaled = (m - static_cast<long double>(r)) * *p[order[r]];
        // The running maximum stops a larger p from getting a smaller adjusted value: 0.02 and
        // 0.03 scale to 0.04 and 0.03, and the second is lifted to 0.04.
        running = std::max(running, std::min(1.0L, scaled));
        adjusted[order[r]] = running;
    }
    return adjusted;
}

std::vector<Value> holmAdjusted(const std::vector<Value> &p) {
    std::vector<std::optional<long double>> values;
    values.reserve(p.size());
    for (const Value &v : p) {
        values.push_back(v.value);
    }
    const std::vector<std::optional<long double>> adjusted = holmAdjusted(values);
    std::vector<Value> out;
    out.reserve(p.size());
    for (const std::optional<long double> &a : adjusted) {
        out.push_back(a ? Value::of(*a) : Value::undefined(reasons::kUndefinedP));
    }
    return out;
}

} // namespace rmanova
