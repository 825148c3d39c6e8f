// The linear mixed model of a factorial design with missing cells, beside the analysis of
// variance that needs complete subjects: every observed value is fitted, with
//   - the cells' means as fixed effects: the full factorial of every factor, within and
//     between (any sum-to-zero coding, which reparametrises the cell means);
//   - a random intercept per subject, and one per subject and combination of levels of every
//     proper subset of the within factors but the empty one (each an error stratum of the
//     analysis of variance; the full set is the residual);
// by REML, as R's lme4 fits y ~ A * B * G + (1 | id) + (1 | id:A) + (1 | id:B) for two within
// factors A, B and a between factor G (with one within factor: y ~ A * G + (1 | id)). Every
// effect is tested as a Type III linear hypothesis with Satterthwaite's denominator df (the
// Wald F; as lmerTest's anova(fit, type = 3)) and with Kenward and Roger's scaled F and df (as
// pbkrtest's KRmodcomp on the same hypothesis). On complete balanced data whose variance
// components are positive, both F and both df equal the analysis of variance's (Type III, no
// correction) for every effect.
//
// The fit reduces to sums over the subjects by their pattern of observed cells and group
// (design_patterns.h), so its time is linear in the number of cells; design_reml.h has the
// criterion and its search, design_inference.h the tests.
//
// A variance component estimated as 0 (a singular fit, lme4's boundary) stays 0: the model is
// that of the boundary, whose tests pool the stratum with the residual (the note says which
// components). A cell (group, condition) without any value leaves its mean out of the fit;
// every Type III hypothesis of a full factorial involves every cell's mean, so then no effect
// can be tested (each says so, naming the empty cells) while the variances are still given.
//
// Nothing here returns NaN or infinity or throws for the data: a quantity that cannot be
// computed is a Value without a number and with the reason (design_mixed_texts.h, reasons.h).
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "statistics/design/design.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rmanova::mixed {

/// Beyond this many cells (groups x conditions) the model is not fitted: the tests take
/// matrices of up to cells^2 numbers and eigenvalues of that size.
inline constexpr std::int32_t kMaxDesignMixedCells = 500;

/// One variance component: a random term's intercepts, or the residual.
struct VarianceComponent {
    Message name; ///< "被験者", "被験者:角度", ..., "残差" (design_mixed_texts.h)
    design::Term within = 0; ///< the term's within factors (all of them for the residual)
    Value variance;
};

/// An effect's tests.
struct DesignMixedTest {
    std::string effect; ///< "treatment:phase", as the analysis of variance names it
    design::Term between = 0, within = 0;
    std::int64_t df1 = 0;
    Value F; ///< Wald, with Satterthwaite's df
    Value df2Satterthwaite, pSatterthwaite;
    Value FKenwardRoger, df2KenwardRoger, pKenwardRoger;
};

/// A condition's estimated marginal mean: the groups' cell means averaged with equal weights,
/// with Kenward-Roger SE and df (as emmeans with lmer.df = "kenward-roger").
struct DesignMixedMean {
    std::int32_t condition = 0; ///< 0-based
    Value mean, se, df, ciLow, ciHigh;
};

struct DesignMixedModel {
    std::string method = "REML";
    std::int32_t conditions = 0;
    std::int32_t groups = 1;
    std::int64_t observedCells = 0; ///< N
    std::int32_t subjectsUsed = 0;  ///< with at least one value
    std::int32_t subjectsWithoutData = 0;
    std::int32_t patterns = 0; ///< distinct patterns of observed cells
    /// Cells without a value, as group * conditions + condition.
    std::vector<std::int32_t> emptyCells;
    Message reason; ///< why nothing could be estimated; empty when the model was fitted
    /// The random terms in R's order (the subject's first), then the residual.
    std::vector<VarianceComponent> variances;
    Value logLikelihood; ///< lme4's REML logLik of the sum-to-zero coding
    bool singular = false;
    Message note; ///< for a singular fit: which components are 0
    int iterations = 0;
    std::vector<DesignMixedTest> tests; ///< in the analysis of variance's order
    std::vector<DesignMixedMean> means; ///< one per condition once fitted, else empty
};

/// Fits the model to `x` (a quiet NaN marks a missing cell) under `design`, which must have
/// been checked for x's size (else std::invalid_argument), with the means' intervals at
/// `confidence` (0 < confidence < 1, else std::invalid_argument). Throws Cancelled when
/// `cancelled` answers true.
DesignMixedModel fitDesignMixedModel(const DataMatrix &x, const design::CheckedDesign &design,
                                     long double confidence = kDefaultCiLevel,
                                     const CancelCheck &cancelled = {});

} // namespace rmanova::mixed
