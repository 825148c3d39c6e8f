// The fields of CSV and TSV text (RFC 4180), one at a time, handed to a sink: the grid reader
// (delimited_text.cpp) keeps every field as a cell, the long-layout reader (long_text.cpp) only
// the three it reshapes. One pass over the bytes, field by field:
//   1. at the start of a record, a line end alone is a blank line: counted and skipped;
//   2. a field starting with '"' runs to the next '"' not doubled; its text is a view of the
//      bytes between the quotes unless a doubled quote must be made single, when the pieces are
//      joined in a scratch buffer. Line ends inside are counted for the line numbers;
//   3. any other field runs to the next delimiter, CR or LF, found through a table of the
//      bytes that stop it;
//   4. after a field: a delimiter starts the next one; CR LF, LF, CR or the end ends the record.
// Shift-JIS needs no care of its own: its trail bytes (0x40-0x7E, 0x80-0xFC) are never a
// quote, a delimiter among , ; TAB, CR or LF.
//
// A sink has
//   void view(std::size_t offset, std::size_t size, std::size_t column);  a view of the bytes
//   void pieced(std::string_view text, std::size_t column);   a text valid until the next field
//   [[noreturn]] void fail(std::size_t line, std::size_t column, const Message &reason);
// and is told of a field before the parser looks past its closing quote.
#pragma once

#include "data_file/cell_grid.h"
#include "data_file/data_file_words.h"
#include "text/integer_field.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rmanova {

static_assert(std::endian::native == std::endian::little, "nextStop reads words low byte first");

template <typename Sink> class DelimitedFieldParser {
public:
    /// A parser of `bytes` from `start`, whose line there is `line`.
    DelimitedFieldParser(std::string_view bytes, std::size_t start, char delimiter,
                         std::size_t line = 1)
        : p_(reinterpret_cast<const unsigned char *>(bytes.data())), size_(bytes.size()),
          pos_(start), delimiter_(static_cast<unsigned char>(delimiter)), line_(line) {
        stops_[kCr] = true;
        stops_[kLf] = true;
        stops_[delimiter_] = true;
    }

    std::size_t line() const { return line_; }
    std::size_t position() const { return pos_; }
    /// Goes on from `position`, the start of line `line`, after a record read by other means.
    void moveTo(std::size_t position, std::size_t line) {
        pos_ = position;
        line_ = line;
    }

    /// Skips blank lines that start before `limit`; true when a record starts before `limit`.
    bool startRecord(std::size_t limit) {
        while (pos_ < limit && (p_[pos_] == kCr || p_[pos_] == kLf)) {
            skipLineEnd();
        }
        return pos_ < limit;
    }
    bool startRecord() { return startRecord(size_); }

    enum class After { Delimiter, RecordEnd };

    /// Reads one field into `sink`; `column` (from 1) names it in messages.
    After field(Sink &sink, std::size_t column) {
        if (pos_ < size_ && p_[pos_] == kQuote) {
            quotedField(sink, column);
        } else {
            const std::size_t start = pos_;
            pos_ = nextStop(pos_);
            sink.view(start, checkedSize(sink, pos_ - start, column), column);
        }
        if (pos_ < size_ && p_[pos_] == delimiter_) {
            ++pos_;
            return After::Delimiter;
        }
        if (pos_ < size_) {
            skipLineEnd(); // the only other stops are CR and LF
        }
        return After::RecordEnd;
    }

private:
    static constexpr unsigned char kQuote = '"';
    static constexpr unsigned char kCr = '\r';
    static constexpr unsigned char kLf = '\n';

    // The first delimiter, CR or LF from `pos`, or the end: 8 bytes at a time, each compared
    // with the three at once (a byte equal to one becomes 0 in its XOR, and the lowest byte of
    // a word that is 0 is found exactly), then byte by byte through the table.
    std::size_t nextStop(std::size_t pos) const {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
        const std::uint64_t delimiters = kOnes * delimiter_;
        while (pos + 8 <= size_) {
            std::uint64_t word = 0;
            std::memcpy(&word, p_ + pos, 8);
            const std::uint64_t found = zeroBytes(word ^ delimiters) |
                                        zeroBytes(word ^ kOnes * kCr) |
                                        zeroBytes(word ^ kOnes * kLf);
            if (found != 0) {
                return pos + static_cast<std::size_t>(std::countr_zero(found) / 8);
            }
            pos += 8;
        }
        while (pos < size_ && !stops_[p_[pos]]) {
            ++pos;
        }
        return pos;
    }

    void skipLineEnd() {
        pos_ += p_[pos_] == kCr && pos_ + 1 < size_ && p_[pos_ + 1] == kLf ? 2 : 1;
        ++line_;
    }

    std::size_t checkedSize(Sink &sink, std::size_t size, std::size_t column) const {
        if (size > CellGrid::kMaxCellBytes) {
            sink.fail(line_, column,
                      fillIn(data_file_words::kFieldTooLong,
                             {integerField(static_cast<std::int64_t>(CellGrid::kMaxCellBytes))}));
        }
        return size;
    }

    void quotedField(Sink &sink, std::size_t column) {
        const std::size_t openLine = line_;
        std::size_t start = ++pos_;
        bool pieced = false; // a doubled quote was met: the text is joined in scratch_
        for (;;) {
            while (pos_ < size_ && p_[pos_] != kQuote) {
                if (p_[pos_] == kLf ||
                    (p_[pos_] == kCr && !(pos_ + 1 < size_ && p_[pos_ + 1] == kLf))) {
                    ++line_;
                }
                ++pos_;
            }
            if (pos_ == size_) {
                sink.fail(openLine, column, data_file_words::kQuoteNotClosed);
            }
            if (pos_ + 1 < size_ && p_[pos_ + 1] == kQuote) { // "" stands for one quote
                if (!pieced) {
                    scratch_.clear();
                    pieced = true;
                }
                scratch_.append(reinterpret_cast<const char *>(p_ + start), pos_ + 1 - start);
                pos_ += 2;
                start = pos_;
                continue;
            }
            break;
        }
        if (!pieced) {
            sink.view(start, checkedSize(sink, pos_ - start, column), column);
        } else {
            scratch_.append(reinterpret_cast<const char *>(p_ + start), pos_ - start);
            checkedSize(sink, scratch_.size(), column);
            sink.pieced(scratch_, column);
        }
        ++pos_; // the closing quote
        if (pos_ < size_ && p_[pos_] != delimiter_ && p_[pos_] != kCr && p_[pos_] != kLf) {
            sink.fail(line_, column, data_file_words::kAfterClosingQuote);
        }
    }

    const unsigned char *p_;
    std::size_t size_;
    std::size_t pos_;
    unsigned char delimiter_;
    std::size_t line_;
    std::array<bool, 256> stops_{};
    std::string scratch_;
};

/// Readies `grid` for the fields of `bytes` in a text whose delimiter is `delimiter`: the cells
/// are views of the bytes, the fields are counted, and a decimal comma is read where the
/// delimiter is not a comma. A text larger than the largest worksheet file fails the file.
void prepareTextGrid(CellGrid &grid, std::string_view bytes, char delimiter);

} // namespace rmanova
