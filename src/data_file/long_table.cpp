// Reshaping a long table:
//   1. the worksheet's size is checked before anything of it is allocated; the conditions are
//      put in order (first appearance, or sorted: as numbers when all are numbers, else by
//      their characters);
//   2. each observation goes to its slot of the n x k table, in the file's order; a second one
//      for a slot is a trial: refused with both rows named, or summed for the mean. For a large
//      table a second thread does this while the worksheet's cells are allocated and captioned;
//   3. the labels, then the worksheet's values row by row; a slot never observed stays empty.
//
// The slots hold the value's cell itself, so that filling the worksheet reads the slots and the
// values' bytes and not the observations as well (for a file listed condition by condition,
// one far stream fewer per condition). A cell of all zero bits is an empty text, which no
// observation has, so the fresh memory of a large table, which the system hands out cleared,
// is already "no observation" and is not cleared a second time; a mean of trials is a cell of
// a kind no cell has, its offset the mean's number. The row of a slot's value, needed only for
// a message, is found again as the first observation of the slot's subject and condition.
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

constexpr std::uint32_t kMeanKind = 7; // beyond every CellKind

bool isEmpty(GridCell slot) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &slot, sizeof bits);
    return bits == 0;
}
bool isMean(GridCell slot) { return slot.kind == kMeanKind; }
GridCell meanSlot(std::size_t mean) {
    GridCell slot;
    slot.offset = static_cast<std::uint32_t>(mean); // trials are fewer than the cells
    slot.kind = kMeanKind;
    return slot;
}

// A table of `count` slots, all empty; large ones straight from the system, which clears them.
class Slots {
public:
    explicit Slots(std::size_t count) : count_(count), slots_(Allocator().allocate(count)) {
        if (count * sizeof(GridCell) < Allocator::kMappedBytes) {
            std::memset(static_cast<void *>(slots_), 0, count * sizeof(GridCell));
        }
    }
    ~Slots() { Allocator().deallocate(slots_, count_); }
    Slots(const Slots &) = delete;
    Slots &operator=(const Slots &) = delete;

    GridCell &operator[](std::size_t i) { return slots_[i]; }
    GridCell operator[](std::size_t i) const { return slots_[i]; }

private:
    using Allocator = LargeBlockAllocator<GridCell>;
    std::size_t count_;
    GridCell *slots_;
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
                         GridCell slot, std::uint32_t subject, std::uint32_t condition,
                         std::size_t column) {
    if (slot.cellKind() == CellKind::Text || slot.cellKind() == CellKind::Number) {
        if (const std::optional<long double> read = values.number(grid.text(slot))) {
            return *read;
        }
    }
    return valueOfCell(grid, values, slot, firstRowOf(table, subject, condition), column);
}

struct MeanSum {
    long double sum;
    std::uint32_t count;
};

// Puts each observation in its slot, in the file's order: a slot already taken is a trial,
// refused naming both rows, or summed into `means`.
void placeObservations(const CellGrid &grid, const LongTable &table, const LongColumns &columns,
                       const DataFileOptions &options, const std::vector<std::uint32_t> &places,
                       Slots &slots, std::vector<MeanSum> &means) {
    const std::uint32_t k = table.conditions.size();
    const ValueReader values(options.decimalSeparator, grid.decimalComma());
    const std::size_t count = table.observationCount();
    for (std::size_t i = 0; i < count; ++i) {
        const LongObservation o = table.observation(i);
        GridCell &slot = slots[std::size_t{o.subject} * k + places[o.condition]];
        if (isEmpty(slot)) {
            slot = o.value;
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
        if (!isMean(slot)) {
            means.push_back(
                {firstValueOf(grid, values, table, slot, o.subject, o.condition, columns.value + 1),
                 1});
            slot = meanSlot(means.size() - 1);
        }
        MeanSum &mean = means[slot.offset];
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

Worksheet reshapeLong(const CellGrid &grid, const LongTable &table, const LongColumns &columns,
                      const DataFileOptions &options) {
    checkWorksheetSize(grid, table.conditions.size(), table.subjects.size());

    const std::uint32_t k = table.conditions.size();
    const std::vector<std::uint32_t> places = conditionPlaces(grid, table.conditionCells, options);
    Slots slots(std::size_t{table.subjects.size()} * k);
    std::vector<MeanSum> means;
    const auto place = [&] {
        placeObservations(grid, table, columns, options, places, slots, means);
    };
    // A large table's observations find their slots while the worksheet's cells are allocated
    // and captioned. The builder's failure (memory) comes first, as it would in turn.
    std::optional<WorksheetBuilder> builder;
    const std::int64_t cells = std::int64_t{k + 1} * (std::int64_t{table.subjects.size()} + 2);
    if (cells < kCellsForTwoThreads) {
        builder.emplace(grid, options.decimalSeparator, grid.decimalComma(),
                        static_cast<std::int32_t>(k),
                        static_cast<std::int32_t>(table.subjects.size()));
        place();
    } else {
        std::exception_ptr placeFailure;
        auto placed = std::async(std::launch::async, [&] {
            try {
                place();
            } catch (...) {
                placeFailure = std::current_exception();
            }
        });
        try {
            builder.emplace(grid, options.decimalSeparator, grid.decimalComma(),
                            static_cast<std::int32_t>(k),
                            static_cast<std::int32_t>(table.subjects.size()));
        } catch (...) {
            placed.wait();
            throw;
        }
        placed.wait();
        if (placeFailure) {
            std::rethrow_exception(placeFailure);
        }
    }

    std::vector<std::uint32_t> byPlace(k);
    for (std::uint32_t c = 0; c < k; ++c) {
        byPlace[places[c]] = c;
    }
    for (std::uint32_t p = 0; p < k; ++p) {
        const ConditionCell &label = table.conditionCells[byPlace[p]];
        builder->setLabel(static_cast<std::int32_t>(p + 1), label.cell, label.rowNumber,
                          columns.condition + 1);
    }
    builder->fillValues([&](std::int32_t condition, std::int32_t subject) {
        const GridCell slot = slots[static_cast<std::size_t>(subject - 1) * k +
                                    static_cast<std::size_t>(condition - 1)];
        if (isEmpty(slot)) {
            return ValueSource{};
        }
        if (isMean(slot)) {
            const MeanSum &mean = means[slot.offset];
            return ValueSource{ValueSource::Kind::Number, {}, 0, 0, mean.sum / mean.count};
        }
        const std::uint64_t key = std::uint64_t(subject - 1) << 32 | byPlace[condition - 1];
        return ValueSource{ValueSource::Kind::Cell, slot,   0,  columns.value + 1, 0, 0,
                           &firstRowOfKey,          &table, key};
    });
    return builder->finish();
}

} // namespace rmanova
