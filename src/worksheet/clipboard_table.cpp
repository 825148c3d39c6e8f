#include "worksheet/clipboard_table.h"

#include "worksheet/worksheet.h"

#include <algorithm>

namespace rmanova {
namespace {

using clipboard_detail::fieldEnd;

// Appends `cell`, quoted when it holds a separator or a quote.
void appendField(std::string &out, std::string_view cell) {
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

bool isBlockText(std::string_view text) { return text.find_first_of("\t\r\n") != text.npos; }

TableShape clipboardTableShape(std::string_view text) {
    // The same walk as forEachClipboardField, counting instead of collecting.
    text = clipboard_detail::withoutFinalLineEnd(text);
    TableShape shape;
    if (text.empty()) {
        return shape;
    }
    std::size_t column = 0;
    shape.lines = 1;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (true) {
        if (i < size && text[i] == '"') {
            ++i;
            while (i < size) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        }
        const std::size_t end = fieldEnd(text, i);
        shape.width = std::max(shape.width, column + 1);
        if (end == size) {
            break;
        }
        i = end + 1;
        if (text[end] == '\t') {
            ++column;
        } else {
            if (text[end] == '\r' && i < size && text[i] == '\n') {
                ++i;
            }
            ++shape.lines;
            column = 0;
        }
    }
    return shape;
}

TextTable parseClipboardTable(std::string_view text) {
    TextTable table;
    forEachClipboardField(text, [&table](std::size_t line, std::size_t, std::string_view value) {
        if (line == table.size()) {
            table.emplace_back();
        }
        table.back().emplace_back(value);
    });
    return table;
}

std::string worksheetTableText(const Worksheet &sheet) {
    std::string out;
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
