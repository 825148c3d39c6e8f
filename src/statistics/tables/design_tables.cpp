// The tables of a factorial design (summary_model.h lists them): one builder each, run in order
// by designTables, with the words of the language asked for. Names of factors and levels are the
// user's, shown as given: in headers and cells as plain text (never the vocabulary's markup),
// escaped by each renderer. The one factor the summary makes of a file's conditions is the
// program's and is named in the tables' language (条件, Condition).
//
// An effect is named for readers with its factors joined by " × " (角度 × 騒音) and for
// programs as afex names it, joined by ":" (JSON "effect"). What readers find in the tables of
// sphericity and corrections, JSON has in each effect's object ("mauchly",
// "greenhouse_geisser", "huynh_feldt"): those two tables are not written there themselves.
#include "statistics/design/design_anova.h"
#include "statistics/design/design_texts.h"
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

using design_cells::joinedBy;
using design_cells::jsonColumn;
using design_cells::namedColumn;

// A cell holding a list, one label for each text in the order given; it fills the JSON columns
// declared as lists, such as an effect's factors or a factor's levels.
Cell labelList(const std::vector<std::string> &texts) {
    Cell c;
    c.items.reserve(texts.size());
    for (const std::string &text : texts) {
        c.items.push_back(label(text));
    }
    return c;
}

// The counterpart of labelList for numbers. Group sizes go through it in the same order as the
// level names, so that readers of the JSON can pair the two lists by position.
Cell countList(const std::vector<std::int64_t> &counts) {
    Cell c;
    c.items.reserve(counts.size());
    for (const std::int64_t n : counts) {
        c.items.push_back(count(n));
    }
    return c;
}

// cells[from, to) not defined, with `reason`.
void undefinedRun(Language language, std::vector<Cell> &cells, std::size_t from, std::size_t to,
                  const Message &reason) {
    for (std::size_t c = from; c < to; ++c) {
        cells[c] = undefined(language, reason);
    }
}

// What the builders share: references into one Summary and the language of the words. It owns
// nothing, so the Summary must outlive it. designTables fills it by position, so the order of
// these members is part of its use.
struct DesignView {
    const Summary &summary;
    const DesignSummary &result;
    const design::Design &design;
    const design::DesignAnalysis &analysis;
    Language language;

    const char *word(const Word &w) const { return w.in(language); }
    // A factor's name as the tables show it: the user's as given, the summary's own in the
    // tables' language.
    std::string factorName(const std::string &name) const {
        // The whole result is passed along because the name alone does not tell the user's factor
        // from the one the summary makes itself.
        return design_cells::shownFactorName(result, name, language);
    }
    // Keeps the order of `names`, which effectLabel relies on when it joins them.
    std::vector<std::string> factorNames(const std::vector<std::string> &names) const {
        std::vector<std::string> out;
        out.reserve(names.size());
        for (const std::string &name : names) {
            out.push_back(factorName(name));
        }
        return out;
    }

    // The df of the within part of `e`: the product of (levels - 1) over its within factors.
    std::int64_t withinDf(const design::DesignEffect &e) const {
        // Bit f of e.within stands for design.within[f]. An effect of two within factors with 3
        // and 4 levels has 2 x 3 = 6; one with a single factor of 2 levels has 1, and so no
        // sphericity to test.
        std::int64_t df = 1;
        for (std::size_t f = 0; f < design.within.size(); ++f) {
            if (e.within & (design::Term{1} << f)) {
                df *= static_cast<std::int64_t>(design.within[f].levels.size()) - 1;
            }
        }
        // An effect with no within factor would otherwise keep the empty product 1; 0 says that it
        // has no within part.
        return e.within == 0 ? 0 : df;
    }
    // Sphericity and its corrections are about the effects whose within part has 2 df or more.
    bool hasSphericity(const design::DesignEffect &e) const { return withinDf(e) > 1; }
};

// The name for readers, with the factors as the tables show them. JSON takes e.name instead, which
// does not change with the language.
std::string effectLabel(const DesignView &v, const design::DesignEffect &e) {
    return joinedBy(v.factorNames(e.factors), words::kEffectTimes);
}

// One row per within factor. The shown cells and the JSON cells are separate here, because the
// shown name may be translated and the shown levels are joined into one text, where JSON has the
// design's own name and a list.
Table withinTable(const DesignView &v) {
    Table t;
    t.id = "design_within";
    t.title = v.word(words::kWithinFactorsTitle);
    t.json = JsonShape::ArrayOfRows;
    t.jsonParent = "design";
    t.jsonMember = "within";
    // JSON: the factor's name as the design has it, in either language (a program's key).
    t.columns = {column(v.word(words::kFactor), Kind::Label),
                 column(v.word(words::kLevelCount), Kind::Count),
                 column(v.word(words::kLevels), Kind::Label)};
    // The number is the index of the shown column before which the member goes, and `true` marks a
    // list. The cells in row.jsonCells must follow the order of these columns.
    t.jsonColumns = {jsonColumn("name", Kind::Label, 0),
                     jsonColumn("levels", Kind::Label, 1, true)};
    for (const design::WithinFactor &f : v.design.within) {
        Row row;
        row.cells = {label(v.factorName(f.name)), count(static_cast<std::int64_t>(f.levels.size())),
                     label(joinedBy(f.levels, v.word(words::kListSeparator)))};
        // f.name and not factorName(f.name): a program looking the factor up must find the same
        // key in both languages.
        row.jsonCells = {label(f.name), labelList(f.levels)};
        t.rows.push_back(std::move(row));
    }
    t.notes.push_back(RichText::plainText(v.word(words::kConditionsLevelsNote)));
    return t;
}

// Each level's subjects: the groups' sizes summed over the other factors' levels.
std::vector<std::int64_t> levelSizes(const DesignView &v, std::size_t factor) {
    // Starts from zero for each level, so a level that no group's subjects fall in is reported as
    // 0. A level found in two groups of 10 and 12 subjects gets 22.
    std::vector<std::int64_t> sizes(v.design.between[factor].levels.size(), 0);
    const design::CheckedDesign &d = v.result.design;
    for (std::int32_t g = 0; g < d.groups; ++g) {
        // groupLevels gives one 0-based level index for each between factor of group g; [factor]
        // picks the one being counted. Every group is at one level of the factor, so the sizes add
        // up to the subjects of all groups.
        const auto level = static_cast<std::size_t>(design::groupLevels(v.design, g)[factor]);
        sizes[level] += d.groupSizes[static_cast<std::size_t>(g)];
    }
    return sizes;
}

// One row per between factor, with the subjects at each level. A design without between factors
// still gets the table, with no rows and a note that says so.
Table betweenTable(const DesignView &v) {
    Table t;
    t.id = "design_between";
    t.title = v.word(words::kBetweenFactorsTitle);
    t.json = JsonShape::ArrayOfRows;
    t.jsonParent = "design";
    t.jsonMember = "between";
    t.columns = {column(v.word(words::kFactor), Kind::Label, "name"),
                 column(v.word(words::kLevelCount), Kind::Count),
                 column(v.word(words::kLevelsWithSizes), Kind::Label),
                 column(v.word(words::kFactorKind), Kind::Label)};
    // Levels and sizes go in after the name, before shown column 1; 4 is one past the last shown
    // column, so "observed" comes at the end. The shown count, levels and kind have no JSON name
    // of their own, as these members carry the same facts.
    t.jsonColumns = {jsonColumn("levels", Kind::Label, 1, true),
                     jsonColumn("sizes", Kind::Count, 1, true),
                     jsonColumn("observed", Kind::Flag, 4)};
    for (std::size_t f = 0; f < v.design.between.size(); ++f) {
        const design::BetweenFactor &factor = v.design.between[f];
        const std::vector<std::int64_t> sizes = levelSizes(v, f);
        std::vector<std::string> shown;
        for (std::size_t l = 0; l < factor.levels.size(); ++l) {
            // sizes[l] belongs to factor.levels[l], since levelSizes counts by level index.
            shown.push_back(
                fillIn(v.word(words::kLevelWithSize), {factor.levels[l], formatCount(sizes[l])}));
        }
        Row row;
        row.cells = {
            label(factor.name), count(static_cast<std::int64_t>(factor.levels.size())),
            label(joinedBy(shown, v.word(words::kListSeparator))),
            label(factor.observed ? v.word(words::kMeasured) : v.word(words::kManipulated))};
        // In the order of jsonColumns: levels, sizes, observed. The flag stands for the word shown
        // in the last column, measured when set and manipulated when not.
        row.jsonCells = {labelList(factor.levels), countList(sizes),
                         flag(v.language, factor.observed)};
        t.rows.push_back(std::move(row));
    }
    t.notes.push_back(RichText::markup(v.design.between.empty() ? v.word(words::kNoBetweenFactors)
                                                                : v.word(words::kMeasuredNote)));
    return t;
}

// The groups as combinations of levels, one column per between factor and then the size.
// designTables asks for it with two or more between factors; with one, the sizes in betweenTable
// already say the same.
Table groupsTable(const DesignView &v) {
    Table t;
    t.id = "design_groups";
    t.title = v.word(words::kGroupsTitle);
    t.json = JsonShape::None;
    for (const design::BetweenFactor &f : v.design.between) {
        // The header is the user's text, so it goes through namedColumn instead of column, which
        // is given the program's own words here.
        t.columns.push_back(namedColumn(f.name, Kind::Label));
    }
    t.columns.push_back(column(v.word(words::kN), Kind::Count));
    const design::CheckedDesign &d = v.result.design;
    for (std::int32_t g = 0; g < d.groups; ++g) {
        // The level indices come in the order of design.between, which is also the order of the
        // columns set up above; the cells line up with the headers because of that.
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
        t.notes.insert(t.notes.begin(),
                       RichText::plainText(
                           fillIn(v.word(words::kExcluded), {formatCount(s.excludedSubjects)})));
    }
    // Collected first, so that one note names all the measured factors and none appears when there
    // are none.
    std::vector<std::string> measured;
    for (const design::BetweenFactor &f : v.design.between) {
        if (f.observed) {
            measured.push_back(f.name);
        }
    }
    if (!measured.empty()) {
        // the factors' names are the user's: only the note's own words go through the markup
        t.notes.push_back(
            design_cells::markupFilled(v.word(words::kMeasuredFactorsNote),
                                       {joinedBy(measured, v.word(words::kListSeparator))}));
    }
}

// The ANOVA table with the df and p of one correction in place of the uncorrected ones
// (--correction gg|hf), for the effects whose within part has 2 df or more; the others keep
// theirs. JSON is the same as without: every effect's own df and p, and each correction whole.
Table correctedEffectsTable(const DesignView &v) {
    // Each effect gives one row, the JSON cells beside it and, where one can be made, a sentence.
    // The shown cells start with the uncorrected test and are overwritten where the chosen
    // correction applies, while the JSON cells are filled from the effect itself and do not depend
    // on the choice.
    const Summary &s = v.summary;
    const Language language = v.language;
    // effectsTable comes here with a correction chosen, so whatever is not Huynh-Feldt is taken as
    // Greenhouse-Geisser.
    const bool huynhFeldt = v.result.correction == ShownCorrection::HuynhFeldt;
    const char *shortName =
        v.word(huynhFeldt ? words::kHuynhFeldtShort : words::kGreenhouseGeisserShort);
    const char *name = v.word(huynhFeldt ? words::kHuynhFeldt : words::kGreenhouseGeisser);
    Table t;
    t.id = "effects";
    t.title = v.word(words::kAnovaTitle);
    t.json = JsonShape::ArrayOfRows;
    // The corrected df are not whole numbers in general (2 and 18 with an epsilon of 0.75 are 1.5
    // and 13.5), hence Df and not Count. The columns for df, error df, p and epsilon carry no JSON
    // name, because what they show depends on the correction; jsonColumns supplies those members
    // with fixed meanings.
    t.columns = {
        column(v.word(words::kSource), Kind::Label),
        column(v.word(words::kSumOfSquares), Kind::Statistic, "ss"),
        column(fillIn(v.word(words::kDfCorrected), {shortName}), Kind::Df),
        column(v.word(words::kMeanSquare), Kind::Statistic, "ms"),
        column(v.word(words::kErrorSumOfSquares), Kind::Statistic, "error_ss"),
        column(fillIn(v.word(words::kErrorDfCorrected), {shortName}), Kind::Df),
        column(v.word(words::kErrorMeanSquare), Kind::Statistic, "error_ms"),
        column(v.word(words::kF), Kind::Statistic, "F"),
        column(fillIn(v.word(words::kPCorrected), {shortName}), Kind::P),
        column(v.word(words::kEpsilon), Kind::Proportion),
        column(v.word(words::kGeneralizedEtaSquaredSymbol), Kind::Proportion,
               "generalized_eta_squared"),
        column(v.word(words::kPartialEtaSquaredSymbol), Kind::Proportion, "partial_eta_squared"),
        column(atLevel(v.word(words::kPartialEtaSquaredCi), s.ciLevel), Kind::Interval,
               "partial_eta_squared_ci")};
    // JSON: as the table without a correction has it, member for member in the same order.
    constexpr std::size_t kDfColumn = 2, kErrorDfColumn = 5, kPColumn = 8, kEpsilonColumn = 9,
                          kEffectSizeColumn = 10;
    // The order decides the indices used for row.jsonCells below: 0 and 1 the effect, 2 to 4 its
    // uncorrected test, 5 to 8 Mauchly's test, 9 to 12 Greenhouse-Geisser, 13 to 16 Huynh-Feldt. A
    // member added or moved here means changing those numbers too.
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
        // Decides both whether the shown test is replaced and whether the JSON corrections have
        // values.
        const bool sphericity = v.hasSphericity(e);
        // The correction's own reason comes first; where it is empty, the reason why there is no
        // Mauchly test stands in for it.
        const Message &noCorrection =
            !e.correctionReason.empty() ? e.correctionReason : e.mauchlyReason;
        const std::optional<design::CorrectedTest> &chosen =
            huynhFeldt ? e.huynhFeldt : e.greenhouseGeisser;
        const std::string shown = effectLabel(v, e);
        Row row;
        // The df are converted to long double to be written as Df, so that corrected and
        // uncorrected rows of a column are formatted alike. The empty cell is epsilon, which stays
        // blank for an effect that needs no correction.
        row.cells = {
            label(shown),
            number(language, e.ss, Kind::Statistic),
            number(language, static_cast<long double>(e.df), Kind::Df),
            number(language, e.ms, Kind::Statistic),
            number(language, e.errorSs, Kind::Statistic),
            number(language, static_cast<long double>(e.errorDf), Kind::Df),
            number(language, e.errorMs, Kind::Statistic),
            number(language, e.F, Kind::Statistic),
            number(language, e.p, Kind::P),
            Cell{},
            number(language, e.generalizedEtaSquared, Kind::Proportion),
            number(language, e.partialEtaSquared, Kind::Proportion),
            interval(language, e.partialEtaSquaredLow, e.partialEtaSquaredHigh, Kind::Proportion)};
        // All four cells come from the same CorrectedTest, so the df, p and epsilon of a row agree
        // with one another.
        if (sphericity && chosen) {
            row.cells[kDfColumn] = number(language, chosen->df1, Kind::Df);
            row.cells[kErrorDfColumn] = number(language, chosen->df2, Kind::Df);
            row.cells[kPColumn] = number(language, chosen->p, Kind::P);
            row.cells[kEpsilonColumn] = number(language, chosen->epsilon, Kind::Proportion);
        } else if (sphericity) {
            // The uncorrected values must not stay here: under headers that name the correction
            // they would be read as corrected ones. The reason takes their place.
            for (const std::size_t c : {kDfColumn, kErrorDfColumn, kPColumn, kEpsilonColumn}) {
                row.cells[c] = undefined(language, noCorrection);
            }
        }
        // Sized first, since the cells are then filled by index and not appended.
        row.jsonCells.resize(t.jsonColumns.size());
        row.jsonCells[0] = label(e.name);
        row.jsonCells[1] = labelList(e.factors);
        // The effect's own df and p, even when the shown cells now hold corrected ones.
        row.jsonCells[2] = count(e.df);
        row.jsonCells[3] = count(e.errorDf);
        row.jsonCells[4] = number(language, e.p, Kind::P);
        if (e.mauchly) {
            row.jsonCells[5] = number(language, e.mauchly->W, Kind::Statistic);
            row.jsonCells[6] = number(language, e.mauchly->chi2, Kind::Statistic);
            row.jsonCells[7] = count(e.mauchly->df);
            row.jsonCells[8] = number(language, e.mauchly->p, Kind::P);
        } else {
            // The end is exclusive: cells 5 to 8, the four members of Mauchly's test, all get the
            // same reason.
            undefinedRun(language, row.jsonCells, 5, 9, e.mauchlyReason);
        }
        // Each pair holds the index of the correction's first JSON cell and a pointer to the
        // optional, hence the double dereference below. The four members stand in the same order
        // for both corrections: epsilon, df1, df2, p.
        for (const auto &[first, correction] : {std::pair{std::size_t{9}, &e.greenhouseGeisser},
                                                std::pair{std::size_t{13}, &e.huynhFeldt}}) {
            if (sphericity && *correction) {
                const design::CorrectedTest &c = **correction;
                row.jsonCells[first] = number(language, c.epsilon, Kind::Proportion);
                row.jsonCells[first + 1] = number(language, c.df1, Kind::Df);
                row.jsonCells[first + 2] = number(language, c.df2, Kind::Df);
                row.jsonCells[first + 3] = number(language, c.p, Kind::P);
            } else {
                undefinedRun(language, row.jsonCells, first, first + 4, noCorrection);
            }
        }
        t.rows.push_back(std::move(row));

        // The sentence uses the corrected test when there is one; otherwise it gets epsilon 1, the
        // effect's own df and p, and an empty correction name.
        const bool corrected = sphericity && chosen;
        const Correction test =
            corrected ? Correction{chosen->epsilon, chosen->df1, chosen->df2, chosen->p}
                      : Correction{1, static_cast<long double>(e.df),
                                   static_cast<long double>(e.errorDf), e.p};
        // effectSentence may give nothing, and the effect then has a row but no sentence.
        if (auto sentence =
                effectSentence(e.F, test, corrected ? name : "", e.generalizedEtaSquared)) {
            t.sentences.push_back({shown, std::move(*sentence)});
        }
    }
    // `name` comes from the vocabulary and not from the user, so it may go through the markup.
    t.notes.push_back(RichText::markup(fillIn(v.word(words::kEffectsCorrectedNote), {name})));
    if (huynhFeldt) {
        t.notes.push_back(RichText::markup(v.word(words::kHuynhFeldtLecoutre)));
    }
    effectsNotes(v, t);
    return t;
}

// The ANOVA table as shown when no correction was chosen: the uncorrected test with the
// Greenhouse-Geisser df and p in columns of their own. Any other choice is handed to
// correctedEffectsTable, which must keep the same id and the same JSON members.
Table effectsTable(const DesignView &v) {
    if (v.result.correction != ShownCorrection::None) {
        return correctedEffectsTable(v);
    }
    const Summary &s = v.summary;
    Table t;
    t.id = "effects";
    t.title = v.word(words::kAnovaTitle);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {
        column(v.word(words::kSource), Kind::Label),
        column(v.word(words::kSumOfSquares), Kind::Statistic, "ss"),
        column(v.word(words::kDf), Kind::Count, "df"),
        column(v.word(words::kMeanSquare), Kind::Statistic, "ms"),
        column(v.word(words::kErrorSumOfSquares), Kind::Statistic, "error_ss"),
        column(v.word(words::kErrorDf), Kind::Count, "error_df"),
        column(v.word(words::kErrorMeanSquare), Kind::Statistic, "error_ms"),
        column(v.word(words::kF), Kind::Statistic, "F"),
        column(v.word(words::kP), Kind::P, "p"),
        column(v.word(words::kDf1GreenhouseGeisser), Kind::Df, "greenhouse_geisser/df1"),
        column(v.word(words::kDf2GreenhouseGeisser), Kind::Df, "greenhouse_geisser/df2"),
        column(v.word(words::kPGreenhouseGeisser), Kind::P, "greenhouse_geisser/p"),
        column(v.word(words::kGeneralizedEtaSquaredSymbol), Kind::Proportion,
               "generalized_eta_squared"),
        column(v.word(words::kPartialEtaSquaredSymbol), Kind::Proportion, "partial_eta_squared"),
        column(atLevel(v.word(words::kPartialEtaSquaredCi), s.ciLevel), Kind::Interval,
               "partial_eta_squared_ci")};
    // JSON: the effect's name and factors first, then its tests, then each correction whole
    // (its epsilon beside the df and p the shown columns hold) before the effect sizes.
    constexpr std::size_t kGreenhouseGeisserColumn = 9, kEffectSizeColumn = 12;
    // Indices in row.jsonCells: 0 and 1 the effect, 2 to 5 Mauchly's test, 6 the
    // Greenhouse-Geisser epsilon, 7 to 10 Huynh-Feldt. The df, p and the Greenhouse-Geisser df and
    // p are missing from this list because the shown columns already carry their JSON names.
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
        const std::string name = effectLabel(v, e);
        // The three empty cells hold the places of the Greenhouse-Geisser df1, df2 and p (columns
        // 9 to 11). They are filled below where the correction applies and stay blank elsewhere,
        // for instance for a between effect.
        row.cells = {label(name),
                     number(v.language, e.ss, Kind::Statistic),
                     count(e.df),
                     number(v.language, e.ms, Kind::Statistic),
                     number(v.language, e.errorSs, Kind::Statistic),
                     count(e.errorDf),
                     number(v.language, e.errorMs, Kind::Statistic),
                     number(v.language, e.F, Kind::Statistic),
                     number(v.language, e.p, Kind::P),
                     Cell{},
                     Cell{},
                     Cell{},
                     number(v.language, e.generalizedEtaSquared, Kind::Proportion),
                     number(v.language, e.partialEtaSquared, Kind::Proportion),
                     interval(v.language, e.partialEtaSquaredLow, e.partialEtaSquaredHigh,
                              Kind::Proportion)};
        // As many cells as jsonColumns, to be filled by index; each branch below must cover its
        // whole range.
        row.jsonCells.resize(t.jsonColumns.size());
        row.jsonCells[0] = label(e.name);
        row.jsonCells[1] = labelList(e.factors);
        if (e.mauchly) {
            row.jsonCells[2] = number(v.language, e.mauchly->W, Kind::Statistic);
            row.jsonCells[3] = number(v.language, e.mauchly->chi2, Kind::Statistic);
            row.jsonCells[4] = count(e.mauchly->df);
            row.jsonCells[5] = number(v.language, e.mauchly->p, Kind::P);
        } else {
            undefinedRun(v.language, row.jsonCells, 2, 6, e.mauchlyReason);
        }
        // Corrections only where sphericity can fail; elsewhere why not (a between effect, one
        // df).
        const bool sphericity = v.hasSphericity(e);
        // Used for both corrections. An effect without a reason of its own for the corrections
        // gives the one for the absent Mauchly test.
        const Message &noCorrection =
            !e.correctionReason.empty() ? e.correctionReason : e.mauchlyReason;
        // One correction fills two places: epsilon goes to the JSON cells alone, while df1, df2
        // and p go to the shown cells, which JSON reads too.
        if (sphericity && e.greenhouseGeisser) {
            const design::CorrectedTest &c = *e.greenhouseGeisser;
            row.jsonCells[6] = number(v.language, c.epsilon, Kind::Proportion);
            row.cells[kGreenhouseGeisserColumn] = number(v.language, c.df1, Kind::Df);
            row.cells[kGreenhouseGeisserColumn + 1] = number(v.language, c.df2, Kind::Df);
            row.cells[kGreenhouseGeisserColumn + 2] = number(v.language, c.p, Kind::P);
        } else {
            row.jsonCells[6] = undefined(v.language, noCorrection);
        }
        if (sphericity && e.huynhFeldt) {
            const design::CorrectedTest &c = *e.huynhFeldt;
            row.jsonCells[7] = number(v.language, c.epsilon, Kind::Proportion);
            row.jsonCells[8] = number(v.language, c.df1, Kind::Df);
            row.jsonCells[9] = number(v.language, c.df2, Kind::Df);
            row.jsonCells[10] = number(v.language, c.p, Kind::P);
        } else {
            undefinedRun(v.language, row.jsonCells, 7, 11, noCorrection);
        }
        t.rows.push_back(std::move(row));

        // Without a corrected test the sentence reports the effect's own df and p with epsilon 1
        // and no correction named.
        const bool corrected = sphericity && e.greenhouseGeisser;
        const Correction test =
            corrected ? Correction{e.greenhouseGeisser->epsilon, e.greenhouseGeisser->df1,
                                   e.greenhouseGeisser->df2, e.greenhouseGeisser->p}
                      : Correction{1, static_cast<long double>(e.df),
                                   static_cast<long double>(e.errorDf), e.p};
        if (auto sentence =
                effectSentence(e.F, test, corrected ? v.word(words::kGreenhouseGeisser) : "",
                               e.generalizedEtaSquared)) {
            t.sentences.push_back({name, std::move(*sentence)});
        }
    }
    // Added before effectsNotes, which puts the note on excluded subjects in front of this one and
    // the note on measured factors behind it.
    t.notes.push_back(RichText::markup(v.word(words::kEffectsNote)));
    effectsNotes(v, t);
    return t;
}

// Mauchly's test for the effects whose within part has 2 df or more. It has no JSON of its own, as
// effectsTable and correctedEffectsTable write the same values as "mauchly/..." members.
Table sphericityTable(const DesignView &v) {
    Table t;
    t.id = "effect_sphericity";
    t.title = v.word(words::kSphericityTitle);
    t.json = JsonShape::None;
    t.columns = {column(v.word(words::kSource), Kind::Label),
                 column(v.word(words::kMauchlyW), Kind::Statistic),
                 column(v.word(words::kChiSquared), Kind::Statistic),
                 column(v.word(words::kDf), Kind::Count), column(v.word(words::kP), Kind::P)};
    for (const design::DesignEffect &e : v.analysis.effects) {
        // An effect with a within part of 0 or 1 df gets no row at all, unlike one whose test
        // could not be computed, which keeps its row and says why.
        if (!v.hasSphericity(e)) {
            continue;
        }
        Row row;
        row.cells = {label(effectLabel(v, e))};
        if (e.mauchly) {
            row.cells.push_back(number(v.language, e.mauchly->W, Kind::Statistic));
            row.cells.push_back(number(v.language, e.mauchly->chi2, Kind::Statistic));
            row.cells.push_back(count(e.mauchly->df));
            row.cells.push_back(number(v.language, e.mauchly->p, Kind::P));
        } else {
            // The label is already in place; resize keeps it and fills the other four cells with
            // the reason.
            row.cells.resize(t.columns.size(), undefined(v.language, e.mauchlyReason));
        }
        t.rows.push_back(std::move(row));
    }
    // A design of between factors and two-level within factors comes to this: the note explains
    // the empty table.
    if (t.rows.empty()) {
        t.notes.push_back(RichText::plainText(v.word(words::kNoSphericityEffects)));
    }
    return t;
}

// Two rows for each effect that sphericity concerns, Greenhouse-Geisser and then Huynh-Feldt,
// whichever correction the ANOVA table shows. Like sphericityTable it is for readers; JSON has the
// same numbers with each effect.
Table correctionsTable(const DesignView &v) {
    Table t;
    t.id = "effect_corrections";
    t.title = v.word(words::kCorrectionsTitle);
    t.json = JsonShape::None;
    t.columns = {column(v.word(words::kSource), Kind::Label),
                 column(v.word(words::kCorrection), Kind::Label),
                 column(v.word(words::kEpsilon), Kind::Proportion),
                 column(v.word(words::kDf1), Kind::Df),
                 column(v.word(words::kDf2), Kind::Df),
                 column(v.word(words::kP), Kind::P)};
    // Set once a Huynh-Feldt row has values, so that the note on how that epsilon is computed does
    // not appear under a table that shows none.
    bool huynhFeldt = false;
    for (const design::DesignEffect &e : v.analysis.effects) {
        if (!v.hasSphericity(e)) {
            continue;
        }
        // Pointers to the optionals, so nothing is copied and the address can tell the two turns
        // apart.
        for (const auto &[name, correction] :
             {std::pair{v.word(words::kGreenhouseGeisser), &e.greenhouseGeisser},
              std::pair{v.word(words::kHuynhFeldt), &e.huynhFeldt}}) {
            Row row;
            row.cells = {label(effectLabel(v, e)), label(name)};
            if (*correction) {
                const design::CorrectedTest &c = **correction;
                row.cells.push_back(number(v.language, c.epsilon, Kind::Proportion));
                row.cells.push_back(number(v.language, c.df1, Kind::Df));
                row.cells.push_back(number(v.language, c.df2, Kind::Df));
                row.cells.push_back(number(v.language, c.p, Kind::P));
            } else {
                // The row keeps its effect and correction names, and epsilon, df1, df2 and p give
                // the reason.
                row.cells.resize(t.columns.size(), undefined(v.language, e.correctionReason));
            }
            // Comparing addresses picks out the Huynh-Feldt turn without comparing the names,
            // which depend on the language.
            huynhFeldt = huynhFeldt || (correction == &e.huynhFeldt && *correction);
            t.rows.push_back(std::move(row));
        }
    }
    if (t.rows.empty()) {
        t.notes.push_back(RichText::plainText(v.word(words::kNoSphericityEffects)));
    }
    if (huynhFeldt) {
        t.notes.push_back(RichText::markup(v.word(words::kHuynhFeldtLecoutre)));
    }
    return t;
}

// The descriptives of each group under each condition. The columns depend on the design: one for
// each between factor, one for each within factor, then the condition's name and its statistics;
// the cells of a row are appended in exactly that order.
Table cellsTable(const DesignView &v) {
    const Summary &s = v.summary;
    Table t;
    t.id = "cells";
    t.title = v.word(words::kCellsTitle);
    t.json = JsonShape::ArrayOfRows;
    for (const design::BetweenFactor &f : v.design.between) {
        // The slash puts the member inside an object, so a row's levels are gathered under "group"
        // and "levels", keyed by factor.
        t.columns.push_back(namedColumn(f.name, Kind::Label, "group/" + f.name));
    }
    for (const design::WithinFactor &f : v.design.within) {
        // The header is the shown name and may be translated; the JSON key keeps the design's
        // name.
        t.columns.push_back(namedColumn(v.factorName(f.name), Kind::Label, "levels/" + f.name));
    }
    t.columns.push_back(column(v.word(words::kCondition), Kind::Label));
    // The elements of an initializer list are const, so each is copied into c and the copy is then
    // moved into the table.
    for (Column c : {column(v.word(words::kN), Kind::Count, "n"),
                     column(v.word(words::kMean), Kind::Statistic, "mean"),
                     column(v.word(words::kSd), Kind::Statistic, "sd"),
                     column(v.word(words::kSe), Kind::Statistic, "se"),
                     column(atLevel(v.word(words::kCi), s.ciLevel), Kind::Interval, "ci95")}) {
        t.columns.push_back(std::move(c));
    }
    // Each group's levels once, each condition's too.
    std::vector<std::vector<std::string>> groupLevels, conditionLevels;
    // The local groupLevels hides the function of that name, so the call has to be written
    // design::groupLevels; the same holds for conditionLevels below.
    for (std::int32_t g = 0; g < v.analysis.groups; ++g) {
        const std::vector<std::int32_t> levels = design::groupLevels(v.design, g);
        std::vector<std::string> names;
        for (std::size_t f = 0; f < levels.size(); ++f) {
            names.push_back(v.design.between[f].levels[static_cast<std::size_t>(levels[f])]);
        }
        groupLevels.push_back(std::move(names));
    }
    // Conditions are numbered from 0 here, and conditionLevels[j] holds the level names of
    // condition j in the order of design.within.
    for (std::int32_t j = 0; j < v.analysis.conditions; ++j) {
        const std::vector<std::int32_t> levels = design::conditionLevels(v.design, j);
        std::vector<std::string> names;
        for (std::size_t f = 0; f < levels.size(); ++f) {
            names.push_back(v.design.within[f].levels[static_cast<std::size_t>(levels[f])]);
        }
        conditionLevels.push_back(std::move(names));
    }
    for (const design::CellDescriptive &d : v.analysis.cells) {
        // Has to come before the lookup below: kAllGroups is a marker and not a group's number,
        // and must not be used as an index.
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
        // d.condition counts from 0 and conditionName from 1.
        row.cells.push_back(label(conditionName(s, d.condition + 1)));
        row.cells.push_back(count(d.n));
        row.cells.push_back(number(v.language, d.mean, Kind::Statistic));
        row.cells.push_back(number(v.language, d.sd, Kind::Statistic));
        row.cells.push_back(number(v.language, d.se, Kind::Statistic));
        row.cells.push_back(interval(v.language, d.ciLow, d.ciHigh));
        t.rows.push_back(std::move(row));
    }
    // The second value is the quantile of a two-sided interval: a level of 0.95 leaves 0.025 on
    // each side, and (1 + 0.95) / 2 = 0.975.
    t.notes.push_back(
        RichText::markup(fillIn(v.word(words::kDescriptivesCi),
                                {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
    return t;
}

} // namespace

// Requires s.design to be set, as it is dereferenced at once. The tables come in a fixed order:
// the design's factors and groups, the mixed model, the ANOVA and what belongs to it, the
// follow-up tests. The last two parts are emptied at the end when the complete subjects cannot be
// analysed.
std::vector<Table> designTables(const Summary &s, Language language) {
    const DesignView v{s, *s.design, s.design->design.design, s.design->analysis, language};
    std::vector<Table> tables;
    tables.push_back(withinTable(v));
    tables.push_back(betweenTable(v));
    // With a single between factor its levels are the groups, and betweenTable has already given
    // their sizes.
    if (v.design.between.size() > 1) {
        tables.push_back(groupsTable(v));
    }
    for (Table &t : designMixedTables(s, language)) {
        tables.push_back(std::move(t));
    }
    // The index of the first table that rests on the complete subjects. With two between factors
    // and one mixed-model table it is 4. A table that does not depend on them must be added above
    // this line, or it is emptied with the others.
    const std::size_t analysed = tables.size();
    // The builders share one signature, so the loop's list alone sets their order.
    for (const auto build : {effectsTable, sphericityTable, correctionsTable, cellsTable}) {
        tables.push_back(build(v));
    }
    for (Table &t : followUpTables(s, language)) {
        tables.push_back(std::move(t));
    }
    if (const Message &why = s.design->completeSubjectsReason; !why.empty()) {
        // the mixed model's alone: nothing to compute the others from, each says why in its
        // place
        for (std::size_t i = analysed; i < tables.size(); ++i) {
            // The id, title and columns stay, so the table keeps its place and its headers; the
            // rows, notes and sentences built above are dropped and absentReason takes over. The
            // loop runs to the end of the list and so covers the follow-up tables as well.
            Table &t = tables[i];
            t.rows.clear();
            t.notes.clear();
            t.sentences.clear();
            t.absentReason = why.in(language);
        }
    }
    return tables;
}

} // namespace rmanova
