// Long layout over a grid: one row per observation (subject, condition, value).
//   1. the header is the first row that is not empty; it names the columns chosen;
//   2. each row that is not empty becomes a record: its condition gets a number in order of
//      first appearance (with several condition columns or group columns, each column's level
//      does, and the record's condition is the number of their combination), its subject its
//      head, and a value that is not blank its slot. A subject or condition seen only with
//      blank values still gets its row or column, of empty cells;
//   3. the table is reshaped (long_table.h), which numbers the subjects.
// A CSV file is read straight from its bytes the same way (long_text.h), without the grid.
#include "data_file/data_file_words.h"
#include "data_file/import_progress.h"
#include "data_file/layout.h"
#include "data_file/long_table.h"
#include "data_file/value_text.h"

#include <algorithm>
#include <string_view>

namespace rmanova {

using namespace layout_detail;

ImportedWorksheet arrangeLong(const CellGrid &grid, const DataFileOptions &options) {
    const std::size_t header = nextRowWithCells(grid, 0);
    const LongColumns columns = longColumns(grid, header, options);
    std::size_t needed = std::max({columns.subject, columns.condition, columns.value}) + 1;
    for (const std::size_t column : columns.more) {
        needed = std::max(needed, column + 1);
    }

    LongTable table;
    if (columns.factors()) {
        table.factors = LongFactors(columns.conditionColumns(),
                                    columns.more.size() + 1 - columns.conditionColumns());
    }
    LongRecords &records = table.parts.emplace_back(partitionBits(grid.rowCount())).records;
    // Each row once here and the reshaping's units for it.
    beginImportStep(grid, ImportStep::Arranged,
                    static_cast<double>(grid.rowCount()) * (1 + kReshapeUnitsPerRecord));
    ProgressCountdown countdown(grid.progress());
    for (std::size_t r = nextRowWithCells(grid, header + 1); r < grid.rowCount();
         r = nextRowWithCells(grid, r + 1)) {
        countdown.count();
        const std::span<const GridCell> row = grid.row(r);
        const std::uint32_t rowNumber = grid.rowNumber(r);
        if (grid.countsFields() && row.size() < needed) {
            failShortRow(grid, rowNumber, row.size(), needed);
        }
        const GridCell subject = cellAt(row, columns.subject);
        const GridCell condition = cellAt(row, columns.condition);
        for (const auto &[cell, column] :
             {std::pair{subject, columns.subject}, std::pair{condition, columns.condition}}) {
            if (cell.cellKind() == CellKind::NoCachedValue) {
                grid.fail(rowNumber, column + 1, data_file_words::kNoCachedValue);
            }
        }
        // A formula's error names no subject: every row of "#N/A" would be one subject.
        if (subject.cellKind() == CellKind::Error) {
            grid.fail(rowNumber, columns.subject + 1,
                      fillIn(data_file_words::kErrorAsSubject,
                             {quotedForMessage(grid.utf8Text(subject))}));
        }
        std::uint32_t c = 0;
        if (columns.factors()) {
            for (std::size_t f = 0; f < table.factors.columnCount(); ++f) {
                const std::size_t column = columns.factorColumn(f);
                const GridCell cell = cellAt(row, column);
                if (cell.cellKind() == CellKind::NoCachedValue ||
                    (f >= columns.conditionColumns() && cell.cellKind() == CellKind::Error)) {
                    grid.fail(rowNumber, column + 1, notAGroupReason(grid, cell, columns.names[f]));
                }
                const std::string_view text = grid.text(cell);
                table.factors.setLevel(f, text, keyHead(text), true, rowNumber,
                                       [cell] { return cell; });
            }
            c = table.factors.combination();
        } else {
            c = table.conditions.indexOf(grid.text(condition));
            if (c == table.conditionCells.size()) {
                table.conditionCells.push_back({condition, rowNumber});
            }
        }
        const GridCell value = cellAt(row, columns.value);
        const bool blank = value.cellKind() == CellKind::Text && isBlank(grid.text(value));
        const std::string_view subjectText = grid.text(subject);
        const std::uint64_t head = keyHead(subjectText);
        records.add(keyHash(subjectText, head),
                    {head, subject, c, rowNumber,
                     blank ? value_slot::kNone : value_slot::of(grid, value, table.cells)});
    }
    return reshapeLong(grid, table, columns, options);
}

} // namespace rmanova
