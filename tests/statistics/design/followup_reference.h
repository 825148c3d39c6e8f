// The shape of followup_reference_cases.inc (make_followup_reference.R): what emmeans, afex and
// car compute after the analysis of variance of the designs of design_reference_cases.inc.
#pragma once

#include "design_reference.h"

#include <string>
#include <utility>
#include <vector>

namespace rmanova::design {

using LevelsReference = std::vector<std::pair<std::string, std::string>>; // factor, level

struct MeanReference {
    const char *effect;
    LevelsReference levels;
    double mean, se, df, low, high; // the interval at 95 %
};

struct PairReference {
    const char *effect, *factor;
    LevelsReference at;
    const char *a, *b;
    bool separate; // the multivariate model, else the univariate one
    double difference, se, df, t, p, holm, bonferroni, tukey;
};

struct SimpleReference {
    const char *interaction, *effect;
    std::pair<std::string, std::string> at;
    double F, df1, df2, p, ges, pes, gg, ggP, hf, hfP; // kNone without a correction; hf uncapped
};

struct StatisticReference {
    double value, F, df1, df2, p;
};

struct MultivariateReference {
    const char *term;
    int responses, hypothesisDf;
    std::vector<StatisticReference> statistics; // Pillai, Wilks, Hotelling-Lawley, Roy
};

struct FollowUpReference {
    const char *design; // a name of design_reference_cases.inc
    int observations;   // n k
    double sum;         // of every value
    std::vector<MeanReference> means;
    std::vector<PairReference> pairs;
    std::vector<SimpleReference> simple;
    std::vector<MultivariateReference> multivariate;
};

struct PtukeyReference {
    double q;
    int means;
    double df, p;
};

} // namespace rmanova::design
