// Long layout: one row per observation (subject, condition, value), reshaped to wide.
//   1. the header is the first row that is not empty; it names the columns chosen;
//   2. each row that is not empty: its subject and condition get an index in order of first
//      appearance, and a value that is not blank becomes an observation (subject, condition,
//      row). A subject or condition seen only with blank values still gets its row or column,
//      of empty cells;
//   3. the worksheet's size is checked before anything of it is allocated; the conditions are
//      put in order (first appearance, or sorted: as numbers when all are numbers, else by
//      their characters);
//   4. each observation goes to its slot of the n x k table; a second one for a slot is a
//      trial: refused with both rows named, or summed for the mean;
//   5. the worksheet, row by row; a slot never observed stays empty.
//
// Speed: long files list the rows of a subject together, or every subject in turn for each
// condition, so a key is first compared with the one the last row had, the one after it and
// the first; only the rest goes through the hash table, which is open addressing over the
// keys' hashes (the keys are views of the file's cells).
#include "data_file/layout.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "platform/large_block_allocator.h"
#include "text/integer_field.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>

namespace rmanova {

using namespace layout_detail;

namespace {

constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kMeanFlag = std::uint32_t{1} << 31; // grid rows stay below 2^31

// The first 8 bytes of a text (fewer, zero-filled, for a shorter one).
std::uint64_t headOf(std::string_view text) {
    std::uint64_t head = 0;
    if (!text.empty()) { // an empty text may have no bytes at all
        std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 8));
    }
    return head;
}

// The texts of one column in order of first appearance, with their first row.
class KeyIndex {
public:
    std::uint32_t indexOf(std::string_view key, std::uint32_t row) {
        // The key the last row had (stride 0) or the one after it (stride 1), whichever came
        // last time; then the other; then the first.
        const auto size = static_cast<std::uint32_t>(keys_.size());
        const std::uint64_t head = headOf(key);
        for (std::uint32_t tries = 0; tries < 2; ++tries, stride_ ^= 1) {
            if (last_ + stride_ < size && isKey(last_ + stride_, key, head)) {
                return last_ += stride_;
            }
        }
        if (size > 0 && isKey(0, key, head)) {
            return last_ = 0;
        }
        return last_ = lookUp(key, head, row);
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(keys_.size()); }
    std::uint32_t firstRow(std::uint32_t index) const { return firstRows_[index]; }

private:
    // Each slot: the hash's high 32 bits and the key's index + 1; 0 is free.
    static constexpr std::size_t kFirstSlots = 1 << 10;

    static std::uint64_t hashOf(std::string_view key) {
        std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ key.size();
        std::size_t i = 0;
        for (; i + 8 <= key.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, key.data() + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 32;
        }
        std::uint64_t tail = 0;
        if (i < key.size()) { // an empty key may have no bytes at all
            std::memcpy(&tail, key.data() + i, key.size() - i);
        }
        h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
        return h ^ (h >> 29);
    }

    // Whether key `index` is `key`, whose head is `head`. The heads lie together, so a key of
    // up to 8 bytes is compared without going back to its text, far away in the file.
    bool isKey(std::uint32_t index, std::string_view key, std::uint64_t head) const {
        const Head &h = heads_[index];
        return h.size == key.size() && h.head == head &&
               (key.size() <= 8 ||
                std::memcmp(keys_[index].data() + 8, key.data() + 8, key.size() - 8) == 0);
    }

    std::uint32_t lookUp(std::string_view key, std::uint64_t head, std::uint32_t row) {
        if ((keys_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::uint64_t hash = hashOf(key);
        const std::uint64_t tag = hash >> 32 << 32;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) {
                slots_[at] = tag | (keys_.size() + 1);
                keys_.push_back(key);
                heads_.push_back({head, key.size()});
                hashes_.push_back(hash);
                firstRows_.push_back(row);
                return static_cast<std::uint32_t>(keys_.size() - 1);
            }
            const auto index = static_cast<std::uint32_t>(slot) - 1;
            if ((slot & ~std::uint64_t{0xFFFFFFFF}) == tag && isKey(index, key, head)) {
                return index;
            }
        }
    }

    void grow() {
        std::vector<std::uint64_t> slots(std::max(kFirstSlots, slots_.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t index = 0; index < keys_.size(); ++index) {
            const std::uint64_t hash = hashes_[index]; // the keys' texts stay where they are
            std::size_t at = hash & mask;
            while (slots[at] != 0) {
                at = (at + 1) & mask;
            }
            slots[at] = (hash >> 32 << 32) | (index + 1);
        }
        slots_ = std::move(slots);
    }

    std::vector<std::uint64_t> slots_;
    struct Head {
        std::uint64_t head;
        std::size_t size;
    };
    std::vector<std::string_view> keys_;
    std::vector<Head> heads_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> firstRows_;
    std::uint32_t last_ = kNoSlot;
    std::uint32_t stride_ = 0;
};

struct Observation {
    std::uint32_t subject;
    std::uint32_t condition;
    std::uint32_t row; // in the grid
};

struct MeanSum {
    long double sum;
    std::uint32_t count;
};

// The positions of the conditions in the worksheet, from 0, for the chosen order.
std::vector<std::uint32_t> conditionPlaces(const CellGrid &grid, const KeyIndex &conditions,
                                           std::size_t column, const DataFileOptions &options) {
    const std::uint32_t k = conditions.size();
    std::vector<std::uint32_t> byOrder(k);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    if (options.conditionOrder == ConditionOrder::Sorted) {
        std::vector<std::string> texts;
        std::vector<std::optional<long double>> numbers;
        const ValueReader values(options.decimalSeparator, grid.decimalComma());
        for (std::uint32_t c = 0; c < k; ++c) {
            const GridCell cell = cellAt(grid.row(conditions.firstRow(c)), column);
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

Worksheet arrangeLong(const CellGrid &grid, const DataFileOptions &options) {
    const std::size_t header = nextRowWithCells(grid, 0);
    const std::size_t width = grid.row(header).size();
    const auto column = [&](const ColumnChoice &choice, std::int32_t position,
                            std::string_view role) {
        if (choice.by == ColumnChoice::By::Default || choice.by == ColumnChoice::By::None) {
            return chosenColumn(grid, header, width, {ColumnChoice::By::Position, "", position},
                                role);
        }
        return chosenColumn(grid, header, width, choice, role);
    };
    const std::size_t subjectColumn = column(options.subject, 1, "被験者");
    const std::size_t conditionColumn = column(options.condition, 2, "条件");
    const std::size_t valueColumn = column(options.value, 3, "値");
    if (subjectColumn == conditionColumn || subjectColumn == valueColumn ||
        conditionColumn == valueColumn) {
        grid.failFile("被験者、条件、値には別々の列を選んでください (" +
                      integerField(std::int64_t(subjectColumn + 1)) + " 列目、" +
                      integerField(std::int64_t(conditionColumn + 1)) + " 列目、" +
                      integerField(std::int64_t(valueColumn + 1)) + " 列目)");
    }
    const std::size_t needed = std::max({subjectColumn, conditionColumn, valueColumn}) + 1;

    KeyIndex subjects;
    KeyIndex conditions;
    std::vector<Observation, LargeBlockAllocator<Observation>> observations;
    observations.reserve(grid.rowCount());
    for (std::size_t r = nextRowWithCells(grid, header + 1); r < grid.rowCount();
         r = nextRowWithCells(grid, r + 1)) {
        const std::span<const GridCell> row = grid.row(r);
        if (grid.countsFields() && row.size() < needed) {
            grid.fail(grid.rowNumber(r), row.size() + 1,
                      "フィールドが " + integerField(std::int64_t(row.size())) +
                          " 個しかありません (" + integerField(std::int64_t(needed)) +
                          " 列目まで読みます)");
        }
        const GridCell subject = cellAt(row, subjectColumn);
        const GridCell condition = cellAt(row, conditionColumn);
        for (const auto &[cell, column] :
             {std::pair{subject, subjectColumn}, std::pair{condition, conditionColumn}}) {
            if (cell.cellKind() == CellKind::NoCachedValue) {
                grid.fail(grid.rowNumber(r), column + 1,
                          "数式の計算結果がファイルに保存されていません");
            }
        }
        const auto at = static_cast<std::uint32_t>(r);
        const std::uint32_t s = subjects.indexOf(grid.text(subject), at);
        const std::uint32_t c = conditions.indexOf(grid.text(condition), at);
        const GridCell value = cellAt(row, valueColumn);
        if (value.cellKind() != CellKind::Text || !isBlank(grid.text(value))) {
            observations.push_back({s, c, at});
        }
    }
    checkWorksheetSize(grid, conditions.size(), subjects.size());

    const std::uint32_t k = conditions.size();
    const std::vector<std::uint32_t> places =
        conditionPlaces(grid, conditions, conditionColumn, options);
    WorksheetBuilder builder(grid, options.decimalSeparator, grid.decimalComma(),
                             static_cast<std::int32_t>(k),
                             static_cast<std::int32_t>(subjects.size()));
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> slots(
        std::size_t{subjects.size()} * k, kNoSlot);
    std::vector<MeanSum> means;
    const ValueReader values(options.decimalSeparator, grid.decimalComma());
    const auto valueOf = [&](std::uint32_t row) {
        return valueOfCell(grid, values, cellAt(grid.row(row), valueColumn), grid.rowNumber(row),
                           valueColumn + 1);
    };
    for (const Observation &o : observations) {
        std::uint32_t &slot = slots[std::size_t{o.subject} * k + places[o.condition]];
        if (slot == kNoSlot) {
            slot = o.row;
            continue;
        }
        if (options.trials == TrialHandling::Refuse) {
            const std::uint32_t first = slot; // refusing, no slot ever holds a mean
            const std::span<const GridCell> row = grid.row(o.row);
            grid.fail(grid.rowNumber(o.row), valueColumn + 1,
                      "被験者 \"" + quotedForMessage(grid.utf8Text(cellAt(row, subjectColumn))) +
                          "\"、条件 \"" +
                          quotedForMessage(grid.utf8Text(cellAt(row, conditionColumn))) +
                          "\" の値が " + integerField(std::int64_t{grid.rowNumber(first)}) +
                          " 行目にもあります (同じ組み合わせの値は平均する指定のときだけ読みます)");
        }
        if ((slot & kMeanFlag) == 0) {
            means.push_back({valueOf(slot), 1});
            slot = kMeanFlag | static_cast<std::uint32_t>(means.size() - 1);
        }
        MeanSum &mean = means[slot & ~kMeanFlag];
        mean.sum += valueOf(o.row);
        ++mean.count;
    }

    std::vector<std::uint32_t> byPlace(k);
    for (std::uint32_t c = 0; c < k; ++c) {
        byPlace[places[c]] = c;
    }
    for (std::uint32_t p = 0; p < k; ++p) {
        const std::uint32_t row = conditions.firstRow(byPlace[p]);
        builder.setLabel(static_cast<std::int32_t>(p + 1), cellAt(grid.row(row), conditionColumn),
                         grid.rowNumber(row), conditionColumn + 1);
    }
    builder.fillValues([&](std::int32_t condition, std::int32_t subject) {
        const std::uint32_t slot = slots[static_cast<std::size_t>(subject - 1) * k +
                                         static_cast<std::size_t>(condition - 1)];
        if (slot == kNoSlot) {
            return ValueSource{};
        }
        if ((slot & kMeanFlag) != 0) {
            const MeanSum &mean = means[slot & ~kMeanFlag];
            return ValueSource{ValueSource::Kind::Number, {}, 0, 0, mean.sum / mean.count};
        }
        return ValueSource{ValueSource::Kind::Cell, cellAt(grid.row(slot), valueColumn), slot,
                           valueColumn + 1, 0};
    });
    return builder.finish();
}

} // namespace rmanova
