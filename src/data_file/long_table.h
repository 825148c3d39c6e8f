// Long data into the worksheet. Every reader of a long table ends here: the one over a grid of
// cells (long_layout.cpp) and the exact one straight from the bytes of a CSV file (long_text.h)
// hand over a LongTable, which reshapeLong puts into slots; the one of a CSV file in blocks
// (long_regular.h) finds each value's slot itself. All of them build the worksheet from the
// slots with a LongSheet, so that they build the same worksheet and refuse the same things with
// the same messages.
//
// Add a long-file rule here, in LongSheet or in the reshaping, and every reader has it; a rule
// the reading of blocks cannot follow makes it give up (readRegularLongText), so that the
// general reading decides. With several condition columns or a group column (LongFactors) a
// record's condition is its combination of levels, and the reading of blocks gives up.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file.h"
#include "data_file/key_index.h"
#include "data_file/layout.h"
#include "data_file/long_factors.h"
#include "data_file/second_thread.h"
#include "data_file/worksheet_builder.h"
#include "platform/large_block_allocator.h"
#include "worksheet/worksheet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rmanova {

/// At most this many columns of levels besides the first condition column.
inline constexpr std::size_t kMaxMoreColumns = kMaxFactorColumns - 1;

/// The chosen columns, from 0.
struct LongColumns {
    std::size_t subject = 0;
    std::size_t condition = 1;
    std::size_t value = 2;
    /// With several condition columns or a group column: the condition columns after the
    /// first, then the group columns (at most kMaxMoreColumns), and how many of them are
    /// condition columns. Empty otherwise.
    std::vector<std::size_t> more = {};
    std::size_t moreConditions = 0;
    /// With `more`: the headers (UTF-8) of the condition columns, the first included, then of
    /// the group columns.
    std::vector<std::string> names = {};

    /// Whether the records' conditions are combinations of levels (LongFactors).
    bool factors() const { return !more.empty(); }
    /// Column `i` of the factors (the first condition column, the others, the group columns).
    std::size_t factorColumn(std::size_t i) const { return i == 0 ? condition : more[i - 1]; }
    /// The number of factor columns that are condition columns.
    std::size_t conditionColumns() const { return 1 + moreConditions; }
};

/// One row of a long table as its reader found it.
struct LongRecord {
    std::uint64_t subjectHead; ///< the subject's keyHead
    GridCell subject;          ///< the subject's cell (one in an arena: of its part's arena)
    std::uint32_t condition;   ///< the condition's number in the record's part
    std::uint32_t rowNumber;   ///< the row's number in the record's part
    std::uint64_t value;       ///< its value_slot; kNone for a blank value
};
static_assert(sizeof(LongRecord) == 32);

/// The records of a part of a long table, put in 2^bits partitions by a hash of their subject
/// (its keyHash), each partition in the order the records came: every record of a subject is
/// in one partition, and a partition is small enough for its subjects and slots to stay in the
/// caches while it is reshaped, whatever order the file lists its rows in. The records are kept
/// in chunks taken from large blocks, so that nothing is moved as they grow.
class LongRecords {
public:
    explicit LongRecords(unsigned bits);
    LongRecords(LongRecords &&) noexcept = default;
    LongRecords &operator=(LongRecords &&) = delete;
    ~LongRecords();

    std::size_t partitions() const { return buckets_.size(); }
    std::size_t size() const { return size_; }
    /// Forgets every record, giving their room back.
    void clear();

    void add(std::uint64_t subjectHash, const LongRecord &record) {
        Bucket &bucket = buckets_[bits_ == 0 ? 0 : subjectHash >> (64 - bits_)];
        if (bucket.at == bucket.end) {
            newChunk(bucket);
        }
        *bucket.at++ = record;
        ++size_;
    }

    /// The records of `partition`.
    std::size_t size(std::size_t partition) const {
        const Bucket &bucket = buckets_[partition];
        return bucket.chunks.empty()
                   ? 0
                   : (bucket.chunks.size() - 1) * kChunkRecords +
                         static_cast<std::size_t>(bucket.at - bucket.chunks.back());
    }

    /// Calls `f(record)` for each record of `partition` in the order they came.
    template <typename F> void forEach(std::size_t partition, F &&f) const {
        const Bucket &bucket = buckets_[partition];
        for (std::size_t i = 0; i < bucket.chunks.size(); ++i) {
            const LongRecord *end =
                i + 1 == bucket.chunks.size() ? bucket.at : bucket.chunks[i] + kChunkRecords;
            for (const LongRecord *r = bucket.chunks[i]; r != end; ++r) {
                f(*r);
            }
        }
    }

private:
    static constexpr std::size_t kChunkRecords = 256;
    struct Bucket {
        std::vector<LongRecord *> chunks;
        LongRecord *at = nullptr;
        LongRecord *end = nullptr;
    };
    struct Block {
        LongRecord *records;
        std::size_t count;
    };
    void newChunk(Bucket &bucket);

    unsigned bits_;
    std::size_t size_ = 0;
    std::vector<Bucket> buckets_;
    std::vector<Block> blocks_;
    LongRecord *blockAt_ = nullptr; // chunks not yet taken
    LongRecord *blockEnd_ = nullptr;
};

/// About one partition per this many records.
inline constexpr std::size_t kRecordsPerPartition = 8192;
/// The bits of the partitions for about `records` records: one partition per
/// kRecordsPerPartition, at most 1024.
unsigned partitionBits(std::size_t records);

/// A long table as its reader found it: the conditions in order of first appearance (with
/// factors, the levels of each column and the combinations), and the records in one part or
/// two (a text read by two threads), in the file's order.
struct LongTable {
    struct Part {
        explicit Part(LongRecords partRecords) : records(std::move(partRecords)) {}
        explicit Part(unsigned bits) : records(bits) {}
        LongRecords records;
        std::uint32_t rowShift = 0;  ///< its rows lie this much lower than the file's
        std::uint32_t arenaBase = 0; ///< its subjects' cells in an arena move by this much
        std::uint32_t cellBase = 0;  ///< its cell slots' numbers lie this much lower
        std::vector<std::uint32_t> conditionOf; ///< each of its conditions' number; empty: its own
    };

    KeyIndex conditions;                       ///< without factors
    std::vector<ConditionCell> conditionCells; ///< one per condition, without factors
    LongFactors factors;         ///< with factors: the records' conditions are its combinations
    std::vector<GridCell> cells; ///< the values of cell slots (value_slot)
    std::vector<Part> parts;     ///< all with the same partitions
};

/// The columns `options` choose among the cells of the grid's row `header`: by name or position
/// (by default 1, 2 and 3). Throws DataFileError naming the file for a column the header does
/// not have, for one column chosen for two roles, and for more than kMaxFactorColumns condition
/// and group columns.
LongColumns longColumns(const CellGrid &grid, std::size_t header, const DataFileOptions &options);

/// The positions of the conditions in the worksheet, from 0, in the order `options` choose:
/// first appearance, or sorted (as numbers when all are numbers, else by their characters).
/// One ConditionCell per condition, in order of first appearance.
std::vector<std::uint32_t> conditionPlaces(const CellGrid &grid,
                                           const std::vector<ConditionCell> &conditionCells,
                                           const DataFileOptions &options);

/// A value as the worksheet is filled from it, in 8 bytes, so that filling reads the slots and
/// not the file's bytes as well, far away for a file in an order of its own:
///   0                              no value
///   low byte 1-7, bytes 1-7        a text of that many bytes, held here
///   low byte 0xFD                  a text of the grid's source: its size in bits 8-31, its
///                                  offset in bits 32-63
///   low byte 0xFE                  a mean of trials: its group in bits 8-31, its number in the
///                                  group in bits 32-63
///   low byte 0xFF                  a cell: its number among the table's cells in bits 32-63
/// Slots of all zero bits are no value, so that fresh memory from the system, which it hands out
/// cleared, needs no clearing.
namespace value_slot {
inline constexpr std::uint64_t kNone = 0;
inline constexpr std::size_t kHeldBytes = 7;
inline constexpr std::uint64_t kSourceText = 0xFD;
inline constexpr std::uint64_t kMean = 0xFE;
inline constexpr std::uint64_t kCell = 0xFF;
inline constexpr std::size_t kMaxSourceSize = (std::size_t{1} << 24) - 1;

inline std::uint64_t tag(std::uint64_t slot) { return slot & 0xFF; }
/// The text of 1 to 7 bytes at `p`, of which `readable` bytes may be read, held.
inline std::uint64_t held(const char *p, std::size_t size, std::size_t readable) {
    std::uint64_t word = 0;
    if (readable >= 8) {
        std::memcpy(&word, p, 8);
        word &= ~std::uint64_t{0} >> (64 - 8 * size);
    } else {
        std::memcpy(&word, p, size);
    }
    return word << 8 | size;
}
/// The text a held slot holds, a view of the slot itself.
inline std::string_view heldText(const std::uint64_t &slot) {
    return {reinterpret_cast<const char *>(&slot) + 1, static_cast<std::size_t>(tag(slot))};
}
inline std::uint64_t sourceText(std::size_t offset, std::size_t size) {
    return std::uint64_t{static_cast<std::uint32_t>(offset)} << 32 | std::uint64_t{size} << 8 |
           kSourceText;
}
inline std::uint64_t mean(std::uint32_t group, std::uint32_t number) {
    return std::uint64_t{number} << 32 | std::uint64_t{group} << 8 | kMean;
}
inline std::uint64_t cell(std::uint32_t number) { return std::uint64_t{number} << 32 | kCell; }
inline std::uint32_t group(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) >> 8; }
inline std::uint32_t number(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }

/// The slot of the value in `cell` of `grid` (not blank): held or a text of the source when it
/// is a text or a number, else (or beyond the sizes) appended to `cells`.
std::uint64_t of(const CellGrid &grid, GridCell cell, std::vector<GridCell> &cells);
/// The text of a slot that holds one (held, or of the grid's source).
inline std::string_view text(const CellGrid &grid, const std::uint64_t &slot) {
    if (tag(slot) != kSourceText) {
        return heldText(slot);
    }
    return grid.text(grid.sourceCell(number(slot), (slot >> 8) & kMaxSourceSize));
}
inline bool isText(std::uint64_t slot) { return tag(slot) != kMean && tag(slot) != kCell; }
} // namespace value_slot

/// The worksheet of a long table from its values' slots: the size checked before anything of
/// it is allocated, the conditions put in order (first appearance, or sorted), the worksheet's
/// cells made, the labels, the values. Conditions are numbered in order of first appearance,
/// subjects from 0. With factors the worksheet's conditions are the product of the condition
/// columns' levels (each column's put in order), the last varying fastest; a slot's condition
/// is then its place in the worksheet, and each combination's is columnOf(combination).
class LongSheet {
public:
    /// Throws DataFileError naming the file for a table beyond the worksheet's limits.
    LongSheet(const CellGrid &grid, const std::vector<ConditionCell> &conditionCells,
              std::size_t subjects, const LongColumns &columns, const DataFileOptions &options);
    /// With factors.
    LongSheet(const CellGrid &grid, const LongFactors &factors, std::size_t subjects,
              const LongColumns &columns, const DataFileOptions &options);

    std::uint32_t conditions() const { return static_cast<std::uint32_t>(byPlace_.size()); }
    std::uint32_t subjects() const { return subjects_; }

    /// With factors: the condition (the place) of combination `c`'s slots.
    std::uint32_t columnOf(std::uint32_t c) const { return columnOf_[c]; }
    /// With factors: the UTF-8 label of combination `c`'s condition, its levels joined by "_".
    std::string conditionName(std::uint32_t c) const;
    /// With factors: the within-subject factors, each column's levels in the worksheet's order;
    /// empty without.
    std::vector<FileWithinFactor> withinFactors() const;
    /// With factors: the warning of the worksheet's conditions no combination has, if any.
    std::optional<DataFileWarning> emptyCombinationsWarning() const;

    /// Makes the worksheet's cells, while `alongside` runs on a second thread for a large table
    /// (in turn for a small one). The making's failure (memory) comes first, then alongside's.
    template <typename Alongside> void make(Alongside alongside);

    /// Sets the labels, then fills the values and gives the worksheet: `slotOf(condition,
    /// subject)` is the slot of each value (a reference that stays valid while the values are
    /// filled), `meanOf(slot)` the number of a mean's slot, `cells` the cells of cell slots,
    /// and `rowOf(rowContext, subject << 32 | condition)` the row of a value, asked only to
    /// name one that is refused. Throws DataFileError naming the cell.
    template <typename SlotOf, typename MeanOf>
    Worksheet fill(const SlotOf &slotOf, const MeanOf &meanOf, const std::vector<GridCell> &cells,
                   std::uint32_t (*rowOf)(const void *, std::uint64_t), const void *rowContext);

private:
    void makeBuilder();
    void setLabels();
    // With factors: the levels of each condition column in order, and where a level is
    // placed within its column.
    std::vector<std::vector<std::uint32_t>> levelsInOrder() const;

    const CellGrid &grid_;
    const std::vector<ConditionCell> *conditionCells_ = nullptr; // without factors
    const LongFactors *factors_ = nullptr;                       // with
    LongColumns columns_;
    const DataFileOptions &options_;
    std::uint32_t subjects_;
    std::vector<std::uint32_t> byPlace_; // by place: its condition (with factors, the place)
    std::vector<std::vector<std::uint32_t>> levelPlaces_; // with factors: by column, by level
    std::vector<std::uint32_t> strides_;                  // with factors: of each column's place
    std::vector<std::uint32_t> columnOf_;                 // with factors: by combination
    std::optional<WorksheetBuilder> builder_;
};

/// Throws the DataFileError for a row (numbered `rowNumber`) of `fields` fields where the chosen
/// columns need `needed`.
[[noreturn]] void failShortRow(const CellGrid &grid, std::uint32_t rowNumber, std::size_t fields,
                               std::size_t needed);

/// The units reshapeLong counts for each record (it numbers the record's subject, then places
/// its value), for the step its caller begins.
inline constexpr double kReshapeUnitsPerRecord = 2;

/// The worksheet of `table`, whose cells are cells of `grid` (which names the file in
/// messages), as data_file.h describes the long layout: the size checked before anything is
/// allocated, the conditions put in order, each observation in its slot with trials refused or
/// averaged, a subject's group the same on each of its rows, the labels, the values; with its
/// design, and the warning of conditions on no row. Throws DataFileError naming the file, the
/// cell and the reason. The subjects' ids are their cells' texts where each first appears. The
/// grid's progress hears of each record within the step its caller began, and of the
/// worksheet's cells filled, and stops the reshaping with Cancelled when it says so.
ImportedWorksheet reshapeLong(const CellGrid &grid, LongTable &table, const LongColumns &columns,
                              const DataFileOptions &options);

} // namespace rmanova

namespace rmanova {

template <typename Alongside> void LongSheet::make(Alongside alongside) {
    const std::int64_t cells = std::int64_t{conditions() + 1} * (std::int64_t{subjects_} + 2);
    if (cells < kCellsForTwoThreads) {
        makeBuilder();
        alongside();
        return;
    }
    std::atomic<bool> stop = false; // the work runs to its end
    SecondThread second(stop);
    second.start(std::move(alongside));
    makeBuilder(); // failing, the second thread is waited for, and this failure comes first
    second.join();
}

template <typename SlotOf, typename MeanOf>
Worksheet
LongSheet::fill(const SlotOf &slotOf, const MeanOf &meanOf, const std::vector<GridCell> &cells,
                std::uint32_t (*rowOf)(const void *, std::uint64_t), const void *rowContext) {
    setLabels();
    const auto slotAt = [&](std::int32_t place, std::int32_t subject) -> const std::uint64_t & {
        return slotOf(byPlace_[static_cast<std::size_t>(place - 1)],
                      static_cast<std::uint32_t>(subject - 1));
    };
    builder_->fillTexts(
        [&](std::int32_t place, std::int32_t subject) {
            const std::uint64_t &slot = slotAt(place, subject);
            return slot == value_slot::kNone   ? std::string_view()
                   : !value_slot::isText(slot) ? WorksheetBuilder::notAText()
                                               : value_slot::text(grid_, slot);
        },
        [&](std::int32_t place, std::int32_t subject) {
            const std::uint64_t &slot = slotAt(place, subject);
            ValueSource source;
            source.column = columns_.value + 1;
            source.rowOf = rowOf;
            source.rowContext = rowContext;
            source.rowKey =
                std::uint64_t(subject - 1) << 32 | byPlace_[static_cast<std::size_t>(place - 1)];
            switch (value_slot::tag(slot)) {
            case value_slot::kMean:
                source.kind = ValueSource::Kind::Number;
                source.number = meanOf(slot);
                break;
            case value_slot::kCell:
                source.kind = ValueSource::Kind::Cell;
                source.cell = cells[value_slot::number(slot)];
                break;
            default:
                source.kind = ValueSource::Kind::Text;
                source.text = value_slot::text(grid_, slot);
            }
            return source;
        });
    return builder_->finish();
}

} // namespace rmanova
