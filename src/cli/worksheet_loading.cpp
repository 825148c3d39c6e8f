#include "cli/worksheet_loading.h"

#include "cli/command_line.h"
#include "cli/commands.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "worksheet_file/worksheet_file.h"

#include <exception>
#include <new>

namespace rmanova {

Worksheet loadForCommand(const std::string &path) {
    Worksheet sheet;
    sheet.Initialise();
    try {
        loadWorksheet(sheet, path);
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitWorksheetUnloaded,
                             "ファイル \"" + path + "\" を読み込むためのメモリが足りません");
    } catch (const std::exception &e) {
        throw CommandFailure(kExitWorksheetUnloaded, e.what());
    }
    return sheet;
}

std::string notANumberMessage(const std::string &path, const ConversionFailure &failure) {
    // The same text as the window's message box, whose Shift-JIS cell text is shown here in
    // UTF-8.
    return path + ": Error ===>  Cells[1," + integerField(failure.subject) +
           "] = " + shiftJisToUtf8(failure.text);
}

} // namespace rmanova
