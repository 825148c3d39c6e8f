#include "worksheet_file/worksheet_file.h"

#include "platform/file_error.h"
#include "platform/read_whole_file.h"
#include "text/integer_field.h"
#include "text/text_file.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file_words.h"
#include "worksheet_file/worksheet_reader.h"

#include <algorithm>

namespace rmanova {
namespace {

constexpr unsigned char kBlank = 0x20; // this byte and all below it are stripped from values
// About this many cells are written between two reports of progress.
constexpr std::int64_t kCellsPerReport = std::int64_t{1} << 18;
// How far a load has got once the file is read and once the cells are filled; the captions
// take the rest.
constexpr double kFileReadAt = 0.2;
constexpr double kCellsFilledAt = 0.95;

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
    const Message reason =
        row == 1 ? fillIn(worksheet_file_words::kLabelNotStorable, {integerField(col)})
                 : fillIn(worksheet_file_words::kValueNotStorable,
                          {integerField(col), integerField(std::int64_t{row} - 1)});
    throw WorksheetFileError(fileErrorMessage(path, file_words::kCannotSave, reason));
}

// Hands each line of the file, without its line end, to `line`, in order; tells `progress`
// the share of the cells handed every so many cells.
template <typename LineFn>
void writeLines(const Worksheet &sheet, std::string_view path, LineFn &&line,
                const Progress &progress = {}) {
    line(integerField(sheet.ColCount() - 2));
    line(integerField(sheet.RowCount() - 2));
    const double cells = static_cast<double>(sheet.ColCount() - 1) * (sheet.RowCount() - 1);
    std::int64_t untilReport = kCellsPerReport;
    std::int64_t written = 0;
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
            if (--untilReport == 0) {
                written += kCellsPerReport;
                reportProgress(progress, static_cast<double>(written) / cells);
                untilReport = kCellsPerReport;
            }
        }
    }
    reportProgress(progress, 1.0);
}

// Writes the captions of the worksheet read from the file.
void writeCaptions(Worksheet &loaded, const Progress &progress) {
    for (std::int32_t c = 1; c < loaded.ColCount(); ++c) {
        loaded.setCell(c, 0, conditionCaption(c));
    }
    const std::int32_t rows = loaded.RowCount();
    const std::int32_t rowsPerReport = static_cast<std::int32_t>(kCellsPerReport);
    for (std::int32_t r = 2; r < rows; ++r) {
        if (r % rowsPerReport == 0) {
            reportProgress(progress, static_cast<double>(r) / rows);
        }
        loaded.setCell(0, r, subjectCaption(r));
    }
}

} // namespace

void saveWorksheet(const Worksheet &sheet, const std::string &path, const Progress &progress) {
    replaceTextFile(path, [&](TextFileWriter &file) {
        writeLines(
            sheet, path, [&](std::string_view line) { file.writeLine(line); }, progress);
    });
}

void loadWorksheet(Worksheet &sheet, const std::string &path) {
    takeLoadedWorksheet(sheet, readWorksheetForLoading(path));
}

Worksheet readWorksheetForLoading(const std::string &path, const Progress &progress) {
    const FileBytes bytes =
        readWholeFile(path, kMaxWorksheetFileBytes, progressPart(progress, 0, kFileReadAt));
    Worksheet loaded =
        readWorksheetFile(bytes, path, progressPart(progress, kFileReadAt, kCellsFilledAt));
    writeCaptions(loaded, progressPart(progress, kCellsFilledAt, 1));
    reportProgress(progress, 1.0);
    return loaded;
}

// The worksheet read from the file is completed and swapped in only now, so that a failure
// before (a refused file, memory) leaves `sheet` as it was.
void takeLoadedWorksheet(Worksheet &sheet, Worksheet loaded) {
    loaded.setCell(0, 0, sheet.Cells(0, 0));
    loaded.setCell(0, 1, sheet.Cells(0, 1));
    // The current cell stays, moved into the worksheet when it shrank past it.
    loaded.setSelection(std::min(sheet.Selection().Left, loaded.ColCount() - 1),
                        std::min(sheet.Selection().Top, loaded.RowCount() - 1));
    sheet = std::move(loaded);
}

void loadWorksheetFromBytes(Worksheet &sheet, std::string_view bytes, std::string_view path) {
    Worksheet loaded = readWorksheetFile(bytes, path);
    writeCaptions(loaded, {});
    takeLoadedWorksheet(sheet, std::move(loaded));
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
