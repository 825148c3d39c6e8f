// Feeds arbitrary bytes to the CSV reader and the layouts. The first byte picks the delimiter
// (detected or given), the encoding, the layout, the trials and the worksheet's decimal
// symbol; the rest is the file. Beyond not crashing, leaking or hitting undefined behaviour,
// it checks that:
//   - every cell the reader keeps is a view inside the bytes or its own copy, and row numbers
//     never go back;
//   - writing the cells out again as CSV with every field quoted and reading that gives the
//     same cells (the reader loses nothing and invents nothing);
//   - a worksheet built from them has a condition and a subject, every value is empty or a
//     number in the worksheet's reading, no label holds a line end or Ctrl-Z, and it saves;
//   - in long layout, reading straight from the bytes, in one part and in two, gives the same
//     worksheet or the same message as the grid and its layout.
#include "analysis/number_reader.h"
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/long_text.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace rmanova;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Every cell of a worksheet and its current cell, or the message of the failure that stopped it.
template <typename Read> std::string outcomeOf(Read read) {
    std::string outcome;
    try {
        const Worksheet sheet = read();
        for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
            for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
                outcome += std::string(sheet.Cells(c, r)) + '\0';
            }
            outcome += '\n';
        }
        outcome +=
            std::to_string(sheet.Selection().Left) + "," + std::to_string(sheet.Selection().Top);
    } catch (const DataFileError &e) {
        outcome = std::string("failed: ") + e.what();
    }
    return outcome;
}

std::vector<std::vector<std::string>> cellsOf(const CellGrid &grid) {
    std::vector<std::vector<std::string>> rows;
    std::uint32_t lastRow = 0;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        check(grid.rowNumber(r) > lastRow);
        lastRow = grid.rowNumber(r);
        std::vector<std::string> &row = rows.emplace_back();
        for (const GridCell cell : grid.row(r)) {
            row.emplace_back(grid.text(cell));
        }
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    DataFileOptions options;
    options.format = DataFileFormat::Csv;
    options.delimiter = "\0,;\t"[choice % 4];
    options.encoding = static_cast<TextEncoding>(choice / 4 % 3);
    options.layout = choice & 0x10 ? DataLayout::Long : DataLayout::Wide;
    options.trials = choice & 0x20 ? TrialHandling::Mean : TrialHandling::Refuse;
    options.conditionOrder =
        choice & 0x40 ? ConditionOrder::Sorted : ConditionOrder::FirstAppearance;
    options.decimalSeparator = choice & 0x80 ? ',' : '.';

    DelimitedTextFormat format;
    try {
        format = detectDelimitedTextFormat(bytes, options, "fuzz");
    } catch (const DataFileError &) {
        return 0;
    }
    if (options.layout == DataLayout::Long) {
        const std::string expected = outcomeOf(
            [&] { return arrangeWorksheet(readDelimitedText(bytes, format, "fuzz"), options); });
        for (const std::size_t twoParts : {kBytesForTwoParts, std::size_t{1}}) {
            for (const unsigned partitionBits : {0U, 2U}) {
                check(outcomeOf([&] {
                          return long_text_detail::readLongText(bytes, format, "fuzz", options,
                                                                twoParts, kMaxWorksheetCells,
                                                                partitionBits)
                              .worksheet;
                      }) == expected);
            }
        }
    }

    std::vector<std::vector<std::string>> cells;
    try {
        cells = cellsOf(readDelimitedText(bytes, format, "fuzz"));
    } catch (const DataFileError &) {
        return 0;
    }

    // The same cells, every field quoted: read back, they are the same.
    std::string quoted;
    for (const auto &row : cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            quoted += c > 0 ? std::string(1, format.delimiter) : std::string();
            quoted += '"';
            for (const char b : row[c]) {
                quoted += b == '"' ? std::string("\"\"") : std::string(1, b);
            }
            quoted += '"';
        }
        quoted += "\r\n";
    }
    DelimitedTextFormat plain = format;
    plain.bomBytes = 0;
    check(cellsOf(readDelimitedText(quoted, plain, "fuzz")) == cells);

    const CellGrid grid = readDelimitedText(bytes, format, "fuzz");
    Worksheet sheet;
    try {
        sheet = arrangeWorksheet(grid, options);
    } catch (const DataFileError &) {
        return 0;
    }
    check(sheet.ColCount() >= 2 && sheet.RowCount() >= 3);
    for (std::int32_t c = 1; c < sheet.ColCount(); ++c) {
        check(sheet.Cells(c, 1).find_first_of("\r\n\x1A") == std::string_view::npos);
        for (std::int32_t r = 2; r < sheet.RowCount(); ++r) {
            const std::string_view value = sheet.Cells(c, r);
            check(value.empty() || readNumber(value, options.decimalSeparator).has_value());
        }
    }
    check(!formatWorksheet(sheet, "fuzz").empty());
    return 0;
}
