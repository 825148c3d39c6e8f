/*
 * Sends each kind of file to its reader by options.format. readDataFile and previewDataFile give
 * the table or its first rows and refuse the worksheet's own format; importDataFileWithWarnings
 * takes that format too and fills a worksheet. One SharedProgress runs through the steps of such
 * an import, and importDataFile is the same run with the warnings and design dropped.
 */
#include "data_file/import.h"

#include "data_file/delimited_import.h"
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/spreadsheet_reader.h"
#include "platform/read_whole_file.h"
#include "worksheet_file/worksheet_file.h"

#include <limits>
#include <stdexcept>

namespace rmanova {

CellGrid readDataFile(const std::string &path, const DataFileOptions &options,
                      std::size_t maxRows) {
    if (options.format == DataFileFormat::Worksheet) {
        throw std::invalid_argument("a worksheet file is no data file: " + path);
    }
    if (options.format == DataFileFormat::Xlsx || options.format == DataFileFormat::Ods) {
        return readSpreadsheet(path, options.format, options.sheet, maxRows);
    }
    return readDelimitedTextFile(path, options, maxRows);
}

DataFilePreview previewDataFile(const std::string &path, const DataFileOptions &options,
                                std::size_t rows) {
    DataFilePreview preview;
    if (options.format == DataFileFormat::Worksheet) {
        throw std::invalid_argument("a worksheet file is no data file: " + path);
    }
    if (options.format == DataFileFormat::Xlsx || options.format == DataFileFormat::Ods) {
        const CellGrid grid =
            readSpreadsheet(path, options.format, options.sheet, rows, {}, &preview.sheets);
        preview.rows = gridTexts(grid, rows);
        return preview;
    }
    // Even a short preview needs the whole file, because telling UTF-8 from Shift-JIS can depend
    // on its last byte.
    const FileBytes bytes = readWholeFile(path, kMaxWorksheetFileBytes);
    const DelimitedTextFormat format = detectDelimitedTextFormat(bytes, options, path);
    // The grid's cells are views of `bytes`, so the texts are taken while both are alive; the
    // preview then holds strings of its own.
    preview.rows = gridTexts(readDelimitedText(bytes, format, path, rows), rows);
    preview.delimiter = format.delimiter;
    preview.encoding = format.encoding;
    return preview;
}

ImportedWorksheet importDataFileWithWarnings(const std::string &path,
                                             const DataFileOptions &options,
                                             const Progress &progress) {
    // Every step tells `shared` from its loops, on each of its threads (import_progress.h).
    SharedProgress shared(progress);
    shared.reach(0);
    ImportedWorksheet imported;
    if (options.format == DataFileFormat::Worksheet) {
        imported.worksheet.Initialise();
        // Loading a worksheet file is a single step of one unit that ends at the whole; the shares
        // of importShare play no part in it.
        shared.beginStep(1, 1);
        takeLoadedWorksheet(imported.worksheet,
                            readWorksheetForLoading(path, shared.stepProgress()));
    } else if (options.format == DataFileFormat::Csv || options.format == DataFileFormat::Tsv) {
        imported = importDelimitedTextFile(path, options, &shared);
    } else {
        const CellGrid grid =
            readSpreadsheet(path, options.format, options.sheet,
                            std::numeric_limits<std::size_t>::max(), {}, nullptr, &shared);
        imported = arrangeWithWarnings(grid, options);
    }
    // Reached only when a worksheet was made; a failure or a cancel leaves by exception before
    // this.
    shared.reach(1);
    return imported;
}

Worksheet importDataFile(const std::string &path, const DataFileOptions &options,
                         const Progress &progress) {
    return importDataFileWithWarnings(path, options, progress).worksheet;
}

} // namespace rmanova
