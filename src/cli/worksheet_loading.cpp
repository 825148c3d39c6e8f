#include "cli/worksheet_loading.h"

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/shown_text.h"
#include "data_file/import.h"
#include "text/shift_jis.h"
#include "worksheet_file/worksheet_file.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace rmanova {

namespace {

// A warning of the reading on standard error, one line each, before the command's output.
void printWarning(const std::string &path, const DataFileWarning &warning, Language language) {
    static constexpr Word kWarning{"rmanova: 警告: ファイル \"%1\" の %2",
                                   "rmanova: warning: \"%1\": %2"};
    const std::string line =
        withControlPictures(fillIn(kWarning, {path, warning.text}).in(language)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

Worksheet loadForCommand(const std::string &path, const InputOptions &input, Language language) {
    Worksheet sheet;
    sheet.Initialise();
    try {
        if (input.format == DataFileFormat::Worksheet) {
            loadWorksheet(sheet, path);
        } else {
            ImportedWorksheet imported = importDataFileWithWarnings(path, input.data);
            for (const DataFileWarning &warning : imported.warnings) {
                printWarning(path, warning, language);
            }
            sheet = std::move(imported.worksheet);
        }
    } catch (const std::bad_alloc &) {
        static constexpr Word kNoMemoryToRead{"ファイル \"%1\" を読み込むためのメモリが足りません",
                                              "not enough memory to read \"%1\""};
        throw CommandFailure(kExitWorksheetUnloaded, fillIn(kNoMemoryToRead, {path}));
    } catch (const std::exception &e) {
        throw CommandFailure(kExitWorksheetUnloaded, messageOf(e));
    }
    return sheet;
}

std::string notANumberMessage(const std::string &path, const ConversionFailure &failure) {
    // The window's text with the cell's own text shown on one line: conversionMessage ends with
    // the cell's text, which here takes the form shownText gives it.
    ConversionFailure withoutText{failure.subject, failure.condition, {}};
    return path + ": " + conversionMessage(withoutText) + shownText(shiftJisToUtf8(failure.text));
}

} // namespace rmanova
