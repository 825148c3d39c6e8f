/*
 * Builds the results sentences piece by piece as rich text, so that symbols carry their own style.
 * Each public function first checks that the values it cannot do without are defined and returns
 * nullopt otherwise. It then starts with the statistic and its degrees of freedom, adds the p
 * part, and ends with an effect size, an epsilon or a method name where the sentence has one.
 */
#include "statistics/results_sentences.h"

#include "statistics/number_format.h"
#include "statistics/vocabulary.h"

namespace rmanova {
namespace {

using Style = Span::Style;

// "F(3, 12) = 24.76" with the symbol in italics.
RichText testStatistic(std::string_view symbol, const std::string &degrees, long double value) {
    // The caller joins the degrees of freedom beforehand, so the same code serves t with one
    // number and F with two.
    RichText s;
    s.append(symbol, Style::Italic);
    s.append("(" + degrees + ") = " + formatSentenceStatistic(value));
    return s;
}

// ", p = .047" or ", p < .001".
RichText pPart(long double p) {
    const std::string shown = formatP(p);
    RichText s;
    s.append(", ");
    s.append("p", Style::Italic);
    // A p shown as "< .001" already carries its relation sign; adding " = " would give "p = <
    // .001".
    s.append(shown.starts_with('<') ? " " + shown : " = " + shown);
    return s;
}

} // namespace

std::optional<RichText> anovaSentence(const AnovaTable &anova, const Value &partialEtaSquared) {
    if (!anova.F.defined() || !anova.p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic(
        "F", formatDf(anova.conditions.df) + ", " + formatDf(anova.residual.df), *anova.F.value);
    s.append(pPart(*anova.p.value));
    // The effect size is optional: when undefined, the sentence simply ends after p.
    if (partialEtaSquared.defined()) {
        s.append(", ");
        s.append(RichText::markup(words::kPartialEtaSquaredSymbol));
        s.append(" = " + formatSentenceProportion(*partialEtaSquared.value));
    }
    return s;
}

std::optional<RichText> correctedSentence(const Value &F, const Correction &correction,
                                          std::string_view name) {
    // F is the one the caller passes in; the correction supplies only the degrees of freedom, p
    // and epsilon.
    if (!F.defined() || !correction.p.defined()) {
        return std::nullopt;
    }
    RichText s =
        testStatistic("F", formatDf(correction.df1) + ", " + formatDf(correction.df2), *F.value);
    s.append(pPart(*correction.p.value));
    s.append(", ");
    s.append(RichText::markup(words::kEpsilon));
    s.append(" = " + formatSentenceProportion(correction.epsilon) + " (");
    s.append(name);
    s.append(")");
    return s;
}

std::optional<RichText> pairSentence(const PairwiseComparison &pair) {
    // The Holm-adjusted p is the one required and printed, so a pair without it gets no sentence.
    if (!pair.t.defined() || !pair.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(pair.df), *pair.t.value);
    s.append(pPart(*pair.pHolm.value));
    s.append(" (" + std::string(words::kHolm) + ")");
    if (pair.cohensDz.defined()) {
        s.append(", ");
        s.append(RichText::markup(words::kDz));
        s.append(" = " + formatSentenceStatistic(*pair.cohensDz.value));
    }
    return s;
}

std::optional<RichText> mixedTestSentence(const DenominatorTest &test, std::int32_t df1,
                                          std::string_view method) {
    // The denominator df is itself a Value that may be undefined, so it is checked before being
    // dereferenced, unlike the plain numbers of the ANOVA sentence.
    if (!test.F.defined() || !test.df2.defined() || !test.p.defined()) {
        return std::nullopt;
    }
    RichText s =
        testStatistic("F", formatDf(df1) + ", " + formatDf(*test.df2.value), *test.F.value);
    s.append(pPart(*test.p.value));
    s.append(" (");
    s.append(method);
    s.append(")");
    return s;
}

std::optional<RichText> mixedPairSentence(const MeanDifference &difference) {
    // The df is checked here too, as it can be undefined on its own.
    if (!difference.t.defined() || !difference.df.defined() || !difference.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(*difference.df.value), *difference.t.value);
    s.append(pPart(*difference.pHolm.value));
    // The sentence ends at the adjustment's name; no effect size is added for a difference of
    // marginal means.
    s.append(" (" + std::string(words::kHolm) + ")");
    return s;
}

} // namespace rmanova
