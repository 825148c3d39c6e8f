// Tables as spreadsheets put them on the clipboard, and the worksheet put back the same way.
//
// Grammar of a clipboard table (the form LibreOffice, Excel and Google Sheets write):
//
//   table  = line { EOL line } [EOL]          EOL = CR LF | LF | CR
//   line   = field { TAB field }
//   field  = plain | '"' { any char but '"' | '""' } '"' [plain]
//
// A field that opens with a double quote runs to the next lone double quote; doubled quotes
// inside stand for one, and tabs and line ends inside belong to the field. Text after the
// closing quote is kept as it stands; a quote that is never closed runs to the end of the text.
// One final line end is dropped, so "1\t2\n" is one line of two fields. Lines may have
// different lengths: a short line simply has fewer fields.
//
//   "a\tb\r\nc"          ->  {{"a", "b"}, {"c"}}
//   "\"x\ty\"\t\"q\"\"\"" ->  {{"x\ty", "q\""}}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

class Worksheet;

using TextTable = std::vector<std::vector<std::string>>;

/// True when `text` is more than one cell: it holds a tab or a line end (CR or LF).
bool isBlockText(std::string_view text);

/// Calls `field(line, column, text)` for every field of clipboard text, in order, with its
/// line and its place in the line (both from 0) and its text (a std::string_view valid for the
/// call only). Empty text has no fields.
template <typename Field> void forEachClipboardField(std::string_view text, Field &&field);

/// The number of lines and the length of the longest line of clipboard text.
struct TableShape {
    std::size_t lines = 0;
    std::size_t width = 0;
};
TableShape clipboardTableShape(std::string_view text);

/// Splits clipboard text into lines of fields (byte-based: works on UTF-8 and Shift-JIS alike,
/// since tab, CR, LF and '"' never occur inside a multi-byte character of either). Empty text
/// gives no lines.
TextTable parseClipboardTable(std::string_view text);

/// The worksheet's labels and data as clipboard text, in the worksheet's bytes: the label row,
/// then one line per subject, conditions separated by tabs, each line ending with LF. A cell
/// holding a tab, a line end or a double quote is quoted as above, so it pastes back whole.
std::string worksheetTableText(const Worksheet &sheet);

namespace clipboard_detail {

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The text without one final line end: it belongs to the last line, not to a new empty one.
inline std::string_view withoutFinalLineEnd(std::string_view text) {
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (!text.empty() && isLineEnd(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The first tab or line end from `from`, or the text's size. A plain loop: find_first_of
// with a set of characters calls memchr once per character of the text.
inline std::size_t fieldEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] != '\t' && !isLineEnd(text[from])) {
        ++from;
    }
    return from;
}

} // namespace clipboard_detail

template <typename Field> void forEachClipboardField(std::string_view text, Field &&field) {
    using clipboard_detail::fieldEnd;
    text = clipboard_detail::withoutFinalLineEnd(text);
    if (text.empty()) {
        return;
    }
    std::size_t line = 0;
    std::size_t column = 0;
    std::string quoted; // a quoted field's text; a plain field is a view of `text` itself
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (true) {
        // One field starts at i.
        std::size_t stop = 0;
        if (i < size && text[i] == '"') {
            quoted.clear();
            ++i;
            while (i < size) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        quoted += '"';
                        i += 2;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                quoted += text[i++];
            }
            stop = fieldEnd(text, i);
            quoted.append(text.substr(i, stop - i));
            field(line, column, std::string_view(quoted));
        } else {
            stop = fieldEnd(text, i);
            field(line, column, text.substr(i, stop - i));
        }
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

} // namespace rmanova
