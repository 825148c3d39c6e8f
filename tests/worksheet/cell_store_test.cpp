#include "worksheet/cell_store.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rmanova {
namespace {

// The same operations on a plain table of strings, for comparison.
class PlainTable {
public:
    PlainTable(std::int32_t cols, std::int32_t rows) { reshape(cols, rows); }
    std::string &at(std::int32_t col, std::int32_t row) {
        return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
    // Rows are added or dropped first, so that the loop gives old and new rows alike the new
    // width. Texts inside both shapes stay and new cells are empty, which is what the store is
    // held to as well.
    void reshape(std::int32_t cols, std::int32_t rows) {
        rows_.resize(static_cast<std::size_t>(rows));
        for (auto &row : rows_) {
            row.resize(static_cast<std::size_t>(cols));
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

void expectSame(const CellStore &store, PlainTable &plain) {
    for (std::int32_t r = 0; r < store.rows(); ++r) {
        for (std::int32_t c = 0; c < store.cols(); ++c) {
            ASSERT_EQ(store.get(c, r), plain.at(c, r)) << "cell (" << c << "," << r << ")";
        }
    }
}

TEST(CellStore, KeepsTextsOnBothSidesOfTheInlineLimit) {
    // 16 bytes fit when the last can be told from a length or the mark of a longer text.
    struct Case {
        std::string text;
        bool inside;
    };
    const Case cases[] = {
        {std::string(15, '\xFF'), true},       {"523.123456789012", true},
        {std::string(15, 'a') + "\x10", true}, {std::string(15, 'a') + "\x0F", false},
        {std::string(15, 'a') + '\0', false},  {std::string(15, 'a') + "\xFF", false},
        {"1523.123456789012", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellStore::fitsInline(c.text), c.inside);
        CellStore one(2, 1);
        one.set(1, 0, c.text);
        EXPECT_EQ(one.get(1, 0), c.text);
        EXPECT_EQ(one.get(0, 0), "");
        EXPECT_EQ(one.arenaBytes(), c.inside ? 0 : c.text.size());
        one.set(0, 0, one.get(1, 0)); // its own text, from the arena or the cell
        one.set(1, 0, "x");
        EXPECT_EQ(one.get(0, 0), c.text);
    }

    CellStore store(3, 2);
    const std::string inlineText(CellStore::kInlineBytes, 'a');
    const std::string longText(CellStore::kInlineBytes + 2, 'b');
    store.set(0, 0, inlineText);
    store.set(1, 0, longText);
    store.set(2, 1, std::string("\0x\0", 3)); // bytes, not C strings
    EXPECT_EQ(store.get(0, 0), inlineText);
    EXPECT_EQ(store.get(1, 0), longText);
    EXPECT_EQ(store.get(2, 1), std::string_view("\0x\0", 3));
    EXPECT_EQ(store.get(2, 0), "");
    EXPECT_EQ(store.arenaBytes(), longText.size()) << "only the longer text takes arena bytes";

    store.set(0, 1, store.get(1, 0)); // copies of the table's own texts
    store.set(1, 1, store.get(0, 0));
    store.set(0, 0, store.get(0, 0).substr(1));
    EXPECT_EQ(store.get(0, 1), longText);
    EXPECT_EQ(store.get(1, 1), inlineText);
    EXPECT_EQ(store.get(0, 0), inlineText.substr(1));

    store.move(0, 1, 2, 0);
    EXPECT_EQ(store.get(2, 0), longText);
    EXPECT_EQ(store.get(0, 1), "") << "a moved text leaves its cell empty";
}

// Random sets (short and long texts, copies of the table's own cells), moves and reshapes,
// checked cell by cell against a plain table of strings; overwritten long texts must not make
// the arena grow without bound.
TEST(CellStore, RandomEditsMatchAPlainTableAndTheArenaStaysBounded) {
    std::mt19937 random(12);
    auto pick = [&](int below) { return static_cast<std::int32_t>(random() % below); };
    CellStore store(3, 3);
    PlainTable plain(3, 3);
    for (int step = 0; step < 20'000; ++step) {
        const std::int32_t c = pick(store.cols());
        const std::int32_t r = pick(store.rows());
        switch (pick(10)) {
        case 0: { // a new shape, rows or columns (growing or shrinking)
            const bool columns = pick(2) == 0;
            const std::int32_t cols = columns ? 2 + pick(8) : store.cols();
            const std::int32_t rows = columns ? store.rows() : 2 + pick(8);
            store.reshape(cols, rows);
            plain.reshape(cols, rows);
            break;
        }
        case 1: { // move
            const std::int32_t toC = pick(store.cols());
            const std::int32_t toR = pick(store.rows());
            store.move(c, r, toC, toR);
            if (toC != c || toR != r) {
                plain.at(toC, toR) = std::move(plain.at(c, r));
                plain.at(c, r).clear();
            }
            break;
        }
        case 2: { // a copy of another cell, maybe shortened
            const std::int32_t fromC = pick(store.cols());
            const std::int32_t fromR = pick(store.rows());
            const std::string_view from = store.get(fromC, fromR);
            const std::size_t skip = from.empty() ? 0 : static_cast<std::size_t>(pick(2));
            store.set(c, r, from.substr(skip));
            plain.at(c, r) = plain.at(fromC, fromR).substr(skip);
            break;
        }
        default: {
            std::string text(static_cast<std::size_t>(pick(40)), '\0');
            for (char &ch : text) {
                ch = static_cast<char>(pick(256));
            }
            store.set(c, r, text);
            plain.at(c, r) = text;
        }
        }
        expectSame(store, plain);
        if (::testing::Test::HasFatalFailure()) {
            FAIL() << "after step " << step;
        }
        std::size_t live = 0;
        for (std::int32_t rr = 0; rr < store.rows(); ++rr) {
            for (std::int32_t cc = 0; cc < store.cols(); ++cc) {
                const std::size_t size = plain.at(cc, rr).size();
                live += CellStore::fitsInline(plain.at(cc, rr)) ? 0 : size;
            }
        }
        const std::size_t cells = static_cast<std::size_t>(store.cols()) * store.rows();
        ASSERT_LE(store.arenaBytes(), 2 * live + 4 * cells + 40) << "after step " << step;
    }
}

} // namespace
} // namespace rmanova
