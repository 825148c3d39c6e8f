// The value axes of the analysis window's plots: a range fitted to what is drawn and ticks at
// round numbers inside it.
//
//   range   the lowest and highest value drawn, widened by kRangeMargin of their span on each
//           side (a single value: by 1, or by a tenth of its size when that is more), so that
//           no point sits on the frame and none of the range is empty beyond that margin
//   ticks   every multiple of the step inside the range, the step the smallest of 1, 2 and 5
//           times a power of ten that gives at most `maxTicks` ticks
//   labels  each tick with the decimals its step needs and no more, a minus sign (U+2212)
//           for a negative value:
//             step 1    ticks -3 .. 3        "−3" "−2" "−1" "0" "1" "2" "3"
//             step 0.5  ticks -1 .. 1        "−1.0" "−0.5" "0.0" "0.5" "1.0"
//             step 2e6                       "2e+06" (beyond kPlainDigits digits: exponent)
#pragma once

#include <string>
#include <vector>

namespace rmanova {

/// One tick of an axis: its value and its label (UTF-8).
struct AxisTick {
    double value = 0;
    std::string label;
};

struct AxisScale {
    double low = 0;
    double high = 1;
    double step = 1; ///< between neighbouring ticks
    std::vector<AxisTick> ticks;
};

/// The share of the values' span added on each side of the range.
inline constexpr double kRangeMargin = 0.04;
/// The ticks an axis has at most by default.
inline constexpr int kDefaultMaxTicks = 8;
/// Labels of more digits than this are written with an exponent.
inline constexpr int kPlainDigits = 7;

/// The axis for values from `low` to `high` (finite, low <= high).
///   fittedScale(-3.4, 3.4) -> range [-3.672, 3.672], step 1, ticks -3 .. 3
AxisScale fittedScale(double low, double high, int maxTicks = kDefaultMaxTicks);

/// The ticks, at multiples of the step of at most `maxTicks` ticks, inside [low, high]
/// (low < high); its range is [low, high] itself.
AxisScale niceTicks(double low, double high, int maxTicks = kDefaultMaxTicks);

} // namespace rmanova
