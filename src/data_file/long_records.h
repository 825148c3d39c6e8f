// What both readers of long CSV text (long_text.cpp, long_regular.cpp) share: a record's fields
// counted against the grid's limit, the subject's, the condition's and the value's fields kept,
// a failure of the text itself as a value to be reported in the file's order, and the split of
// a large text into two parts read by two threads.
#pragma once

#include "data_file/long_table.h"

#include "data_file/second_thread.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace rmanova::long_records {

/// A failure of the text itself within a part, kept with the part's own line number.
struct TextFailure {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string reason;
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
        : bytes_(bytes), columns_(columns), fields_(fields) {}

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
    [[noreturn]] void fail(std::size_t line, std::size_t column, const std::string &reason) {
        throw TextFailure{line, column, reason, false};
    }

    bool empty() const { return empty_; }
    std::size_t recordFields() const { return recordFields_; }
    const Field &subject() const { return kept_[0]; }
    const Field &condition() const { return kept_[1]; }
    const Field &value() const { return kept_[2]; }

private:
    Field *keptField(std::size_t column) {
        if (columns_ == nullptr) {
            return nullptr;
        }
        const std::size_t c = column - 1;
        return c == columns_->subject     ? &kept_[0]
               : c == columns_->condition ? &kept_[1]
               : c == columns_->value     ? &kept_[2]
                                          : nullptr;
    }

    std::string_view bytes_;
    const LongColumns *columns_;
    FieldCount &fields_;
    std::size_t recordFields_ = 0;
    bool empty_ = true;
    Field kept_[3];
    std::string copies_[3];
};

/// The fields a record needs for the chosen columns.
inline std::size_t neededFields(const LongColumns &columns) {
    return std::max({columns.subject, columns.condition, columns.value}) + 1;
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

} // namespace rmanova::long_records
