// Reading the bytes of a worksheet file (format in worksheet_file.h) into counts and cell
// texts, in one pass and without touching any worksheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// What a worksheet file holds: the counts it announces and the text of every cell it
/// stores. The texts live back to back in one buffer (the file's own, compacted in place), so a
/// cell costs 4 bytes of bookkeeping beside its text.
class WorksheetFileContent {
public:
    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    /// The text for Cells(col, row), 1 <= col < ColCount, 1 <= row < RowCount; row 1 is the
    /// label. Cells past the end of the file are empty.
    std::string_view cell(std::int32_t col, std::int32_t row) const;

private:
    friend WorksheetFileContent readWorksheetFile(std::string bytes, std::string_view path);

    std::int32_t colCount_ = 2;
    std::int32_t rowCount_ = 2;
    std::string text_;
    std::vector<std::uint32_t> ends_; // end of each cell's text in text_, in file order
};

/// Reads the worksheet file `bytes`. Throws WorksheetFileError, naming `path` and the reason,
/// for a count that is not a 32-bit integer, counts that leave fewer than one condition or a
/// negative number of subjects, a table larger than kMaxWorksheetCells, or more than
/// kMaxWorksheetFileBytes bytes. Allocates nothing for the table before the counts are checked.
WorksheetFileContent readWorksheetFile(std::string bytes, std::string_view path);

} // namespace rmanova
