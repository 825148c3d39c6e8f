#include "ui/plot_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace rmanova {
namespace {

constexpr std::array<double, 3> kMantissas{1, 2, 5};
constexpr const char *kMinus = "\u2212";

// The tick i * step written with the decimals of a step of mantissa x 10^exponent.
std::string tickLabel(double value, int exponent) {
    if (value == 0) {
        value = 0; // no "-0"
    }
    const int decimals = std::max(0, -exponent);
    const double magnitude = std::abs(value);
    const int integerDigits =
        magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    std::array<char, 64> text{};
    if (integerDigits + decimals <= kPlainDigits) {
        std::snprintf(text.data(), text.size(), "%.*f", decimals, magnitude);
    } else {
        // As many significant digits as the step leaves distinct.
        const int significant = std::max(1, integerDigits - exponent);
        std::snprintf(text.data(), text.size(), "%.*e", std::min(significant - 1, 17), magnitude);
    }
    return (value < 0 ? std::string(kMinus) : std::string()) + text.data();
}

} // namespace

AxisScale niceTicks(double low, double high, int maxTicks) {
    AxisScale scale;
    scale.low = low;
    scale.high = high;
    maxTicks = std::max(maxTicks, 2);
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span)) {
        return scale;
    }
    // From a step a little under span / maxTicks upwards, the first that gives few enough.
    int exponent = static_cast<int>(std::floor(std::log10(span / maxTicks))) - 1;
    for (;; ++exponent) {
        for (const double mantissa : kMantissas) {
            const double step = mantissa * std::pow(10.0, exponent);
            const double first = std::ceil(low / step);
            const double count = std::floor(high / step) - first + 1;
            if (!(count <= maxTicks)) { // NaN too: a step beyond a double's range here
                continue;
            }
            scale.step = step;
            for (int i = 0; i < static_cast<int>(count); ++i) {
                const double value = (first + i) * step;
                if (!scale.ticks.empty() && value <= scale.ticks.back().value) {
                    continue; // beyond a double's resolution at this magnitude
                }
                scale.ticks.push_back({value, tickLabel(value, exponent)});
            }
            return scale;
        }
    }
}

AxisScale fittedScale(double low, double high, int maxTicks) {
    const double margin =
        high > low ? (high - low) * kRangeMargin : std::max(1.0, std::abs(low) * 0.1);
    return niceTicks(low - margin, high + margin, maxTicks);
}

} // namespace rmanova
