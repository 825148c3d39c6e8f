// The limits of the worksheet file (worksheet_file.h) and the failure of a file beyond them or
// not in its format, shared by the reader (worksheet_reader.h) and the loading and saving.
#pragma once

#include "language/bilingual.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace rmanova {

/// The largest worksheet a file may announce, counted as ColCount x RowCount (captions
/// included): a hundred million cells, for example 10 columns of 10,000,000 rows or 10,000
/// columns of 10,000 rows (1.6 GB of cells at 16 bytes each). Larger announcements are
/// refused before anything is allocated for them.
inline constexpr std::int64_t kMaxWorksheetCells = 100'000'000;

/// The largest worksheet file that is read: 1 GiB. The file is read whole into memory.
inline constexpr std::size_t kMaxWorksheetFileBytes = std::size_t{1} << 30;

/// The longest text of a count in lines 1 and 2.
inline constexpr std::size_t kMaxCountBytes = 32;

/// A worksheet file whose content cannot be loaded, or a worksheet that cannot be written
/// faithfully (a cell holding a line end or a Ctrl-Z). The message names the file and the
/// reason. Failures of the file system itself are FileError (platform/file_error.h).
class WorksheetFileError : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

} // namespace rmanova
