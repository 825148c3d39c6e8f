#include "analysis/data_matrix.h"

#include "analysis/number_reader.h"
#include "worksheet/worksheet.h"

namespace rmanova {

MatrixReading readDataMatrix(const Worksheet &sheet, char decimalSeparator) {
    MatrixReading reading;
    DataMatrix &m = reading.matrix;
    m.n = sheet.subjectCount();
    m.k = sheet.conditionCount();
    m.values.reserve(static_cast<std::size_t>(m.n) * static_cast<std::size_t>(m.k));
    for (std::int32_t i = 1; i <= m.n; ++i) {
        for (std::int32_t j = 1; j <= m.k; ++j) {
            const std::string_view text = sheet.Cells(j, i + 1);
            const auto value = readNumber(text, decimalSeparator);
            if (!value) {
                reading.failure = ConversionFailure{i, j, std::string(text)};
                return reading;
            }
            m.values.push_back(*value);
        }
    }
    return reading;
}

} // namespace rmanova
