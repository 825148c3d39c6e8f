// The shape of design_mixed_reference_cases.inc (make_design_mixed_reference.R): designs with
// missing cells and what lme4, lmerTest, pbkrtest and emmeans compute for their mixed model.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/design/design.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace rmanova::mixed {

inline constexpr double kNa = std::numeric_limits<double>::quiet_NaN();   // a missing cell
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN(); // not estimable

struct WithinReference {
    const char *name;
    std::vector<std::string> levels;
};

struct BetweenReference {
    const char *name;
    std::vector<std::string> levels;
    std::vector<int> levelOf; // each subject's, 0-based
};

struct EffectReference {
    const char *name;
    int df1;
    double satterthwaiteF, satterthwaiteDf, satterthwaiteP;
    double kenwardRogerF, kenwardRogerDf, kenwardRogerP;
};

struct DesignMixedReference {
    const char *name;
    std::vector<WithinReference> within;
    std::vector<BetweenReference> between;
    int n, k;
    std::vector<double> x; // subject by subject, the last within factor fastest
    int observed, used, without;
    std::vector<double> variances; // the random terms in R's order, then the residual
    double logLikelihood;
    bool singular;
    std::vector<EffectReference> effects;     // in afex's order
    std::vector<std::array<double, 5>> means; // per condition: mean, SE, df, CI low, high
};

inline const std::vector<DesignMixedReference> &designMixedReferences() {
    static const std::vector<DesignMixedReference> references = {
#include "design_mixed_reference_cases.inc"
    };
    return references;
}

inline design::Design designOf(const DesignMixedReference &r) {
    design::Design d;
    for (const WithinReference &w : r.within) {
        d.within.push_back({w.name, w.levels});
    }
    for (const BetweenReference &b : r.between) {
        d.between.push_back({b.name, b.levels, {b.levelOf.begin(), b.levelOf.end()}, false});
    }
    return d;
}

inline DataMatrix matrixOf(const DesignMixedReference &r) {
    DataMatrix m;
    m.n = r.n;
    m.k = r.k;
    m.values.assign(r.x.begin(), r.x.end());
    return m;
}

} // namespace rmanova::mixed
