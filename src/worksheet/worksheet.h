// The worksheet: the one document of rmanova, a table of Shift-JIS cell texts.
//
//   row 0            header row: (0,0) empty, (c,0) the caption of condition c ("条件 c")
//   row 1            label row:  (0,1) "ラベル", (c,1) the label the user gave condition c
//   rows 2..Rows-1   data rows:  (0,r) the subject caption ("r-1番目"), (c,r) the measurement
//                    of subject r-1 under condition c, exactly as typed
//
// Column 0 and row 0 are captions; the current cell is never in them. k = ColCount - 1
// conditions, n = RowCount - 2 subjects. The texts live in a CellStore: 16 bytes per cell,
// plus the bytes of texts longer than 16 (or of 16 ending in a control character).
#pragma once

#include "worksheet/cell_store.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace rmanova {

/// The current cell as a rectangle; range selection is off, so Left == Right, Top == Bottom.
struct GridRect {
    std::int32_t Left = 1;
    std::int32_t Top = 1;
    std::int32_t Right = 1;
    std::int32_t Bottom = 1;
    friend bool operator==(const GridRect &, const GridRect &) = default;
};

class Worksheet {
public:
    /// A worksheet of 2 columns and 2 rows, all cells empty, current cell (1,1).
    /// Initialise() gives it the start-up content.
    Worksheet();

    /// The start-up content: one condition "条件 １" labelled "ラベル１", one empty subject
    /// "1番目", current cell (1,1).
    void Initialise();

    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    /// Growing adds empty columns at the right (rows at the bottom); shrinking drops the
    /// highest ones and moves the current cell into the new last column (row) when it lay in
    /// the dropped part. Counts below 2 are refused with std::invalid_argument.
    void setColCount(std::int32_t count);
    void setRowCount(std::int32_t count);
    /// setRowCount for a worksheet being built, growing it: its cells are made about
    /// kCellsPerSlice at a time (fresh memory costs some 10 ms a million cells), and
    /// `betweenSlices` is called after each, which may throw to stop (the worksheet then has
    /// the rows made so far). The room is taken at once, so the cells are never moved.
    template <typename BetweenSlices>
    void growRowsInSlices(std::int32_t count, const BetweenSlices &betweenSlices) {
        if (count <= rowCount_) {
            setRowCount(count);
            return;
        }
        cells_.reserveCells(static_cast<std::size_t>(colCount_) * static_cast<std::size_t>(count));
        const std::int64_t rowsPerSlice = std::max<std::int64_t>(1, kCellsPerSlice / colCount_);
        while (rowCount_ < count) {
            setRowCount(static_cast<std::int32_t>(
                std::min<std::int64_t>(count, std::int64_t{rowCount_} + rowsPerSlice)));
            betweenSlices();
        }
    }
    static constexpr std::int64_t kCellsPerSlice = std::int64_t{1} << 20;

    /// The text of cell (col, row), addressed column first; never-set cells read as "".
    /// The view is valid until the worksheet next changes. Indexes outside the counts throw
    /// std::out_of_range.
    std::string_view Cells(std::int32_t col, std::int32_t row) const {
        checkCell(col, row);
        return cells_.get(col, row);
    }
    /// `text` may be a view of one of this worksheet's own cells.
    void setCell(std::int32_t col, std::int32_t row, std::string_view text);
    /// Room for `bytes` bytes of cell texts longer than their cells hold, for a reader that
    /// knows a bound of them (CellStore::reserveArena).
    void reserveTextBytes(std::size_t bytes) { cells_.reserveArena(bytes); }
    /// Copies of the `cols` x `rows` cells from (left, top), as a table of their own; and
    /// writing such a table back with its top-left at (left, top). A block reaching outside the
    /// worksheet is refused with std::out_of_range before anything changes.
    CellStore cellBlock(std::int32_t left, std::int32_t top, std::int32_t cols,
                        std::int32_t rows) const;
    void setCellBlock(std::int32_t left, std::int32_t top, const CellStore &block);
    /// Moves the text of (col, row) to (toCol, toRow) and leaves (col, row) empty: the
    /// commands that shift whole rows or columns move texts without copying them.
    void moveCell(std::int32_t col, std::int32_t row, std::int32_t toCol, std::int32_t toRow);

    const GridRect &Selection() const { return selection_; }
    /// Makes (col, row) the current cell; a cell in row 0 or column 0, or outside the
    /// worksheet, is refused with std::out_of_range.
    void setSelection(std::int32_t col, std::int32_t row);

    /// k and n.
    std::int32_t conditionCount() const { return colCount_ - 1; }
    std::int32_t subjectCount() const { return rowCount_ - 2; }

private:
    void checkCell(std::int32_t col, std::int32_t row) const {
        if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
            refuseCell(col, row);
        }
    }
    void checkBlock(std::int32_t left, std::int32_t top, std::int32_t cols,
                    std::int32_t rows) const;
    [[noreturn]] void refuseCell(std::int32_t col, std::int32_t row) const;

    std::int32_t colCount_ = 2;
    std::int32_t rowCount_ = 2;
    CellStore cells_{2, 2};
    GridRect selection_;
};

} // namespace rmanova
