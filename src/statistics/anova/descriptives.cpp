/*
 * Works out each condition's mean, spread and t interval from moments already gathered, without
 * going back to the scores. One t quantile serves all conditions, since it depends only on n and
 * the level.
 */
#include "statistics/anova/descriptives.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <cmath>

namespace rmanova {

std::vector<Descriptive> describeConditions(const ConditionMoments &moments,
                                            const std::vector<std::string> &labels,
                                            long double level) {
    const auto k = static_cast<std::size_t>(moments.k);
    const long double n = moments.n;
    // The argument is the upper tail, 0.025 at level 0.95. With n = 1 the loop leaves before it
    // reads this result.
    const auto t = distributions::tUpperQuantile((1 - level) / 2, n - 1);
    std::vector<Descriptive> out(k);
    for (std::size_t j = 0; j < k; ++j) {
        Descriptive &d = out[j];
        d.condition = static_cast<std::int32_t>(j + 1);
        d.label = j < labels.size() ? labels[j] : std::string();
        d.n = moments.n;
        const long double mean = moments.means[j];
        d.mean = finiteValue(mean);
        if (moments.n < 2) {
            d.sd = d.se = d.ciLow = d.ciHigh = Value::undefined(reasons::kOneSubject);
            continue;
        }
        // squares[j] is a sum, not yet a variance: 2 with n = 3 gives SD 1.
        const long double sd = std::sqrt(moments.squares[j] / (n - 1));
        const long double se = sd / std::sqrt(n);
        d.sd = finiteValue(sd);
        d.se = finiteValue(se);
        if (!t) {
            d.ciLow = d.ciHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
            continue;
        }
        d.ciLow = finiteValue(mean - *t * se);
        d.ciHigh = finiteValue(mean + *t * se);
    }
    return out;
}

} // namespace rmanova
