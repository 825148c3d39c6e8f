/*
 * Turns moments held in an orthonormal within-subject basis into moments per condition, and cuts
 * them down to one level of a factor for follow-up analyses. Throughout, a group's level (its mean
 * over the conditions) is kept apart from the deviations around it: cellMoments makes that split,
 * and conditionPartMoments joins the pieces again in the basis of the remaining factors.
 * groupPartMoments needs no such change of basis, since it only selects and pools groups. Cell
 * numbers run with the last factor fastest, and every selection relies on that order.
 */
#include "statistics/design/cell_moments.h"

#include "statistics/design/design_texts.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rmanova::design {
namespace {

// m := Q' m Q for a symmetric k x k matrix m (columns, then rows).
void toConditions(ConditionMatrix &m, const FactorialBasis &basis) {
    const Eigen::Index k = m.rows();
    for (Eigen::Index j = 0; j < k; ++j) {
        basis.transformBack(m.data() + j * k);
    }
    // The second pass walks the rows, whose neighbouring elements lie k apart in memory.
    for (Eigen::Index i = 0; i < k; ++i) {
        basis.transformBack(m.data() + i, k);
    }
    // Rounding in the two passes can leave the halves slightly different; averaging makes the
    // matrix exactly symmetric again.
    m = (m + m.transpose()) / 2;
}

} // namespace

// Lists, in ascending order, the cells whose given factor stands at the given level, counted from
// 0. The stride is the product of the level counts of all later factors. For levels {2, 3}, factor
// 0 at level 1 has stride 3 and gives cells 3, 4, 5; factor 1 at level 2 has stride 1 and gives
// cells 2 and 5. The factor must be a valid index into levels.
std::vector<std::int32_t> cellsAtLevel(const std::vector<std::int32_t> &levels, int factor,
                                       std::int32_t level) {
    std::int64_t stride = 1;
    std::int64_t size = 1;
    for (std::size_t f = levels.size(); f-- > 0;) {
        if (static_cast<int>(f) == factor) {
            stride = size;
        }
        size *= levels[f];
    }
    const std::int32_t count = levels[static_cast<std::size_t>(factor)];
    std::vector<std::int32_t> out;
    for (std::int64_t c = 0; c < size; ++c) {
        if ((c / stride) % count == level) {
            out.push_back(static_cast<std::int32_t>(c));
        }
    }
    return out;
}

Design withoutWithinFactor(const Design &design, int factor) {
    Design out;
    for (std::size_t f = 0; f < design.within.size(); ++f) {
        if (static_cast<int>(f) != factor) {
            out.within.push_back(design.within[f]);
        }
    }
    for (const BetweenFactor &b : design.between) {
        // The third member is left empty, so the reduced design carries the factors' names, levels
        // and observed flags only.
        out.between.push_back({b.name, b.levels, {}, b.observed});
    }
    return out;
}

Design withoutBetweenFactor(const Design &design, int factor) {
    Design out;
    out.within = design.within;
    for (std::size_t f = 0; f < design.between.size(); ++f) {
        if (static_cast<int>(f) != factor) {
            const BetweenFactor &b = design.between[f];
            out.between.push_back({b.name, b.levels, {}, b.observed});
        }
    }
    return out;
}

// Means, counts and, with positive error degrees of freedom, variances are filled even when no
// scatter was kept; the centred scatter, the level's parts and the covariances need the scatter.
CellMoments cellMoments(const DesignAnalysis &analysis, const FactorialBasis &within) {
    const GroupMoments &m = analysis.moments;
    const auto k = static_cast<Eigen::Index>(m.conditions);
    const auto g = static_cast<Eigen::Index>(m.groups);
    CellMoments out;
    out.subjects = m.subjects;
    out.conditions = m.conditions;
    out.groups = m.groups;
    out.counts = m.counts;
    out.errorDf = std::int64_t{m.subjects} - m.groups;
    out.means = m.means;
    out.contrastMeans.resize(g, k);
    out.levelMeans.resize(static_cast<std::size_t>(g));
    const long double sqrtK = std::sqrt(static_cast<long double>(k));
    std::vector<long double> v(static_cast<std::size_t>(k));
    for (Eigen::Index c = 0; c < g; ++c) {
        for (Eigen::Index j = 0; j < k; ++j) {
            v[static_cast<std::size_t>(j)] = m.basisMeans(c, j);
        }
        // The first basis coordinate is √k times the group's mean: four conditions averaging 5
        // have the coordinate 20/2 = 10, and 10/√4 gives 5 back.
        out.levelMeans[static_cast<std::size_t>(c)] = v[0] / sqrtK;
        // Without its first coordinate the vector transforms back to deviations from the group's
        // level, so a large common level costs them no digits.
        v[0] = 0;
        within.transformBack(v.data());
        for (Eigen::Index j = 0; j < k; ++j) {
            out.contrastMeans(c, j) = v[static_cast<std::size_t>(j)];
        }
    }

    const auto errorDf = static_cast<long double>(out.errorDf);
    if (out.errorDf > 0) {
        out.variances.resize(static_cast<std::size_t>(k));
        for (Eigen::Index j = 0; j < k; ++j) {
            // These come from the per-condition squares and stand when there is no scatter;
            // otherwise the diagonal of the covariance replaces them below.
            out.variances[static_cast<std::size_t>(j)] = m.squares.col(j).sum() / errorDf;
        }
    }
    out.scatterReason = m.scatterReason;
    if (!m.scatter) {
        out.covarianceReason = m.scatterReason;
        return out;
    }
    ConditionMatrix centred = *m.scatter;
    // Row and column 0 of the basis scatter belong to the level: the corner is its own sum of
    // squares, the rest its cross products with the contrasts. Both must be read before the row
    // and column are zeroed.
    out.levelSquares = centred(0, 0);
    std::vector<long double> cross(static_cast<std::size_t>(k), 0);
    for (Eigen::Index j = 1; j < k; ++j) {
        cross[static_cast<std::size_t>(j)] = centred(j, 0);
    }
    // Entry 0 is still zero here, so the level's own squares do not leak into the cross products
    // per condition.
    within.transformBack(cross.data());
    out.levelCross = std::move(cross);
    centred.row(0).setZero();
    centred.col(0).setZero();
    toConditions(centred, within);
    out.centredScatter = centred;
    if (out.errorDf > 0) {
        // The full covariance starts again from the untouched scatter, because the centred copy
        // has lost the level.
        ConditionMatrix full = *m.scatter;
        toConditions(full, within);
        out.covariance = ConditionMatrix(full / errorDf);
        out.centredCovariance = ConditionMatrix(centred / errorDf);
        for (Eigen::Index j = 0; j < k; ++j) {
            out.variances[static_cast<std::size_t>(j)] = (*out.covariance)(j, j);
        }
    } else {
        out.covarianceReason = reasons::kNoDegreesOfFreedom;
    }
    return out;
}

// Rebuilds the basis moments for the conditions at one level of a within factor, from the
// deviations and the level kept apart. It gives nothing when the centred scatter is absent. The
// selected cells ascend, so they already stand in the order that the basis of the remaining
// factors expects.
std::optional<EffectMoments> conditionPartMoments(const CellMoments &cells,
                                                  const std::vector<std::int32_t> &withinLevels,
                                                  int factor, std::int32_t level) {
    if (!cells.centredScatter) {
        return std::nullopt;
    }
    const std::vector<std::int32_t> part = cellsAtLevel(withinLevels, factor, level);
    std::vector<std::int32_t> partLevels;
    for (std::size_t f = 0; f < withinLevels.size(); ++f) {
        if (static_cast<int>(f) != factor) {
            partLevels.push_back(withinLevels[f]);
        }
    }
    const FactorialBasis basis(partLevels);
    const auto size = static_cast<Eigen::Index>(part.size());
    const auto g = static_cast<Eigen::Index>(cells.groups);
    const long double sqrtPart = std::sqrt(static_cast<long double>(size));
    // Converts the level's coordinate from all conditions to the part: √k times the mean becomes
    // √size times the mean. For 2 of 8 conditions the share is √(2/8) = 0.5.
    const long double share = std::sqrt(static_cast<long double>(size) / cells.conditions);

    EffectMoments out;
    out.subjects = cells.subjects;
    out.conditions = static_cast<std::int32_t>(size);
    out.counts = cells.counts;
    out.basisMeans.resize(g, size);
    std::vector<long double> v(static_cast<std::size_t>(size));
    for (Eigen::Index c = 0; c < g; ++c) {
        for (Eigen::Index j = 0; j < size; ++j) {
            v[static_cast<std::size_t>(j)] =
                cells.contrastMeans(c, part[static_cast<std::size_t>(j)]);
        }
        basis.transform(v.data());
        // A constant over the part lies wholly along the first basis vector, so the level enters
        // this coordinate alone; a level of 5 over 4 cells adds 10.
        v[0] += sqrtPart * cells.levelMeans[static_cast<std::size_t>(c)];
        for (Eigen::Index j = 0; j < size; ++j) {
            out.basisMeans(c, j) = v[static_cast<std::size_t>(j)];
        }
    }

    const ConditionMatrix &centred = *cells.centredScatter;
    ConditionMatrix s(size, size);
    for (Eigen::Index a = 0; a < size; ++a) {
        for (Eigen::Index b = 0; b < size; ++b) {
            s(a, b) = centred(part[static_cast<std::size_t>(a)], part[static_cast<std::size_t>(b)]);
        }
    }
    for (Eigen::Index j = 0; j < size; ++j) {
        basis.transform(s.data() + j * size);
    }
    for (Eigen::Index i = 0; i < size; ++i) {
        basis.transform(s.data() + i, size);
    }
    std::vector<long double> t(static_cast<std::size_t>(size));
    for (Eigen::Index j = 0; j < size; ++j) {
        t[static_cast<std::size_t>(j)] = cells.levelCross[static_cast<std::size_t>(part[j])];
    }
    basis.transform(t.data());
    for (Eigen::Index j = 0; j < size; ++j) {
        // The corner is reached by both lines and so receives the cross term twice, as in (a + b)²
        // = a² + 2ab + b²; the last term, share² times the level's squares, follows after the
        // loop.
        s(0, j) += share * t[static_cast<std::size_t>(j)];
        s(j, 0) += share * t[static_cast<std::size_t>(j)];
    }
    s(0, 0) += share * share * cells.levelSquares;
    s = (s + s.transpose()) / 2;
    out.errorSquares.resize(static_cast<std::size_t>(size));
    for (Eigen::Index j = 0; j < size; ++j) {
        // Rounding can push a diagonal element that should be 0 slightly below it, and a sum of
        // squares must not be negative.
        out.errorSquares[static_cast<std::size_t>(j)] = std::max(s(j, j), 0.0L);
    }
    out.scatter = std::move(s);
    return out;
}

// Pools the groups at one level of a between factor. Each group keeps its own row of means, while
// the error squares and scatters, taken within groups, simply add up. The within basis is
// unchanged, so the coordinates are copied as they are.
EffectMoments groupPartMoments(const GroupMoments &moments, const Design &design, int factor,
                               std::int32_t level) {
    std::vector<std::int32_t> levels;
    for (const BetweenFactor &f : design.between) {
        levels.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    const std::vector<std::int32_t> part = cellsAtLevel(levels, factor, level);
    const auto k = static_cast<Eigen::Index>(moments.conditions);
    const auto size = static_cast<Eigen::Index>(part.size());
    EffectMoments out;
    out.conditions = moments.conditions;
    out.basisMeans.resize(size, k);
    out.errorSquares.assign(static_cast<std::size_t>(k), 0);
    // The scatter can be pooled only if it was kept group by group; otherwise the reason is passed
    // on and the error squares are still summed.
    const bool kept = !moments.groupScatter.empty();
    if (kept) {
        out.scatter = ConditionMatrix::Zero(k, k);
    } else {
        out.scatterReason = moments.groupScatterReason;
    }
    for (Eigen::Index c = 0; c < size; ++c) {
        const auto group = static_cast<std::size_t>(part[static_cast<std::size_t>(c)]);
        out.counts.push_back(moments.counts[group]);
        out.subjects += moments.counts[group];
        out.basisMeans.row(c) = moments.basisMeans.row(static_cast<Eigen::Index>(group));
        for (Eigen::Index j = 0; j < k; ++j) {
            out.errorSquares[static_cast<std::size_t>(j)] +=
                moments.basisSquares(static_cast<Eigen::Index>(group), j);
        }
        if (kept) {
            *out.scatter += moments.groupScatter[group];
        }
    }
    return out;
}

} // namespace rmanova::design
