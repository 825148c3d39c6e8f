/*
 * Compares every pair of conditions with a paired t test, taking the variance of each difference
 * from one shared covariance matrix. comparePairs first decides whether a table can be made at
 * all, and otherwise returns an empty one with the reason. It then fills the pairs one by one,
 * where a failed step leaves only the values that depend on it undefined. The adjusted p come
 * last, in adjustPValues, because they depend on how many pairs have a p.
 */
#include "statistics/anova/pairwise.h"

#include "statistics/anova/effect_size_intervals.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace rmanova {

Message tooManyConditionsForPairs() {
    return fillIn(reasons::kTooManyPairwiseConditions, {std::to_string(kMaxPairwiseConditions)});
}

PairwiseAnalysis comparePairs(const ConditionMoments &moments, long double level) {
    PairwiseAnalysis analysis;
    const std::int32_t k = moments.k;
    if (k > kMaxPairwiseConditions) {
        analysis.reason = tooManyConditionsForPairs();
        return analysis;
    }
    // A single subject passes even without a covariance: the loop then leaves each pair before it
    // dereferences withinCovariance, and the mean differences are still reported.
    if (moments.n >= 2 && !moments.withinCovariance) {
        analysis.reason = moments.covarianceReason;
        return analysis;
    }
    const long double n = moments.n;
    const auto quantile = distributions::tUpperQuantile((1 - level) / 2, n - 1);
    std::vector<PairwiseComparison> &out = analysis.pairs;
    out.reserve(static_cast<std::size_t>(k) * static_cast<std::size_t>(std::max(k - 1, 0)) / 2);
    for (std::int32_t a = 1; a < k; ++a) {
        for (std::int32_t b = a + 1; b <= k; ++b) {
            PairwiseComparison c;
            c.a = a;
            c.b = b;
            c.df = moments.n - 1;
            const long double mean = moments.meanDeviations[static_cast<std::size_t>(a - 1)] -
                                     moments.meanDeviations[static_cast<std::size_t>(b - 1)];
            c.meanDifference = finiteValue(mean);
            if (moments.n < 2 || !std::isfinite(mean)) {
                const Word &why = moments.n < 2 ? reasons::kOneSubject : reasons::kOverflow;
                c.se = c.t = c.p = c.ciLow = c.ciHigh = c.cohensDz = c.dzLow = c.dzHigh =
                    Value::undefined(why);
                out.push_back(std::move(c));
                continue;
            }
            const ConditionMatrix &w = *moments.withinCovariance;
            // rounding may leave a tiny negative for two conditions that differ by a constant
            const long double variance =
                std::max(w(a - 1, a - 1) + w(b - 1, b - 1) - 2 * w(a - 1, b - 1), 0.0L);
            const long double sd = std::sqrt(variance);
            const long double se = sd / std::sqrt(n);
            c.se = finiteValue(se);
            if (quantile && std::isfinite(se)) {
                c.ciLow = finiteValue(mean - *quantile * se);
                c.ciHigh = finiteValue(mean + *quantile * se);
            } else {
                c.ciLow = c.ciHigh = Value::undefined(reasons::kOverflow);
            }
            if (!std::isfinite(sd)) {
                c.t = c.p = c.cohensDz = Value::undefined(reasons::kOverflow);
            } else if (sd == 0) {
                // This branch keeps mean / se from dividing by zero. The interval was already set
                // above and does not depend on it.
                c.t = c.p = c.cohensDz = Value::undefined(reasons::kZeroVariance);
            } else {
                const long double t = mean / se;
                c.t = finiteValue(t);
                c.p = c.t.defined() ? probabilityValue(distributions::tTwoSided(t, n - 1),
                                                       reasons::kNoDegreesOfFreedom)
                                    : Value::undefined(reasons::kOverflow);
                c.cohensDz = finiteValue(mean / sd);
            }
            // An undefined t needs no branch here, since the call hands its reason on to both
            // ends. The estimate it returns is not used, as cohensDz is already set from mean /
            // sd.
            const EffectSizeInterval dz = cohensDzInterval(c.t, moments.n, level);
            c.dzLow = dz.low;
            c.dzHigh = dz.high;
            out.push_back(std::move(c));
        }
    }
    adjustPValues(out);
    return analysis;
}

void adjustPValues(std::vector<PairwiseComparison> &pairs) {
    // Holds positions in pairs, so sorting by p leaves the table itself in its (a, b) order.
    std::vector<std::size_t> order;
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        if (pairs[q].p.defined()) {
            order.push_back(q);
        } else {
            pairs[q].pHolm = pairs[q].pBonferroni = Value::undefined(reasons::kUndefinedP);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        return *pairs[l].p.value < *pairs[r].p.value;
    });
    const auto m = static_cast<long double>(order.size());
    long double running = 0;
    for (std::size_t r = 0; r < order.size(); ++r) {
        PairwiseComparison &c = pairs[order[r]];
        const long double p = *c.p.value;
        // The running maximum keeps a larger p from getting a smaller adjusted one. For p = 0.01,
        // 0.03 and 0.04 the products are 0.03, 0.06 and 0.04, and the last is raised to 0.06;
        // Bonferroni gives 0.03, 0.09 and 0.12.
        running = std::max(running, std::min(1.0L, (m - static_cast<long double>(r)) * p));
        c.pHolm = Value::of(running);
        c.pBonferroni = Value::of(std::min(1.0L, m * p));
    }
}

} // namespace rmanova
