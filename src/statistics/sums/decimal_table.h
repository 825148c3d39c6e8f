// A table whose every value is a short decimal, held as integers: X[i][j] is the extended
// value nearest N[i][j] / 10^p for integers N and one number of places p for the whole table,
// as the numbers typed into a worksheet are. Differences of such values can then be compared
// exactly, as decimals, by comparing the integers.
//
// Finding p: a value x is a decimal of p places when x * 10^p rounds to an integer N with
// |N| < 2^61 and N / 10^p, correctly rounded, gives x back (10^p is exact in extended
// precision up to p = 27). A decimal of p places is one of p + 1 places too, so p is the
// largest any value needs; values are checked at the places found so far, and when one needs
// more, those already converted are multiplied up.
//   0.25 -> p = 2, N = 25        2.5 -> N = 25 at p = 1, 250 at p = 2        1/3 -> none
// Recovering N from x: x * 10^p = N (1 + e) with |e| <= 2^-63, so it rounds to N for |N| < 2^61.
//
// Speed: one pass, a multiplication, an addition that rounds and a division per value, on two
// threads for a large table; the integers take 8 bytes per value, condition by condition.
#pragma once

#include "analysis/data_matrix.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rmanova {

struct DecimalTable {
    /// The most places a value may have for differences to be compared exactly as decimals
    /// (ties as typed).
    static constexpr int kMostPlaces = 9;
    /// The most places a value may have in a table asked for its order alone: distinct
    /// integers are distinct values in the same order, and a difference of integers D is the
    /// difference of the values to within a quarter of 10^-p (|N| < 2^61), so differences
    /// order as their D do where those differ.
    static constexpr int kMostPlacesInOrder = 18;

    int places = 0; ///< p
    std::int32_t n = 0, k = 0;
    /// N condition by condition: N[i][j] at [(j - 1) n + i - 1].
    std::vector<std::int64_t, MatrixAllocator<std::int64_t>> values;
    std::vector<std::int64_t> lowest, highest; ///< per condition, at [j - 1]

    /// N[1..n][j], 1-based j.
    const std::int64_t *condition(std::int32_t j) const {
        return values.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n);
    }
};

/// `x` as a decimal table, or nullopt when a value is not a decimal of at most `mostPlaces`
/// places (at most DecimalTable::kMostPlacesInOrder), or |N| would reach 2^61.
std::optional<DecimalTable> decimalTable(const DataMatrix &x,
                                         int mostPlaces = DecimalTable::kMostPlaces);

} // namespace rmanova
