// Pasting a block of cell texts into the worksheet, and taking the paste back.
//
// The block's top-left lands on (left, top); block line i goes to row top + i, field j to
// column left + j. Where the block reaches past the worksheet's last row or column the
// worksheet grows first, the way the add commands grow it: a new subject gets its caption
// ("r-1番目") and " " in every cell, a new condition " " in every cell, and the condition
// captions are renumbered 1, 2, 3, ... in ASCII digits. Then the block's texts are written;
// a short line leaves the cells right of it as they were.
#pragma once

#include "language/bilingual.h"
#include "worksheet/clipboard_table.h"
#include "worksheet/worksheet.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// What a paste replaced, enough to restore the worksheet exactly.
struct PasteUndo {
    std::int32_t colCount = 0;
    std::int32_t rowCount = 0;
    GridRect selection;
    /// The condition captions Cells(1..colCount-1, 0) before, kept only when columns were added
    /// (the paste renumbers them).
    std::vector<std::string> conditionCaptions;
    /// The cells of the block's rectangle cut to the old edges, as they were (16 bytes a
    /// cell: a copy of a million short texts is one allocation).
    CellStore replaced{0, 0};
};

/// A paste that would make the worksheet larger than allowed.
class PasteTooLarge : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

/// Writes the table in clipboard text `block` (clipboard_table.h; in the worksheet's bytes)
/// with its top-left at (left, top), growing the worksheet as needed. A worksheet of more than
/// `maxCells` cells (ColCount x RowCount) afterwards is refused with PasteTooLarge before
/// anything changes. Linear in the block's and the worksheet's size, with no copy of the
/// block's cells on the way.
PasteUndo pasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, std::string_view block,
                     std::int64_t maxCells);

/// Puts back what pasteBlock(sheet, left, top, ...) replaced; the worksheet must be as
/// that paste left it.
void unpasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, const PasteUndo &undo);

} // namespace rmanova
