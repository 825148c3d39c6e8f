// The condition columns and group columns of a long table with more than one condition column
// or with a group column: each column's levels (its distinct texts, numbered in order of first
// appearance) and each combination of levels a row holds, numbered the same way, so that a
// record keeps one number for all of its columns as it keeps a condition's with one column:
//
//   phase,hour,gender   levels (column 0, 1, 2)   combination
//   pre,1,M             0 0 0                     0
//   pre,2,M             0 1 0                     1
//   post,1,M            1 0 0                     2
//   pre,1,F             0 0 1                     3
//
// A combination's key is its levels' numbers, 4 bytes each, in a KeyIndex: the key of two
// columns is 8 bytes, compared by its head alone, and a row usually holds the combination the
// row before it held or the one after that, which the index tries first.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/key_index.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rmanova {

/// A condition's (or a level's) cell where it first appears: its label.
struct ConditionCell {
    GridCell cell;
    std::uint32_t rowNumber;
};

class LongFactors {
public:
    /// One column's levels, each with the cell where it first appears.
    struct Column {
        KeyIndex levels;
        std::vector<ConditionCell> cells;
    };

    /// No columns: the table has one condition column and no group column.
    LongFactors() = default;
    /// Levels for `conditions` condition columns, then `groups` group columns.
    LongFactors(std::size_t conditions, std::size_t groups)
        : conditions_(conditions), columns_(conditions + groups), levels_(conditions + groups) {}

    bool active() const { return !columns_.empty(); }
    std::size_t conditionColumns() const { return conditions_; }
    std::size_t columnCount() const { return columns_.size(); }
    const Column &column(std::size_t i) const { return columns_[i]; }

    /// Sets column `i`'s level for the row being read to the text `text` with its head (a view
    /// that outlives the factors when `stable`, else copied); a new level gets the cell
    /// `cellOf()` makes, at `rowNumber`.
    template <typename CellOf>
    [[gnu::always_inline]] void setLevel(std::size_t i, std::string_view text, std::uint64_t head,
                                         bool stable, std::uint32_t rowNumber, CellOf &&cellOf) {
        Column &column = columns_[i];
        const std::uint32_t level = column.levels.indexOf(text, head, stable);
        if (level == column.cells.size()) {
            column.cells.push_back({cellOf(), rowNumber});
        }
        levels_[i] = level;
    }

    /// The number of the combination of the levels set for the row, a new one when no row
    /// before had it.
    [[gnu::always_inline]] std::uint32_t combination() {
        const std::string_view key(reinterpret_cast<const char *>(levels_.data()),
                                   levels_.size() * sizeof(std::uint32_t));
        const std::uint32_t c = combinations_.indexOf(key, keyHead(key), false);
        if (std::size_t{c} * levels_.size() == levelsOf_.size()) {
            levelsOf_.insert(levelsOf_.end(), levels_.begin(), levels_.end());
        }
        return c;
    }

    std::uint32_t combinations() const { return combinations_.size(); }
    /// The levels of combination `c`, one per column.
    std::span<const std::uint32_t> levelsOf(std::uint32_t c) const {
        return {levelsOf_.data() + std::size_t{c} * columns_.size(), columns_.size()};
    }

    /// Moves the cells of levels in a reader's arena by `base`, where its arena lies in the
    /// grid's.
    void moveArenaCells(std::uint32_t base);

    /// Adds the levels and combinations of `other`, a second part's, whose rows lie `rowShift`
    /// lower (new ones after these, in their order), and gives each of its combinations' number
    /// here.
    std::vector<std::uint32_t> merge(const LongFactors &other, std::uint32_t rowShift);

private:
    std::size_t conditions_ = 0;
    std::vector<Column> columns_;
    std::vector<std::uint32_t> levels_; // of the row being read
    KeyIndex combinations_;
    std::vector<std::uint32_t> levelsOf_; // by combination, one per column
};

} // namespace rmanova
