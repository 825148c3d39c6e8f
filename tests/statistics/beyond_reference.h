// The reference values from R for the rank tests, effect-size intervals, multivariate test,
// polynomial contrasts and residuals (beyond_reference_cases.inc, written by
// make_beyond_reference.R), for the tests of each part and of the summary that gives them.
#pragma once

#include "analysis/data_matrix.h"

#include <array>
#include <limits>
#include <vector>

namespace rmanova::test_support {

/// A quantity R leaves NA or infinite, which the program leaves not defined.
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct BeyondReference {
    const char *name;
    int n, k;
    std::vector<double> x;                        // subject by subject
    std::array<double, 5> friedman;               // chi2, p, W, Iman-Davenport F, its p
    std::vector<std::array<double, 5>> conover;   // a, b, t, p, Holm
    std::vector<std::array<double, 7>> wilcoxon;  // a, b, V, exact, p, Holm, rank-biserial
    std::vector<std::array<double, 6>> typed;     // the same typed as decimals: a, b, V, exact,
                                                  // p, Holm
    std::array<double, 4> partialEta;             // F, estimate, low, high
    double omega;                                 // omega squared
    std::vector<std::array<double, 6>> dz;        // a, b, t, d_z, low, high
    std::array<double, 7> multivariate;           // T2, F, df1, df2, p, Pillai, Wilks
    std::vector<std::array<double, 6>> contrasts; // degree, estimate, SS, F, p, partial eta^2
    std::array<double, 2> qqLine;                 // intercept, slope
    std::vector<std::array<double, 2>> qq;        // normal quantile, residual (ascending)
};

inline const std::vector<BeyondReference> &beyondReferences() {
    static const std::vector<BeyondReference> references = {
#include "beyond_reference_cases.inc"
    };
    return references;
}

/// The reference's data, the doubles R analysed.
inline DataMatrix matrixOf(const BeyondReference &r) {
    DataMatrix m;
    m.n = r.n;
    m.k = r.k;
    m.values.assign(r.x.begin(), r.x.end());
    return m;
}

} // namespace rmanova::test_support
