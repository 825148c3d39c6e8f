// The follow-up tests of a design's analysis of variance, all from the sums of its one pass
// (nothing reads the data again): the estimated marginal means of every effect, post hoc
// comparisons of every effect's levels, the simple effects of every two-way interaction and
// the multivariate tests of the within effects. What each computes is what R computes on the
// fit of afex's aov_ez (Type III, sum-to-zero coding):
//
// Marginal means (emmeans(fit, ~ A * B) on afex's multivariate model). The model's cells are
// the groups' means of the conditions; an effect's cell averages the groups at its between
// levels (each group weighted equally, emmeans' default) and the conditions at its within
// levels (cell_moments.h, term_averages.h):
//   mean = (1 / |G|) sum over G of w' mean X_c
//   SE^2 = (1 / |G|^2) (sum over G of 1 / n_c) w' Sigma w,   df = N - g
//   CI   = mean -/+ t((1 + level) / 2, N - g) SE
// Sigma the covariance of the conditions pooled over the groups.
//
// Post hoc comparisons (pairs(emmeans(fit, ~ A | B))). For every effect and every factor F of
// it, the pairs of F's levels at each combination of the other factors' levels (for a main
// effect: its pairs); the difference a - b of two cells' marginal means, which differ in
// F alone, t = difference / SE and two-sided p with df, and p adjusted in each family (the
// pairs at one combination of the other factors' levels, as emmeans' `by`). The difference is
// u' M w over the groups' cell means M with u the groups' weights and w the conditions'
// (u_a - u_b for a between F, w_a - w_b for a within F), and its variance
//   separate (multivariate model):  (sum over groups of u_c^2 / n_c) w' Sigma w,  df = N - g
//            (without groups the paired t of the subjects' marginal means);
//   pooled (univariate model, emmeans on afex's aov): with the within basis's coordinates z =
//            Q w, each error stratum S (a within term; the subjects' levels for S empty) adds
//              v_S = (sum u_c^2 / n_c) MS_S |z_S|^2,   |z_S|^2 = product over the factors f of
//              1/l_f outside S (and outside the effect), (1 - 1/l_f) in S (2 for a within F)
//            SE^2 = sum v_S, df = (sum v_S)^2 / sum (v_S^2 / df_S) (Satterthwaite), one
//            stratum's df when the comparison lies in one (every main effect, and any
//            comparison whose other factors are between factors).
// Adjustments in each family of m levels (m (m - 1) / 2 pairs): Holm (p.adjust), Bonferroni
// min(1, p m (m - 1) / 2), Tukey P(Q > sqrt(2) |t|) of the studentized range of m means with
// the comparison's df (studentized_range.h), none. A family of one pair is not adjusted (as
// emmeans). A table of pairs is left out beyond kMaxFamilyLevels levels of F or
// kMaxPostHocComparisons pairs in all, with the reason.
//
// Simple effects. For every two-way interaction of factors A and B, the effect of A at each
// level b of B, tested as the analysis of variance of the data at that level with every other
// factor kept (aov_ez on that part of the data): its own error term, sphericity correction and
// effect sizes; and the same of B at each level of A. At a within level the part is the
// conditions at that level (the design of the other within factors), at a between level the
// groups at that level (cell_moments.h derives both from the one pass: the first needs the
// error SSCP, the second the groups' own SSCP for its sphericity). Unadjusted, unless asked:
// then adjusted across the levels of B, Tukey's becoming Sidak's 1 - (1 - p)^m (emmeans'
// choice where the tests are not pairs).
//
// Multivariate tests (car's Anova of the multivariate model, summary(fit$Anova, multivariate =
// TRUE)). For every effect with a within part of p coordinates and df > 1, with q the between
// part's df (1 without one): H = the effect's p x p hypothesis SSCP (design_anova.h), E its
// error SSCP (df N - g), lambda the eigenvalues of E^-1 H (p of them, those beyond min(p, q)
// being 0), s = min(p, q), m = (|p - q| - 1) / 2, n = (N - g - p - 1) / 2:
//   Pillai  V = sum lambda / (1 + lambda)   F = (2n + s + 1) V / ((2m + s + 1)(s - V)),
//                                           df s (2m + s + 1), s (2n + s + 1)
//   Wilks   L = prod 1 / (1 + lambda)       r = N - g - (p - q + 1) / 2, u = (p q - 2) / 4,
//                                           t = sqrt((p^2 q^2 - 4) / (p^2 + q^2 - 5)) (1 if
//                                           p^2 + q^2 <= 5), F = (L^(-1/t) - 1)(r t - 2u) / (p q),
//                                           df p q, r t - 2u
//   Hotelling-Lawley T = sum lambda         F = 2 (s n + 1) T / (s^2 (2m + s + 1)),
//                                           df s (2m + s + 1), 2 (s n + 1)
//   Roy     R = max lambda                  F = (N - g - max(p, q) + q) R / max(p, q) (an upper
//                                           bound), df max(p, q), N - g - max(p, q) + q
// p from the F distribution where F >= 0 and both df > 0 (else not defined, as car omits it).
//
// Every number that cannot be computed is a Value with its reason; nothing returns NaN.
//
// Cost: for each within term the averages of the covariance over its cells (k^2), then a few
// operations per marginal mean and per comparison (Tukey's p about 10 us once its family's
// range table is filled); per simple effect the tests of a design of at most k conditions; per
// multivariate test the eigenvalues of a p x p matrix.
#pragma once

#include "analysis/cancellation.h"
#include "statistics/design/design.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/follow_up_options.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova::design {

/// Beyond this many levels of the compared factor (4,950 pairs a family) a table of pairs is
/// left out, as the one-way pairwise comparisons are.
inline constexpr std::int32_t kMaxFamilyLevels = 100;
/// A table of pairs that would take the pairs of all the tables before it and its own beyond
/// this many is left out; so is an effect's table of marginal means beyond kMaxMarginalMeans
/// in all. (The tables come in afex's order, the main effects first.)
inline constexpr std::int64_t kMaxPostHocComparisons = 100'000;
inline constexpr std::int64_t kMaxMarginalMeans = 100'000;

/// A factor and one of its levels, by name: {"angle", "4"}.
struct FactorLevel {
    std::string factor;
    std::string level;
};

struct MarginalMean {
    std::vector<FactorLevel> levels; ///< the effect's factors, in its order
    Value mean, se;
    std::int64_t df = 0; ///< N - g
    Value ciLow, ciHigh;
};

/// The marginal means of one effect's cells, the last factor varying fastest.
struct MarginalMeansTable {
    std::string effect;               ///< "treatment:phase"
    std::vector<std::string> factors; ///< the effect's factors, between factors first
    std::vector<MarginalMean> means;
    Message reason; ///< why the means are left out
};

struct PostHocComparison {
    std::vector<FactorLevel> at; ///< the effect's other factors' levels (none for a main effect)
    std::string a, b;            ///< the compared factor's two levels; difference = a - b
    Value difference, se, df, t, p, pAdjusted;
};

/// The pairs of one factor of one effect, in families by the other factors' levels.
struct PostHocTable {
    std::string effect; ///< "treatment:phase"
    std::string factor; ///< the compared factor: "treatment"
    ErrorTerm error = ErrorTerm::separate;
    Adjustment adjust = Adjustment::holm;
    std::int32_t familySize = 0; ///< the compared factor's levels
    std::vector<std::string> by; ///< the other factors, each family one of their cells
    std::vector<PostHocComparison> comparisons; ///< family by family, the pairs (1,2), (1,3), ...
    Message reason;                             ///< why the comparisons are left out
    Message note;                               ///< the family and the adjustment, for readers
};

struct SimpleEffect {
    std::string interaction; ///< "angle:noise"
    std::string effect;      ///< the factor tested: "angle"
    FactorLevel at;          ///< the other factor's level: {"noise", "absent"}
    /// The effect's row in the analysis of the data at that level (its F, df, p, corrections,
    /// effect sizes), or absent with the reason.
    std::optional<DesignEffect> test;
    Message reason;
    /// p adjusted across the levels of `at`'s factor (FollowUps::simpleAdjust), p itself when
    /// not adjusted.
    Value pAdjusted;
};

/// One multivariate statistic with its F approximation.
struct MultivariateStatistic {
    Value value, F, df1, df2, p;
};

struct MultivariateEffect {
    std::string effect;
    Term between = 0, within = 0;
    std::int64_t responses = 0;    ///< p, the within part's df
    std::int64_t hypothesisDf = 0; ///< q, the between part's df (1 without one)
    std::int64_t errorDf = 0;      ///< N - g
    MultivariateStatistic pillai, wilks, hotellingLawley, roy;
    Message reason; ///< why the statistics are not defined (each then says it too)
};

struct FollowUps {
    long double ciLevel = kDefaultCiLevel;         ///< the marginal means' intervals'
    std::vector<MarginalMeansTable> marginalMeans; ///< effect by effect, in afex's order
    std::vector<PostHocTable> postHoc;             ///< effect by effect, factor by factor
    std::vector<SimpleEffect> simpleEffects;       ///< interaction by interaction, both ways
    Adjustment simpleAdjust = Adjustment::none;    ///< what adjusted the simple effects' p
    Message simpleNote;                            ///< which, for readers
    std::vector<MultivariateEffect> multivariate;  ///< in afex's order
};

/// The marginal means of every effect of `analysis`, which must come from `design`.
std::vector<MarginalMeansTable> marginalMeans(const DesignAnalysis &analysis,
                                              const CheckedDesign &design);

/// The post hoc comparisons of every effect.
std::vector<PostHocTable> postHocComparisons(const DesignAnalysis &analysis,
                                             const CheckedDesign &design, ErrorTerm error,
                                             Adjustment adjust);

/// The simple effects of every two-way interaction, their p adjusted by `adjust` across the
/// levels they are taken at (none: not adjusted; tukey: Sidak's). Throws Cancelled.
std::vector<SimpleEffect> simpleEffects(const DesignAnalysis &analysis, const CheckedDesign &design,
                                        Adjustment adjust = Adjustment::none,
                                        const CancelCheck &cancelled = {});

/// The multivariate tests of every effect with a within part and more than one df.
std::vector<MultivariateEffect> multivariateTests(const DesignAnalysis &analysis,
                                                  const CheckedDesign &design);

/// All of them, with `options`. Throws Cancelled when `cancelled` answers true.
FollowUps followUps(const DesignAnalysis &analysis, const CheckedDesign &design,
                    const FollowUpOptions &options = {}, const CancelCheck &cancelled = {});

} // namespace rmanova::design
