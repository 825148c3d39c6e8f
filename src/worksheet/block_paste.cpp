#include "worksheet/block_paste.h"

#include "worksheet/captions.h"

#include <algorithm>

namespace rmanova {
namespace {

const std::string kBlank = " ";

std::size_t widestLine(const TextTable &block) {
    std::size_t width = 0;
    for (const auto &line : block) {
        width = std::max(width, line.size());
    }
    return width;
}

} // namespace

PasteUndo pasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, const TextTable &block,
                     std::int64_t maxCells) {
    PasteUndo undo;
    undo.colCount = sheet.ColCount();
    undo.rowCount = sheet.RowCount();
    undo.selection = sheet.Selection();
    const auto width = static_cast<std::int64_t>(widestLine(block));
    const auto height = static_cast<std::int64_t>(block.size());
    if (width == 0) {
        return undo;
    }
    const std::int64_t cols = std::max<std::int64_t>(undo.colCount, left + width);
    const std::int64_t rows = std::max<std::int64_t>(undo.rowCount, top + height);
    if (cols * rows > maxCells) {
        throw PasteTooLarge("貼り付けると表が " + std::to_string(cols - 1) + " 条件 × " +
                            std::to_string(rows - 2) + " 人 (" + std::to_string(cols * rows) +
                            " セル) になり、上限の " + std::to_string(maxCells) +
                            " セルを超えるため、貼り付けませんでした");
    }

    // Everything the block overwrites inside the old edges, before anything changes.
    undo.replaced.reserve(block.size());
    for (std::int64_t i = 0; i < height && top + i < undo.rowCount; ++i) {
        const auto &line = block[static_cast<std::size_t>(i)];
        auto &kept = undo.replaced.emplace_back();
        const auto r = static_cast<std::int32_t>(top + i);
        for (std::int64_t j = 0;
             j < static_cast<std::int64_t>(line.size()) && left + j < undo.colCount; ++j) {
            kept.push_back(sheet.Cells(static_cast<std::int32_t>(left + j), r));
        }
    }
    if (cols > undo.colCount) {
        for (std::int32_t c = 1; c < undo.colCount; ++c) {
            undo.conditionCaptions.push_back(sheet.Cells(c, 0));
        }
    }

    const auto newCols = static_cast<std::int32_t>(cols);
    const auto newRows = static_cast<std::int32_t>(rows);
    if (newCols > undo.colCount) {
        sheet.setColCount(newCols);
        for (std::int32_t c = 1; c < newCols; ++c) {
            sheet.setCell(c, 0, conditionCaption(c));
        }
        for (std::int32_t r = 1; r < undo.rowCount; ++r) {
            for (std::int32_t c = undo.colCount; c < newCols; ++c) {
                sheet.setCell(c, r, kBlank);
            }
        }
    }
    if (newRows > undo.rowCount) {
        sheet.setRowCount(newRows);
        for (std::int32_t r = undo.rowCount; r < newRows; ++r) {
            sheet.setCell(0, r, subjectCaption(r));
            for (std::int32_t c = 1; c < newCols; ++c) {
                sheet.setCell(c, r, kBlank);
            }
        }
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        const auto r = static_cast<std::int32_t>(top + static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < block[i].size(); ++j) {
            sheet.setCell(static_cast<std::int32_t>(left + static_cast<std::int64_t>(j)), r,
                          block[i][j]);
        }
    }
    return undo;
}

void unpasteBlock(Worksheet &sheet, std::int32_t left, std::int32_t top, const PasteUndo &undo) {
    sheet.setRowCount(undo.rowCount);
    sheet.setColCount(undo.colCount);
    for (std::size_t i = 0; i < undo.replaced.size(); ++i) {
        const auto r = static_cast<std::int32_t>(top + static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < undo.replaced[i].size(); ++j) {
            sheet.setCell(static_cast<std::int32_t>(left + static_cast<std::int64_t>(j)), r,
                          undo.replaced[i][j]);
        }
    }
    if (!undo.conditionCaptions.empty()) {
        for (std::int32_t c = 1; c < undo.colCount; ++c) {
            sheet.setCell(c, 0, undo.conditionCaptions[static_cast<std::size_t>(c - 1)]);
        }
    }
    sheet.setSelection(undo.selection.Left, undo.selection.Top);
}

} // namespace rmanova
