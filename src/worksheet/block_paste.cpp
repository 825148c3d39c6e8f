/*
 * Grows the worksheet to hold a clipboard block and writes the block, recording beforehand what it
 * takes to reverse both. pasteBlock() works out the final size, checks it against the limit, saves
 * the cells about to be overwritten, then adds columns, adds rows and writes the texts. The
 * PasteUndo it returns goes to unpasteBlock() with the same left and top.
 */
#include "worksheet/block_paste.h"

#include "worksheet/captions.h"

#include <algorithm>
#include <vector>

namespace rmanova {
namespace {

const std::string kBlank = " ";

} // namespace

PasteUndo pasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, std::string_view block,
                     std::int64_t maxCells) {
    PasteUndo undo;
    undo.colCount = sheet.ColCount();
    undo.rowCount = sheet.RowCount();
    undo.selection = sheet.Selection();
    const TableShape shape = clipboardTableShape(block);
    const auto width = static_cast<std::int64_t>(shape.width);
    const auto height = static_cast<std::int64_t>(shape.lines);
    if (width == 0) {
        return undo;
    }
    // One past the last column needed, in 64 bits so that neither sum nor product wraps at 32: 5
    // columns and a block 3 wide at left 4 give 7.
    const std::int64_t cols = std::max<std::int64_t>(undo.colCount, left + width);
    const std::int64_t rows = std::max<std::int64_t>(undo.rowCount, top + height);
    if (cols * rows > maxCells) {
        // %1 conditions, %2 subjects, %3 their cells, %4 the limit
        static constexpr Word kTooLarge{
            "貼り付けると表が %1 条件 × %2 人 (%3 セル) になり、上限の %4 "
            "セルを超えるため、貼り付け"
            "ませんでした",
            "Not pasted: the table would be %1 {1|condition|conditions} × %2 {2|subject|subjects} "
            "(%3 cells), more than the limit of %4 cells"};
        // The limit counts caption cells too, the message's conditions and subjects do not: 7
        // columns by 12 rows are 84 cells, 6 conditions and 10 subjects.
        throw PasteTooLarge(
            fillIn(kTooLarge, {std::to_string(cols - 1), std::to_string(rows - 2),
                               std::to_string(cols * rows), std::to_string(maxCells)}));
    }

    const auto newCols = static_cast<std::int32_t>(cols);
    const auto newRows = static_cast<std::int32_t>(rows);
    // Must come before any growth or write. Only cells that already exist are saved: with 5
    // columns, left 4 and width 3, one column. left and top may be at most the old counts, or the
    // sizes turn negative.
    undo.replaced = sheet.cellBlock(
        left, top, static_cast<std::int32_t>(std::min<std::int64_t>(width, undo.colCount - left)),
        static_cast<std::int32_t>(std::min<std::int64_t>(height, undo.rowCount - top)));
    if (newCols > undo.colCount) {
        for (std::int32_t c = 1; c < undo.colCount; ++c) {
            undo.conditionCaptions.emplace_back(sheet.Cells(c, 0));
        }
        sheet.setColCount(newCols);
        for (std::int32_t c = 1; c < newCols; ++c) {
            sheet.setCell(c, 0, conditionCaption(c));
        }
        // Old rows only; the new rows, added below, get their blanks across the full new width
        // later.
        for (std::int32_t r = 1; r < undo.rowCount; ++r) {
            for (std::int32_t c = undo.colCount; c < newCols; ++c) {
                sheet.setCell(c, r, kBlank);
            }
        }
    }
    // A new row gets " " in every cell the block leaves free; the next one to fill is kept
    // per new row, so that no cell is written twice.
    std::vector<std::int32_t> nextFree;
    if (newRows > undo.rowCount) {
        sheet.setRowCount(newRows);
        nextFree.assign(static_cast<std::size_t>(newRows - undo.rowCount), 1);
        for (std::int32_t r = undo.rowCount; r < newRows; ++r) {
            sheet.setCell(0, r, subjectCaption(r));
        }
    }
    auto blanksUpTo = [&](std::int32_t r, std::int32_t end) {
        std::int32_t &next = nextFree[static_cast<std::size_t>(r - undo.rowCount)];
        for (; next < end; ++next) {
            sheet.setCell(next, r, kBlank);
        }
    };
    // Relies on a line's fields coming left to right. In a new row of 7 columns, two fields at
    // left 3 first blank columns 1 and 2, then fill 3 and 4; the last loop blanks 5 and 6.
    forEachClipboardField(block, [&](std::size_t line, std::size_t column, std::string_view text) {
        const auto r = static_cast<std::int32_t>(top + static_cast<std::int64_t>(line));
        const auto c = static_cast<std::int32_t>(left + static_cast<std::int64_t>(column));
        if (r >= undo.rowCount) {
            blanksUpTo(r, c);
            nextFree[static_cast<std::size_t>(r - undo.rowCount)] = c + 1;
        }
        sheet.setCell(c, r, text);
    });
    for (std::int32_t r = undo.rowCount; r < newRows; ++r) {
        blanksUpTo(r, newCols);
    }
    return undo;
}

void unpasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, const PasteUndo &undo) {
    // Shrinking first drops the added rows and columns with their texts, so only cells inside the
    // old edges remain to be put back.
    sheet.setRowCount(undo.rowCount);
    sheet.setColCount(undo.colCount);
    sheet.setCellBlock(left, top, undo.replaced);
    // Empty means the paste added no columns and so renumbered no captions.
    if (!undo.conditionCaptions.empty()) {
        for (std::int32_t c = 1; c < undo.colCount; ++c) {
            sheet.setCell(c, 0, undo.conditionCaptions[static_cast<std::size_t>(c - 1)]);
        }
    }
    sheet.setSelection(undo.selection.Left, undo.selection.Top);
}

} // namespace rmanova
