/*
 * Stores a table's cells as small references into either the file's bytes or an arena of copied
 * text, and turns places and failures into messages. A reader sets the source, adds cells and ends
 * each row; afterwards rows are looked up by index, and their file numbers are rebuilt from the
 * recorded jumps. Text stays in the file's encoding until a message or preview asks for UTF-8.
 */
#include "data_file/cell_grid.h"

#include "data_file/data_file_words.h"
#include "platform/file_error.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "text/text_file.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace rmanova {

// The limit is capped at the 32-bit maximum because row starts are stored as 32-bit cell indexes.
CellGrid::CellGrid(std::string path, TextEncoding encoding, std::string sheet, std::size_t maxCells)
    : path_(std::move(path)), encoding_(encoding), sheet_(std::move(sheet)),
      maxCells_(std::min<std::size_t>(maxCells, std::numeric_limits<std::uint32_t>::max())) {}

std::string CellGrid::utf8Text(std::string_view bytes) const {
    return encoding_ == TextEncoding::ShiftJis ? shiftJisToUtf8(bytes) : std::string(bytes);
}

// Finds the last step at or before the row and counts on from it. Rows numbered 1, 2, 5, 6 keep
// the steps {0, 1} and {2, 5}, so row 3 gives 5 + (3 - 2) = 6. Needs `r` to be an ended row.
std::uint32_t CellGrid::rowNumber(std::size_t r) const {
    const auto step =
        std::upper_bound(numberSteps_.begin(), numberSteps_.end(), r,
                         [](std::size_t row, const NumberStep &s) { return row < s.row; });
    // The first row always starts a step.
    return std::prev(step)->number + static_cast<std::uint32_t>(r - std::prev(step)->row);
}

void CellGrid::setSource(FileBytes bytes) {
    // Moved in first, so that the view is taken of the bytes the grid now owns.
    ownedSource_ = std::move(bytes);
    source_ = ownedSource_.view();
}

GridCell CellGrid::arenaCell(std::string_view text, CellKind kind) {
    // Checked before appending: a larger offset would wrap in its 32 bits and point at other text.
    if (arena_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
        failFile(data_file_words::kTooMuchText);
    }
    GridCell cell;
    cell.offset = static_cast<std::uint32_t>(arena_.size());
    cell.size = static_cast<std::uint32_t>(text.size());
    cell.kind = static_cast<std::uint32_t>(kind);
    cell.inArena = 1;
    arena_.append(text);
    return cell;
}

std::uint32_t CellGrid::appendArena(std::string_view texts) {
    if (arena_.size() + texts.size() > std::numeric_limits<std::uint32_t>::max()) {
        failFile(data_file_words::kTooMuchText);
    }
    // The size before appending is the shift for the reader's cells: with 100 bytes already here,
    // its offset 20 becomes 120.
    const auto offset = static_cast<std::uint32_t>(arena_.size());
    arena_.append(texts);
    return offset;
}

Message CellGrid::place(std::uint32_t rowNumber, std::size_t column) const {
    if (!sheet_.empty()) {
        return fillIn(data_file_words::kSheetCell, {quotedForMessage(sheet_), columnLetters(column),
                                                    integerField(std::int64_t{rowNumber})});
    }
    return fillIn(data_file_words::kLineColumn, {integerField(std::int64_t{rowNumber}),
                                                 integerField(static_cast<std::int64_t>(column))});
}

void CellGrid::fail(std::uint32_t rowNumber, std::size_t column, const Message &reason) const {
    throw DataFileError(
        fileErrorMessage(path_, file_words::kCannotRead,
                         fillIn(data_file_words::kAtPlace, {place(rowNumber, column), reason})),
        rowNumber, column);
}

void CellGrid::failFile(const Message &reason) const {
    throw DataFileError(fileErrorMessage(path_, file_words::kCannotRead, reason));
}

void CellGrid::tooManyCells() const {
    failFile(fillIn(data_file_words::kTooManyCells,
                    {integerField(static_cast<std::int64_t>(maxCells_))}));
}

std::string columnLetters(std::size_t column) {
    std::string letters;
    // Letters have no zero digit, hence the minus 1 in both steps: 52 gives Z, then 51 / 26 = 1
    // gives A, so "AZ". Column 0 gives an empty text.
    for (; column > 0; column = (column - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return letters;
}

std::string quotedForMessage(std::string_view utf8, std::size_t maxChars) {
    std::size_t chars = 0;
    // The cut waits for a character beyond the limit, so a text of exactly `maxChars` characters
    // comes back whole, without "…".
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Counts lead bytes only, so a cut never splits a character.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == maxChars) {
            return std::string(utf8.substr(0, i)) + "…";
        }
    }
    return std::string(utf8);
}

} // namespace rmanova
