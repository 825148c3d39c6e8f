#include "analysis/data_matrix.h"

#include "analysis/number_reader.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <limits>
#include <string_view>

namespace rmanova {
namespace {

// From this many cells on, a second thread reads the second half of the rows.
constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;
// About this many cells are read between two questions to the cancel check.
constexpr std::int32_t kCellsPerCancelCheck = 1 << 16;

struct RowsRead {
    std::optional<ConversionFailure> failure;
    std::int32_t kept = 0; ///< rows written, packed from `out` on
};

// Reads rows from..end-1 and writes the kept ones one after another from `out`; stops at the
// first cell that is not a number. A row left out is written and then overwritten by the
// next, so the blank cell costs nothing until it is met.
// The thread that `reports` tells options.progress how far it got; when that answers false it
// sets `stop`, at which the other thread gives up at its next check.
RowsRead readRows(const Worksheet &sheet, const MatrixReadOptions &options, std::int32_t k,
                  long double *out, std::int32_t from, std::int32_t end, bool reports,
                  std::atomic<bool> &stop) {
    RowsRead read;
    const std::int32_t rowsPerCheck = std::max(1, kCellsPerCancelCheck / std::max(k, 1));
    std::int32_t untilCheck = 0;
    for (std::int32_t i = from; i < end; ++i) {
        if (--untilCheck <= 0) {
            throwIfCancelled(options.cancelled);
            if (reports && options.progress &&
                !options.progress(static_cast<double>(i - from) /
                                  static_cast<double>(end - from))) {
                stop = true;
                throw Cancelled();
            }
            if (stop) {
                return read; // the reporting thread throws Cancelled
            }
            untilCheck = rowsPerCheck;
        }
        long double *value = out;
        bool leaveOut = false;
        for (std::int32_t j = 1; j <= k; ++j, ++value) {
            const std::string_view text = sheet.Cells(j, i + 1);
            if (!readNumberInto(text, options.decimalSeparator, *value)) [[unlikely]] {
                if (options.blanks == BlankCells::Fail || !isBlankCell(text)) {
                    read.failure = ConversionFailure{i, j, std::string(text)};
                    return read;
                }
                if (options.blanks == BlankCells::Missing) {
                    *value = std::numeric_limits<long double>::quiet_NaN();
                } else {
                    leaveOut = true; // the rest of the row is still read: a text there fails
                }
            }
        }
        if (!leaveOut) {
            out = value;
            ++read.kept;
        }
    }
    return read;
}

} // namespace

bool isBlankCell(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string conversionMessage(const ConversionFailure &failure) {
    return "Error ===>  Cells[1," + integerField(failure.subject) +
           "] = " + shiftJisToUtf8(failure.text);
}

MatrixReading readDataMatrix(const Worksheet &sheet, const MatrixReadOptions &options) {
    MatrixReading reading;
    DataMatrix &m = reading.matrix;
    const std::int32_t n = sheet.subjectCount();
    m.k = sheet.conditionCount();
    const auto columns = static_cast<std::size_t>(m.k);
    const std::size_t cells = static_cast<std::size_t>(n) * columns;
    m.values.resize(cells); // left uninitialised: every number kept is written below
    long double *const values = m.values.data();

    RowsRead first;
    RowsRead second;
    std::atomic<bool> stop = false;
    std::int32_t middle = n + 1; // the second half's first row
    if (cells < kCellsForTwoThreads) {
        first = readRows(sheet, options, m.k, values, 1, n + 1, true, stop);
    } else {
        // The worksheet is only read; each thread writes its own rows. The first failure in
        // reading order is the first half's, if it has one.
        middle = 1 + n / 2;
        long double *const secondOut = values + static_cast<std::size_t>(middle - 1) * columns;
        auto other =
            std::async(std::launch::async, [&sheet, &options, &m, &stop, secondOut, middle, n] {
                return readRows(sheet, options, m.k, secondOut, middle, n + 1, false, stop);
            });
        first = readRows(sheet, options, m.k, values, 1, middle, true, stop);
        second = other.get();
    }
    reading.failure = first.failure ? std::move(first.failure) : std::move(second.failure);
    if (reading.failure) {
        m.values.clear();
        return reading;
    }

    // Subjects left out in the first half leave a gap before the second half's rows.
    std::int32_t kept = first.kept;
    if (second.kept > 0 && first.kept < middle - 1) {
        const long double *const from = values + static_cast<std::size_t>(middle - 1) * columns;
        std::copy(from, from + static_cast<std::size_t>(second.kept) * columns,
                  values + static_cast<std::size_t>(first.kept) * columns);
    }
    kept += second.kept;
    m.n = kept;
    m.values.resize(static_cast<std::size_t>(kept) * columns);
    reading.leftOut = n - kept;
    return reading;
}

} // namespace rmanova
