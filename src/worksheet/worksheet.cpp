/*
 * Guards the table of cell texts: positions and sizes are checked against colCount_ and rowCount_
 * before cells_ is touched, and a refusal is an exception. The two counts match the shape of
 * cells_, and the current cell stays inside the worksheet and out of row 0 and column 0. The
 * functions that change the shape therefore update cells_, the count and the selection together.
 */
#include "worksheet/worksheet.h"

#include "worksheet/captions.h"

#include <stdexcept>
#include <string>

namespace rmanova {

Worksheet::Worksheet() = default;

// The counts come first because setCell and setSelection check against them. The measurement at
// (1,2) is not written, so it is empty only if it was before.
void Worksheet::Initialise() {
    setColCount(2);
    setRowCount(3);
    setCell(0, 1, kLabelRowCaption);
    setCell(0, 2, subjectCaption(2));
    setCell(1, 0, kStartupConditionCaption);
    setCell(1, 1, kStartupLabel);
    setSelection(1, 1);
}

void Worksheet::setColCount(std::int32_t count) {
    // Two columns are the captions and one condition, which leaves the current cell a column to
    // stand in.
    if (count < 2) {
        throw std::invalid_argument("worksheet column count below 2: " + std::to_string(count));
    }
    if (count == colCount_) {
        return;
    }
    // Reshaping comes before the count is stored, so that if it throws, the worksheet keeps its
    // old count.
    cells_.reshape(count, rowCount_);
    colCount_ = count;
    // Going from 5 columns to 3 with Left at 4 puts Left and Right at 2.
    if (selection_.Left > count - 1) {
        selection_.Left = selection_.Right = count - 1;
    }
}

void Worksheet::setRowCount(std::int32_t count) {
    // The header and label rows stay, so a worksheet may have no subjects and the current cell can
    // still rest in row 1.
    if (count < 2) {
        throw std::invalid_argument("worksheet row count below 2: " + std::to_string(count));
    }
    if (count == rowCount_) {
        return;
    }
    cells_.reshape(colCount_, count);
    rowCount_ = count;
    if (selection_.Top > count - 1) {
        selection_.Top = selection_.Bottom = count - 1;
    }
}

void Worksheet::refuseCell(std::int32_t col, std::int32_t row) const {
    throw std::out_of_range("no cell (" + std::to_string(col) + "," + std::to_string(row) +
                            ") in a worksheet of " + std::to_string(colCount_) + " x " +
                            std::to_string(rowCount_));
}

void Worksheet::setCell(std::int32_t col, std::int32_t row, std::string_view text) {
    checkCell(col, row);
    cells_.set(col, row, text);
}

void Worksheet::checkBlock(std::int32_t left, std::int32_t top, std::int32_t cols,
                           std::int32_t rows) const {
    if (cols < 0 || rows < 0) {
        throw std::out_of_range("a block of " + std::to_string(cols) + " x " +
                                std::to_string(rows) + " cells");
    }
    // An empty block passes wherever it is placed, as it touches no cell. The sums are 64-bit so
    // that they cannot overflow; in 5 columns, 3 from left 2 fit (5 is not above 5), but 3 from
    // left 3 do not.
    if (cols > 0 && rows > 0) {
        checkCell(left, top);
        if (std::int64_t{left} + cols > colCount_ || std::int64_t{top} + rows > rowCount_) {
            throw std::out_of_range("no block of " + std::to_string(cols) + " x " +
                                    std::to_string(rows) + " cells at (" + std::to_string(left) +
                                    "," + std::to_string(top) + ") in a worksheet of " +
                                    std::to_string(colCount_) + " x " + std::to_string(rowCount_));
        }
    }
}

CellStore Worksheet::cellBlock(std::int32_t left, std::int32_t top, std::int32_t cols,
                               std::int32_t rows) const {
    checkBlock(left, top, cols, rows);
    CellStore block(cols, rows);
    block.copyFrom(cells_, left, top, cols, rows, 0, 0);
    return block;
}

void Worksheet::setCellBlock(std::int32_t left, std::int32_t top, const CellStore &block) {
    checkBlock(left, top, block.cols(), block.rows());
    cells_.copyFrom(block, 0, 0, block.cols(), block.rows(), left, top);
}

void Worksheet::moveCell(std::int32_t col, std::int32_t row, std::int32_t toCol,
                         std::int32_t toRow) {
    // Both ends are checked before anything moves, so a refused target leaves the text where it
    // was.
    checkCell(col, row);
    checkCell(toCol, toRow);
    cells_.move(col, row, toCol, toRow);
}

void Worksheet::setSelection(std::int32_t col, std::int32_t row) {
    if (col < 1 || col >= colCount_ || row < 1 || row >= rowCount_) {
        throw std::out_of_range("the current cell cannot be (" + std::to_string(col) + "," +
                                std::to_string(row) + ")");
    }
    selection_ = GridRect{col, row, col, row};
}

} // namespace rmanova
