#include "data_file/delimited_import.h"

#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/long_text.h"
#include "platform/read_whole_file.h"
#include "worksheet_file/worksheet_file.h"

namespace rmanova {

ImportedWorksheet importDelimitedTextFile(const std::string &path, const DataFileOptions &options) {
    if (options.layout == DataLayout::Long) {
        const FileBytes bytes = readWholeFile(path, kMaxWorksheetFileBytes);
        return readLongText(bytes, detectDelimitedTextFormat(bytes, options, path), path, options);
    }
    return arrangeWithWarnings(readDelimitedTextFile(path, options), options);
}

} // namespace rmanova
