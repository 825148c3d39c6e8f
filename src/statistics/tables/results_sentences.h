// Results sentences in APA style, for a paper's text:
//   ANOVA       F(3, 12) = 24.76, p < .001, η²p = .86, 95% CI [.55, .91]
//   corrected   F(1.81, 7.26) = 24.76, p < .001, ε = .60 (Greenhouse–Geisser)
//   pair        t(4) = 4.19, p = .047 (Holm), dz = 1.87, 95% CI [0.40, 3.29]
//   Friedman    χ²(3) = 12.30, p = .006, W = .41
//   Iman–D.     F(3, 45) = 5.12, p = .004 (Iman–Davenport)
//   Conover     t(45) = 3.21, p = .012 (Conover, Holm)
//   Wilcoxon    V = 28, p = .128 (Holm), rrb = 1.00
//   multivar.   F(3, 11) = 8.21, p = .004, Λ = .31
//   contrast    F(1, 13) = 16.50, p = .003, η²p = .65
//   mixed model F(2, 23.27) = 13.63, p < .001 (Kenward–Roger)
//   mixed pair  t(23.43) = 5.17, p < .001 (Holm)
//   effect      F(1.81, 16.27) = 45.31, p < .001, ε = .90 (Greenhouse–Geisser), η²G = .19
//               F(2, 18) = 12.64, p = .002 (Holm), η²G = .31 (a simple effect, adjusted)
//   post hoc    t(9) = 4.19, p = .012 (Holm)
//   multivar.   F(4, 34) = 3.21, p = .024, V = 0.55 (an effect's, with Pillai's trace)
// F, p, t, d, V and W in italics, the p of η²p, the G of η²G, the z of dz and the rb of rrb as
// subscripts.
// Degrees of freedom are whole numbers or have at most two decimals (formatDf), and so is V
// (a sum of half-integers); F, t, χ² and d have two decimals; ε, η², W, Λ and rrb two
// decimals without the leading zero, and so do the ends of η²'s interval; p is written as in
// the tables ("= .047", "< .001"). A sentence needs its statistic and its p: without them
// there is none; an effect size that is not defined is left out, and so is an interval with
// an end that is not defined. The notation is APA's in both languages, so a sentence is the
// same in Japanese and English (only its subject, which the tables give, is not).
#pragma once

#include "statistics/anova/anova_table.h"
#include "statistics/anova/multivariate.h"
#include "statistics/anova/pairwise.h"
#include "statistics/anova/polynomial_contrasts.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/ranks/friedman.h"
#include "statistics/ranks/wilcoxon.h"
#include "statistics/tables/rich_text.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace rmanova {

/// An effect size's interval in a sentence: its level and its ends.
struct SentenceInterval {
    long double level = kDefaultCiLevel;
    Value low, high;
};

/// The condition effect of `anova`, with partial eta squared and its interval.
std::optional<RichText> anovaSentence(const AnovaTable &anova, const Value &partialEtaSquared,
                                      const SentenceInterval &interval = {});

/// The condition effect with `correction`'s degrees of freedom and p; `name` names the
/// correction in the parentheses.
std::optional<RichText> correctedSentence(const Value &F, const Correction &correction,
                                          std::string_view name);

/// A paired comparison with its Holm-adjusted p and d_z with its interval at `level`.
std::optional<RichText> pairSentence(const PairwiseComparison &pair,
                                     long double level = kDefaultCiLevel);

/// Friedman's chi-squared with Kendall's W.
std::optional<RichText> friedmanSentence(const FriedmanTest &test);

/// The Iman-Davenport F of Friedman's test.
std::optional<RichText> imanDavenportSentence(const FriedmanTest &test);

/// Conover's comparison of a pair with its Holm-adjusted p.
std::optional<RichText> conoverSentence(const ConoverComparison &pair);

/// Wilcoxon's test of a pair with its Holm-adjusted p and the rank-biserial correlation.
std::optional<RichText> wilcoxonSentence(const WilcoxonComparison &pair);

/// The multivariate F with Wilks' lambda.
std::optional<RichText> multivariateSentence(const MultivariateTest &test);

/// A polynomial contrast's F with its partial eta squared.
std::optional<RichText> contrastSentence(const PolynomialContrast &contrast);

/// The mixed model's test of the conditions with one choice of denominator df, named by
/// `method` in the parentheses.
std::optional<RichText> mixedTestSentence(const DenominatorTest &test, std::int32_t df1,
                                          std::string_view method);

/// A difference of the mixed model's marginal means with its Holm-adjusted p.
std::optional<RichText> mixedPairSentence(const MeanDifference &difference);

/// An effect of a factorial design on `test`'s df and p, with its epsilon named by
/// `correction` in the parentheses (no epsilon when `correction` is empty: the effect's own
/// df), and generalized eta squared; `adjustment`, when not empty, names how test.p was
/// adjusted, in parentheses after it.
std::optional<RichText> effectSentence(const Value &F, const Correction &test,
                                       std::string_view correction,
                                       const Value &generalizedEtaSquared,
                                       std::string_view adjustment = {});

/// A post hoc comparison's t on df with its p, adjusted as `adjustment` names (empty: p as it
/// is, without parentheses).
std::optional<RichText> postHocSentence(const Value &t, const Value &df, const Value &p,
                                        std::string_view adjustment);

/// A multivariate test's F approximation with its statistic, written `symbol` (markup).
std::optional<RichText> multivariateEffectSentence(const Value &F, const Value &df1,
                                                   const Value &df2, const Value &p,
                                                   std::string_view symbol, const Value &statistic);

} // namespace rmanova
