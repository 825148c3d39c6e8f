/*
 * Opens the container under the inflation limits, then lets the reader for the given format build
 * the grid from it.
 */
#include "data_file/spreadsheet_reader.h"

#include "data_file/ods_reader.h"
#include "data_file/xlsx_reader.h"
#include "data_file/zip_parts.h"

namespace rmanova {

CellGrid readSpreadsheet(const std::string &path, DataFileFormat format, const std::string &sheet,
                         std::size_t maxRows, const SpreadsheetLimits &limits,
                         std::vector<std::string> *sheetNames, SharedProgress *progress) {
    ZipParts zip(path, limits.maxInflatedBytes, limits.textPieceBytes);
    // Every format other than Ods lands in the .xlsx reader, so callers must rule out
    // non-spreadsheet formats beforehand.
    return format == DataFileFormat::Ods
               ? readOds(zip, path, sheet, maxRows, limits, sheetNames, progress)
               : readXlsx(zip, path, sheet, maxRows, limits, sheetNames, progress);
}

} // namespace rmanova
