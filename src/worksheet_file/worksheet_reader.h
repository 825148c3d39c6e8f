// Reading the bytes of a worksheet file (format in worksheet_file.h) straight into a new
// worksheet, in one pass; or straight into the numbers of its data cells.
#pragma once

#include "analysis/data_matrix.h"
#include "platform/progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// What the analysis reads of a worksheet file: the numbers of its data cells and the labels.
struct WorksheetNumbers {
    MatrixReading reading;
    std::vector<std::string> labels; ///< Shift-JIS, one per condition (row 1)
};

/// The numbers and labels of the worksheet file `bytes`, read from its lines without a
/// worksheet in between: the same as readDataMatrix(readWorksheetFile(bytes, path), options)
/// and the labels Cells(j, 1) of that worksheet, with the same refusals and the same first
/// cell that is not a number, in about the memory of the numbers (16 bytes a cell) instead
/// of the worksheet's and the numbers'.
WorksheetNumbers readWorksheetNumbers(std::string_view bytes, std::string_view path,
                                      const MatrixReadOptions &options);

namespace detail {

/// readWorksheetFile filling the cells in the file's own order, column by column: the same
/// worksheet, kept to check the faster filling against.
Worksheet readWorksheetFileInOrder(std::string_view bytes, std::string_view path);

} // namespace detail

} // namespace rmanova
