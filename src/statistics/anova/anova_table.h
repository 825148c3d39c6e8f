// The analysis of variance of a repeated-measures table from the one pass's sums of squares
// (condition_moments.h):
//   df_subjects = n - 1, df_conditions = k - 1, df_residual = (n - 1)(k - 1), MS = SS / df,
//   F = MS_conditions / MS_residual, p the upper tail of F(k - 1, (n - 1)(k - 1)) at F;
// and the same test with the degrees of freedom multiplied by a sphericity epsilon
// (sphericity.h): df1 = eps (k - 1), df2 = eps (n - 1)(k - 1).
// Example: n = 5, k = 4, SS_conditions 52, SS_residual 8.4 -> df 3 and 12, MS 17.33 and 0.7,
// F = 24.76.
// A df of 0 leaves its MS (and F, p) not defined, and so does MS_residual = 0.
#pragma once

#include "statistics/sums/condition_moments.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <optional>

namespace rmanova {

struct AnovaRow {
    long double ss = 0;
    std::int32_t df = 0;
    Value ms;
};

struct AnovaTable {
    AnovaRow subjects;
    AnovaRow conditions;
    AnovaRow residual;
    Value F; ///< MS_conditions / MS_residual
    Value p; ///< upper tail of F(k - 1, (n - 1)(k - 1)) at F
};

/// A corrected test: df1 = eps (k - 1), df2 = eps (n - 1)(k - 1).
struct Correction {
    long double epsilon = 0;
    long double df1 = 0;
    long double df2 = 0;
    Value p;
};

/// The ANOVA table of the moments.
AnovaTable anovaTable(const ConditionMoments &moments);

/// The F test of `anova` with its degrees of freedom multiplied by `epsilon`; nullopt when
/// there is no epsilon.
std::optional<Correction> correctedTest(const std::optional<long double> &epsilon,
                                        const AnovaTable &anova);

} // namespace rmanova
