// A CSV or TSV file into the worksheet: which reading takes it.
#pragma once

#include "data_file/data_file.h"
#include "data_file/layout.h"
#include "platform/progress.h"

#include <string>

namespace rmanova {

/// The worksheet the CSV or TSV file at `path` (options.format) holds, arranged as `options`
/// say, with its warnings and design: in long layout read straight from the file's bytes
/// (long_text.h), in wide layout through the grid (delimited_text.h, layout.h). Throws FileError
/// when the file cannot be read or holds more than kMaxWorksheetFileBytes, DataFileError naming
/// the file as the readings do. `progress` hears of each step (import_progress.h) and stops the
/// reading with Cancelled when it says so.
ImportedWorksheet importDelimitedTextFile(const std::string &path, const DataFileOptions &options,
                                          SharedProgress *progress = nullptr);

} // namespace rmanova
