// Feeds arbitrary clipboard text to the parsing that paste does (clipboard_table, block_paste).
//   byte 0: the paste's left column (1..3);  byte 1: its top row (1..4);  the rest: the text,
//   in the worksheet's bytes.
// Beyond not crashing, leaking or hitting undefined behaviour, it checks that:
//   - the table's shape (clipboardTableShape) is the shape of its parsed lines, and
//     forEachClipboardField hands over the parsed fields in order;
//   - a paste writes every field at its place, fills the rest of new rows and columns with " ",
//     numbers the captions, and unpasteBlock puts the worksheet back exactly; a paste too large
//     is refused with the worksheet untouched; pasting again from the same start does the same;
//   - the worksheet as clipboard text parses back to its labels and data.
#include "worksheet/block_paste.h"
#include "worksheet/captions.h"
#include "worksheet/clipboard_table.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace rmanova;

// Pastes that would make more cells than this are refused, which keeps each run short and
// checks the refusal too.
constexpr std::int64_t kMaxCells = 1 << 14;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every cell, captions included, with the counts and the current cell.
struct Snapshot {
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    GridRect selection;
    std::vector<std::string> cells;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const Worksheet &sheet) {
    Snapshot s{sheet.ColCount(), sheet.RowCount(), sheet.Selection(), {}};
    for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
            s.cells.emplace_back(sheet.Cells(c, r));
        }
    }
    return s;
}

// A worksheet of 3 conditions and 3 subjects with texts short and long (the cell store keeps
// texts of more than 15 bytes apart), and unnumbered captions the paste must renumber.
Worksheet startingSheet(std::int32_t left, std::int32_t top) {
    Worksheet sheet;
    sheet.Initialise();
    sheet.setColCount(4);
    sheet.setRowCount(5);
    for (std::int32_t r = 1; r < 5; ++r) {
        for (std::int32_t c = 1; c < 4; ++c) {
            sheet.setCell(c, r,
                          r == 3 ? "a text longer than fifteen bytes" : std::to_string(c * r));
        }
        sheet.setCell(0, r, r == 1 ? std::string(kLabelRowCaption) : subjectCaption(r));
    }
    sheet.setCell(2, 0, "renamed");
    sheet.setSelection(left, top);
    return sheet;
}

void checkParsing(std::string_view text, const TextTable &table) {
    const TableShape shape = clipboardTableShape(text);
    check(shape.lines == table.size());
    std::size_t width = 0;
    for (const auto &line : table) {
        check(!line.empty());
        width = std::max(width, line.size());
    }
    check(shape.width == width);
    std::size_t line = 0;
    std::size_t column = 0;
    bool first = true;
    forEachClipboardField(text, [&](std::size_t l, std::size_t c, std::string_view field) {
        // fields come line by line, each line's from its first
        check(first ? l == 0 && c == 0
                    : (l == line && c == column + 1) || (l == line + 1 && c == 0));
        first = false;
        line = l;
        column = c;
        check(field == table[l][c]);
    });
}

void checkPaste(Worksheet &sheet, std::int32_t left, std::int32_t top, std::string_view text,
                const TextTable &table) {
    const Snapshot before = snapshot(sheet);
    PasteUndo undo;
    try {
        undo = pasteBlock(sheet, left, top, text, kMaxCells);
    } catch (const PasteTooLarge &) {
        check(snapshot(sheet) == before);
        return;
    }
    check(std::int64_t{sheet.ColCount()} * sheet.RowCount() <= kMaxCells);
    for (std::size_t l = 0; l < table.size(); ++l) {
        for (std::size_t c = 0; c < table[l].size(); ++c) {
            check(sheet.Cells(left + static_cast<std::int32_t>(c),
                              top + static_cast<std::int32_t>(l)) == table[l][c]);
        }
    }
    // Cells of new rows and columns that the block leaves free hold one space.
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            const bool isNew = r >= before.rows || c >= before.cols;
            const auto l = static_cast<std::size_t>(r - top);
            const auto f = static_cast<std::size_t>(c - left);
            const bool inBlock = r >= top && c >= left && l < table.size() && f < table[l].size();
            if (isNew && !inBlock) {
                check(sheet.Cells(c, r) == " ");
            }
        }
    }
    if (sheet.ColCount() > before.cols) {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            check(sheet.Cells(c, 0) == conditionCaption(c));
        }
    }
    for (std::int32_t r = before.rows; r < sheet.RowCount(); ++r) {
        check(sheet.Cells(0, r) == subjectCaption(r));
    }
    const Snapshot after = snapshot(sheet);

    unpasteBlock(sheet, left, top, undo);
    check(snapshot(sheet) == before);
    pasteBlock(sheet, left, top, text, kMaxCells); // a redo
    check(snapshot(sheet) == after);
}

void checkTableText(const Worksheet &sheet) {
    const std::string text = worksheetTableText(sheet);
    if (text == "\n") {
        return; // one empty cell: no table at all once its line end is dropped
    }
    const TextTable parsed = parseClipboardTable(text);
    check(parsed.size() == static_cast<std::size_t>(sheet.RowCount() - 1));
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        const auto &line = parsed[static_cast<std::size_t>(r - 1)];
        check(line.size() == static_cast<std::size_t>(sheet.ColCount() - 1));
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            check(line[static_cast<std::size_t>(c - 1)] == sheet.Cells(c, r));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::int32_t left = 1 + data[0] % 3;
    const std::int32_t top = 1 + data[1] % 4;
    const std::string_view text(reinterpret_cast<const char *>(data + 2), size - 2);

    const TextTable table = parseClipboardTable(text);
    checkParsing(text, table);
    check(isBlockText(text) == (text.find_first_of("\t\r\n") != std::string_view::npos));

    Worksheet sheet = startingSheet(left, top);
    checkPaste(sheet, left, top, text, table);
    checkTableText(sheet);
    return 0;
}
