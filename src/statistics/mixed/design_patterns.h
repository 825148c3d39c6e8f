// The sums the mixed model of a factorial design needs from the data, gathered by each
// subject's pattern of observed cells. A missing cell is a quiet NaN.
//
// The covariance of a subject's observed values depends only on which cells were observed (and
// on the variance components), and the fixed part only on the subject's group, so every
// quantity of the fit is a sum over the distinct patterns P and, where the means enter, over
// the groups c of the subjects with that pattern. Two passes over the matrix:
//   1. each subject's pattern (a bit per condition, read from the bits of the number, free of
//      branches) and group, looked up in a hash table of the (group, pattern) slots seen so
//      far; per group and condition the values' count and the first subject with a value,
//      whose value r_cj is the cell's reference;
//   2. on d = y - r_cj (data far from zero keep their digits in the differences, and each
//      reference lies within the cell's spread), per slot (c, P) the sum of the subjects' d
//      over P's cells, and per pattern the sum of d d' over every group's subjects (the
//      q x q scatter, q = |P|); then everything is scaled by 2^-e, where 2^e exceeds the
//      largest |d| (exactly; beyond 2^+-8000 the pass is made again on scaled differences),
//      and moved from the references to the cell means (centre), once per slot:
//      sum (d - c)(d - c)' = sum d d' - s c' - c s' + n c c', which loses no more digits than
//      the means' distance from the references takes.
// Each pass runs on two threads from 2^18 cells on. The largest patterns gather 32 subjects'
// values before their cross products are added, in registers.
// Cost: O(k) per subject for the pattern and O(q^2) for the scatter; memory O(q^2) per
// distinct pattern and O(q) per slot, bounded (PatternLimits) before anything is allocated, and
// 4 bytes per subject for its slot.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "language/bilingual.h"
#include "statistics/mixed/pattern_sums.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rmanova::mixed {

/// The subjects of all groups who observed the same cells.
struct ObservedPattern {
    std::vector<std::int32_t> cells; ///< the observed conditions, 0-based, ascending
    long double subjects = 0;        ///< n_P
    MixedMatrix scatter;             ///< the same sum of z z' (q x q), z the centred values
};

/// The subjects of one group with one pattern.
struct PatternSlot {
    std::int32_t pattern = 0;
    std::int32_t group = 0;
    long double subjects = 0; ///< n_cP
    MixedVector sums;         ///< sum of (y - r_cj) 2^-e - centre over the pattern's cells
};

/// What the fit may cost, checked after the first pass: the operations of one step of the REML
/// search (the criterion and its derivatives) and of the tests' adjustment for `randomTerms`
/// random terms, about sum_P ((3 R + 5) q^3 + 4 (R + 1)^2 q^2) + sum_slots (R + 4) q^2 +
/// g (R + 1) (k^3 + R k^2), at most maxWork (about half a second a step).
struct PatternLimits {
    int randomTerms = 1;
    long double maxWork = 1e9L;
    std::int64_t maxEntries = std::int64_t{1} << 22; ///< numbers held per pattern and slot
};

struct DesignPatternSums {
    std::int32_t conditions = 0; ///< k
    std::int32_t groups = 1;     ///< g
    std::int64_t observed = 0;   ///< N
    std::int32_t subjectsUsed = 0;
    std::int32_t subjectsWithout = 0;
    bool finite = true;    ///< false when an observed value is infinite
    int exponent = 0;      ///< e: every |y - r_cj| < 2^e
    MixedMatrix reference; ///< g x k: r_cj, each cell's first value (0 without any)
    /// g x k: the values of each group in each condition.
    std::vector<std::int64_t> counts;
    /// g x k: the mean of (y - r_cj) 2^-e (0 for a cell without values).
    MixedMatrix centre;
    std::vector<ObservedPattern> patterns; ///< in the order first seen
    std::vector<PatternSlot> slots;        ///< ordered by group, then as first seen
    /// Why the second pass was not made (the limits); empty when the sums are complete.
    Message reason;

    std::int64_t count(std::int32_t group, std::int32_t condition) const {
        return counts[static_cast<std::size_t>(group) * static_cast<std::size_t>(conditions) +
                      static_cast<std::size_t>(condition)];
    }
};

/// Both passes over `x` (N x k, at most 128 conditions), groupOf[i] in [0, groups) being
/// subject i's group. With a value that is not finite, or beyond `limits`, only the first
/// pass's counts are filled (finite false, or the reason). Throws Cancelled when `cancelled`
/// answers true.
DesignPatternSums sumDesignPatterns(const DataMatrix &x, const std::vector<std::int32_t> &groupOf,
                                    std::int32_t groups, const PatternLimits &limits,
                                    const CancelCheck &cancelled = {});

} // namespace rmanova::mixed
