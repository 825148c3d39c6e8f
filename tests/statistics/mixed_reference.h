// The mixed model's reference values from R (lme4, lmerTest, pbkrtest, emmeans), as
// make_mixed_reference.R writes them into mixed_reference_cases.inc, for every suite that
// checks a fit against them.
#pragma once

#include "analysis/data_matrix.h"

#include <array>
#include <limits>
#include <string_view>
#include <vector>

namespace rmanova::test_support {

inline constexpr double kNa = std::numeric_limits<double>::quiet_NaN(); // a missing cell

struct MixedReference {
    const char *name;
    int n, k;
    std::vector<double> x; // subject by subject
    int observed, used, without;
    double subjectVariance, residualVariance, logLikelihood;
    bool singular;
    double satterthwaiteF, satterthwaiteDf, satterthwaiteP;
    double kenwardRogerF, kenwardRogerDf, kenwardRogerP;
    std::vector<std::array<double, 5>> means; // mean, se, df, ci low, ci high
    std::vector<std::array<double, 8>> pairs; // a, b, difference, se, t, df, p, Holm p
};

inline const std::vector<MixedReference> &mixedReferences() {
    static const std::vector<MixedReference> references = {
#include "statistics/mixed_reference_cases.inc"
    };
    return references;
}

/// The reference case `name`; every name the suites ask for exists.
inline const MixedReference &mixedReference(std::string_view name) {
    for (const MixedReference &r : mixedReferences()) {
        if (r.name == name) {
            return r;
        }
    }
    return mixedReferences().front();
}

/// The reference's data, a quiet NaN for each missing cell.
inline DataMatrix matrixOf(const MixedReference &r) {
    DataMatrix m;
    m.n = r.n;
    m.k = r.k;
    m.values.assign(r.x.begin(), r.x.end());
    return m;
}

} // namespace rmanova::test_support
