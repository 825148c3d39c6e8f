#include "statistics/mixed/pattern_sums.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace rmanova {
namespace {

// Adds 1 to every pair a <= b of the ascending indices.
void countPairs(std::vector<std::uint32_t> &pairs, std::size_t k, const std::int32_t *index,
                std::size_t count) {
    for (std::size_t t = 0; t < count; ++t) {
        std::uint32_t *row = pairs.data() + static_cast<std::size_t>(index[t]) * k;
        for (std::size_t u = t; u < count; ++u) {
            ++row[index[u]];
        }
    }
}

// One group's sums while the pass runs. Pair counts are integers (at most n < 2^31 each);
// only a <= b is counted.
struct Accumulator {
    Accumulator(std::size_t k, std::size_t m)
        : complement(2 * m > k), listLength(complement ? k - m : m), pairs(k * k, 0), sums(k, 0) {}

    bool complement;        // counts the missing cells' pairs (more than half observed)
    std::size_t listLength; // m, or k - m in the complement form
    std::int64_t subjects = 0;
    std::vector<std::uint32_t> pairs;
    std::vector<long double> sums; // s_i over observed cells, or over missing ones
    long double sumAll = 0;        // s_i over every subject (complement form)
    long double sumSquares = 0;
    long double within = 0;
};

// One subject's observed cells: how many, the sum s of their z and w = sum (z - s/m)^2; the
// observed and the missing conditions are listed in `seen` and `missing`. Kept apart and
// small, so that GCC holds the x87 accumulators in registers (in a larger loop body they go
// through memory at every cell), and free of branches for the same reason. z is computed
// again for w rather than stored: an 80-bit store costs more than the arithmetic.
struct Row {
    std::int32_t m = 0;
    std::int32_t gaps = 0;
    long double s = 0;
    long double w = 0;
};

[[gnu::noinline]] Row readRow(const long double *row, const long double *centre, long double factor,
                              std::size_t k, std::int32_t *seen, std::int32_t *missing) {
    Row r;
    long double s = 0;
    for (std::size_t j = 0; j < k; ++j) {
        const long double y = row[j];
        const bool gap = std::isnan(y);
        s += gap ? 0.0L : y * factor - centre[j];
        seen[r.m] = static_cast<std::int32_t>(j);
        missing[r.gaps] = static_cast<std::int32_t>(j);
        r.m += gap ? 0 : 1;
        r.gaps += gap ? 1 : 0;
    }
    r.s = s;
    if (r.m == 0) {
        return r;
    }
    const long double mean = s / static_cast<long double>(r.m);
    long double w = 0;
    for (std::int32_t t = 0; t < r.m; ++t) {
        const auto j = static_cast<std::size_t>(seen[t]);
        const long double d = (row[j] * factor - centre[j]) - mean;
        w += d * d;
    }
    r.w = w;
    return r;
}

// Counts rows [from, to) of `x` into `c` and `sums`, and their largest magnitude into
// `largest`: kept apart and free of calls, so that GCC holds `largest` in an x87 register (a
// call in the loop, however rare, makes it go through memory at every cell).
[[gnu::noinline]] void countRows(const DataMatrix &x, std::int32_t from, std::int32_t to,
                                 CellCounts &c, std::vector<long double> &sums,
                                 long double &largest) {
    const auto k = static_cast<std::size_t>(x.k);
    long double big = largest;
    const long double *row = x.values.data() + static_cast<std::size_t>(from) * k;
    for (std::int32_t i = from; i < to; ++i, row += k) {
        bool any = false;
        for (std::size_t j = 0; j < k; ++j) {
            const long double v = row[j];
            if (std::isnan(v)) {
                continue;
            }
            any = true;
            ++c.cells[j];
            sums[j] += v;
            big = std::max(big, std::fabs(v));
        }
        ++(any ? c.subjectsUsed : c.subjectsWithout);
    }
    largest = big;
}

} // namespace

CellCounts countCells(const DataMatrix &x, SharedProgress *progress) {
    // At most this many rows between two counts, and fewer when the progress is to hear of a
    // smaller share of the cells at a time.
    constexpr std::int64_t kRowsPerCount = 4096;
    ProgressCountdown countdown(progress);
    CellCounts c;
    const auto k = static_cast<std::size_t>(x.k);
    const std::int64_t strideRows =
        progress != nullptr ? progress->stride() / std::max(1, x.k) : kRowsPerCount;
    const auto rowsPerCount =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(strideRows, 1, kRowsPerCount));
    c.cells.assign(k, 0);
    c.centre.assign(k, 0);
    std::vector<long double> sums(k, 0);
    long double largest = 0;
    for (std::int32_t from = 0; from < x.n;) {
        const std::int32_t to = x.n - from > rowsPerCount ? from + rowsPerCount : x.n;
        countRows(x, from, to, c, sums, largest);
        countdown.count(static_cast<std::int64_t>(to - from) * x.k);
        from = to;
    }
    for (const std::int64_t cells : c.cells) {
        c.observed += cells;
    }
    if (!std::isfinite(largest)) {
        c.finite = false;
        return c;
    }
    c.exponent = largest > 0 ? std::ilogb(largest) + 1 : 0;
    const long double factor = std::ldexp(1.0L, -c.exponent);
    if (!std::all_of(sums.begin(), sums.end(), [](long double s) { return std::isfinite(s); })) {
        // values near the top of the range: add them again, scaled first
        std::fill(sums.begin(), sums.end(), 0.0L);
        const long double *row = x.values.data();
        for (std::int32_t i = 0; i < x.n; ++i, row += k) {
            for (std::size_t j = 0; j < k; ++j) {
                if (!std::isnan(row[j])) {
                    sums[j] += row[j] * factor;
                }
            }
            countdown.count(static_cast<std::int64_t>(k));
        }
    } else {
        for (long double &s : sums) {
            s *= factor;
        }
    }
    for (std::size_t j = 0; j < k; ++j) {
        if (c.cells[j] > 0) {
            c.centre[j] = sums[j] / static_cast<long double>(c.cells[j]);
        }
    }
    return c;
}

PatternSums sumPatterns(const DataMatrix &x, const CellCounts &counts, SharedProgress *progress) {
    ProgressCountdown countdown(progress);
    const auto k = static_cast<std::size_t>(x.k);
    const long double factor = std::ldexp(1.0L, -counts.exponent);
    std::vector<std::unique_ptr<Accumulator>> byM(k + 1);
    std::vector<std::int32_t> seen(k);
    std::vector<std::int32_t> missing(k);

    const long double *row = x.values.data();
    for (std::int32_t i = 0; i < x.n; ++i, row += k) {
        countdown.count(static_cast<std::int64_t>(k));
        const Row r = readRow(row, counts.centre.data(), factor, k, seen.data(), missing.data());
        if (r.m == 0) {
            continue;
        }
        std::unique_ptr<Accumulator> &slot = byM[static_cast<std::size_t>(r.m)];
        if (!slot) {
            slot = std::make_unique<Accumulator>(k, static_cast<std::size_t>(r.m));
        }
        Accumulator &a = *slot;
        ++a.subjects;
        a.sumSquares += r.s * r.s;
        a.within += r.w;
        const std::int32_t *listed = seen.data();
        if (a.complement) {
            a.sumAll += r.s;
            listed = missing.data();
        }
        for (std::size_t t = 0; t < a.listLength; ++t) {
            a.sums[static_cast<std::size_t>(listed[t])] += r.s;
        }
        countPairs(a.pairs, k, listed, a.listLength);
    }

    PatternSums out;
    out.observed = static_cast<long double>(counts.observed);
    for (std::size_t j = 0; j < k; ++j) {
        if (counts.cells[j] > 0) {
            out.kept.push_back(static_cast<std::int32_t>(j));
        }
    }
    const auto p = static_cast<Eigen::Index>(out.kept.size());
    out.centre.resize(p);
    out.counts.resize(p);
    for (Eigen::Index a = 0; a < p; ++a) {
        const auto j = static_cast<std::size_t>(out.kept[static_cast<std::size_t>(a)]);
        out.centre(a) = counts.centre[j];
        out.counts(a) = static_cast<long double>(counts.cells[j]);
    }
    for (std::size_t m = 1; m <= k; ++m) {
        if (!byM[m]) {
            continue;
        }
        const Accumulator &acc = *byM[m];
        CellGroup g;
        g.m = static_cast<std::int32_t>(m);
        g.subjects = static_cast<long double>(acc.subjects);
        g.sumSquares = acc.sumSquares;
        g.within = acc.within;
        g.both.resize(p, p);
        g.sums.resize(p);
        auto pairCount = [&](std::size_t a, std::size_t b) {
            return static_cast<long double>(acc.pairs[std::min(a, b) * k + std::max(a, b)]);
        };
        for (Eigen::Index a = 0; a < p; ++a) {
            const auto ja = static_cast<std::size_t>(out.kept[static_cast<std::size_t>(a)]);
            g.sums(a) = acc.complement ? acc.sumAll - acc.sums[ja] : acc.sums[ja];
            for (Eigen::Index b = 0; b <= a; ++b) {
                const auto jb = static_cast<std::size_t>(out.kept[static_cast<std::size_t>(b)]);
                long double both = pairCount(ja, jb);
                if (acc.complement) {
                    // o o' = 1 1' - 1 u' - u 1' + u u'; on the diagonal u_a u_a = u_a
                    both = a == b ? g.subjects - both
                                  : g.subjects - pairCount(ja, ja) - pairCount(jb, jb) + both;
                }
                g.both(a, b) = g.both(b, a) = both;
            }
        }
        out.groups.push_back(std::move(g));
    }
    return out;
}

} // namespace rmanova
