/*
 * Fills %1 to %9 in one pass over the pattern, so a % inside an argument is not expanded again.
 */
#include "statistics/tables/vocabulary.h"

namespace rmanova {

std::string fillIn(std::string_view pattern, const std::vector<std::string> &arguments) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto a = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (a < arguments.size()) {
                out += arguments[a];
                ++i;
                continue;
            }
        }
        // Any other % is kept: "%1% CI" with "95" gives "95% CI".
        out += pattern[i];
    }
    return out;
}

} // namespace rmanova
