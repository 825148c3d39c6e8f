/*
 * Turns an unusable confidence level into one bilingual exception; 95 in place of 0.95 is refused,
 * and so is NaN.
 */
#include "statistics/values/ci_level.h"

#include "language/bilingual.h"

#include <stdexcept>

namespace rmanova {

void requireCiLevel(long double level) {
    if (!validCiLevel(level)) {
        static constexpr Word kNotALevel{"信頼水準は 0 より大きく 1 より小さくしてください",
                                         "the confidence level must be above 0 and below 1"};
        throw TranslatedError<std::invalid_argument>(kNotALevel);
    }
}

} // namespace rmanova
