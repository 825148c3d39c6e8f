// Power and sample size of a within effect of a factorial repeated-measures design, from the
// expected cell means, a common standard deviation σ and the correlation ρ among the measures.
//
// The cells are in the order of the design's factors, the last factor fastest (a 2 × 3 design:
// a1b1 a1b2 a1b3 a2b1 a2b2 a2b3). An effect is a set of factors (A, B, A × B, ...). Its
// contrasts are the Kronecker product over the factors, in order, of each factor's orthonormal
// Helmert contrasts when the factor is in the effect and of its normalised average 1/√l
// otherwise, so the effect's df is the product of (l − 1) over its factors:
//
//   λ = N · (Cμ)ᵀ (C Σ Cᵀ)⁻¹ (Cμ) · ε,   Σ = σ² ((1 − ρ) I + ρ J),
//   df1 = df · ε,   df2 = (N − 1) · df · ε.
//
// Any other orthonormal contrasts give the same λ. With one factor this is the population
// convention of power_analysis.h with f = σ_means / σ; for an effect, f² = |Cμ|² / (cells σ²),
// the variance of the effect's part of the cell means over σ².
#pragma once

#include "statistics/power/power_analysis.h"

#include <vector>

namespace rmanova::power {

inline constexpr int kMaxCells = 1024;

struct WithinEffectAssumptions {
    std::vector<int> levels;        ///< each factor's levels, >= 2; at most kMaxCells cells
    std::vector<int> factors;       ///< the effect: distinct indices into `levels`
    std::vector<long double> means; ///< the expected cell means, last factor fastest
    long double sd = 1;             ///< σ > 0
    long double rho = 0;            ///< −1/(cells − 1) < ρ < 1
    long double epsilon = 1;        ///< 1/df <= ε <= 1
    long double alpha = 0.05;       ///< 0 < α < 1
};

struct WithinEffectResult {
    /// The answer as for a one-way design: the population convention with m = the number of
    /// cells, ρ, ε and α restated, and the effect as its f.
    PowerResult power;
    int effectDf = 0;
    /// (Cμ)ᵀ (C Σ Cᵀ)⁻¹ (Cμ): λ for one subject before ε.
    long double lambdaPerSubject = 0;
};

/// The contrasts of an effect, one row per degree of freedom (row-major, `cells` columns).
struct EffectContrasts {
    int rows = 0;
    int cells = 0;
    std::vector<long double> values;

    long double at(int row, int cell) const { return values[row * cells + cell]; }
};

/// Throws InvalidPlan for levels below 2, too many cells or factors that are not distinct
/// factors of the design.
EffectContrasts effectContrasts(const std::vector<int> &levels, const std::vector<int> &factors);

WithinEffectResult withinEffectPowerFor(const WithinEffectAssumptions &assumptions, int n);
WithinEffectResult withinEffectSampleSizeFor(const WithinEffectAssumptions &assumptions,
                                             long double targetPower);

} // namespace rmanova::power
