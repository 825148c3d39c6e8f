// Building the tables of the summary model. Each table has one builder below; summaryModel
// runs them in order and adds the reasons of the table's undefined cells as its last note.
#include "statistics/summary_model.h"

#include "statistics/checked_value.h"
#include "statistics/mixed_model.h"
#include "statistics/number_format.h"
#include "statistics/results_sentences.h"
#include "statistics/vocabulary.h"
#include "text/shift_jis.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace rmanova {
namespace {

using Kind = ColumnKind;

// The header goes through RichText::markup, so '*' and "_{" in a heading word are styling and
// never reach the reader as characters.
Column column(const char *header, Kind kind, std::string key = {}) {
    return Column{RichText::markup(header), kind, std::move(key)};
}

// Only the text is set. The value stays empty, which tells a cell of words from a cell that holds
// a number, and with no reason noteUndefined passes over it.
Cell labelCell(std::string text) {
    Cell c;
    c.text = std::move(text);
    return c;
}

// The number is kept beside its formatted text, so a reader of the cell need not parse the text
// back.
Cell countCell(std::int64_t n) {
    Cell c;
    c.value = static_cast<long double>(n);
    c.text = formatCount(n);
    return c;
}

// The column's kind alone picks the format, so a number must be given the kind of the column it
// sits in. Kinds without a case of their own fall to the statistic format.
std::string shown(long double v, Kind kind) {
    switch (kind) {
    case Kind::Proportion:
        return formatProportion(v);
    case Kind::P:
        return formatP(v);
    case Kind::Df:
        return formatDf(v);
    case Kind::Count:
        // The cast drops any fraction, so a number that can be fractional, such as corrected
        // degrees of freedom, belongs under Df and not Count.
        return formatCount(static_cast<std::int64_t>(v));
    default:
        return formatStatistic(v);
    }
}

// A defined value keeps its full precision in the cell while the text holds the formatted form. An
// undefined one leaves the value empty, shows the fixed word and carries its reason, which
// noteUndefined later gathers into the table's note.
Cell numberCell(const Value &v, Kind kind) {
    Cell c;
    if (v.defined()) {
        c.value = v.value;
        c.text = shown(*v.value, kind);
    } else {
        c.text = words::kUndefined;
        c.reason = v.reason;
    }
    return c;
}

// A number the analysis holds without a reason (a sum of squares, an epsilon): finite by
// construction, checked all the same.
Cell numberCell(long double v, Kind kind) { return numberCell(finiteValue(v), kind); }

// Two values share one cell: the lower end in value, the upper in upper. Each end is formatted on
// its own, so an interval with one undefined end still shows the other.
Cell intervalCell(const Value &low, const Value &high) {
    Cell c;
    c.value = low.value;
    c.upper = high.value;
    // One cell has room for one reason, and the lower end's comes first. When both ends are
    // defined this takes the upper end's reason, which is empty, so nothing is noted.
    c.reason = !low.defined() ? low.reason : high.reason;
    auto end = [](const Value &v) {
        return v.defined() ? formatStatistic(*v.value) : std::string(words::kUndefined);
    };
    c.text = "[" + end(low) + ", " + end(high) + "]";
    return c;
}

// The empty kind is never read: numberCell looks at the kind only for a defined value.
Cell undefinedCell(const std::string &reason) { return numberCell(Value::undefined(reason), {}); }

// Labels stay in Shift-JIS throughout the Summary and become UTF-8 here, as they enter the model.
// Converting one twice would garble it.
std::string utf8Label(const std::string &shiftJis) { return shiftJisToUtf8(shiftJis); }

// A condition as a pair names it: its label, or its number when the label is blank.
std::string conditionName(const Summary &s, std::int32_t j) {
    // A pointer avoids copying the label. The Summary's own labels come first because they are
    // there even when no subject is complete and the descriptives are empty; the descriptives
    // serve a Summary that was given no labels.
    const std::string *label = nullptr;
    if (j >= 1 && static_cast<std::size_t>(j) <= s.labels.size()) {
        label = &s.labels[static_cast<std::size_t>(j - 1)];
    } else if (const auto found =
                   std::find_if(s.descriptives.begin(), s.descriptives.end(),
                                [j](const Descriptive &d) { return d.condition == j; });
               found != s.descriptives.end()) {
        label = &found->label;
    }
    // An empty label and one of ASCII spaces only both give npos here. The test can run on the
    // Shift-JIS bytes, since the second byte of a two-byte character is never 0x20.
    if (label && label->find_first_not_of(' ') != std::string::npos) {
        return utf8Label(*label);
    }
    // The number keeps a pair readable: with condition 2 unlabelled, its pairs name it "2" and not
    // with an empty string.
    return formatCount(j);
}

// F and p belong to the conditions row alone. The other two rows hold empty cells in those
// columns, with neither text nor reason, so they are not reported as undefined.
Table anovaTable(const Summary &s) {
    Table t;
    t.id = "anova";
    t.title = words::kAnovaTitle;
    t.json = JsonShape::ObjectOfRows;
    t.columns = {column(words::kSource, Kind::Label),
                 column(words::kSumOfSquares, Kind::Statistic, "ss"),
                 column(words::kDf, Kind::Count, "df"),
                 column(words::kMeanSquare, Kind::Statistic, "ms"),
                 column(words::kF, Kind::Statistic, "F"),
                 column(words::kP, Kind::P, "p")};
    const AnovaTable &a = s.anova;
    // Six cells in the order of the columns above; a column added or moved there must be added or
    // moved here too.
    auto row = [](const char *key, const char *label, const AnovaRow &r) {
        return Row{key,
                   {},
                   {labelCell(label), numberCell(r.ss, Kind::Statistic), countCell(r.df),
                    numberCell(r.ms, Kind::Statistic), Cell{}, Cell{}},
                   {}};
    };
    t.rows = {row("subjects", words::kSubjects, a.subjects),
              row("conditions", words::kConditions, a.conditions),
              row("residual", words::kResidual, a.residual)};
    // Row 1 is the conditions row, and cells 4 and 5 are the F and p columns. These indices depend
    // on the order of both lists above.
    t.rows[1].cells[4] = numberCell(a.F, Kind::Statistic);
    t.rows[1].cells[5] = numberCell(a.p, Kind::P);
    if (s.excludedSubjects > 0) {
        t.notes.push_back(
            RichText::plainText(fillIn(words::kExcluded, {formatCount(s.excludedSubjects)})));
    }
    // The sentence is optional: when anovaSentence gives none, the table simply goes without.
    if (auto sentence = anovaSentence(a, s.partialEtaSquared)) {
        t.sentences.push_back({words::kConditions, std::move(*sentence)});
    }
    return t;
}

Table sphericityTable(const Summary &s) {
    Table t;
    t.id = "sphericity";
    t.title = words::kSphericityTitle;
    t.json = JsonShape::OneRow;
    t.columns = {column(words::kMauchlyW, Kind::Statistic, "W"),
                 column(words::kChiSquared, Kind::Statistic, "chi2"),
                 column(words::kDf, Kind::Count, "df"), column(words::kP, Kind::P, "p")};
    // An absent test leaves the columns but no row, with the reason on the table itself.
    // noteUndefined reads only rows and cells, so the reason is not repeated as a note.
    if (!s.sphericity) {
        t.absentReason = s.sphericityReason;
        return t;
    }
    const Sphericity &m = *s.sphericity;
    t.rows.push_back(Row{{},
                         {},
                         {numberCell(m.W, Kind::Statistic), numberCell(m.chi2, Kind::Statistic),
                          countCell(m.df), numberCell(m.p, Kind::P)},
                         {}});
    return t;
}

// Both rows are present whether or not their correction exists, so the table keeps its shape and
// an absent correction explains itself in its own row.
Table correctionsTable(const Summary &s) {
    Table t;
    t.id = "corrections";
    t.title = words::kCorrectionsTitle;
    t.json = JsonShape::ObjectOfRows;
    t.columns = {column(words::kCorrection, Kind::Label),
                 column(words::kEpsilon, Kind::Proportion, "epsilon"),
                 column(words::kDf1, Kind::Df, "df1"), column(words::kDf2, Kind::Df, "df2"),
                 column(words::kP, Kind::P, "p")};
    // The tuples hold pointers to the optionals, so the Corrections are not copied: *correction is
    // the optional and **correction the Correction inside it.
    for (const auto &[key, name, correction] :
         {std::tuple{"greenhouse_geisser", words::kGreenhouseGeisser, &s.greenhouseGeisser},
          std::tuple{"huynh_feldt", words::kHuynhFeldt, &s.huynhFeldt}}) {
        Row row{key, {}, {labelCell(name)}, {}};
        if (*correction) {
            const Correction &c = **correction;
            row.cells.push_back(numberCell(c.epsilon, Kind::Proportion));
            row.cells.push_back(numberCell(c.df1, Kind::Df));
            row.cells.push_back(numberCell(c.df2, Kind::Df));
            row.cells.push_back(numberCell(c.p, Kind::P));
            // The uncorrected F is passed because a correction scales only the degrees of freedom.
            // With epsilon 0.5, k = 3 and n = 11, df 2 and 20 become 1 and 10 while F stays as it
            // is.
            if (auto sentence = correctedSentence(s.anova.F, c, name)) {
                t.sentences.push_back({words::kConditions, std::move(*sentence)});
            }
        } else {
            row.absentReason = s.correctionReason;
            // The label cell is already there, so resize adds the other four of the five columns,
            // each undefined with the same reason. With both rows absent the reason occurs ten
            // times, counting the rows' own, and noteUndefined writes it once.
            row.cells.resize(t.columns.size(), undefinedCell(s.correctionReason));
        }
        t.rows.push_back(std::move(row));
    }
    // The note on the cap concerns a Huynh-Feldt value, so it is left out when there is none.
    if (s.huynhFeldt) {
        t.notes.push_back(RichText::markup(words::kHuynhFeldtCapped));
    }
    return t;
}

Table effectSizesTable(const Summary &s) {
    Table t;
    t.id = "effect_sizes";
    t.title = words::kEffectSizesTitle;
    t.json = JsonShape::ValuePerRow;
    t.columns = {column(words::kEffectSize, Kind::Label),
                 column(words::kValue, Kind::Proportion, "value")};
    // Partial eta squared leaves the subjects' sum of squares out of the denominator and the
    // generalized one keeps it in. With conditions 6, residual 2 and subjects 4 they are 6 / 8 =
    // 0.75 and 6 / 12 = 0.5.
    t.rows = {Row{"partial_eta_squared",
                  {},
                  {labelCell(words::kPartialEtaSquared),
                   numberCell(s.partialEtaSquared, Kind::Proportion)},
                  {}},
              Row{"generalized_eta_squared",
                  {},
                  {labelCell(words::kGeneralizedEtaSquared),
                   numberCell(s.generalizedEtaSquared, Kind::Proportion)},
                  {}}};
    return t;
}

Table descriptivesTable(const Summary &s) {
    Table t;
    t.id = "descriptives";
    t.title = words::kDescriptivesTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kCondition, Kind::Count, "condition"),
                 column(words::kLabel, Kind::Label, "label"),
                 column(words::kN, Kind::Count, "n"),
                 column(words::kMean, Kind::Statistic, "mean"),
                 column(words::kSd, Kind::Statistic, "sd"),
                 column(words::kSe, Kind::Statistic, "se"),
                 column(words::kCi95, Kind::Interval, "ci95")};
    t.rows.reserve(s.descriptives.size());
    for (const Descriptive &d : s.descriptives) {
        // The label is shown as given, even when blank, since the condition's number has a column
        // of its own. Pairs, which have only a name, use conditionName instead.
        t.rows.push_back(
            Row{{},
                {},
                {countCell(d.condition), labelCell(utf8Label(d.label)), countCell(d.n),
                 numberCell(d.mean, Kind::Statistic), numberCell(d.sd, Kind::Statistic),
                 numberCell(d.se, Kind::Statistic), intervalCell(d.ciLow, d.ciHigh)},
                {}});
    }
    t.notes.push_back(RichText::markup(words::kDescriptivesCi));
    return t;
}

Table pairwiseTable(const Summary &s) {
    Table t;
    t.id = "pairwise";
    t.title = words::kPairwiseTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kPair, Kind::Label),
                 column(words::kMeanDifference, Kind::Statistic, "mean_difference"),
                 column(words::kSe, Kind::Statistic, "se"),
                 column(words::kT, Kind::Statistic, "t"),
                 column(words::kDf, Kind::Count, "df"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kPHolm, Kind::P, "p_holm"),
                 column(words::kPBonferroni, Kind::P, "p_bonferroni"),
                 column(words::kCi95, Kind::Interval, "ci95"),
                 column(words::kDz, Kind::Statistic, "cohens_dz")};
    // Names once per condition, not twice per pair.
    std::vector<std::string> names;
    // A negative count cast to size_t would become huge and make reserve throw, hence the floor at
    // 0.
    names.reserve(static_cast<std::size_t>(std::max(s.conditions, 0)));
    // At 100 conditions there are 4950 pairs, so this makes 100 names where naming inside the loop
    // over pairs would make 9900.
    for (std::int32_t j = 1; j <= s.conditions; ++j) {
        names.push_back(conditionName(s, j));
    }
    // A condition number outside 1 .. k falls back to the number itself, so it never indexes past
    // the names.
    auto name = [&](std::int32_t j) {
        return j >= 1 && j <= s.conditions ? names[static_cast<std::size_t>(j - 1)]
                                           : formatCount(j);
    };
    t.rows.reserve(s.pairwise.size());
    // Counts the pairs that have a p, since a pair without one has nothing to adjust. The note
    // below reports this count and not the number of rows.
    std::int64_t adjusted = 0;
    for (const PairwiseComparison &c : s.pairwise) {
        const std::string pair = name(c.a) + words::kPairSeparator + name(c.b);
        // The condition numbers travel with the row beside its name, because two conditions may
        // have the same label and the text alone would not tell the pairs apart.
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(c.meanDifference, Kind::Statistic),
                 numberCell(c.se, Kind::Statistic), numberCell(c.t, Kind::Statistic),
                 countCell(c.df), numberCell(c.p, Kind::P), numberCell(c.pHolm, Kind::P),
                 numberCell(c.pBonferroni, Kind::P), intervalCell(c.ciLow, c.ciHigh),
                 numberCell(c.cohensDz, Kind::Statistic)},
                {}});
        adjusted += c.p.defined() ? 1 : 0;
        if (auto sentence = pairSentence(c)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    // The reason is tested first because the list is empty in that case too, and "no pairs" would
    // then be the wrong explanation. An empty list without a reason means there was nothing to
    // compare, as with one condition.
    if (!s.pairwiseReason.empty()) {
        t.absentReason = s.pairwiseReason; // too many conditions: left out
    } else if (s.pairwise.empty()) {
        t.notes.push_back(RichText::plainText(words::kNoPairs));
    } else if (adjusted > 0) {
        t.notes.push_back(RichText::markup(fillIn(words::kPairsAdjusted, {formatCount(adjusted)})));
    }
    return t;
}

// ---- the mixed model: its tables sit inside the JSON member "mixed_model" ------------------

constexpr const char *kMixedJson = "mixed_model";

// A flag is held as 1 or 0 beside its word, so it fits the same numeric field as the other cells.
Cell flagCell(bool flag) {
    Cell c;
    c.value = flag ? 1 : 0;
    c.text = flag ? words::kYes : words::kNo;
    return c;
}

// The common start of the mixed model's four tables: all name the same JSON parent, and the member
// tells them apart under it.
Table mixedTable(const char *id, const char *title, JsonShape shape, const char *member) {
    Table t;
    t.id = id;
    t.title = title;
    t.json = shape;
    t.jsonParent = kMixedJson;
    t.jsonMember = member;
    return t;
}

// Needs s.mixedModel to be set, as do the three builders after it; summaryModel calls them only
// after checking the pointer.
Table mixedFitTable(const Summary &s) {
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_model", words::kMixedFitTitle, JsonShape::Members, "");
    t.columns = {column(words::kMethod, Kind::Label, "method"),
                 column(words::kObservedCells, Kind::Count, "observed_cells"),
                 column(words::kSubjectsUsed, Kind::Count, "subjects_used"),
                 column(words::kSubjectsWithoutData, Kind::Count, "subjects_without_data"),
                 column(words::kSubjectVariance, Kind::Statistic, "subject_variance"),
                 column(words::kResidualVariance, Kind::Statistic, "residual_variance"),
                 column(words::kIcc, Kind::Proportion, "icc"),
                 column(words::kLogLikelihood, Kind::Statistic, "log_likelihood"),
                 column(words::kSingular, Kind::Flag, "singular")};
    // Nothing fitted, nothing singular: the flag is not defined either.
    const Cell singular = f.reason.empty() ? flagCell(f.singular) : undefinedCell(f.reason);
    // The row is built even when nothing could be fitted: the counts of cells and subjects still
    // hold then. The other three mixed tables give the model's reason in place of their rows.
    t.rows.push_back(
        Row{{},
            {},
            {labelCell(f.method), countCell(f.observedCells), countCell(f.subjectsUsed),
             countCell(f.subjectsWithoutData), numberCell(f.subjectVariance, Kind::Statistic),
             numberCell(f.residualVariance, Kind::Statistic), numberCell(f.icc, Kind::Proportion),
             numberCell(f.logLikelihood, Kind::Statistic), singular},
            {}});
    t.notes.push_back(RichText::markup(words::kMixedModelNote));
    // The singular flag means something only for a fitted model, so the reason is checked before
    // it.
    if (f.reason.empty() && f.singular) {
        t.notes.push_back(RichText::markup(words::kSingularFit));
    }
    return t;
}

// One row holds the same test with two kinds of denominator degrees of freedom. The numerator's
// df1 is common to both and appears once.
Table mixedTestTable(const Summary &s) {
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_test", words::kMixedTestTitle, JsonShape::OneRow, "test");
    t.columns = {column(words::kMixedF, Kind::Statistic, "F"),
                 column(words::kDf1, Kind::Count, "df1"),
                 column(words::kDf2Satterthwaite, Kind::Df, "df2_satterthwaite"),
                 column(words::kPSatterthwaite, Kind::P, "p_satterthwaite"),
                 column(words::kFKenwardRoger, Kind::Statistic, "F_kenward_roger"),
                 column(words::kDf2KenwardRoger, Kind::Df, "df2_kenward_roger"),
                 column(words::kPKenwardRoger, Kind::P, "p_kenward_roger")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason;
        return t;
    }
    const MixedFTest &test = f.test;
    t.rows.push_back(Row{
        {},
        {},
        {numberCell(test.satterthwaite.F, Kind::Statistic), countCell(test.df1),
         numberCell(test.satterthwaite.df2, Kind::Df), numberCell(test.satterthwaite.p, Kind::P),
         numberCell(test.kenwardRoger.F, Kind::Statistic),
         numberCell(test.kenwardRoger.df2, Kind::Df), numberCell(test.kenwardRoger.p, Kind::P)},
        {}});
    t.notes.push_back(RichText::markup(words::kMixedTestNote));
    // The sentences come in the order Kenward-Roger, then Satterthwaite, the reverse of the
    // columns. Either may be missing without affecting the other.
    for (const auto &[denominator, method] :
         {std::pair{&test.kenwardRoger, words::kKenwardRoger},
          std::pair{&test.satterthwaite, words::kSatterthwaite}}) {
        if (auto sentence = mixedTestSentence(*denominator, test.df1, method)) {
            t.sentences.push_back({words::kMixedConditions, std::move(*sentence)});
        }
    }
    return t;
}

Table mixedMeansTable(const Summary &s) {
    const MixedModel &f = *s.mixedModel;
    Table t =
        mixedTable("mixed_means", words::kMarginalMeansTitle, JsonShape::ArrayOfRows, "means");
    t.columns = {column(words::kCondition, Kind::Count, "condition"),
                 column(words::kLabel, Kind::Label, "label"),
                 column(words::kMean, Kind::Statistic, "mean"),
                 column(words::kSe, Kind::Statistic, "se"),
                 column(words::kDf, Kind::Df, "df"),
                 column(words::kCi95, Kind::Interval, "ci95")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason;
        return t;
    }
    for (const MarginalMean &m : f.means) {
        // Conditions count from 1. A condition of 0 would wrap to the largest size_t and fail the
        // range check below, giving an empty label, as happens when no labels were given.
        const auto j = static_cast<std::size_t>(m.condition - 1);
        t.rows.push_back(Row{
            {},
            {},
            {countCell(m.condition), labelCell(j < s.labels.size() ? utf8Label(s.labels[j]) : ""),
             numberCell(m.mean, Kind::Statistic), numberCell(m.se, Kind::Statistic),
             numberCell(m.df, Kind::Df), intervalCell(m.ciLow, m.ciHigh)},
            {}});
    }
    t.notes.push_back(RichText::markup(words::kMarginalMeansNote));
    return t;
}

Table mixedPairwiseTable(const Summary &s) {
    const MixedModel &f = *s.mixedModel;
    Table t = mixedTable("mixed_pairwise", words::kMixedPairwiseTitle, JsonShape::ArrayOfRows,
                         "pairwise");
    t.columns = {column(words::kPair, Kind::Label),
                 column(words::kMeanDifference, Kind::Statistic, "difference"),
                 column(words::kSe, Kind::Statistic, "se"),
                 column(words::kT, Kind::Statistic, "t"),
                 column(words::kDf, Kind::Df, "df"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kPHolm, Kind::P, "p_holm")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason;
        return t;
    }
    // Sized by the model's own count of conditions. The pairs below index this list unchecked, so
    // their a and b must lie in 1 .. f.conditions.
    std::vector<std::string> names;
    for (std::int32_t j = 1; j <= f.conditions; ++j) {
        names.push_back(conditionName(s, j));
    }
    std::int64_t adjusted = 0;
    t.rows.reserve(f.pairwise.size());
    for (const MeanDifference &d : f.pairwise) {
        const std::string pair = names[static_cast<std::size_t>(d.a - 1)] + words::kPairSeparator +
                                 names[static_cast<std::size_t>(d.b - 1)];
        t.rows.push_back(Row{{},
                             {{"a", d.a}, {"b", d.b}},
                             {labelCell(pair), numberCell(d.difference, Kind::Statistic),
                              numberCell(d.se, Kind::Statistic), numberCell(d.t, Kind::Statistic),
                              numberCell(d.df, Kind::Df), numberCell(d.p, Kind::P),
                              numberCell(d.pHolm, Kind::P)},
                             {}});
        adjusted += d.p.defined() ? 1 : 0;
        if (auto sentence = mixedPairSentence(d)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    if (f.pairwise.empty()) {
        t.notes.push_back(RichText::plainText(words::kNoPairs));
    } else {
        t.notes.push_back(
            RichText::markup(fillIn(words::kMixedPairsAdjusted, {formatCount(adjusted)})));
    }
    return t;
}

// The reasons of the table's undefined cells and absent rows, each once, in reading order.
void noteUndefined(Table &t) {
    // Holds only distinct reasons, so the linear search runs over a short list even when thousands
    // of cells share one reason.
    std::vector<std::string> reasons;
    auto add = [&reasons](const std::string &reason) {
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
            reasons.push_back(reason);
        }
    };
    for (const Row &row : t.rows) {
        // A row's own reason goes before those of its cells, which keeps the note in the order the
        // table is read.
        add(row.absentReason);
        for (const Cell &cell : row.cells) {
            add(cell.reason);
        }
    }
    if (reasons.empty()) {
        return;
    }
    std::string note = words::kUndefinedBecause;
    for (std::size_t r = 0; r < reasons.size(); ++r) {
        // The separator goes before each reason but the first: reasons A and B give the opening
        // words, A, the separator, B.
        note += (r > 0 ? words::kListSeparator : "") + reasons[r];
    }
    // Plain text, because a reason is not written as markup: a '*' in it must stay a '*' and not
    // switch to italics.
    t.notes.push_back(RichText::plainText(note));
}

} // namespace

// Joins the text of the spans and drops their styles, so a subscript runs on from the word before
// it.
std::string RichText::plain() const {
    std::string s;
    for (const Span &span : spans) {
        s += span.text;
    }
    return s;
}

// Keeps two rules for the spans: none is empty, and no two neighbours have the same style. Plain
// "a" then plain "b" is therefore one span "ab". Code that pushes to spans directly would bypass
// both.
RichText &RichText::append(std::string_view text, Span::Style style) {
    if (text.empty()) {
        return *this;
    }
    if (!spans.empty() && spans.back().style == style) {
        spans.back().text += text;
    } else {
        spans.push_back(Span{std::string(text), style});
    }
    return *this;
}

// Goes span by span through the other append, so the last span here and the first of the other
// merge when their styles agree.
RichText &RichText::append(const RichText &other) {
    for (const Span &span : other.spans) {
        append(span.text, span.style);
    }
    return *this;
}

// Reads '*' as a switch for italics and "_{...}" as a subscript. "*p*_{adj} < 1" gives italic "p",
// subscript "adj" and plain " < 1". start marks the first character not yet copied, and italic
// holds the style it will get.
RichText RichText::markup(std::string_view text) {
    RichText r;
    bool italic = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            r.append(text.substr(start, i - start),
                     italic ? Span::Style::Italic : Span::Style::Plain);
            italic = !italic;
            start = i + 1;
        } else if (text.substr(i).starts_with("_{")) {
            // Text waiting before the subscript is written out first, in the style in force. The
            // italic state is left alone, so italics continue after the closing brace.
            r.append(text.substr(start, i - start),
                     italic ? Span::Style::Italic : Span::Style::Plain);
            // Jumping straight to the brace means a '*' inside a subscript is an ordinary
            // character. Without a closing brace the subscript runs to the end of the text.
            const std::size_t close = text.find('}', i + 2);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            r.append(text.substr(i + 2, end - i - 2), Span::Style::Subscript);
            // The loop's ++i then steps over the brace. For an unclosed subscript start becomes
            // size + 1, which the check after the loop catches; substr would throw from there.
            i = end;
            start = end + 1;
        }
    }
    if (start < text.size()) {
        r.append(text.substr(start), italic ? Span::Style::Italic : Span::Style::Plain);
    }
    return r;
}

// For text that must appear exactly as it is, such as reasons; markup is for the fixed phrases
// written with its signs.
RichText RichText::plainText(std::string_view text) {
    RichText r;
    r.append(text);
    return r;
}

// The pointer leads into tables, so it holds only while the model lives and the vector is not
// changed. An unknown id gives null.
const Table *SummaryModel::find(std::string_view id) const {
    const auto found =
        std::find_if(tables.begin(), tables.end(), [id](const Table &t) { return t.id == id; });
    return found == tables.end() ? nullptr : &*found;
}

// Replaces %1 to %9 by the arguments, counted from 1: "%2 of %1" with "5" and "3" gives "3 of 5".
// Only one digit is read, so "%10" is the first argument followed by "0".
std::string fillIn(std::string_view pattern, const std::vector<std::string> &arguments) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto a = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A placeholder without an argument is copied as it stands. An inserted argument is
            // not scanned again, so a '%' in it is harmless.
            if (a < arguments.size()) {
                out += arguments[a];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Writes the opening lines, then the mixed model's tables if there is a model, then the tables of
// the ordinary analysis. The order of m.tables is the order of these two loops.
SummaryModel summaryModel(const Summary &s) {
    SummaryModel m;
    m.title = words::kDocumentTitle;
    m.subjects = s.subjects;
    m.conditions = s.conditions;
    m.excludedSubjects = s.excludedSubjects;
    m.lines.push_back(fillIn(words::kDesign, {formatCount(s.subjects), formatCount(s.conditions)}));
    if (s.excludedSubjects > 0) {
        m.lines.push_back(fillIn(words::kExcluded, {formatCount(s.excludedSubjects)}));
    }
    using Builder = Table (*)(const Summary &);
    if (s.mixedModel) {
        const MixedModel &f = *s.mixedModel;
        m.lines.push_back(fillIn(words::kMixedDesign,
                                 {formatCount(f.subjectsUsed), formatCount(f.observedCells)}));
        if (f.subjectsWithoutData > 0) {
            m.lines.push_back(
                fillIn(words::kMixedWithoutData, {formatCount(f.subjectsWithoutData)}));
        }
        // With a mixed model s.subjects counts only the subjects without an empty cell. Of 10
        // subjects with 3 incomplete, the ordinary tables rest on 7, and excludedSubjects is 3.
        m.lines.push_back(fillIn(words::kCompleteSubjectsOnly, {formatCount(s.subjects)}));
        for (const Builder build :
             {mixedFitTable, mixedTestTable, mixedMeansTable, mixedPairwiseTable}) {
            Table t = build(s);
            // Runs after the builder has added its own notes, so that the reasons come last, and
            // before the table is moved away.
            noteUndefined(t);
            m.tables.push_back(std::move(t));
        }
    }
    // The tables in the order every output shows them; a new table is one more builder here.
    for (const Builder build : {anovaTable, sphericityTable, correctionsTable, effectSizesTable,
                                descriptivesTable, pairwiseTable}) {
        // The builder runs even when no subject is complete, because the table still needs its id,
        // title and columns; only its contents are then replaced.
        Table t = build(s);
        if (!s.completeSubjectsReason.empty()) {
            // nothing to compute them from: each says why in its place
            t.rows.clear();
            t.notes.clear();
            t.sentences.clear();
            // Set before noteUndefined runs: with the rows gone it finds no reasons, so the table
            // gives this one explanation and not a list of undefined cells as well.
            t.absentReason = s.completeSubjectsReason;
        }
        noteUndefined(t);
        m.tables.push_back(std::move(t));
    }
    return m;
}

} // namespace rmanova
