// The bounds within which a spreadsheet is read (spreadsheet_reader.h explains each guard).
#pragma once

#include "data_file/cell_grid.h"

#include <cstddef>
#include <cstdint>

namespace rmanova {

struct SpreadsheetLimits {
    std::uint64_t maxInflatedBytes = std::uint64_t{1} << 30; ///< kMaxWorksheetFileBytes
    std::size_t maxCells = 100'000'000;                      ///< kMaxWorksheetCells
    std::size_t maxCellBytes = CellGrid::kMaxCellBytes;      ///< of one cell's text, in UTF-8
    /// The longest run of text the XML reader is handed at once (zip_parts.h).
    std::size_t textPieceBytes = std::size_t{1} << 16;
};

} // namespace rmanova
