// The cells of one term of a factorial (the combinations of its factors' levels) and the
// averages over them that marginal means and post hoc comparisons take.
//
// A within term W averages the conditions: its cell a is the mean of the k / |cells| conditions
// at a's levels (the other within factors' levels weighted equally), w_a' x for a condition
// vector x. Over W's cells:
//   means, contrastMeans   g x cells: each group's w_a' of its cell means (cell_moments.h)
//   covariance             cells x cells: w_a' Sigma w_b, Sigma the covariance pooled over the
//                          groups; centredCovariance the same of its part within the subjects
// A between term T averages the groups: its cell's groups G, weighted equally (emmeans'
// default), give the variance factor (1 / |G|^2) sum over G of 1 / n_c.
// Cells are numbered with the term's last factor fastest, as the conditions and groups are.
#pragma once

#include "statistics/design/cell_moments.h"
#include "statistics/design/factorial_basis.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rmanova::design {

struct TermCells {
    std::vector<int> factors;          ///< the term's factors (0-based), ascending
    std::vector<std::int32_t> levels;  ///< each of those factors' number of levels
    std::vector<std::int32_t> strides; ///< each of those factors' step between cells
    std::int32_t size = 1;             ///< the number of cells
    std::vector<std::int32_t> cellOf;  ///< the term's cell of each cell of the factorial
};

/// The cells of `term` in a factorial of these levels.
TermCells termCells(const std::vector<std::int32_t> &levels, Term term);

/// The level of the term's factor at position `position` (in TermCells::factors) in cell `cell`.
std::int32_t levelIn(const TermCells &cells, std::int32_t cell, std::size_t position);

struct WithinAverages {
    TermCells cells;
    ConditionMatrix means;         ///< g x cells
    ConditionMatrix contrastMeans; ///< g x cells
    /// cells x cells; absent without the covariance (CellMoments::covarianceReason)
    std::optional<ConditionMatrix> covariance, centredCovariance;
    /// cells: the covariance's diagonal, also for the term of every within factor without the
    /// covariance (each cell a condition); empty where neither is there
    std::vector<long double> variances;
};

WithinAverages withinAverages(const CellMoments &moments,
                              const std::vector<std::int32_t> &withinLevels, Term term);

struct BetweenAverages {
    TermCells cells;
    std::vector<std::vector<std::int32_t>> groups; ///< each cell's groups
    std::vector<long double> varianceFactor;       ///< each cell's (1 / |G|^2) sum 1 / n_c
};

BetweenAverages betweenAverages(const std::vector<std::int32_t> &betweenLevels,
                                const std::vector<std::int32_t> &counts, Term term);

} // namespace rmanova::design
