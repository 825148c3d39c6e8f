#include "analysis/data_matrix.h"

#include "analysis/number_reader.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "worksheet/worksheet.h"

#include <future>

namespace rmanova {
namespace {

// From this many cells on, a second thread reads the second half of the rows.
constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;

// Reads rows from..end-1 into their places in m.values; stops at the first cell that is not a
// number.
std::optional<ConversionFailure> readRows(const Worksheet &sheet, char decimalSeparator,
                                          DataMatrix &m, std::int32_t from, std::int32_t end) {
    long double *out =
        m.values.data() + static_cast<std::size_t>(from - 1) * static_cast<std::size_t>(m.k);
    for (std::int32_t i = from; i < end; ++i) {
        for (std::int32_t j = 1; j <= m.k; ++j) {
            const std::string_view text = sheet.Cells(j, i + 1);
            if (!readNumberInto(text, decimalSeparator, *out)) {
                return ConversionFailure{i, j, std::string(text)};
            }
            ++out;
        }
    }
    return std::nullopt;
}

} // namespace

std::string conversionMessage(const ConversionFailure &failure) {
    return "Error ===>  Cells[1," + integerField(failure.subject) +
           "] = " + shiftJisToUtf8(failure.text);
}

MatrixReading readDataMatrix(const Worksheet &sheet, char decimalSeparator) {
    MatrixReading reading;
    DataMatrix &m = reading.matrix;
    m.n = sheet.subjectCount();
    m.k = sheet.conditionCount();
    const std::size_t cells = static_cast<std::size_t>(m.n) * static_cast<std::size_t>(m.k);
    m.values.resize(cells); // left uninitialised: every number is written below
    if (cells < kCellsForTwoThreads) {
        reading.failure = readRows(sheet, decimalSeparator, m, 1, m.n + 1);
        return reading;
    }
    // The worksheet is only read; each thread writes its own rows. The first failure in
    // reading order is the first half's, if it has one.
    const std::int32_t middle = 1 + m.n / 2;
    auto second = std::async(std::launch::async, [&sheet, decimalSeparator, &m, middle] {
        return readRows(sheet, decimalSeparator, m, middle, m.n + 1);
    });
    reading.failure = readRows(sheet, decimalSeparator, m, 1, middle);
    auto secondFailure = second.get();
    if (!reading.failure) {
        reading.failure = std::move(secondFailure);
    }
    return reading;
}

} // namespace rmanova
