// `rmanova convert`: a data file into a worksheet file, written as 保存 writes it.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/worksheet_loading.h"
#include "text/text_file.h"
#include "worksheet_file/worksheet_file.h"

#include <new>

namespace rmanova {

void runConvert(const std::string &inputPath, const std::string &worksheetPath,
                const InputOptions &input, Language language) {
    const Worksheet sheet = loadForCommand(inputPath, input, language);
    try {
        saveWorksheet(sheet, worksheetPath);
    } catch (const FileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const WorksheetFileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const std::bad_alloc &) {
        static constexpr Word kNoMemoryToWrite{"ファイル \"%1\" に書き込むためのメモリが足りません",
                                               "not enough memory to write \"%1\""};
        throw CommandFailure(kExitOutputFailed, fillIn(kNoMemoryToWrite, {worksheetPath}));
    }
}

} // namespace rmanova
