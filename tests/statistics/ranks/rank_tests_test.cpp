// Friedman's test with Conover's pairwise t, Wilcoxon's signed-rank test and the pieces they
// stand on: worked examples, undefined cases with their reasons, properties that hold for
// every table, and large tables against a plain sort.
#include "analysis/number_reader.h"
#include "statistics/ranks/friedman.h"
#include "statistics/ranks/signed_rank_distribution.h"
#include "statistics/ranks/signed_rank_sums.h"
#include "statistics/ranks/wilcoxon.h"
#include "statistics/sums/decimal_table.h"
#include "statistics/values/holm.h"
#include "support/expect_throw.h"

#include "statistics/sample_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

using test_support::generatedTable;
using test_support::table;

TEST(Friedman, WorksTheExampleThrough) {
    // Ranks (1, 2, 3) and (1, 3, 2): R = 2, 5, 5; S = 24, Q = 48, n Q - 3 S = 24.
    const FriedmanTest f = friedmanTest(table({{1, 2, 3}, {10, 30, 20}}));
    EXPECT_EQ(f.rankSums, (std::vector<long double>{2, 5, 5}));
    EXPECT_EQ(f.chi2.value, 3);
    EXPECT_EQ(f.df, 2);
    EXPECT_EQ(f.kendallsW.value, 0.75L);
    EXPECT_EQ(f.imanDavenportF.value, 3);
    EXPECT_EQ(f.df1, 2);
    EXPECT_EQ(f.df2, 2);
    EXPECT_EQ(f.conoverScale.value, std::sqrt(2.0L)); // sqrt(24 / (6 * 1 * 2))
    const std::vector<ConoverComparison> pairs = conoverComparisons(f);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].t.value, -3 / std::sqrt(2.0L));
    EXPECT_EQ(pairs[2].t.value, 0);
    EXPECT_EQ(pairs[2].p.value, 1);
    EXPECT_EQ(pairs[0].df, 2);
}

TEST(Friedman, UndefinedQuantitiesCarryTheirReason) {
    struct Case {
        const char *name;
        DataMatrix x;
        const char *chi2Reason; // "" when defined
        const char *idReason;   // Iman-Davenport's F and Conover's scale
        long double W;          // when defined
    };
    const Case cases[] = {
        {"one condition", table({{1}, {2}}), "条件が 1 つ", "条件が 1 つ", 0},
        {"every subject's values all equal", table({{2, 2, 2}, {5, 5, 5}}), "すべての順位が同順位",
         "すべての順位が同順位", 0},
        {"one subject", table({{1, 3, 2}}), "", "被験者が 1 人", 1},
        {"all subjects rank alike", table({{1, 2, 3}, {4, 6, 9}, {0, 5, 7}}), "",
         "順位が全被験者で一致", 1},
        {"alike with the same ties", table({{1, 1, 3}, {4, 4, 9}}), "", "順位が全被験者で一致", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FriedmanTest f = friedmanTest(c.x);
        if (*c.chi2Reason) {
            EXPECT_EQ(f.chi2.reason, c.chi2Reason);
            EXPECT_EQ(f.p.reason, c.chi2Reason);
            EXPECT_EQ(f.kendallsW.reason, c.chi2Reason);
        } else {
            ASSERT_TRUE(f.chi2.defined() && f.p.defined());
            EXPECT_EQ(f.kendallsW.value, c.W);
        }
        EXPECT_EQ(f.imanDavenportF.reason, c.idReason);
        EXPECT_FALSE(f.imanDavenportP.defined());
        EXPECT_EQ(f.conoverScale.reason, c.idReason);
        for (const ConoverComparison &pair : conoverComparisons(f)) {
            EXPECT_EQ(pair.t.reason, c.idReason);
            EXPECT_FALSE(pair.pHolm.defined());
        }
    }
}

// Every value of subject i through its own increasing map.
DataMatrix monotoneWithinSubjects(const DataMatrix &x) {
    DataMatrix y = x;
    for (std::int32_t i = 0; i < x.n; ++i) {
        for (std::int32_t j = 0; j < x.k; ++j) {
            long double &v = y.values[static_cast<std::size_t>(i) * x.k + j];
            switch (i % 4) {
            case 0:
                v = std::exp(v / 4);
                break;
            case 1:
                v = v * v * v;
                break;
            case 2:
                v = std::atan(v) * 1e6L - 17;
                break;
            default:
                v = 1e-300L * v + 1e-290L;
                break;
            }
        }
    }
    return y;
}

TEST(Friedman, PropertiesHoldOnManyTables) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const std::int32_t k = 2 + static_cast<std::int32_t>(seed % 19); // both rankings
        const std::int32_t n = 1 + static_cast<std::int32_t>(seed * 7 % 23);
        // ties in every third table, and decimals of two places (ranked as integers) in another
        const int decimals = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 2 : -1;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const DataMatrix x = generatedTable(n, k, seed, decimals);
        const FriedmanTest f = friedmanTest(x);
        // ranked from the table's integers, where the values are decimals, the same
        if (const std::optional<DecimalTable> t = decimalTable(x)) {
            const FriedmanTest d = friedmanTest(x, &*t);
            EXPECT_EQ(d.rankSums, f.rankSums);
            EXPECT_EQ(d.chi2.value, f.chi2.value);
        }
        if (!f.kendallsW.defined()) {
            continue;
        }
        // W in [0, 1]
        EXPECT_GE(*f.kendallsW.value, 0);
        EXPECT_LE(*f.kendallsW.value, 1);
        // the rank sums add up to n k (k + 1) / 2
        long double total = 0;
        for (const long double r : f.rankSums) {
            total += r;
        }
        EXPECT_EQ(total, static_cast<long double>(n) * k * (k + 1) / 2);
        // only the order within each subject counts
        const FriedmanTest g = friedmanTest(monotoneWithinSubjects(x));
        EXPECT_EQ(g.rankSums, f.rankSums);
        EXPECT_EQ(g.chi2.value, f.chi2.value);
        EXPECT_EQ(g.p.value, f.p.value);
        EXPECT_EQ(g.imanDavenportF.value, f.imanDavenportF.value);
    }
}

TEST(Friedman, DecimalTablesBeyondExactDoublesRankAsTheValuesDo) {
    // Integers from 2^53 on in magnitude, which doubles would tie, are compared as integers, on
    // either side of zero.
    for (const DataMatrix &x : {table({{-1e16L, -1e16L + 1, 3}, {5, -1e16L, -1e16L + 1}}),
                                table({{1e16L, 1e16L + 1, 3}, {1e16L + 1, 1e16L + 1, 1}})}) {
        const std::optional<DecimalTable> t = decimalTable(x);
        ASSERT_TRUE(t);
        const FriedmanTest d = friedmanTest(x, &*t);
        EXPECT_EQ(d.rankSums, friedmanTest(x).rankSums);
    }
}

TEST(Friedman, LargeTablesAddUpAsTheirHalves) {
    // 40000 x 3 and 4000 x 20 are ranked on two threads, each half on one.
    for (const auto &[n, k] : {std::pair{40000, 3}, std::pair{4000, 20}}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(k));
        const DataMatrix x = generatedTable(n, k, 5, 0);
        DataMatrix first = x;
        first.n = n / 2;
        first.values.resize(static_cast<std::size_t>(first.n) * k);
        DataMatrix second = x;
        second.n = n - n / 2;
        second.values.erase(second.values.begin(), second.values.begin() + first.values.size());
        const FriedmanTest whole = friedmanTest(x);
        const FriedmanTest a = friedmanTest(first);
        const FriedmanTest b = friedmanTest(second);
        for (std::int32_t j = 0; j < k; ++j) {
            EXPECT_EQ(whole.rankSums[j], a.rankSums[j] + b.rankSums[j]) << j;
        }
    }
}

TEST(Wilcoxon, WorksTheExamplesThrough) {
    // d = 1, 2, -3: V = 3, P(V <= 3) = 5/8, so p = 1; r = 2 * 3 / 6 - 1 = 0.
    std::vector<WilcoxonComparison> w = wilcoxonComparisons(table({{1, 0}, {2, 0}, {-3, 0}}));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].nonZero, 3);
    EXPECT_EQ(w[0].V.value, 3);
    EXPECT_TRUE(w[0].exact);
    EXPECT_EQ(w[0].p.value, 1);
    EXPECT_EQ(w[0].rankBiserial.value, 0);
    // Five positive differences: V = 15, p = 2 / 32 (R: 0.0625), r = 1.
    w = wilcoxonComparisons(table({{2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}}));
    EXPECT_EQ(w[0].V.value, 15);
    EXPECT_EQ(w[0].p.value, 0.0625L);
    EXPECT_EQ(w[0].rankBiserial.value, 1);
    // A zero: left out, and p comes from the normal approximation.
    w = wilcoxonComparisons(table({{2, 1}, {4, 2}, {6, 3}, {8, 4}, {5, 5}}));
    EXPECT_EQ(w[0].nonZero, 4);
    EXPECT_FALSE(w[0].exact);
    EXPECT_EQ(w[0].V.value, 10);
}

TEST(Wilcoxon, UndefinedQuantitiesCarryTheirReason) {
    std::vector<WilcoxonComparison> w = wilcoxonComparisons(table({{1, 1, 2}, {3, 3, 1}}));
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].nonZero, 0);
    EXPECT_EQ(w[0].V.value, 0);
    EXPECT_EQ(w[0].p.reason, "差がすべて 0");
    EXPECT_EQ(w[0].rankBiserial.reason, "差がすべて 0");
    EXPECT_EQ(w[0].pHolm.reason, "p 値が定義されない");
    // Holm over the two defined p-values: min(1, 2 p) for the smaller
    EXPECT_EQ(w[1].pHolm.value, std::min(1.0L, 2 * std::min(*w[1].p.value, *w[2].p.value)));

    w = wilcoxonComparisons(table({{1e4932L, -1e4932L}, {1, 2}}));
    EXPECT_EQ(w[0].V.reason, "オーバーフロー");
    EXPECT_EQ(w[0].p.reason, "オーバーフロー");

    // no pairs with one condition; every pair, with nothing to rank, without subjects
    EXPECT_TRUE(wilcoxonComparisons(table({{1}, {2}})).empty());
    DataMatrix none;
    none.k = 3;
    w = wilcoxonComparisons(none);
    ASSERT_EQ(w.size(), 3u);
    for (const WilcoxonComparison &c : w) {
        EXPECT_EQ(c.nonZero, 0);
        EXPECT_EQ(c.p.reason, "差がすべて 0");
    }
}

DataMatrix tableOfTexts(const std::vector<std::vector<const char *>> &rows) {
    std::vector<std::vector<long double>> numbers;
    for (const auto &row : rows) {
        numbers.emplace_back();
        for (const char *text : row) {
            numbers.back().push_back(*readNumber(text, '.'));
        }
    }
    return table(numbers);
}

TEST(Wilcoxon, DifferencesEqualAsDecimalsTie) {
    // 0.3 - 0.1, 0.7 - 0.5 and 5.3 - 5.1 are 0.2 as decimals, but their extended values
    // differ in the last bits; ranked as they are, they would not tie.
    const std::vector<std::vector<const char *>> rows = {
        {"0.3", "0.1"}, {"0.7", "0.5"}, {"5.1", "5.3"}, {"2.1", "0.8"},
        {"10.3", "9"},  {"0.9", "2.2"}, {"4.4", "4.0"}};
    const DataMatrix decimals = tableOfTexts(rows);
    ASSERT_NE(decimals(1, 1) - decimals(1, 2), decimals(2, 1) - decimals(2, 2));
    ASSERT_NE(decimals(4, 1) - decimals(4, 2), decimals(5, 1) - decimals(5, 2));
    const DataMatrix tenths =
        table({{3, 1}, {7, 5}, {51, 53}, {21, 8}, {103, 90}, {9, 22}, {44, 40}});
    const WilcoxonComparison b = wilcoxonComparisons(tenths)[0];
    // compared as decimals; and, with a third condition that is no decimal (1/3), rounded to
    // 53 bits, which ties them too
    DataMatrix mixed;
    mixed.n = decimals.n;
    mixed.k = 3;
    for (std::int32_t i = 1; i <= decimals.n; ++i) {
        mixed.values.insert(mixed.values.end(), {decimals(i, 1), decimals(i, 2), 1.0L / 3});
    }
    for (const DataMatrix *x : {&decimals, static_cast<const DataMatrix *>(&mixed)}) {
        SCOPED_TRACE(x->k);
        const WilcoxonComparison a = wilcoxonComparisons(*x)[0];
        EXPECT_FALSE(a.exact); // ties
        EXPECT_EQ(a.V.value, b.V.value);
        EXPECT_EQ(a.p.value, b.p.value);
        EXPECT_EQ(a.rankBiserial.value, b.rankBiserial.value);
    }
    // 44609.544 - 44980.502 and 4959.412 - 5330.370 are both -370.958, but their extended
    // values differ even rounded to 53 bits: only the comparison as decimals ties them.
    const std::vector<std::vector<const char *>> wider = {
        {"44609.544", "44980.502"}, {"4959.412", "5330.370"}, {"1.5", "0.5"}};
    EXPECT_EQ(signedRankSums(tableOfTexts(wider))[0].tieSum, 6); // one pair: 2^3 - 2
    DataMatrix notDecimal = tableOfTexts(wider);
    notDecimal.values.back() = 0.5000000001L; // ten places
    EXPECT_EQ(signedRankSums(notDecimal)[0].tieSum, 0);
}

TEST(DecimalTable, HoldsDecimalsAsIntegers) {
    const std::optional<DecimalTable> t =
        decimalTable(tableOfTexts({{"0.25", "2.5", "-3"}, {"-0", "1E2", "7.125"}}));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->places, 3);
    // condition by condition
    EXPECT_EQ(std::vector<std::int64_t>(t->values.begin(), t->values.end()),
              (std::vector<std::int64_t>{250, 0, 2500, 100000, -3000, 7125}));
    EXPECT_EQ(t->lowest, (std::vector<std::int64_t>{0, 2500, -3000}));
    EXPECT_EQ(t->highest, (std::vector<std::int64_t>{250, 100000, 7125}));
    struct Case {
        const char *name;
        DataMatrix x;
    };
    const Case notDecimals[] = {
        {"a third", table({{1, 2}, {1.0L / 3, 0}})},
        {"ten places", tableOfTexts({{"1", "0.0000000001"}})},
        {"2^61 and more", tableOfTexts({{"1", "2305843009213693952"}})},
        {"a subnormal", table({{1, 1e-4940L}})},
        {"an integer near 2^61 before a decimal", tableOfTexts({{"1E18", "0.1"}})},
    };
    for (const Case &c : notDecimals) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decimalTable(c.x));
    }
    // 40000 x 2 values on two threads: the first half needs 1 place, the second 3
    DataMatrix halves;
    halves.n = 40000;
    halves.k = 2;
    for (std::int32_t i = 0; i < halves.n; ++i) {
        const long double v = i < 20000 ? (i % 100) / 10.0L : (i % 1000) / 1000.0L;
        halves.values.insert(halves.values.end(), {v, 1});
    }
    const std::optional<DecimalTable> h = decimalTable(halves);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->places, 3);
    EXPECT_EQ(h->condition(1)[57], 5700); // 5.7: 57 at one place
    EXPECT_EQ(h->condition(1)[20057], 57);
    EXPECT_EQ(h->condition(2)[0], 1000);
    // halves of 1 and 3 places, where bringing the half of 1 place to 3 passes 2^61
    for (const bool firstHasOnePlace : {true, false}) {
        SCOPED_TRACE(firstHasOnePlace ? "the first half at 1 place" : "the second at 1 place");
        DataMatrix big = halves;
        for (std::int32_t i = 0; i < big.n; ++i) {
            const bool onePlace = (i < big.n / 2) == firstHasOnePlace;
            big.values[2 * static_cast<std::size_t>(i)] =
                onePlace ? (i % 100) / 10.0L : (i % 1000) / 1000.0L;
        }
        big.values[firstHasOnePlace ? 1 : 2 * static_cast<std::size_t>(big.n) - 1] = 1e17L;
        EXPECT_FALSE(decimalTable(big));
    }
    // either half not decimal
    for (const bool inFirst : {true, false}) {
        DataMatrix third = halves;
        (inFirst ? third.values.front() : third.values.back()) = 1.0L / 3;
        EXPECT_FALSE(decimalTable(third)) << inFirst;
    }
    // no subjects: nothing held, and neither lowest nor highest
    DataMatrix empty;
    empty.k = 2;
    const std::optional<DecimalTable> e = decimalTable(empty);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->lowest, (std::vector<std::int64_t>{0, 0}));
    EXPECT_EQ(e->highest, (std::vector<std::int64_t>{0, 0}));
}

TEST(Wilcoxon, MagnitudesBeyondDoubleRankExactly) {
    // d_i = +-2^(200 i - 4000), i = 0..39: from 2^-4000 to 2^3800, far beyond double's range,
    // ranked by the slower comparison sort; the same signs on d_i = +-(i + 1) give the same V.
    std::vector<std::vector<long double>> huge;
    std::vector<std::vector<long double>> plain;
    long double expected = 0;
    for (int i = 0; i < 40; ++i) {
        const long double sign = (i * 7) % 3 == 0 ? -1 : 1;
        huge.push_back({sign * std::ldexp(1.0L, 200 * i - 4000), 0});
        plain.push_back({sign * (i + 1), 0});
        expected += sign > 0 ? i + 1 : 0;
    }
    const WilcoxonComparison a = wilcoxonComparisons(table(huge))[0];
    const WilcoxonComparison b = wilcoxonComparisons(table(plain))[0];
    EXPECT_EQ(a.V.value, expected);
    EXPECT_TRUE(a.exact);
    EXPECT_EQ(a.p.value, b.p.value);
    // a whole table scaled by a power of two ranks alike
    const DataMatrix x = generatedTable(30, 3, 9, 1);
    DataMatrix scaled = x;
    for (long double &v : scaled.values) {
        v = std::ldexp(v, -3000);
    }
    const auto expectedSums = signedRankSums(x);
    const auto actualSums = signedRankSums(scaled);
    for (std::size_t q = 0; q < expectedSums.size(); ++q) {
        EXPECT_EQ(actualSums[q].positive, expectedSums[q].positive) << q;
        EXPECT_EQ(actualSums[q].tieSum, expectedSums[q].tieSum) << q;
    }
}

TEST(Wilcoxon, MagnitudesBeyondDoubleTieAsTheirNearestDoubles) {
    // Differences of more than double's 53 bits rank as the doubles nearest them, ties to
    // even, whether or not some magnitude in the pair lies outside double's range (the first
    // row below decides which way the pair is ranked).
    const long double u = std::ldexp(1.0L, -53); // half a double step at 1
    const std::vector<long double> differences = {
        1,                             // rank 2.5 with the next
        1 + u,                         // half way, to even: 1
        1 + 2 * u,                     // rank 4.5 with the next
        1 + u + std::ldexp(1.0L, -60), // above half way: up to 1 + 2u
        1 + 3 * u,                     // half way, to even: 1 + 4u, rank 6.5
        1 + 4 * u,
    };
    for (const long double smallest : {1e-4000L, 1e-300L}) {
        SCOPED_TRACE(static_cast<double>(smallest));
        std::vector<std::vector<long double>> rows = {{0, smallest}}; // rank 1, negative
        for (const long double d : differences) {
            rows.push_back({d, 0});
        }
        const SignedRankSums s = signedRankSums(table(rows))[0];
        EXPECT_EQ(s.nonZero, 7);
        EXPECT_EQ(s.positive, 2 * 2.5L + 2 * 4.5L + 2 * 6.5L);
        EXPECT_EQ(s.tieSum, 3 * (8 - 2));
    }
}

// The sums by a plain sort of (magnitude, sign) pairs.
template <typename Magnitude>
std::vector<SignedRankSums> sortedSums(const DataMatrix &x, Magnitude of) {
    std::vector<SignedRankSums> out;
    for (std::int32_t a = 1; a < x.k; ++a) {
        for (std::int32_t b = a + 1; b <= x.k; ++b) {
            std::vector<std::pair<decltype(of(0.0L, 0.0L)), bool>> d;
            for (std::int32_t i = 1; i <= x.n; ++i) {
                if (x(i, a) != x(i, b)) {
                    d.emplace_back(of(x(i, a), x(i, b)), x(i, a) > x(i, b));
                }
            }
            std::sort(d.begin(), d.end());
            SignedRankSums s;
            s.a = a;
            s.b = b;
            s.nonZero = static_cast<std::int32_t>(d.size());
            for (std::size_t lo = 0; lo < d.size();) {
                std::size_t hi = lo;
                while (hi < d.size() && d[hi].first == d[lo].first) {
                    ++hi;
                }
                const long double t = hi - lo;
                for (std::size_t q = lo; q < hi; ++q) {
                    s.positive += d[q].second ? lo + (t + 1) / 2 : 0;
                }
                s.tieSum += t * t * t - t;
                lo = hi;
            }
            out.push_back(s);
        }
    }
    return out;
}

TEST(Wilcoxon, LargeTablesRankAsAPlainSortDoes) {
    // 70000 subjects x 4 conditions: two threads and the sort by digits, and for decimals the
    // tallies and the sort of integers; 3000 subjects: the radix buckets and their
    // refinement. Decimals of 10 to 18 places rank as the doubles do: by their integers, or by
    // the doubles where integers tie or grow too large to tell the doubles apart.
    const auto rounded = [](long double a, long double b) {
        return static_cast<double>(std::fabs(a - b)); // 53 bits
    };
    const auto decimal = [](long double a, long double b) { // the integers of 6 places
        return std::llabs(std::llround(a * 1e6L) - std::llround(b * 1e6L));
    };
    struct Case {
        const char *name;
        DataMatrix x;
        int places; // of its decimal table; -1 for none
    };
    DataMatrix outliers = generatedTable(70000, 4, 3);
    for (std::size_t q = 0; q < outliers.values.size(); q += 997) {
        outliers.values[q] *= 1e9L;
    }
    // Subjects a million steps apart: the conditions span more than a tally takes, their
    // differences do not.
    DataMatrix levels = generatedTable(70000, 4, 5, 1);
    for (std::int32_t i = 0; i < levels.n; ++i) {
        for (std::int32_t j = 0; j < levels.k; ++j) {
            levels.values[static_cast<std::size_t>(i * levels.k + j)] += 1e5L * (i % 50);
        }
    }
    // Two decimals and 10^-12 more in the first condition: 12 places, with ties.
    DataMatrix tied = generatedTable(70000, 4, 10, 2);
    for (std::size_t q = 0; q < tied.values.size(); q += 4) {
        tied.values[q] = std::nearbyint((tied.values[q] + 1e-12L) * 1e12L) / 1e12L;
    }
    // 12 places about 5000: differences beyond 2^50 steps.
    DataMatrix wide = generatedTable(70000, 4, 11);
    for (long double &v : wide.values) {
        v = std::nearbyint(v * 1000 * 1e12L) / 1e12L;
    }
    // Differences about 10^4 one step of 10^-12 apart, where a double's step is 1.8e-12:
    // distinct integers that the doubles tie.
    DataMatrix merged = generatedTable(70000, 2, 12);
    for (std::size_t q = 0; q < merged.values.size(); q += 2) {
        merged.values[q] = 10000 + static_cast<long double>(q / 2) / 1e12L;
        merged.values[q + 1] = q % 3 == 0 ? 0.5L : -0.25L;
    }
    const Case cases[] = {
        {"continuous", generatedTable(70000, 4, 1), -1},
        {"outliers", outliers, -1},
        {"fewer subjects: the buckets", generatedTable(3000, 4, 6), -1},
        {"one decimal: tallied, with ties and zeros", generatedTable(70000, 4, 2, 1), 1},
        {"one decimal, subjects far apart: tallied", levels, 1},
        {"six decimals: integers sorted", generatedTable(70000, 4, 4, 6), 6},
        {"six decimals, fewer subjects: integers in buckets", generatedTable(3000, 4, 7, 6), 6},
        {"twelve places: integers sorted in the doubles' order", generatedTable(70000, 4, 8, 12),
         12},
        {"twelve places, fewer subjects", generatedTable(3000, 4, 9, 12), 12},
        {"twelve places with ties: the doubles", tied, 12},
        {"twelve places beyond 2^50 steps: the doubles", wide, 12},
        {"twelve places beyond 2^50 steps, tied by the doubles", merged, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecimalTable> t = decimalTable(c.x, DecimalTable::kMostPlacesInOrder);
        ASSERT_EQ(t ? t->places : -1, c.places);
        const bool asDecimals = c.places >= 0 && c.places <= DecimalTable::kMostPlaces;
        ASSERT_EQ(decimalTable(c.x).has_value(), asDecimals);
        const auto expected = asDecimals ? sortedSums(c.x, decimal) : sortedSums(c.x, rounded);
        const auto actual = signedRankSums(c.x);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t q = 0; q < expected.size(); ++q) {
            EXPECT_EQ(actual[q].nonZero, expected[q].nonZero) << q;
            EXPECT_EQ(actual[q].positive, expected[q].positive) << q;
            EXPECT_EQ(actual[q].tieSum, expected[q].tieSum) << q;
        }
        if (c.places > DecimalTable::kMostPlaces) {
            SCOPED_TRACE("with no decimal table");
            const auto doubles = signedRankSums(c.x, nullptr);
            for (std::size_t q = 0; q < expected.size(); ++q) {
                EXPECT_EQ(doubles[q].positive, expected[q].positive) << q;
                EXPECT_EQ(doubles[q].tieSum, expected[q].tieSum) << q;
            }
        }
    }
}

TEST(SignedRankDistribution, CountsSubsetsBySum) {
    // n = 3: subsets of {1, 2, 3} by sum 0..6: 1 1 1 2 1 1 1.
    const SignedRankDistribution three(3);
    const long double atMost[] = {1, 2, 3, 5, 6, 7, 8};
    for (int v = 0; v <= 6; ++v) {
        EXPECT_EQ(three.lowerTail(v), atMost[v] / 8) << v;
        EXPECT_EQ(three.upperTail(v), atMost[6 - v] / 8) << v;
    }
    EXPECT_EQ(three.lowerTail(-1), 0);
    EXPECT_EQ(SignedRankDistribution(0).lowerTail(0), 1);
    // R: psignrank(0:10, 10) * 1024
    const SignedRankDistribution ten(10);
    const long double counts[] = {1, 2, 3, 5, 7, 10, 14, 19, 25, 33, 43};
    for (int v = 0; v <= 10; ++v) {
        EXPECT_EQ(ten.lowerTail(v), counts[v] / 1024) << v;
    }
    EXPECT_EQ(ten.twoSided(45), 2 * 43 / 1024.0L); // 55 - 45 = 10 below the top
    // R: psignrank(300, 40) = 0.071174259790495853
    EXPECT_NEAR(static_cast<double>(SignedRankDistribution(40).lowerTail(300)),
                0.071174259790495853, 1e-16);
    EXPECT_THROW_MSG(SignedRankDistribution(63), std::invalid_argument,
                     "符号付き順位の正確な分布は n = 0..62 のみ (n = 63)");
}

TEST(Holm, AdjustsTheDefinedPValues) {
    // R: p.adjust(c(0.01, 0.04, 0.03), "holm") = 0.03 0.06 0.06
    const std::vector<Value> adjusted =
        holmAdjusted({Value::of(0.01L), Value::undefined("x"), Value::of(0.04L), Value::of(0.03L)});
    EXPECT_NEAR(static_cast<double>(*adjusted[0].value), 0.03, 1e-18);
    EXPECT_EQ(adjusted[1].reason, "p 値が定義されない");
    EXPECT_NEAR(static_cast<double>(*adjusted[2].value), 0.06, 1e-18);
    EXPECT_NEAR(static_cast<double>(*adjusted[3].value), 0.06, 1e-18);
}

} // namespace
} // namespace rmanova
