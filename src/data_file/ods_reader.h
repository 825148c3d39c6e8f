// The .ods half of readSpreadsheet (spreadsheet_reader.h). Qt back end only.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/spreadsheet_limits.h"
#include "platform/progress.h"

#include <string>
#include <vector>

namespace rmanova {

class ZipParts;

/// The table `sheet` (empty: the first) of the document in `zip`, its first `maxRows` rows that
/// hold a cell, in a grid within `limits` naming `path`.
CellGrid readOds(ZipParts &zip, const std::string &path, const std::string &sheet,
                 std::size_t maxRows, const SpreadsheetLimits &limits,
                 std::vector<std::string> *sheetNames, SharedProgress *progress);

} // namespace rmanova
