/*
 * Turns the signed-rank sums of each pair of conditions into a statistic, a p value and an effect
 * size. The one-argument overload makes the decimal table and passes it on; the other walks the
 * sums once, choosing the exact distribution, the normal approximation or an undefined result for
 * each pair. Holm's adjustment waits until that walk is over, since it needs the p values of all
 * pairs together.
 */
#include "statistics/ranks/wilcoxon.h"

#include "statistics/ranks/signed_rank_distribution.h"
#include "statistics/ranks/signed_rank_sums.h"
#include "statistics/sums/decimal_table.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/holm.h"
#include "statistics/values/reasons.h"

#include <cmath>
#include <map>
#include <optional>

namespace rmanova {
namespace {

// Below this many non-zero differences, without ties or zeros, p is exact (R's default).
constexpr std::int32_t kExactBelow = 50;

Value normalP(long double v, long double n, long double tieSum) {
    const long double centred = v - n * (n + 1) / 4;
    const long double variance = n * (n + 1) * (2 * n + 1) / 24 - tieSum / 48;
    if (!(variance > 0)) {
        return Value::undefined(reasons::kZeroVariance); // not reached with n' >= 1
    }
    // V and n(n + 1)/4 are both multiples of 1/2, so a centred value that is not 0 is at least 1/2
    // in size and the correction never carries it past 0. For n = 3, V = 6 and no ties, centred is
    // 3, the variance 3.5 and z = 2.5 / 1.87 = 1.34.
    const long double correction = centred > 0 ? 0.5L : (centred < 0 ? -0.5L : 0.0L);
    return probabilityValue(
        distributions::normalTwoSided((centred - correction) / std::sqrt(variance)),
        reasons::kUndefinedP);
}

} // namespace

std::vector<WilcoxonComparison> wilcoxonComparisons(const DataMatrix &x) {
    const std::optional<DecimalTable> decimals = decimalTable(x, DecimalTable::kMostPlacesInOrder);
    return wilcoxonComparisons(x, decimals ? &*decimals : nullptr);
}

std::vector<WilcoxonComparison> wilcoxonComparisons(const DataMatrix &x,
                                                    const DecimalTable *decimals) {
    std::vector<WilcoxonComparison> out;
    std::map<std::int32_t, SignedRankDistribution> exact; // one per n' met
    std::vector<Value> p;
    for (const SignedRankSums &sums : signedRankSums(x, decimals)) {
        WilcoxonComparison c;
        c.a = sums.a;
        c.b = sums.b;
        c.nonZero = sums.nonZero;
        if (sums.overflow) {
            c.V = c.p = c.rankBiserial = Value::undefined(reasons::kOverflow);
        } else if (sums.nonZero == 0) {
            c.V = Value::of(0);
            c.p = c.rankBiserial = Value::undefined(reasons::kAllDifferencesZero);
        } else {
            const auto n = static_cast<long double>(sums.nonZero);
            c.V = Value::of(sums.positive);
            // A single difference of 0 makes nonZero less than x.n and sends the pair to the
            // normal approximation, however small n' is.
            c.exact = sums.nonZero < kExactBelow && sums.tieSum == 0 && sums.nonZero == x.n;
            if (c.exact) {
                const auto at = exact.try_emplace(sums.nonZero, sums.nonZero).first;
                c.p = Value::of(at->second.twoSided(sums.positive));
            } else {
                c.p = normalP(sums.positive, n, sums.tieSum);
            }
            c.rankBiserial = Value::of(2 * sums.positive / (n * (n + 1) / 2) - 1);
        }
        // Undefined p values go in too, so that holm[q] belongs to out[q].
        p.push_back(c.p);
        out.push_back(std::move(c));
    }
    const std::vector<Value> holm = holmAdjusted(p);
    for (std::size_t q = 0; q < out.size(); ++q) {
        out[q].pHolm = holm[q];
    }
    return out;
}

} // namespace rmanova
