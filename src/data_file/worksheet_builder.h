// Writing the labels and values a layout found into a new worksheet, converted and checked.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/value_text.h"
#include "worksheet/worksheet.h"

#include <cstdint>
#include <string>

namespace rmanova {

/// Throws DataFileError naming the grid's file when `conditions` x `subjects` is no worksheet:
/// no condition, no subject ("a header only"), or more than kMaxWorksheetCells cells with the
/// captions. Call it before allocating anything of the worksheet's size.
void checkWorksheetSize(const CellGrid &grid, std::int64_t conditions, std::int64_t subjects);

class WorksheetBuilder {
public:
    /// A worksheet of `conditions` x `subjects` with its captions, after checkWorksheetSize.
    WorksheetBuilder(const CellGrid &grid, char sheetSeparator, bool decimalComma,
                     std::int32_t conditions, std::int32_t subjects);

    /// The label of condition `condition` (from 1) from the grid's cell at (`rowNumber`,
    /// `column`): converted to Shift-JIS; refused for a character with no Shift-JIS form, a
    /// line break, Ctrl-Z, or a formula without a cached value.
    void setLabel(std::int32_t condition, GridCell cell, std::uint32_t rowNumber,
                  std::size_t column);
    /// The value of `subject` (from 1) under `condition` from the grid's cell: its worksheet
    /// text (value_text.h); anything but a number or a blank is refused.
    void setValue(std::int32_t condition, std::int32_t subject, GridCell cell,
                  std::uint32_t rowNumber, std::size_t column) {
        if (cell.cellKind() == CellKind::Text || cell.cellKind() == CellKind::Number) {
            const ValueReader::Result result = values_.worksheetText(grid_.text(cell));
            if (result.status != ValueReader::Status::NotANumber) {
                sheet_.setCell(condition, subject + 1, result.text);
                return;
            }
        }
        refuseValue(cell, rowNumber, column);
    }
    /// A computed value (a mean of trials), as its shortest text.
    void setNumber(std::int32_t condition, std::int32_t subject, long double value);

    /// Why the grid's cell is no value; throws DataFileError naming it. Blank and numeric
    /// texts are values.
    [[noreturn]] void refuseValue(GridCell cell, std::uint32_t rowNumber, std::size_t column) const;

    ValueReader &values() { return values_; }
    Worksheet finish() { return std::move(sheet_); }

private:
    const CellGrid &grid_;
    ValueReader values_;
    Worksheet sheet_;
};

/// The reason a grid's cell cannot be a value, or an empty text when it can (a number in the
/// reader's reading, or blank).
std::string notAValueReason(const CellGrid &grid, GridCell cell, const ValueReader &values);

} // namespace rmanova
