// The shape of followup_reference_cases.inc (make_followup_reference.R): what emmeans, afex and
// car compute after the analysis of variance of the designs of design_reference_cases.inc.
// Plain arrays of plain values, one row per number R gave, each naming its design (a compiler
// takes thousands of these quickly, where nested vectors of strings would not be).
#pragma once

#include "design_reference.h"

namespace rmanova::design {

/// Up to four factors' levels: factor, level, factor, level, ...; the rest null.
using LevelsReference = const char *[8];

struct FollowUpDesignReference {
    const char *design; // a name of design_reference_cases.inc
    int observations;   // n k
    double sum;         // of every value
};

struct MeanReference {
    const char *design, *effect;
    LevelsReference levels;
    double mean, se, df, low, high; // the interval at 95 %
};

struct PairReference {
    const char *design, *effect, *factor;
    LevelsReference at;
    const char *a, *b;
    bool separate; // the multivariate model, else the univariate one
    double difference, se, df, t, p, holm, bonferroni, tukey;
};

struct SimpleReference {
    const char *design, *interaction, *effect, *atFactor, *atLevel;
    double F, df1, df2, p, ges, pes, gg, ggP, hf, hfP; // kNone without a correction; hf uncapped
};

struct MultivariateReference {
    const char *design, *term;
    int responses, hypothesisDf;
    double statistics[20]; // Pillai, Wilks, Hotelling-Lawley, Roy: value, F, df1, df2, p each
};

struct PtukeyReference {
    double q;
    int means;
    double df, p;
};

} // namespace rmanova::design
