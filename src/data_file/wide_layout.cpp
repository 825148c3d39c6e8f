// Wide layout: one row per subject, one column per condition, the labels in the first row.
//   1. the header is the first row that is not empty; rows that are empty are skipped;
//   2. in a text file every row must have as many fields as the header;
//   3. the width is the last column holding anything, header included (an export's trailing
//      empty columns go);
//   4. the group columns (--between), each a between-subject factor and no condition: every
//      subject's cell in them must hold a value;
//   5. the subject column: chosen (--subject), none (--no-subject), or decided by the rule
//      below among the columns that are no group column. Its ids must not repeat;
//   6. the worksheet, row by row: labels from the header, values from the rows.
//
// The rule for column 1 when nothing is chosen, case by case, the first that fits ("a number"
// is a number cell or a text the worksheet or the file reads as one; a property of the values
// holds for every subject's row):
//
//   column 1's header        the other headers      column 1's values        read as
//   empty, or like an id's   any                    any                      ids
//     ("id", "No", "subject", "番号", "被験者", ...: looksLikeSubjectHeader)
//   any                      any                    none a number (codes)    ids
//   not a number ("Chick")   all numbers            distinct integers        ids (pandas' pivot,
//                            ("0", "2", "4")                                 R's pivot_wider of
//                                                                            numeric times)
//   not of their form        one stem, '.' and a    distinct integers        ids (R's reshape)
//                            number ("weight.0")
//   any other ("前")         any ("中", "後")       1, 2, ..., n (or 0, 1,   data, with a warning
//                                                   ..., n - 1) in order     that they may be ids
//   any other ("前")         any ("中", "後")       anything else (reaction  data
//                                                   times, some repeated)
//
// Row numbers before the ids (R's write.csv with its row names, pandas' to_csv with its index,
// when the data has an id column of its own): when column 1 reads as ids with an empty header
// and integers that increase from row to row, and column 2 reads as ids by the rule above among
// the columns after it, both are left out and column 2 holds the ids. A single column is never
// the ids. The warning (DataFileWarning) names the column and the options that change the
// choice: --subject COL (the ids) and --no-subject (a condition). Group columns are not among
// the columns the rule sees: "column 1" is the first column that is no group column.
#include "data_file/data_file_words.h"
#include "data_file/layout.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "text/integer_field.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace rmanova {

using namespace layout_detail;

namespace {

// What the rule (above) makes of the first columns when nothing is chosen.
struct FirstColumns {
    std::optional<std::size_t> subject;     // the ids' column
    std::optional<std::size_t> rowNumbers;  // row numbers before it, left out too
    std::optional<std::int64_t> countsFrom; // column 1 read as data counts 0 or 1, 2, ...
};

// The rule over `columns`, the file's columns it sees (from 0, in order): what it decides are
// places among them.
class FirstColumnRule {
public:
    FirstColumnRule(const CellGrid &grid, std::size_t header, const std::vector<std::size_t> &rows,
                    const std::vector<std::size_t> &columns, char sheetSeparator)
        : grid_(grid), header_(header), rows_(rows), columns_(columns), width_(columns.size()),
          values_(sheetSeparator, grid.decimalComma()) {}

    FirstColumns decide() const {
        if (width_ < 2) {
            return {};
        }
        if (!readsAsIds(0)) {
            return {std::nullopt, std::nullopt, rows_.size() >= 2 ? countsFrom(0) : std::nullopt};
        }
        if (width_ >= 3 && isBlank(grid_.text(headerCell(0))) && increasingIntegers(0) &&
            readsAsIds(1)) {
            return {1, 0, std::nullopt};
        }
        return {0, std::nullopt, std::nullopt};
    }

private:
    GridCell headerCell(std::size_t column) const {
        return cellAt(grid_.row(header_), columns_[column]);
    }
    GridCell cell(std::size_t row, std::size_t column) const {
        return cellAt(grid_.row(row), columns_[column]);
    }

    std::optional<long double> number(GridCell cell) const {
        if (cell.cellKind() != CellKind::Number && cell.cellKind() != CellKind::Text) {
            return std::nullopt; // dates, booleans, errors
        }
        return values_.number(grid_.text(cell));
    }
    // A number cell is a number even where its text is not one the worksheet reads.
    bool isNumber(GridCell cell) const {
        return !cell.empty() && (cell.cellKind() == CellKind::Number || number(cell).has_value());
    }
    std::optional<std::int64_t> integer(GridCell cell) const {
        const std::optional<long double> value = number(cell);
        if (!value || *value != std::trunc(*value) || std::fabs(*value) > 0x1p62L) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*value);
    }

    // The first three cases of the rule for `column` among the columns after it.
    bool readsAsIds(std::size_t column) const {
        const GridCell name = headerCell(column);
        if (isBlank(grid_.text(name)) || looksLikeSubjectHeader(grid_.utf8Text(name))) {
            return true;
        }
        bool anyValue = false;
        bool anyNumber = false;
        for (std::size_t r = 0; r < rows_.size() && !anyNumber; ++r) {
            const GridCell value = cell(rows_[r], column);
            anyValue = anyValue || !value.empty();
            anyNumber = isNumber(value);
        }
        if (!anyNumber) {
            return anyValue;
        }
        return numberedAfter(column) && distinctIntegers(column);
    }

    // Whether the headers after `column` number the conditions and its own does not: all are
    // numbers ("0", "2", "4"), or all one stem ending in '.' and a number ("weight.0",
    // "weight.2", as R's reshape names them) that its header does not start with.
    bool numberedAfter(std::size_t column) const {
        if (column + 1 >= width_) {
            return false;
        }
        const std::string first = grid_.utf8Text(headerCell(column + 1));
        const std::string stem = isNumber(headerCell(column + 1)) ? std::string() : stemOf(first);
        if (stem.empty() && !isNumber(headerCell(column + 1))) {
            return false;
        }
        for (std::size_t c = column + 2; c < width_; ++c) {
            const GridCell header = headerCell(c);
            if (stem.empty() ? !isNumber(header) : stemOf(grid_.utf8Text(header)) != stem) {
                return false;
            }
        }
        const GridCell own = headerCell(column);
        return stem.empty() ? !isNumber(own) : !grid_.utf8Text(own).starts_with(stem);
    }

    // "weight." of "weight.2.5": the text up to the first '.' that a number follows; empty
    // when there is none.
    std::string stemOf(std::string_view header) const {
        for (std::size_t dot = header.find('.'); dot != std::string_view::npos;
             dot = header.find('.', dot + 1)) {
            if (dot > 0 && values_.number(header.substr(dot + 1))) {
                return std::string(header.substr(0, dot + 1));
            }
        }
        return {};
    }

    // Every subject's row holds an integer, each greater than the one before (row numbers,
    // whatever rows were left out before the file was written).
    bool increasingIntegers(std::size_t column) const {
        std::optional<std::int64_t> before;
        for (const std::size_t r : rows_) {
            const std::optional<std::int64_t> value = integer(cell(r, column));
            if (!value || (before && *value <= *before)) {
                return false;
            }
            before = value;
        }
        return true;
    }

    // Ids in order need no table; others are sorted to find two alike.
    bool distinctIntegers(std::size_t column) const {
        if (increasingIntegers(column)) {
            return true;
        }
        std::vector<std::int64_t> ids;
        ids.reserve(rows_.size());
        for (const std::size_t r : rows_) {
            const std::optional<std::int64_t> id = integer(cell(r, column));
            if (!id) {
                return false;
            }
            ids.push_back(*id);
        }
        std::sort(ids.begin(), ids.end());
        return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    }

    // 0 or 1 when the column holds exactly that in the first row, and one more in each after.
    std::optional<std::int64_t> countsFrom(std::size_t column) const {
        std::optional<std::int64_t> from;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const std::optional<std::int64_t> value = integer(cell(rows_[r], column));
            if (!value) {
                return std::nullopt;
            }
            if (r == 0) {
                if (*value != 0 && *value != 1) {
                    return std::nullopt;
                }
                from = *value;
            } else if (*value != *from + static_cast<std::int64_t>(r)) {
                return std::nullopt;
            }
        }
        return from;
    }

    const CellGrid &grid_;
    std::size_t header_;
    const std::vector<std::size_t> &rows_;
    const std::vector<std::size_t> &columns_;
    std::size_t width_;
    ValueReader values_;
};

// Whether `name` can stand on a command line as it is: letters (any beyond ASCII), digits and
// a few marks no shell reads.
bool isPlainWord(std::string_view name) {
    return !name.empty() && name.front() != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                      (c >= 'A' && c <= 'Z') ||
                      std::string_view("_-.+,/:@").find(c) != std::string_view::npos;
           });
}

// The words of the warning for a first column read as data that counts like ids: the file's
// column `column` (from 0).
DataFileWarning mayBeIdsWarning(const CellGrid &grid, std::size_t header, std::size_t column,
                                std::int64_t from, std::size_t subjects) {
    const std::string name = grid.utf8Text(cellAt(grid.row(header), column));
    const std::string position = integerField(static_cast<std::int64_t>(column + 1));
    // The column by its name where that can be typed as it is and names no other, else by its
    // place (unless a column's name is that number, which --subject would take first).
    std::size_t named = 0;
    bool numberTaken = false;
    for (const GridCell cell : grid.row(header)) {
        named += grid.utf8Text(cell) == name ? 1 : 0;
        numberTaken = numberTaken || grid.utf8Text(cell) == position;
    }
    std::string choice = name;
    if (!isPlainWord(name) || name.size() > 40 || named > 1) {
        if (!numberTaken) {
            choice = position;
        } else {
            choice = "'";
            for (const char c : name) {
                choice += c == '\'' ? std::string("'\\''") : std::string(1, c);
            }
            choice += "'";
        }
    }
    const std::int64_t last = from + static_cast<std::int64_t>(subjects) - 1;
    return {
        DataFileWarning::Kind::MaybeSubjectIds, column + 1,
        fillIn(data_file_words::kMayBeSubjectIds,
               {position, quotedForMessage(name), integerField(from), integerField(last), choice})};
}

// The between-subject factor of group column `column`: each subject's value, in the order of
// the rows; refused, naming the cell, where one holds none.
FileBetweenFactor betweenFactor(const CellGrid &grid, std::size_t header,
                                const std::vector<std::size_t> &rows, std::size_t column) {
    FileBetweenFactor factor;
    factor.name = grid.utf8Text(cellAt(grid.row(header), column));
    factor.column = column + 1;
    factor.levelOf.reserve(rows.size());
    std::unordered_map<std::string_view, std::int32_t> levels;
    for (const std::size_t r : rows) {
        const GridCell cell = cellAt(grid.row(r), column);
        if (const Message reason = notAGroupReason(grid, cell, factor.name); !reason.empty()) {
            grid.fail(grid.rowNumber(r), column + 1, reason);
        }
        const auto [at, added] =
            levels.emplace(grid.text(cell), static_cast<std::int32_t>(factor.levels.size()));
        if (added) {
            factor.levels.push_back(grid.utf8Text(cell));
        }
        factor.levelOf.push_back(at->second);
    }
    return factor;
}

} // namespace

ImportedWorksheet arrangeWide(const CellGrid &grid, const DataFileOptions &options) {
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
                      fillIn(data_file_words::kWrongFieldCount,
                             {integerField(std::int64_t(row.size())),
                              integerField(std::int64_t(headerFields))}));
        }
        for (std::size_t c = row.size(); c > width; --c) {
            if (!row[c - 1].empty()) {
                width = c;
                break;
            }
        }
        rows.push_back(r);
    }

    std::vector<RoleColumn> roles;
    std::vector<std::size_t> groupColumns;
    std::vector<bool> isGroup(width, false);
    for (const ColumnChoice &choice : options.between) {
        groupColumns.push_back(
            chosenColumn(grid, header, width, choice, data_file_words::kGroupRole));
        roles.push_back({&data_file_words::kGroupRole, groupColumns.back()});
        isGroup[groupColumns.back()] = true;
    }
    std::vector<std::size_t> ruled; // the columns the rule for column 1 sees
    for (std::size_t c = 0; c < width; ++c) {
        if (!isGroup[c]) {
            ruled.push_back(c);
        }
    }

    std::optional<std::size_t> subjectColumn;
    std::optional<std::size_t> rowNumbers;
    std::vector<DataFileWarning> warnings;
    switch (options.subject.by) {
    case ColumnChoice::By::None:
        break;
    case ColumnChoice::By::Default: {
        const FirstColumns first =
            FirstColumnRule(grid, header, rows, ruled, options.decimalSeparator).decide();
        const auto column = [&](std::optional<std::size_t> place) {
            return place ? std::optional<std::size_t>(ruled[*place]) : std::nullopt;
        };
        subjectColumn = column(first.subject);
        rowNumbers = column(first.rowNumbers);
        if (first.countsFrom) {
            warnings.push_back(
                mayBeIdsWarning(grid, header, ruled[0], *first.countsFrom, rows.size()));
        }
        break;
    }
    default:
        subjectColumn =
            chosenColumn(grid, header, width, options.subject, data_file_words::kSubjectRole);
        roles.insert(roles.begin(), {&data_file_words::kSubjectRole, *subjectColumn});
        break;
    }
    refuseColumnTwice(grid, header, roles);
    std::vector<std::size_t> conditionColumns;
    for (const std::size_t c : ruled) {
        if (c != subjectColumn && c != rowNumbers) {
            conditionColumns.push_back(c);
        }
    }
    const auto k = static_cast<std::int64_t>(conditionColumns.size());
    const auto n = static_cast<std::int64_t>(rows.size());
    checkWorksheetSize(grid, k, n);

    SubjectIds ids;
    if (subjectColumn) {
        std::unordered_map<std::string_view, std::size_t> seen; // id -> its row in the grid
        seen.reserve(rows.size());
        ids.reserve(rows.size(), 0);
        for (const std::size_t r : rows) {
            const GridCell id = cellAt(grid.row(r), *subjectColumn);
            const std::string_view text = grid.text(id);
            if (isBlank(text)) {
                ids.push_back({});
                continue;
            }
            ids.push_back(grid.utf8Text(id));
            const auto [at, added] = seen.emplace(text, r);
            if (!added) {
                grid.fail(grid.rowNumber(r), *subjectColumn + 1,
                          fillIn(data_file_words::kRepeatedSubject,
                                 {quotedForMessage(grid.utf8Text(id)),
                                  integerField(std::int64_t{grid.rowNumber(at->second)})}));
            }
        }
    }

    FileDesign design;
    for (const std::size_t column : groupColumns) {
        design.between.push_back(betweenFactor(grid, header, rows, column));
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
    return {builder.finish(), std::move(warnings), std::move(design), std::move(ids)};
}

} // namespace rmanova
