#include "statistics/sums/decimal_table.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>

namespace rmanova {
namespace {

// |N| stays below this: exact in the extended significand, and the difference of two fits in
// 63 bits.
constexpr long double kIntegerLimit = 2305843009213693952.0L; // 2^61

// Tables of at least this many cells are converted on two threads.
constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;

// Added to a value below 2^62 in magnitude, 3 * 2^62 leaves the units in the last bit of the
// 64-bit significand, rounded to nearest: the significand is then 3 * 2^62 + N. (Cheaper than
// a call of llrint, or a conversion that switches the rounding mode.)
constexpr long double kRounder = 13835058055282163712.0L; // 3 * 2^62
constexpr std::uint64_t kRounderBits = std::uint64_t{3} << 62;
static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision");

// N with x the value nearest N / 10^p, when there is one.
bool asDecimal(long double x, long double scale, std::int64_t &n) {
    const long double scaled = x * scale;
    if (!(std::fabs(scaled) < kIntegerLimit)) {
        return false;
    }
    const long double shifted = scaled + kRounder;
    std::uint64_t significand;
    std::memcpy(&significand, &shifted, sizeof significand); // x86: the significand comes first
    const auto whole = static_cast<std::int64_t>(significand - kRounderBits);
    if (static_cast<long double>(whole) / scale != x) {
        return false;
    }
    n = whole;
    return true;
}

struct Part {
    bool decimal = true;
    int places = 0;
};

// Subjects [first, end) (0-based) into `out`, at the places they need (at most `mostPlaces`).
Part convert(const DataMatrix &x, std::int32_t first, std::int32_t end, int mostPlaces,
             DecimalTable &out) {
    Part part;
    const auto n = static_cast<std::size_t>(x.n);
    const auto k = static_cast<std::size_t>(x.k);
    long double scale = 1;
    for (std::size_t i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
        const long double *const row = x.values.data() + i * k;
        for (std::size_t j = 0; j < k; ++j) {
            std::int64_t whole = 0;
            while (!asDecimal(row[j], scale, whole)) {
                if (part.places == mostPlaces) {
                    part.decimal = false;
                    return part;
                }
                ++part.places;
                scale *= 10;
                // the values already held (the subjects before i, and i's conditions before
                // j), at one more place
                for (std::size_t r = static_cast<std::size_t>(first); r <= i; ++r) {
                    for (std::size_t l = 0; l < (r < i ? k : j); ++l) {
                        std::int64_t &v = out.values[l * n + r];
                        if (!(std::fabs(static_cast<long double>(v) * 10) < kIntegerLimit)) {
                            part.decimal = false;
                            return part;
                        }
                        v *= 10;
                    }
                }
            }
            out.values[j * n + i] = whole;
        }
    }
    return part;
}

// Multiplies subjects [first, end) by 10^places.
bool scaleUp(DecimalTable &t, std::int32_t first, std::int32_t end, int places) {
    if (places == 0) {
        return true;
    }
    const long double factor = powerOfTen(places);
    const auto multiplier = static_cast<std::int64_t>(factor);
    for (std::int32_t j = 1; j <= t.k; ++j) {
        std::int64_t *const column =
            t.values.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(t.n);
        for (std::int32_t i = first; i < end; ++i) {
            if (!(std::fabs(static_cast<long double>(column[i]) * factor) < kIntegerLimit)) {
                return false;
            }
            column[i] *= multiplier;
        }
    }
    return true;
}

} // namespace

std::optional<DecimalTable> decimalTable(const DataMatrix &x, int mostPlaces) {
    mostPlaces = std::clamp(mostPlaces, 0, DecimalTable::kMostPlacesInOrder);
    DecimalTable t;
    t.n = x.n;
    t.k = x.k;
    t.values.resize(x.values.size());
    Part part;
    if (x.values.size() < kCellsForTwoThreads) {
        part = convert(x, 0, x.n, mostPlaces, t);
    } else {
        const std::int32_t middle = x.n / 2;
        auto second = std::async(std::launch::async, [&x, &t, middle, mostPlaces] {
            return convert(x, middle, x.n, mostPlaces, t);
        });
        const Part first = convert(x, 0, middle, mostPlaces, t);
        const Part other = second.get();
        if (!first.decimal || !other.decimal) {
            return std::nullopt;
        }
        part.places = std::max(first.places, other.places);
        if (!scaleUp(t, 0, middle, part.places - first.places) ||
            !scaleUp(t, middle, x.n, part.places - other.places)) {
            return std::nullopt;
        }
    }
    if (!part.decimal) {
        return std::nullopt;
    }
    t.places = part.places;
    for (std::int32_t j = 1; j <= x.k; ++j) {
        const std::int64_t *const column = t.condition(j);
        const auto [low, high] = std::minmax_element(column, column + x.n);
        t.lowest.push_back(x.n > 0 ? *low : 0);
        t.highest.push_back(x.n > 0 ? *high : 0);
    }
    return t;
}

} // namespace rmanova
