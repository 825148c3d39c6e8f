/*
 * Converts between worksheet cells and tab-separated text. Measuring and parsing share
 * forEachClipboardField(), so both split a text the same way; worksheetTableText() goes the other
 * way and quotes fields where needed.
 */
#include "worksheet/clipboard_table.h"

#include "worksheet/worksheet.h"

#include <algorithm>

namespace rmanova {
namespace {

// Appends `cell`, quoted when it holds a separator or a quote.
void appendField(std::string &out, std::string_view cell) {
    // Inner quotes are doubled, so a"b is written as "a""b".
    if (cell.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace

// A quote alone does not make a text a block.
bool isBlockText(std::string_view text) { return text.find_first_of("\t\r\n") != text.npos; }

TableShape clipboardTableShape(std::string_view text) {
    TableShape shape;
    forEachClipboardField(text, [&shape](std::size_t line, std::size_t column, std::string_view) {
        shape.lines = line + 1;
        shape.width = std::max(shape.width, column + 1);
    });
    return shape;
}

TextTable parseClipboardTable(std::string_view text) {
    TextTable table;
    forEachClipboardField(text, [&table](std::size_t line, std::size_t, std::string_view value) {
        // Relies on fields arriving line by line, so a new line number equals the rows so far.
        if (line == table.size()) {
            table.emplace_back();
        }
        table.back().emplace_back(value);
    });
    return table;
}

std::string worksheetTableText(const Worksheet &sheet) {
    std::string out;
    // Starts past the captions; each row, including the last, ends with a newline.
    for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
        for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
            if (c > 1) {
                out += '\t';
            }
            appendField(out, sheet.Cells(c, r));
        }
        out += '\n';
    }
    return out;
}

} // namespace rmanova
