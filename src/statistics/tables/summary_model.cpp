// Building the tables of the summary model. Each table has one builder below; summaryModel
// runs them in order and adds the reasons of the table's undefined cells as its last note.
#include "statistics/tables/summary_model.h"

#include "analysis/data_matrix.h"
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

Column column(std::string_view header, Kind kind, std::string key = {}) {
    return Column{RichText::markup(header), kind, std::move(key)};
}

// "95% 信頼区間", or another header with the level as a percentage in place of %1.
std::string atLevel(const char *pattern, long double level) {
    return fillIn(pattern, {formatPercent(level)});
}

Cell labelCell(std::string text) {
    Cell c;
    c.text = std::move(text);
    return c;
}

Cell countCell(std::int64_t n) {
    Cell c;
    c.value = static_cast<long double>(n);
    c.text = formatCount(n);
    return c;
}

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

// "[low, high]", each end by the rule of `kind` (a statistic, or a proportion for eta
// squared's interval).
Cell intervalCell(const Value &low, const Value &high, Kind kind = Kind::Statistic) {
    Cell c;
    c.value = low.value;
    c.upper = high.value;
    c.reason = !low.defined() ? low.reason : high.reason;
    auto end = [kind](const Value &v) {
        return v.defined() ? shown(*v.value, kind) : std::string(words::kUndefined);
    };
    c.text = "[" + end(low) + ", " + end(high) + "]";
    return c;
}

Cell undefinedCell(const std::string &reason) { return numberCell(Value::undefined(reason), {}); }

std::string utf8Label(const std::string &shiftJis) { return shiftJisToUtf8(shiftJis); }

// Every condition's name, for the tables of pairs: once per condition, not twice per pair.
class ConditionNames {
public:
    explicit ConditionNames(const Summary &s) : conditions_(s.conditions) {
        names_.reserve(static_cast<std::size_t>(std::max(s.conditions, 0)));
        for (std::int32_t j = 1; j <= s.conditions; ++j) {
            names_.push_back(conditionName(s, j));
        }
    }
    std::string operator()(std::int32_t j) const {
        return j >= 1 && j <= conditions_ ? names_[static_cast<std::size_t>(j - 1)]
                                          : formatCount(j);
    }
    std::string pair(std::int32_t a, std::int32_t b) const {
        return (*this)(a) + words::kPairSeparator + (*this)(b);
    }

private:
    std::int32_t conditions_;
    std::vector<std::string> names_;
};

// Under a table of pairs: why it is left out, that there are none, or how many pairs Holm's
// adjustment ran over.
void notePairs(Table &t, const std::string &reason, std::size_t pairs, std::int64_t adjusted,
               const char *adjustedNote) {
    if (!reason.empty()) {
        t.absentReason = reason;
    } else if (pairs == 0) {
        t.notes.push_back(RichText::plainText(words::kNoPairs));
    } else if (adjusted > 0) {
        t.notes.push_back(RichText::markup(fillIn(adjustedNote, {formatCount(adjusted)})));
    }
}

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
    t.rows[1].cells[4] = numberCell(a.F, Kind::Statistic);
    t.rows[1].cells[5] = numberCell(a.p, Kind::P);
    if (s.excludedSubjects > 0) {
        t.notes.push_back(
            RichText::plainText(fillIn(words::kExcluded, {formatCount(s.excludedSubjects)})));
    }
    if (auto sentence = anovaSentence(
            a, s.partialEtaSquared, {s.ciLevel, s.partialEtaSquaredLow, s.partialEtaSquaredHigh})) {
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

Table correctionsTable(const Summary &s) {
    Table t;
    t.id = "corrections";
    t.title = words::kCorrectionsTitle;
    t.json = JsonShape::ObjectOfRows;
    t.columns = {column(words::kCorrection, Kind::Label),
                 column(words::kEpsilon, Kind::Proportion, "epsilon"),
                 column(words::kDf1, Kind::Df, "df1"), column(words::kDf2, Kind::Df, "df2"),
                 column(words::kP, Kind::P, "p")};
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
            if (auto sentence = correctedSentence(s.anova.F, c, name)) {
                t.sentences.push_back({words::kConditions, std::move(*sentence)});
            }
        } else {
            row.absentReason = s.correctionReason;
            row.cells.resize(t.columns.size(), undefinedCell(s.correctionReason));
        }
        t.rows.push_back(std::move(row));
    }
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
    // JSON: each row's value under the row's key, its interval under "<key>_ci".
    t.columns = {column(words::kEffectSize, Kind::Label),
                 column(words::kValue, Kind::Proportion, "value"),
                 column(atLevel(words::kCi, s.ciLevel), Kind::Interval, "ci")};
    t.rows = {
        Row{"partial_eta_squared",
            {},
            {labelCell(words::kPartialEtaSquared),
             numberCell(s.partialEtaSquared, Kind::Proportion),
             intervalCell(s.partialEtaSquaredLow, s.partialEtaSquaredHigh, Kind::Proportion)},
            {}},
        Row{"generalized_eta_squared",
            {},
            {labelCell(words::kGeneralizedEtaSquared),
             numberCell(s.generalizedEtaSquared, Kind::Proportion), Cell{}},
            {}},
        Row{"omega_squared",
            {},
            {labelCell(words::kOmegaSquared), numberCell(s.omegaSquared, Kind::Proportion), Cell{}},
            {}}};
    t.notes.push_back(RichText::markup(words::kEffectSizesNote));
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
                 column(atLevel(words::kCi, s.ciLevel), Kind::Interval, "ci95")};
    t.rows.reserve(s.descriptives.size());
    for (const Descriptive &d : s.descriptives) {
        t.rows.push_back(
            Row{{},
                {},
                {countCell(d.condition), labelCell(utf8Label(d.label)), countCell(d.n),
                 numberCell(d.mean, Kind::Statistic), numberCell(d.sd, Kind::Statistic),
                 numberCell(d.se, Kind::Statistic), intervalCell(d.ciLow, d.ciHigh)},
                {}});
    }
    t.notes.push_back(RichText::markup(fillIn(
        words::kDescriptivesCi, {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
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
                 column(atLevel(words::kCi, s.ciLevel), Kind::Interval, "ci95"),
                 column(words::kDz, Kind::Statistic, "cohens_dz"),
                 column(atLevel(words::kDzCi, s.ciLevel), Kind::Interval, "cohens_dz_ci")};
    const ConditionNames names(s);
    t.rows.reserve(s.pairwise.size());
    std::int64_t adjusted = 0;
    for (const PairwiseComparison &c : s.pairwise) {
        const std::string pair = names.pair(c.a, c.b);
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(c.meanDifference, Kind::Statistic),
                 numberCell(c.se, Kind::Statistic), numberCell(c.t, Kind::Statistic),
                 countCell(c.df), numberCell(c.p, Kind::P), numberCell(c.pHolm, Kind::P),
                 numberCell(c.pBonferroni, Kind::P), intervalCell(c.ciLow, c.ciHigh),
                 numberCell(c.cohensDz, Kind::Statistic), intervalCell(c.dzLow, c.dzHigh)},
                {}});
        adjusted += c.p.defined() ? 1 : 0;
        if (auto sentence = pairSentence(c, s.ciLevel)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    notePairs(t, s.pairwiseReason, s.pairwise.size(), adjusted, words::kPairsAdjusted);
    if (!t.absent() && !s.pairwise.empty()) {
        t.notes.push_back(RichText::markup(words::kDzCiNote));
    }
    return t;
}

Table friedmanTable(const Summary &s) {
    Table t;
    t.id = "friedman";
    t.page = TablePage::OtherTests;
    t.title = words::kFriedmanTitle;
    t.json = JsonShape::OneRow;
    // A key "a/b" is member b of the object a in JSON.
    t.columns = {column(words::kChiSquared, Kind::Statistic, "chi2"),
                 column(words::kDf, Kind::Count, "df"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kKendallsW, Kind::Proportion, "kendalls_w"),
                 column(words::kImanDavenportF, Kind::Statistic, "iman_davenport/F"),
                 column(words::kDf1, Kind::Count, "iman_davenport/df1"),
                 column(words::kDf2, Kind::Count, "iman_davenport/df2"),
                 column(words::kImanDavenportP, Kind::P, "iman_davenport/p")};
    const FriedmanTest &f = s.friedman;
    t.rows.push_back(Row{{},
                         {},
                         {numberCell(f.chi2, Kind::Statistic), countCell(f.df),
                          numberCell(f.p, Kind::P), numberCell(f.kendallsW, Kind::Proportion),
                          numberCell(f.imanDavenportF, Kind::Statistic), countCell(f.df1),
                          countCell(f.df2), numberCell(f.imanDavenportP, Kind::P)},
                         {}});
    t.notes.push_back(RichText::markup(words::kFriedmanNote));
    if (auto sentence = friedmanSentence(f)) {
        t.sentences.push_back({words::kFriedman, std::move(*sentence)});
    }
    if (auto sentence = imanDavenportSentence(f)) {
        t.sentences.push_back({words::kImanDavenport, std::move(*sentence)});
    }
    return t;
}

Table conoverTable(const Summary &s) {
    Table t;
    t.id = "friedman_pairwise";
    t.page = TablePage::OtherTests;
    t.title = words::kConoverTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kPair, Kind::Label), column(words::kT, Kind::Statistic, "t"),
                 column(words::kDf, Kind::Count, "df"), column(words::kP, Kind::P, "p"),
                 column(words::kPHolm, Kind::P, "p_holm")};
    const ConditionNames names(s);
    t.rows.reserve(s.friedmanPairwise.size());
    std::int64_t adjusted = 0;
    for (const ConoverComparison &c : s.friedmanPairwise) {
        const std::string pair = names.pair(c.a, c.b);
        t.rows.push_back(Row{{},
                             {{"a", c.a}, {"b", c.b}},
                             {labelCell(pair), numberCell(c.t, Kind::Statistic), countCell(c.df),
                              numberCell(c.p, Kind::P), numberCell(c.pHolm, Kind::P)},
                             {}});
        adjusted += c.p.defined() ? 1 : 0;
        if (auto sentence = conoverSentence(c)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    notePairs(t, s.friedmanPairwiseReason, s.friedmanPairwise.size(), adjusted,
              words::kRankPairsAdjusted);
    return t;
}

Table wilcoxonTable(const Summary &s) {
    Table t;
    t.id = "wilcoxon_pairwise";
    t.page = TablePage::OtherTests;
    t.title = words::kWilcoxonTitle;
    t.json = JsonShape::ArrayOfRows;
    // V is a sum of ranks, whole or half: written as degrees of freedom are.
    t.columns = {column(words::kPair, Kind::Label),
                 column(words::kWilcoxonV, Kind::Df, "V"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kPHolm, Kind::P, "p_holm"),
                 column(words::kRankBiserial, Kind::Proportion, "rank_biserial"),
                 column(words::kPMethod, Kind::Label)};
    const ConditionNames names(s);
    t.rows.reserve(s.wilcoxonPairwise.size());
    std::int64_t adjusted = 0;
    for (const WilcoxonComparison &c : s.wilcoxonPairwise) {
        const std::string pair = names.pair(c.a, c.b);
        t.rows.push_back(
            Row{{},
                {{"a", c.a}, {"b", c.b}},
                {labelCell(pair), numberCell(c.V, Kind::Df), numberCell(c.p, Kind::P),
                 numberCell(c.pHolm, Kind::P), numberCell(c.rankBiserial, Kind::Proportion),
                 labelCell(!c.p.defined() ? ""
                           : c.exact      ? words::kExact
                                          : words::kNormalApproximation)},
                {}});
        adjusted += c.p.defined() ? 1 : 0;
        if (auto sentence = wilcoxonSentence(c)) {
            t.sentences.push_back({pair, std::move(*sentence)});
        }
    }
    notePairs(t, s.wilcoxonPairwiseReason, s.wilcoxonPairwise.size(), adjusted,
              words::kRankPairsAdjusted);
    if (!t.absent() && !s.wilcoxonPairwise.empty()) {
        t.notes.insert(t.notes.begin(), RichText::markup(words::kWilcoxonNote));
    }
    return t;
}

Table multivariateTable(const Summary &s) {
    Table t;
    t.id = "multivariate";
    t.page = TablePage::OtherTests;
    t.title = words::kMultivariateTitle;
    t.json = JsonShape::OneRow;
    t.columns = {column(words::kHotellingT2, Kind::Statistic, "T2"),
                 column(words::kF, Kind::Statistic, "F"),
                 column(words::kDf1, Kind::Count, "df1"),
                 column(words::kDf2, Kind::Count, "df2"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kPillai, Kind::Proportion, "pillai"),
                 column(words::kWilks, Kind::Proportion, "wilks")};
    if (!s.multivariate) {
        t.absentReason = s.matrixReason;
        return t;
    }
    const MultivariateTest &m = *s.multivariate;
    // Without a test (fewer subjects than conditions) its degrees of freedom say nothing.
    auto df = [&m](std::int32_t value) {
        return m.F.defined() ? countCell(value) : undefinedCell(m.F.reason);
    };
    t.rows.push_back(
        Row{{},
            {},
            {numberCell(m.T2, Kind::Statistic), numberCell(m.F, Kind::Statistic), df(m.df1),
             df(m.df2), numberCell(m.p, Kind::P), numberCell(m.pillai, Kind::Proportion),
             numberCell(m.wilks, Kind::Proportion)},
            {}});
    t.notes.push_back(RichText::markup(words::kMultivariateNote));
    if (auto sentence = multivariateSentence(m)) {
        t.sentences.push_back({words::kMultivariate, std::move(*sentence)});
    }
    return t;
}

// ---- the mixed model: its tables sit inside the JSON member "mixed_model" ------------------

constexpr const char *kMixedJson = "mixed_model";

Cell flagCell(bool flag) {
    Cell c;
    c.value = flag ? 1 : 0;
    c.text = flag ? words::kYes : words::kNo;
    return c;
}

Table mixedTable(const char *id, const char *title, JsonShape shape, const char *member) {
    Table t;
    t.id = id;
    t.title = title;
    t.json = shape;
    t.jsonParent = kMixedJson;
    t.jsonMember = member;
    return t;
}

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
    t.rows.push_back(
        Row{{},
            {},
            {labelCell(f.method), countCell(f.observedCells), countCell(f.subjectsUsed),
             countCell(f.subjectsWithoutData), numberCell(f.subjectVariance, Kind::Statistic),
             numberCell(f.residualVariance, Kind::Statistic), numberCell(f.icc, Kind::Proportion),
             numberCell(f.logLikelihood, Kind::Statistic), singular},
            {}});
    t.notes.push_back(RichText::markup(words::kMixedModelNote));
    if (f.reason.empty() && f.singular) {
        t.notes.push_back(RichText::markup(words::kSingularFit));
    }
    return t;
}

Table contrastsTable(const Summary &s) {
    Table t;
    t.id = "contrasts";
    t.page = TablePage::OtherTests;
    t.title = words::kContrastsTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(words::kDegree, Kind::Count, "degree"),
                 column(words::kEstimate, Kind::Statistic, "estimate"),
                 column(words::kF, Kind::Statistic, "F"),
                 column(words::kDf1, Kind::Count, "df1"),
                 column(words::kDf2, Kind::Count, "df2"),
                 column(words::kP, Kind::P, "p"),
                 column(words::kPartialEtaSquared, Kind::Proportion, "partial_eta_squared")};
    if (!s.matrixReason.empty()) {
        t.absentReason = s.matrixReason;
        return t;
    }
    t.rows.reserve(s.contrasts.size());
    for (const PolynomialContrast &c : s.contrasts) {
        t.rows.push_back(
            Row{{},
                {},
                {countCell(c.degree), numberCell(c.estimate, Kind::Statistic),
                 numberCell(c.F, Kind::Statistic), countCell(c.df1), countCell(c.df2),
                 numberCell(c.p, Kind::P), numberCell(c.partialEtaSquared, Kind::Proportion)},
                {}});
        if (auto sentence = contrastSentence(c)) {
            t.sentences.push_back(
                {fillIn(words::kDegreeName, {formatCount(c.degree)}), std::move(*sentence)});
        }
    }
    t.notes.push_back(
        RichText::plainText(s.contrasts.empty() ? words::kNoContrasts : words::kContrastsNote));
    return t;
}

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
                 column(atLevel(words::kCi, s.ciLevel), Kind::Interval, "ci95")};
    if (!f.reason.empty()) {
        t.absentReason = f.reason;
        return t;
    }
    for (const MarginalMean &m : f.means) {
        const auto j = static_cast<std::size_t>(m.condition - 1);
        t.rows.push_back(Row{
            {},
            {},
            {countCell(m.condition), labelCell(j < s.labels.size() ? utf8Label(s.labels[j]) : ""),
             numberCell(m.mean, Kind::Statistic), numberCell(m.se, Kind::Statistic),
             numberCell(m.df, Kind::Df), intervalCell(m.ciLow, m.ciHigh)},
            {}});
    }
    t.notes.push_back(RichText::markup(fillIn(
        words::kMarginalMeansNote, {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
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
    std::vector<std::string> reasons;
    auto add = [&reasons](const std::string &reason) {
        if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
            reasons.push_back(reason);
        }
    };
    for (const Row &row : t.rows) {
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
        note += (r > 0 ? words::kListSeparator : "") + reasons[r];
    }
    t.notes.push_back(RichText::plainText(note));
}

} // namespace

std::string conditionName(const Summary &s, std::int32_t j) {
    const std::string *label = nullptr;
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

const Table *SummaryModel::find(std::string_view id) const {
    const auto found =
        std::find_if(tables.begin(), tables.end(), [id](const Table &t) { return t.id == id; });
    return found == tables.end() ? nullptr : &*found;
}

SummaryModel summaryModel(const Summary &s) {
    SummaryModel m;
    m.title = words::kDocumentTitle;
    m.subjects = s.subjects;
    m.conditions = s.conditions;
    m.excludedSubjects = s.excludedSubjects;
    m.ciLevel = s.ciLevel;
    m.lines.push_back(fillIn(words::kDesign, {formatCount(s.subjects), formatCount(s.conditions)}));
    if (s.excludedSubjects > 0) {
        m.lines.push_back(fillIn(words::kExcluded, {formatCount(s.excludedSubjects)}));
    }
    using Builder = Table (*)(const Summary &);
    if (s.design) {
        if (const auto &f = s.design->mixedModel) {
            m.lines.push_back(fillIn(words::kMixedDesign, {formatCount(f->subjectsUsed),
                                                           formatCount(f->observedCells)}));
            if (f->subjectsWithoutData > 0) {
                m.lines.push_back(
                    fillIn(words::kMixedWithoutData, {formatCount(f->subjectsWithoutData)}));
            }
            m.lines.push_back(fillIn(words::kCompleteSubjectsOnly, {formatCount(s.subjects)}));
        }
        for (Table &t : designTables(s)) {
            noteUndefined(t);
            m.tables.push_back(std::move(t));
        }
        return m;
    }
    if (s.mixedModel) {
        const MixedModel &f = *s.mixedModel;
        m.lines.push_back(fillIn(words::kMixedDesign,
                                 {formatCount(f.subjectsUsed), formatCount(f.observedCells)}));
        if (f.subjectsWithoutData > 0) {
            m.lines.push_back(
                fillIn(words::kMixedWithoutData, {formatCount(f.subjectsWithoutData)}));
        }
        m.lines.push_back(fillIn(words::kCompleteSubjectsOnly, {formatCount(s.subjects)}));
        for (const Builder build :
             {mixedFitTable, mixedTestTable, mixedMeansTable, mixedPairwiseTable}) {
            Table t = build(s);
            noteUndefined(t);
            m.tables.push_back(std::move(t));
        }
    }
    // The tables in the order every output shows them; a new table is one more builder here.
    for (const Builder build : {anovaTable, sphericityTable, correctionsTable, effectSizesTable,
                                descriptivesTable, pairwiseTable, friedmanTable, conoverTable,
                                wilcoxonTable, multivariateTable, contrastsTable}) {
        Table t = build(s);
        if (!s.completeSubjectsReason.empty()) {
            // nothing to compute them from: each says why in its place
            t.rows.clear();
            t.notes.clear();
            t.sentences.clear();
            t.absentReason = s.completeSubjectsReason;
        }
        noteUndefined(t);
        m.tables.push_back(std::move(t));
    }
    return m;
}

namespace table_cells {

Column column(std::string_view header, ColumnKind kind, std::string key) {
    return rmanova::column(header, kind, std::move(key));
}
std::string atLevel(const char *pattern, long double level) {
    return rmanova::atLevel(pattern, level);
}
Cell label(std::string text) { return labelCell(std::move(text)); }
Cell count(std::int64_t n) { return countCell(n); }
Cell number(const Value &v, ColumnKind kind) { return numberCell(v, kind); }
Cell number(long double v, ColumnKind kind) { return numberCell(v, kind); }
Cell interval(const Value &low, const Value &high, ColumnKind kind) {
    return intervalCell(low, high, kind);
}
Cell undefined(const std::string &reason) { return undefinedCell(reason); }
Cell flag(bool flag) { return flagCell(flag); }

} // namespace table_cells

} // namespace rmanova
