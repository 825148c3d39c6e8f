// The worksheet's table of texts in 16 bytes per cell.
//
//   cell (16 bytes)   text of up to 15 bytes   text of 16 bytes       longer text
//   bytes 0..14       the text itself          its first 15 bytes     offset in the arena
//                                                                     (8 bytes), length (4)
//   byte 15           its length, 0..15        its last byte, which   kLong (0xFF)
//                                              is neither 0..15 nor
//                                              0xFF
//
// A 16-byte text ending in a byte 0..15 or 0xFF (a control character, or no Shift-JIS byte)
// is a longer text. So "523.123456789012", a value of 12 decimal places, takes its cell alone.
// A longer text lies in one byte arena shared by the whole table. Overwriting or dropping it
// leaves its bytes there as garbage; the arena is compacted when the garbage outgrows both
// the live texts and a quarter of the cells' own size, so it never holds more than about
// twice the live bytes plus 4 bytes per cell, and the compaction's cost is paid for by the
// bytes written before it. Cells lie row by row (index row * cols + col), so a changed row
// count keeps every cell where it is and a changed column count moves each kept row once
// (within the same block, after growing it).
//
// Threads: while nothing changes the table, any number of threads may read it. The one change
// threads may make at once is set() of texts that fit in their cell (fitsInline) into distinct
// cells that hold no longer text: such a set writes its own 16 bytes and nothing else (the
// worksheet file reader fills a new table from two threads this way, long texts left to one
// of them). Every
// other change (a longer text, overwriting one, copyFrom, move, reshape) reaches the shared
// arena or the table's shape and needs the table to itself.
#pragma once

#include "platform/large_block_allocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

class CellStore {
public:
    /// Texts of up to this many bytes are held inside their cell, and some of one byte more
    /// (fitsInline).
    static constexpr std::size_t kInlineBytes = 15;

    /// Whether `text` is held inside its cell, taking no arena bytes: up to kInlineBytes, or
    /// one byte more when its last byte can be told from a length and from kLong.
    static bool fitsInline(std::string_view text) {
        return text.size() <= kInlineBytes ||
               (text.size() == kInlineBytes + 1 &&
                static_cast<unsigned char>(text.back()) > kInlineBytes &&
                static_cast<unsigned char>(text.back()) != kLong);
    }

    /// A table of `cols` x `rows` empty texts.
    CellStore(std::int32_t cols, std::int32_t rows);

    std::int32_t cols() const { return cols_; }
    std::int32_t rows() const { return rows_; }

    /// The text of (col, row), valid until the table next changes. No range check.
    std::string_view get(std::int32_t col, std::int32_t row) const {
        return text(cells_[index(col, row)]);
    }
    /// Copies `text` into (col, row); `text` may lie in this table. Texts of 4 GiB and more are
    /// refused with std::length_error. (Which sets may run at once: the threads rule above.)
    void set(std::int32_t col, std::int32_t row, std::string_view text);
    /// Copies the `cols` x `rows` cells of `source` from (col, row) onto this table's cells from
    /// (toCol, toRow), a row of cells at a time. `source` must be another table. No range check.
    void copyFrom(const CellStore &source, std::int32_t col, std::int32_t row, std::int32_t cols,
                  std::int32_t rows, std::int32_t toCol, std::int32_t toRow);
    /// Moves the text of (col, row) to (toCol, toRow), leaving (col, row) empty.
    void move(std::int32_t col, std::int32_t row, std::int32_t toCol, std::int32_t toRow);
    /// Gives the table `cols` x `rows` cells: cells inside both shapes keep their texts, new
    /// ones are empty.
    void reshape(std::int32_t cols, std::int32_t rows);

    /// Room for `bytes` bytes of texts that do not fit inside their cells, for a filling that
    /// knows a bound of them: setting them then never moves those already set, and the
    /// arena takes the memory of the texts alone (the room beyond them is never touched), not
    /// up to twice as much while it grows. Like any change but the threads rule's, it needs
    /// the table to itself.
    void reserveArena(std::size_t bytes) { arena_.reserve(bytes); }

    /// Room for `cells` cells in all, so that growing to them never moves the cells.
    void reserveCells(std::size_t cells) { cells_.reserve(cells); }

    /// Bytes the arena holds, live and garbage (for tests and benchmarks).
    std::size_t arenaBytes() const { return arena_.size(); }

private:
    struct Cell {
        std::array<char, 16> bytes; // value-initialised (Cell{}): all zero, the empty text
    };
    static constexpr unsigned char kLong = 0xFF;

    std::size_t index(std::int32_t col, std::int32_t row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(col);
    }
    static bool isLong(const Cell &cell) {
        return static_cast<unsigned char>(cell.bytes[15]) == kLong;
    }
    static std::uint32_t longSize(const Cell &cell) {
        std::uint32_t size = 0;
        std::memcpy(&size, cell.bytes.data() + 8, sizeof size);
        return size;
    }
    std::string_view text(const Cell &cell) const {
        const auto last = static_cast<unsigned char>(cell.bytes[15]);
        if (last <= kInlineBytes) {
            return {cell.bytes.data(), last};
        }
        if (last != kLong) {
            return {cell.bytes.data(), kInlineBytes + 1};
        }
        std::uint64_t offset = 0;
        std::memcpy(&offset, cell.bytes.data(), sizeof offset);
        return {arena_.data() + offset, longSize(cell)};
    }
    void discard(std::size_t begin, std::size_t end);
    void compactIfWasteful();

    std::int32_t cols_;
    std::int32_t rows_;
    std::vector<Cell, LargeBlockAllocator<Cell>> cells_;
    std::string arena_;
    std::size_t garbage_ = 0; // arena bytes no cell refers to
};

} // namespace rmanova
