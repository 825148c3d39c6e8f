// Whole data files into the worksheet: the entry points for the command line and the window.
// Part of the Qt back end (target rmanova::data_import), since spreadsheets need it; the
// interface is plain C++.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "data_file/layout.h"
#include "platform/progress.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace rmanova {

/// The table of the data file at `path` read as `options` say (format, sheet, delimiter,
/// encoding), its first `maxRows` rows. Throws FileError or DataFileError naming the file;
/// std::invalid_argument for the worksheet file's format, which holds no such table.
CellGrid readDataFile(const std::string &path, const DataFileOptions &options,
                      std::size_t maxRows = std::numeric_limits<std::size_t>::max());

/// What a dialog shows before the user chooses a layout: the first rows as UTF-8 texts, each
/// row as long as the longest, and what the file offers or was found to be.
struct DataFilePreview {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> sheets;              ///< spreadsheets: every sheet's name, in order
    char delimiter = 0;                           ///< text files: the delimiter in use
    TextEncoding encoding = TextEncoding::Detect; ///< text files: Utf8 or ShiftJis
};

/// The first `rows` rows of the data file at `path`. Throws as readDataFile.
DataFilePreview previewDataFile(const std::string &path, const DataFileOptions &options,
                                std::size_t rows);

/// The worksheet the whole data file at `path` holds, arranged as `options` say (data_file.h),
/// all or nothing, with the warnings of the choices made where the file leaves a doubt and the
/// design the file holds (its group columns and condition columns: FileDesign, data_file.h); a
/// worksheet file (options.format Worksheet) is loaded as 読出 loads it, without a design. Throws
/// FileError, DataFileError or WorksheetFileError naming the file, the cell where there is one, and
/// the reason. `progress` hears of each step (the file read, its fields parsed, the values
/// placed, the worksheet filled: import_progress.h) from inside its loops, on every thread the
/// step runs on, and a false answer stops the import with Cancelled within a few milliseconds.
ImportedWorksheet importDataFileWithWarnings(const std::string &path,
                                             const DataFileOptions &options,
                                             const Progress &progress = {});

/// importDataFileWithWarnings' worksheet alone.
Worksheet importDataFile(const std::string &path, const DataFileOptions &options,
                         const Progress &progress = {});

} // namespace rmanova
