// CSV and TSV text in long layout read straight into the reshaping, without a grid of every
// field: the same worksheet, and the same failures with the same messages, as arrangeLong over
// readDelimitedText's grid, at a fraction of the memory and time.
#pragma once

#include "data_file/data_file.h"
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "platform/progress.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rmanova {

/// The worksheet that the text `bytes`, read as `format` says, holds in long layout with the
/// choices of `options` (data_file.h), with its warnings and design. Throws DataFileError naming
/// `path`, the cell and the reason, exactly as arrangeWithWarnings(readDelimitedText(bytes,
/// format, path), options) would, and gives what it gives. The subjects' ids come beside it, as
/// arrangeLong gives them. `progress` hears of each step (import_progress.h), from every thread
/// that reads, and stops the reading with Cancelled when it says so.
ImportedWorksheet readLongText(std::string_view bytes, const DelimitedTextFormat &format,
                               const std::string &path, const DataFileOptions &options,
                               SharedProgress *progress = nullptr);

/// Texts from this many bytes on are read in two halves by two threads.
inline constexpr std::size_t kBytesForTwoParts = std::size_t{1} << 20;

namespace long_text_detail {

/// readLongText with the text split in two halves from `bytesForTwoParts` bytes on, at most
/// `maxFields` fields (kMaxWorksheetCells), and the records of the exact reading in
/// 2^partitionBits partitions (long_table.h; by default as many as the text's size calls for),
/// so that tests can split small texts, reach the limit and partition a few records.
ImportedWorksheet readLongText(std::string_view bytes, const DelimitedTextFormat &format,
                               const std::string &path, const DataFileOptions &options,
                               std::size_t bytesForTwoParts, std::size_t maxFields,
                               std::optional<unsigned> partitionBits = std::nullopt,
                               SharedProgress *progress = nullptr);

} // namespace long_text_detail
} // namespace rmanova
