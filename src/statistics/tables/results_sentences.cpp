/*
 * Writes test results as APA sentences in rich text, such as a statistic with its degrees of
 * freedom, p, and an effect size with its interval. Each public function first checks that the
 * values its sentence cannot do without are defined and returns nullopt if one is not; it then
 * joins parts made by the shared helpers, from left to right. The helpers for effect sizes and
 * intervals return empty text for an undefined value, so an optional part drops out without
 * leaving a stray comma. No language is passed in, as the notation is the same in both.
 */
#include "statistics/tables/results_sentences.h"

#include "statistics/tables/design_vocabulary.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

using Style = Span::Style;

// A results sentence is APA's notation, one in both languages: it takes only symbols and names
// of the vocabulary whose two texts are the same.
constexpr bool sameInBoth(const Word &word) { return std::string_view(word.ja) == word.en; }
// Checked when compiling, because symbol() returns the English text for either language. A word
// newly passed to symbol() belongs in this list too; otherwise a differing Japanese text would go
// unnoticed.
static_assert(sameInBoth(words::kChiSquared) && sameInBoth(words::kConover) &&
              sameInBoth(words::kDz) && sameInBoth(words::kEpsilon) && sameInBoth(words::kHolm) &&
              sameInBoth(words::kImanDavenport) && sameInBoth(words::kPartialEtaSquaredSymbol) &&
              sameInBoth(words::kRankBiserial) && sameInBoth(words::kSentenceCi) &&
              sameInBoth(words::kWilksSymbol) && sameInBoth(words::kGeneralizedEtaSquaredSymbol));

// Right for either language only as long as the assertion above covers the word.
constexpr const char *symbol(const Word &word) { return word.en; }

// "F(3, 12) = 24.76" with the symbol in italics.
RichText testStatistic(std::string_view symbol, const std::string &degrees, long double value) {
    // The symbol is added as it stands, in italics and without parsing markup, so it must be a
    // plain letter such as F or t. The degrees arrive already formatted, since some tests have one
    // number and others two.
    RichText s;
    s.append(symbol, Style::Italic);
    s.append("(" + degrees + ") = " + formatSentenceStatistic(value));
    return s;
}

// ", p = .047" or ", p < .001".
RichText pPart(long double p) {
    // formatP brings its own sign for a small p: 0.0004 gives "< .001" and needs only a space
    // before it, while 0.047 gives ".047" and needs the equals sign.
    const std::string shown = formatP(p);
    RichText s;
    s.append(", ");
    s.append("p", Style::Italic);
    s.append(shown.starts_with('<') ? " " + shown : " = " + shown);
    return s;
}

// ", 95% CI [low, high]" when both ends are defined, each written by `shown`.
RichText intervalPart(const SentenceInterval &interval, std::string (*shown)(long double)) {
    // One undefined end drops the whole interval, as half of one would mislead. The caller passes
    // the formatter so that the ends are written like the estimate they belong to.
    RichText s;
    if (interval.low.defined() && interval.high.defined()) {
        s.append(", " + fillIn(symbol(words::kSentenceCi), {formatPercent(interval.level)}) + " [" +
                 shown(*interval.low.value) + ", " + shown(*interval.high.value) + "]");
    }
    return s;
}

// ", symbol = value" for an effect size that is defined, the symbol in the vocabulary's markup.
RichText effectPart(const char *symbol, const Value &value, std::string (*shown)(long double)) {
    // The formatter decides the leading zero: 0.6043 reads ".60" as a proportion and "0.60" as a
    // statistic that may exceed 1.
    RichText s;
    if (value.defined()) {
        s.append(", ");
        s.append(RichText::markup(symbol));
        s.append(" = " + shown(*value.value));
    }
    return s;
}

// " (Holm)" or " (Conover, Holm)".
std::string adjustedBy(std::string_view test = {}) {
    // Without a test name only the adjustment is given. The name is needed where the kind of test
    // does not show from the statistic's letter.
    return " (" + (test.empty() ? std::string() : std::string(test) + ", ") + symbol(words::kHolm) +
           ")";
}

} // namespace

// The F and p of the uncorrected test, with the degrees of freedom of the conditions and the
// residual.
std::optional<RichText> anovaSentence(const AnovaTable &anova, const Value &partialEtaSquared,
                                      const SentenceInterval &interval) {
    if (!anova.F.defined() || !anova.p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic(
        "F", formatDf(anova.conditions.df) + ", " + formatDf(anova.residual.df), *anova.F.value);
    s.append(pPart(*anova.p.value));
    // The interval is nested in this check so that it never appears without the estimate it
    // surrounds, even if its ends are defined.
    if (partialEtaSquared.defined()) {
        s.append(effectPart(symbol(words::kPartialEtaSquaredSymbol), partialEtaSquared,
                            formatSentenceProportion));
        s.append(intervalPart(interval, formatSentenceProportion));
    }
    return s;
}

// F is passed in separately because a correction changes the degrees of freedom and p but not F.
// With df1 1.8143, df2 7.2571 and epsilon 0.6048 the sentence has F(1.81, 7.26) and an epsilon of
// .60, followed by the correction's name.
std::optional<RichText> correctedSentence(const Value &F, const Correction &correction,
                                          std::string_view name) {
    if (!F.defined() || !correction.p.defined()) {
        return std::nullopt;
    }
    RichText s =
        testStatistic("F", formatDf(correction.df1) + ", " + formatDf(correction.df2), *F.value);
    s.append(pPart(*correction.p.value));
    s.append(", ");
    s.append(RichText::markup(symbol(words::kEpsilon)));
    s.append(" = " + formatSentenceProportion(correction.epsilon) + " (");
    s.append(name);
    s.append(")");
    return s;
}

// Reports the Holm-adjusted p, so a pair whose adjusted p is undefined has no sentence even if t
// is defined. The level only labels the interval: it must be the one at which the pair's ends were
// computed.
std::optional<RichText> pairSentence(const PairwiseComparison &pair, long double level) {
    if (!pair.t.defined() || !pair.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(pair.df), *pair.t.value);
    s.append(pPart(*pair.pHolm.value));
    s.append(adjustedBy());
    if (pair.cohensDz.defined()) {
        // A standardized difference can exceed 1, so it and its interval keep the zero before the
        // point.
        s.append(effectPart(symbol(words::kDz), pair.cohensDz, formatSentenceStatistic));
        s.append(intervalPart({level, pair.dzLow, pair.dzHigh}, formatSentenceStatistic));
    }
    return s;
}

std::optional<RichText> friedmanSentence(const FriedmanTest &test) {
    if (!test.chi2.defined() || !test.p.defined()) {
        return std::nullopt;
    }
    RichText s;
    // Built by hand because testStatistic would set the symbol in italics; here it is added in the
    // plain style.
    s.append(symbol(words::kChiSquared));
    s.append("(" + formatDf(test.df) + ") = " + formatSentenceStatistic(*test.chi2.value));
    s.append(pPart(*test.p.value));
    // Kendall's W lies between 0 and 1 and is therefore written as a proportion.
    s.append(effectPart("*W*", test.kendallsW, formatSentenceProportion));
    return s;
}

// Reads the same FriedmanTest as the sentence above but checks the F form's own values, so either
// sentence can exist without the other.
std::optional<RichText> imanDavenportSentence(const FriedmanTest &test) {
    if (!test.imanDavenportF.defined() || !test.imanDavenportP.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("F", formatDf(test.df1) + ", " + formatDf(test.df2),
                               *test.imanDavenportF.value);
    s.append(pPart(*test.imanDavenportP.value));
    // The name tells this F from that of an analysis of variance.
    s.append(" (" + std::string(symbol(words::kImanDavenport)) + ")");
    return s;
}

std::optional<RichText> conoverSentence(const ConoverComparison &pair) {
    if (!pair.t.defined() || !pair.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(pair.df), *pair.t.value);
    s.append(pPart(*pair.pHolm.value));
    // Both names are given, since a t with a Holm-adjusted p would otherwise read like the
    // comparison in pairSentence.
    s.append(adjustedBy(symbol(words::kConover)));
    return s;
}

std::optional<RichText> wilcoxonSentence(const WilcoxonComparison &pair) {
    if (!pair.V.defined() || !pair.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s;
    s.append("V", Style::Italic);
    // V has no degrees of freedom, so testStatistic does not fit. formatDf suits a sum of ranks: a
    // whole one is written as an integer, and one with a half from tied ranks as "12.5".
    s.append(" = " + formatDf(*pair.V.value));
    s.append(pPart(*pair.pHolm.value));
    s.append(adjustedBy());
    // This correlation runs from -1 to 1, so its text may begin with a minus: -0.45 reads "-.45".
    s.append(effectPart(symbol(words::kRankBiserial), pair.rankBiserial, formatSentenceProportion));
    return s;
}

std::optional<RichText> multivariateSentence(const MultivariateTest &test) {
    if (!test.F.defined() || !test.p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("F", formatDf(test.df1) + ", " + formatDf(test.df2), *test.F.value);
    s.append(pPart(*test.p.value));
    // Wilks' lambda is the test's own statistic rather than an effect size, but it takes the same
    // form; it lies between 0 and 1 and loses its leading zero.
    s.append(effectPart(symbol(words::kWilksSymbol), test.wilks, formatSentenceProportion));
    return s;
}

// Partial eta squared comes without an interval here, unlike in anovaSentence.
std::optional<RichText> contrastSentence(const PolynomialContrast &contrast) {
    if (!contrast.F.defined() || !contrast.p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("F", formatDf(contrast.df1) + ", " + formatDf(contrast.df2),
                               *contrast.F.value);
    s.append(pPart(*contrast.p.value));
    s.append(effectPart(symbol(words::kPartialEtaSquaredSymbol), contrast.partialEtaSquared,
                        formatSentenceProportion));
    return s;
}

// The numerator's degrees of freedom are a plain count, but the denominator's can be undefined and
// are checked along with F and p. The method is named in the sentence because df2 and p depend on
// it.
std::optional<RichText> mixedTestSentence(const DenominatorTest &test, std::int32_t df1,
                                          std::string_view method) {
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

// Here the degrees of freedom are a value that may be undefined, unlike the plain number in
// pairSentence, so they are checked before being read.
std::optional<RichText> mixedPairSentence(const MeanDifference &difference) {
    if (!difference.t.defined() || !difference.df.defined() || !difference.pHolm.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(*difference.df.value), *difference.t.value);
    s.append(pPart(*difference.pHolm.value));
    s.append(" (" + std::string(symbol(words::kHolm)) + ")");
    return s;
}

// The degrees of freedom and p come from the Correction even when no correction is named, so the
// caller must pass the one that matches the text. An empty correction or adjustment leaves its
// part out.
std::optional<RichText> effectSentence(const Value &F, const Correction &test,
                                       std::string_view correction,
                                       const Value &generalizedEtaSquared,
                                       std::string_view adjustment) {
    if (!F.defined() || !test.p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("F", formatDf(test.df1) + ", " + formatDf(test.df2), *F.value);
    s.append(pPart(*test.p.value));
    if (!adjustment.empty()) {
        s.append(" (" + std::string(adjustment) + ")");
    }
    // Epsilon is written only next to the name of its correction; for an uncorrected test it is
    // not mentioned.
    if (!correction.empty()) {
        s.append(", ");
        s.append(RichText::markup(symbol(words::kEpsilon)));
        s.append(" = " + formatSentenceProportion(test.epsilon) + " (");
        s.append(correction);
        s.append(")");
    }
    s.append(effectPart(symbol(words::kGeneralizedEtaSquaredSymbol), generalizedEtaSquared,
                        formatSentenceProportion));
    return s;
}

// The caller names the adjustment, which must be the one already applied to p; nothing is adjusted
// here. An empty name leaves p without a note.
std::optional<RichText> postHocSentence(const Value &t, const Value &df, const Value &p,
                                        std::string_view adjustment) {
    if (!t.defined() || !df.defined() || !p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("t", formatDf(*df.value), *t.value);
    s.append(pPart(*p.value));
    if (!adjustment.empty()) {
        s.append(" (" + std::string(adjustment) + ")");
    }
    return s;
}

// The parameter hides the function symbol() in this body. It is the caller's own markup, so the
// assertion at the top does not cover it.
std::optional<RichText> multivariateEffectSentence(const Value &F, const Value &df1,
                                                   const Value &df2, const Value &p,
                                                   std::string_view symbol,
                                                   const Value &statistic) {
    if (!F.defined() || !df1.defined() || !df2.defined() || !p.defined()) {
        return std::nullopt;
    }
    RichText s = testStatistic("F", formatDf(*df1.value) + ", " + formatDf(*df2.value), *F.value);
    s.append(pPart(*p.value));
    // Written out here because effectPart takes a C string and the symbol is a string_view. The
    // value keeps its leading zero, since some multivariate statistics, such as a trace, can
    // exceed 1.
    if (statistic.defined()) {
        s.append(", ");
        s.append(RichText::markup(symbol));
        s.append(" = " + formatSentenceStatistic(*statistic.value));
    }
    return s;
}

} // namespace rmanova
