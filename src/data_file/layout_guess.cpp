/*
 * Proposes columns for the long layout by trying each ordered pair of different columns as subject
 * and condition, then each numeric third column as value. Columns first numbers the cell texts, so
 * that the tests for blocks, coverage and repeated pairs compare integers instead of texts. Pairs
 * that fail a test are dropped; the rest compete by a rank made of header names, blocks and the
 * count of values, and ties are settled by the order of the loops.
 */
#include "data_file/layout_guess.h"

#include "data_file/layout.h"
#include "data_file/value_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rmanova {

using namespace layout_detail;

namespace {

// The guess's view of the rows: each column's values numbered in order of first appearance.
class Columns {
public:
    Columns(const CellGrid &grid, std::size_t header, std::size_t width) {
        for (std::size_t r = nextRowWithCells(grid, header + 1); r < grid.rowCount();
             r = nextRowWithCells(grid, r + 1)) {
            rows_.push_back(r);
        }
        codes_.assign(width, std::vector<std::size_t>(rows_.size()));
        counts_.assign(width, 0);
        for (std::size_t c = 0; c < width; ++c) {
            std::unordered_map<std::string_view, std::size_t> seen;
            for (std::size_t i = 0; i < rows_.size(); ++i) {
                const std::string_view text = grid.text(cellAt(grid.row(rows_[i]), c));
                // emplace keeps the number a text already has, and a new text gets the count so
                // far: pre,post,pre gives 0,1,0. A cell missing from a short row is not skipped;
                // its text is numbered like the others.
                codes_[c][i] = seen.emplace(text, seen.size()).first->second;
            }
            counts_[c] = seen.size();
        }
    }

    std::size_t rows() const { return rows_.size(); }
    std::size_t row(std::size_t i) const { return rows_[i]; }
    std::size_t values(std::size_t column) const { return counts_[column]; }
    // Each value in consecutive rows.
    bool inBlocks(std::size_t column) const {
        std::vector<bool> ended(counts_[column], false);
        const std::vector<std::size_t> &codes = codes_[column];
        for (std::size_t i = 1; i < codes.size(); ++i) {
            if (codes[i] != codes[i - 1]) {
                // A value ends when another follows it, and meeting an ended one again shows that
                // it is split: with codes 0,0,1,0 the last row finds 0 ended.
                ended[codes[i - 1]] = true;
                if (ended[codes[i]]) {
                    return false;
                }
            }
        }
        return true;
    }
    // The rows of the last block of a column in blocks (which the end of the rows read may
    // have cut short).
    std::size_t lastBlockRows(std::size_t column) const {
        const std::vector<std::size_t> &codes = codes_[column];
        std::size_t start = codes.size();
        while (start > 0 && codes[start - 1] == codes.back()) {
            --start;
        }
        return codes.size() - start;
    }
    // The values of `column` in the first `rows` rows.
    std::size_t valuesBefore(std::size_t column, std::size_t rows) const {
        std::vector<bool> seen(counts_[column], false);
        std::size_t count = 0;
        for (std::size_t i = 0; i < rows; ++i) {
            count += seen[codes_[column][i]] ? 0 : 1;
            seen[codes_[column][i]] = true;
        }
        return count;
    }
    // Every combination of the two at most once.
    bool combinationsOnce(std::size_t s, std::size_t c) const {
        std::unordered_set<std::size_t> seen;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            // The sum keeps pairs apart because the codes of `c` stay below counts_[c]: with 3
            // conditions, subject 2 and condition 1 make 7, which no other pair makes.
            if (!seen.insert(codes_[s][i] * counts_[c] + codes_[c][i]).second) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<std::size_t> rows_;               // the rows after the header
    std::vector<std::vector<std::size_t>> codes_; // by column, by row: its value's number
    std::vector<std::size_t> counts_;             // by column: its values
};

// At least two values, one of them twice or more.
bool repeats(const Columns &columns, std::size_t column) {
    return columns.values(column) >= 2 && columns.values(column) < columns.rows();
}

// Whether the combinations present cover kMinCoverage of all, in the blocks of `blocks` before
// the last, which the end of the rows read may have cut short.
bool covers(const Columns &columns, std::size_t blocks, std::size_t other) {
    const std::size_t rows = columns.rows() - columns.lastBlockRows(blocks);
    // Rows stand for combinations here, which holds only together with combinationsOnce, and
    // `blocks` has to be a column in blocks, so that exactly one value is left out with the last
    // block. Blocks of 4, 3 and 2 rows over 4 conditions leave 7 rows against 2 * 4 = 8
    // combinations, and 7 >= 6 passes. A condition first seen in the last block is not expected of
    // the earlier ones.
    const std::size_t all = (columns.values(blocks) - 1) * columns.valuesBefore(other, rows);
    return static_cast<double>(rows) >= kMinCoverage * static_cast<double>(all);
}

// One error or unreadable text rules the column out at once, while blanks decide nothing, so a
// column of blanks alone gives false.
bool holdsNumbers(const CellGrid &grid, const Columns &columns, std::size_t column,
                  const ValueReader &values) {
    bool any = false;
    for (std::size_t i = 0; i < columns.rows(); ++i) {
        const GridCell cell = cellAt(grid.row(columns.row(i)), column);
        if (cell.empty() || (cell.cellKind() == CellKind::Text && isBlank(grid.text(cell)))) {
            continue;
        }
        if (cell.cellKind() != CellKind::Number &&
            (cell.cellKind() != CellKind::Text || !values.number(grid.text(cell)))) {
            return false;
        }
        any = true;
    }
    return any;
}

} // namespace

std::optional<LongLayoutGuess> guessLongLayout(const CellGrid &grid, char decimalSeparator) {
    const std::size_t header = nextRowWithCells(grid, 0);
    if (header == grid.rowCount()) {
        return std::nullopt;
    }
    std::size_t width = 0; // the header's last column that is not empty
    for (std::size_t c = 0; c < grid.row(header).size(); ++c) {
        // Empty cells after the last caption do not count, but one between captions does: id,
        // empty, score, empty has width 3.
        width = grid.row(header)[c].empty() ? width : c + 1;
    }
    // Three different columns are needed, and the upper limit keeps the loops below to 8 * 7 * 6 =
    // 336 triples at most.
    if (width < 3 || width > kMaxGuessColumns) {
        return std::nullopt;
    }
    const Columns columns(grid, header, width);
    if (columns.rows() < kMinGuessRows) {
        return std::nullopt;
    }
    const ValueReader values(decimalSeparator, grid.decimalComma());
    const auto headerText = [&](std::size_t c) {
        return grid.utf8Text(cellAt(grid.row(header), c));
    };
    std::vector<bool> numeric(width);
    for (std::size_t c = 0; c < width; ++c) {
        numeric[c] = holdsNumbers(grid, columns, c, values);
    }

    std::optional<LongLayoutGuess> best;
    std::tuple<int, int, std::size_t> bestRank{};
    for (std::size_t s = 0; s < width; ++s) {
        for (std::size_t c = 0; c < width; ++c) {
            if (s == c || !repeats(columns, s) || !repeats(columns, c) ||
                (!columns.inBlocks(s) && !columns.inBlocks(c))) {
                continue;
            }
            // When both columns are in blocks, the subject's are used, which also earns the rank's
            // second place.
            const std::size_t blocks = columns.inBlocks(s) ? s : c;
            if (2 * columns.values(blocks) > columns.rows() ||
                !covers(columns, blocks, blocks == s ? c : s) || !columns.combinationsOnce(s, c)) {
                continue;
            }
            // A subject's name weighs 2 and a condition's 1, counted negative on the wrong side:
            // "id" and "time" give 3 in that order and -3 swapped.
            const int named = (looksLikeSubjectHeader(headerText(s)) ? 2 : 0) -
                              (looksLikeSubjectHeader(headerText(c)) ? 2 : 0) +
                              (looksLikeConditionHeader(headerText(c)) ? 1 : 0) -
                              (looksLikeConditionHeader(headerText(s)) ? 1 : 0);
            const int subjectBlocks = blocks == s ? 1 : 0;
            for (std::size_t v = width; v-- > 0;) {
                if (v == s || v == c || !numeric[v]) {
                    continue;
                }
                // Strictly better only, so that the first S and C and the last V stay.
                const std::tuple<int, int, std::size_t> rank{named, subjectBlocks,
                                                             columns.values(v)};
                // `best` is asked first because `named` can be negative: a first candidate at -1
                // would lose to the zeros in `bestRank`.
                if (!best || rank > bestRank) {
                    // Columns are given from 1, the way chosenColumn reads a position.
                    best = LongLayoutGuess{
                        s + 1, c + 1, v + 1, columns.rows(), columns.values(s), columns.values(c)};
                    bestRank = rank;
                }
            }
        }
    }
    return best;
}

namespace layout_detail {

bool looksLikeConditionHeader(std::string_view utf8) {
    static constexpr std::array<std::string_view, 24> kNames = {
        "time",    "times", "timepoint", "condition", "conditions", "cond",  "trial", "trials",
        "session", "week",  "day",       "visit",     "phase",      "block", "wave",  "variable",
        "name",    "key",   "条件",      "時間",      "時点",       "時期",  "週",    "回"};
    std::string key;
    // Folded like a subject's header and matched whole: "Time Point" becomes "timepoint" and
    // counts, whereas "week 1" becomes "week1" and does not, so numbered captions of a wide table
    // are not taken for a condition column.
    for (const char c : utf8) {
        if (c == ' ' || c == '_' || c == '-' || c == '\t') {
            continue;
        }
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::find(kNames.begin(), kNames.end(), key) != kNames.end();
}

} // namespace layout_detail
} // namespace rmanova
