// What both readers of long CSV text (long_text.cpp, long_regular.cpp) share: a record's fields
// counted against the grid's limit, the subject's, the condition's and the value's fields kept
// (and those of the further condition columns and the group columns, LongColumns::more),
// a failure of the text itself as a value to be reported in the file's order, the split of a
// large text into two parts read by two threads, and the quick reading of the common record.
#pragma once

#include "data_file/long_table.h"

#include "data_file/key_index.h"
#include "data_file/second_thread.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova::long_records {

/// A failure of the text itself within a part, kept with the part's own line number.
struct TextFailure {
    std::size_t line = 0;
    std::size_t column = 0;
    Message reason;
    bool tooManyFields = false;
};

/// Fields counted against the grid's limit of cells, as the grid would count its cells:
/// `budget` fields are allowed, the one after fails.
class FieldCount {
public:
    explicit FieldCount(std::size_t budget) : budget_(budget) {}
    void add() {
        if (count_ == budget_) {
            throw TextFailure{0, 0, {}, true};
        }
        ++count_;
    }
    std::size_t count() const { return count_; }
    /// Takes `count` fields counted elsewhere, at most the budget.
    void setCount(std::size_t count) { count_ = count; }

private:
    std::size_t budget_;
    std::size_t count_ = 0;
};

/// One of the three kept fields of a record.
struct Field {
    std::string_view text;
    std::size_t offset = 0; ///< in the bytes, for a view
    bool pieced = false;    ///< the text is the sink's copy, not a view of the bytes
};

/// A record's fields for DelimitedFieldParser: counted, and the chosen ones kept.
class RecordSink {
public:
    RecordSink(std::string_view bytes, const LongColumns *columns, FieldCount &fields)
        : bytes_(bytes), columns_(columns), fields_(fields) {
        if (columns != nullptr) {
            for (std::size_t i = 0; i < columns->more.size(); ++i) {
                const std::size_t c = columns->more[i];
                moreOf_.resize(std::max(moreOf_.size(), c + 1), kNotKept);
                moreOf_[c] = static_cast<std::uint8_t>(3 + i);
            }
        }
    }

    void startRecord() {
        recordFields_ = 0;
        empty_ = true;
    }
    void view(std::size_t offset, std::size_t size, std::size_t column) {
        fields_.add();
        ++recordFields_;
        empty_ = empty_ && size == 0;
        if (Field *kept = keptField(column)) {
            *kept = {bytes_.substr(offset, size), offset, false};
        }
    }
    void pieced(std::string_view text, std::size_t column) {
        fields_.add();
        ++recordFields_;
        empty_ = empty_ && text.empty();
        if (Field *kept = keptField(column)) {
            std::string &copy = copies_[static_cast<std::size_t>(kept - kept_)];
            copy.assign(text);
            *kept = {copy, 0, true};
        }
    }
    [[noreturn]] void fail(std::size_t line, std::size_t column, const Message &reason) {
        throw TextFailure{line, column, reason, false};
    }

    bool empty() const { return empty_; }
    std::size_t recordFields() const { return recordFields_; }
    const Field &subject() const { return kept_[0]; }
    const Field &condition() const { return kept_[1]; }
    const Field &value() const { return kept_[2]; }
    /// The field of column columns->more[i].
    const Field &more(std::size_t i) const { return kept_[3 + i]; }

private:
    static constexpr std::uint8_t kNotKept = 0xFF;

    Field *keptField(std::size_t column) {
        if (columns_ == nullptr) {
            return nullptr;
        }
        const std::size_t c = column - 1;
        return c == columns_->subject                         ? &kept_[0]
               : c == columns_->condition                     ? &kept_[1]
               : c == columns_->value                         ? &kept_[2]
               : c < moreOf_.size() && moreOf_[c] != kNotKept ? &kept_[moreOf_[c]]
                                                              : nullptr;
    }

    std::string_view bytes_;
    const LongColumns *columns_;
    FieldCount &fields_;
    std::size_t recordFields_ = 0;
    bool empty_ = true;
    std::vector<std::uint8_t> moreOf_; // by column: its kept field, if one of LongColumns::more
    Field kept_[3 + kMaxMoreColumns];
    std::string copies_[3 + kMaxMoreColumns];
};

/// The fields a record needs for the chosen columns.
inline std::size_t neededFields(const LongColumns &columns) {
    std::size_t needed = std::max({columns.subject, columns.condition, columns.value}) + 1;
    for (const std::size_t column : columns.more) {
        needed = std::max(needed, column + 1);
    }
    return needed;
}

/// About how many records `bytes` holds, from its first 64 KiB: room for what a part keeps.
inline std::size_t estimatedRecords(std::string_view bytes) {
    constexpr std::size_t kSample = 1 << 16;
    const std::string_view sample = bytes.substr(0, kSample);
    const auto lines = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n'));
    if (sample.empty() || lines == 0) {
        return 0;
    }
    return bytes.size() / sample.size() * lines + lines;
}

/// Where a second part of the records from `start` starts: after the first line end past their
/// middle, once they hold `bytesForTwoParts` bytes or more; npos: they are read in one part.
inline std::size_t secondPartStart(std::string_view bytes, std::size_t start,
                                   std::size_t bytesForTwoParts) {
    if (bytes.size() - start < bytesForTwoParts) {
        return std::string_view::npos;
    }
    const std::size_t middle = start + (bytes.size() - start) / 2;
    const std::size_t lf = bytes.find('\n', middle);
    return lf == std::string_view::npos || lf + 1 >= bytes.size() ? std::string_view::npos : lf + 1;
}

/// A field of the text, with its head (key_index.h) to compare it by.
struct Key {
    std::uint64_t head = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

inline std::string_view textOf(std::string_view bytes, const Key &key) {
    return {bytes.data() + key.offset, key.size};
}
[[gnu::always_inline]] inline bool sameKey(std::string_view bytes, const Key &a, const Key &b) {
    return rmanova::sameKey(textOf(bytes, a), a.head, textOf(bytes, b), b.head);
}
inline std::uint64_t hashOf(std::string_view bytes, const Key &key) {
    return keyHash(textOf(bytes, key), key.head);
}
/// The field of `bytes` at `offset`, with its head.
[[gnu::always_inline]] inline Key keyOf(std::string_view bytes, std::size_t offset,
                                        std::size_t size) {
    return {keyHead({bytes.data() + offset, size}, bytes.size() - offset),
            static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
}

/// One record's chosen fields, by role; a field of no role goes to kNoRole, column
/// LongColumns::more[i]'s to kMore + i.
enum Role : std::uint8_t { kSubject, kCondition, kValue, kNoRole, kMore };
struct Record {
    std::size_t start = 0;
    std::uint32_t line = 0;
    Key fields[kMore + kMaxMoreColumns];
    const Key &subject() const { return fields[kSubject]; }
    const Key &condition() const { return fields[kCondition]; }
    const Key &value() const { return fields[kValue]; }
    const Key &more(std::size_t i) const { return fields[kMore + i]; }
};

/// Where reading is, kept in a loop's own variables rather than in the parser: the stores of
/// what is read could change the parser's for all the compiler knows.
struct Cursor {
    std::size_t pos;
    std::size_t line;
    std::size_t fields; // counted so far
};

/// The common record read quickly: one within kWindow bytes without a quote, from bit masks of
/// the bytes that are a delimiter, a CR or LF, or a quote (SSE2). Any other is left to the
/// parser.
class QuickRecords {
public:
    static constexpr std::size_t kWindow = 32;

    QuickRecords(std::string_view bytes, char delimiter, const LongColumns &columns,
                 std::size_t budget)
        : bytes_(bytes), delimiter_(delimiter), needed_(neededFields(columns)), budget_(budget),
          firstThreeColumns_(columns.subject == 0 && columns.condition == 1 && columns.value == 2 &&
                             columns.more.empty()),
          roles_(needed_, kNoRole) {
        roles_[columns.subject] = kSubject;
        roles_[columns.condition] = kCondition;
        roles_[columns.value] = kValue;
        for (std::size_t i = 0; i < columns.more.size(); ++i) {
            roles_[columns.more[i]] = static_cast<Role>(kMore + i);
        }
    }

    [[gnu::always_inline]] static std::uint32_t maskOf(const __m128i low, const __m128i high,
                                                       char byte) {
        const __m128i b = _mm_set1_epi8(byte);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, b))) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, b))) << 16;
    }

    /// Reads the record at `at` when it is short and plain (else false, having read nothing):
    /// no quote, a line end within the window, the chosen fields there and not all fields
    /// empty, the fields allowed. The window must lie within the bytes.
    [[gnu::always_inline]] bool read(Record &record, Cursor &at) const {
        const std::size_t pos = at.pos;
        const char *p = bytes_.data() + pos;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
        const std::uint32_t ends = maskOf(low, high, '\r') | maskOf(low, high, '\n');
        if (ends == 0) {
            return false;
        }
        const auto end = static_cast<std::uint32_t>(std::countr_zero(ends));
        const std::uint32_t before = (std::uint32_t{1} << end) - 1; // end < 32
        if (end == 0 || (maskOf(low, high, '"') & before) != 0) {
            return false; // a blank line, or quotes
        }
        // The chosen fields, each ended by the next delimiter (the last field by the line end);
        // a record with fewer fields is left to the parser.
        std::uint32_t delimiters = maskOf(low, high, delimiter_) & before;
        std::size_t delimitersSeen = 0;
        const auto nextEnd = [&](bool last, std::uint32_t &fieldEnd) {
            if (delimiters != 0) {
                fieldEnd = static_cast<std::uint32_t>(std::countr_zero(delimiters));
                delimiters &= delimiters - 1;
                ++delimitersSeen;
                return true;
            }
            fieldEnd = end;
            return last;
        };
        if (firstThreeColumns_) { // subject, condition, value: the usual order
            std::uint32_t subjectEnd = 0;
            std::uint32_t conditionEnd = 0;
            std::uint32_t valueEnd = 0;
            if (!nextEnd(false, subjectEnd) || !nextEnd(false, conditionEnd)) {
                return false;
            }
            nextEnd(true, valueEnd);
            record.fields[kSubject] = keyOf(bytes_, pos, subjectEnd);
            record.fields[kCondition] =
                keyOf(bytes_, pos + subjectEnd + 1, conditionEnd - subjectEnd - 1);
            record.fields[kValue] = {0, static_cast<std::uint32_t>(pos + conditionEnd + 1),
                                     valueEnd - conditionEnd - 1};
        } else {
            std::uint32_t fieldStart = 0;
            for (std::size_t column = 0; column < needed_; ++column) {
                std::uint32_t fieldEnd = 0;
                if (!nextEnd(column + 1 == needed_, fieldEnd)) {
                    return false;
                }
                record.fields[roles_[column]] =
                    keyOf(bytes_, pos + fieldStart, fieldEnd - fieldStart);
                fieldStart = fieldEnd + 1;
            }
        }
        delimitersSeen += delimiters != 0 ? bitCount(delimiters) : 0;
        // A record of empty fields alone is skipped by the exact reading.
        if (delimitersSeen == end || delimitersSeen + 1 > budget_ - at.fields) {
            return false;
        }
        record.start = pos;
        record.line = static_cast<std::uint32_t>(at.line);
        const bool crLf = p[end] == '\r' && pos + end + 1 < bytes_.size() && p[end + 1] == '\n';
        at = {pos + end + (crLf ? 2 : 1), at.line + 1, at.fields + delimitersSeen + 1};
        return true;
    }

private:
    // std::popcount without the instruction, which the baseline x86-64 lacks (a library call).
    static std::size_t bitCount(std::uint32_t v) {
        v = v - ((v >> 1) & 0x55555555U);
        v = (v & 0x33333333U) + ((v >> 2) & 0x33333333U);
        return (((v + (v >> 4)) & 0x0F0F0F0FU) * 0x01010101U) >> 24;
    }

    std::string_view bytes_;
    char delimiter_;
    std::size_t needed_;
    std::size_t budget_;
    bool firstThreeColumns_;
    std::vector<Role> roles_; // of the columns up to the last chosen one
};

} // namespace rmanova::long_records
