// Reading CSV and TSV text (RFC 4180) into a cell grid.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "platform/progress.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace rmanova {

/// How a text file is read: what the options give, the rest detected.
struct DelimitedTextFormat {
    char delimiter = ',';
    TextEncoding encoding = TextEncoding::Utf8; ///< Utf8 or ShiftJis
    std::size_t bomBytes = 0;                   ///< a UTF-8 byte order mark, skipped
};

/// The delimiter and encoding of `bytes`. The options' delimiter and encoding are taken when
/// given (options.delimiter != 0, options.encoding != Detect). Otherwise:
///   encoding   UTF-8 when the bytes are valid UTF-8 (a BOM is skipped), else Shift-JIS;
///   delimiter  TAB for TSV; for CSV the one of ',' ';' TAB that splits the first records
///              (up to kDelimiterSampleRecords) into the same number of fields, the most
///              fields winning; on a tie, and when none splits them evenly, ',' first, then
///              ';', then TAB.
/// Throws DataFileError naming `path` for a UTF-16 file (its BOM), for bytes that are not
/// UTF-8 when UTF-8 is given, and for a quote or a line end given as the delimiter.
DelimitedTextFormat detectDelimitedTextFormat(std::string_view bytes,
                                              const DataFileOptions &options,
                                              std::string_view path);

inline constexpr std::size_t kDelimiterSampleRecords = 100;

/// The records of `bytes` as rows of a grid, each cell a view of `bytes` (which must outlive
/// the grid) or, for a quoted field with doubled quotes, a copy:
///   record   field (delimiter field)* line-end      line-end: CR LF, LF, CR or the end
///   field    "..." with "" for a quote, holding anything else (delimiters, line breaks)
///            | any bytes but the delimiter, CR and LF (a quote inside is kept as it is)
/// A line that is empty is no record. Rows are numbered by the line they start on. Reading
/// stops after `maxRows` rows (for a preview). Throws DataFileError naming `path`, the line and
/// the field for a quote that is never closed and for text after a closing quote; and for
/// more than kMaxWorksheetFileBytes bytes or kMaxWorksheetCells fields. With `progress` the
/// grid carries it (import_progress.h): the parsing tells it of the bytes read and stops with
/// Cancelled when it says so.
CellGrid readDelimitedText(std::string_view bytes, const DelimitedTextFormat &format,
                           const std::string &path,
                           std::size_t maxRows = std::numeric_limits<std::size_t>::max(),
                           SharedProgress *progress = nullptr);

/// The CSV or TSV file at `path` (options.format) read whole and as a grid that owns its bytes,
/// its format detected as the options allow. Throws FileError when the file cannot be read or
/// holds more than kMaxWorksheetFileBytes, DataFileError as the two functions above; `progress`
/// hears of the file read and of the parsing.
CellGrid readDelimitedTextFile(const std::string &path, const DataFileOptions &options,
                               std::size_t maxRows = std::numeric_limits<std::size_t>::max(),
                               SharedProgress *progress = nullptr);

/// Whether `bytes` is valid UTF-8 (no overlong forms, surrogates or code points beyond
/// U+10FFFF); `invalidAt` receives the offset of the first bad byte.
bool isValidUtf8(std::string_view bytes, std::size_t *invalidAt = nullptr);

} // namespace rmanova
