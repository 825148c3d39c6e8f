// A table in long layout as its reader found it (the subjects and conditions in order of first
// appearance, and the observations), and its reshaping into the worksheet. Both readers of long
// data end here, the one over a grid of cells (long_layout.cpp) and the one straight from the
// bytes of a CSV file (long_text.h), so that they build the same worksheet and refuse the same
// things with the same messages.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "data_file/key_index.h"
#include "platform/large_block_allocator.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmanova {

/// One row with a value that is not blank.
struct LongObservation {
    std::uint32_t subject;   ///< the subject's number in LongTable::subjects
    std::uint32_t condition; ///< the condition's number in LongTable::conditions
    std::uint32_t rowNumber; ///< the row's number in the file
    GridCell value;          ///< the value's cell, of the grid the table is reshaped with
};
static_assert(sizeof(LongObservation) == 20);

/// A condition's cell where it first appears: its label.
struct ConditionCell {
    GridCell cell;
    std::uint32_t rowNumber;
};

/// The chosen columns, from 0.
struct LongColumns {
    std::size_t subject = 0;
    std::size_t condition = 1;
    std::size_t value = 2;
};

struct LongTable {
    using Observations = std::vector<LongObservation, LargeBlockAllocator<LongObservation>>;

    KeyIndex subjects;
    KeyIndex conditions;
    std::vector<ConditionCell> conditionCells; ///< one per condition
    /// Every observation in the file's order: those of `observations`, then those of `more`
    /// (a file read in two parts keeps the second part's apart rather than moving them). The
    /// observations of `more` keep the numbers their part gave: their subject s is
    /// moreSubjects[s], their condition c moreConditions[c], and their row numbers lie
    /// moreRowShift lower than the file's, so that they are translated as they are read rather
    /// than rewritten all in one pass.
    Observations observations;
    Observations more;
    std::vector<std::uint32_t> moreSubjects;
    std::vector<std::uint32_t> moreConditions;
    std::uint32_t moreRowShift = 0;

    std::size_t observationCount() const { return observations.size() + more.size(); }
    LongObservation observation(std::size_t i) const {
        if (i < observations.size()) {
            return observations[i];
        }
        LongObservation o = more[i - observations.size()];
        o.subject = moreSubjects[o.subject];
        o.condition = moreConditions[o.condition];
        o.rowNumber += moreRowShift;
        return o;
    }
};

/// The columns `options` choose among the cells of the grid's row `header`: by name or position
/// (by default 1, 2 and 3). Throws DataFileError naming the file for a column the header does
/// not have, and for one column chosen for two roles.
LongColumns longColumns(const CellGrid &grid, std::size_t header, const DataFileOptions &options);

/// The positions of the conditions in the worksheet, from 0, in the order `options` choose:
/// first appearance, or sorted (as numbers when all are numbers, else by their characters).
/// One ConditionCell per condition, in order of first appearance.
std::vector<std::uint32_t> conditionPlaces(const CellGrid &grid,
                                           const std::vector<ConditionCell> &conditionCells,
                                           const DataFileOptions &options);

/// Throws the DataFileError for a row (numbered `rowNumber`) of `fields` fields where the chosen
/// columns need `needed`.
[[noreturn]] void failShortRow(const CellGrid &grid, std::uint32_t rowNumber, std::size_t fields,
                               std::size_t needed);

/// The worksheet of `table`, whose cells are cells of `grid` (which names the file in
/// messages), as data_file.h describes the long layout: the size checked before anything is
/// allocated, the conditions put in order, each observation in its slot with trials refused or
/// averaged, the labels, the values. Throws DataFileError naming the file, the cell and the
/// reason.
Worksheet reshapeLong(const CellGrid &grid, const LongTable &table, const LongColumns &columns,
                      const DataFileOptions &options);

} // namespace rmanova
