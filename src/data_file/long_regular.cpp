// Reading a long text in blocks:
//   1. the first two records say the order: the same subject and another condition, blocks of
//      a subject; the same condition and another subject, blocks of a condition. The key that
//      stays within a block is the outer key, the other the inner key;
//   2. the records, in one part or two. A part's first block gives the inner keys and their
//      order, and the blocks' length; every later block must have each of those inner keys
//      once and no other (in the same order, or in any: conditions presented in a random order
//      to each subject), and end after as many records. Each block's outer key is hashed, and
//      each record keeps only its value (a slot of 8 bytes), in its place of the first block's
//      order;
//   3. the parts are joined, while the worksheet is allocated: the second part's first block
//      must have the first's inner keys (in another order, its values are put in the first's),
//      the file's first block no inner key twice, and no outer key may come back. The hashes
//      tell, sorted: equal hashes are taken for equal keys, which at worst gives up;
//   4. the worksheet: the value in place r is subject r / k under condition r % k (by subject)
//      or subject r % n under condition r / n (by condition), conditions and subjects numbered
//      in order of first appearance.
//
// Speed: a key is compared with the one its place expects, by its length and its first 8
// bytes held beside it (and the rest from the bytes, for a longer key); only a key that is not
// the expected one is looked up among the first block's. A record within 32
// bytes without a quote, the common one, is read from bit masks of its bytes (SSE2); any other
// goes through the parser.
//
// Two parts: the second thread starts after the line end nearest the middle and reads on to the
// first record whose outer key differs from the one before it: the start of a block, from which
// it reads whole blocks. The first part reads up to there and must end exactly there (else the
// line end was inside a quoted field, and the whole is left to the exact reading).
//
// Anything the exact reading would refuse, skip or average gives up at once, so the messages of
// a refused file are always that reading's; a refusal found only while the worksheet is built
// (a label or a value) gives up as well. So does a table with several condition columns or a
// group column (LongColumns::factors): its records' conditions are combinations of levels, and
// a subject's group must be checked on each of its rows, which the exact reading does (in
// about twice this one's time for a file in blocks, as it reads one in no order).
#include "data_file/long_regular.h"

#include "data_file/delimited_fields.h"
#include "data_file/import_progress.h"
#include "data_file/key_index.h"
#include "data_file/long_records.h"
#include "data_file/value_text.h"
#include "data_file/worksheet_builder.h"
#include "platform/large_block_allocator.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <numeric>

namespace rmanova {
namespace {

using long_records::Cursor;
using long_records::FieldCount;
using long_records::hashOf;
using long_records::kCondition;
using long_records::Key;
using long_records::kSubject;
using long_records::kValue;
using long_records::QuickRecords;
using long_records::Record;
using long_records::RecordSink;
using long_records::sameKey;
using long_records::TextFailure;

// The text is not in blocks, or holds something only the exact reading handles.
struct Irregular {};

enum class Order : int { Unknown, BySubject, ByCondition, Irregular };

template <typename T> using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

// Whether the hashes are all distinct. They are put in buckets by their top bits, and each
// bucket's go into a small table by their low bits, within the caches: the hashes of a million
// keys met in no order in one table would wait on memory for each.
bool allDistinct(const std::vector<std::uint64_t> &hashes) {
    constexpr std::size_t kBucket = 256; // hashes in a bucket, about
    const int bits = std::min(20, static_cast<int>(std::bit_width(hashes.size() / kBucket)));
    const auto bucketOf = [bits](std::uint64_t hash) {
        return bits == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - bits));
    };
    std::vector<std::size_t> starts((std::size_t{1} << bits) + 1, 0);
    for (const std::uint64_t hash : hashes) {
        ++starts[bucketOf(hash) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint64_t> sorted(hashes.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const std::uint64_t hash : hashes) {
        sorted[next[bucketOf(hash)]++] = hash;
    }
    std::vector<std::uint64_t> table;
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        const std::size_t count = starts[b + 1] - starts[b];
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(2 * count, 16));
        table.assign(size, 0);
        for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
            const std::uint64_t hash = sorted[i] | 1; // 0 marks a free slot
            std::size_t at = sorted[i] & (size - 1);
            for (; table[at] != 0; at = (at + 1) & (size - 1)) {
                if (table[at] == hash) {
                    return false; // equal but perhaps for the lowest bit: taken for equal
                }
            }
            table[at] = hash;
        }
    }
    return true;
}

// What a part found.
struct Part {
    LargeVector<std::uint64_t> values;     // one per record: its value (long_table.h)
    LargeVector<Key> blocks;               // each block's outer key
    LargeVector<std::uint32_t> blockLines; // and the line of its first record
    LargeVector<Key> reference;            // the inner keys of the part's first block
    LargeVector<std::uint32_t> referenceLines;
    std::vector<std::uint64_t> outerHashes; // of the blocks' outer keys
    std::size_t blockSize = 0; // the first block's records, once a second block started
    std::size_t lastBlockSize = 0;
    std::size_t fields = 0;
    std::size_t end = 0;     // where its last record ends
    std::size_t endLine = 0; // the line there
};

// Reads records in blocks into a part: throws Irregular.
class BlockReader {
public:
    BlockReader(Part &part, const RegularLongText &text, std::size_t start, std::size_t line)
        : part_(part), bytes_(text.bytes), fields_(text.budget),
          sink_(text.bytes, &text.columns, fields_),
          parser_(text.bytes, start, text.delimiter, line),
          needed_(long_records::neededFields(text.columns)),
          quick_(text.bytes, text.delimiter, text.columns, text.budget),
          countdown_(text.grid.progress()), counted_(start) {}

    /// The next record that starts before `limit`, or false.
    bool next(std::size_t limit, Record &record) {
        Cursor at = cursor();
        const bool read = next(limit, record, at);
        moveTo(at);
        return read;
    }

    /// Adds a record in `order`.
    [[gnu::always_inline]] void add(Order order, const Record &record) {
        const Key &outer = order == Order::BySubject ? record.subject() : record.condition();
        const Key &inner = order == Order::BySubject ? record.condition() : record.subject();
        if (part_.blocks.empty() || !same(outer, part_.blocks.back())) {
            startBlock(outer, record.line);
        } else if (part_.blockSize != 0 && blockRecords_ == part_.blockSize) {
            throw Irregular{}; // a block longer than the first
        }
        if (part_.blockSize == 0) {
            part_.reference.push_back(inner);
            part_.referenceLines.push_back(record.line);
        } else if (!same(inner, part_.reference[blockRecords_])) {
            throw Irregular{};
        }
        ++blockRecords_;
        part_.values.push_back(slotOf(record.value()));
    }

    /// Reads and adds the records that start before `limit`; stops early once `stop` is set.
    void read(Order order, std::size_t limit, const std::atomic<bool> &stop) {
        const auto outerOf = [order](const Record &r) -> const Key & {
            return order == Order::BySubject ? r.subject() : r.condition();
        };
        const auto innerOf = [order](const Record &r) -> const Key & {
            return order == Order::BySubject ? r.condition() : r.subject();
        };
        Record record;
        std::size_t count = 0;
        Cursor at = cursor();
        // The first block, whose inner keys become the reference, up to the record that
        // starts the second.
        bool pending = false;
        while (part_.blockSize == 0) {
            if (!next(limit, record, at)) {
                moveTo(at);
                return;
            }
            if (!part_.blocks.empty() && !same(outerOf(record), part_.blocks.back())) {
                pending = true;
                break;
            }
            add(order, record);
            if ((++count & 0xFFF) == 0) {
                countRead(at.pos); // a block by condition holds every subject
            }
        }
        // Every later block, with what each record is checked against held here rather than
        // in the part, whose fields the stores of the values could change for all the compiler
        // knows. Each block's values have their places in the reference's order.
        std::size_t blockSize = part_.blockSize;
        const Key *reference = part_.reference.data();
        Key outer = part_.blocks.back();
        std::size_t blockRecords = blockRecords_;
        std::size_t base = blockSize == 0 ? 0 : part_.values.size() - blockSize;
        while (pending || next(limit, record, at)) {
            pending = false;
            if ((++count & 0xFFF) == 0) {
                if (stop.load(std::memory_order_relaxed)) {
                    throw Irregular{};
                }
                countRead(at.pos);
            }
            if (!same(outerOf(record), outer)) {
                blockRecords_ = blockRecords;
                startBlock(outerOf(record), record.line);
                blockSize = part_.blockSize;
                reference = part_.reference.data();
                outer = outerOf(record);
                blockRecords = 0;
                base = part_.values.size();
                part_.values.resize(base + blockSize); // blank until each is read
            } else if (blockRecords == blockSize) {
                throw Irregular{}; // a block longer than the first
            }
            std::size_t place = blockRecords;
            if (!same(innerOf(record), reference[place]) || !seen_.empty()) {
                place = placeOf(innerOf(record), blockRecords);
            }
            ++blockRecords;
            part_.values[base + place] = slotOf(record.value());
        }
        moveTo(at);
        blockRecords_ = blockRecords;
    }

    /// Notes where the part ends.
    void finish() {
        part_.lastBlockSize = blockRecords_;
        part_.fields = fields_.count();
        part_.end = parser_.position();
        part_.endLine = parser_.line();
    }

    std::string_view text(const Key &key) const { return bytes_.substr(key.offset, key.size); }

private:
    using Parser = DelimitedFieldParser<RecordSink>;

    Cursor cursor() const { return {parser_.position(), parser_.line(), fields_.count()}; }
    void moveTo(const Cursor &at) {
        parser_.moveTo(at.pos, at.line);
        fields_.setCount(at.fields);
    }

    // The next record that starts before `limit` from `at`, or false.
    [[gnu::always_inline]] bool next(std::size_t limit, Record &record, Cursor &at) {
        if (at.pos < limit && at.pos + QuickRecords::kWindow <= bytes_.size() &&
            quick_.read(record, at)) {
            return true;
        }
        moveTo(at);
        const bool read = parsedRecord(limit, record);
        at = cursor();
        return read;
    }

    // The record at the parser, read by it.
    [[gnu::noinline]] bool parsedRecord(std::size_t limit, Record &record) {
        if (!parser_.startRecord(limit)) {
            return false;
        }
        record.start = parser_.position();
        record.line = static_cast<std::uint32_t>(parser_.line());
        sink_.startRecord();
        std::size_t column = 1;
        try {
            while (parser_.field(sink_, column) == Parser::After::Delimiter) {
                ++column;
            }
        } catch (const TextFailure &) {
            throw Irregular{};
        }
        // A row of empty fields is skipped, a short one refused, and a doubled quote makes a
        // field a copy: the exact reading's business.
        if (sink_.empty() || sink_.recordFields() < needed_ || sink_.subject().pieced ||
            sink_.condition().pieced || sink_.value().pieced) {
            throw Irregular{};
        }
        const auto keyOf = [&](const long_records::Field &field) {
            return long_records::keyOf(bytes_, field.offset, field.text.size());
        };
        record.fields[kSubject] = keyOf(sink_.subject());
        record.fields[kCondition] = keyOf(sink_.condition());
        record.fields[kValue] = keyOf(sink_.value());
        return true;
    }

    [[gnu::always_inline]] std::uint64_t slotOf(const Key &value) const {
        const char *p = bytes_.data() + value.offset;
        if (value.size == 0 || (static_cast<unsigned char>(*p) <= 0x20 && isBlank(text(value)))) {
            return value_slot::kNone;
        }
        if (value.size <= value_slot::kHeldBytes) {
            return value_slot::held(p, value.size, bytes_.size() - value.offset);
        }
        if (value.size > value_slot::kMaxSourceSize) {
            throw Irregular{};
        }
        return value_slot::sourceText(value.offset, value.size);
    }

    [[gnu::always_inline]] bool same(const Key &a, const Key &b) const {
        return sameKey(bytes_, a, b);
    }

    // Blocks of up to this many records have their keys looked for one by one: their heads
    // lie together in the caches.
    static constexpr std::size_t kLookedThrough = 32;

    // The place of `inner` in the reference's order, for the record after `before` others of
    // its block; throws Irregular for a key not in the reference or already in the block. The
    // index of the reference's keys and the marks of the places taken are made when a block
    // first comes in another order, and the places its records took so far marked.
    [[gnu::noinline]] std::size_t placeOf(const Key &inner, std::size_t before) {
        const auto block = static_cast<std::uint32_t>(part_.blocks.size()); // 2 and more
        const std::size_t m = part_.reference.size();
        if (seen_.empty()) {
            if (m > kLookedThrough) {
                for (const Key &key : part_.reference) {
                    referenceIndex_.indexOf(text(key));
                }
            }
            seen_.assign(m, 0);
            std::fill(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(before), block);
        }
        std::size_t place = before;
        if (!same(inner, part_.reference[place])) {
            if (m <= kLookedThrough) {
                place = 0;
                while (place < m && !same(inner, part_.reference[place])) {
                    ++place;
                }
            } else {
                place = referenceIndex_.indexOf(text(inner));
            }
            if (place >= m) {
                throw Irregular{}; // an inner key the first block does not have
            }
        }
        if (seen_[place] == block) {
            throw Irregular{}; // twice in one block
        }
        seen_[place] = block;
        return place;
    }

    // Counts the bytes read up to `pos` for the progress; throws Cancelled when it says so.
    [[gnu::noinline]] void countRead(std::size_t pos) {
        countdown_.count(static_cast<std::int64_t>(pos - counted_));
        counted_ = pos;
    }

    [[gnu::noinline]] void startBlock(const Key &outer, std::uint32_t line) {
        if (!part_.blocks.empty()) {
            if (part_.blockSize == 0) {
                part_.blockSize = blockRecords_;
                const std::size_t blocks = part_.values.capacity() / part_.blockSize + 2;
                part_.blocks.reserve(blocks);
                part_.blockLines.reserve(blocks);
                part_.outerHashes.reserve(blocks);
            } else if (blockRecords_ != part_.blockSize) {
                throw Irregular{}; // a block shorter than the first
            }
        }
        part_.outerHashes.push_back(hashOf(bytes_, outer));
        part_.blocks.push_back(outer);
        part_.blockLines.push_back(line);
        blockRecords_ = 0;
    }

    Part &part_;
    std::string_view bytes_;
    FieldCount fields_;
    RecordSink sink_;
    Parser parser_;
    std::size_t needed_;
    QuickRecords quick_;
    std::size_t blockRecords_ = 0;
    KeyIndex referenceIndex_;         // the reference's keys, once a block is in another order
    std::vector<std::uint32_t> seen_; // by place: the block that took it last
    ProgressCountdown countdown_;     // of the bytes read
    std::size_t counted_;             // the bytes up to here are counted
};

// The order of the first two records.
Order orderOf(const BlockReader &reader, const Record &first, const Record *second) {
    if (second == nullptr) {
        return Order::BySubject; // one record: a block of one
    }
    const bool sameSubject = reader.text(first.subject()) == reader.text(second->subject());
    const bool sameCondition = reader.text(first.condition()) == reader.text(second->condition());
    return sameSubject == sameCondition ? Order::Irregular
           : sameSubject                ? Order::BySubject
                                        : Order::ByCondition;
}

// What the two threads tell each other: the order, from the first; where the second part
// starts, from the second (npos: nowhere); and that either gave up.
struct Meeting {
    std::atomic<int> order = static_cast<int>(Order::Unknown);
    std::atomic<std::size_t> boundary = 0;
    std::atomic<bool> boundaryKnown = false;
    std::atomic<bool> stop = false;

    void tellOrder(Order o) {
        order = static_cast<int>(o);
        order.notify_all();
    }
    /// Tells the second part that the first found no order, unless it told one already.
    void tellNoOrder() {
        int unknown = static_cast<int>(Order::Unknown);
        if (order.compare_exchange_strong(unknown, static_cast<int>(Order::Irregular))) {
            order.notify_all();
        }
    }
    Order awaitOrder() {
        order.wait(static_cast<int>(Order::Unknown));
        return static_cast<Order>(order.load());
    }
    void tellBoundary(std::size_t at) {
        boundary = at;
        boundaryKnown = true;
        boundaryKnown.notify_all();
    }
    std::size_t awaitBoundary() {
        boundaryKnown.wait(false);
        return boundary;
    }
};

// The first part: the order, then the records up to the second part's start.
void readFirstPart(Part &part, const RegularLongText &text, std::size_t split, Meeting &meeting) {
    BlockReader reader(part, text, text.start, text.line);
    const std::size_t firstLimit = split == std::string_view::npos ? text.bytes.size() : split;
    Record first;
    Record second;
    if (!reader.next(firstLimit, first)) {
        throw Irregular{}; // no record: the exact reading refuses it
    }
    const bool hasSecond = reader.next(firstLimit, second);
    if (!hasSecond && split != std::string_view::npos) {
        throw Irregular{};
    }
    const Order order = orderOf(reader, first, hasSecond ? &second : nullptr);
    if (order == Order::Irregular) {
        throw Irregular{};
    }
    meeting.tellOrder(order);
    reader.add(order, first);
    if (hasSecond) {
        reader.add(order, second);
    }
    reader.read(order, firstLimit, meeting.stop);
    if (split != std::string_view::npos) {
        const std::size_t boundary = meeting.awaitBoundary();
        reader.read(order, boundary == std::string_view::npos ? text.bytes.size() : boundary,
                    meeting.stop);
    }
    reader.finish();
}

// The start of the first block after `split`, or npos.
std::size_t blockStartAfter(const RegularLongText &text, std::size_t split, Order order,
                            const std::atomic<bool> &stop) {
    Part scratch;
    RegularLongText unlimited = text;
    unlimited.budget = static_cast<std::size_t>(-1);
    BlockReader reader(scratch, unlimited, split, 1);
    Record previous;
    Record record;
    if (!reader.next(text.bytes.size(), previous)) {
        return std::string_view::npos;
    }
    const auto outer = [order](const Record &r) {
        return order == Order::BySubject ? r.subject() : r.condition();
    };
    std::size_t count = 0;
    while (reader.next(text.bytes.size(), record)) {
        if (reader.text(outer(record)) != reader.text(outer(previous))) {
            return record.start;
        }
        if ((++count & 0xFFF) == 0) {
            if (stop.load(std::memory_order_relaxed)) {
                return std::string_view::npos;
            }
            if (text.grid.progress() != nullptr) {
                text.grid.progress()->throwIfStopped();
            }
        }
        previous = record;
    }
    return std::string_view::npos;
}

// The second part: from the first block after `split` to the end.
void readSecondPart(Part &part, const RegularLongText &text, std::size_t split, Meeting &meeting) {
    std::size_t boundary = std::string_view::npos;
    const Order order = meeting.awaitOrder();
    if (order != Order::Irregular) {
        try {
            boundary = blockStartAfter(text, split, order, meeting.stop);
        } catch (const Irregular &) { // no block start found in what it could read
        }
    }
    meeting.tellBoundary(boundary);
    if (boundary == std::string_view::npos) {
        return;
    }
    BlockReader reader(part, text, boundary, 1);
    reader.read(order, text.bytes.size(), meeting.stop);
    reader.finish();
}

bool sameKeys(std::string_view bytes, const LargeVector<Key> &a, const LargeVector<Key> &b,
              std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!sameKey(bytes, a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Whether the inner keys of the second part's first block are the first part's in another
// order; if so, puts each block of its values in the first part's order.
bool inFirstPartsOrder(std::string_view bytes, const LargeVector<Key> &reference, Part &second) {
    const std::size_t m = reference.size();
    KeyIndex index;
    for (const Key &key : reference) {
        index.indexOf(bytes.substr(key.offset, key.size));
    }
    std::vector<std::uint32_t> placeOf(m);
    std::vector<bool> taken(m, false);
    for (std::size_t j = 0; j < m; ++j) {
        const Key &key = second.reference[j];
        const std::uint32_t place = index.indexOf(bytes.substr(key.offset, key.size));
        if (place >= m || taken[place]) {
            return false;
        }
        taken[place] = true;
        placeOf[j] = place;
    }
    std::vector<std::uint64_t> block(m);
    for (std::size_t base = 0; base < second.values.size(); base += m) {
        std::copy_n(second.values.begin() + static_cast<std::ptrdiff_t>(base), m, block.begin());
        for (std::size_t j = 0; j < m; ++j) {
            second.values[base + placeOf[j]] = block[j];
        }
    }
    return true;
}

} // namespace

std::optional<ImportedWorksheet> readRegularLongText(const RegularLongText &text,
                                                     const DataFileOptions &options) {
    if (text.columns.factors()) {
        return std::nullopt;
    }
    const std::size_t split =
        long_records::secondPartStart(text.bytes, text.start, text.bytesForTwoParts);
    Part first;
    Part second;
    beginImportStep(text.grid, ImportStep::Arranged,
                    static_cast<double>(text.bytes.size() - text.start));
    first.values.reserve(long_records::estimatedRecords(text.bytes.substr(text.start)));
    Meeting meeting;
    bool secondRegular = true;
    // Stopped, the second part may still wait for the order: it is told there is none.
    SecondThread secondThread(meeting.stop, [&meeting] { meeting.tellNoOrder(); });
    if (split != std::string_view::npos) {
        secondThread.start([&] {
            std::exception_ptr failure;
            try {
                const std::size_t records =
                    long_records::estimatedRecords(text.bytes.substr(split));
                second.values.reserve(records + records / 8);
                readSecondPart(second, text, split, meeting);
            } catch (const Irregular &) {
                secondRegular = false;
            } catch (...) {
                failure = std::current_exception();
            }
            if (!secondRegular || failure) {
                meeting.stop = true;
            }
            if (!meeting.boundaryKnown) {
                meeting.tellBoundary(std::string_view::npos);
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
        });
    }
    bool firstRegular = true;
    try {
        readFirstPart(first, text, split, meeting);
    } catch (const Irregular &) {
        firstRegular = false;
    }
    if (secondThread.started()) {
        if (!firstRegular) {
            meeting.stop = true;
        }
        meeting.tellNoOrder();
        secondThread.join();
    }
    if (!firstRegular || !secondRegular) {
        return std::nullopt;
    }

    // 3. The parts joined: their lengths here, their keys while the worksheet is allocated.
    const bool twoParts =
        split != std::string_view::npos && meeting.boundary != std::string_view::npos;
    const auto blockLength = [](const Part &part) {
        return part.blockSize != 0 ? part.blockSize : part.lastBlockSize;
    };
    const std::size_t m = blockLength(first);
    if (first.lastBlockSize != m) {
        return std::nullopt; // the last block is short
    }
    std::size_t fields = first.fields;
    if (twoParts) {
        if (first.end != meeting.boundary || blockLength(second) != m ||
            second.lastBlockSize != m) {
            return std::nullopt;
        }
        fields += second.fields;
    }
    if (fields > text.budget) {
        return std::nullopt;
    }
    // Checked while the worksheet is allocated.
    const auto keysAgreeOf = [&] {
        std::vector<std::uint64_t> inner;
        inner.reserve(m);
        for (const Key &key : first.reference) {
            inner.push_back(hashOf(text.bytes, key));
        }
        std::vector<std::uint64_t> outer;
        outer.reserve(first.outerHashes.size() + second.outerHashes.size());
        outer.insert(outer.end(), first.outerHashes.begin(), first.outerHashes.end());
        outer.insert(outer.end(), second.outerHashes.begin(), second.outerHashes.end());
        return allDistinct(inner) && allDistinct(outer) &&
               (!twoParts || sameKeys(text.bytes, first.reference, second.reference, m) ||
                inFirstPartsOrder(text.bytes, first.reference, second));
    };

    // 4. The worksheet.
    const auto order = static_cast<Order>(meeting.order.load());
    const std::size_t blocks = first.blocks.size() + second.blocks.size();
    const std::size_t k = order == Order::BySubject ? m : blocks;
    const std::size_t n = order == Order::BySubject ? blocks : m;
    const auto lineShift = static_cast<std::uint32_t>(first.endLine - 1);
    std::vector<ConditionCell> conditionCells;
    conditionCells.reserve(k);
    const auto addCondition = [&](const Key &key, std::uint32_t line) {
        conditionCells.push_back({text.grid.sourceCell(key.offset, key.size), line});
    };
    if (order == Order::BySubject) {
        for (std::size_t c = 0; c < k; ++c) {
            addCondition(first.reference[c], first.referenceLines[c]);
        }
    } else {
        for (std::size_t b = 0; b < first.blocks.size(); ++b) {
            addCondition(first.blocks[b], first.blockLines[b]);
        }
        for (std::size_t b = 0; b < second.blocks.size(); ++b) {
            addCondition(second.blocks[b], second.blockLines[b] + lineShift);
        }
    }
    try {
        LongSheet sheet(text.grid, conditionCells, n, text.columns, options);
        bool keysAgree = false;
        sheet.make([&] { keysAgree = keysAgreeOf(); });
        if (!keysAgree) {
            return std::nullopt;
        }
        const std::size_t firstRecords = first.values.size();
        const bool bySubject = order == Order::BySubject;
        const std::vector<GridCell> noCells;
        Worksheet worksheet = sheet.fill(
            [&](std::uint32_t c, std::uint32_t s) -> const std::uint64_t & {
                const std::size_t r = bySubject ? std::size_t{s} * k + c : std::size_t{c} * n + s;
                return r < firstRecords ? first.values[r] : second.values[r - firstRecords];
            },
            [](std::uint64_t) { return 0.0L; }, noCells,
            [](const void *, std::uint64_t) { return std::uint32_t{0}; }, nullptr);
        // The subjects' ids: the blocks' keys by subject, the first block's by condition.
        SubjectIds ids;
        ids.reserve(n, 0);
        const auto addId = [&](const Key &key) {
            ids.push_back(text.grid.utf8Text(text.grid.sourceCell(key.offset, key.size)));
        };
        if (bySubject) {
            std::for_each(first.blocks.begin(), first.blocks.end(), addId);
            std::for_each(second.blocks.begin(), second.blocks.end(), addId);
        } else {
            std::for_each(first.reference.begin(), first.reference.end(), addId);
        }
        return ImportedWorksheet{std::move(worksheet), {}, {}, std::move(ids)};
    } catch (const DataFileError &) { // beyond the limits, or a label or a value refused: the
        return std::nullopt;          // exact reading names it
    }
}

} // namespace rmanova
