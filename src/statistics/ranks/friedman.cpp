#include "statistics/ranks/friedman.h"

#include "statistics/sums/decimal_table.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/holm.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <emmintrin.h>
#include <future>
#include <limits>
#include <numeric>
#include <utility>

namespace rmanova {
namespace {

// Products of counts reach n^2 k^3, beyond 64 bits for large tables; 128 bits hold them
// exactly. (__extension__: GCC's 128-bit integer is not standard C++.)
__extension__ using Wide = __int128;

// Up to this many conditions a subject is ranked by comparing every pair of its values.
constexpr std::int32_t kCompareAllUpTo = 16;

// Tables of at least this many cells are ranked on two threads.
constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;

struct RankTotals {
    std::vector<std::int64_t> doubledRankSums; // 2 R_j
    Wide ties = 0;                             // sum of t^3 - t
};

// Adds the doubled ranks of a row of K <= kCompareAllUpTo values to `sums` and returns true
// when the values, rounded to double, are all different; else adds nothing and returns false.
// Rounding to double never reverses an order (it only merges values), so distinct doubles
// rank exactly as the values do, and comparing doubles costs a fraction of comparing extended
// values. Rows with a tie among their doubles are left to the exact comparison. K is fixed at
// compile time, so that the counts stay in registers.
template <std::size_t K> bool rankDistinct(const long double *row, std::int64_t *sums) {
    double v[K];
    for (std::size_t j = 0; j < K; ++j) {
        v[j] = static_cast<double>(row[j]);
    }
    // Each pair once: without ties, of two values one is below the other.
    std::int64_t less[K] = {};
    bool tie = false;
    for (std::size_t j = 0; j < K; ++j) {
        for (std::size_t l = j + 1; l < K; ++l) {
            const bool below = v[l] < v[j];
            less[j] += below;
            less[l] += !below;
            tie |= v[l] == v[j];
        }
    }
    if (tie) {
        return false;
    }
    for (std::size_t j = 0; j < K; ++j) {
        sums[j] += 2 * less[j] + 2;
    }
    return true;
}

using RankDistinct = bool (*)(const long double *, std::int64_t *);

// rankDistinct<k>, for 2 <= k <= kCompareAllUpTo; nullptr otherwise.
RankDistinct rankDistinctFor(std::size_t k) {
    static constexpr auto kTable = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<RankDistinct, sizeof...(K)>{
            (K < 2 ? nullptr : &rankDistinct<(K < 2 ? 2 : K)>)...};
    }
    (std::make_index_sequence<kCompareAllUpTo + 1>());
    return k < kTable.size() ? kTable[k] : nullptr;
}

// Adds the doubled mid-ranks of the k values of `row` to `sums` and returns the row's sum of
// t^3 - t over its groups of t tied values. `order` has room for k indices.
template <typename T>
Wide addRanks(const T *row, std::size_t k, std::int64_t *sums, std::vector<std::size_t> &order) {
    Wide ties = 0;
    if (k <= static_cast<std::size_t>(kCompareAllUpTo)) {
        // A value with `less` smaller values and `equal` other equal ones has the
        // mid-rank less + equal / 2 + 1; each of a group of t tied values counts t^2 - 1,
        // so the group counts t^3 - t. Each pair of values is compared once.
        std::int64_t less[kCompareAllUpTo] = {};
        std::int64_t equal[kCompareAllUpTo] = {};
        for (std::size_t j = 0; j < k; ++j) {
            for (std::size_t l = j + 1; l < k; ++l) {
                const bool below = row[l] < row[j];
                const bool same = row[l] == row[j];
                less[j] += below;
                less[l] += !below && !same;
                equal[j] += same;
                equal[l] += same;
            }
        }
        for (std::size_t j = 0; j < k; ++j) {
            sums[j] += 2 * less[j] + equal[j] + 2;
            ties += (equal[j] + 1) * (equal[j] + 1) - 1;
        }
        return ties;
    }
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [row](std::size_t l, std::size_t r) { return row[l] < row[r]; });
    for (std::size_t s = 0; s < k;) {
        std::size_t e = s + 1;
        while (e < k && row[order[e]] == row[order[s]]) {
            ++e;
        }
        // positions s..e-1 hold ranks s+1..e: twice their mean is s + e + 1
        for (std::size_t q = s; q < e; ++q) {
            sums[order[q]] += static_cast<std::int64_t>(s + e + 1);
        }
        const auto t = static_cast<Wide>(e - s);
        ties += t * t * t - t;
        s = e;
    }
    return ties;
}

// The doubled mid-ranks of subjects [first, end) (0-based), added up per condition.
RankTotals rankSubjects(const DataMatrix &x, std::int32_t first, std::int32_t end) {
    const auto k = static_cast<std::size_t>(x.k);
    RankTotals totals;
    totals.doubledRankSums.assign(k, 0);
    std::int64_t *const sums = totals.doubledRankSums.data();
    std::vector<std::size_t> order(k);
    const RankDistinct distinct = rankDistinctFor(k);
    for (std::int32_t i = first; i < end; ++i) {
        const long double *const row = x.values.data() + static_cast<std::size_t>(i) * k;
        if (distinct == nullptr || !distinct(row, sums)) {
            totals.ties += addRanks(row, k, sums, order);
        }
    }
    return totals;
}

// Integers below this in magnitude are exact as doubles, which SSE2 compares two at a time.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// The doubled mid-ranks of subjects [first, end) of a decimal table of K <= kCompareAllUpTo
// conditions whose integers are below kExactInDouble: each value against all K (itself
// included, counted as equal) in pairs of doubles, the counts in registers. A padding NaN is
// neither below nor equal to anything.
template <std::size_t K>
RankTotals rankDecimalFixed(const DecimalTable &t, std::int32_t first, std::int32_t end) {
    constexpr std::size_t kPairs = (K + 1) / 2;
    const auto n = static_cast<std::size_t>(t.n);
    std::int64_t sums[K] = {};
    std::int64_t ties = 0; // below K^3 <= 2^12 per subject, so below 2^43 for 2^31 subjects
    RankTotals totals;
    alignas(16) double v[2 * kPairs];
    v[2 * kPairs - 1] = std::numeric_limits<double>::quiet_NaN();
    for (std::int32_t i = first; i < end; ++i) {
        for (std::size_t j = 0; j < K; ++j) {
            v[j] = static_cast<double>(t.values[j * n + static_cast<std::size_t>(i)]);
        }
        for (std::size_t j = 0; j < K; ++j) {
            const __m128d x = _mm_set1_pd(v[j]);
            __m128i below = _mm_setzero_si128();
            __m128i same = _mm_setzero_si128();
            for (std::size_t q = 0; q < kPairs; ++q) {
                const __m128d y = _mm_load_pd(v + 2 * q);
                // a true comparison is all ones, -1 as an integer
                below = _mm_sub_epi64(below, _mm_castpd_si128(_mm_cmplt_pd(y, x)));
                same = _mm_sub_epi64(same, _mm_castpd_si128(_mm_cmpeq_pd(y, x)));
            }
            const std::int64_t less =
                _mm_cvtsi128_si64(below) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(below, below));
            const std::int64_t equal =
                _mm_cvtsi128_si64(same) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(same, same));
            // `equal` counts the value itself: the mid-rank is less + (equal - 1) / 2 + 1
            sums[j] += 2 * less + equal + 1;
            ties += equal * equal - 1;
        }
    }
    totals.ties = ties;
    totals.doubledRankSums.assign(sums, sums + K);
    return totals;
}

using RankDecimal = RankTotals (*)(const DecimalTable &, std::int32_t, std::int32_t);

// The same from a decimal table, whose integers order and tie as the values do (N / 10^p,
// rounded, is increasing in N over the table's range): compared exactly, without the
// extended values.
RankTotals rankDecimalSubjects(const DecimalTable &t, std::int32_t first, std::int32_t end) {
    static constexpr auto kFixed = []<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<RankDecimal, sizeof...(K)>{
            (K < 2 ? nullptr : &rankDecimalFixed<(K < 2 ? 2 : K)>)...};
    }
    (std::make_index_sequence<kCompareAllUpTo + 1>());
    const auto k = static_cast<std::size_t>(t.k);
    const bool exactInDouble = std::all_of(t.lowest.begin(), t.lowest.end(),
                                           [](std::int64_t v) { return v > -kExactInDouble; }) &&
                               std::all_of(t.highest.begin(), t.highest.end(),
                                           [](std::int64_t v) { return v < kExactInDouble; });
    if (exactInDouble && k < kFixed.size() && kFixed[k] != nullptr) {
        return kFixed[k](t, first, end);
    }
    RankTotals totals;
    totals.doubledRankSums.assign(k, 0);
    std::int64_t *const sums = totals.doubledRankSums.data();
    std::vector<std::size_t> order(k);
    std::vector<std::int64_t> row(k);
    for (std::int32_t i = first; i < end; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            row[j] = t.values[j * static_cast<std::size_t>(t.n) + static_cast<std::size_t>(i)];
        }
        totals.ties += addRanks(row.data(), k, sums, order);
    }
    return totals;
}

// Ranks subjects [0, n) with `rank`, on two threads for a large table.
template <typename Rank> RankTotals rankAll(std::int32_t n, std::int32_t k, Rank rank) {
    if (static_cast<std::size_t>(n) * static_cast<std::size_t>(k) < kCellsForTwoThreads) {
        return rank(0, n);
    }
    const std::int32_t middle = n / 2;
    auto second = std::async(std::launch::async, [&rank, middle, n] { return rank(middle, n); });
    RankTotals totals = rank(0, middle);
    const RankTotals other = second.get();
    for (std::size_t j = 0; j < totals.doubledRankSums.size(); ++j) {
        totals.doubledRankSums[j] += other.doubledRankSums[j];
    }
    totals.ties += other.ties;
    return totals;
}

long double extended(Wide v) { return static_cast<long double>(v); }

} // namespace

FriedmanTest friedmanTest(const DataMatrix &x, const DecimalTable *decimals) {
    FriedmanTest test;
    const RankTotals totals = decimals != nullptr
                                  ? rankAll(x.n, x.k,
                                            [decimals](std::int32_t first, std::int32_t end) {
                                                return rankDecimalSubjects(*decimals, first, end);
                                            })
                                  : rankAll(x.n, x.k, [&x](std::int32_t first, std::int32_t end) {
                                        return rankSubjects(x, first, end);
                                    });
    for (const std::int64_t doubled : totals.doubledRankSums) {
        test.rankSums.push_back(static_cast<long double>(doubled) / 2);
    }
    test.df = std::max(x.k - 1, 0);
    test.df1 = test.df;
    test.df2 = std::max(x.n - 1, 0) * test.df;

    const Wide n = x.n;
    const Wide k = x.k;
    const Wide q = n * k * (k * k - 1) - totals.ties;
    Wide s = 0;
    for (const std::int64_t doubled : totals.doubledRankSums) {
        const Wide d = doubled - n * (k + 1);
        s += d * d;
    }
    const Wide gap = n * q - 3 * s; // n Q - 3 S = 12 (n A - sum R_j^2) >= 0

    const Word *reason = nullptr;
    if (x.k < 2) {
        reason = &reasons::kOneCondition;
    } else if (q <= 0) {
        reason = &reasons::kAllRanksTied;
    }
    if (reason) {
        test.chi2 = test.p = test.kendallsW = test.imanDavenportF = test.imanDavenportP =
            test.conoverScale = Value::undefined(*reason);
        return test;
    }

    const long double chi2 = 3 * extended((k - 1) * s) / extended(q);
    test.chi2 = finiteValue(chi2);
    test.p = test.chi2.defined()
                 ? probabilityValue(distributions::chiSquaredUpperTail(chi2, test.df),
                                    reasons::kNoDegreesOfFreedom)
                 : Value::undefined(reasons::kOverflow);
    test.kendallsW = finiteValue(3 * extended(s) / extended(n * q));

    if (x.n < 2) {
        test.imanDavenportF = test.conoverScale = Value::undefined(reasons::kOneSubject);
    } else if (gap <= 0) {
        test.imanDavenportF = test.conoverScale = Value::undefined(reasons::kPerfectAgreement);
    } else {
        test.imanDavenportF = finiteValue(3 * extended((n - 1) * s) / extended(gap));
        test.conoverScale = finiteValue(std::sqrt(extended(gap) / extended(6 * (n - 1) * (k - 1))));
    }
    test.imanDavenportP =
        test.imanDavenportF.defined()
            ? probabilityValue(
                  distributions::fUpperTail(*test.imanDavenportF.value, test.df1, test.df2),
                  reasons::kNoDegreesOfFreedom)
            : Value::undefined(reasons::kUndefinedF);
    return test;
}

std::vector<ConoverComparison> conoverComparisons(const FriedmanTest &test) {
    const auto k = static_cast<std::int32_t>(test.rankSums.size());
    std::vector<ConoverComparison> pairs;
    std::vector<Value> p;
    for (std::int32_t a = 1; a < k; ++a) {
        for (std::int32_t b = a + 1; b <= k; ++b) {
            ConoverComparison c;
            c.a = a;
            c.b = b;
            c.df = test.df2;
            if (!test.conoverScale.defined()) {
                c.t = c.p = Value::undefined(test.conoverScale.reason);
            } else {
                const long double difference = test.rankSums[static_cast<std::size_t>(a - 1)] -
                                               test.rankSums[static_cast<std::size_t>(b - 1)];
                c.t = finiteValue(difference / *test.conoverScale.value);
                c.p = c.t.defined() ? probabilityValue(distributions::tTwoSided(*c.t.value, c.df),
                                                       reasons::kNoDegreesOfFreedom)
                                    : Value::undefined(reasons::kOverflow);
            }
            p.push_back(c.p);
            pairs.push_back(std::move(c));
        }
    }
    const std::vector<Value> holm = holmAdjusted(p);
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        pairs[q].pHolm = holm[q];
    }
    return pairs;
}

} // namespace rmanova
