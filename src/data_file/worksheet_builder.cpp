/*
 * Turns cells of a CellGrid into the labels and value texts of a Worksheet, and refuses what
 * cannot go there with a message that names the row and column. The constructor checks the size,
 * makes the cells and writes the captions above the subjects; labels and values are set after
 * that, and finish() moves the sheet out, so it comes last. worksheetText serves the filling
 * templates of the header and may run in two threads at once, each with its own ValueReader, so it
 * changes no member. The reason functions at the end word the refusals for the builder and for
 * valueOfCell alike.
 */
#include "data_file/worksheet_builder.h"

#include "data_file/data_file_words.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "worksheet/captions.h"
#include "worksheet_file/worksheet_file.h"

#include <cstdio>

namespace rmanova {
namespace {

// "U+2460 (①)"
std::string describeCharacter(char32_t c) {
    // Room for "U+", up to 8 hexadecimal digits of a 32-bit value and the final zero: 11
    // characters at most.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string utf8;
    if (c < 0x80) {
        utf8 = static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        // U+2460 gives E2 91 A0: its top 4 bits (2), the middle 6 (0x11) and the low 6 (0x20),
        // each under its marker bits.
        utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        utf8 = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return std::string(code) + " (" + utf8 + ")";
}

} // namespace

void checkWorksheetSize(const CellGrid &grid, std::int64_t conditions, std::int64_t subjects) {
    // Conditions are checked first, so a grid with neither conditions nor subjects is refused for
    // its missing condition column.
    if (conditions < 1) {
        grid.failFile(data_file_words::kNoConditionColumn);
    }
    if (subjects < 1) {
        grid.failFile(data_file_words::kNoDataRows);
    }
    // Both below 2^32 (each is a count of cells in a grid of at most kMaxWorksheetCells): the
    // product fits in 64 bits.
    const std::int64_t cols = conditions + 1;
    // One row of condition captions and one of labels stand above the subjects, as one column of
    // captions stands before the conditions: 3 conditions by 10 subjects make 4 * 12 = 48 cells.
    const std::int64_t rows = subjects + 2;
    if (cols * rows > kMaxWorksheetCells) {
        grid.failFile(fillIn(data_file_words::kWorksheetTooLarge,
                             {integerField(conditions), integerField(subjects),
                              integerField(cols * rows), integerField(kMaxWorksheetCells)}));
    }
}

WorksheetBuilder::WorksheetBuilder(const CellGrid &grid, char sheetSeparator, bool decimalComma,
                                   std::int32_t conditions, std::int32_t subjects)
    : grid_(grid), sheetSeparator_(sheetSeparator), decimalComma_(decimalComma) {
    // Must come before the sheet grows: a refused size then costs no memory, and both dimensions
    // below are bounded by kMaxWorksheetCells.
    checkWorksheetSize(grid, conditions, subjects);
    sheet_.setColCount(conditions + 1);
    sheet_.growRowsInSlices(subjects + 2, [&grid] {
        if (grid.progress() != nullptr) {
            grid.progress()->ask(); // making the cells of 10^8 takes a second
        }
    });
    // Row 1 holds the labels, so subject s lies in row s + 1. The rest of column 0 is left to
    // fillRows.
    sheet_.setCell(0, 1, kLabelRowCaption);
    for (std::int32_t c = 1; c <= conditions; ++c) {
        sheet_.setCell(c, 0, conditionCaption(c));
    }
}

void WorksheetBuilder::setLabel(std::int32_t condition, GridCell cell, std::uint32_t rowNumber,
                                std::size_t column) {
    // labelText throws before setCell is reached, so a refused label leaves the cell as it was.
    sheet_.setCell(condition, 1, labelText(cell, rowNumber, column));
}

std::string WorksheetBuilder::labelText(GridCell cell, std::uint32_t rowNumber,
                                        std::size_t column) const {
    // This is the one kind refused here. A date, a boolean or an error is taken by its text, since
    // a label need not be a number.
    if (cell.cellKind() == CellKind::NoCachedValue) {
        grid_.fail(rowNumber, column, data_file_words::kNoCachedValue);
    }
    const std::string_view text = grid_.text(cell);
    std::string shiftJis;
    if (grid_.encoding() == TextEncoding::ShiftJis) {
        shiftJis = text;
    } else {
        ShiftJisEncoding encoded = utf8ToShiftJis(text);
        if (!encoded.ok()) {
            grid_.fail(rowNumber, column,
                       fillIn(data_file_words::kLabelNotShiftJis,
                              {describeCharacter(*encoded.unencodable)}));
        }
        shiftJis = std::move(encoded.bytes);
    }
    // The worksheet file keeps a label on one line and stops a line at Ctrl-Z.
    if (shiftJis.find_first_of("\r\n\x1A") != std::string::npos) {
        grid_.fail(rowNumber, column, data_file_words::kLabelLineBreak);
    }
    return shiftJis;
}

std::string_view WorksheetBuilder::worksheetText(ValueReader &values,
                                                 const ValueSource &source) const {
    const GridCell cell = source.cell;
    const bool text = source.kind == ValueSource::Kind::Text;
    if (text || cell.cellKind() == CellKind::Text || cell.cellKind() == CellKind::Number) {
        const ValueReader::Result result =
            values.worksheetText(text ? source.text : grid_.text(cell));
        // A blank passes here too, as its status is not NotANumber. fillRows puts the returned
        // view into the sheet before it converts the next value.
        if (result.status != ValueReader::Status::NotANumber) {
            return result.text;
        }
    }
    const std::uint32_t rowNumber = source.rowNumber != 0 ? source.rowNumber
                                    : source.rowOf != nullptr
                                        ? source.rowOf(source.rowContext, source.rowKey)
                                        : grid_.rowNumber(source.row);
    grid_.fail(rowNumber, source.column,
               text ? notANumberReason(grid_, source.text) : notAValueReason(grid_, cell, values));
}

// Gives the number itself where worksheetText gives its text. A date, boolean or error cell goes
// straight to the refusal, without a try at reading its text; fail throws, so no return follows
// it.
long double valueOfCell(const CellGrid &grid, const ValueReader &values, GridCell cell,
                        std::uint32_t rowNumber, std::size_t column) {
    if (cell.cellKind() == CellKind::Text || cell.cellKind() == CellKind::Number) {
        if (const std::optional<long double> read = values.number(grid.text(cell))) {
            return *read;
        }
    }
    grid.fail(rowNumber, column, notAValueReason(grid, cell, values));
}

Message notANumberReason(const CellGrid &grid, std::string_view text) {
    // The grid's bytes may be Shift-JIS, so they are turned into UTF-8 before they enter the
    // message.
    return fillIn(data_file_words::kNotANumber, {quotedForMessage(grid.utf8Text(text))});
}

Message notAValueReason(const CellGrid &grid, GridCell cell, const ValueReader &values) {
    switch (cell.cellKind()) {
    case CellKind::Text:
    case CellKind::Number:
        // The empty message means "no objection", and a blank counts as usable here just as a
        // number does.
        if (isBlank(grid.text(cell)) || values.number(grid.text(cell))) {
            return {};
        }
        return notANumberReason(grid, grid.text(cell));
    case CellKind::Date:
        return fillIn(data_file_words::kDateValue, {grid.text(cell)});
    case CellKind::Boolean:
        return fillIn(data_file_words::kBooleanValue, {grid.text(cell)});
    case CellKind::Error:
        return fillIn(data_file_words::kErrorValue, {quotedForMessage(grid.utf8Text(cell))});
    case CellKind::NoCachedValue:
        return data_file_words::kNoCachedValue;
    }
    // The switch has no default, so a kind it does not name ends here with the general reason.
    return data_file_words::kNotAValue;
}

} // namespace rmanova
