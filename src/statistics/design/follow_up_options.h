// The choices of the follow-up tests of a design (design_follow_up.h) and the command line's
// words for them:
//   --error separate|pooled                 the error term of the post hoc comparisons
//   --adjust holm|bonferroni|tukey|none     the adjustment of their p-values in each family
// and whether the simple effects' p-values are adjusted across the levels they are taken at
// (by the same method; the command line asks for it by giving --adjust).
#pragma once

#include <string_view>

namespace rmanova::design {

/// The error term of a post hoc comparison.
enum class ErrorTerm {
    /// Each comparison's own variance from the cells' covariance pooled over the groups, df
    /// N - g: emmeans on afex's multivariate model (without groups the paired t of the
    /// subjects' marginal means).
    separate,
    /// The effect's error term, and for a comparison that spans error strata their
    /// Satterthwaite combination: emmeans on afex's univariate model.
    pooled,
};

/// The adjustment of the p-values of one family of comparisons.
enum class Adjustment {
    holm,
    bonferroni,
    /// Tukey's studentized range for the pairs of one family; where the tests are not the
    /// pairs of one family (the simple effects), Sidak's, as emmeans changes it.
    tukey,
    sidak, ///< not a word of --adjust: what tukey becomes outside pairs
    none,
};

struct FollowUpOptions {
    ErrorTerm error = ErrorTerm::separate;
    Adjustment adjust = Adjustment::holm;
    /// The simple effects' p-values adjusted across the levels of the factor they are taken
    /// at, by `adjust` (Tukey's becoming Sidak's); unadjusted when false.
    bool adjustSimpleEffects = false;
};

/// "separate" or "pooled"; anything else throws DesignError naming the word and the choices.
ErrorTerm parseErrorTerm(std::string_view word);
/// "holm", "bonferroni", "tukey" or "none"; anything else throws DesignError.
Adjustment parseAdjustment(std::string_view word);

/// The word of each choice (for JSON's "error" and "adjust"): "separate", ..., "sidak".
const char *errorTermWord(ErrorTerm error);
const char *adjustmentWord(Adjustment adjust);

} // namespace rmanova::design
