// Building the tables of the summary model. Each table has one builder below; summaryModel
// runs them in order and adds the reasons of the table's undefined cells as its last note.
#include "statistics/tables/summary_model.h"

#include "analysis/data_matrix.h"
#include "statistics/bayes/bayes_words.h"
#include "statistics/mixed/design_mixed_model.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/results_sentences.h"
#include "statistics/tables/vocabulary.h"
#include "statistics/values/checked_value.h"
#include "text/shift_jis.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace rmanova {
namespace {

using Kind = ColumnKind;

// The header goes through RichText::markup, so an asterisk or "_{" in it is styling and not text.
// Columns that only name a row, such as the pair's, leave the key empty.
Column column(std::string_view header, Kind kind, std::string key = {}) {
    return Column{RichText::markup(header), kind, std::move(key)};
}

// "95% 信頼区間", or another header with the level as a percentage in place of %1.
std::string atLevel(const char *pattern, long double level) {
    return fillIn(pattern, {formatPercent(level)});
}

// Sets the text alone: value and reason keep their defaults, so a label never adds to the note
// that noteUndefined writes.
Cell labelCell(std::string text) {
    Cell c;
    c.text = std::move(text);
    return c;
}

// The count is held twice, as the number in value and as its written form in text, so nobody has
// to parse the text to get the number back.
Cell countCell(std::int64_t n) {
    Cell c;
    c.value = static_cast<long double>(n);
    c.text = formatCount(n);
    return c;
}

// Chooses the number format by the column's kind. Kinds without a case of their own, such as
// Statistic, fall through to formatStatistic. A Count is cut to a whole number first: 12.7 would
// reach formatCount as 12.
std::string shown(long double v, Kind kind) {
    switch (kind) {
    case Kind::Proportion:
        return formatProportion(v);
    case Kind::P:
        return formatP(v);
    case Kind::Df:
        return formatDf(v);
    case Kind::Count:
        return formatCount(static_cast<std::int64_t>(v));
    default:
        return formatStatistic(v);
    }
}

// An undefined value leaves Cell::value as it is by default, shows the word for undefined and
// carries its reason in the table's language. noteUndefined later gathers these reasons, so a cell
// that loses its reason is left unexplained under the table.
Cell numberCell(Language language, const Value &v, Kind kind) {
    Cell c;
    if (v.defined()) {
        c.value = v.value;
        c.text = shown(*v.value, kind);
    } else {
        c.text = words::kUndefined.in(language);
        c.reason = v.reason.in(language);
    }
    return c;
}

// A number the analysis holds without a reason (a sum of squares, an epsilon): finite by
// construction, checked all the same.
Cell numberCell(Language language, long double v, Kind kind) {
    return numberCell(language, finiteValue(v), kind);
}

// "[low, high]", each end by the rule of `kind` (a statistic, or a proportion for eta
// squared's interval).
Cell intervalCell(Language language, const Value &low, const Value &high,
                  Kind kind = Kind::Statistic) {
    Cell c;
    c.value = low.value;
    c.upper = high.value;
    // A cell has room for one reason: low's when low is undefined, otherwise high's. With both
    // ends undefined, only low's reason reaches the note.
    c.reason = (!low.defined() ? low.reason : high.reason).in(language);
    // The ends are written separately, so an interval with one undefined end still shows the
    // number of the other, with the word for undefined in its place between the brackets.
    auto end = [kind, language](const Value &v) {
        return v.defined() ? shown(*v.value, kind) : std::string(words::kUndefined.in(language));
    };
    c.text = "[" + end(low) + ", " + end(high) + "]";
    return c;
}

Cell undefinedCell(Language language, const Message &reason) {
    // The kind is a mere filler here: numberCell formats by kind only when the value is defined,
    // and this one is not.
    return numberCell(language, Value::undefined(reason), {});
}

// Labels come in Shift_JIS while cell text is UTF-8, so descriptivesTable and mixedMeansTable pass
// a label through here before it becomes a cell. A raw label in a cell would mix two encodings in
// one table.
std::string utf8Label(const std::string &shiftJis) { return shiftJisToUtf8(shiftJis); }

// Every condition's name, for the tables of pairs: once per condition, not twice per pair.
class ConditionNames {
public:
    // Copies what it needs: the number of conditions, the separator's pointer and the finished
    // names. The summary is not referred to after construction.
    ConditionNames(const Summary &s, Language language)
        : conditions_(s.conditions), separator_(words::kPairSeparator.in(language)) {
        // A negative count is raised to 0 before the cast, because as a size_t it would turn into
        // an enormous reservation. The loop below then makes no names.
        names_.reserve(static_cast<std::size_t>(std::max(s.conditions, 0)));
        for (std::int32_t j = 1; j <= s.conditions; ++j) {
            names_.push_back(conditionName(s, j));
        }
    }
    // Conditions count from 1 and names_ from 0, so condition 3 is names_[2]. A number outside
    // 1..conditions_ is written as the number itself and does not index the vector.
    std::string operator()(std::int32_t j) const {
        return j >= 1 && j <= conditions_ ? names_[static_cast<std::size_t>(j - 1)]
                                          : formatCount(j);
    }
    // Keeps the order it is given: pair(1, 2) puts condition 1 first, matching the members a and b
    // of the table's row.
    std::string pair(std::int32_t a, std::int32_t b) const {
        return (*this)(a) + separator_ + (*this)(b);
    }

private:
    std::int32_t conditions_;
    const char *separator_;
    std::vector<std::string> names_;
};

// Under a table of pairs: why it is left out, that there are none, or how many pairs Holm's
// adjustment ran over.
void notePairs(Table &t, Language language, const Message &reason, std::size_t pairs,
               std::int64_t adjusted, const char *adjustedNote) {
    // The cases exclude each other and their order matters: a reason makes the table absent and
    // adds no note, even when there are no pairs. When there are pairs but none has a defined p,
    // no branch applies and the table gets no note from here.
    if (!reason.empty()) {
        t.absentReason = reason.in(language);
    } else if (pairs == 0) {
        t.notes.push_back(RichText::plainText(words::kNoPairs.in(language)));
    } else if (adjusted > 0) {
        // The number filled in is that of the adjusted pairs, which can be lower than the number
        // of rows: of 6 pairs with one undefined p, the note names 5.
        t.notes.push_back(RichText::markup(fillIn(adjustedNote, {formatCount(adjusted)})));
    }
}

Table anovaTable(const Summary &s, Language language) {
    Table t;
    t.id = "anova";
    t.title = words::kAnovaTitle.in(language);
    t.json = JsonShape::ObjectOfRows;
    t.columns = {column(words::kSource.in(language), Kind::Label),
                 column(words::kSumOfSquares.in(language), Kind::Statistic, "ss"),
                 column(words::kDf.in(language), Kind::Count, "df"),
                 column(words::kMeanSquare.in(language), Kind::Statistic, "ms"),
                 column(words::kF.in(language), Kind::Statistic, "F"),
                 column(words::kP.in(language), Kind::P, "p")};
    const AnovaTable &a = s.anova;
    // Makes a row with its last two cells empty. F and p belong to the conditions' row alone,
    // which gets them below; the empty cells keep the rows as long as the list of columns.
    auto row = [language](const char *key, const char *label, const AnovaRow &r) {
        return Row{key,
                   {},
                   {labelCell(label), numberCell(language, r.ss, Kind::Statistic), countCell(r.df),
                    numberCell(language, r.ms, Kind::Statistic), Cell{}, Cell{}},
                   {}};
    };
    t.rows = {row("subjects", words::kSubjects.in(language), a.subjects),
              row("conditions", words::kConditions.in(language), a.conditions),
              row("residual", words::kResidual.in(language), a.residual)};
    // These indexes follow the lists above: row 1 is the conditions, cells 4 and 5 are the columns
    // F and p. Moving a row or a column means changing them too.
    t.rows[1].cells[4] = numberCell(language, a.F, Kind::Statistic);
    t.rows[1].cells[5] = numberCell(language, a.p, Kind::P);
    if (s.excludedSubjects > 0) {
        t.notes.push_back(RichText::plainText(
            fillIn(words::kExcluded.in(language), {formatCount(s.excludedSubjects)})));
    }
    // The sentence is optional. The table keeps its rows without one, and the move is allowed
    // because the optional is known to hold a sentence inside this branch.
    if (auto sentence = anovaSentence(
            a, s.partialEtaSquared, {s.ciLevel, s.partialEtaSquaredLow, s.partialEtaSquaredHigh})) {
        t.sentences.push_back({words::kConditions.in(language), std::move(*sentence)});
    }
    return t;
}

Table sphericityTable(const Summary &s, Language language) {
    Table t;
    t.id = "sphericity";
    t.title = words::kSphericityTitle.in(language);
    t.json = JsonShape::OneRow;
    t.columns = {column(words::kMauchlyW.in(language), Kind::Statistic, "W"),
                 column(words::kChiSquared.in(language), Kind::Statistic, "chi2"),
                 column(words::kDf.in(language), Kind::Count, "df"),
                 column(words::kP.in(language), Kind::P, "p")};
    // Title, columns and JSON shape are set before this return, so an absent table still says what
    // it would have held. The other builders that return early keep the same order.
    if (!s.sphericity) {
        t.absentReason = s.sphericityReason.in(language);
        return t;
    }
    const Sphericity &m = *s.sphericity;
    t.rows.push_back(Row{{},
                         {},
                         {numberCell(language, m.W, Kind::Statistic),
                          numberCell(language, m.chi2, Kind::Statistic), countCell(m.df),
                          numberCell(language, m.p, Kind::P)},
                         {}});
    return t;
}

Table correctionsTable(const Summary &s, Language language) {
    Table t;
    t.id = "corrections";
    t.title = words::kCorrectionsTitle.in(language);
    t.json = JsonShape::ObjectOfRows;
    t.columns = {column(words::kCorrection.in(language), Kind::Label),
                 column(words::kEpsilon.in(language), Kind::Proportion, "epsilon"),
                 column(words::kDf1.in(language), Kind::Df, "df1"),
                 column(words::kDf2.in(language), Kind::Df, "df2"),
                 column(words::kP.in(language), Kind::P, "p")};
    // One loop serves both corrections. The tuples hold the row's key, the name shown and the
    // address of the summary's optional, so no Correction is copied and a further correction would
    // be one more tuple.
    for (const auto &[key, name, correction] :
         {std::tuple{"greenhouse_geisser", words::kGreenhouseGeisser.in(language),
                     &s.greenhouseGeisser},
          std::tuple{"huynh_feldt", words::kHuynhFeldt.in(language), &s.huynhFeldt}}) {
        Row row{key, {}, {labelCell(name)}, {}};
        // correction is a pointer to an optional: one star asks whether there is a value, two
        // stars reach the Correction itself.
        if (*correction) {
            const Correction &c = **correction;
            row.cells.push_back(numberCell(language, c.epsilon, Kind::Proportion));
            row.cells.push_back(numberCell(language, c.df1, Kind::Df));
            row.cells.push_back(numberCell(language, c.df2, Kind::Df));
            row.cells.push_back(numberCell(language, c.p, Kind::P));
            // The F handed over is the ANOVA's own. Such a correction multiplies the degrees of
            // freedom by epsilon and so changes p, but leaves F as it was.
            if (auto sentence = correctedSentence(s.anova.F, c, name)) {
                t.sentences.push_back({words::kConditions.in(language), std::move(*sentence)});
            }
        } else {
            row.absentReason = s.correctionReason.in(language);
            // The row already has its label, so resize adds only the missing cells: with 5
            // columns, four undefined ones. They share the reason of the row, which noteUndefined
            // still lists once.
            row.cells.resize(t.columns.size(), undefinedCell(language, s.correctionReason));
        }
        t.rows.push_back(std::move(row));
    }
    // The note explains the Huynh–Feldt row's numbers, so it is left out when that row has none.
    if (s.huynhFeldt) {
        t.notes.push_back(RichText::markup(words::kHuynhFeldtCapped.in(language)));
    }
    return t;
}

Table effectSizesTable(const Summary &s, Language language) {
    Table t;
    t.id = "effect_sizes";
    t.title = words::kEffectSizesTitle.in(language);
    t.json = JsonShape::ValuePerRow;
    // JSON: each row's value under the row's key, its interval under "<key>_ci".
    t.columns = {column(words::kEffectSize.in(language), Kind::Label),
                 column(words::kValue.in(language), Kind::Proportion, "value"),
                 column(atLevel(words::kCi.in(language), s.ciLevel), Kind::Interval, "ci")};
    // Of the three effect sizes only partial eta squared has an interval; the others get an empty
    // cell so that their rows still match the three columns. Its ends are asked for as Proportion,
    // because intervalCell would otherwise write them as statistics.
    t.rows = {Row{"partial_eta_squared",
                  {},
                  {labelCell(words::kPartialEtaSquared.in(language)),
                   numberCell(language, s.partialEtaSquared, Kind::Proportion),
                   intervalCell(language, s.partialEtaSquaredLow, s.partialEtaSquaredHigh,
                                Kind::Proportion)},
                  {}},
              Row{"generalized_eta_squared",
                  {},
                  {labelCell(words::kGeneralizedEtaSquared.in(language)),
                   numberCell(language, s.generalizedEtaSquared, Kind::Proportion), Cell{}},
                  {}},
              Row{"omega_squared",
                  {},
                  {labelCell(words::kOmegaSquared.in(language)),
                   numberCell(language, s.omegaSquared, Kind::Proportion), Cell{}},
                  {}}};
    t.notes.push_back(RichText::markup(words::kEffectSizesNote.in(language)));
    return t;
}

// Only when it is asked for (Summary::bayesFactor).
Table bayesFactorTable(const Summary &s, Language language) {
    namespace bw = bayes::words;
    Table t;
    t.id = "bayes_factor";
    t.title = bw::kTitle.in(language);
    t.json = JsonShape::OneRow;
    t.columns = {column(bw::kModelsCompared.in(language), Kind::Label),
                 column(bw::kBf10.in(language), Kind::Statistic, "bf10"),
                 column(bw::kBf01.in(language), Kind::Statistic, "bf01"),
                 column(bw::kLogBf10.in(language), Kind::Statistic, "log_bf10"),
                 column(bw::kRScale.in(language), Kind::Statistic, "r_scale"),
                 column(bw::kRelativeError.in(language), Kind::Statistic, "relative_error")};
    // Read without a test: summaryModel lists this builder only when s.bayesFactor holds a value.
    // A call from elsewhere must make sure of the same.
    const bayes::BayesFactor &b = *s.bayesFactor;
    t.rows.push_back(
        Row{{},
            {},
            {labelCell(bw::kModels.in(language)), numberCell(language, b.bf10, Kind::Statistic),
             numberCell(language, b.bf01, Kind::Statistic),
             numberCell(language, b.logBf10, Kind::Statistic),
             numberCell(language, b.rScale, Kind::Statistic),
             numberCell(language, b.relativeError, Kind::Statistic)},
            {}});
    // The note quotes the error within its text, so an undefined one needs its word here. The
    // value may be read only on the defined side of the test.
    const std::string error = b.relativeError.defined()
                                  ? formatStatistic(*b.relativeError.value)
                                  : std::string(words::kUndefined.in(language));
    t.notes.push_back(
        RichText::markup(fillIn(bw::kNote.in(language), {formatStatistic(b.rScale), error})));
    // Only the sentence depends on bf10. With bf10 undefined the row and the note stay, and the
    // cell itself carries the reason.
    if (b.bf10.defined()) {
        t.sentences.push_back(
            {words::kConditions.in(language),
             RichText::markup(
                 fillIn(bw::kSentence.in(language), {formatSentenceBayesFactor(*b.bf10.value)}))});
    }
    return t;
}

Table descriptivesTable(const Summary &s, Language language) {
    Table t;
    t.id = "descriptives";
    t.title = words::kDescriptivesTitle.in(language);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kCondition.in(language), Kind::Count, "condition"),
                 column(words::kLabel.in(language), Kind::Label, "label"),
                 column(words::kN.in(language), Kind::Count, "n"),
                 column(words::kMean.in(language), Kind::Statistic, "mean"),
                 column(words::kSd.in(language), Kind::Statistic, "sd"),
                 column(words::kSe.in(language), Kind::Statistic, "se"),
                 column(atLevel(words::kCi.in(language), s.ciLevel), Kind::Interval, "ci95")};
    t.rows.reserve(s.descriptives.size());
    for (const Descriptive &d : s.descriptives) {
        // The condition's number and its label are separate columns here, so the label is shown as
        // given and is not turned into a name by conditionName.
        t.rows.push_back(Row{{},
                             {},
                             {countCell(d.condition), labelCell(utf8Label(d.label)), countCell(d.n),
                              numberCell(language, d.mean, Kind::Statistic),
                              numberCell(language, d.sd, Kind::Statistic),
                              numberCell(language, d.se, Kind::Statistic),
                              intervalCell(language, d.ciLow, d.ciHigh)},
                             {}});
    }
    // The second number is the probability up to the interval's upper quantile: the level plus
    // half of what it leaves out. A level of 0.95 gives (1 + 0.95) / 2 = 0.975.
    t.notes.push_back(
        RichText::markup(fillIn(words::kDescriptivesCi.in(language),
                                {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
    return t;
}

Table pairwiseTable(const Summary &s, Language language) {
    Table t;
    t.id = "pairwise";
    t.title = words::kPairwiseTitle.in(language);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {
        column(words::kPair.in(language), Kind::Label),
        column(words::kMeanDifference.in(language), Kind::Statistic, "mean_difference"),
        column(words::kSe.in(language), Kind::Statistic, "se"),
        column(words::kT.in(language), Kind::Statistic, "t"),
        column(words::kDf.in(language), Kind::Count, "df"),
        column(words::kP.in(language), Kind::P, "p"),
        column(words::kPHolm.in(language), Kind::P, "p_holm"),
        column(words::kPBonferroni.in(language), Kind::P, "p_bonferroni"),
        column(atLevel(words::kCi.in(language), s.ciLevel), Kind::Interval, "ci95"),
        column(words::kDz.in(language), Kind::Statistic, "cohens_dz"),
        column(atLevel(words::kDzCi.in(language), s.ciLevel), Kind::Interval, "cohens_dz_ci")};
    // Built once before the loop. Four conditions make 6 pairs, so naming both sides afresh would
    // mean 12 conversions where 4 are enough.
    const ConditionNames names(s, language);
    t.rows.reserve(s.pairwise.size());
    std::int64_t adjusted = 0;
    for (const PairwiseComparison &c : s.pairwise) {
        const std::string pair = names.pair(c.a, c.b);
        // The label column has no key, so the row identifies its pair by the condition numbers a
        // and b. They do not depend on the language or on the labels, as the written pair does.
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(language, c.meanDifference, Kind::Statistic),
                 numberCell(language, c.se, Kind::Statistic),
                 numberCell(language, c.t, Kind::Statistic), countCell(c.df),
                 numberCell(language, c.p, Kind::P), numberCell(language, c.pHolm, Kind::P),
                 numberCell(language, c.pBonferroni, Kind::P),
                 intervalCell(language, c.ciLow, c.ciHigh),
                 numberCell(language, c.cohensDz, Kind::Statistic),
                 intervalCell(language, c.dzLow, c.dzHigh)},
                {}});
        // A pair whose p is undefined keeps its row but is not counted, since there is no p to
        // adjust. This is the count that notePairs writes into its note.
        adjusted += c.p.defined() ? 1 : 0;
        // The same level goes to the sentence as to the headers above, so the text and the table
        // speak of the same interval. Its subject is the pair as the row names it.
        if (auto sentence = pairSentence(c, s.ciLevel)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    notePairs(t, language, s.pairwiseReason, s.pairwise.size(), adjusted,
              words::kPairsAdjusted.in(language));
    // Has to come after notePairs, which is where this table may become absent. A table without
    // rows has no interval for the note to explain.
    if (!t.absent() && !s.pairwise.empty()) {
        t.notes.push_back(RichText::markup(words::kDzCiNote.in(language)));
    }
    return t;
}

Table friedmanTable(const Summary &s, Language language) {
    Table t;
    t.id = "friedman";
    t.page = TablePage::OtherTests;
    t.title = words::kFriedmanTitle.in(language);
    t.json = JsonShape::OneRow;
    // A key "a/b" is member b of the object a in JSON.
    t.columns = {column(words::kChiSquared.in(language), Kind::Statistic, "chi2"),
                 column(words::kDf.in(language), Kind::Count, "df"),
                 column(words::kP.in(language), Kind::P, "p"),
                 column(words::kKendallsW.in(language), Kind::Proportion, "kendalls_w"),
                 column(words::kImanDavenportF.in(language), Kind::Statistic, "iman_davenport/F"),
                 column(words::kDf1.in(language), Kind::Count, "iman_davenport/df1"),
                 column(words::kDf2.in(language), Kind::Count, "iman_davenport/df2"),
                 column(words::kImanDavenportP.in(language), Kind::P, "iman_davenport/p")};
    const FriedmanTest &f = s.friedman;
    // One row holds two tests: the chi-squared test with Kendall's W first, then the
    // Iman–Davenport F with its own two degrees of freedom. The cells must keep the order of the
    // columns, since nothing else links them.
    t.rows.push_back(Row{{},
                         {},
                         {numberCell(language, f.chi2, Kind::Statistic), countCell(f.df),
                          numberCell(language, f.p, Kind::P),
                          numberCell(language, f.kendallsW, Kind::Proportion),
                          numberCell(language, f.imanDavenportF, Kind::Statistic), countCell(f.df1),
                          countCell(f.df2), numberCell(language, f.imanDavenportP, Kind::P)},
                         {}});
    t.notes.push_back(RichText::markup(words::kFriedmanNote.in(language)));
    // The two sentences are tried separately, so one may be missing while the other is given. Each
    // has its own subject, to tell them apart in the list.
    if (auto sentence = friedmanSentence(f)) {
        t.sentences.push_back({words::kFriedman.in(language), std::move(*sentence)});
    }
    if (auto sentence = imanDavenportSentence(f)) {
        t.sentences.push_back({words::kImanDavenport.in(language), std::move(*sentence)});
    }
    return t;
}

Table conoverTable(const Summary &s, Language language) {
    Table t;
    t.id = "friedman_pairwise";
    t.page = TablePage::OtherTests;
    t.title = words::kConoverTitle.in(language);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kPair.in(language), Kind::Label),
                 column(words::kT.in(language), Kind::Statistic, "t"),
                 column(words::kDf.in(language), Kind::Count, "df"),
                 column(words::kP.in(language), Kind::P, "p"),
                 column(words::kPHolm.in(language), Kind::P, "p_holm")};
    // As in pairwiseTable, the names are prepared before the loop over the pairs.
    const ConditionNames names(s, language);
    t.rows.reserve(s.friedmanPairwise.size());
    std::int64_t adjusted = 0;
    for (const ConoverComparison &c : s.friedmanPairwise) {
        const std::string pair = names.pair(c.a, c.b);
        // The order of a and b is also the direction of the comparison as it is written, so the
        // label must be built from the same two numbers in the same order.
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(language, c.t, Kind::Statistic), countCell(c.df),
                 numberCell(language, c.p, Kind::P), numberCell(language, c.pHolm, Kind::P)},
                {}});
        // Counts like pairwiseTable does: the row stays whether or not its p is defined, but only
        // a defined p was there to be adjusted.
        adjusted += c.p.defined() ? 1 : 0;
        if (auto sentence = conoverSentence(c)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    // The rank comparisons have their own wording of the note, shared with wilcoxonTable. The
    // reason is this list's own, so Conover's table can be absent while the other tables of pairs
    // are shown.
    notePairs(t, language, s.friedmanPairwiseReason, s.friedmanPairwise.size(), adjusted,
              words::kRankPairsAdjusted.in(language));
    return t;
}

Table wilcoxonTable(const Summary &s, Language language) {
    Table t;
    t.id = "wilcoxon_pairwise";
    t.page = TablePage::OtherTests;
    t.title = words::kWilcoxonTitle.in(language);
    t.json = JsonShape::ArrayOfRows;
    // V is a sum of ranks, whole or half: written as degrees of freedom are.
    t.columns = {column(words::kPair.in(language), Kind::Label),
                 column(words::kWilcoxonV.in(language), Kind::Df, "V"),
                 column(words::kP.in(language), Kind::P, "p"),
                 column(words::kPHolm.in(language), Kind::P, "p_holm"),
                 column(words::kRankBiserial.in(language), Kind::Proportion, "rank_biserial"),
                 column(words::kPMethod.in(language), Kind::Label)};
    const ConditionNames names(s, language);
    t.rows.reserve(s.wilcoxonPairwise.size());
    std::int64_t adjusted = 0;
    for (const WilcoxonComparison &c : s.wilcoxonPairwise) {
        const std::string pair = names.pair(c.a, c.b);
        // The last cell says how p was found, exactly or by the normal approximation. It is empty
        // when p is undefined: c.exact would then describe a p that does not exist.
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(language, c.V, Kind::Df),
                 numberCell(language, c.p, Kind::P), numberCell(language, c.pHolm, Kind::P),
                 numberCell(language, c.rankBiserial, Kind::Proportion),
                 labelCell(!c.p.defined() ? ""
                           : c.exact      ? words::kExact.in(language)
                                          : words::kNormalApproximation.in(language))},
                {}});
        adjusted += c.p.defined() ? 1 : 0;
        // The sentence is made from the same comparison as the row, but on its own terms: a pair
        // without a sentence still keeps its row.
        if (auto sentence = wilcoxonSentence(c)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    notePairs(t, language, s.wilcoxonPairwiseReason, s.wilcoxonPairwise.size(), adjusted,
              words::kRankPairsAdjusted.in(language));
    // notePairs has already put its note in the list, so the explanation of the test is inserted
    // at the front to be read first. It is skipped when the table is absent or has no pairs,
    // because then no numbers need explaining.
    if (!t.absent() && !s.wilcoxonPairwise.empty()) {
        t.notes.insert(t.notes.begin(), RichText::markup(words::kWilcoxonNote.in(language)));
    }
    return t;
}

Table multivariateTable(const Summary &s, Language language) {
    Table t;
    t.id = "multivariate";
    t.page = TablePage::OtherTests;
    t.title = words::kMultivariateTitle.in(language);
    t.json = JsonShape::OneRow;
    t.columns = {column(words::kHotellingT2.in(language), Kind::Statistic, "T2"),
                 column(words::kF.in(language), Kind::Statistic, "F"),
                 column(words::kDf1.in(language), Kind::Count, "df1"),
                 column(words::kDf2.in(language), Kind::Count, "df2"),
                 column(words::kP.in(language), Kind::P, "p"),
                 column(words::kPillai.in(language), Kind::Proportion, "pillai"),
                 column(words::kWilks.in(language), Kind::Proportion, "wilks")};
    // The reason is the one contrastsTable also uses, s.matrixReason. When it is set, both tables
    // are left out with the same words.
    if (!s.multivariate) {
        t.absentReason = s.matrixReason.in(language);
        return t;
    }
    const MultivariateTest &m = *s.multivariate;
    // Without a test (fewer subjects than conditions) its degrees of freedom say nothing.
    auto df = [&m, language](std::int32_t value) {
        return m.F.defined() ? countCell(value) : undefinedCell(language, m.F.reason);
    };
    t.rows.push_back(
        Row{{},
            {},
            {numberCell(language, m.T2, Kind::Statistic),
             numberCell(language, m.F, Kind::Statistic), df(m.df1), df(m.df2),
             numberCell(language, m.p, Kind::P), numberCell(language, m.pillai, Kind::Proportion),
             numberCell(language, m.wilks, Kind::Proportion)},
            {}});
    t.notes.push_back(RichText::markup(words::kMultivariateNote.in(language)));
    // Tried even when F is undefined: the row then shows its undefined cells, and the empty
    // optional simply leaves the list of sentences as it is.
    if (auto sentence = multivariateSentence(m)) {
        t.sentences.push_back({words::kMultivariate.in(language), std::move(*sentence)});
    }
    return t;
}

// ---- the mixed model: its tables sit inside the JSON member "mixed_model" ------------------

constexpr const char *kMixedJson = "mixed_model";

// The flag is kept as 1 or 0 in value and as a word in text, so the number stays the same in both
// languages while the word follows the language.
Cell flagCell(Language language, bool flag) {
    Cell c;
    c.value = flag ? 1 : 0;
    c.text = flag ? words::kYes.in(language) : words::kNo.in(language);
    return c;
}

// The common start of the four tables of the mixed model. They share the parent member and differ
// in id, title, shape and member, which is empty for the fit table alone. Columns, rows and notes
// are left to the caller.
Table mixedTable(const char *id, const char *title, JsonShape shape, const char *member) {
    Table t;
    t.id = id;
    t.title = title;
    t.json = shape;
    t.jsonParent = kMixedJson;
    t.jsonMember = member;
    return t;
}

Table mixedFitTable(const Summary &s, Language language) {
    // The optional is read without a test here and in the three builders that follow, because
    // summaryModel calls them only inside its own test of s.mixedModel.
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_model", words::kMixedFitTitle.in(language), JsonShape::Members, "");
    t.columns = {
        column(words::kMethod.in(language), Kind::Label, "method"),
        column(words::kObservedCells.in(language), Kind::Count, "observed_cells"),
        column(words::kSubjectsUsed.in(language), Kind::Count, "subjects_used"),
        column(words::kSubjectsWithoutData.in(language), Kind::Count, "subjects_without_data"),
        column(words::kSubjectVariance.in(language), Kind::Statistic, "subject_variance"),
        column(words::kResidualVariance.in(language), Kind::Statistic, "residual_variance"),
        column(words::kIcc.in(language), Kind::Proportion, "icc"),
        column(words::kLogLikelihood.in(language), Kind::Statistic, "log_likelihood"),
        column(words::kSingular.in(language), Kind::Flag, "singular")};
    // Nothing fitted, nothing singular: the flag is not defined either.
    const Cell singular =
        f.reason.empty() ? flagCell(language, f.singular) : undefinedCell(language, f.reason);
    // A model that could not be fitted does not make this table absent, unlike the other three:
    // the counts of cells and subjects are still shown beside the undefined estimates, and help to
    // see what the model was given.
    t.rows.push_back(Row{{},
                         {},
                         {labelCell(f.method), countCell(f.observedCells),
                          countCell(f.subjectsUsed), countCell(f.subjectsWithoutData),
                          numberCell(language, f.subjectVariance, Kind::Statistic),
                          numberCell(language, f.residualVariance, Kind::Statistic),
                          numberCell(language, f.icc, Kind::Proportion),
                          numberCell(language, f.logLikelihood, Kind::Statistic), singular},
                         {}});
    t.notes.push_back(RichText::markup(words::kMixedModelNote.in(language)));
    // Both conditions are needed. With a reason set, the flag's cell above is undefined, and a
    // note on a singular fit would contradict it.
    if (f.reason.empty() && f.singular) {
        t.notes.push_back(RichText::markup(words::kSingularFit.in(language)));
    }
    return t;
}

Table contrastsTable(const Summary &s, Language language) {
    Table t;
    t.id = "contrasts";
    t.page = TablePage::OtherTests;
    t.title = words::kContrastsTitle.in(language);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {
        column(words::kDegree.in(language), Kind::Count, "degree"),
        column(words::kEstimate.in(language), Kind::Statistic, "estimate"),
        column(words::kF.in(language), Kind::Statistic, "F"),
        column(words::kDf1.in(language), Kind::Count, "df1"),
        column(words::kDf2.in(language), Kind::Count, "df2"),
        column(words::kP.in(language), Kind::P, "p"),
        column(words::kPartialEtaSquared.in(language), Kind::Proportion, "partial_eta_squared")};
    // Asks for the reason and not whether the list is empty. An empty list without a reason is a
    // different case: the table is then shown without rows and says so in its note.
    if (!s.matrixReason.empty()) {
        t.absentReason = s.matrixReason.in(language);
        return t;
    }
    t.rows.reserve(s.contrasts.size());
    for (const PolynomialContrast &c : s.contrasts) {
        t.rows.push_back(
            Row{{},
                {},
                {countCell(c.degree), numberCell(language, c.estimate, Kind::Statistic),
                 numberCell(language, c.F, Kind::Statistic), countCell(c.df1), countCell(c.df2),
                 numberCell(language, c.p, Kind::P),
                 numberCell(language, c.partialEtaSquared, Kind::Proportion)},
                {}});
        // The subject is built from the degree, so the contrast of degree 2 gets the pattern with
        // 2 filled in. Each contrast has its own sentence, in the order of the rows.
        if (auto sentence = contrastSentence(c)) {
            t.sentences.push_back({fillIn(words::kDegreeName.in(language), {formatCount(c.degree)}),
                                   std::move(*sentence)});
        }
    }
    // Exactly one of the two notes is added: that there are no contrasts, or how to read those in
    // the table.
    t.notes.push_back(RichText::plainText(s.contrasts.empty()
                                              ? words::kNoContrasts.in(language)
                                              : words::kContrastsNote.in(language)));
    return t;
}

Table mixedTestTable(const Summary &s, Language language) {
    const MixedModel &f = *s.mixedModel;
    Table t =
        mixedTable("mixed_test", words::kMixedTestTitle.in(language), JsonShape::OneRow, "test");
    t.columns = {column(words::kMixedF.in(language), Kind::Statistic, "F"),
                 column(words::kDf1.in(language), Kind::Count, "df1"),
                 column(words::kDf2Satterthwaite.in(language), Kind::Df, "df2_satterthwaite"),
                 column(words::kPSatterthwaite.in(language), Kind::P, "p_satterthwaite"),
                 column(words::kFKenwardRoger.in(language), Kind::Statistic, "F_kenward_roger"),
                 column(words::kDf2KenwardRoger.in(language), Kind::Df, "df2_kenward_roger"),
                 column(words::kPKenwardRoger.in(language), Kind::P, "p_kenward_roger")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(language);
        return t;
    }
    const MixedFTest &test = f.test;
    // df1 is shown once because both choices of the denominator share it. F is given twice, since
    // the Kenward–Roger method also scales the statistic and can differ from Satterthwaite's in
    // more than df2 and p.
    t.rows.push_back(
        Row{{},
            {},
            {numberCell(language, test.satterthwaite.F, Kind::Statistic), countCell(test.df1),
             numberCell(language, test.satterthwaite.df2, Kind::Df),
             numberCell(language, test.satterthwaite.p, Kind::P),
             numberCell(language, test.kenwardRoger.F, Kind::Statistic),
             numberCell(language, test.kenwardRoger.df2, Kind::Df),
             numberCell(language, test.kenwardRoger.p, Kind::P)},
            {}});
    t.notes.push_back(RichText::markup(words::kMixedTestNote.in(language)));
    // The sentences come in the opposite order to the columns: Kenward–Roger first, then
    // Satterthwaite. The pairs hold addresses into the fit, so the tests are not copied; the
    // method's name is what tells the two sentences apart.
    for (const auto &[denominator, method] :
         {std::pair{&test.kenwardRoger, words::kKenwardRoger.in(language)},
          std::pair{&test.satterthwaite, words::kSatterthwaite.in(language)}}) {
        if (auto sentence = mixedTestSentence(*denominator, test.df1, method)) {
            t.sentences.push_back({words::kMixedConditions.in(language), std::move(*sentence)});
        }
    }
    return t;
}

Table mixedMeansTable(const Summary &s, Language language) {
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_means", words::kMarginalMeansTitle.in(language),
                         JsonShape::ArrayOfRows, "means");
    t.columns = {column(words::kCondition.in(language), Kind::Count, "condition"),
                 column(words::kLabel.in(language), Kind::Label, "label"),
                 column(words::kMean.in(language), Kind::Statistic, "mean"),
                 column(words::kSe.in(language), Kind::Statistic, "se"),
                 column(words::kDf.in(language), Kind::Df, "df"),
                 column(atLevel(words::kCi.in(language), s.ciLevel), Kind::Interval, "ci95")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(language);
        return t;
    }
    for (const MarginalMean &m : f.means) {
        // Conditions count from 1 and labels from 0. A condition of 0 would wrap round to a huge
        // index, so the single test against the size below catches it as well as one past the end;
        // both get an empty label.
        const auto j = static_cast<std::size_t>(m.condition - 1);
        t.rows.push_back(Row{
            {},
            {},
            {countCell(m.condition), labelCell(j < s.labels.size() ? utf8Label(s.labels[j]) : ""),
             numberCell(language, m.mean, Kind::Statistic),
             numberCell(language, m.se, Kind::Statistic), numberCell(language, m.df, Kind::Df),
             intervalCell(language, m.ciLow, m.ciHigh)},
            {}});
    }
    // Filled in as for the descriptives: the level, then the probability of the upper quantile. A
    // level of 0.90 gives (1 + 0.90) / 2 = 0.95.
    t.notes.push_back(
        RichText::markup(fillIn(words::kMarginalMeansNote.in(language),
                                {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
    return t;
}

Table mixedPairwiseTable(const Summary &s, Language language) {
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_pairwise", words::kMixedPairwiseTitle.in(language),
                         JsonShape::ArrayOfRows, "pairwise");
    t.columns = {column(words::kPair.in(language), Kind::Label),
                 column(words::kMeanDifference.in(language), Kind::Statistic, "difference"),
                 column(words::kSe.in(language), Kind::Statistic, "se"),
                 column(words::kT.in(language), Kind::Statistic, "t"),
                 column(words::kDf.in(language), Kind::Df, "df"),
                 column(words::kP.in(language), Kind::P, "p"),
                 column(words::kPHolm.in(language), Kind::P, "p_holm")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(language);
        return t;
    }
    // One name per condition of the model, made before the loop. The vector is as long as
    // f.conditions, which is the model's own count and the one its pairs refer to.
    std::vector<std::string> names;
    for (std::int32_t j = 1; j <= f.conditions; ++j) {
        names.push_back(conditionName(s, j));
    }
    std::int64_t adjusted = 0;
    t.rows.reserve(f.pairwise.size());
    for (const MeanDifference &d : f.pairwise) {
        // d.a and d.b index the names directly, so they must lie in 1..f.conditions; d.a = 1 reads
        // names[0].
        const std::string pair = names[static_cast<std::size_t>(d.a - 1)] +
                                 words::kPairSeparator.in(language) +
                                 names[static_cast<std::size_t>(d.b - 1)];
        t.rows.push_back(
            Row{{},
                {{"a", d.a}, {"b", d.b}},
                {labelCell(pair), numberCell(language, d.difference, Kind::Statistic),
                 numberCell(language, d.se, Kind::Statistic),
                 numberCell(language, d.t, Kind::Statistic), numberCell(language, d.df, Kind::Df),
                 numberCell(language, d.p, Kind::P), numberCell(language, d.pHolm, Kind::P)},
                {}});
        // As in the other tables of pairs, only a defined p counts as adjusted.
        adjusted += d.p.defined() ? 1 : 0;
        if (auto sentence = mixedPairSentence(d)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    // The model's reason was dealt with before the loop, so two cases are left here and not the
    // three of notePairs. With pairs present the note is written even when the count of adjusted
    // ones is 0.
    if (f.pairwise.empty()) {
        t.notes.push_back(RichText::plainText(words::kNoPairs.in(language)));
    } else {
        t.notes.push_back(RichText::markup(
            fillIn(words::kMixedPairsAdjusted.in(language), {formatCount(adjusted)})));
    }
    return t;
}

// The reasons of the table's undefined cells and absent rows, each once, in reading order.
void noteUndefined(Table &t, Language language) {
    std::vector<std::string> reasons;
    // Searches the whole list so far, which keeps the reasons in the order they were first met; a
    // sorted set would lose it. The lists are as short as the number of different reasons.
    auto add = [&reasons](const std::string &reason) {
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
            reasons.push_back(reason);
        }
    };
    for (const Row &row : t.rows) {
        // The row's own reason goes before those of its cells. In correctionsTable the two are the
        // same text, so the cells add nothing further.
        add(row.absentReason);
        for (const Cell &cell : row.cells) {
            add(cell.reason);
        }
    }
    // Without a reason the table gets no note at all, not an introduction with nothing after it.
    if (reasons.empty()) {
        return;
    }
    std::string note = words::kUndefinedBecause.in(language);
    for (std::size_t r = 0; r < reasons.size(); ++r) {
        // The separator goes in front of every reason except the first: reasons A and B give A,
        // separator, B, with nothing left over at the end.
        note += (r > 0 ? words::kListSeparator.in(language) : "") + reasons[r];
    }
    // Added as plain text, so that an asterisk or "_{" inside a reason is shown as it stands and
    // not taken for styling.
    t.notes.push_back(RichText::plainText(note));
}

} // namespace

// Looks for a label in s.labels by position, then in the descriptives by condition number. A label
// found either way goes to conditionNameOf together with j; without one the name is just the
// number.
std::string conditionName(const Summary &s, std::int32_t j) {
    const std::string *label = nullptr;
    // j is tested against 1 before it is cast, since 0 or a negative number must not become an
    // index. With 4 labels, condition 4 reads labels[3] and condition 5 goes on to the
    // descriptives.
    if (j >= 1 && static_cast<std::size_t>(j) <= s.labels.size()) {
        label = &s.labels[static_cast<std::size_t>(j - 1)];
    } else if (const auto found =
                   std::find_if(s.descriptives.begin(), s.descriptives.end(),
                                [j](const Descriptive &d) { return d.condition == j; });
               found != s.descriptives.end()) {
        label = &found->label;
    }
    return label ? conditionNameOf(*label, j) : formatCount(j);
}

// Gives the first table with this id, or nullptr. The pointer leads into the tables vector, so it
// must not be used after that vector has grown or been destroyed.
const Table *SummaryModel::find(std::string_view id) const {
    const auto found =
        std::find_if(tables.begin(), tables.end(), [id](const Table &t) { return t.id == id; });
    return found == tables.end() ? nullptr : &*found;
}

// Puts together the title, the opening lines and the tables. There are two ways through: a summary
// with a design takes its tables from designTables and returns early; without one, the mixed
// model's tables come first, if there is such a model, and then the fixed list of builders.
SummaryModel summaryModel(const Summary &s, Language language) {
    SummaryModel m;
    m.language = language;
    m.title = words::kDocumentTitle.in(language);
    m.subjects = s.subjects;
    m.conditions = s.conditions;
    m.excludedSubjects = s.excludedSubjects;
    m.ciLevel = s.ciLevel;
    m.lines.push_back(
        fillIn(words::kDesign.in(language), {formatCount(s.subjects), formatCount(s.conditions)}));
    // The line about excluded subjects appears only when there are some, so an analysis of
    // complete data does not mention them. anovaTable repeats the same words as a note under its
    // own table.
    if (s.excludedSubjects > 0) {
        m.lines.push_back(fillIn(words::kExcluded.in(language), {formatCount(s.excludedSubjects)}));
    }
    using Builder = Table (*)(const Summary &, Language);
    // Settled before anything else is built, because a design replaces the other tables and does
    // not add to them.
    if (s.design) {
        if (const auto &f = s.design->mixedModel) {
            m.lines.push_back(
                fillIn(words::kMixedDesign.in(language),
                       {formatCount(f->subjectsUsed), formatCount(f->observedCells)}));
            // Subjects without data get a line of their own only if there are some; the count is
            // the model's and differs from excludedSubjects, which belongs to the summary.
            if (f->subjectsWithoutData > 0) {
                m.lines.push_back(fillIn(words::kMixedWithoutData.in(language),
                                         {formatCount(f->subjectsWithoutData)}));
            }
            m.lines.push_back(
                fillIn(words::kCompleteSubjectsOnly.in(language), {formatCount(s.subjects)}));
        }
        // The reference is not const, because the table first receives its note and is then moved
        // into the model. The order matters: after the move t no longer holds the rows to search.
        for (Table &t : designTables(s, language)) {
            noteUndefined(t, language);
            m.tables.push_back(std::move(t));
        }
        // Ends here so that the builders below, which read the single-factor results, are not run
        // for a design.
        return m;
    }
    if (s.mixedModel) {
        const MixedModel &f = *s.mixedModel;
        m.lines.push_back(fillIn(words::kMixedDesign.in(language),
                                 {formatCount(f.subjectsUsed), formatCount(f.observedCells)}));
        if (f.subjectsWithoutData > 0) {
            m.lines.push_back(fillIn(words::kMixedWithoutData.in(language),
                                     {formatCount(f.subjectsWithoutData)}));
        }
        // The number is s.subjects, the one from the opening line, and not the model's
        // subjectsUsed. It tells the reader that the tables after the mixed model may rest on
        // fewer subjects.
        m.lines.push_back(
            fillIn(words::kCompleteSubjectsOnly.in(language), {formatCount(s.subjects)}));
        // These four go in ahead of the list below and are not touched by completeSubjectsReason:
        // a mixed model can use subjects with missing cells, so it may have results where the
        // others have none.
        for (const Builder build :
             {mixedFitTable, mixedTestTable, mixedMeansTable, mixedPairwiseTable}) {
            Table t = build(s, language);
            noteUndefined(t, language);
            m.tables.push_back(std::move(t));
        }
    }
    // The tables in the order every output shows them; a new table is one more builder here.
    std::vector<Builder> builders{anovaTable,        sphericityTable,   correctionsTable,
                                  effectSizesTable,  descriptivesTable, pairwiseTable,
                                  friedmanTable,     conoverTable,      wilcoxonTable,
                                  multivariateTable, contrastsTable};
    // The offset relies on the effect sizes being the fourth entry of the list above. Adding or
    // moving a builder among the first four means changing it.
    if (s.bayesFactor) {
        builders.insert(builders.begin() + 4, bayesFactorTable); // after the effect sizes
    }
    for (const Builder build : builders) {
        // The builder runs even if its results will be thrown away below, because its id, title,
        // columns and JSON shape are still wanted for a table shown as absent.
        Table t = build(s, language);
        if (!s.completeSubjectsReason.empty()) {
            // nothing to compute them from: each says why in its place
            t.rows.clear();
            // Notes and sentences go together with the rows: they explain or quote numbers that
            // are no longer there. Setting the reason last also replaces one the builder may have
            // given itself.
            t.notes.clear();
            t.sentences.clear();
            t.absentReason = s.completeSubjectsReason.in(language);
        }
        // Runs after the clearing above: a table emptied there has no cells left to search, so it
        // shows its absentReason alone. For the rest this makes the reasons the last note, after
        // those of the builder.
        noteUndefined(t, language);
        m.tables.push_back(std::move(t));
    }
    return m;
}

namespace table_cells {

// Gives builders elsewhere the helpers of the unnamed namespace, so that their cells follow the
// same rules. The rmanova:: in front is needed: a plain column would find this very function and
// call itself without end. atLevel below needs it for the same reason.
Column column(std::string_view header, ColumnKind kind, std::string key) {
    return rmanova::column(header, kind, std::move(key));
}
std::string atLevel(const char *pattern, long double level) {
    return rmanova::atLevel(pattern, level);
}
Cell label(std::string text) { return labelCell(std::move(text)); }
Cell count(std::int64_t n) { return countCell(n); }
// Two overloads, as with numberCell: this one takes a Value that can carry its reason, the other a
// bare number that is first checked for being finite.
Cell number(Language language, const Value &v, ColumnKind kind) {
    return numberCell(language, v, kind);
}
Cell number(Language language, long double v, ColumnKind kind) {
    return numberCell(language, v, kind);
}
// The kind has to reach intervalCell, whose default would write the ends of a proportion's
// interval as statistics.
Cell interval(Language language, const Value &low, const Value &high, ColumnKind kind) {
    return intervalCell(language, low, high, kind);
}
Cell undefined(Language language, const Message &reason) { return undefinedCell(language, reason); }
Cell flag(Language language, bool flag) { return flagCell(language, flag); }

} // namespace table_cells

} // namespace rmanova
