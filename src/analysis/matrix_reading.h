// Reading the data matrix from any source of the data cells' texts: the worksheet's cells
// (readDataMatrix), or a worksheet file's lines read straight into the numbers. One reading,
// so that every source gives the same numbers, the same subjects left out and the same first
// failing cell.
//
// A source is made for a range of subjects: makeCells(first) gives an object whose
// text(i, j) is the text of subject i's cell of condition j (i from `first` on, 1-based, each
// i once and in order; j = 1..k in order within a subject), valid until its next call.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "analysis/number_reader.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace rmanova::matrix_reading {

/// From this many cells on, a second thread reads the second half of the subjects.
inline constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;
/// About this many cells are read between two questions to the cancel check.
inline constexpr std::int32_t kCellsPerCancelCheck = 1 << 16;

/// The first subject of the second thread's half, for `n` subjects of `k` conditions; n + 1
/// when one thread reads them all.
inline std::int32_t secondHalf(std::int32_t n, std::int32_t k) {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(k) < kCellsForTwoThreads
               ? n + 1
               : 1 + n / 2;
}

struct RowsRead {
    std::optional<ConversionFailure> failure;
    std::int32_t kept = 0; ///< rows written, packed from `out` on
};

/// Reads subjects from..end-1 and writes the kept ones one after another from `out`; stops at
/// the first cell that is not a number. A row left out is written and then overwritten by the
/// next, so the blank cell costs nothing until it is met.
/// The thread that `reports` tells options.progress how far it got; when that answers false it
/// sets `stop`, at which the other thread gives up at its next check.
template <typename Cells>
RowsRead readRows(Cells &cells, const MatrixReadOptions &options, std::int32_t k, long double *out,
                  std::int32_t from, std::int32_t end, bool reports, std::atomic<bool> &stop) {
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
            const std::string_view text = cells.text(i, j);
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

/// The matrix of `n` subjects and `k` conditions from the sources makeCells gives (see
/// above), as readDataMatrix documents it.
template <typename MakeCells>
MatrixReading readMatrix(std::int32_t n, std::int32_t k, const MatrixReadOptions &options,
                         MakeCells makeCells) {
    MatrixReading reading;
    DataMatrix &m = reading.matrix;
    m.k = k;
    const auto columns = static_cast<std::size_t>(k);
    m.values.resize(static_cast<std::size_t>(n) * columns); // every number kept is written
    long double *const values = m.values.data();

    RowsRead first;
    RowsRead second;
    std::atomic<bool> stop = false;
    const std::int32_t middle = secondHalf(n, k);
    if (middle > n) {
        auto cells = makeCells(1);
        first = readRows(cells, options, k, values, 1, n + 1, true, stop);
    } else {
        // Each thread reads its own source and writes its own rows. The first failure in
        // reading order is the first half's, if it has one.
        long double *const secondOut = values + static_cast<std::size_t>(middle - 1) * columns;
        auto other = std::async(std::launch::async, [&] {
            auto cells = makeCells(middle);
            return readRows(cells, options, k, secondOut, middle, n + 1, false, stop);
        });
        auto cells = makeCells(1);
        first = readRows(cells, options, k, values, 1, middle, true, stop);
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

} // namespace rmanova::matrix_reading
