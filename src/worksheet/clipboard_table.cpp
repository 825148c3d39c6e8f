#include "worksheet/clipboard_table.h"

#include "worksheet/worksheet.h"

namespace rmanova {
namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Appends `cell`, quoted when it holds a separator or a quote.
void appendField(std::string &out, const std::string &cell) {
    if (cell.find_first_of("\t\r\n\"") == std::string::npos) {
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

TextTable parseClipboardTable(std::string_view text) {
    // One final line end belongs to the last line, not to a new empty one.
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (!text.empty() && isLineEnd(text.back())) {
        text.remove_suffix(1);
    }
    TextTable table;
    if (text.empty()) {
        return table;
    }
    table.emplace_back();
    std::string field;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (true) {
        // One field starts at i.
        field.clear();
        if (i < size && text[i] == '"') {
            ++i;
            while (i < size) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                field += text[i++];
            }
        }
        const std::size_t end = text.find_first_of("\t\r\n", i);
        const std::size_t stop = end == text.npos ? size : end;
        field.append(text.substr(i, stop - i));
        table.back().push_back(field);
        if (stop == size) {
            break;
        }
        i = stop + 1;
        if (text[stop] != '\t') {
            if (text[stop] == '\r' && i < size && text[i] == '\n') {
                ++i;
            }
            table.emplace_back();
        }
    }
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
