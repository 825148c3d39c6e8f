#include "statistics/mixed/design_patterns.h"

#include "statistics/design/design_texts.h"
#include "statistics/mixed/design_mixed_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <future>
#include <limits>
#include <stdexcept>

namespace rmanova::mixed {
namespace {

constexpr std::int32_t kMaxKeyConditions = 128;
constexpr std::int32_t kCancelRows = 1 << 14;
// Two threads from this many cells on.
constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 18;
// A pattern with at least kBufferedSubjects subjects gathers kBlockRows of them before their
// cross products are added (in registers, four at a time), while the buffers of one pass stay
// within kBufferBytes.
constexpr std::size_t kBlockRows = 32;
constexpr long double kBufferedSubjects = 4 * kBlockRows;
constexpr std::size_t kBufferBytes = std::size_t{4} << 20;
// Differences within these powers of 2 are summed and squared as they are and scaled after;
// beyond them the second pass is made again on scaled differences.
constexpr int kLargestPower = 8000;
constexpr int kSmallestPower = -8000;

// A pattern of at most 128 conditions as bits, with a group (-1 for the pattern alone).
struct Key {
    std::array<std::uint64_t, 2> bits{};
    std::int32_t group = -1;

    bool operator==(const Key &other) const {
        return bits[0] == other.bits[0] && bits[1] == other.bits[1] && group == other.group;
    }
};

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t hashOf(const Key &key) {
    return mix(key.bits[0] ^ mix(key.bits[1] ^ (static_cast<std::uint64_t>(key.group) + 1)));
}

// An open-addressing table from keys to their numbers in the order first seen, with a count
// of the finds of each.
class KeyTable {
public:
    std::int32_t find(const Key &key) {
        if (2 * (keys_.size() + 1) > index_.size()) {
            grow();
        }
        const std::size_t mask = index_.size() - 1;
        for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            const std::int32_t number = index_[at];
            if (number < 0) {
                index_[at] = static_cast<std::int32_t>(keys_.size());
                keys_.push_back(key);
                found_.push_back(1);
                return index_[at];
            }
            if (keys_[static_cast<std::size_t>(number)] == key) {
                ++found_[static_cast<std::size_t>(number)];
                return number;
            }
        }
    }
    const std::vector<Key> &keys() const { return keys_; }
    const std::vector<std::int64_t> &found() const { return found_; }
    void addFound(std::int32_t number, std::int64_t more) {
        found_[static_cast<std::size_t>(number)] += more - 1;
    }

private:
    void grow() {
        index_.assign(std::max<std::size_t>(64, 2 * index_.size()), -1);
        const std::size_t mask = index_.size() - 1;
        for (std::size_t n = 0; n < keys_.size(); ++n) {
            std::size_t at = hashOf(keys_[n]) & mask;
            while (index_[at] >= 0) {
                at = (at + 1) & mask;
            }
            index_[at] = static_cast<std::int32_t>(n);
        }
    }

    std::vector<std::int32_t> index_;
    std::vector<Key> keys_;
    std::vector<std::int64_t> found_;
};

// 1 for a value, 0 for the quiet NaN of a missing cell, read from the bits of the x87 format
// (sign and exponent in bytes 8 and 9, the 64-bit significand before them): an infinite value
// is a value. Free of branches and of the floating-point unit, for gaps that fall at random.
std::uint32_t observedBit(const long double *y) {
    std::uint64_t significand;
    std::uint16_t exponent;
    std::memcpy(&significand, y, sizeof significand);
    std::memcpy(&exponent, reinterpret_cast<const unsigned char *>(y) + 8, sizeof exponent);
    const bool special = (exponent & 0x7FFF) == 0x7FFF;
    const bool infinite = significand == 0x8000000000000000ULL;
    return static_cast<std::uint32_t>(!special || infinite);
}

// Pass 1 over subjects [from, end): the slots, each subject's slot (in `slotOf`), per group
// and condition the values' count and the first subject with one.
struct Census {
    KeyTable slots;
    std::vector<std::int64_t> counts;
    std::vector<std::int32_t> first;
    std::int32_t used = 0;
    std::int32_t without = 0;
};

Census census(const DataMatrix &x, const std::vector<std::int32_t> &groupOf, std::int32_t groups,
              std::int32_t from, std::int32_t end, std::int32_t *slotOf,
              const CancelCheck &cancelled) {
    const auto k = static_cast<std::size_t>(x.k);
    Census c;
    c.counts.assign(static_cast<std::size_t>(groups) * k, 0);
    c.first.assign(static_cast<std::size_t>(groups) * k, end);
    const long double *row = x.values.data() + static_cast<std::size_t>(from) * k;
    for (std::int32_t i = from; i < end; ++i, row += k) {
        if ((i - from) % kCancelRows == 0) {
            throwIfCancelled(cancelled);
        }
        const std::int32_t group = groupOf[static_cast<std::size_t>(i)];
        if (group < 0 || group >= groups) {
            throw std::invalid_argument("sumDesignPatterns: a group out of range");
        }
        Key key;
        key.group = group;
        std::int64_t *count = c.counts.data() + static_cast<std::size_t>(group) * k;
        std::int32_t *first = c.first.data() + static_cast<std::size_t>(group) * k;
        std::uint32_t m = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const std::uint32_t seen = observedBit(row + j);
            key.bits[j >> 6] |= std::uint64_t{seen} << (j & 63);
            m += seen;
            count[j] += seen;
            first[j] = seen && first[j] == end ? i : first[j];
        }
        if (m == 0) {
            ++c.without;
            slotOf[i] = -1;
            continue;
        }
        ++c.used;
        slotOf[i] = c.slots.find(key);
    }
    return c;
}

// lower(out) += the lower cross products of `rows` rows of z, column a of them at z + a * stride
// (out q x q, column-major).
void addCrossProducts(const long double *z, std::size_t stride, std::size_t rows, std::size_t q,
                      long double *out) {
    std::size_t a = 0;
    for (; a + 1 < q; a += 2) {
        const long double *const a0 = z + a * stride;
        const long double *const a1 = a0 + stride;
        for (std::size_t b = 0; b < a; b += 2) {
            const long double *const b0 = z + b * stride;
            const long double *const b1 = b0 + stride;
            long double s00 = 0, s01 = 0, s10 = 0, s11 = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                const long double x0 = a0[r], x1 = a1[r], y0 = b0[r], y1 = b1[r];
                s00 += x0 * y0;
                s01 += x0 * y1;
                s10 += x1 * y0;
                s11 += x1 * y1;
            }
            out[a + b * q] += s00;
            out[a + (b + 1) * q] += s01;
            out[a + 1 + b * q] += s10;
            out[a + 1 + (b + 1) * q] += s11;
        }
        long double s00 = 0, s10 = 0, s11 = 0; // the 2 x 2 block on the diagonal
        for (std::size_t r = 0; r < rows; ++r) {
            const long double x0 = a0[r], x1 = a1[r];
            s00 += x0 * x0;
            s10 += x1 * x0;
            s11 += x1 * x1;
        }
        out[a + a * q] += s00;
        out[a + 1 + a * q] += s10;
        out[a + 1 + (a + 1) * q] += s11;
    }
    if (a < q) { // the last row of an odd q
        const long double *const za = z + a * stride;
        for (std::size_t b = 0; b <= a; ++b) {
            const long double *const zb = z + b * stride;
            long double s = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                s += za[r] * zb[r];
            }
            out[a + b * q] += s;
        }
    }
}

// Pass 2 over subjects [from, end), on d = (y - r_cj) `factor`: per pattern the lower triangle
// of sum d d', per slot the sum of d, and the largest |d| (infinite when a d is not finite).
struct Spread {
    std::vector<MixedMatrix> scatter;
    std::vector<MixedVector> sums;
    long double largest = 0;
};

Spread spread(const DataMatrix &x, const DesignPatternSums &s, const std::vector<bool> &buffered,
              const std::int32_t *slotOf, long double factor, std::int32_t from, std::int32_t end,
              const CancelCheck &cancelled) {
    const auto k = static_cast<std::size_t>(x.k);
    const auto g = static_cast<std::size_t>(s.groups);
    Spread out;
    std::vector<std::vector<long double>> buffer(s.patterns.size());
    std::vector<std::size_t> filled(s.patterns.size(), 0);
    for (std::size_t p = 0; p < s.patterns.size(); ++p) {
        const auto q = static_cast<Eigen::Index>(s.patterns[p].cells.size());
        out.scatter.emplace_back(MixedMatrix::Zero(q, q));
        if (buffered[p]) {
            buffer[p].assign(kBlockRows * static_cast<std::size_t>(q), 0);
        }
    }
    for (const PatternSlot &slot : s.slots) {
        out.sums.emplace_back(MixedVector::Zero(static_cast<Eigen::Index>(
            s.patterns[static_cast<std::size_t>(slot.pattern)].cells.size())));
    }
    std::vector<long double> single(k);
    long double largest = 0;
    bool bad = false;
    const long double *row = x.values.data() + static_cast<std::size_t>(from) * k;
    for (std::int32_t i = from; i < end; ++i, row += k) {
        if ((i - from) % kCancelRows == 0) {
            throwIfCancelled(cancelled);
        }
        const std::int32_t place = slotOf[i];
        if (place < 0) {
            continue;
        }
        const PatternSlot &slot = s.slots[static_cast<std::size_t>(place)];
        const auto p = static_cast<std::size_t>(slot.pattern);
        const std::vector<std::int32_t> &cells = s.patterns[p].cells;
        const std::size_t q = cells.size();
        const long double *reference = s.reference.data() + slot.group; // column-major g x k
        long double *z = buffered[p] ? buffer[p].data() + filled[p] : single.data();
        const std::size_t stride = buffered[p] ? kBlockRows : 1;
        long double *sum = out.sums[static_cast<std::size_t>(place)].data();
        for (std::size_t a = 0; a < q; ++a) {
            const auto j = static_cast<std::size_t>(cells[a]);
            const long double d = (row[j] - reference[j * g]) * factor;
            z[a * stride] = d;
            sum[a] += d;
            const long double size = std::fabs(d);
            largest = size > largest ? size : largest;
            bad = bad || std::isnan(d);
        }
        long double *scatter = out.scatter[p].data();
        if (buffered[p]) {
            if (++filled[p] == kBlockRows) {
                addCrossProducts(buffer[p].data(), kBlockRows, kBlockRows, q, scatter);
                filled[p] = 0;
            }
            continue;
        }
        for (std::size_t b = 0; b < q; ++b, scatter += q) {
            const long double zb = z[b];
            for (std::size_t a = b; a < q; ++a) {
                scatter[a] += z[a] * zb;
            }
        }
    }
    for (std::size_t p = 0; p < s.patterns.size(); ++p) {
        if (buffered[p] && filled[p] > 0) {
            addCrossProducts(buffer[p].data(), kBlockRows, filled[p], s.patterns[p].cells.size(),
                             out.scatter[p].data());
        }
    }
    out.largest = bad ? std::numeric_limits<long double>::infinity() : largest;
    return out;
}

long double workOf(const DesignPatternSums &s, int terms, std::int64_t &entries) {
    const long double r = terms;
    long double work = 0;
    entries = 0;
    for (const ObservedPattern &p : s.patterns) {
        const auto q = static_cast<long double>(p.cells.size());
        work += (3 * r + 5) * q * q * q + 4 * (r + 1) * (r + 1) * q * q;
        entries += 2 * static_cast<std::int64_t>(p.cells.size() * p.cells.size());
    }
    for (const PatternSlot &slot : s.slots) {
        const auto q = static_cast<long double>(
            s.patterns[static_cast<std::size_t>(slot.pattern)].cells.size());
        work += (r + 4) * q * q;
        entries += static_cast<std::int64_t>(q);
    }
    const long double k = s.conditions;
    work += s.groups * (r + 1) * (k * k * k + r * k * k);
    return work;
}

} // namespace

DesignPatternSums sumDesignPatterns(const DataMatrix &x, const std::vector<std::int32_t> &groupOf,
                                    std::int32_t groups, const PatternLimits &limits,
                                    const CancelCheck &cancelled) {
    if (x.k > kMaxKeyConditions || groupOf.size() != static_cast<std::size_t>(x.n) || groups < 1) {
        throw std::invalid_argument("sumDesignPatterns: conditions or groups out of range");
    }
    const auto k = static_cast<std::size_t>(x.k);
    const auto cells = static_cast<std::size_t>(groups) * k;
    DesignPatternSums out;
    out.conditions = x.k;
    out.groups = groups;

    // pass 1, on two threads for large data: the second's slots are then merged into the
    // first's table and its subjects' slots renumbered
    std::vector<std::int32_t> slotOf(static_cast<std::size_t>(x.n), -1);
    const bool two = std::int64_t{x.n} * x.k >= kCellsForTwoThreads;
    const std::int32_t middle = two ? x.n / 2 : x.n;
    Census all;
    if (two) {
        auto second = std::async(std::launch::async, [&] {
            return census(x, groupOf, groups, middle, x.n, slotOf.data(), cancelled);
        });
        all = census(x, groupOf, groups, 0, middle, slotOf.data(), cancelled);
        const Census rest = second.get();
        std::vector<std::int32_t> renumber(rest.slots.keys().size());
        for (std::size_t s = 0; s < renumber.size(); ++s) {
            renumber[s] = all.slots.find(rest.slots.keys()[s]);
            all.slots.addFound(renumber[s], rest.slots.found()[s]);
        }
        for (std::int32_t i = middle; i < x.n; ++i) {
            std::int32_t &slot = slotOf[static_cast<std::size_t>(i)];
            slot = slot < 0 ? slot : renumber[static_cast<std::size_t>(slot)];
        }
        for (std::size_t cell = 0; cell < cells; ++cell) {
            all.counts[cell] += rest.counts[cell];
            all.first[cell] = all.first[cell] == middle ? rest.first[cell] : all.first[cell];
        }
        all.used += rest.used;
        all.without += rest.without;
    } else {
        all = census(x, groupOf, groups, 0, x.n, slotOf.data(), cancelled);
    }
    out.counts = std::move(all.counts);
    out.subjectsUsed = all.used;
    out.subjectsWithout = all.without;
    for (const std::int64_t n : out.counts) {
        out.observed += n;
    }
    // each group's reference in each condition: its first value there
    out.reference = MixedMatrix::Zero(groups, x.k);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        if (out.counts[cell] > 0) {
            const auto i = static_cast<std::size_t>(all.first[cell]);
            out.reference(static_cast<Eigen::Index>(cell / k),
                          static_cast<Eigen::Index>(cell % k)) = x.values[i * k + cell % k];
        }
    }
    if (!out.reference.allFinite()) {
        out.finite = false;
        return out;
    }

    // the distinct patterns, and the slots ordered by group
    const std::vector<Key> &slotKeys = all.slots.keys();
    KeyTable patterns;
    std::vector<std::int32_t> patternOf(slotKeys.size());
    for (std::size_t s = 0; s < slotKeys.size(); ++s) {
        Key alone = slotKeys[s];
        alone.group = -1;
        patternOf[s] = patterns.find(alone);
    }
    for (const Key &key : patterns.keys()) {
        ObservedPattern p;
        for (std::size_t j = 0; j < k; ++j) {
            if ((key.bits[j >> 6] >> (j & 63)) & 1) {
                p.cells.push_back(static_cast<std::int32_t>(j));
            }
        }
        out.patterns.push_back(std::move(p));
    }
    std::vector<std::int32_t> order(slotKeys.size());
    for (std::size_t s = 0; s < order.size(); ++s) {
        order[s] = static_cast<std::int32_t>(s);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return slotKeys[static_cast<std::size_t>(a)].group <
               slotKeys[static_cast<std::size_t>(b)].group;
    });
    std::vector<std::int32_t> placeOf(slotKeys.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const auto s = static_cast<std::size_t>(order[place]);
        placeOf[s] = static_cast<std::int32_t>(place);
        PatternSlot slot;
        slot.pattern = patternOf[s];
        slot.group = slotKeys[s].group;
        slot.subjects = static_cast<long double>(all.slots.found()[s]);
        out.patterns[static_cast<std::size_t>(slot.pattern)].subjects += slot.subjects;
        out.slots.push_back(std::move(slot));
    }
    for (std::int32_t &slot : slotOf) {
        slot = slot < 0 ? slot : placeOf[static_cast<std::size_t>(slot)];
    }
    std::int64_t entries = 0;
    if (workOf(out, limits.randomTerms, entries) > limits.maxWork || entries > limits.maxEntries) {
        out.reason = fillIn(texts::kTooManyPatterns, {std::to_string(out.patterns.size())});
        return out;
    }

    // pass 2: the sums of d and of d d', the largest patterns' a block at a time
    std::vector<std::size_t> bySize(out.patterns.size());
    for (std::size_t p = 0; p < bySize.size(); ++p) {
        bySize[p] = p;
    }
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
        return out.patterns[a].subjects > out.patterns[b].subjects;
    });
    std::vector<bool> buffered(out.patterns.size(), false);
    std::size_t bytes = 0;
    for (const std::size_t p : bySize) {
        const std::size_t size = kBlockRows * out.patterns[p].cells.size() * sizeof(long double);
        if (out.patterns[p].subjects < kBufferedSubjects || bytes + size > kBufferBytes) {
            break;
        }
        buffered[p] = true;
        bytes += size;
    }
    const auto pass = [&](long double factor) {
        if (!two) {
            return spread(x, out, buffered, slotOf.data(), factor, 0, x.n, cancelled);
        }
        auto second = std::async(std::launch::async, [&] {
            return spread(x, out, buffered, slotOf.data(), factor, middle, x.n, cancelled);
        });
        Spread total = spread(x, out, buffered, slotOf.data(), factor, 0, middle, cancelled);
        const Spread rest = second.get();
        for (std::size_t p = 0; p < total.scatter.size(); ++p) {
            total.scatter[p] += rest.scatter[p];
        }
        for (std::size_t s = 0; s < total.sums.size(); ++s) {
            total.sums[s] += rest.sums[s];
        }
        total.largest = std::max(total.largest, rest.largest);
        return total;
    };
    // the differences as they are, scaled by 2^-e and 2^-2e after (exactly); beyond the range
    // in which their squares and sums are safe, once more scaled first
    Spread total = pass(1);
    if (!std::isfinite(total.largest)) {
        out.finite = false;
        return out;
    }
    out.exponent = total.largest > 0 ? std::ilogb(total.largest) + 1 : 0;
    const bool safe = out.exponent <= kLargestPower && out.exponent >= kSmallestPower;
    if (!safe) {
        total = pass(std::ldexp(1.0L, -out.exponent));
    }
    const int first = safe ? -out.exponent : 0;
    for (std::size_t s = 0; s < out.slots.size(); ++s) {
        out.slots[s].sums = std::move(total.sums[s]);
        if (first != 0) {
            for (long double &v : out.slots[s].sums) {
                v = std::ldexp(v, first);
            }
        }
    }
    for (std::size_t p = 0; p < out.patterns.size(); ++p) {
        out.patterns[p].scatter = std::move(total.scatter[p]);
        if (first != 0) {
            for (long double &v : out.patterns[p].scatter.reshaped()) {
                v = std::ldexp(v, 2 * first);
            }
        }
    }

    // the cell means (in the scaled units, from the references), and every sum moved to them:
    // for a slot's n subjects with sums s about the references and c the means' offsets,
    //   sum (d - c)(d - c)' = sum d d' - s c' - c s' + n c c',   sum (d - c) = s - n c
    out.centre = MixedMatrix::Zero(groups, x.k);
    for (const PatternSlot &slot : out.slots) {
        const std::vector<std::int32_t> &pc =
            out.patterns[static_cast<std::size_t>(slot.pattern)].cells;
        for (std::size_t a = 0; a < pc.size(); ++a) {
            out.centre(slot.group, pc[a]) += slot.sums(static_cast<Eigen::Index>(a));
        }
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto c = static_cast<Eigen::Index>(cell / k);
        const auto j = static_cast<Eigen::Index>(cell % k);
        out.centre(c, j) = out.counts[cell] > 0
                               ? out.centre(c, j) / static_cast<long double>(out.counts[cell])
                               : 0.0L;
    }
    for (PatternSlot &slot : out.slots) {
        ObservedPattern &p = out.patterns[static_cast<std::size_t>(slot.pattern)];
        const auto q = static_cast<Eigen::Index>(p.cells.size());
        MixedVector offset(q);
        for (Eigen::Index a = 0; a < q; ++a) {
            offset(a) = out.centre(slot.group, p.cells[static_cast<std::size_t>(a)]);
        }
        for (Eigen::Index b = 0; b < q; ++b) {
            for (Eigen::Index a = b; a < q; ++a) {
                p.scatter(a, b) += -slot.sums(a) * offset(b) - offset(a) * slot.sums(b) +
                                   slot.subjects * offset(a) * offset(b);
            }
        }
        slot.sums -= slot.subjects * offset;
    }
    for (ObservedPattern &p : out.patterns) {
        for (Eigen::Index b = 1; b < p.scatter.cols(); ++b) {
            for (Eigen::Index a = 0; a < b; ++a) {
                p.scatter(a, b) = p.scatter(b, a);
            }
        }
    }
    return out;
}

} // namespace rmanova::mixed
