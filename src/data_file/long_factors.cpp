/*
 * Joins the levels and combinations that two parts of a long table numbered separately. merge
 * copies cells with the offsets they hold, so where the arena of `other` moves, its moveArenaCells
 * has to run first, and only once, as the base is added.
 */
#include "data_file/long_factors.h"

namespace rmanova {

void LongFactors::moveArenaCells(std::uint32_t base) {
    for (Column &column : columns_) {
        for (ConditionCell &cell : column.cells) {
            cell.cell.offset += cell.cell.inArena ? base : 0;
        }
    }
}

std::vector<std::uint32_t> LongFactors::merge(const LongFactors &other, std::uint32_t rowShift) {
    std::vector<std::vector<std::uint32_t>> levelOf(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column &from = other.columns_[i];
        Column &to = columns_[i];
        levelOf[i].resize(from.cells.size());
        for (std::uint32_t l = 0; l < from.cells.size(); ++l) {
            // Text that `other` owns is copied, as a view of it would end with `other`.
            levelOf[i][l] = to.levels.indexOf(from.levels.text(l), !from.levels.ownsText(l));
            // A level equal to the count of cells is new; a known one keeps this part's cell.
            if (levelOf[i][l] == to.cells.size()) {
                ConditionCell cell = from.cells[l];
                cell.rowNumber += rowShift;
                to.cells.push_back(cell);
            }
        }
    }
    std::vector<std::uint32_t> combinationOf(other.combinations());
    for (std::uint32_t c = 0; c < other.combinations(); ++c) {
        const std::span<const std::uint32_t> levels = other.levelsOf(c);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            levels_[i] = levelOf[i][levels[i]];
        }
        combinationOf[c] = combination();
    }
    return combinationOf;
}

} // namespace rmanova
