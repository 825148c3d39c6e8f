// The .xlsx half of readSpreadsheet (spreadsheet_reader.h). Qt back end only.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/spreadsheet_limits.h"
#include "platform/progress.h"

#include <string>
#include <vector>

namespace rmanova {

class ZipParts;

/// The sheet `sheet` (empty: the first) of the workbook in `zip`, its first `maxRows` rows that
/// hold a cell, in a grid within `limits` naming `path`.
CellGrid readXlsx(ZipParts &zip, const std::string &path, const std::string &sheet,
                  std::size_t maxRows, const SpreadsheetLimits &limits,
                  std::vector<std::string> *sheetNames, SharedProgress *progress);

} // namespace rmanova
