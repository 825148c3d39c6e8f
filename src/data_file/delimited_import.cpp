/*
 * Picks the reading by layout: a long table goes from the file's bytes straight into a worksheet,
 * any other layout through a grid that is then arranged.
 */
#include "data_file/delimited_import.h"

#include "data_file/delimited_text.h"
#include "data_file/import_progress.h"
#include "data_file/layout.h"
#include "data_file/long_text.h"
#include "platform/read_whole_file.h"
#include "worksheet_file/worksheet_file.h"

#include <limits>

namespace rmanova {

ImportedWorksheet importDelimitedTextFile(const std::string &path, const DataFileOptions &options,
                                          SharedProgress *progress) {
    if (options.layout == DataLayout::Long) {
        // The file is read here, so its progress step has to begin here too; in the other branch
        // readDelimitedTextFile begins it itself.
        beginImportStep(progress, ImportStep::FileRead, false, 1);
        const FileBytes bytes =
            readWholeFile(path, kMaxWorksheetFileBytes,
                          progress != nullptr ? progress->stepProgress() : Progress());
        return readLongText(bytes, detectDelimitedTextFormat(bytes, options, path), path, options,
                            progress);
    }
    return arrangeWithWarnings(
        readDelimitedTextFile(path, options, std::numeric_limits<std::size_t>::max(), progress),
        options);
}

} // namespace rmanova
