// Reading the bytes of a worksheet file (format in worksheet_file.h) straight into a new
// worksheet, in one pass.
#pragma once

#include "platform/progress.h"

#include <cstdint>
#include <string_view>

namespace rmanova {

class Worksheet;

/// The size a worksheet file announces, as ColCount x RowCount.
struct WorksheetShape {
    std::int32_t cols;
    std::int32_t rows;
};

/// Reads and checks the two counts of the worksheet file `bytes`. Throws WorksheetFileError,
/// naming `path` and the reason, for a count that is not a 32-bit integer, counts that leave
/// fewer than one condition or a negative number of subjects, a table larger than
/// kMaxWorksheetCells, or more than kMaxWorksheetFileBytes bytes.
WorksheetShape readWorksheetShape(std::string_view bytes, std::string_view path);

/// A new worksheet of the shape the file announces, holding its labels and values in the
/// cells (c, r), c >= 1, r >= 1 (row 1: the labels); captions and the corner are empty and the
/// current cell is (1, 1). Throws as readWorksheetShape, before anything is allocated for the
/// table. With a `progress`, it is told the share of the cells filled every so many cells, and
/// a false answer stops the reading with Cancelled.
Worksheet readWorksheetFile(std::string_view bytes, std::string_view path,
                            const Progress &progress = {});

namespace detail {

/// readWorksheetFile filling the cells in the file's own order, column by column: the same
/// worksheet, kept to check the faster filling against.
Worksheet readWorksheetFileInOrder(std::string_view bytes, std::string_view path);

} // namespace detail

} // namespace rmanova
