// The linear mixed model for repeated measures with missing cells, beside the ANOVA that needs
// complete subjects:
//   y_ij = mu_j + b_i + e_ij,   b_i ~ N(0, s2s) per subject,   e_ij ~ N(0, s2e),
// fitted by REML to the observed cells only (compound symmetry within a subject), as
// R's lme4::lmer(y ~ cond + (1 | id), REML = TRUE) fits it. Every observed value is used: a
// subject with a single cell informs the means through s2s; a subject without any cell adds
// nothing and is only counted.
//
// Reported: the variances, the intraclass correlation s2s / (s2s + s2e), the REML
// log-likelihood (lme4's logLik of the fit), whether the fit is singular (s2s = 0), the Wald F
// test of the k - 1 condition differences with Satterthwaite's (lmerTest) and Kenward and
// Roger's (pbkrtest) denominator df, the estimated marginal means (the condition estimates)
// with Kenward-Roger SE, df and interval, and every pairwise difference with Kenward-Roger
// SE, t, df, p and Holm's adjusted p (emmeans with adjust = "holm").
//
// On complete data with MS_subjects > MS_residual the F and both df equal the repeated-measures
// ANOVA's uncorrected test: F on (k - 1, (n - 1)(k - 1)).
//
// Nothing here returns NaN or infinity or throws for the data: a quantity that cannot be
// computed is a Value without a number and with the reason.
#pragma once

#include "analysis/data_matrix.h"
#include "platform/progress.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rmanova {

/// With more conditions than this the model is not fitted (the reason says so). The work grows
/// as k^3 per step of the fit and as k^2 per subject at worst, and the pairs as k^2: at this
/// limit a worksheet of 10^8 cells still finishes in seconds.
inline constexpr std::int32_t kMaxMixedConditions = 100;

/// An F test with one choice of denominator degrees of freedom.
struct DenominatorTest {
    Value F;
    Value df2;
    Value p; ///< upper tail of F(df1, df2)
};

struct MixedFTest {
    std::int32_t df1 = 0; ///< conditions with a value, less 1
    /// The Wald F with the model-based covariance of the means; df2 by Satterthwaite.
    DenominatorTest satterthwaite;
    /// Kenward and Roger's scaled F, with the adjusted covariance; df2 by Kenward-Roger. The
    /// same F as above on complete data; on incomplete data the two differ slightly.
    DenominatorTest kenwardRoger;
};

/// A condition's estimated marginal mean.
struct MarginalMean {
    std::int32_t condition = 0; ///< j, 1-based
    Value mean, se, df;         ///< Kenward-Roger SE and df
    Value ciLow, ciHigh;        ///< mean -/+ t(df) SE at the confidence level
};

/// The difference of two marginal means.
struct MeanDifference {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b; difference = mean a - mean b
    Value difference, se, t, df, p, pHolm;
};

struct MixedModel {
    std::string method = "REML";
    std::int32_t conditions = 0;    ///< k
    std::int64_t observedCells = 0; ///< N
    std::int32_t subjectsUsed = 0;  ///< subjects with at least one value
    std::int32_t subjectsWithoutData = 0;
    Message reason; ///< why nothing could be estimated; empty when the model was fitted
    Value subjectVariance, residualVariance, icc, logLikelihood;
    bool singular = false; ///< the REML estimate of s2s is 0
    MixedFTest test;
    std::vector<MarginalMean> means;      ///< one per condition once fitted, else empty
    std::vector<MeanDifference> pairwise; ///< (1,2), (1,3), ..., (2,3), ... once fitted
};

/// Fits the model to `x`, in which a quiet NaN marks a missing cell (the number reader never
/// produces a NaN, so the marker cannot be mistaken for a value). `confidence` is the level of
/// the means' intervals; outside (0, 1) it throws std::invalid_argument. `progress` hears of
/// the fit's passes over the cells and its search, from inside their loops (its whole span: the
/// caller gives the fit a SharedProgress of its own), and stops the fit with Cancelled when it
/// says so.
MixedModel fitMixedModel(const DataMatrix &x, long double confidence = kDefaultCiLevel,
                         SharedProgress *progress = nullptr);

} // namespace rmanova
