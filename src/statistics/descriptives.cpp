/*
 * Summarises each condition in two passes: the first sums the squared deviations from the means
 * passed in, the second turns them into standard deviation, standard error and 95 % interval. A
 * figure that cannot be had carries its reason instead.
 */
#include "statistics/descriptives.h"

#include "statistics/checked_value.h"
#include "statistics/distributions.h"
#include "statistics/reasons.h"

#include <cmath>

namespace rmanova {

std::vector<Descriptive> describeConditions(const DataMatrix &x,
                                            const std::vector<long double> &means,
                                            const std::vector<std::string> &labels) {
    const auto k = static_cast<std::size_t>(x.k);
    std::vector<long double> squares(k, 0);
    for (std::int32_t i = 1; i <= x.n; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            // The matrix counts subjects and conditions from 1, the vectors from 0.
            const long double d = x(i, static_cast<std::int32_t>(j + 1)) - means[j];
            squares[j] += d * d;
        }
    }

    const long double n = x.n;
    // With one subject this asks for 0 degrees of freedom; the result is read only after both
    // guards below.
    const auto t = distributions::tUpperQuantile(0.025L, n - 1);
    std::vector<Descriptive> out(k);
    for (std::size_t j = 0; j < k; ++j) {
        Descriptive &d = out[j];
        d.condition = static_cast<std::int32_t>(j + 1);
        d.label = j < labels.size() ? labels[j] : std::string();
        d.n = x.n;
        d.mean = finiteValue(means[j]);
        if (x.n < 2) {
            d.sd = d.se = d.ciLow = d.ciHigh = Value::undefined(reasons::kOneSubject);
            continue;
        }
        // Squares of 12 over 4 subjects give sd = √(12/3) = 2 and se = 2/√4 = 1.
        const long double sd = std::sqrt(squares[j] / (n - 1));
        const long double se = sd / std::sqrt(n);
        d.sd = finiteValue(sd);
        d.se = finiteValue(se);
        if (!t) {
            d.ciLow = d.ciHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
            continue;
        }
        d.ciLow = finiteValue(means[j] - *t * se);
        d.ciHigh = finiteValue(means[j] + *t * se);
    }
    return out;
}

} // namespace rmanova
