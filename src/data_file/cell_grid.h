// The table a data file holds, before any layout: rows of cells, each a text and its kind.
//
//   cell (8 bytes)   offset (32 bits)   where the text starts: in the file's bytes, or in the
//                                       grid's own arena (texts unquoted or decoded)
//                    size (28 bits)     its length in bytes (kMaxCellBytes at most)
//                    kind (3 bits)      CellKind
//                    arena (1 bit)      which of the two the offset is in
//
// A CSV's cells are mostly views of the file's bytes, so reading one costs 8 bytes a cell. Rows
// hold their cells from the first column on, without gaps; a spreadsheet row ends at its last
// cell that is not empty. Each row keeps its number in the file (its first line in a text
// file, its row in a sheet) for messages, stored only where it is not the one before plus 1.
#pragma once

#include "data_file/data_file.h"
#include "platform/large_block_allocator.h"
#include "platform/progress.h"
#include "platform/read_whole_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

enum class CellKind : std::uint8_t {
    Text,          ///< a text (a CSV field, a spreadsheet string); empty when size is 0
    Number,        ///< a spreadsheet number; the text is the value as the file writes it
    Date,          ///< a date or time; the text is ISO 8601 ("2024-01-15", "2024-01-15 13:30:00")
    Boolean,       ///< "TRUE" or "FALSE"
    Error,         ///< a formula's error ("#DIV/0!")
    NoCachedValue, ///< a formula whose result the file does not hold
};

struct GridCell {
    std::uint32_t offset = 0;
    std::uint32_t size : 28 = 0;
    std::uint32_t kind : 3 = 0;
    std::uint32_t inArena : 1 = 0;

    CellKind cellKind() const { return static_cast<CellKind>(kind); }
    /// Empty: a text of no bytes (an empty field, a cell the sheet does not have).
    bool empty() const { return size == 0 && cellKind() == CellKind::Text; }
};
static_assert(sizeof(GridCell) == 8);

class CellGrid {
public:
    /// The longest text of one cell: 256 MiB.
    static constexpr std::size_t kMaxCellBytes = (std::size_t{1} << 28) - 1;

    /// An empty grid of texts in `encoding` (Utf8 or ShiftJis) read from `path`; `sheet` names
    /// the sheet of a spreadsheet (empty for a text file). `maxCells` (below 2^32) bounds the
    /// cells it holds.
    CellGrid(std::string path, TextEncoding encoding, std::string sheet, std::size_t maxCells);

    std::size_t rowCount() const { return rowStarts_.size() - 1; }
    std::span<const GridCell> row(std::size_t r) const {
        return {cells_.data() + rowStarts_[r], cells_.data() + rowStarts_[r + 1]};
    }
    /// The row's number in the file, from 1.
    std::uint32_t rowNumber(std::size_t r) const;
    std::string_view text(GridCell cell) const {
        return {(cell.inArena ? arena_.data() : source_.data()) + cell.offset, cell.size};
    }
    TextEncoding encoding() const { return encoding_; }
    const std::string &path() const { return path_; }
    std::size_t cellCount() const { return cells_.size(); }
    /// Whether each row holds every field the file writes for it (a text file), so that its
    /// count can be checked; a spreadsheet's rows end at their last cell that is not empty.
    bool countsFields() const { return countsFields_; }
    /// Whether a value may be written with a decimal comma (a text file whose delimiter is not
    /// a comma).
    bool decimalComma() const { return decimalComma_; }
    /// The progress of the import the grid is read for (import_progress.h), or nullptr: every
    /// step after the reading (the layout, the worksheet) tells it and stops when it says so.
    SharedProgress *progress() const { return progress_; }

    /// The text of a cell in UTF-8, for messages and previews.
    std::string utf8Text(GridCell cell) const { return utf8Text(text(cell)); }
    /// Text in the grid's encoding in UTF-8.
    std::string utf8Text(std::string_view bytes) const;

    // Building, by the readers.

    /// The bytes the source cells are views of; `bytes` stays owned by the grid.
    void setSource(FileBytes bytes);
    /// The bytes the source cells are views of, owned by the caller for the grid's life.
    void setSourceView(std::string_view bytes) { source_ = bytes; }
    GridCell sourceCell(std::size_t offset, std::size_t size,
                        CellKind kind = CellKind::Text) const {
        // A source is at most kMaxWorksheetFileBytes, so its offsets fit in 32 bits.
        GridCell cell;
        cell.offset = static_cast<std::uint32_t>(offset);
        cell.size = static_cast<std::uint32_t>(size);
        cell.kind = static_cast<std::uint32_t>(kind);
        return cell;
    }
    /// Copies `text` into the grid's arena.
    GridCell arenaCell(std::string_view text, CellKind kind = CellKind::Text);
    /// Appends a reader's own arena to the grid's; the cells made in it move by the offset
    /// returned.
    std::uint32_t appendArena(std::string_view texts);
    /// Appends a cell to the current row; throws DataFileError once the grid is full.
    void add(GridCell cell) {
        if (cells_.size() == maxCells_) {
            tooManyCells();
        }
        cells_.push_back(cell);
    }
    /// Ends the current row, giving its number in the file.
    void endRow(std::uint32_t rowNumber) {
        if (rowNumber != lastRowNumber_ + 1 || rowStarts_.size() == 1) {
            numberSteps_.push_back({static_cast<std::uint32_t>(rowStarts_.size() - 1), rowNumber});
        }
        lastRowNumber_ = rowNumber;
        rowStarts_.push_back(static_cast<std::uint32_t>(cells_.size()));
    }
    void setCountsFields(bool counts) { countsFields_ = counts; }
    void setDecimalComma(bool allowed) { decimalComma_ = allowed; }
    void setProgress(SharedProgress *progress) { progress_ = progress; }
    /// Room for about `cells` cells in `rows` rows, so that reading need not move them.
    void reserve(std::size_t cells, std::size_t rows) {
        cells_.reserve(std::min(cells, maxCells_));
        rowStarts_.reserve(std::min(rows, maxCells_) + 1);
    }

    /// Where a cell is, for a message: "3 行目 2 列目" ("line 3, column 2") in a text file,
    /// "シート "S" の B3" ("sheet "S", cell B3") in a sheet; `column` from 1.
    Message place(std::uint32_t rowNumber, std::size_t column) const;
    /// Throws DataFileError naming the file, the place and `reason` (data_file_words.h).
    [[noreturn]] void fail(std::uint32_t rowNumber, std::size_t column,
                           const Message &reason) const;
    /// Throws DataFileError naming the file and `reason` alone.
    [[noreturn]] void failFile(const Message &reason) const;
    /// Throws the DataFileError for more cells than the grid may hold.
    [[noreturn]] void tooManyCells() const;

private:
    std::string path_;
    TextEncoding encoding_;
    std::string sheet_;
    std::size_t maxCells_;
    bool countsFields_ = false;
    bool decimalComma_ = false;
    SharedProgress *progress_ = nullptr;
    FileBytes ownedSource_;
    std::string_view source_;
    std::string arena_;
    // Mapped in large blocks: a CSV of 10^7 fields fills 80 MB of cells.
    std::vector<GridCell, LargeBlockAllocator<GridCell>> cells_;
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> rowStarts_{0}; // < 2^32 cells
    // The rows' numbers, kept only where one is not the one before plus 1 (after a blank line,
    // a line break inside quotes, an empty row of a sheet): {row, its number}.
    struct NumberStep {
        std::uint32_t row;
        std::uint32_t number;
    };
    std::vector<NumberStep> numberSteps_;
    std::uint32_t lastRowNumber_ = 0;
};

/// Spreadsheet column letters: 1 -> "A", 27 -> "AA".
std::string columnLetters(std::size_t column);

/// A text for a message: UTF-8, at most `maxChars` characters, cut with "…".
std::string quotedForMessage(std::string_view utf8, std::size_t maxChars = 40);

} // namespace rmanova
