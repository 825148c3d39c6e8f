#include "worksheet/clipboard_table.h"

#include "worksheet/worksheet.h"

#include <algorithm>

namespace rmanova {
namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first tab or line end from `from`, or the text's size. A plain loop: find_first_of
// with a set of characters calls memchr once per character of the text.
std::size_t fieldEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] != '\t' && !isLineEnd(text[from])) {
        ++from;
    }
    return from;
}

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

void forEachClipboardField(
    std::string_view text,
    const std::function<void(std::size_t line, std::size_t column, std::string &text)> &field) {
    // One final line end belongs to the last line, not to a new empty one.
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (!text.empty() && isLineEnd(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return;
    }
    std::size_t line = 0;
    std::size_t column = 0;
    std::string value;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (true) {
        // One field starts at i.
        value.clear();
        if (i < size && text[i] == '"') {
            ++i;
            while (i < size) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                value += text[i++];
            }
        }
        const std::size_t stop = fieldEnd(text, i);
        value.append(text.substr(i, stop - i));
        field(line, column, value);
        if (stop == size) {
            break;
        }
        i = stop + 1;
        if (text[stop] == '\t') {
            ++column;
        } else {
            if (text[stop] == '\r' && i < size && text[i] == '\n') {
                ++i;
            }
            ++line;
            column = 0;
        }
    }
}

TableShape clipboardTableShape(std::string_view text) {
    // The same walk as above, counting instead of collecting.
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (!text.empty() && isLineEnd(text.back())) {
        text.remove_suffix(1);
    }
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
    forEachClipboardField(text, [&table](std::size_t line, std::size_t, std::string &value) {
        if (line == table.size()) {
            table.emplace_back();
        }
        table.back().push_back(std::move(value));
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
