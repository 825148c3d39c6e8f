// The analysis of variance of a factorial design with repeated measures: a row per effect,
// Type III sums of squares with sum-to-zero coding (so unequal groups give afex's and SPSS's
// values), sphericity and its corrections per within effect, and effect sizes; and the
// descriptives of every cell. Every design runs the same code: a design with one within
// factor and no groups is the one-way analysis.
//
// The model. Each subject's values are taken to the within factors' orthonormal basis
// (factorial_basis.h), z = Q X: coordinate 0 is the subject's total over sqrt(k) (the
// between effects are tested on it), the other coordinates are each within effect's
// orthonormal contrasts C_W. On each set of coordinates the groups form a multivariate linear
// model, the full factorial of the between factors; each effect T x W (T a term of the between
// factors, W one of the within factors or coordinate 0) is the Type III hypothesis of T on the
// coordinates of W, tested against the error of those coordinates (W x subjects within groups):
//   Theta = P_T Zbar_W       P_T: the between basis's rows of T (orthonormal contrasts of the
//                            groups; for T empty the groups' unweighted mean), Zbar_W: the
//                            groups' means of W's coordinates (g x p)
//   V     = P_T diag(1 / n_c) P_T'
//   SS    = trace(Theta' V^-1 Theta),         df = p df_T
//   SS_E  = sum over the groups' subjects of |z_W - group mean|^2,  df = p (N - g)
// as car's Anova of the multivariate model (idata, idesign, type 3) has it: with sum-to-zero
// (or any sum-to-zero) coding of the between factors, the Type III hypothesis of T concerns
// exactly the contrasts P_T of the cell means, whatever the groups' sizes. With equal groups
// the effects and errors add up to the total sum of squares.
//
// Effects in afex's order: the between effects first (the within term empty), then each
// within effect followed by its interactions with the between effects, the terms in R's order
// (factorial_basis.h); a name joins its factors with ":", the between factors first:
//   treatment, gender, treatment:gender, phase, treatment:phase, gender:phase, ...
//
// Sphericity (effect_sphericity.h) for every effect with a within part of more than one df,
// from the within part's block of the pooled error SSCP (the same for each of its
// interactions with the between effects); corrected df are epsilon times both df.
//
// Effect sizes:
//   partial eta^2     SS / (SS + SS_E), its interval from the noncentral F
//                     (effect_size_intervals.h)
//   generalized eta^2 SS / (SS + sum of the SS_E of every error stratum (coordinate 0's and
//                     each within effect's) + the SS of every other effect that holds a
//                     measured (observed) between factor), as afex's ges with `observed`
//                     (Olejnik & Algina 2003, Bakeman 2005): without measured factors, SS over
//                     SS plus all the error strata. (afex adds the strata's distinct values,
//                     so two strata of exactly the same SS would count once there.)
// none of which is defined when the error has no df.
//
// Every quantity that cannot be computed (no error df, a zero error, a sum beyond the range,
// a singular covariance) is a Value without a number and with its reason; nothing here
// returns NaN or throws for what the data are.
//
// Cost: the one pass (group_moments.h), then per between term the Cholesky factor of V (at
// most g^3 / 3) and the hypotheses of every within coordinate (g^2 k), and per within effect
// the eigenvalues of its p x p block.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "statistics/design/design.h"
#include "statistics/design/effect_sphericity.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/design/group_moments.h"
#include "statistics/sums/condition_moments.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova::design {

/// A test with its df corrected by epsilon.
struct CorrectedTest {
    long double epsilon = 0;
    long double df1 = 0;
    long double df2 = 0;
    Value p;
};

struct DesignEffect {
    std::string name;                 ///< "treatment:phase": the factors' names joined with ":"
    std::vector<std::string> factors; ///< the factors' names, the between factors first
    Term between = 0;                 ///< bit f: between factor f is in the effect
    Term within = 0;                  ///< bit f: within factor f is in the effect
    Value ss;
    std::int64_t df = 0;
    Value ms;
    Value errorSs;
    std::int64_t errorDf = 0;
    Value errorMs;
    Value F, p;
    /// With a within part of more than one df: Mauchly's test (or why not). Without a within
    /// part: absent, the reason saying it does not apply.
    std::optional<MauchlyTest> mauchly;
    Message mauchlyReason;
    std::optional<CorrectedTest> greenhouseGeisser, huynhFeldt;
    Message correctionReason; ///< why both are absent
    Value generalizedEtaSquared;
    Value partialEtaSquared, partialEtaSquaredLow, partialEtaSquaredHigh;
};

/// An error term: the coordinates of a within term (0: the subjects' scores, the error of the
/// between effects) x subjects within groups.
struct ErrorStratum {
    Term within = 0;
    Value ss;
    std::int64_t df = 0; ///< p (N - g)
};

/// A cell's descriptives: CI = mean -/+ t((1 + level) / 2, n - 1) SE.
struct CellDescriptive {
    std::int32_t group = 0;     ///< 0-based; kAllGroups for every subject
    std::int32_t condition = 0; ///< 0-based
    std::int32_t n = 0;
    Value mean, sd, se, ciLow, ciHigh;
};

inline constexpr std::int32_t kAllGroups = -1;

/// What the tests of the effects take from the data: the groups' means of the within basis's
/// coordinates and the error sums pooled over the groups. effectMoments() takes them from the
/// one pass; the simple effects (design_follow_up.h) derive those of a part of the design.
struct EffectMoments {
    std::int32_t subjects = 0;        ///< N
    std::int32_t conditions = 0;      ///< k
    std::vector<std::int32_t> counts; ///< n_c of each of the g groups
    /// g x k: each group's mean of each coordinate; coordinate 0 from any reference common to
    /// the groups (only its differences between groups enter a test)
    ConditionMatrix basisMeans;
    /// k: each coordinate's sum of squares about its group's mean, over every group
    std::vector<long double> errorSquares;
    /// k x k: the pooled error SSCP of the coordinates (its diagonal is errorSquares), or
    /// absent with the reason
    std::optional<ConditionMatrix> scatter;
    Message scatterReason;
};

/// The moments of the one pass as the tests take them.
EffectMoments effectMoments(const GroupMoments &moments);

/// The Type III hypothesis of a between term T on every coordinate of the within basis:
/// Theta = P_T Zbar (r x k), V = P_T diag(1 / n) P_T' = L L', solved = L^-1 Theta. The
/// hypothesis SSCP of the effect T x W is solved_W' solved_W (W's columns): its diagonal
/// gives the effect's SS, the whole p x p matrix its multivariate tests.
struct BetweenHypothesis {
    Term between = 0;
    ConditionMatrix solved;
    bool singular = false; ///< V could not be factored: the term's SS are not defined
};

/// The tests of every effect of a design from its moments.
struct EffectTests {
    std::vector<DesignEffect> effects;         ///< in afex's order
    std::vector<ErrorStratum> strata;          ///< the within terms in R's order
    std::vector<BetweenHypothesis> hypotheses; ///< the between terms in R's order
};

/// An effect by its terms.
struct EffectTerms {
    Term between = 0;
    Term within = 0;
};

/// The effects of `design` (its factors' names, levels and `observed`; each subject's level is
/// not read) from `moments`, which must fit it (k the within levels' product, g the between's),
/// with intervals at ciLevel; with `only`, that effect alone (its generalized eta squared still
/// counting the others). Throws Cancelled when `cancelled` answers true.
EffectTests testEffects(const Design &design, const EffectMoments &moments, long double ciLevel,
                        const CancelCheck &cancelled = {},
                        const std::optional<EffectTerms> &only = std::nullopt);

struct DesignAnalysis {
    std::int32_t subjects = 0;
    std::int32_t conditions = 0;
    std::int32_t groups = 1;
    std::vector<std::int32_t> groupSizes;
    long double ciLevel = kDefaultCiLevel;
    std::vector<DesignEffect> effects; ///< in afex's order (above)
    /// The error terms, the within terms in R's order (the subjects' scores first): without
    /// groups the first is the one-way analysis's subjects row.
    std::vector<ErrorStratum> strata;
    /// Every group's conditions (group by group, each in the conditions' order), then with
    /// between factors every condition over all subjects (group kAllGroups).
    std::vector<CellDescriptive> cells;
    /// The sums everything above came from, for marginal means and follow-up tests: the
    /// groups' sizes and cell means, and the pooled covariance (pooledCovariance, df N - g).
    GroupMoments moments;
    /// Every between term's hypothesis on every coordinate (the multivariate tests take them).
    std::vector<BetweenHypothesis> hypotheses;
};

/// The analysis of `x` (N x k, no NaN) under `design`, which must have been checked for N x k
/// (else std::invalid_argument), with every interval at ciLevel (else std::invalid_argument:
/// requireCiLevel). Throws Cancelled when `cancelled` answers true. A pure function of
/// its arguments.
DesignAnalysis analyseDesign(const DataMatrix &x, const CheckedDesign &design,
                             long double ciLevel = kDefaultCiLevel,
                             const CancelCheck &cancelled = {}, const MomentLimits &limits = {});

} // namespace rmanova::design
