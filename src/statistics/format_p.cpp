// p-values as researchers write them: three decimals without the leading zero, and "< .001"
// below one in a thousand.
//   0.0234 -> ".023"   0.0005 -> "< .001"   0.001 -> ".001"   0.99971 -> "1.000"   1 -> "1.000"
#include "statistics/statistics.h"

#include <cstdio>

namespace rmanova {

/// The smallest p shown with its digits.
inline constexpr long double kSmallestShownP = 0.001L;

std::string formatP(long double p) {
    if (p < kSmallestShownP) {
        return "< .001";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3Lf", p);
    std::string s(text);
    if (s.starts_with("0.")) {
        s.erase(0, 1);
    }
    return s;
}

} // namespace rmanova
