#include "worksheet/worksheet.h"

#include "worksheet/captions.h"

#include <stdexcept>
#include <string>

namespace rmanova {

Worksheet::Worksheet() : cells_(4) {}

void Worksheet::Initialise() {
    setColCount(2);
    setRowCount(3);
    setCell(0, 1, std::string(kLabelRowCaption));
    setCell(0, 2, subjectCaption(2));
    setCell(1, 0, std::string(kStartupConditionCaption));
    setCell(1, 1, std::string(kStartupLabel));
    setSelection(1, 1);
}

void Worksheet::setColCount(std::int32_t count) {
    if (count < 2) {
        throw std::invalid_argument("worksheet column count below 2: " + std::to_string(count));
    }
    if (count == colCount_) {
        return;
    }
    const auto oldCols = static_cast<std::size_t>(colCount_);
    const auto newCols = static_cast<std::size_t>(count);
    std::vector<std::string> cells(newCols * static_cast<std::size_t>(rowCount_));
    const std::size_t kept = std::min(oldCols, newCols);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rowCount_); ++r) {
        for (std::size_t c = 0; c < kept; ++c) {
            cells[r * newCols + c] = std::move(cells_[r * oldCols + c]);
        }
    }
    cells_ = std::move(cells);
    colCount_ = count;
    if (selection_.Left > count - 1) {
        selection_.Left = selection_.Right = count - 1;
    }
}

void Worksheet::setRowCount(std::int32_t count) {
    if (count < 2) {
        throw std::invalid_argument("worksheet row count below 2: " + std::to_string(count));
    }
    if (count == rowCount_) {
        return;
    }
    cells_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(colCount_));
    rowCount_ = count;
    if (selection_.Top > count - 1) {
        selection_.Top = selection_.Bottom = count - 1;
    }
}

std::size_t Worksheet::index(std::int32_t col, std::int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
        throw std::out_of_range("no cell (" + std::to_string(col) + "," + std::to_string(row) +
                                ") in a worksheet of " + std::to_string(colCount_) + " x " +
                                std::to_string(rowCount_));
    }
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) +
           static_cast<std::size_t>(col);
}

const std::string &Worksheet::Cells(std::int32_t col, std::int32_t row) const {
    return cells_[index(col, row)];
}

void Worksheet::setCell(std::int32_t col, std::int32_t row, std::string text) {
    cells_[index(col, row)] = std::move(text);
}

std::string &Worksheet::cell(std::int32_t col, std::int32_t row) { return cells_[index(col, row)]; }

void Worksheet::setSelection(std::int32_t col, std::int32_t row) {
    if (col < 1 || col >= colCount_ || row < 1 || row >= rowCount_) {
        throw std::out_of_range("the current cell cannot be (" + std::to_string(col) + "," +
                                std::to_string(row) + ")");
    }
    selection_ = GridRect{col, row, col, row};
}

} // namespace rmanova
