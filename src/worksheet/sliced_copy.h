// A copy of a worksheet taken a slice of rows at a time, so that a thread that must stay
// responsive (the window's, which owns the worksheet) copies a few rows between its other work
// and never for long at once, and another thread puts the slices together:
//
//   SlicedCopy copy(sheet);                    // the shape and the current cell
//   while (!copy.copyMore(sheet, 1 << 17)) {   // about that many cells a call
//       ... other work, as long as `sheet` does not change ...
//   }
//   Worksheet snapshot = std::move(copy).assemble();   // on any thread
//
// Each slice is a CellStore of its own (16 bytes per cell, plus the texts longer than 15
// bytes), so the copy takes as much memory as the worksheet, and putting it together as much
// again, less each slice released as soon as it is in place.
#pragma once

#include "worksheet/cell_store.h"
#include "worksheet/worksheet.h"

#include <cstdint>
#include <deque>

namespace rmanova {

class SlicedCopy {
public:
    /// A copy of `sheet` with no rows copied yet.
    explicit SlicedCopy(const Worksheet &sheet);

    /// Copies the next rows of `sheet`, about `cells` cells and at least one row; true once
    /// every row is copied. `sheet` must be the worksheet given at first with the same shape
    /// (std::logic_error otherwise) and its cells copied so far unchanged since, which the
    /// caller knows and this cannot check.
    bool copyMore(const Worksheet &sheet, std::int64_t cells);

    /// Whether every row is copied.
    bool complete() const { return copiedRows_ == rows_; }

    /// The worksheet copied, its cells and current cell as they were; releases each slice once
    /// it is in place. Needs complete() (std::logic_error otherwise).
    Worksheet assemble() &&;

private:
    std::int32_t cols_;
    std::int32_t rows_;
    GridRect selection_;
    std::int32_t copiedRows_ = 0;
    std::deque<CellStore> slices_;
};

} // namespace rmanova
