/*
 * Maps the cells of a factorial to the cells of one term and averages over them with equal
 * weights. termCells builds the map, cellOf; withinAverages adds up conditions by it and
 * betweenAverages collects groups by it, so both rely on conditions and groups being numbered with
 * the last factor fastest. Sums are gathered first and divided by the number of members
 * afterwards.
 */
#include "statistics/design/term_averages.h"

namespace rmanova::design {

// With levels {2, 3}, a term of the second factor alone gets cellOf 0, 1, 2, 0, 1, 2, and one of
// the first alone 0, 0, 0, 1, 1, 1. A term without factors has size 1 and maps everything to cell
// 0.
TermCells termCells(const std::vector<std::int32_t> &levels, Term term) {
    TermCells t;
    std::int64_t whole = 1;
    for (const std::int32_t l : levels) {
        whole *= l;
    }
    for (std::size_t f = 0; f < levels.size(); ++f) {
        if (term & (Term{1} << f)) {
            t.factors.push_back(static_cast<int>(f));
            t.levels.push_back(levels[f]);
        }
    }
    t.strides.assign(t.factors.size(), 1);
    for (std::size_t i = t.factors.size(); i-- > 0;) {
        t.strides[i] = t.size;
        t.size *= t.levels[i];
    }
    // each cell of the factorial: its levels of the term's factors, read from the last factor
    t.cellOf.assign(static_cast<std::size_t>(whole), 0);
    for (std::int64_t c = 0; c < whole; ++c) {
        std::int64_t rest = c;
        std::int32_t cell = 0;
        std::size_t i = t.factors.size();
        for (std::size_t f = levels.size(); f-- > 0;) {
            const std::int32_t level = static_cast<std::int32_t>(rest % levels[f]);
            rest /= levels[f];
            // The term's factors are ascending, so i steps down along with f; a factor outside the
            // term only uses up its digit of rest.
            if (i > 0 && t.factors[i - 1] == static_cast<int>(f)) {
                --i;
                cell += level * t.strides[i];
            }
        }
        t.cellOf[static_cast<std::size_t>(c)] = cell;
    }
    return t;
}

std::int32_t levelIn(const TermCells &cells, std::int32_t cell, std::size_t position) {
    // With levels {2, 3} and strides {3, 1}, cell 5 has level (5 / 3) % 2 = 1 of the first factor
    // and (5 / 1) % 3 = 2 of the second.
    return (cell / cells.strides[position]) % cells.levels[position];
}

WithinAverages withinAverages(const CellMoments &m, const std::vector<std::int32_t> &withinLevels,
                              Term term) {
    WithinAverages out;
    out.cells = termCells(withinLevels, term);
    const auto k = static_cast<Eigen::Index>(m.conditions);
    const auto g = static_cast<Eigen::Index>(m.groups);
    const auto size = static_cast<Eigen::Index>(out.cells.size);
    // The integer division is exact as long as the within levels multiply to k.
    const auto perCell = static_cast<long double>(k / size);
    const std::vector<std::int32_t> &cellOf = out.cells.cellOf;
    out.means = ConditionMatrix::Zero(g, size);
    out.contrastMeans = ConditionMatrix::Zero(g, size);
    for (Eigen::Index c = 0; c < g; ++c) {
        for (Eigen::Index j = 0; j < k; ++j) {
            const Eigen::Index a = cellOf[static_cast<std::size_t>(j)];
            out.means(c, a) += m.means(c, j);
            out.contrastMeans(c, a) += m.contrastMeans(c, j);
        }
    }
    out.means /= perCell;
    out.contrastMeans /= perCell;
    // The weights in w_a are all 1 / perCell, so w_a' Sigma w_b is the sum of a block of Sigma
    // over perCell squared.
    const auto aggregate = [&](const ConditionMatrix &sigma) {
        ConditionMatrix a = ConditionMatrix::Zero(size, size);
        for (Eigen::Index j = 0; j < k; ++j) {
            const Eigen::Index col = cellOf[static_cast<std::size_t>(j)];
            for (Eigen::Index i = 0; i < k; ++i) {
                a(cellOf[static_cast<std::size_t>(i)], col) += sigma(i, j);
            }
        }
        return ConditionMatrix(a / (perCell * perCell));
    };
    if (m.covariance) {
        out.covariance = aggregate(*m.covariance);
        out.centredCovariance = aggregate(*m.centredCovariance);
        out.variances.resize(static_cast<std::size_t>(size));
        for (Eigen::Index a = 0; a < size; ++a) {
            out.variances[static_cast<std::size_t>(a)] = (*out.covariance)(a, a);
        }
    } else if (size == k && !m.variances.empty()) {
        // The variance of an average over several conditions needs their covariances, so without
        // them only this case can be filled.
        out.variances = m.variances; // each cell is a condition
    }
    return out;
}

BetweenAverages betweenAverages(const std::vector<std::int32_t> &betweenLevels,
                                const std::vector<std::int32_t> &counts, Term term) {
    BetweenAverages out;
    out.cells = termCells(betweenLevels, term);
    const auto size = static_cast<std::size_t>(out.cells.size);
    out.groups.resize(size);
    out.varianceFactor.assign(size, 0);
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const auto cell = static_cast<std::size_t>(out.cells.cellOf[c]);
        out.groups[cell].push_back(static_cast<std::int32_t>(c));
        out.varianceFactor[cell] += 1 / static_cast<long double>(counts[c]);
    }
    for (std::size_t cell = 0; cell < size; ++cell) {
        const auto members = static_cast<long double>(out.groups[cell].size());
        // Two groups of 4 and 6 subjects give (1/4 + 1/6) / 4, about 0.104.
        out.varianceFactor[cell] /= members * members;
    }
    return out;
}

} // namespace rmanova::design
