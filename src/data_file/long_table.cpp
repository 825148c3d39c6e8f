// Reshaping a long table:
//   1. the worksheet's size is checked before anything of it is allocated; the conditions are
//      put in order (first appearance, or sorted: as numbers when all are numbers, else by
//      their characters);
//   2. each observation goes to its slot of the n x k table, in the file's order; a second one
//      for a slot is a trial: refused with both rows named, or summed for the mean. For a large
//      table a second thread does this while the worksheet's cells are allocated and captioned;
//   3. the labels, then the worksheet's values row by row; a slot never observed stays empty.
//
// The slots hold the value itself (value_slot), so that filling the worksheet reads the slots
// and not the observations or the values' bytes as well (for a file listed condition by
// condition, one far stream fewer per condition). The fresh memory of a large table, which the
// system hands out cleared, is already "no value" and is not cleared a second time. The row of
// a slot's value, needed only for a message, is found again as the first observation of the
// slot's subject and condition.
#include "data_file/long_table.h"

#include "data_file/layout.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "text/integer_field.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <numeric>
#include <optional>
#include <string>

namespace rmanova {

using layout_detail::chosenColumn;

namespace {

// A table of `count` slots, all empty; large ones straight from the system, which clears them.
class Slots {
public:
    explicit Slots(std::size_t count) : count_(count), slots_(Allocator().allocate(count)) {
        if (count * sizeof(std::uint64_t) < Allocator::kMappedBytes) {
            std::memset(static_cast<void *>(slots_), 0, count * sizeof(std::uint64_t));
        }
    }
    ~Slots() { Allocator().deallocate(slots_, count_); }
    Slots(const Slots &) = delete;
    Slots &operator=(const Slots &) = delete;

    std::uint64_t &operator[](std::size_t i) { return slots_[i]; }
    const std::uint64_t &operator[](std::size_t i) const { return slots_[i]; }

private:
    using Allocator = LargeBlockAllocator<std::uint64_t>;
    std::size_t count_;
    std::uint64_t *slots_;
};

// The row number of the first observation of `subject` under `condition`: for a message only.
std::uint32_t firstRowOf(const LongTable &table, std::uint32_t subject, std::uint32_t condition) {
    const std::size_t count = table.observationCount();
    for (std::size_t i = 0; i < count; ++i) {
        const LongObservation o = table.observation(i);
        if (o.subject == subject && o.condition == condition) {
            return o.rowNumber;
        }
    }
    return 0;
}

// firstRowOf for a ValueSource: the key is the subject's number times 2^32 plus the
// condition's.
std::uint32_t firstRowOfKey(const void *table, std::uint64_t key) {
    return firstRowOf(*static_cast<const LongTable *>(table), static_cast<std::uint32_t>(key >> 32),
                      static_cast<std::uint32_t>(key));
}

// The number of the value in `slot`, the first of `subject` under `condition`; refused naming
// its row.
long double firstValueOf(const CellGrid &grid, const ValueReader &values, const LongTable &table,
                         const std::vector<GridCell> &cells, std::uint64_t slot,
                         std::uint32_t subject, std::uint32_t condition, std::size_t column) {
    if (value_slot::isText(slot)) {
        if (const std::optional<long double> read = values.number(value_slot::text(grid, slot))) {
            return *read;
        }
        grid.fail(firstRowOf(table, subject, condition), column,
                  notANumberReason(grid, value_slot::text(grid, slot)));
    }
    return valueOfCell(grid, values, cells[value_slot::number(slot)],
                       firstRowOf(table, subject, condition), column);
}

struct MeanSum {
    long double sum;
    std::uint32_t count;
};

// Puts each observation in its slot, subject by subject and in each condition by condition in
// order of first appearance, in the file's order: a slot already taken is a trial, refused
// naming both rows, or summed into `means`.
void placeObservations(const CellGrid &grid, const LongTable &table, const LongColumns &columns,
                       const DataFileOptions &options, Slots &slots, std::vector<GridCell> &cells,
                       std::vector<MeanSum> &means) {
    const std::uint32_t k = table.conditions.size();
    const ValueReader values(options.decimalSeparator, grid.decimalComma());
    const std::size_t count = table.observationCount();
    for (std::size_t i = 0; i < count; ++i) {
        const LongObservation o = table.observation(i);
        std::uint64_t &slot = slots[std::size_t{o.subject} * k + o.condition];
        if (slot == value_slot::kNone) {
            slot = value_slot::of(grid, o.value, cells);
            continue;
        }
        if (options.trials == TrialHandling::Refuse) { // refusing, no slot ever holds a mean
            grid.fail(o.rowNumber, columns.value + 1,
                      "被験者 \"" +
                          quotedForMessage(grid.utf8Text(table.subjects.text(o.subject))) +
                          "\"、条件 \"" +
                          quotedForMessage(grid.utf8Text(table.conditions.text(o.condition))) +
                          "\" の値が " +
                          integerField(std::int64_t{firstRowOf(table, o.subject, o.condition)}) +
                          " 行目にもあります (同じ組み合わせの値は平均する指定のときだけ読みます)");
        }
        if (value_slot::tag(slot) != value_slot::kMean) {
            means.push_back({firstValueOf(grid, values, table, cells, slot, o.subject, o.condition,
                                          columns.value + 1),
                             1});
            slot = value_slot::mean(0, static_cast<std::uint32_t>(means.size() - 1));
        }
        MeanSum &mean = means[value_slot::number(slot)];
        mean.sum += valueOfCell(grid, values, o.value, o.rowNumber, columns.value + 1);
        ++mean.count;
    }
}

} // namespace

LongColumns longColumns(const CellGrid &grid, std::size_t header, const DataFileOptions &options) {
    const std::size_t width = grid.row(header).size();
    const auto column = [&](const ColumnChoice &choice, std::int32_t position,
                            std::string_view role) {
        if (choice.by == ColumnChoice::By::Default || choice.by == ColumnChoice::By::None) {
            return chosenColumn(grid, header, width, {ColumnChoice::By::Position, "", position},
                                role);
        }
        return chosenColumn(grid, header, width, choice, role);
    };
    LongColumns columns;
    columns.subject = column(options.subject, 1, "被験者");
    columns.condition = column(options.condition, 2, "条件");
    columns.value = column(options.value, 3, "値");
    if (columns.subject == columns.condition || columns.subject == columns.value ||
        columns.condition == columns.value) {
        grid.failFile("被験者、条件、値には別々の列を選んでください (" +
                      integerField(std::int64_t(columns.subject + 1)) + " 列目、" +
                      integerField(std::int64_t(columns.condition + 1)) + " 列目、" +
                      integerField(std::int64_t(columns.value + 1)) + " 列目)");
    }
    return columns;
}

std::vector<std::uint32_t> conditionPlaces(const CellGrid &grid,
                                           const std::vector<ConditionCell> &conditionCells,
                                           const DataFileOptions &options) {
    const auto k = static_cast<std::uint32_t>(conditionCells.size());
    std::vector<std::uint32_t> byOrder(k);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    if (options.conditionOrder == ConditionOrder::Sorted) {
        std::vector<std::string> texts;
        std::vector<std::optional<long double>> numbers;
        const ValueReader values(options.decimalSeparator, grid.decimalComma());
        for (std::uint32_t c = 0; c < k; ++c) {
            const GridCell cell = conditionCells[c].cell;
            texts.push_back(grid.utf8Text(cell));
            numbers.push_back(values.number(grid.text(cell)));
        }
        const bool allNumbers = std::all_of(numbers.begin(), numbers.end(),
                                            [](const auto &n) { return n.has_value(); });
        // UTF-8 bytes compare as their code points do.
        std::stable_sort(byOrder.begin(), byOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (allNumbers && *numbers[a] != *numbers[b]) {
                return *numbers[a] < *numbers[b];
            }
            return texts[a] < texts[b];
        });
    }
    std::vector<std::uint32_t> places(k);
    for (std::uint32_t p = 0; p < k; ++p) {
        places[byOrder[p]] = p;
    }
    return places;
}

[[noreturn]] void failShortRow(const CellGrid &grid, std::uint32_t rowNumber, std::size_t fields,
                               std::size_t needed) {
    grid.fail(rowNumber, fields + 1,
              "フィールドが " + integerField(std::int64_t(fields)) + " 個しかありません (" +
                  integerField(std::int64_t(needed)) + " 列目まで読みます)");
}

std::uint64_t value_slot::of(const CellGrid &grid, GridCell cell, std::vector<GridCell> &cells) {
    if (cell.size != 0 &&
        (cell.cellKind() == CellKind::Text || cell.cellKind() == CellKind::Number)) {
        if (cell.size <= kHeldBytes) {
            const std::string_view text = grid.text(cell);
            return held(text.data(), text.size(), text.size());
        }
        if (!cell.inArena && cell.size <= kMaxSourceSize) {
            return sourceText(cell.offset, cell.size);
        }
    }
    cells.push_back(cell);
    return value_slot::cell(static_cast<std::uint32_t>(cells.size() - 1));
}

LongSheet::LongSheet(const CellGrid &grid, const std::vector<ConditionCell> &conditionCells,
                     std::size_t subjects, const LongColumns &columns,
                     const DataFileOptions &options)
    : grid_(grid), conditionCells_(conditionCells), columns_(columns), options_(options),
      subjects_(static_cast<std::uint32_t>(subjects)) {
    checkWorksheetSize(grid, static_cast<std::int64_t>(conditionCells.size()),
                       static_cast<std::int64_t>(subjects));
    places_ = conditionPlaces(grid, conditionCells, options);
    byPlace_.resize(places_.size());
    for (std::uint32_t c = 0; c < places_.size(); ++c) {
        byPlace_[places_[c]] = c;
    }
}

void LongSheet::makeBuilder() {
    builder_.emplace(grid_, options_.decimalSeparator, grid_.decimalComma(),
                     static_cast<std::int32_t>(conditions()), static_cast<std::int32_t>(subjects_));
}

void LongSheet::setLabels() {
    for (std::uint32_t p = 0; p < conditions(); ++p) {
        const ConditionCell &label = conditionCells_[byPlace_[p]];
        builder_->setLabel(static_cast<std::int32_t>(p + 1), label.cell, label.rowNumber,
                           columns_.condition + 1);
    }
}

Worksheet reshapeLong(const CellGrid &grid, const LongTable &table, const LongColumns &columns,
                      const DataFileOptions &options) {
    LongSheet sheet(grid, table.conditionCells, table.subjects.size(), columns, options);
    const std::uint32_t k = sheet.conditions();
    Slots slots(std::size_t{sheet.subjects()} * k);
    std::vector<GridCell> cells;
    std::vector<MeanSum> means;
    sheet.make([&] { placeObservations(grid, table, columns, options, slots, cells, means); });
    return sheet.fill(
        [&](std::uint32_t c, std::uint32_t s) -> const std::uint64_t & {
            return slots[std::size_t{s} * k + c];
        },
        [&](std::uint64_t slot) {
            const MeanSum &mean = means[value_slot::number(slot)];
            return mean.sum / mean.count;
        },
        cells, &firstRowOfKey, &table);
}

} // namespace rmanova
