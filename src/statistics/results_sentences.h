// Results sentences in APA style, for a paper's text:
//   ANOVA       F(3, 12) = 24.76, p < .001, η²p = .86
//   corrected   F(1.81, 7.26) = 24.76, p < .001, ε = .60 (Greenhouse–Geisser)
//   pair        t(4) = 4.19, p = .047 (Holm), dz = 1.87
//   mixed model F(2, 23.27) = 13.63, p < .001 (Kenward–Roger)
//   mixed pair  t(23.43) = 5.17, p < .001 (Holm)
// F, p, t and d in italics, the p of η²p and the z of dz as subscripts. Degrees of freedom
// are whole numbers or have at most two decimals (formatDf); F, t and d have two decimals;
// ε and η²p two decimals without the leading zero; p is written as in the tables ("= .047",
// "< .001"). A sentence needs its statistic and its p: without them there is none; an
// effect size that is not defined is left out.
#pragma once

#include "statistics/mixed_model.h"
#include "statistics/statistics.h"
#include "statistics/summary_model.h"

#include <optional>
#include <string_view>

namespace rmanova {

/// The condition effect of `anova`, with partial eta squared.
std::optional<RichText> anovaSentence(const AnovaTable &anova, const Value &partialEtaSquared);

/// The condition effect with `correction`'s degrees of freedom and p; `name` names the
/// correction in the parentheses.
std::optional<RichText> correctedSentence(const Value &F, const Correction &correction,
                                          std::string_view name);

/// A paired comparison with its Holm-adjusted p and d_z.
std::optional<RichText> pairSentence(const PairwiseComparison &pair);

/// The mixed model's test of the conditions with one choice of denominator df, named by
/// `method` in the parentheses.
std::optional<RichText> mixedTestSentence(const DenominatorTest &test, std::int32_t df1,
                                          std::string_view method);

/// A difference of the mixed model's marginal means with its Holm-adjusted p.
std::optional<RichText> mixedPairSentence(const MeanDifference &difference);

} // namespace rmanova
