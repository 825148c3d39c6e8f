#include "worksheet/cell_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace rmanova {

static_assert(sizeof(std::array<char, 16>) == 16);

namespace {

// Copies a text of at most 15 bytes in fixed-size moves (two overlapping ones from 4 bytes up)
// rather than a call to memcpy for a handful of bytes: pasting writes a million such texts.
void copyShort(char *to, std::string_view text) {
    const std::size_t n = text.size();
    const char *from = text.data();
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = from[i];
        }
    }
}

} // namespace

CellStore::CellStore(std::int32_t cols, std::int32_t rows)
    : cols_(cols), rows_(rows),
      cells_(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)) {}

void CellStore::set(std::int32_t col, std::int32_t row, std::string_view text) {
    Cell &cell = cells_[index(col, row)];
    const std::size_t dropped = isLong(cell) ? longSize(cell) : 0;
    Cell fresh{};
    if (text.size() <= kInlineBytes) {
        copyShort(fresh.bytes.data(), text); // text may be this cell's own
        fresh.bytes[15] = static_cast<char>(text.size());
    } else if (fitsInline(text)) {
        std::memcpy(fresh.bytes.data(), text.data(), fresh.bytes.size()); // its last byte at 15
    } else {
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("a cell text of 4 GiB or more");
        }
        const std::uint64_t offset = arena_.size();
        const auto size = static_cast<std::uint32_t>(text.size());
        arena_.append(text); // safe when text lies in the arena: the old buffer outlives the copy
        std::memcpy(fresh.bytes.data(), &offset, sizeof offset);
        std::memcpy(fresh.bytes.data() + 8, &size, sizeof size);
        fresh.bytes[15] = static_cast<char>(kLong);
    }
    cell = fresh;
    if (dropped != 0) { // new live bytes alone never make the arena wasteful
        garbage_ += dropped;
        compactIfWasteful();
    }
}

void CellStore::copyFrom(const CellStore &source, std::int32_t col, std::int32_t row,
                         std::int32_t cols, std::int32_t rows, std::int32_t toCol,
                         std::int32_t toRow) {
    if (cols == 0) {
        return; // rows of no cells: a table of no columns has no cell to take the address of
    }
    for (std::int32_t r = 0; r < rows; ++r) {
        const Cell *from = &source.cells_[source.index(col, row + r)];
        Cell *to = &cells_[index(toCol, toRow + r)];
        for (std::int32_t c = 0; c < cols; ++c) {
            Cell cell = from[c];
            if (isLong(cell)) {
                const std::uint64_t offset = arena_.size();
                arena_.append(source.text(cell)); // may throw: nothing of this cell changed yet
                std::memcpy(cell.bytes.data(), &offset, sizeof offset);
            }
            if (isLong(to[c])) {
                garbage_ += longSize(to[c]);
            }
            to[c] = cell;
        }
    }
    compactIfWasteful();
}

void CellStore::move(std::int32_t col, std::int32_t row, std::int32_t toCol, std::int32_t toRow) {
    const std::size_t from = index(col, row);
    const std::size_t to = index(toCol, toRow);
    if (from == to) {
        return;
    }
    if (isLong(cells_[to])) {
        garbage_ += longSize(cells_[to]);
    }
    cells_[to] = cells_[from];
    cells_[from] = Cell{};
    compactIfWasteful();
}

void CellStore::reshape(std::int32_t cols, std::int32_t rows) {
    if (rows < rows_) {
        const std::size_t kept = index(0, rows);
        discard(kept, cells_.size());
        cells_.resize(kept);
        rows_ = rows;
    }
    if (cols != cols_) {
        const auto oldCols = static_cast<std::size_t>(cols_);
        const auto newCols = static_cast<std::size_t>(cols);
        const auto rowCount = static_cast<std::size_t>(rows_);
        if (newCols < oldCols) {
            for (std::size_t r = 0; r < rowCount; ++r) {
                discard(r * oldCols + newCols, (r + 1) * oldCols);
            }
            for (std::size_t r = 1; r < rowCount; ++r) { // each row moves down onto free space
                const auto from = cells_.begin() + static_cast<std::ptrdiff_t>(r * oldCols);
                std::copy(from, from + static_cast<std::ptrdiff_t>(newCols),
                          cells_.begin() + static_cast<std::ptrdiff_t>(r * newCols));
            }
            cells_.resize(rowCount * newCols);
        } else {
            cells_.resize(rowCount * newCols);
            for (std::size_t r = rowCount; r-- > 0;) { // last row first: it moves the farthest
                const auto row = cells_.begin() + static_cast<std::ptrdiff_t>(r * newCols);
                if (r > 0) {
                    const auto from = cells_.begin() + static_cast<std::ptrdiff_t>(r * oldCols);
                    std::copy_backward(from, from + static_cast<std::ptrdiff_t>(oldCols),
                                       row + static_cast<std::ptrdiff_t>(oldCols));
                }
                std::fill(row + static_cast<std::ptrdiff_t>(oldCols),
                          row + static_cast<std::ptrdiff_t>(newCols), Cell{});
            }
        }
        cols_ = cols;
    }
    if (rows > rows_) {
        cells_.resize(index(0, rows));
        rows_ = rows;
    }
    compactIfWasteful();
}

void CellStore::discard(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        if (isLong(cells_[i])) {
            garbage_ += longSize(cells_[i]);
        }
    }
}

void CellStore::compactIfWasteful() {
    const std::size_t live = arena_.size() - garbage_;
    if (garbage_ == 0 || garbage_ <= live || garbage_ <= cells_.size() * sizeof(Cell) / 4) {
        return;
    }
    std::string fresh;
    try {
        fresh.reserve(live);
    } catch (const std::bad_alloc &) {
        return; // compacting is only an economy; the table is whole as it is
    }
    for (Cell &cell : cells_) {
        if (isLong(cell)) {
            const std::uint64_t offset = fresh.size();
            const std::string_view old = text(cell);
            fresh.append(old);
            std::memcpy(cell.bytes.data(), &offset, sizeof offset);
        }
    }
    arena_.swap(fresh);
    garbage_ = 0;
}

} // namespace rmanova
