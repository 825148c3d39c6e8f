// The .ods half of readSpreadsheet (spreadsheet_reader.h). Qt back end only.
#pragma once

#include "data_file/cell_grid.h"

#include <string>
#include <vector>

namespace rmanova {

class ZipParts;

/// The table `sheet` (empty: the first) of the document in `zip`, its first `maxRows` rows that
/// hold a cell, in a grid of at most `maxCells` cells naming `path`.
CellGrid readOds(ZipParts &zip, const std::string &path, const std::string &sheet,
                 std::size_t maxRows, std::size_t maxCells, std::vector<std::string> *sheetNames);

} // namespace rmanova
