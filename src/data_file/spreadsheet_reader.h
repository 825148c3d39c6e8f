// Reading a sheet of an .xlsx or .ods file into a cell grid. Plain C++ to its callers; inside it
// is the Qt back end (target rmanova::data_import): QuaZip opens the zip container and
// QXmlStreamReader reads the XML parts as they are inflated.
//
//   .xlsx  [Content_Types].xml aside, _rels/.rels names the workbook (xl/workbook.xml); the
//          workbook lists the sheets in order and its relationships name their parts, the
//          shared strings and the styles. A cell <c r="B3" t="..." s="..."> holds <v> (its
//          value, or a formula's cached result), <f> (a formula) or <is> (an inline string):
//            t="s"          an index into the shared strings     t="inlineStr"  <is>
//            t="str"        a formula's text result               t="b"          0 or 1
//            t="e"          an error ("#DIV/0!")                  t="d"          an ISO date
//            t="n" or none  a number; a date when its style's number format is one (date_format.h)
//          Phonetic guides (<rPh>) are not part of a string. A formula without <v> has no cached
//          value. The workbook's date1904 chooses the date system.
//   .ods   content.xml: <table:table table:name> in order, rows and cells with
//          table:number-rows-repeated / table:number-columns-repeated; a cell's office:value-type
//          float, percentage, currency (office:value), date, time, boolean, string (its
//          paragraphs <text:p>, joined by line breaks; annotations are not part of it); a
//          table:formula without a value type has no cached value; calcext:value-type "error"
//          is an error.
//
// Guards: the file must be a regular file of at most kMaxWorksheetFileBytes; the bytes inflated
// are counted as they are read and the reading stops past maxInflatedBytes, whatever the
// sizes the zip's directory announces; a cell's text (a shared string's included) is refused as
// soon as it passes maxCellBytes, and a run of text is never held whole by the XML reader
// (zip_parts.h), so a part that inflates to one huge text costs about that limit of memory;
// cells, padding for skipped columns and repeated rows included, are bounded by maxCells; an
// XML part with a document type declaration is refused (no entity is ever expanded); cell
// references beyond 1,048,576 rows or 16,384 columns, and rows or cells out of order, are
// refused as damage.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "data_file/spreadsheet_limits.h"
#include "platform/progress.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace rmanova {

/// The sheet named `sheet` (UTF-8; empty: the first) of the .xlsx or .ods file at `path`
/// (`format`), its first `maxRows` rows that hold a cell. `sheetNames`, when given, receives
/// the names of all sheets in order. Throws FileError when the file cannot be opened, and
/// DataFileError naming the file, and the cell where there is one, for a file that is not a
/// zip or is damaged, a zip bomb, a missing sheet, and a table beyond the limits. With
/// `progress` the grid carries it (import_progress.h): the reading tells it of the bytes
/// inflated and stops with Cancelled when it says so.
CellGrid readSpreadsheet(const std::string &path, DataFileFormat format, const std::string &sheet,
                         std::size_t maxRows = std::numeric_limits<std::size_t>::max(),
                         const SpreadsheetLimits &limits = {},
                         std::vector<std::string> *sheetNames = nullptr,
                         SharedProgress *progress = nullptr);

} // namespace rmanova
