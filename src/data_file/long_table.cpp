// Reshaping a long table, partition by partition (LongRecords: the records of a subject all in
// one partition, a partition's subjects and slots small enough for the caches), so that a file
// whose rows follow no order is reshaped at about the speed of one in blocks:
//   1. each partition's subjects are numbered in order of first appearance, two threads taking
//      the partitions in turn; all subjects are then put in order of their first rows (a radix
//      sort), and the worksheet's size is checked before anything of its size is allocated; the
//      conditions are put in order (first appearance, or sorted: as numbers when all are
//      numbers, else by their characters);
//   2. each partition's records go to their slots, the partition's subjects' rows of slots lying
//      together, in the file's order; a second value for a slot is a trial: refused with both
//      rows named, or summed for the mean. With group columns, each record's group must be its
//      subject's first row's, and not blank. The failure of the earliest row among the
//      partitions' is the one the file's order meets first, since a trial and its first value
//      (a group and its subject's first row) are always in one partition;
//   3. the records are let go, the worksheet's cells made, the labels set, and the values filled
//      row by row, each subject's row of slots fetched a few subjects ahead.
//
// The slots hold the value itself (value_slot), so that filling the worksheet reads the slots
// and not the records or the values' bytes as well; beside them, the row of each value, for a
// message. The fresh memory of a large table, which the system hands out cleared, is already
// "no value" and is not cleared a second time.
#include "data_file/long_table.h"

#include "data_file/data_file_words.h"
#include "data_file/layout.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "text/integer_field.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <numeric>
#include <optional>
#include <span>
#include <string>

namespace rmanova {

using layout_detail::chosenColumn;
using layout_detail::notAGroupReason;
using layout_detail::refuseColumnTwice;
using layout_detail::RoleColumn;

namespace {

struct MeanSum {
    long double sum;
    std::uint32_t count;
};

// A subject where it first appears.
struct FirstRow {
    std::uint32_t rowNumber; // in the file
    GridCell cell;
};

// What the reshaping finds in one partition of the table's records.
struct Partition {
    std::vector<FirstRow> subjects;              // numbered in order of first appearance
    std::vector<std::uint32_t> subjectOf;        // by record, in the file's order: its subject
    std::vector<std::uint32_t> firstCombination; // with factors, by subject: its first row's
    std::uint32_t base = 0;                      // the number of its first subject among all
    std::vector<MeanSum> means;
    std::uint32_t failureRow = 0xFFFFFFFF; // the row where placing its records failed
    std::exception_ptr failure;
};

// Runs `work` on this thread and a second one.
template <typename Work> void onTwoThreads(const Work &work) {
    std::atomic<bool> stop = false; // the work runs to its end
    SecondThread second(stop);
    second.start(work);
    work();
    second.join();
}

// Calls `f(partition, index)` for each partition, on two threads when there are several, each
// with a KeyIndex of its own, and counts each partition's records for `progress`.
template <typename RecordsOf, typename F>
void forEachPartition(std::size_t partitions, SharedProgress *progress, const RecordsOf &recordsOf,
                      const F &f) {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        KeyIndex index;
        ProgressCountdown countdown(progress);
        for (std::size_t p = next++; p < partitions; p = next++) {
            f(p, index);
            countdown.count(static_cast<std::int64_t>(recordsOf(p)));
        }
    };
    if (partitions < 2) {
        work();
    } else {
        onTwoThreads(work);
    }
}

// The numbers 0..n-1 of `keys` (a row number times 2^32 plus the number) in the order of their
// row numbers, all different: by a radix sort of the rows, 11 bits a pass.
std::vector<std::uint32_t> inRowOrder(std::vector<std::uint64_t> keys) {
    std::uint64_t largest = 0;
    for (const std::uint64_t key : keys) {
        largest = std::max(largest, key);
    }
    std::vector<std::uint64_t> sorted(keys.size());
    constexpr int kBits = 11;
    for (int shift = 32; shift < 64 && (largest >> shift) != 0; shift += kBits) {
        std::vector<std::size_t> starts((std::size_t{1} << kBits) + 1, 0);
        const auto digit = [shift](std::uint64_t key) {
            return static_cast<std::size_t>(key >> shift) & ((std::size_t{1} << kBits) - 1);
        };
        for (const std::uint64_t key : keys) {
            ++starts[digit(key) + 1];
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const std::uint64_t key : keys) {
            sorted[starts[digit(key)]++] = key;
        }
        keys.swap(sorted);
    }
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t g = 0; g < keys.size(); ++g) {
        order[g] = static_cast<std::uint32_t>(keys[g]);
    }
    return order;
}

// The reshaping of a table, partition by partition: a partition's subjects are numbered, and
// its records put in their slots, with the partition's subjects and slots in the caches.
class Reshaping {
public:
    Reshaping(const CellGrid &grid, LongTable &table, const LongColumns &columns,
              const DataFileOptions &options)
        : grid_(grid), table_(table), columns_(columns), options_(options),
          partitions_(table.parts.front().records.partitions()) {}

    ImportedWorksheet run() {
        // 1. Each partition's subjects in order of first appearance, then all of them.
        const auto recordsOf = [this](std::size_t p) {
            std::size_t count = 0;
            for (const LongTable::Part &part : table_.parts) {
                count += part.records.size(p);
            }
            return count;
        };
        forEachPartition(partitions_.size(), grid_.progress(), recordsOf,
                         [&](std::size_t p, KeyIndex &index) { numberSubjects(p, index); });
        std::vector<std::uint64_t> keys;
        for (Partition &partition : partitions_) {
            partition.base = static_cast<std::uint32_t>(keys.size());
            for (const FirstRow &first : partition.subjects) {
                keys.push_back(std::uint64_t{first.rowNumber} << 32 | keys.size());
            }
        }
        LongSheet sheet =
            columns_.factors()
                ? LongSheet(grid_, table_.factors, keys.size(), columns_, options_)
                : LongSheet(grid_, table_.conditionCells, keys.size(), columns_, options_);
        sheet_ = &sheet;
        k_ = sheet.conditions();
        order_ = inRowOrder(std::move(keys));
        if (columns_.factors() && columns_.conditionColumns() < table_.factors.columnCount()) {
            findGroups();
        }

        // 2. The slots, each partition's subjects together; of the partitions' failures, the
        // one of the earliest row. The records are then done with, and their room goes to the
        // worksheet's cells.
        Slots slots(order_.size() * k_);
        Rows rows(order_.size() * k_);
        rows_ = &rows;
        forEachPartition(partitions_.size(), grid_.progress(), recordsOf,
                         [&](std::size_t p, KeyIndex &) {
                             if (columns_.factors()) {
                                 place<true>(p, slots, rows);
                             } else {
                                 place<false>(p, slots, rows);
                             }
                         });
        const Partition *failed = nullptr;
        for (const Partition &partition : partitions_) {
            if (partition.failure &&
                (failed == nullptr || partition.failureRow < failed->failureRow)) {
                failed = &partition;
            }
        }
        if (failed != nullptr) {
            std::rethrow_exception(failed->failure);
        }
        for (LongTable::Part &part : table_.parts) {
            part.records.clear();
        }
        for (Partition &partition : partitions_) {
            partition.subjectOf = {};
        }
        ImportedWorksheet imported;
        if (columns_.factors()) {
            imported.design.within = sheet.withinFactors();
            imported.design.between = betweenFactors();
            if (std::optional<DataFileWarning> warning = sheet.emptyCombinationsWarning()) {
                imported.warnings.push_back(std::move(*warning));
            }
        }
        sheet.make([] {});

        // 3. The worksheet, then its subjects' ids.
        imported.worksheet = sheet.fill(
            [&](std::uint32_t c, std::uint32_t s) -> const std::uint64_t & {
                // The subjects' rows of slots lie in no order: the one a few subjects on is
                // fetched while this one is filled.
                if (s + kAhead < order_.size()) {
                    __builtin_prefetch(&slots[std::size_t{order_[s + kAhead]} * k_ + c]);
                }
                return slots[std::size_t{order_[s]} * k_ + c];
            },
            [&](std::uint64_t slot) {
                const MeanSum &mean =
                    partitions_[value_slot::group(slot)].means[value_slot::number(slot)];
                return mean.sum / mean.count;
            },
            table_.cells, &rowOfKey, this);
        imported.subjectIds = subjectIds();
        return imported;
    }

private:
    // Each subject's text where it first appears, in the worksheet's order.
    SubjectIds subjectIds() const {
        std::vector<GridCell> cells(order_.size()); // by the subject's number
        for (const Partition &partition : partitions_) {
            for (std::size_t i = 0; i < partition.subjects.size(); ++i) {
                cells[partition.base + i] = partition.subjects[i].cell;
            }
        }
        SubjectIds ids;
        ids.reserve(order_.size(), 0);
        for (const std::uint32_t s : order_) {
            ids.push_back(grid_.utf8Text(cells[s]));
        }
        return ids;
    }

    // A table of `count` slots, all zero; large ones straight from the system, which clears
    // them.
    template <typename T> class Table {
    public:
        explicit Table(std::size_t count) : count_(count), slots_(Allocator().allocate(count)) {
            if (count * sizeof(T) < Allocator::kMappedBytes) {
                std::memset(static_cast<void *>(slots_), 0, count * sizeof(T));
            }
        }
        ~Table() { Allocator().deallocate(slots_, count_); }
        Table(const Table &) = delete;
        Table &operator=(const Table &) = delete;

        T &operator[](std::size_t i) { return slots_[i]; }
        const T &operator[](std::size_t i) const { return slots_[i]; }

    private:
        using Allocator = LargeBlockAllocator<T>;
        std::size_t count_;
        T *slots_;
    };
    using Slots = Table<std::uint64_t>;
    using Rows = Table<std::uint32_t>; // of each slot's value

    // Calls `f(record, part, i)` for each record of partition `p`, in the file's order, the
    // i-th of the partition.
    template <typename F> void forEachRecord(std::size_t p, F &&f) {
        std::size_t i = 0;
        for (LongTable::Part &part : table_.parts) {
            part.records.forEach(p, [&](const LongRecord &record) { f(record, part, i++); });
        }
    }

    // Numbers the subjects of partition `p` in order of first appearance, each record's in
    // subjectOf (the records themselves are only read: written, every line of them would go
    // back to memory).
    void numberSubjects(std::size_t p, KeyIndex &index) {
        index.clear();
        Partition &partition = partitions_[p];
        std::size_t count = 0;
        for (const LongTable::Part &part : table_.parts) {
            count += part.records.size(p);
        }
        partition.subjectOf.resize(count);
        forEachRecord(p, [&](const LongRecord &record, const LongTable::Part &part, std::size_t i) {
            GridCell cell = record.subject;
            cell.offset += cell.inArena ? part.arenaBase : 0;
            const std::uint32_t s = index.find(grid_.text(cell), record.subjectHead);
            if (s == partition.subjects.size()) {
                partition.subjects.push_back({record.rowNumber + part.rowShift, cell});
                if (columns_.factors()) {
                    partition.firstCombination.push_back(conditionOf(record, part));
                }
            }
            partition.subjectOf[i] = s;
        });
    }

    // With group columns: each combination's group (its group columns' levels, numbered), and the
    // first of its group columns whose level is no group (kNone when all are).
    void findGroups() {
        const LongFactors &factors = table_.factors;
        const std::size_t from = columns_.conditionColumns();
        KeyIndex groups;
        groupOf_.resize(factors.combinations());
        noGroupAt_.assign(factors.combinations(), kNone);
        std::vector<std::vector<bool>> noGroup(factors.columnCount());
        for (std::size_t f = from; f < factors.columnCount(); ++f) {
            for (const ConditionCell &level : factors.column(f).cells) {
                noGroup[f].push_back(!notAGroupReason(grid_, level.cell, "").empty());
            }
        }
        for (std::uint32_t c = 0; c < factors.combinations(); ++c) {
            const std::span<const std::uint32_t> levels = factors.levelsOf(c);
            const std::span<const std::uint32_t> group = levels.subspan(from);
            const std::string_view key(reinterpret_cast<const char *>(group.data()),
                                       group.size() * sizeof(std::uint32_t));
            groupOf_[c] = groups.indexOf(key, keyHead(key), false);
            for (std::size_t f = from; f < levels.size(); ++f) {
                if (noGroup[f][levels[f]]) {
                    noGroupAt_[c] = static_cast<std::uint32_t>(f);
                    break;
                }
            }
        }
    }

    // With factors: the failure of a record of combination `c` at `row` whose group is no
    // group, or not its subject `s`'s first row's.
    void checkGroup(const Partition &partition, std::uint32_t s, std::uint32_t c,
                    std::uint32_t row) const {
        const LongFactors &factors = table_.factors;
        if (noGroupAt_[c] != kNone) {
            const std::size_t f = noGroupAt_[c];
            const GridCell cell = factors.column(f).cells[factors.levelsOf(c)[f]].cell;
            grid_.fail(row, columns_.factorColumn(f) + 1,
                       notAGroupReason(grid_, cell, columns_.names[f]));
        }
        const std::uint32_t first = partition.firstCombination[s];
        if (groupOf_[c] == groupOf_[first]) {
            return;
        }
        const std::span<const std::uint32_t> levels = factors.levelsOf(c);
        const std::span<const std::uint32_t> firstLevels = factors.levelsOf(first);
        std::size_t f = columns_.conditionColumns();
        while (levels[f] == firstLevels[f]) {
            ++f;
        }
        const auto text = [&](std::uint32_t level) {
            return quotedForMessage(grid_.utf8Text(factors.column(f).cells[level].cell));
        };
        grid_.fail(row, columns_.factorColumn(f) + 1,
                   fillIn(data_file_words::kGroupChanges,
                          {quotedForMessage(grid_.utf8Text(partition.subjects[s].cell)),
                           quotedForMessage(columns_.names[f]), text(levels[f]),
                           integerField(std::int64_t{partition.subjects[s].rowNumber}),
                           text(firstLevels[f])}));
    }

    // With factors: the group columns' factors, each subject's level from its first row.
    std::vector<FileBetweenFactor> betweenFactors() const {
        const LongFactors &factors = table_.factors;
        std::vector<std::uint32_t> firstCombination; // by subject's number
        firstCombination.reserve(order_.size());
        for (const Partition &partition : partitions_) {
            firstCombination.insert(firstCombination.end(), partition.firstCombination.begin(),
                                    partition.firstCombination.end());
        }
        std::vector<FileBetweenFactor> between;
        for (std::size_t f = columns_.conditionColumns(); f < factors.columnCount(); ++f) {
            FileBetweenFactor &factor = between.emplace_back();
            factor.name = columns_.names[f];
            factor.column = columns_.factorColumn(f) + 1;
            factor.levelOf.reserve(order_.size());
            // The levels in order of first appearance over the subjects in the worksheet's order.
            std::vector<std::int32_t> number(factors.column(f).cells.size(), -1);
            for (const std::uint32_t subject : order_) {
                const std::uint32_t level = factors.levelsOf(firstCombination[subject])[f];
                if (number[level] < 0) {
                    number[level] = static_cast<std::int32_t>(factor.levels.size());
                    factor.levels.push_back(grid_.utf8Text(factors.column(f).cells[level].cell));
                }
                factor.levelOf.push_back(number[level]);
            }
        }
        return between;
    }

    static std::uint32_t conditionOf(const LongRecord &record, const LongTable::Part &part) {
        return part.conditionOf.empty() ? record.condition : part.conditionOf[record.condition];
    }

    // The row of a slot's value for a ValueSource: the key is the subject's number times 2^32
    // plus the condition's.
    static std::uint32_t rowOfKey(const void *context, std::uint64_t key) {
        const auto &reshaping = *static_cast<const Reshaping *>(context);
        return (*reshaping.rows_)[std::size_t{reshaping.order_[key >> 32]} * reshaping.k_ +
                                  static_cast<std::uint32_t>(key)];
    }

    // The number a value's slot holds; refused naming `row`.
    long double numberOf(const ValueReader &values, std::uint64_t slot, std::uint32_t row) const {
        if (value_slot::isText(slot)) {
            const std::string_view text = value_slot::text(grid_, slot);
            if (const std::optional<long double> read = values.number(text)) {
                return *read;
            }
            grid_.fail(row, columns_.value + 1, notANumberReason(grid_, text));
        }
        return valueOfCell(grid_, values, table_.cells[value_slot::number(slot)], row,
                           columns_.value + 1);
    }

    // Puts each record of partition `p` with a value in its slot, in the file's order: a slot
    // already taken is a trial, refused naming both rows, or summed into the partition's means.
    // With factors, every record's group is checked first. The first failure is kept with its
    // row.
    template <bool kFactors> void place(std::size_t p, Slots &slots, Rows &rows) {
        Partition &partition = partitions_[p];
        const ValueReader values(options_.decimalSeparator, grid_.decimalComma());
        std::uint64_t *const base = &slots[std::size_t{partition.base} * k_];
        std::uint32_t *const baseRows = &rows[std::size_t{partition.base} * k_];
        forEachRecord(p, [&](const LongRecord &record, const LongTable::Part &part, std::size_t i) {
            if constexpr (kFactors) {
                if (partition.failure) {
                    return;
                }
                if (!noGroupAt_.empty()) { // there are group columns
                    try {
                        checkGroup(partition, partition.subjectOf[i], conditionOf(record, part),
                                   record.rowNumber + part.rowShift);
                    } catch (const DataFileError &) {
                        partition.failure = std::current_exception();
                        partition.failureRow = record.rowNumber + part.rowShift;
                        return;
                    }
                }
            }
            if (record.value == value_slot::kNone || partition.failure) {
                return;
            }
            const std::uint32_t s = partition.subjectOf[i];
            const std::uint32_t combination = conditionOf(record, part);
            const std::uint32_t c = kFactors ? sheet_->columnOf(combination) : combination;
            std::uint64_t value = record.value;
            if (value_slot::tag(value) == value_slot::kCell) {
                value += std::uint64_t{part.cellBase} << 32;
            }
            std::uint64_t &slot = base[std::size_t{s} * k_ + c];
            const std::uint32_t row = record.rowNumber + part.rowShift;
            if (slot == value_slot::kNone) {
                slot = value;
                baseRows[std::size_t{s} * k_ + c] = row;
                return;
            }
            const std::uint32_t firstRow = baseRows[std::size_t{s} * k_ + c];
            try {
                if (options_.trials == TrialHandling::Refuse) { // refusing, no slot holds a mean
                    grid_.fail(row, columns_.value + 1,
                               fillIn(data_file_words::kRepeatedObservation,
                                      {quotedForMessage(grid_.utf8Text(partition.subjects[s].cell)),
                                       quotedForMessage(
                                           kFactors ? sheet_->conditionName(combination)
                                                    : grid_.utf8Text(table_.conditions.text(c))),
                                       integerField(std::int64_t{firstRow})}));
                }
                if (value_slot::tag(slot) != value_slot::kMean) {
                    partition.means.push_back({numberOf(values, slot, firstRow), 1});
                    slot = value_slot::mean(static_cast<std::uint32_t>(p),
                                            static_cast<std::uint32_t>(partition.means.size() - 1));
                }
                MeanSum &mean = partition.means[value_slot::number(slot)];
                mean.sum += numberOf(values, value, row);
                ++mean.count;
            } catch (const DataFileError &) {
                partition.failure = std::current_exception();
                partition.failureRow = row;
            }
        });
    }

    static constexpr std::size_t kAhead = 16;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    const CellGrid &grid_;
    LongTable &table_;
    const LongColumns &columns_;
    const DataFileOptions &options_;
    std::vector<Partition> partitions_;
    const LongSheet *sheet_ = nullptr;
    std::uint32_t k_ = 0;
    std::vector<std::uint32_t> order_; // by subject in the worksheet: its number
    const Rows *rows_ = nullptr;
    std::vector<std::uint32_t> groupOf_;   // with factors, by combination
    std::vector<std::uint32_t> noGroupAt_; // with factors, by combination
};

} // namespace

LongColumns longColumns(const CellGrid &grid, std::size_t header, const DataFileOptions &options) {
    const std::size_t width = grid.row(header).size();
    const auto column = [&](const ColumnChoice &choice, std::int32_t position, const Word &role) {
        if (choice.by == ColumnChoice::By::Default || choice.by == ColumnChoice::By::None) {
            return chosenColumn(grid, header, width, {ColumnChoice::By::Position, "", position},
                                role);
        }
        return chosenColumn(grid, header, width, choice, role);
    };
    LongColumns columns;
    columns.subject = column(options.subject, 1, data_file_words::kSubjectRole);
    columns.condition = column(options.condition, 2, data_file_words::kConditionRole);
    columns.value = column(options.value, 3, data_file_words::kValueRole);
    if (columns.subject == columns.condition || columns.subject == columns.value ||
        columns.condition == columns.value) {
        grid.failFile(fillIn(data_file_words::kSameColumns,
                             {integerField(std::int64_t(columns.subject + 1)),
                              integerField(std::int64_t(columns.condition + 1)),
                              integerField(std::int64_t(columns.value + 1))}));
    }
    const std::size_t factorColumns = 1 + options.moreConditions.size() + options.between.size();
    if (factorColumns == 1) {
        return columns;
    }
    if (factorColumns > kMaxFactorColumns) {
        grid.failFile(fillIn(data_file_words::kTooManyFactorColumns,
                             {integerField(static_cast<std::int64_t>(kMaxFactorColumns)),
                              integerField(static_cast<std::int64_t>(factorColumns))}));
    }
    std::vector<RoleColumn> roles{{&data_file_words::kSubjectRole, columns.subject},
                                  {&data_file_words::kConditionRole, columns.condition},
                                  {&data_file_words::kValueRole, columns.value}};
    for (const ColumnChoice &choice : options.moreConditions) {
        columns.more.push_back(column(choice, 0, data_file_words::kConditionRole));
        roles.push_back({&data_file_words::kConditionRole, columns.more.back()});
    }
    columns.moreConditions = columns.more.size();
    for (const ColumnChoice &choice : options.between) {
        columns.more.push_back(column(choice, 0, data_file_words::kGroupRole));
        roles.push_back({&data_file_words::kGroupRole, columns.more.back()});
    }
    refuseColumnTwice(grid, header, roles);
    for (std::size_t f = 0; f <= columns.more.size(); ++f) {
        columns.names.push_back(
            grid.utf8Text(layout_detail::cellAt(grid.row(header), columns.factorColumn(f))));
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
              fillIn(data_file_words::kShortRow,
                     {integerField(std::int64_t(fields)), integerField(std::int64_t(needed))}));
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
    : grid_(grid), conditionCells_(&conditionCells), columns_(columns), options_(options),
      subjects_(static_cast<std::uint32_t>(subjects)) {
    checkWorksheetSize(grid, static_cast<std::int64_t>(conditionCells.size()),
                       static_cast<std::int64_t>(subjects));
    const std::vector<std::uint32_t> places = conditionPlaces(grid, conditionCells, options);
    byPlace_.resize(places.size());
    for (std::uint32_t c = 0; c < places.size(); ++c) {
        byPlace_[places[c]] = c;
    }
}

LongSheet::LongSheet(const CellGrid &grid, const LongFactors &factors, std::size_t subjects,
                     const LongColumns &columns, const DataFileOptions &options)
    : grid_(grid), factors_(&factors), columns_(columns), options_(options),
      subjects_(static_cast<std::uint32_t>(subjects)) {
    // The product of the levels, checked before anything of its size is made: each count is
    // below 2^32 and the product so far at most the limit, so that no product overflows.
    const std::size_t m = columns.conditionColumns();
    std::int64_t product = 1;
    std::string counts;
    for (std::size_t f = 0; f < m; ++f) {
        const auto levels = static_cast<std::int64_t>(factors.column(f).cells.size());
        counts += (f == 0 ? "" : " × ") + integerField(levels);
        product = std::min(product * levels, kMaxWorksheetCells + 1);
    }
    if (product > kMaxWorksheetCells) {
        grid.failFile(fillIn(data_file_words::kTooManyCombinations,
                             {counts, integerField(kMaxWorksheetCells)}));
    }
    checkWorksheetSize(grid, product, static_cast<std::int64_t>(subjects));
    strides_.assign(m, 1);
    for (std::size_t f = m - 1; f > 0; --f) {
        strides_[f - 1] = strides_[f] * static_cast<std::uint32_t>(factors.column(f).cells.size());
    }
    for (std::size_t f = 0; f < m; ++f) {
        levelPlaces_.push_back(conditionPlaces(grid, factors.column(f).cells, options));
    }
    byPlace_.resize(static_cast<std::size_t>(product));
    std::iota(byPlace_.begin(), byPlace_.end(), 0);
    columnOf_.resize(factors.combinations());
    for (std::uint32_t c = 0; c < factors.combinations(); ++c) {
        const std::span<const std::uint32_t> levels = factors.levelsOf(c);
        std::uint32_t place = 0;
        for (std::size_t f = 0; f < m; ++f) {
            place += levelPlaces_[f][levels[f]] * strides_[f];
        }
        columnOf_[c] = place;
    }
}

void LongSheet::makeBuilder() {
    builder_.emplace(grid_, options_.decimalSeparator, grid_.decimalComma(),
                     static_cast<std::int32_t>(conditions()), static_cast<std::int32_t>(subjects_));
}

std::vector<std::vector<std::uint32_t>> LongSheet::levelsInOrder() const {
    std::vector<std::vector<std::uint32_t>> inOrder;
    for (const std::vector<std::uint32_t> &places : levelPlaces_) {
        std::vector<std::uint32_t> &levels = inOrder.emplace_back(places.size());
        for (std::uint32_t l = 0; l < places.size(); ++l) {
            levels[places[l]] = l;
        }
    }
    return inOrder;
}

void LongSheet::setLabels() {
    if (factors_ == nullptr) {
        for (std::uint32_t p = 0; p < conditions(); ++p) {
            const ConditionCell &label = (*conditionCells_)[byPlace_[p]];
            builder_->setLabel(static_cast<std::int32_t>(p + 1), label.cell, label.rowNumber,
                               columns_.condition + 1);
        }
        return;
    }
    // Each level's label once, checked where it first appears, in the worksheet's order; each
    // condition's is its levels' joined by "_".
    const std::vector<std::vector<std::uint32_t>> inOrder = levelsInOrder();
    std::vector<std::vector<std::string>> labels(inOrder.size()); // by column, by place in it
    for (std::size_t f = 0; f < inOrder.size(); ++f) {
        for (const std::uint32_t level : inOrder[f]) {
            const ConditionCell &cell = factors_->column(f).cells[level];
            labels[f].push_back(
                builder_->labelText(cell.cell, cell.rowNumber, columns_.factorColumn(f) + 1));
        }
    }
    std::string label;
    for (std::uint32_t p = 0; p < conditions(); ++p) {
        label.clear();
        for (std::size_t f = 0; f < inOrder.size(); ++f) {
            label += (f == 0 ? "" : "_") + labels[f][p / strides_[f] % labels[f].size()];
        }
        builder_->setLabelText(static_cast<std::int32_t>(p + 1), label);
    }
}

std::string LongSheet::conditionName(std::uint32_t c) const {
    std::string name;
    const std::span<const std::uint32_t> levels = factors_->levelsOf(c);
    for (std::size_t f = 0; f < columns_.conditionColumns(); ++f) {
        name += (f == 0 ? "" : "_") + grid_.utf8Text(factors_->column(f).cells[levels[f]].cell);
    }
    return name;
}

std::vector<FileWithinFactor> LongSheet::withinFactors() const {
    std::vector<FileWithinFactor> within;
    const std::vector<std::vector<std::uint32_t>> inOrder = levelsInOrder();
    for (std::size_t f = 0; f < inOrder.size(); ++f) {
        FileWithinFactor &factor = within.emplace_back();
        factor.name = columns_.names[f];
        factor.column = columns_.factorColumn(f) + 1;
        for (const std::uint32_t level : inOrder[f]) {
            factor.levels.push_back(grid_.utf8Text(factors_->column(f).cells[level].cell));
        }
    }
    return within;
}

std::optional<DataFileWarning> LongSheet::emptyCombinationsWarning() const {
    std::vector<bool> held(conditions(), false);
    for (const std::uint32_t place : columnOf_) {
        held[place] = true;
    }
    const auto empty = static_cast<std::int64_t>(std::count(held.begin(), held.end(), false));
    if (empty == 0) {
        return std::nullopt;
    }
    const std::size_t first = std::find(held.begin(), held.end(), false) - held.begin();
    const std::vector<std::vector<std::uint32_t>> inOrder = levelsInOrder();
    Message names;
    std::string label;
    for (std::size_t f = 0; f < inOrder.size(); ++f) {
        if (f > 0) {
            names += Message(f + 1 == inOrder.size() ? data_file_words::kLastNameSeparator
                                                     : data_file_words::kNameSeparator);
        }
        const std::string name = "\"" + quotedForMessage(columns_.names[f]) + "\"";
        names += Message(name, name);
        const std::uint32_t level = inOrder[f][first / strides_[f] % inOrder[f].size()];
        label += (f == 0 ? "" : "_") + grid_.utf8Text(factors_->column(f).cells[level].cell);
    }
    return DataFileWarning{
        DataFileWarning::Kind::EmptyCombinations, columns_.condition + 1,
        empty > 1 ? fillIn(data_file_words::kEmptyCombinations,
                           {names, quotedForMessage(label), integerField(empty - 1)})
                  : fillIn(data_file_words::kEmptyCombination, {names, quotedForMessage(label)})};
}

LongRecords::LongRecords(unsigned bits) : bits_(bits), buckets_(std::size_t{1} << bits) {}

LongRecords::~LongRecords() { clear(); }

void LongRecords::clear() {
    for (const Block &block : blocks_) {
        LargeBlockAllocator<LongRecord>().deallocate(block.records, block.count);
    }
    blocks_.clear();
    for (Bucket &bucket : buckets_) {
        bucket = {};
    }
    blockAt_ = nullptr;
    blockEnd_ = nullptr;
    size_ = 0;
}

void LongRecords::newChunk(Bucket &bucket) {
    if (blockAt_ == blockEnd_) {
        // Blocks of 16 chunks at first, then of twice as many as all before, up to 4 MiB.
        constexpr std::size_t kMost =
            LargeBlockAllocator<LongRecord>::kMappedBytes / sizeof(LongRecord);
        const std::size_t count = std::min(kMost, std::max<std::size_t>(16 * kChunkRecords, size_));
        blocks_.push_back({nullptr, 0}); // then nothing is lost if the allocation fails
        Block &block = blocks_.back();
        block.records = LargeBlockAllocator<LongRecord>().allocate(count);
        block.count = count;
        LongRecord *records = block.records;
        blockAt_ = records;
        blockEnd_ = records + count / kChunkRecords * kChunkRecords;
    }
    bucket.chunks.push_back(blockAt_);
    bucket.at = blockAt_;
    bucket.end = blockAt_ + kChunkRecords;
    blockAt_ += kChunkRecords;
}

unsigned partitionBits(std::size_t records) {
    unsigned bits = 0;
    while (bits < 10 && (records >> bits) > kRecordsPerPartition) {
        ++bits;
    }
    return bits;
}

ImportedWorksheet reshapeLong(const CellGrid &grid, LongTable &table, const LongColumns &columns,
                              const DataFileOptions &options) {
    return Reshaping(grid, table, columns, options).run();
}

} // namespace rmanova
