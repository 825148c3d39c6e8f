// The tables of a factorial design (summary_model.h lists them): one builder each, run in order
// by designTables. Names of factors and levels are the user's, shown as given: in headers and
// cells as plain text (never the vocabulary's markup), escaped by each renderer.
//
// An effect is named for readers with its factors joined by " × " (角度 × 騒音) and for
// programs as afex names it, joined by ":" (JSON "effect"). What readers find in the tables of
// sphericity and corrections, JSON has in each effect's object ("mauchly",
// "greenhouse_geisser", "huynh_feldt"): those two tables are not written there themselves.
#include "statistics/design/design_anova.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/design_vocabulary.h"
#include "statistics/tables/follow_up_tables.h"
#include "statistics/tables/follow_up_vocabulary.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/results_sentences.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <algorithm>
#include <tuple>

namespace rmanova {
namespace {

using Kind = ColumnKind;
using namespace table_cells;

using design_cells::joined;
using design_cells::jsonColumn;
using design_cells::namedColumn;

Cell labelList(const std::vector<std::string> &texts) {
    Cell c;
    c.items.reserve(texts.size());
    for (const std::string &text : texts) {
        c.items.push_back(label(text));
    }
    return c;
}

Cell countList(const std::vector<std::int64_t> &counts) {
    Cell c;
    c.items.reserve(counts.size());
    for (const std::int64_t n : counts) {
        c.items.push_back(count(n));
    }
    return c;
}

// cells[from, to) not defined, with `reason`.
void undefinedRun(std::vector<Cell> &cells, std::size_t from, std::size_t to,
                  const std::string &reason) {
    for (std::size_t c = from; c < to; ++c) {
        cells[c] = undefined(reason);
    }
}

struct DesignView {
    const Summary &summary;
    const DesignSummary &result;
    const design::Design &design;
    const design::DesignAnalysis &analysis;

    // The df of the within part of `e`: the product of (levels - 1) over its within factors.
    std::int64_t withinDf(const design::DesignEffect &e) const {
        std::int64_t df = 1;
        for (std::size_t f = 0; f < design.within.size(); ++f) {
            if (e.within & (design::Term{1} << f)) {
                df *= static_cast<std::int64_t>(design.within[f].levels.size()) - 1;
            }
        }
        return e.within == 0 ? 0 : df;
    }
    // Sphericity and its corrections are about the effects whose within part has 2 df or more.
    bool hasSphericity(const design::DesignEffect &e) const { return withinDf(e) > 1; }
};

std::string effectLabel(const design::DesignEffect &e) {
    return joined(e.factors, words::kEffectTimes);
}

Table withinTable(const DesignView &v) {
    Table t;
    t.id = "design_within";
    t.title = words::kWithinFactorsTitle;
    t.json = JsonShape::ArrayOfRows;
    t.jsonParent = "design";
    t.jsonMember = "within";
    t.columns = {column(words::kFactor, Kind::Label, "name"),
                 column(words::kLevelCount, Kind::Count), column(words::kLevels, Kind::Label)};
    t.jsonColumns = {jsonColumn("levels", Kind::Label, 1, true)};
    for (const design::WithinFactor &f : v.design.within) {
        Row row;
        row.cells = {label(f.name), count(static_cast<std::int64_t>(f.levels.size())),
                     label(joined(f.levels, words::kListSeparator))};
        row.jsonCells = {labelList(f.levels)};
        t.rows.push_back(std::move(row));
    }
    t.notes.push_back(RichText::plainText(words::kConditionsLevelsNote));
    return t;
}

// Each level's subjects: the groups' sizes summed over the other factors' levels.
std::vector<std::int64_t> levelSizes(const DesignView &v, std::size_t factor) {
    std::vector<std::int64_t> sizes(v.design.between[factor].levels.size(), 0);
    const design::CheckedDesign &d = v.result.design;
    for (std::int32_t g = 0; g < d.groups; ++g) {
        const auto level = static_cast<std::size_t>(design::groupLevels(v.design, g)[factor]);
        sizes[level] += d.groupSizes[static_cast<std::size_t>(g)];
    }
    return sizes;
}

Table betweenTable(const DesignView &v) {
    Table t;
    t.id = "design_between";
    t.title = words::kBetweenFactorsTitle;
    t.json = JsonShape::ArrayOfRows;
    t.jsonParent = "design";
    t.jsonMember = "between";
    t.columns = {
        column(words::kFactor, Kind::Label, "name"), column(words::kLevelCount, Kind::Count),
        column(words::kLevelsWithSizes, Kind::Label), column(words::kFactorKind, Kind::Label)};
    t.jsonColumns = {jsonColumn("levels", Kind::Label, 1, true),
                     jsonColumn("sizes", Kind::Count, 1, true),
                     jsonColumn("observed", Kind::Flag, 4)};
    for (std::size_t f = 0; f < v.design.between.size(); ++f) {
        const design::BetweenFactor &factor = v.design.between[f];
        const std::vector<std::int64_t> sizes = levelSizes(v, f);
        std::vector<std::string> shown;
        for (std::size_t l = 0; l < factor.levels.size(); ++l) {
            shown.push_back(
                fillIn(words::kLevelWithSize, {factor.levels[l], formatCount(sizes[l])}));
        }
        Row row;
        row.cells = {label(factor.name), count(static_cast<std::int64_t>(factor.levels.size())),
                     label(joined(shown, words::kListSeparator)),
                     label(factor.observed ? words::kMeasured : words::kManipulated)};
        row.jsonCells = {labelList(factor.levels), countList(sizes), flag(factor.observed)};
        t.rows.push_back(std::move(row));
    }
    t.notes.push_back(RichText::markup(v.design.between.empty() ? words::kNoBetweenFactors
                                                                : words::kMeasuredNote));
    return t;
}

Table groupsTable(const DesignView &v) {
    Table t;
    t.id = "design_groups";
    t.title = words::kGroupsTitle;
    t.json = JsonShape::None;
    for (const design::BetweenFactor &f : v.design.between) {
        t.columns.push_back(namedColumn(f.name, Kind::Label));
    }
    t.columns.push_back(column(words::kN, Kind::Count));
    const design::CheckedDesign &d = v.result.design;
    for (std::int32_t g = 0; g < d.groups; ++g) {
        const std::vector<std::int32_t> levels = design::groupLevels(v.design, g);
        Row row;
        for (std::size_t f = 0; f < levels.size(); ++f) {
            row.cells.push_back(
                label(v.design.between[f].levels[static_cast<std::size_t>(levels[f])]));
        }
        row.cells.push_back(count(d.groupSizes[static_cast<std::size_t>(g)]));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// The ANOVA table's notes after the first: the subjects left out, the measured factors.
void effectsNotes(const DesignView &v, Table &t) {
    const Summary &s = v.summary;
    if (s.excludedSubjects > 0) {
        t.notes.insert(t.notes.begin(), RichText::plainText(fillIn(
                                            words::kExcluded, {formatCount(s.excludedSubjects)})));
    }
    std::vector<std::string> measured;
    for (const design::BetweenFactor &f : v.design.between) {
        if (f.observed) {
            measured.push_back(f.name);
        }
    }
    if (!measured.empty()) {
        // the factors' names are the user's: only the note's own words go through the markup
        t.notes.push_back(design_cells::markupFilled(words::kMeasuredFactorsNote,
                                                     {joined(measured, words::kListSeparator)}));
    }
}

// The ANOVA table with the df and p of one correction in place of the uncorrected ones
// (--correction gg|hf), for the effects whose within part has 2 df or more; the others keep
// theirs. JSON is the same as without: every effect's own df and p, and each correction whole.
Table correctedEffectsTable(const DesignView &v) {
    const Summary &s = v.summary;
    const bool huynhFeldt = v.result.correction == ShownCorrection::HuynhFeldt;
    const char *shortName = huynhFeldt ? words::kHuynhFeldtShort : words::kGreenhouseGeisserShort;
    const char *name = huynhFeldt ? words::kHuynhFeldt : words::kGreenhouseGeisser;
    Table t;
    t.id = "effects";
    t.title = words::kAnovaTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {
        column(words::kSource, Kind::Label),
        column(words::kSumOfSquares, Kind::Statistic, "ss"),
        column(fillIn(words::kDfCorrected, {shortName}), Kind::Df),
        column(words::kMeanSquare, Kind::Statistic, "ms"),
        column(words::kErrorSumOfSquares, Kind::Statistic, "error_ss"),
        column(fillIn(words::kErrorDfCorrected, {shortName}), Kind::Df),
        column(words::kErrorMeanSquare, Kind::Statistic, "error_ms"),
        column(words::kF, Kind::Statistic, "F"),
        column(fillIn(words::kPCorrected, {shortName}), Kind::P),
        column(words::kEpsilon, Kind::Proportion),
        column(words::kGeneralizedEtaSquaredSymbol, Kind::Proportion, "generalized_eta_squared"),
        column(words::kPartialEtaSquaredSymbol, Kind::Proportion, "partial_eta_squared"),
        column(atLevel(words::kPartialEtaSquaredCi, s.ciLevel), Kind::Interval,
               "partial_eta_squared_ci")};
    // JSON: as the table without a correction has it, member for member in the same order.
    constexpr std::size_t kDfColumn = 2, kErrorDfColumn = 5, kPColumn = 8, kEpsilonColumn = 9,
                          kEffectSizeColumn = 10;
    t.jsonColumns = {jsonColumn("effect", Kind::Label, 0),
                     jsonColumn("factors", Kind::Label, 0, true),
                     jsonColumn("df", Kind::Count, kDfColumn),
                     jsonColumn("error_df", Kind::Count, kErrorDfColumn),
                     jsonColumn("p", Kind::P, kPColumn),
                     jsonColumn("mauchly/W", Kind::Statistic, kEpsilonColumn),
                     jsonColumn("mauchly/chi2", Kind::Statistic, kEpsilonColumn),
                     jsonColumn("mauchly/df", Kind::Count, kEpsilonColumn),
                     jsonColumn("mauchly/p", Kind::P, kEpsilonColumn),
                     jsonColumn("greenhouse_geisser/epsilon", Kind::Proportion, kEpsilonColumn),
                     jsonColumn("greenhouse_geisser/df1", Kind::Df, kEpsilonColumn),
                     jsonColumn("greenhouse_geisser/df2", Kind::Df, kEpsilonColumn),
                     jsonColumn("greenhouse_geisser/p", Kind::P, kEpsilonColumn),
                     jsonColumn("huynh_feldt/epsilon", Kind::Proportion, kEffectSizeColumn),
                     jsonColumn("huynh_feldt/df1", Kind::Df, kEffectSizeColumn),
                     jsonColumn("huynh_feldt/df2", Kind::Df, kEffectSizeColumn),
                     jsonColumn("huynh_feldt/p", Kind::P, kEffectSizeColumn)};
    for (const design::DesignEffect &e : v.analysis.effects) {
        const bool sphericity = v.hasSphericity(e);
        const std::string &noCorrection =
            !e.correctionReason.empty() ? e.correctionReason : e.mauchlyReason;
        const std::optional<design::CorrectedTest> &chosen =
            huynhFeldt ? e.huynhFeldt : e.greenhouseGeisser;
        const std::string label = effectLabel(e);
        Row row;
        row.cells = {table_cells::label(label),
                     number(e.ss, Kind::Statistic),
                     number(static_cast<long double>(e.df), Kind::Df),
                     number(e.ms, Kind::Statistic),
                     number(e.errorSs, Kind::Statistic),
                     number(static_cast<long double>(e.errorDf), Kind::Df),
                     number(e.errorMs, Kind::Statistic),
                     number(e.F, Kind::Statistic),
                     number(e.p, Kind::P),
                     Cell{},
                     number(e.generalizedEtaSquared, Kind::Proportion),
                     number(e.partialEtaSquared, Kind::Proportion),
                     interval(e.partialEtaSquaredLow, e.partialEtaSquaredHigh, Kind::Proportion)};
        if (sphericity && chosen) {
            row.cells[kDfColumn] = number(chosen->df1, Kind::Df);
            row.cells[kErrorDfColumn] = number(chosen->df2, Kind::Df);
            row.cells[kPColumn] = number(chosen->p, Kind::P);
            row.cells[kEpsilonColumn] = number(chosen->epsilon, Kind::Proportion);
        } else if (sphericity) {
            for (const std::size_t c : {kDfColumn, kErrorDfColumn, kPColumn, kEpsilonColumn}) {
                row.cells[c] = undefined(noCorrection);
            }
        }
        row.jsonCells.resize(t.jsonColumns.size());
        row.jsonCells[0] = table_cells::label(e.name);
        row.jsonCells[1] = labelList(e.factors);
        row.jsonCells[2] = count(e.df);
        row.jsonCells[3] = count(e.errorDf);
        row.jsonCells[4] = number(e.p, Kind::P);
        if (e.mauchly) {
            row.jsonCells[5] = number(e.mauchly->W, Kind::Statistic);
            row.jsonCells[6] = number(e.mauchly->chi2, Kind::Statistic);
            row.jsonCells[7] = count(e.mauchly->df);
            row.jsonCells[8] = number(e.mauchly->p, Kind::P);
        } else {
            undefinedRun(row.jsonCells, 5, 9, e.mauchlyReason);
        }
        for (const auto &[first, correction] : {std::pair{std::size_t{9}, &e.greenhouseGeisser},
                                                std::pair{std::size_t{13}, &e.huynhFeldt}}) {
            if (sphericity && *correction) {
                const design::CorrectedTest &c = **correction;
                row.jsonCells[first] = number(c.epsilon, Kind::Proportion);
                row.jsonCells[first + 1] = number(c.df1, Kind::Df);
                row.jsonCells[first + 2] = number(c.df2, Kind::Df);
                row.jsonCells[first + 3] = number(c.p, Kind::P);
            } else {
                undefinedRun(row.jsonCells, first, first + 4, noCorrection);
            }
        }
        t.rows.push_back(std::move(row));

        const bool corrected = sphericity && chosen;
        const Correction test =
            corrected ? Correction{chosen->epsilon, chosen->df1, chosen->df2, chosen->p}
                      : Correction{1, static_cast<long double>(e.df),
                                   static_cast<long double>(e.errorDf), e.p};
        if (auto sentence =
                effectSentence(e.F, test, corrected ? name : "", e.generalizedEtaSquared)) {
            t.sentences.push_back({label, std::move(*sentence)});
        }
    }
    t.notes.push_back(RichText::markup(fillIn(words::kEffectsCorrectedNote, {name})));
    if (huynhFeldt) {
        t.notes.push_back(RichText::markup(words::kHuynhFeldtLecoutre));
    }
    effectsNotes(v, t);
    return t;
}

Table effectsTable(const DesignView &v) {
    if (v.result.correction != ShownCorrection::None) {
        return correctedEffectsTable(v);
    }
    const Summary &s = v.summary;
    Table t;
    t.id = "effects";
    t.title = words::kAnovaTitle;
    t.json = JsonShape::ArrayOfRows;
    t.columns = {
        column(words::kSource, Kind::Label),
        column(words::kSumOfSquares, Kind::Statistic, "ss"),
        column(words::kDf, Kind::Count, "df"),
        column(words::kMeanSquare, Kind::Statistic, "ms"),
        column(words::kErrorSumOfSquares, Kind::Statistic, "error_ss"),
        column(words::kErrorDf, Kind::Count, "error_df"),
        column(words::kErrorMeanSquare, Kind::Statistic, "error_ms"),
        column(words::kF, Kind::Statistic, "F"),
        column(words::kP, Kind::P, "p"),
        column(words::kDf1GreenhouseGeisser, Kind::Df, "greenhouse_geisser/df1"),
        column(words::kDf2GreenhouseGeisser, Kind::Df, "greenhouse_geisser/df2"),
        column(words::kPGreenhouseGeisser, Kind::P, "greenhouse_geisser/p"),
        column(words::kGeneralizedEtaSquaredSymbol, Kind::Proportion, "generalized_eta_squared"),
        column(words::kPartialEtaSquaredSymbol, Kind::Proportion, "partial_eta_squared"),
        column(atLevel(words::kPartialEtaSquaredCi, s.ciLevel), Kind::Interval,
               "partial_eta_squared_ci")};
    // JSON: the effect's name and factors first, then its tests, then each correction whole
    // (its epsilon beside the df and p the shown columns hold) before the effect sizes.
    constexpr std::size_t kGreenhouseGeisserColumn = 9, kEffectSizeColumn = 12;
    t.jsonColumns = {
        jsonColumn("effect", Kind::Label, 0),
        jsonColumn("factors", Kind::Label, 0, true),
        jsonColumn("mauchly/W", Kind::Statistic, kGreenhouseGeisserColumn),
        jsonColumn("mauchly/chi2", Kind::Statistic, kGreenhouseGeisserColumn),
        jsonColumn("mauchly/df", Kind::Count, kGreenhouseGeisserColumn),
        jsonColumn("mauchly/p", Kind::P, kGreenhouseGeisserColumn),
        jsonColumn("greenhouse_geisser/epsilon", Kind::Proportion, kGreenhouseGeisserColumn),
        jsonColumn("huynh_feldt/epsilon", Kind::Proportion, kEffectSizeColumn),
        jsonColumn("huynh_feldt/df1", Kind::Df, kEffectSizeColumn),
        jsonColumn("huynh_feldt/df2", Kind::Df, kEffectSizeColumn),
        jsonColumn("huynh_feldt/p", Kind::P, kEffectSizeColumn)};
    for (const design::DesignEffect &e : v.analysis.effects) {
        Row row;
        const std::string name = effectLabel(e);
        row.cells = {label(name),
                     number(e.ss, Kind::Statistic),
                     count(e.df),
                     number(e.ms, Kind::Statistic),
                     number(e.errorSs, Kind::Statistic),
                     count(e.errorDf),
                     number(e.errorMs, Kind::Statistic),
                     number(e.F, Kind::Statistic),
                     number(e.p, Kind::P),
                     Cell{},
                     Cell{},
                     Cell{},
                     number(e.generalizedEtaSquared, Kind::Proportion),
                     number(e.partialEtaSquared, Kind::Proportion),
                     interval(e.partialEtaSquaredLow, e.partialEtaSquaredHigh, Kind::Proportion)};
        row.jsonCells.resize(t.jsonColumns.size());
        row.jsonCells[0] = label(e.name);
        row.jsonCells[1] = labelList(e.factors);
        if (e.mauchly) {
            row.jsonCells[2] = number(e.mauchly->W, Kind::Statistic);
            row.jsonCells[3] = number(e.mauchly->chi2, Kind::Statistic);
            row.jsonCells[4] = count(e.mauchly->df);
            row.jsonCells[5] = number(e.mauchly->p, Kind::P);
        } else {
            undefinedRun(row.jsonCells, 2, 6, e.mauchlyReason);
        }
        // Corrections only where sphericity can fail; elsewhere why not (a between effect, one
        // df).
        const bool sphericity = v.hasSphericity(e);
        const std::string &noCorrection =
            !e.correctionReason.empty() ? e.correctionReason : e.mauchlyReason;
        if (sphericity && e.greenhouseGeisser) {
            const design::CorrectedTest &c = *e.greenhouseGeisser;
            row.jsonCells[6] = number(c.epsilon, Kind::Proportion);
            row.cells[kGreenhouseGeisserColumn] = number(c.df1, Kind::Df);
            row.cells[kGreenhouseGeisserColumn + 1] = number(c.df2, Kind::Df);
            row.cells[kGreenhouseGeisserColumn + 2] = number(c.p, Kind::P);
        } else {
            row.jsonCells[6] = undefined(noCorrection);
        }
        if (sphericity && e.huynhFeldt) {
            const design::CorrectedTest &c = *e.huynhFeldt;
            row.jsonCells[7] = number(c.epsilon, Kind::Proportion);
            row.jsonCells[8] = number(c.df1, Kind::Df);
            row.jsonCells[9] = number(c.df2, Kind::Df);
            row.jsonCells[10] = number(c.p, Kind::P);
        } else {
            undefinedRun(row.jsonCells, 7, 11, noCorrection);
        }
        t.rows.push_back(std::move(row));

        const bool corrected = sphericity && e.greenhouseGeisser;
        const Correction test =
            corrected ? Correction{e.greenhouseGeisser->epsilon, e.greenhouseGeisser->df1,
                                   e.greenhouseGeisser->df2, e.greenhouseGeisser->p}
                      : Correction{1, static_cast<long double>(e.df),
                                   static_cast<long double>(e.errorDf), e.p};
        if (auto sentence = effectSentence(e.F, test, corrected ? words::kGreenhouseGeisser : "",
                                           e.generalizedEtaSquared)) {
            t.sentences.push_back({name, std::move(*sentence)});
        }
    }
    t.notes.push_back(RichText::markup(words::kEffectsNote));
    effectsNotes(v, t);
    return t;
}

Table sphericityTable(const DesignView &v) {
    Table t;
    t.id = "effect_sphericity";
    t.title = words::kSphericityTitle;
    t.json = JsonShape::None;
    t.columns = {column(words::kSource, Kind::Label), column(words::kMauchlyW, Kind::Statistic),
                 column(words::kChiSquared, Kind::Statistic), column(words::kDf, Kind::Count),
                 column(words::kP, Kind::P)};
    for (const design::DesignEffect &e : v.analysis.effects) {
        if (!v.hasSphericity(e)) {
            continue;
        }
        Row row;
        row.cells = {label(effectLabel(e))};
        if (e.mauchly) {
            row.cells.push_back(number(e.mauchly->W, Kind::Statistic));
            row.cells.push_back(number(e.mauchly->chi2, Kind::Statistic));
            row.cells.push_back(count(e.mauchly->df));
            row.cells.push_back(number(e.mauchly->p, Kind::P));
        } else {
            row.cells.resize(t.columns.size(), undefined(e.mauchlyReason));
        }
        t.rows.push_back(std::move(row));
    }
    if (t.rows.empty()) {
        t.notes.push_back(RichText::plainText(words::kNoSphericityEffects));
    }
    return t;
}

Table correctionsTable(const DesignView &v) {
    Table t;
    t.id = "effect_corrections";
    t.title = words::kCorrectionsTitle;
    t.json = JsonShape::None;
    t.columns = {column(words::kSource, Kind::Label),
                 column(words::kCorrection, Kind::Label),
                 column(words::kEpsilon, Kind::Proportion),
                 column(words::kDf1, Kind::Df),
                 column(words::kDf2, Kind::Df),
                 column(words::kP, Kind::P)};
    bool huynhFeldt = false;
    for (const design::DesignEffect &e : v.analysis.effects) {
        if (!v.hasSphericity(e)) {
            continue;
        }
        for (const auto &[name, correction] :
             {std::pair{words::kGreenhouseGeisser, &e.greenhouseGeisser},
              std::pair{words::kHuynhFeldt, &e.huynhFeldt}}) {
            Row row;
            row.cells = {label(effectLabel(e)), label(name)};
            if (*correction) {
                const design::CorrectedTest &c = **correction;
                row.cells.push_back(number(c.epsilon, Kind::Proportion));
                row.cells.push_back(number(c.df1, Kind::Df));
                row.cells.push_back(number(c.df2, Kind::Df));
                row.cells.push_back(number(c.p, Kind::P));
            } else {
                row.cells.resize(t.columns.size(), undefined(e.correctionReason));
            }
            huynhFeldt = huynhFeldt || (correction == &e.huynhFeldt && *correction);
            t.rows.push_back(std::move(row));
        }
    }
    if (t.rows.empty()) {
        t.notes.push_back(RichText::plainText(words::kNoSphericityEffects));
    }
    if (huynhFeldt) {
        t.notes.push_back(RichText::markup(words::kHuynhFeldtLecoutre));
    }
    return t;
}

Table cellsTable(const DesignView &v) {
    const Summary &s = v.summary;
    Table t;
    t.id = "cells";
    t.title = words::kCellsTitle;
    t.json = JsonShape::ArrayOfRows;
    for (const design::BetweenFactor &f : v.design.between) {
        t.columns.push_back(namedColumn(f.name, Kind::Label, "group/" + f.name));
    }
    for (const design::WithinFactor &f : v.design.within) {
        t.columns.push_back(namedColumn(f.name, Kind::Label, "levels/" + f.name));
    }
    t.columns.push_back(column(words::kCondition, Kind::Label));
    for (Column c :
         {column(words::kN, Kind::Count, "n"), column(words::kMean, Kind::Statistic, "mean"),
          column(words::kSd, Kind::Statistic, "sd"), column(words::kSe, Kind::Statistic, "se"),
          column(atLevel(words::kCi, s.ciLevel), Kind::Interval, "ci95")}) {
        t.columns.push_back(std::move(c));
    }
    // Each group's levels once, each condition's too.
    std::vector<std::vector<std::string>> groupLevels, conditionLevels;
    for (std::int32_t g = 0; g < v.analysis.groups; ++g) {
        const std::vector<std::int32_t> levels = design::groupLevels(v.design, g);
        std::vector<std::string> names;
        for (std::size_t f = 0; f < levels.size(); ++f) {
            names.push_back(v.design.between[f].levels[static_cast<std::size_t>(levels[f])]);
        }
        groupLevels.push_back(std::move(names));
    }
    for (std::int32_t j = 0; j < v.analysis.conditions; ++j) {
        const std::vector<std::int32_t> levels = design::conditionLevels(v.design, j);
        std::vector<std::string> names;
        for (std::size_t f = 0; f < levels.size(); ++f) {
            names.push_back(v.design.within[f].levels[static_cast<std::size_t>(levels[f])]);
        }
        conditionLevels.push_back(std::move(names));
    }
    for (const design::CellDescriptive &d : v.analysis.cells) {
        if (d.group == design::kAllGroups) {
            continue; // the conditions over all groups are no cells of the design
        }
        Row row;
        for (const std::string &level : groupLevels[static_cast<std::size_t>(d.group)]) {
            row.cells.push_back(label(level));
        }
        for (const std::string &level : conditionLevels[static_cast<std::size_t>(d.condition)]) {
            row.cells.push_back(label(level));
        }
        row.cells.push_back(label(conditionName(s, d.condition + 1)));
        row.cells.push_back(count(d.n));
        row.cells.push_back(number(d.mean, Kind::Statistic));
        row.cells.push_back(number(d.sd, Kind::Statistic));
        row.cells.push_back(number(d.se, Kind::Statistic));
        row.cells.push_back(interval(d.ciLow, d.ciHigh));
        t.rows.push_back(std::move(row));
    }
    t.notes.push_back(RichText::markup(fillIn(
        words::kDescriptivesCi, {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
    return t;
}

} // namespace

std::vector<Table> designTables(const Summary &s) {
    const DesignView v{s, *s.design, s.design->design.design, s.design->analysis};
    std::vector<Table> tables;
    tables.push_back(withinTable(v));
    tables.push_back(betweenTable(v));
    if (v.design.between.size() > 1) {
        tables.push_back(groupsTable(v));
    }
    for (Table &t : designMixedTables(s)) {
        tables.push_back(std::move(t));
    }
    const std::size_t analysed = tables.size();
    for (const auto build : {effectsTable, sphericityTable, correctionsTable, cellsTable}) {
        tables.push_back(build(v));
    }
    for (Table &t : followUpTables(s)) {
        tables.push_back(std::move(t));
    }
    if (const std::string &why = s.design->completeSubjectsReason; !why.empty()) {
        // the mixed model's alone: nothing to compute the others from, each says why in its
        // place
        for (std::size_t i = analysed; i < tables.size(); ++i) {
            Table &t = tables[i];
            t.rows.clear();
            t.notes.clear();
            t.sentences.clear();
            t.absentReason = why;
        }
    }
    return tables;
}

} // namespace rmanova
