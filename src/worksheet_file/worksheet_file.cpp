#include "worksheet_file/worksheet_file.h"

#include "platform/read_whole_file.h"
#include "text/integer_field.h"
#include "text/text_file.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_reader.h"

#include <algorithm>

namespace rmanova {
namespace {

constexpr unsigned char kBlank = 0x20; // this byte and all below it are stripped from values

// "  12.5 \t" -> "12.5"; the ideographic space (0x81 0x40) is not a blank.
std::string_view stripBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= kBlank) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= kBlank) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// LF and CR would split the text into lines on reading (a lone CR is dropped), and Ctrl-Z
// would cut it: such a text cannot come back as it went out. Shift-JIS trail bytes are all
// above 0x3F, so a byte search cannot hit the middle of a character.
bool survivesReading(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\x1A'; });
}

[[noreturn]] void refuseCell(std::string_view path, std::int32_t col, std::int32_t row) {
    std::string reason = "条件 " + integerField(col);
    reason.append(row == 1 ? " のラベル"
                           : " の " + integerField(std::int64_t{row} - 1) + "番目の値");
    reason.append("に改行か Ctrl-Z が含まれています");
    throw WorksheetFileError(fileErrorMessage(path, "に保存できません", reason));
}

// Hands each line of the file, without its line end, to `line`, in order.
template <typename LineFn>
void writeLines(const Worksheet &sheet, std::string_view path, LineFn &&line) {
    line(integerField(sheet.ColCount() - 2));
    line(integerField(sheet.RowCount() - 2));
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        const std::string_view label = sheet.Cells(c, 1);
        if (!survivesReading(label)) {
            refuseCell(path, c, 1);
        }
        line(label);
        for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
            const std::string_view value = stripBlanks(sheet.Cells(c, r));
            if (!survivesReading(value)) {
                refuseCell(path, c, r);
            }
            line(value);
        }
    }
}

// Completes the worksheet read from the file and swaps it in, so that a failure before (a
// refused file, memory) leaves `sheet` as it was.
void replaceContent(Worksheet &sheet, Worksheet loaded) {
    const std::int32_t cols = loaded.ColCount();
    const std::int32_t rows = loaded.RowCount();
    loaded.setCell(0, 0, sheet.Cells(0, 0));
    loaded.setCell(0, 1, sheet.Cells(0, 1));
    for (std::int32_t c = 1; c < cols; ++c) {
        loaded.setCell(c, 0, conditionCaption(c));
    }
    for (std::int32_t r = 2; r < rows; ++r) {
        loaded.setCell(0, r, subjectCaption(r));
    }
    // The current cell stays, moved into the worksheet when it shrank past it.
    loaded.setSelection(std::min(sheet.Selection().Left, cols - 1),
                        std::min(sheet.Selection().Top, rows - 1));
    sheet = std::move(loaded);
}

} // namespace

void saveWorksheet(const Worksheet &sheet, const std::string &path) {
    replaceTextFile(path, [&](TextFileWriter &file) {
        writeLines(sheet, path, [&](std::string_view line) { file.writeLine(line); });
    });
}

void loadWorksheet(Worksheet &sheet, const std::string &path) {
    loadWorksheetFromBytes(sheet, readWholeFile(path, kMaxWorksheetFileBytes), path);
}

void loadWorksheetFromBytes(Worksheet &sheet, std::string_view bytes, std::string_view path) {
    replaceContent(sheet, readWorksheetFile(bytes, path));
}

std::string formatWorksheet(const Worksheet &sheet, std::string_view path) {
    std::string bytes;
    writeLines(sheet, path, [&](std::string_view line) {
        bytes.append(line);
        bytes.append("\r\n");
    });
    return bytes;
}

} // namespace rmanova
