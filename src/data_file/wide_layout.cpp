// Wide layout: one row per subject, one column per condition, the labels in the first row.
//   1. the header is the first row that is not empty; rows that are empty are skipped;
//   2. in a text file every row must have as many fields as the header;
//   3. the width is the last column holding anything, header included (an export's trailing
//      empty columns go);
//   4. the subject column: chosen, none, or column 1 when its header is empty or reads like a
//      subject's, or when none of its values is a number (a column of codes like "P01"), and
//      it is not the only column. Its ids must not repeat;
//   5. the worksheet, row by row: labels from the header, values from the rows.
#include "data_file/layout.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "text/integer_field.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace rmanova {

using namespace layout_detail;

namespace {

// Whether column 1 holds subject ids when nothing is chosen.
bool firstColumnIsSubjects(const CellGrid &grid, std::size_t header,
                           const std::vector<std::size_t> &rows, std::size_t width,
                           char sheetSeparator) {
    if (width < 2) {
        return false;
    }
    const GridCell name = cellAt(grid.row(header), 0);
    if (isBlank(grid.text(name)) || looksLikeSubjectHeader(grid.utf8Text(name))) {
        return true;
    }
    const ValueReader values(sheetSeparator, grid.decimalComma());
    bool anyId = false;
    for (const std::size_t r : rows) {
        const GridCell cell = cellAt(grid.row(r), 0);
        if (cell.empty()) {
            continue;
        }
        if (cell.cellKind() == CellKind::Number ||
            (cell.cellKind() == CellKind::Text && values.number(grid.text(cell)))) {
            return false;
        }
        anyId = true;
    }
    return anyId;
}

} // namespace

Worksheet arrangeWide(const CellGrid &grid, const DataFileOptions &options) {
    const std::size_t header = nextRowWithCells(grid, 0);
    const std::size_t headerFields = grid.row(header).size();
    std::vector<std::size_t> rows; // the subjects' rows in the grid
    std::size_t width = 0;         // the last column holding anything, from 1
    for (std::size_t c = 0; c < headerFields; ++c) {
        width = grid.row(header)[c].empty() ? width : c + 1;
    }
    for (std::size_t r = nextRowWithCells(grid, header + 1); r < grid.rowCount();
         r = nextRowWithCells(grid, r + 1)) {
        const std::span<const GridCell> row = grid.row(r);
        if (grid.countsFields() && row.size() != headerFields) {
            grid.fail(grid.rowNumber(r), std::min(row.size(), headerFields) + 1,
                      "フィールドが " + integerField(std::int64_t(row.size())) +
                          " 個あります (見出しの行は " + integerField(std::int64_t(headerFields)) +
                          " 個)");
        }
        for (std::size_t c = row.size(); c > width; --c) {
            if (!row[c - 1].empty()) {
                width = c;
                break;
            }
        }
        rows.push_back(r);
    }

    std::optional<std::size_t> subjectColumn;
    switch (options.subject.by) {
    case ColumnChoice::By::None:
        break;
    case ColumnChoice::By::Default:
        if (firstColumnIsSubjects(grid, header, rows, width, options.decimalSeparator)) {
            subjectColumn = 0;
        }
        break;
    default:
        subjectColumn = chosenColumn(grid, header, width, options.subject, "被験者");
        break;
    }
    std::vector<std::size_t> conditionColumns;
    for (std::size_t c = 0; c < width; ++c) {
        if (c != subjectColumn) {
            conditionColumns.push_back(c);
        }
    }
    const auto k = static_cast<std::int64_t>(conditionColumns.size());
    const auto n = static_cast<std::int64_t>(rows.size());
    checkWorksheetSize(grid, k, n);

    if (subjectColumn) {
        std::unordered_map<std::string_view, std::size_t> seen; // id -> its row in the grid
        seen.reserve(rows.size());
        for (const std::size_t r : rows) {
            const GridCell id = cellAt(grid.row(r), *subjectColumn);
            const std::string_view text = grid.text(id);
            if (isBlank(text)) {
                continue;
            }
            const auto [at, added] = seen.emplace(text, r);
            if (!added) {
                grid.fail(grid.rowNumber(r), *subjectColumn + 1,
                          "被験者 \"" + quotedForMessage(grid.utf8Text(id)) + "\" が " +
                              integerField(std::int64_t{grid.rowNumber(at->second)}) +
                              " 行目にもあります");
            }
        }
    }

    WorksheetBuilder builder(grid, options.decimalSeparator, grid.decimalComma(),
                             static_cast<std::int32_t>(k), static_cast<std::int32_t>(n));
    for (std::size_t c = 0; c < conditionColumns.size(); ++c) {
        builder.setLabel(static_cast<std::int32_t>(c + 1),
                         cellAt(grid.row(header), conditionColumns[c]), grid.rowNumber(header),
                         conditionColumns[c] + 1);
    }
    builder.fillValues([&](std::int32_t condition, std::int32_t subject) {
        const std::size_t r = rows[static_cast<std::size_t>(subject - 1)];
        const std::size_t column = conditionColumns[static_cast<std::size_t>(condition - 1)];
        const GridCell cell = cellAt(grid.row(r), column);
        return cell.empty() ? ValueSource{}
                            : ValueSource{ValueSource::Kind::Cell, cell, r, column + 1, 0};
    });
    return builder.finish();
}

} // namespace rmanova
