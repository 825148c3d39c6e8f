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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

class Worksheet;

using TextTable = std::vector<std::vector<std::string>>;

/// True when `text` is more than one cell: it holds a tab or a line end (CR or LF).
bool isBlockText(std::string_view text);

/// Calls `field` for every field of clipboard text, in order, with its line and its place in
/// the line (both from 0) and its text; the callee may take the text. Empty text has no fields.
void forEachClipboardField(
    std::string_view text,
    const std::function<void(std::size_t line, std::size_t column, std::string &text)> &field);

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

} // namespace rmanova
