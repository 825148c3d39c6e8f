// Feeds arbitrary bytes to the worksheet file reader. Beyond not crashing, leaking or hitting
// undefined behaviour, it checks that:
//   - a refused file leaves the worksheet exactly as it was;
//   - a loaded worksheet has at least one condition and fits the capacity, and no label or
//     value holds a line end or Ctrl-Z;
//   - what the save writes for it is canonical: loading and saving that again gives the same
//     bytes;
//   - filling the cells row by row from one cursor per column gives the worksheet that
//     filling them in the file's order gives.
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"
#include "worksheet_file/worksheet_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace rmanova;

// Tables larger than this are only measured, not built into a worksheet, to keep each run short.
constexpr std::int64_t kMaxBuiltCells = 1 << 12;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool sameSheet(const Worksheet &a, const Worksheet &b) {
    if (a.ColCount() != b.ColCount() || a.RowCount() != b.RowCount() ||
        !(a.Selection() == b.Selection())) {
        return false;
    }
    for (std::int32_t r = 0; r < a.RowCount(); ++r) {
        for (std::int32_t c = 0; c < a.ColCount(); ++c) {
            if (a.Cells(c, r) != b.Cells(c, r)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    try {
        const WorksheetShape shape = readWorksheetShape(bytes, "fuzz");
        check(shape.cols >= 2 && shape.rows >= 2);
        check(std::int64_t{shape.cols} * shape.rows <= kMaxWorksheetCells);
        if (std::int64_t{shape.cols} * shape.rows > kMaxBuiltCells) {
            return 0;
        }
    } catch (const WorksheetFileError &) {
        Worksheet sheet;
        sheet.Initialise();
        const Worksheet before = sheet;
        try {
            loadWorksheetFromBytes(sheet, bytes, "fuzz");
        } catch (const WorksheetFileError &) {
            check(sameSheet(sheet, before));
            return 0;
        }
        std::abort(); // the reader refused it but the load did not
    }

    Worksheet sheet;
    sheet.Initialise();
    loadWorksheetFromBytes(sheet, bytes, "fuzz");
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        for (std::int32_t r = 1; r < sheet.RowCount(); ++r) {
            const std::string_view text = sheet.Cells(c, r);
            check(text.find_first_of("\r\n\x1A") == std::string_view::npos);
        }
    }
    check(sameSheet(readWorksheetFile(bytes, "fuzz"),
                    detail::readWorksheetFileInOrder(bytes, "fuzz")));
    const std::string saved = formatWorksheet(sheet, "fuzz");
    Worksheet again;
    again.Initialise();
    loadWorksheetFromBytes(again, saved, "fuzz");
    check(again.ColCount() == sheet.ColCount() && again.RowCount() == sheet.RowCount());
    check(formatWorksheet(again, "fuzz") == saved);
    return 0;
}
