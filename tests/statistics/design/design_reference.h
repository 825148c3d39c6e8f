// The shape of design_reference_cases.inc (make_design_reference.R): designs with their data
// and what afex and car compute for them; the cases, and each as the analysis takes it.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/design/design.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova::design {

inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct WithinReference {
    const char *name;
    std::vector<std::string> levels;
};

struct BetweenReference {
    const char *name;
    std::vector<std::string> levels;
    std::vector<int> levelOf; // each subject's, 0-based
    bool observed;
};

struct EffectReference {
    const char *name;
    double ss;
    int df;
    double errorSs;
    int errorDf;
    double F, p, ges, pes;
    double W, chi2, mauchlyP, gg, ggP, hf, hfP; // kNone where car gives none; hf uncapped
};

struct CellReference {
    int group;     // 1-based; 0 for every subject
    int condition; // 1-based
    int n;
    double mean, sd, ciLow, ciHigh; // the interval at 95 %
};

struct DesignReference {
    const char *name;
    std::vector<WithinReference> within;
    std::vector<BetweenReference> between;
    int n, k;
    std::vector<double> x; // subject by subject, the conditions with the last factor fastest
    std::vector<EffectReference> effects; // in afex's order
    std::vector<CellReference> cells;
};

/// Every case of design_reference_cases.inc, in its order.
inline const std::vector<DesignReference> &designReferences() {
    static const std::vector<DesignReference> references = {
#include "statistics/design/design_reference_cases.inc"
    };
    return references;
}

/// The case named `name`; the first case when none is.
inline const DesignReference &designReference(std::string_view name) {
    for (const DesignReference &r : designReferences()) {
        if (name == r.name) {
            return r;
        }
    }
    return designReferences().front();
}

/// The case's design, as the analysis takes it.
inline Design designOf(const DesignReference &r) {
    Design d;
    for (const WithinReference &w : r.within) {
        d.within.push_back({w.name, w.levels});
    }
    for (const BetweenReference &b : r.between) {
        d.between.push_back({b.name, b.levels,
                             std::vector<std::int32_t>(b.levelOf.begin(), b.levelOf.end()),
                             b.observed});
    }
    return d;
}

/// The case's data, subject by subject.
inline DataMatrix matrixOf(const DesignReference &r) {
    DataMatrix x;
    x.n = r.n;
    x.k = r.k;
    x.values.assign(r.x.begin(), r.x.end());
    return x;
}

} // namespace rmanova::design
