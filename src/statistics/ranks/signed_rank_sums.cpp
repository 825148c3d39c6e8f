#include "statistics/ranks/signed_rank_sums.h"

#include "statistics/sums/decimal_table.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <optional>
#include <tuple>

namespace rmanova {
namespace {

using Key = std::uint64_t;
using Keys = std::vector<Key, MatrixAllocator<Key>>;

// Memory one worker may fill with keys in one pass over the table: 32 MiB is four pairs of
// a million subjects (then six passes over the table per worker for 45 pairs).
constexpr std::size_t kKeyBudgetBytes = std::size_t{32} << 20;

// Pairs x subjects from which the pairs are shared by two threads.
constexpr std::size_t kWorkForTwoThreads = std::size_t{1} << 18;

// The first spread: at most 2^14 buckets (64 KiB of counts, as many output streams as the
// cache keeps open), about 16 keys each.
constexpr int kMostTopBits = 14;
constexpr int kLeastTopBits = 6;
constexpr int kKeysPerBucketBits = 4;

// A bucket of more keys than this, not all equal, is spread again over 2^6 buckets.
constexpr std::size_t kInsertionLimit = 48;
constexpr int kSpreadBits = 6;

const long double kSmallestNormal = std::numeric_limits<double>::min();

// From this many keys on they are ranked by a sort on their least significant digits first,
// at most kMostDigitBits at a time: as few passes as the range of magnitudes allows (five for
// doubles over dozens of binades), whatever their distribution. The spread by top bits below
// would leave such doubles crowded into few of its buckets, to be finished one by one.
constexpr std::size_t kDigitsFrom = std::size_t{1} << 12;
constexpr int kMostDigitBits = 13;

// In a table of more than DecimalTable::kMostPlaces places, differences of integers below
// this many steps keep their order and stay apart in their doubles (decimal_table.h).
constexpr std::int64_t kOrderedDifferences = std::int64_t{1} << 50;

// Decimal differences within this many steps of 0 are tallied in a table of 4 bytes per
// step either way (2 MiB at most, in the cache) instead of being sorted.
constexpr std::int64_t kMostTallied = std::int64_t{1} << 18;

// A group of tied magnitudes left for later: its magnitude, the keys ranked before it and its
// size.
struct TiedGroup {
    std::uint64_t magnitude;
    std::uint64_t below;
    std::uint64_t size;
};

// Adds the ranks of the keys in sorted order, group by group of equal magnitudes. The sum of
// the ranks is kept doubled in an integer (a mean rank is whole or half): exact, as the
// extended sum of the same terms was, and cheaper per group. With `deferred` set, a group of
// more than one key is left there instead, unranked, for its keys to be told apart otherwise.
struct RankAccumulator {
    std::uint64_t below = 0;           // keys ranked so far
    std::uint64_t doubledPositive = 0; // twice V: below 2^62 for fewer than 2^31 subjects
    long double ties = 0;
    std::vector<TiedGroup> *deferred = nullptr;

    void group(std::uint64_t t, std::uint64_t positives, std::uint64_t magnitude) {
        if (t > 1 && deferred != nullptr) {
            deferred->push_back({magnitude, below, t});
        } else {
            rankAt(below, t, positives);
        }
        below += t;
    }
    /// A key alone with its magnitude, positive or not: group(1, positive, ...) in short.
    void single(std::uint64_t positive) {
        doubledPositive += positive * (2 * below + 2);
        ++below;
    }
    /// Ranks below + 1 .. below + t, whose mean is below + (t + 1) / 2.
    void rankAt(std::uint64_t before, std::uint64_t t, std::uint64_t positives) {
        doubledPositive += positives * (2 * before + t + 1);
        if (t > 1) {
            const auto w = static_cast<long double>(t);
            ties += w * w * w - w;
        }
    }
    long double positive() const { return static_cast<long double>(doubledPositive) / 2; }
};

// The key of d != 0 when |d| lies in double's normal range, where the conversion to double
// is the rounding to 53 bits; false otherwise (also for an infinite d).
inline bool makeKey(long double d, Key &key) {
    const long double magnitude = std::fabs(d);
    const double rounded = static_cast<double>(magnitude);
    if (!(magnitude >= kSmallestNormal) || std::isinf(rounded)) {
        return false;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &rounded, sizeof bits);
    key = bits << 1 | static_cast<Key>(d > 0);
    return true;
}

// Ranks keys already in order.
void walkSorted(const Key *keys, std::size_t m, RankAccumulator &acc) {
    for (std::size_t s = 0; s < m;) {
        const Key magnitude = keys[s] >> 1;
        if (s + 1 == m || keys[s + 1] >> 1 != magnitude) {
            acc.single(keys[s] & 1);
            ++s;
            continue;
        }
        std::size_t e = s;
        std::uint64_t positives = 0;
        while (e < m && keys[e] >> 1 == magnitude) {
            positives += keys[e] & 1;
            ++e;
        }
        acc.group(e - s, positives, magnitude);
        s = e;
    }
}

// Ranks the m keys of one bucket (every key of an earlier bucket has a smaller magnitude);
// `spare` has room for m keys. Leaves both in no useful order.
void finishBucket(Key *keys, std::size_t m, Key *spare, RankAccumulator &acc) {
    if (m <= 1) {
        if (m == 1) {
            acc.group(1, keys[0] & 1, keys[0] >> 1);
        }
        return;
    }
    Key low = keys[0] >> 1;
    Key high = low;
    std::uint64_t positives = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const Key magnitude = keys[i] >> 1;
        low = std::min(low, magnitude);
        high = std::max(high, magnitude);
        positives += keys[i] & 1;
    }
    if (low == high) {
        acc.group(m, positives, low);
        return;
    }
    if (m <= kInsertionLimit) {
        for (std::size_t i = 1; i < m; ++i) {
            const Key key = keys[i];
            std::size_t j = i;
            for (; j > 0 && keys[j - 1] > key; --j) {
                keys[j] = keys[j - 1];
            }
            keys[j] = key;
        }
        walkSorted(keys, m, acc);
        return;
    }
    // Spread over 2^6 buckets into `spare`, and finish each there with the matching stretch
    // of `keys` as its spare room. The range shrinks by 2^6 at each level, so this recursion
    // is at most 11 deep.
    constexpr std::size_t kSpread = std::size_t{1} << kSpreadBits;
    const auto width = static_cast<int>(std::bit_width(high - low));
    const int shift = std::max(width - kSpreadBits, 0);
    std::uint32_t start[kSpread + 1] = {};
    for (std::size_t i = 0; i < m; ++i) {
        ++start[(((keys[i] >> 1) - low) >> shift) + 1];
    }
    for (std::size_t b = 1; b <= kSpread; ++b) {
        start[b] += start[b - 1];
    }
    std::uint32_t next[kSpread];
    std::copy(start, start + kSpread, next);
    for (std::size_t i = 0; i < m; ++i) {
        spare[next[((keys[i] >> 1) - low) >> shift]++] = keys[i];
    }
    for (std::size_t b = 0; b < kSpread; ++b) {
        finishBucket(spare + start[b], start[b + 1] - start[b], keys + start[b], acc);
    }
}

// Ranks m keys whose magnitudes lie in [low, high] by a least-significant-digit radix sort of
// magnitude - low: every pass's counts in one pass over the keys, then a stable pass per digit
// between `keys` and `spare` (skipped where all keys share the digit), then one walk in order.
// The digits are as wide as the fewest passes need, and no wider (each bucket's counter stays
// in the cache): 50 bits take four passes of 13 bits, 57 five of 12.
void rankByDigits(Key *keys, std::size_t m, Key low, Key high, Keys &spare,
                  std::vector<std::uint32_t> &counts, RankAccumulator &acc) {
    const int width = static_cast<int>(std::bit_width(high - low));
    const int passes = (width + kMostDigitBits - 1) / kMostDigitBits;
    const int digitBits = passes == 0 ? 0 : (width + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << digitBits;
    const Key digit = buckets - 1;
    counts.assign(static_cast<std::size_t>(passes) * buckets, 0);
    for (std::size_t i = 0; i < m; ++i) {
        const Key v = (keys[i] >> 1) - low;
        for (int p = 0; p < passes; ++p) {
            ++counts[static_cast<std::size_t>(p) * buckets + (v >> (p * digitBits) & digit)];
        }
    }
    spare.resize(std::max(spare.size(), m));
    Key *from = keys;
    Key *to = spare.data();
    for (int p = 0; p < passes; ++p) {
        std::uint32_t *const next = counts.data() + static_cast<std::size_t>(p) * buckets;
        const int shift = p * digitBits;
        if (next[((from[0] >> 1) - low) >> shift & digit] == m) {
            continue; // every key has this digit: the order stays
        }
        std::uint32_t start = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::uint32_t count = next[b];
            next[b] = start;
            start += count;
        }
        for (std::size_t i = 0; i < m; ++i) {
            const Key key = from[i];
            to[next[((key >> 1) - low) >> shift & digit]++] = key;
        }
        std::swap(from, to);
    }
    walkSorted(from, m, acc);
}

// Ranks m keys whose magnitudes lie in [low, high]; `keys` is left in no useful order.
void rankKeys(Key *keys, std::size_t m, Key low, Key high, Keys &spare,
              std::vector<std::uint32_t> &counts, RankAccumulator &acc) {
    if (m >= kDigitsFrom) {
        rankByDigits(keys, m, low, high, spare, counts, acc);
        return;
    }
    if (m <= kInsertionLimit) {
        spare.resize(std::max(spare.size(), m));
        finishBucket(keys, m, spare.data(), acc);
        return;
    }
    const int topBits = std::clamp(static_cast<int>(std::bit_width(m)) - kKeysPerBucketBits,
                                   kLeastTopBits, kMostTopBits);
    const int shift = std::max(static_cast<int>(std::bit_width(high - low)) - topBits, 0);
    const std::size_t buckets = static_cast<std::size_t>((high - low) >> shift) + 1;
    counts.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < m; ++i) {
        ++counts[(((keys[i] >> 1) - low) >> shift) + 1];
    }
    for (std::size_t b = 1; b <= buckets; ++b) {
        counts[b] += counts[b - 1];
    }
    spare.resize(std::max(spare.size(), m));
    Key *const sorted = spare.data();
    std::vector<std::uint32_t> next(counts.begin(), counts.end() - 1);
    for (std::size_t i = 0; i < m; ++i) {
        sorted[next[((keys[i] >> 1) - low) >> shift]++] = keys[i];
    }
    // the bucket's own stretch of `keys` is free now: it serves as the spare room
    for (std::size_t b = 0; b < buckets; ++b) {
        finishBucket(sorted + counts[b], counts[b + 1] - counts[b], keys + counts[b], acc);
    }
}

// The slow way, for a pair with a magnitude outside double's normal range: |d| rounded to 53
// bits as (exponent, significand), sorted by comparison.
void rankUnusual(const DataMatrix &x, SignedRankSums &out) {
    struct Magnitude {
        int exponent;
        std::uint64_t significand; // 2^52 <= significand < 2^53
        bool positive;
    };
    std::vector<Magnitude> magnitudes;
    for (std::int32_t i = 1; i <= x.n; ++i) {
        const long double d = x(i, out.a) - x(i, out.b);
        if (std::isinf(d)) {
            out.overflow = true;
            return;
        }
        if (d == 0) {
            continue;
        }
        int exponent = 0;
        const long double fraction = std::frexp(std::fabs(d), &exponent); // [1/2, 1)
        // all 64 bits of the significand, exactly
        const auto bits = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        std::uint64_t significand = bits >> 11;
        const std::uint64_t rest = bits & 0x7FF;
        if (rest > 0x400 || (rest == 0x400 && (significand & 1))) {
            ++significand;
        }
        if (significand == std::uint64_t{1} << 53) {
            significand >>= 1;
            ++exponent;
        }
        magnitudes.push_back({exponent, significand, d > 0});
    }
    std::sort(magnitudes.begin(), magnitudes.end(), [](const Magnitude &l, const Magnitude &r) {
        return std::tie(l.exponent, l.significand) < std::tie(r.exponent, r.significand);
    });
    RankAccumulator acc;
    for (std::size_t s = 0; s < magnitudes.size();) {
        std::size_t e = s;
        std::uint64_t positives = 0;
        while (e < magnitudes.size() && magnitudes[e].exponent == magnitudes[s].exponent &&
               magnitudes[e].significand == magnitudes[s].significand) {
            positives += magnitudes[e].positive;
            ++e;
        }
        acc.group(e - s, positives, 0);
        s = e;
    }
    out.nonZero = static_cast<std::int32_t>(magnitudes.size());
    out.positive = acc.positive();
    out.tieSum = acc.ties;
}

// Ranks the pairs [first, first + count) of `sums`, filling their keys in one pass over the
// table.
void rankGroup(const DataMatrix &x, SignedRankSums *sums, std::size_t count,
               std::vector<Keys> &keys, Keys &spare, std::vector<std::uint32_t> &counts) {
    const auto k = static_cast<std::size_t>(x.k);
    std::vector<std::size_t> filled(count, 0);
    std::vector<Key> low(count, std::numeric_limits<Key>::max());
    std::vector<Key> high(count, 0);
    std::vector<char> unusual(count, 0);
    std::vector<std::size_t> a(count);
    std::vector<std::size_t> b(count);
    for (std::size_t g = 0; g < count; ++g) {
        a[g] = static_cast<std::size_t>(sums[g].a - 1);
        b[g] = static_cast<std::size_t>(sums[g].b - 1);
        keys[g].resize(static_cast<std::size_t>(x.n));
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(x.n); ++i) {
        const long double *const row = x.values.data() + i * k;
        for (std::size_t g = 0; g < count; ++g) {
            const long double d = row[a[g]] - row[b[g]];
            Key key;
            if (d == 0) {
                continue;
            }
            if (!makeKey(d, key)) {
                unusual[g] = 1;
                continue;
            }
            keys[g][filled[g]++] = key;
            low[g] = std::min(low[g], key);
            high[g] = std::max(high[g], key);
        }
    }
    for (std::size_t g = 0; g < count; ++g) {
        if (unusual[g]) {
            rankUnusual(x, sums[g]);
            continue;
        }
        RankAccumulator acc;
        rankKeys(keys[g].data(), filled[g], low[g] >> 1, high[g] >> 1, spare, counts, acc);
        sums[g].nonZero = static_cast<std::int32_t>(filled[g]);
        sums[g].positive = acc.positive();
        sums[g].tieSum = acc.ties;
    }
}

// One worker: every `stride`-th group of `groupSize` pairs from group `firstGroup` on.
void rankGroups(const DataMatrix &x, std::vector<SignedRankSums> &sums, std::size_t groupSize,
                std::size_t firstGroup, std::size_t stride) {
    std::vector<Keys> keys(groupSize);
    Keys spare;
    std::vector<std::uint32_t> counts;
    for (std::size_t first = firstGroup * groupSize; first < sums.size();
         first += stride * groupSize) {
        rankGroup(x, sums.data() + first, std::min(groupSize, sums.size() - first), keys, spare,
                  counts);
    }
}

// What one worker of a decimal table reuses from pair to pair.
struct DecimalScratch {
    std::vector<std::uint32_t> tallies;
    Keys keys;
    Keys spare;
    std::vector<std::uint32_t> counts;
    std::vector<TiedGroup> tied;
    std::vector<std::uint64_t> filter;                  // a bit per hash of a tied magnitude
    std::vector<std::pair<std::uint32_t, Key>> members; // (group, key of the double)
    std::vector<Keys> doubles = std::vector<Keys>(1);   // rankGroup's keys
};

constexpr int kFilterBits = 16;

std::size_t filterSlot(std::uint64_t magnitude) {
    return static_cast<std::size_t>((magnitude * 0x9E3779B97F4A7C15ULL) >> (64 - kFilterBits));
}

// Ranks the keys of the groups that tie as integers by their doubles (x's values, as the
// pair would be ranked without the table): each group's keys lie above every smaller integer's
// and below every larger one's, so only their order among themselves is left to find, and the
// ties it gives are added in the order the doubles would add them. One pass over the subjects
// finds the groups' keys. False where a key has no double to be ranked by here.
bool rankTiesByDoubles(const DataMatrix &x, const DecimalTable &t, const SignedRankSums &pair,
                       DecimalScratch &s, RankAccumulator &acc) {
    const std::int64_t *const a = t.condition(pair.a);
    const std::int64_t *const b = t.condition(pair.b);
    s.filter.assign((std::size_t{1} << kFilterBits) / 64, 0);
    for (const TiedGroup &g : s.tied) {
        const std::size_t slot = filterSlot(g.magnitude);
        s.filter[slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
    s.members.clear();
    const auto k = static_cast<std::size_t>(x.k);
    for (std::size_t i = 0; i < static_cast<std::size_t>(t.n); ++i) {
        const std::int64_t d = a[i] - b[i];
        const auto magnitude = static_cast<std::uint64_t>(d < 0 ? -d : d);
        const std::size_t slot = filterSlot(magnitude);
        if (d == 0 || (s.filter[slot / 64] >> (slot % 64) & 1) == 0) {
            continue;
        }
        const auto found =
            std::lower_bound(s.tied.begin(), s.tied.end(), magnitude,
                             [](const TiedGroup &g, std::uint64_t m) { return g.magnitude < m; });
        if (found == s.tied.end() || found->magnitude != magnitude) {
            continue;
        }
        const long double *const row = x.values.data() + i * k;
        Key key;
        if (!makeKey(row[pair.a - 1] - row[pair.b - 1], key)) {
            return false;
        }
        s.members.emplace_back(static_cast<std::uint32_t>(found - s.tied.begin()), key);
    }
    std::sort(s.members.begin(), s.members.end(), [](const auto &l, const auto &r) {
        return l.first != r.first ? l.first < r.first : l.second >> 1 < r.second >> 1;
    });
    for (std::size_t q = 0; q < s.members.size();) {
        const TiedGroup &g = s.tied[s.members[q].first];
        std::uint64_t offset = 0;
        for (; q < s.members.size() && &s.tied[s.members[q].first] == &g;) {
            const Key magnitude = s.members[q].second >> 1;
            std::uint64_t size = 0;
            std::uint64_t positives = 0;
            for (; q < s.members.size() && &s.tied[s.members[q].first] == &g &&
                   s.members[q].second >> 1 == magnitude;
                 ++q) {
                ++size;
                positives += s.members[q].second & 1;
            }
            acc.rankAt(g.below + offset, size, positives);
            offset += size;
        }
        if (offset != g.size) {
            return false; // not reached: every key of the group was found
        }
    }
    return true;
}

// A pair of a decimal table: the differences of the integers, tallied when their range is
// small (no sort at all: one count per difference, by its value), else keyed as
// |d| << 1 | (d > 0) and ranked as above. In a table of more than DecimalTable::kMostPlaces
// places the integers give the order of the doubles' differences, but not all their ties:
// integers that tie are told apart by their doubles (rankTiesByDoubles). Returns false, with
// `out` to be ranked by the doubles alone, where the differences reach 2^50 steps (there the
// double's own step reaches a quarter of an integer's, and neighbouring integers may round to
// the same double).
bool rankDecimalPair(const DataMatrix &x, const DecimalTable &t, SignedRankSums &out,
                     DecimalScratch &s) {
    const std::int64_t *const a = t.condition(out.a);
    const std::int64_t *const b = t.condition(out.b);
    const auto ia = static_cast<std::size_t>(out.a - 1);
    const auto ib = static_cast<std::size_t>(out.b - 1);
    const auto n = static_cast<std::size_t>(t.n);
    const bool orderOnly = t.places > DecimalTable::kMostPlaces;
    RankAccumulator acc;
    s.tied.clear();
    acc.deferred = orderOnly ? &s.tied : nullptr;
    // Tallies of the differences within `bound` of 0, from `difference(i)`: tallies[bound + d]
    // counts the differences d.
    const auto tally = [&](std::int64_t bound, std::size_t count, auto difference) {
        const auto middle = static_cast<std::size_t>(bound);
        s.tallies.assign(2 * middle + 1, 0);
        std::uint32_t *const at = s.tallies.data() + middle;
        for (std::size_t i = 0; i < count; ++i) {
            ++at[difference(i)];
        }
        for (std::size_t v = 1; v <= middle; ++v) {
            const std::uint32_t positives = at[v];
            const std::uint32_t all = positives + at[-static_cast<std::ptrdiff_t>(v)];
            if (all != 0) {
                acc.group(all, positives, v);
            }
        }
        return at[0];
    };
    // at least every |a[i] - b[i]|
    const std::int64_t bound = std::max(t.highest[ia] - t.lowest[ib], t.highest[ib] - t.lowest[ia]);
    if (bound <= kMostTallied) {
        out.nonZero = static_cast<std::int32_t>(
            n - tally(bound, n, [a, b](std::size_t i) { return a[i] - b[i]; }));
    } else {
        s.keys.resize(n);
        std::size_t m = 0;
        Key low = std::numeric_limits<Key>::max();
        Key high = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t d = a[i] - b[i];
            if (d != 0) {
                const Key key = static_cast<Key>(d < 0 ? -d : d) << 1 | static_cast<Key>(d > 0);
                s.keys[m++] = key;
                low = std::min(low, key);
                high = std::max(high, key);
            }
        }
        out.nonZero = static_cast<std::int32_t>(m);
        const auto largest = static_cast<std::int64_t>(high >> 1);
        if (orderOnly && largest >= kOrderedDifferences) {
            return false;
        }
        if (largest <= kMostTallied) {
            // The subjects' own levels, which a difference takes out, spread the conditions
            // wider than the differences are: tallied after all.
            const Key *const keys = s.keys.data();
            tally(largest, m, [keys](std::size_t i) {
                const auto magnitude = static_cast<std::int64_t>(keys[i] >> 1);
                return (keys[i] & 1) != 0 ? magnitude : -magnitude;
            });
        } else {
            rankKeys(s.keys.data(), m, low >> 1, high >> 1, s.spare, s.counts, acc);
        }
    }
    if (!s.tied.empty() && !rankTiesByDoubles(x, t, out, s, acc)) {
        return false;
    }
    out.positive = acc.positive();
    out.tieSum = acc.ties;
    return true;
}

// One worker of a decimal table: every `stride`-th pair from `first` on; a pair its integers
// cannot rank is ranked by the doubles of `x`.
void rankDecimalPairs(const DataMatrix &x, const DecimalTable &t, std::vector<SignedRankSums> &sums,
                      std::size_t first, std::size_t stride) {
    DecimalScratch scratch;
    for (std::size_t q = first; q < sums.size(); q += stride) {
        if (!rankDecimalPair(x, t, sums[q], scratch)) {
            sums[q].nonZero = 0;
            rankGroup(x, &sums[q], 1, scratch.doubles, scratch.spare, scratch.counts);
        }
    }
}

} // namespace

std::vector<SignedRankSums> signedRankSums(const DataMatrix &x) {
    const std::optional<DecimalTable> decimals = decimalTable(x, DecimalTable::kMostPlacesInOrder);
    return signedRankSums(x, decimals ? &*decimals : nullptr);
}

std::vector<SignedRankSums> signedRankSums(const DataMatrix &x, const DecimalTable *decimals) {
    std::vector<SignedRankSums> sums;
    for (std::int32_t a = 1; a < x.k; ++a) {
        for (std::int32_t b = a + 1; b <= x.k; ++b) {
            SignedRankSums s;
            s.a = a;
            s.b = b;
            sums.push_back(s);
        }
    }
    if (sums.empty() || x.n < 1) {
        return sums;
    }
    const auto n = static_cast<std::size_t>(x.n);
    const bool twoThreads = sums.size() >= 2 && sums.size() * n >= kWorkForTwoThreads;
    if (decimals != nullptr) {
        if (!twoThreads) {
            rankDecimalPairs(x, *decimals, sums, 0, 1);
            return sums;
        }
        auto second = std::async(std::launch::async, [&x, decimals, &sums] {
            rankDecimalPairs(x, *decimals, sums, 1, 2);
        });
        rankDecimalPairs(x, *decimals, sums, 0, 2);
        second.get();
        return sums;
    }
    std::size_t groupSize =
        std::clamp(kKeyBudgetBytes / (n * sizeof(Key)), std::size_t{1}, sums.size());
    if (!twoThreads) {
        rankGroups(x, sums, groupSize, 0, 1);
        return sums;
    }
    groupSize = std::min(groupSize, (sums.size() + 1) / 2); // a group for each thread at least
    auto second = std::async(std::launch::async,
                             [&x, &sums, groupSize] { rankGroups(x, sums, groupSize, 1, 2); });
    rankGroups(x, sums, groupSize, 0, 2);
    second.get();
    return sums;
}

} // namespace rmanova
