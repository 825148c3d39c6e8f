// The worksheet as a source of the data cells' texts (matrix_reading.h).
#include "analysis/matrix_reading.h"

#include "worksheet/worksheet.h"

namespace rmanova {

MatrixReading readDataMatrix(const Worksheet &sheet, const MatrixReadOptions &options) {
    // The worksheet is only read: each thread's source reads it where its subjects are.
    struct Cells {
        const Worksheet &sheet;
        std::string_view text(std::int32_t i, std::int32_t j) const {
            return sheet.Cells(j, i + 1);
        }
    };
    return matrix_reading::readMatrix(sheet.subjectCount(), sheet.conditionCount(), options,
                                      [&sheet](std::int32_t) { return Cells{sheet}; });
}

} // namespace rmanova
