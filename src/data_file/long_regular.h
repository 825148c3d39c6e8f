// Long CSV text in the order experiment software, R and pandas write it, read without a table
// of keys or a list of observations. Every subject has one row for each condition, in blocks,
// each block holding every inner key once, in the first block's order or in any other:
//
//   by subject     s1,c1  s1,c2  s1,c3  s2,c1  s2,c2  s2,c3  ...   (blocks of k rows)
//                  s1,c2  s1,c3  s1,c1  s2,c3  s2,c1  s2,c2  ...   (conditions in random order)
//   by condition   s1,c1  s2,c1  s3,c1  s1,c2  s2,c2  s3,c2  ...   (blocks of n rows)
//
// so that a row's slot in the worksheet follows from its block and its inner key, and a key is
// mostly compared with the one its place expects. Anything else (a missing or repeated
// combination, a quoted field with a doubled quote in a chosen column, a row the exact reader
// would skip or refuse) makes it give up, and readLongText's exact reading decides.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "data_file/long_table.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace rmanova {

/// A long text after its header, as readLongText has read it.
struct RegularLongText {
    const CellGrid &grid;         ///< names the file; its source is `bytes`
    std::string_view bytes;       ///< the whole text
    std::size_t start;            ///< where the first record after the header starts
    std::size_t line;             ///< and its line
    char delimiter;               ///< the fields' delimiter
    LongColumns columns;          ///< the chosen columns
    std::size_t budget;           ///< the fields allowed after the header
    std::size_t bytesForTwoParts; ///< from this size on, two threads read
};

/// The worksheet readLongText builds from `text`, with its subjects' ids, when its rows are in
/// one of the two orders above, nothing in it would be refused and it has one condition column
/// and no group column; nullopt otherwise, having changed nothing.
std::optional<ImportedWorksheet> readRegularLongText(const RegularLongText &text,
                                                     const DataFileOptions &options);

} // namespace rmanova
