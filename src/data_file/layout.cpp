/*
 * Picks the wide or the long arrangement for a grid and supplies the row, column and header checks
 * used on the way. The search for a row with cells comes first, so neither arrangement starts on a
 * grid without a header; the long one then uses the same search to find that header and to step
 * over empty rows. Column indices run from 0 inside, while positions in choices and messages count
 * from 1.
 */
#include "data_file/layout.h"

#include "data_file/data_file_words.h"
#include "data_file/value_text.h"
#include "text/integer_field.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace rmanova {

using namespace layout_detail;

ImportedWorksheet arrangeWithWarnings(const CellGrid &grid, const DataFileOptions &options) {
    if (nextRowWithCells(grid, 0) == grid.rowCount()) {
        grid.failFile(data_file_words::kEmptyFile);
    }
    if (options.layout == DataLayout::Long) {
        return arrangeLong(grid, options);
    }
    return arrangeWide(grid, options);
}

Worksheet arrangeWorksheet(const CellGrid &grid, const DataFileOptions &options) {
    return arrangeWithWarnings(grid, options).worksheet;
}

std::vector<std::vector<std::string>> gridTexts(const CellGrid &grid, std::size_t rows) {
    std::vector<std::vector<std::string>> texts;
    std::size_t width = 0;
    for (std::size_t r = 0; r < grid.rowCount() && texts.size() < rows; ++r) {
        std::vector<std::string> &row = texts.emplace_back();
        for (const GridCell cell : grid.row(r)) {
            row.push_back(grid.utf8Text(cell));
        }
        width = std::max(width, row.size());
    }
    // Only the rows taken set the width, so resizing adds empty texts and never cuts: rows of 2
    // and 3 cells both end with 3.
    for (std::vector<std::string> &row : texts) {
        row.resize(width);
    }
    return texts;
}

namespace layout_detail {

bool isEmptyRow(std::span<const GridCell> row) {
    return std::all_of(row.begin(), row.end(), [](GridCell cell) { return cell.empty(); });
}

std::size_t nextRowWithCells(const CellGrid &grid, std::size_t from) {
    while (from < grid.rowCount() && isEmptyRow(grid.row(from))) {
        ++from;
    }
    return from;
}

std::size_t chosenColumn(const CellGrid &grid, std::size_t header, std::size_t width,
                         const ColumnChoice &choice, const Word &role) {
    const std::span<const GridCell> names = grid.row(header);
    const auto byName = [&]() -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        // The search goes on past a match so that a second one is refused: "id" in the header
        // id,x,id is reported for columns 1 and 3.
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (grid.utf8Text(names[c]) != choice.name) {
                continue;
            }
            if (found) {
                grid.failFile(
                    fillIn(data_file_words::kColumnTwice, {role, quotedForMessage(choice.name),
                                                           integerField(std::int64_t(*found + 1)),
                                                           integerField(std::int64_t(c + 1))}));
            }
            found = c;
        }
        return found;
    };
    const auto byPosition = [&](std::int64_t position) -> std::size_t {
        // The test for less than 1 comes first, so the cast sees positive numbers alone. With a
        // width of 5, positions 1 to 5 become 0 to 4.
        if (position < 1 || static_cast<std::uint64_t>(position) > width) {
            grid.failFile(
                fillIn(data_file_words::kNoColumnAt,
                       {role, integerField(position), integerField(std::int64_t(width))}));
        }
        return static_cast<std::size_t>(position - 1);
    };
    switch (choice.by) {
    case ColumnChoice::By::Position:
        return byPosition(choice.position);
    case ColumnChoice::By::Name:
    case ColumnChoice::By::NameOrPosition:
        // A header's text wins over a position: with NameOrPosition, "2" takes the column headed 2
        // wherever it stands, and counts columns only when none is so headed.
        if (const auto found = byName()) {
            return *found;
        }
        if (choice.by == ColumnChoice::By::NameOrPosition) {
            std::int64_t position = 0;
            const char *end = choice.name.data() + choice.name.size();
            const auto read = std::from_chars(choice.name.data(), end, position);
            // The whole text must be the number: "3a" stops before `end` and is reported as a
            // missing name, as is a number beyond 64 bits, while "-1" goes on to the range check.
            if (read.ec == std::errc() && read.ptr == end && !choice.name.empty()) {
                return byPosition(position);
            }
        }
        grid.failFile(
            fillIn(data_file_words::kNoColumnNamed, {role, quotedForMessage(choice.name)}));
    case ColumnChoice::By::Default:
    case ColumnChoice::By::None:
        break;
    }
    // Default and None name no column, yet 0 is also the first column's index, so a caller has to
    // look at `choice.by` to tell the two apart.
    return 0;
}

void refuseColumnTwice(const CellGrid &grid, std::size_t header,
                       const std::vector<RoleColumn> &columns) {
    for (std::size_t b = 1; b < columns.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a) {
            if (columns[a].column != columns[b].column) {
                continue;
            }
            const Message place = fillIn(
                data_file_words::kColumnPlace,
                {integerField(std::int64_t(columns[b].column + 1)),
                 quotedForMessage(grid.utf8Text(cellAt(grid.row(header), columns[b].column)))});
            // Roles are compared by address: two entries share a role only when they point to the
            // same Word.
            grid.failFile(
                columns[a].role == columns[b].role
                    ? fillIn(data_file_words::kColumnChosenTwice, {*columns[a].role, place})
                    : fillIn(data_file_words::kColumnChosenForTwo,
                             {*columns[a].role, *columns[b].role, place}));
        }
    }
}

Message notAGroupReason(const CellGrid &grid, GridCell cell, std::string_view name) {
    switch (cell.cellKind()) {
    case CellKind::Error:
        return fillIn(data_file_words::kErrorAsGroup, {quotedForMessage(grid.utf8Text(cell))});
    case CellKind::NoCachedValue:
        return data_file_words::kNoCachedValue;
    default:
        break;
    }
    if (isBlank(grid.text(cell))) {
        return fillIn(data_file_words::kEmptyGroupValue, {quotedForMessage(std::string(name))});
    }
    return {};
}

bool looksLikeSubjectHeader(std::string_view utf8) {
    // Entries have to be written as the loop below leaves a header, in lower case without
    // separators, or they never match. The size must equal their count, since a spare entry would
    // be an empty text and match an empty header.
    static constexpr std::array<std::string_view, 18> kNames = {
        "id",     "no",          "subject",       "subjects", "subj",     "subjectid",
        "subjid", "participant", "participantid", "pid",      "sid",      "番号",
        "被験者", "被験者id",    "被験者番号",    "参加者",   "参加者id", "参加者番号"};
    std::string key;
    for (const char c : utf8) {
        if (c == ' ' || c == '_' || c == '-' || c == '\t') {
            continue;
        }
        // Only the bytes A to Z change, so multi-byte UTF-8 characters pass whole. "Subject ID"
        // becomes "subjectid" and matches; "subject_1" becomes "subject1" and does not.
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::find(kNames.begin(), kNames.end(), key) != kNames.end();
}

} // namespace layout_detail
} // namespace rmanova
