// The numbers of the worksheet's data rows.
#pragma once

#include "analysis/cancellation.h"
#include "platform/large_block_allocator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rmanova {

class Worksheet;

/// LargeBlockAllocator whose resize leaves new numbers uninitialised, for a matrix whose
/// every number is written before it is read.
template <typename T> struct MatrixAllocator : LargeBlockAllocator<T> {
    template <typename U> struct rebind { using other = MatrixAllocator<U>; };
    MatrixAllocator() = default;
    template <typename U> MatrixAllocator(const MatrixAllocator<U> &) noexcept {}

    template <typename U>
    void construct(U *p) noexcept(noexcept(::new (static_cast<void *>(p)) U)) {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

/// X[i][j] for subject i = 1..n and condition j = 1..k: the number in cell (j, i + 1).
struct DataMatrix {
    std::int32_t n = 0;
    std::int32_t k = 0;
    // subject by subject; a large matrix in huge pages, so that filling it takes few page
    // faults
    std::vector<long double, MatrixAllocator<long double>> values;

    /// X[i][j], 1-based.
    long double operator()(std::int32_t i, std::int32_t j) const {
        return values[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(k) +
                      static_cast<std::size_t>(j - 1)];
    }
};

/// The first data cell that is not a number, in reading order (subject by subject).
struct ConversionFailure {
    std::int32_t subject = 0;   ///< i, 1-based
    std::int32_t condition = 0; ///< j, 1-based
    std::string text;           ///< the cell's text as held (Shift-JIS)
};

/// The message that names the failing cell, in UTF-8 (bytes with no Shift-JIS meaning as
/// U+FFFD), the same wherever it is shown:
///   Error ===>  Cells[1,3] = abc
std::string conversionMessage(const ConversionFailure &failure);

/// What the reader does with a blank data cell: empty, or nothing but ASCII spaces (the only
/// blank the number reader knows). Any other text that is not a number is a failure whatever
/// is chosen here, in a subject with a blank cell too. The summary's option of the same name
/// (SummaryOptions::blanks) is this choice, carried unchanged from the command line and the
/// analysis window down to this reading.
enum class BlankCells {
    Fail,            ///< a blank is not a number, like any other text (the calculate command)
    LeaveOutSubject, ///< a subject with a blank cell is left out of the matrix (listwise)
    Missing,         ///< a blank is a missing value: a quiet NaN in the matrix (the number
                     ///< reader never gives NaN, so it stands for nothing else)
};

/// Whether `text` is a blank cell as BlankCells means it: empty, or nothing but ASCII spaces.
bool isBlankCell(std::string_view text);

struct MatrixReadOptions {
    char decimalSeparator = '.';
    BlankCells blanks = BlankCells::Fail;
    /// Asked every so many cells, from both reading threads.
    CancelCheck cancelled = {};
    /// Told the share of the subjects read at the same checks, from the first reading thread
    /// (the threads' halves are alike); a false answer stops the reading with Cancelled.
    Progress progress = {};
};

struct MatrixReading {
    DataMatrix matrix; ///< empty after a failure
    std::optional<ConversionFailure> failure;
    std::int32_t leftOut = 0; ///< subjects left out for a blank cell
};

/// Reads every data cell of `sheet` (i = 1..n outer, j = 1..k inner) with readNumberInto
/// (matrix_reading.h, which reads other sources of the same cells the same way) and
/// stops at the first cell that is not a number, in that order. A large worksheet is read on
/// two threads, each taking half of the subjects; the failure reported is still the first in
/// reading order. Throws Cancelled when options.cancelled answers true or options.progress
/// false.
MatrixReading readDataMatrix(const Worksheet &sheet, const MatrixReadOptions &options);

} // namespace rmanova
