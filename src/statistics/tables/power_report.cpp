/*
 * Turns a finished power analysis into text: the lines of the answer, the inputs restated, and one
 * sentence for a preregistration. powerLines drives it, reading the question asked and the
 * convention from the report and calling the helpers above it for each value. Two ways of writing
 * numbers run through it: an input is repeated as it was given, while a computed number is rounded
 * to a fixed precision, so a reader can tell ".05" from ".05000". Text is built in the
 * vocabulary's markup first and parsed into RichText last. A within effect of a factorial design
 * takes its own branch wherever the report carries one.
 */
#include "statistics/tables/power_report.h"

#include "statistics/power/power_words.h"
#include "statistics/tables/number_format.h"

#include <cstdio>

namespace rmanova {
namespace {

namespace pw = power::words;
using power::Convention;
using power::Measure;

// An input as given, in the short form of a level: ".05", ".5", "1", "-.2", "0.25" -> ".25";
// a tiny one as the tables write it ("1.000 × 10⁻⁵"), never "1e-05".
std::string given(long double v) {
    // printf's %Lg turns to an exponent below 0.0001: 0.0001 comes back as ".0001" and is kept,
    // 0.00001 comes back as "1e-05", and the 'e' sends it to formatProportion.
    const std::string s = formatLevel(v);
    return s.find('e') == std::string::npos ? s : formatProportion(v);
}

// An input that may exceed 1 (f, an SD, a mean) as given, its zero kept: "0.25", "2", "-1.5".
std::string givenNumber(long double v) {
    // Ten significant digits with a sign, a point, leading zeros or an exponent stay well under 32
    // characters, so nothing is cut off.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10Lg", v);
    const std::string s = buffer;
    return s.find('e') == std::string::npos ? s : formatStatistic(v);
}

// A power in the sentence: two decimals, or four significant digits where two would say 1.00.
std::string sentencePower(long double power) {
    // 0.997 would round to "1.00" and claim certainty, so it is written ".9970". From 0.99995 on,
    // four digits also round up and the text is "1.000"; a power of exactly 1 stays "1.00".
    const std::string s = formatSentenceProportion(power);
    return s == "1.00" && power < 1 ? formatProportion(power) : s;
}

// The last enumerator breaks out to the final return, so each path returns a word and the switch
// needs no default. A new Measure without its own case would be shown as partial eta squared.
const Word &measureWord(Measure measure) {
    switch (measure) {
    case Measure::F:
        return pw::kCohensF;
    case Measure::EtaSquared:
        return pw::kEtaSquared;
    case Measure::PartialEtaSquared:
        break;
    }
    return pw::kPartialEtaSquared;
}

// The effect size as given (an input) or solved for, with its other form beside it:
// "η² = .05 (f = 0.2294)", "f = 0.25 (η² = .05882)", "η²_{p} = .14 (f_{p} = 0.4034)".
std::string effectText(const power::PowerResult &r, Language language) {
    const bool solved = r.question == power::Question::DetectableEffect;
    const bool isF = r.effect.measure == Measure::F;
    std::string value;
    // A solved effect size has a long tail of digits and gets four significant ones; an input
    // keeps the digits it came with.
    if (solved) {
        value = isF ? formatStatistic(r.effect.value) : formatProportion(r.effect.value);
    } else {
        value = isF ? givenNumber(r.effect.value) : given(r.effect.value); // f may exceed 1
    }
    const std::string name = measureWord(r.effect.measure).in(language);
    if (r.effect.measure == Measure::F) {
        return name + " = " + value + " (" + pw::kEtaSquared.in(language) + " = " +
               formatProportion(power::etaSquaredFromF(r.f)) + ")";
    }
    // Here the given value is a form of eta squared and r.f is its counterpart. The subscript
    // marks an f that belongs to the partial form, so that it is not read as the f of the other
    // measure.
    const std::string f = r.effect.measure == Measure::PartialEtaSquared ? "*f*_{p}" : "*f*";
    return name + " = " + value + " (" + f + " = " + formatStatistic(r.f) + ")";
}

// Spss is what remains after the switch, here and in the two functions below; a new convention
// needs a case in each of them, or it is described as Spss.
const Word &conventionName(Convention c) {
    switch (c) {
    case Convention::Population:
        return pw::kPopulationName;
    case Convention::Partial:
        return pw::kPartialName;
    case Convention::Spss:
        break;
    }
    return pw::kSpssName;
}

// The formula shown in parentheses after the noncentrality, so it has to agree with how that
// convention computes lambda.
const Word &conventionFormula(Convention c) {
    switch (c) {
    case Convention::Population:
        return pw::kPopulationFormula;
    case Convention::Partial:
        return pw::kPartialFormula;
    case Convention::Spss:
        break;
    }
    return pw::kSpssFormula;
}

const Word &conventionMeaning(Convention c) {
    switch (c) {
    case Convention::Population:
        return pw::kPopulationMeaning;
    case Convention::Partial:
        return pw::kPartialMeaning;
    case Convention::Spss:
        break;
    }
    return pw::kSpssMeaning;
}

// `value` in the vocabulary's markup ("*f* = 0.25").
PowerLine line(const Word &label, Language language, const std::string &value) {
    // Both texts are parsed as markup, so a value may carry italics or subscripts such as
    // "*f*_{p}".
    return {RichText::markup(label.in(language)), RichText::markup(value)};
}

// Chooses the template by design first and convention second, then fills its placeholders by
// position: the order of each list below must match the %1, %2, … of its template in both
// languages.
RichText sentenceOf(const PowerReport &report, Language language) {
    const power::PowerResult &r = report.result;
    const power::Assumptions &a = r.assumptions;
    const std::string n = formatCount(r.n);
    const std::string powerText = sentencePower(r.power);
    const std::string alpha = given(a.alpha);
    const std::string epsilon = given(a.epsilon);
    // This comes before the switch because a within effect's result also uses the population
    // convention and would otherwise get the sentence that counts conditions.
    if (report.withinEffect) {
        const WithinEffectShown &w = *report.withinEffect;
        return RichText::markup(
            fillIn(pw::kWithinEffectSentence.in(language),
                   {n, w.effect, w.design, powerText, alpha, formatStatistic(r.f),
                    givenNumber(w.sd), given(a.rho.value_or(0)), epsilon}));
    }
    // Tells whether the effect size is a result to be rounded or an input to be repeated.
    const bool solved = r.question == power::Question::DetectableEffect;
    switch (a.convention) {
    case Convention::Population: {
        const long double eta2 = power::etaSquaredFromF(r.f);
        // An eta squared that was typed in is repeated as typed: 0.05 reads ".05", where
        // formatProportion would give ".05000". In the other cases it is derived from f. A
        // correlation that is not set is written "0".
        const bool givenEta = !solved && r.effect.measure == Measure::EtaSquared;
        return RichText::markup(
            fillIn(pw::kPopulationSentence.in(language),
                   {n, formatCount(a.conditions), powerText, alpha, formatStatistic(r.f),
                    givenEta ? given(r.effect.value) : formatProportion(eta2),
                    given(a.rho.value_or(0)), epsilon}));
    }
    case Convention::Partial:
    case Convention::Spss:
        break;
    }
    // These two conventions print the effect's value as partial eta squared without converting it,
    // so the result must hold it in that measure.
    const std::string eta2p = solved ? formatProportion(r.effect.value) : given(r.effect.value);
    return RichText::markup(
        fillIn((a.convention == Convention::Partial ? pw::kPartialSentence : pw::kSpssSentence)
                   .in(language),
               {n, formatCount(a.conditions), powerText, alpha, eta2p, epsilon}));
}

// Keeps the order of the vector, in which the last factor varies fastest: 10 and 12.5 give "10,
// 12.5". No means give an empty text.
std::string meansText(const std::vector<long double> &means) {
    std::string s;
    for (std::size_t i = 0; i < means.size(); ++i) {
        s += (i > 0 ? ", " : "") + givenNumber(means[i]);
    }
    return s;
}

} // namespace

// These names are read by programs, so they do not depend on the language; changing one breaks
// whoever reads it.
const char *measureKey(Measure measure) {
    switch (measure) {
    case Measure::F:
        return "f";
    case Measure::EtaSquared:
        return "eta2";
    case Measure::PartialEtaSquared:
        break;
    }
    return "eta2p";
}

const char *conventionKey(Convention convention) {
    switch (convention) {
    case Convention::Population:
        return pw::kPopulationId;
    case Convention::Partial:
        return pw::kPartialId;
    case Convention::Spss:
        break;
    }
    return pw::kSpssId;
}

// What was solved for goes into the answer and is left out of the inputs, so that no result looks
// like an assumption. The lines are appended in the order in which they are shown.
PowerLines powerLines(const PowerReport &report, Language language) {
    const power::PowerResult &r = report.result;
    const power::Assumptions &a = r.assumptions;
    PowerLines out;
    out.title = pw::kTitle.in(language);

    switch (r.question) {
    case power::Question::Power:
        out.answer.push_back(line(pw::kPower, language, formatProportion(r.power)));
        break;
    // N is a whole number, so the power it reaches is generally not the target itself; both are
    // shown, the target among the inputs.
    case power::Question::SampleSize:
        out.answer.push_back(line(pw::kSampleSizeAnswer, language, formatCount(r.n)));
        out.answer.push_back(line(pw::kAchievedPower, language, formatProportion(r.power)));
        break;
    case power::Question::DetectableEffect:
        out.answer.push_back(line(pw::kDetectableEffect, language, effectText(r, language)));
        break;
    }

    std::vector<PowerLine> &in = out.inputs;
    in.push_back(line(pw::kConvention, language,
                      std::string(conventionKey(a.convention)) + ": " +
                          conventionName(a.convention).in(language)));
    // The design and the effect's name stand in for the count of conditions. The effect size is
    // written from r.f with four significant digits, next to the SD it goes with.
    if (report.withinEffect) {
        in.push_back(line(pw::kWithinDesign, language, report.withinEffect->design));
        in.push_back(line(pw::kEffect, language, report.withinEffect->effect));
        in.push_back(line(pw::kSd, language, givenNumber(report.withinEffect->sd)));
        in.push_back(line(pw::kEffectSize, language,
                          std::string(pw::kCohensF.in(language)) + " = " + formatStatistic(r.f)));
    } else {
        in.push_back(line(pw::kConditions, language, formatCount(a.conditions)));
        // When the effect size is the answer, it already stands above.
        if (r.question != power::Question::DetectableEffect) {
            in.push_back(line(pw::kEffectSize, language, effectText(r, language)));
        }
    }
    // Only an analysis that holds a correlation lists one; the line is left out rather than shown
    // as 0.
    if (a.rho) {
        in.push_back(line(pw::kRho, language, given(*a.rho)));
    }
    in.push_back(line(pw::kEpsilon, language, given(a.epsilon)));
    in.push_back(line(pw::kAlpha, language, given(a.alpha)));
    if (r.targetPower) {
        in.push_back(line(pw::kTargetPower, language, given(*r.targetPower)));
    }
    // For a sample size question N is the answer, not an input.
    if (r.question != power::Question::SampleSize) {
        in.push_back(line(pw::kSubjects, language, formatCount(r.n)));
    }
    // The formula stands beside lambda because the same effect size can lead to different values
    // under different conventions.
    in.push_back(line(pw::kNoncentrality, language,
                      formatStatistic(r.lambda) + " (" +
                          (report.withinEffect ? pw::kWithinEffectFormula.in(language)
                                               : conventionFormula(a.convention).in(language)) +
                          ")"));
    in.push_back(line(pw::kDf1, language, formatDf(r.df1)));
    in.push_back(line(pw::kDf2, language, formatDf(r.df2)));

    // A within effect is explained by the cell means it was computed from, another analysis by
    // what its convention takes the effect size to mean.
    out.meaning = RichText::markup(
        report.withinEffect
            ? fillIn("%1: %2", {pw::kCellMeans.in(language), meansText(report.withinEffect->means)})
            : conventionMeaning(a.convention).in(language));
    out.sentenceHeading = pw::kPreregistration.in(language);
    out.sentence = sentenceOf(report, language);
    return out;
}

} // namespace rmanova
