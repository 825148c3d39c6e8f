#include "statistics/values/ci_level.h"

#include <stdexcept>

namespace rmanova {

void requireCiLevel(long double level) {
    if (!validCiLevel(level)) {
        throw std::invalid_argument("信頼水準は 0 より大きく 1 より小さくしてください");
    }
}

} // namespace rmanova
