/*
 * Takes a worksheet's rows as successive blocks and later writes them into a new worksheet from
 * the top down, with a running row count on each side keeping the slices in order and without
 * gaps.
 */
#include "worksheet/sliced_copy.h"

#include <algorithm>
#include <stdexcept>

namespace rmanova {

SlicedCopy::SlicedCopy(const Worksheet &sheet)
    : cols_(sheet.ColCount()), rows_(sheet.RowCount()), selection_(sheet.Selection()) {}

bool SlicedCopy::copyMore(const Worksheet &sheet, std::int64_t cells) {
    if (sheet.ColCount() != cols_ || sheet.RowCount() != rows_) {
        throw std::logic_error("SlicedCopy: the worksheet changed its shape while being copied");
    }
    // Must come before the clamp, whose upper bound would otherwise be 0, below its lower bound of
    // 1.
    if (complete()) {
        return true;
    }
    // At 10 columns, 131072 cells give 13107 rows; 5 cells give 0, raised to 1 so that the call
    // still makes progress.
    const auto rows = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(cells / cols_, 1, std::int64_t{rows_} - copiedRows_));
    slices_.push_back(sheet.cellBlock(0, copiedRows_, cols_, rows));
    copiedRows_ += rows;
    return complete();
}

Worksheet SlicedCopy::assemble() && {
    if (!complete()) {
        throw std::logic_error("SlicedCopy: assembled before every row was copied");
    }
    Worksheet sheet;
    sheet.setColCount(cols_);
    sheet.setRowCount(rows_);
    std::int32_t top = 0;
    while (!slices_.empty()) {
        sheet.setCellBlock(0, top, slices_.front());
        top += slices_.front().rows();
        slices_.pop_front();
    }
    sheet.setSelection(selection_.Left, selection_.Top);
    return sheet;
}

} // namespace rmanova
