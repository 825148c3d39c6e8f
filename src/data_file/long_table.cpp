// Reshaping a long table:
//   1. the worksheet's size is checked before anything of it is allocated; the conditions are
//      put in order (first appearance, or sorted: as numbers when all are numbers, else by
//      their characters);
//   2. each observation goes to its slot of the n x k table, in the file's order; a second one
//      for a slot is a trial: refused with both rows named, or summed for the mean. For a large
//      table a second thread does this while the worksheet's cells are allocated and captioned;
//   3. the labels, then the worksheet's values row by row; a slot never observed stays empty.
//
// The slots hold an observation's number + 1, so that the fresh memory of a large table, which
// the system hands out cleared, is already "no observation" and is not cleared a second time.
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

constexpr std::uint32_t kEmpty = 0;
constexpr std::uint32_t kMeanFlag = std::uint32_t{1} << 31; // observations stay below 2^31

// A table of `count` slots, all kEmpty; large ones straight from the system, which clears them.
class Slots {
public:
    explicit Slots(std::size_t count) : count_(count), slots_(Allocator().allocate(count)) {
        if (count * sizeof(std::uint32_t) < Allocator::kMappedBytes) {
            std::memset(slots_, 0, count * sizeof(std::uint32_t));
        }
    }
    ~Slots() { Allocator().deallocate(slots_, count_); }
    Slots(const Slots &) = delete;
    Slots &operator=(const Slots &) = delete;

    std::uint32_t &operator[](std::size_t i) { return slots_[i]; }
    std::uint32_t operator[](std::size_t i) const { return slots_[i]; }

private:
    using Allocator = LargeBlockAllocator<std::uint32_t>;
    std::size_t count_;
    std::uint32_t *slots_;
};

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
    const auto valueOf = [&](std::size_t i) {
        const LongObservation &o = table.observation(i);
        return valueOfCell(grid, values, o.value, o.rowNumber, columns.value + 1);
    };
    const std::size_t count = table.observationCount();
    for (std::size_t i = 0; i < count; ++i) {
        const LongObservation &o = table.observation(i);
        std::uint32_t &slot = slots[std::size_t{o.subject} * k + places[o.condition]];
        if (slot == kEmpty) {
            slot = static_cast<std::uint32_t>(i + 1);
            continue;
        }
        if (options.trials == TrialHandling::Refuse) {
            const std::uint32_t first = slot - 1; // refusing, no slot ever holds a mean
            grid.fail(
                o.rowNumber, columns.value + 1,
                "被験者 \"" + quotedForMessage(grid.utf8Text(table.subjects.text(o.subject))) +
                    "\"、条件 \"" +
                    quotedForMessage(grid.utf8Text(table.conditions.text(o.condition))) +
                    "\" の値が " + integerField(std::int64_t{table.observation(first).rowNumber}) +
                    " 行目にもあります (同じ組み合わせの値は平均する指定のときだけ読みます)");
        }
        if ((slot & kMeanFlag) == 0) {
            means.push_back({valueOf(slot - 1), 1});
            slot = kMeanFlag | static_cast<std::uint32_t>(means.size() - 1);
        }
        MeanSum &mean = means[slot & ~kMeanFlag];
        mean.sum += valueOf(i);
        ++mean.count;
    }
}

// The positions of the conditions in the worksheet, from 0, for the chosen order.
std::vector<std::uint32_t> conditionPlaces(const CellGrid &grid, const LongTable &table,
                                           const DataFileOptions &options) {
    const std::uint32_t k = table.conditions.size();
    std::vector<std::uint32_t> byOrder(k);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    if (options.conditionOrder == ConditionOrder::Sorted) {
        std::vector<std::string> texts;
        std::vector<std::optional<long double>> numbers;
        const ValueReader values(options.decimalSeparator, grid.decimalComma());
        for (std::uint32_t c = 0; c < k; ++c) {
            const GridCell cell = table.conditionCells[c].cell;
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
    const std::vector<std::uint32_t> places = conditionPlaces(grid, table, options);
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
        const std::uint32_t slot = slots[static_cast<std::size_t>(subject - 1) * k +
                                         static_cast<std::size_t>(condition - 1)];
        if (slot == kEmpty) {
            return ValueSource{};
        }
        if ((slot & kMeanFlag) != 0) {
            const MeanSum &mean = means[slot & ~kMeanFlag];
            return ValueSource{ValueSource::Kind::Number, {}, 0, 0, mean.sum / mean.count};
        }
        const LongObservation &o = table.observation(slot - 1);
        return ValueSource{ValueSource::Kind::Cell, o.value, 0, columns.value + 1, 0, o.rowNumber};
    });
    return builder->finish();
}

} // namespace rmanova
