// The tables of a design's follow-up tests and of its mixed model (follow_up_tables.h lists
// them). Names of factors and levels are the user's, shown as given: in headers and cells as
// plain text, and put into a note's fixed text only after its markup is read.
//
// A post hoc table or an effect's marginal means are one table each for readers, and one
// array for programs: the JSON renderer writes the rows of the tables of one member together
// (json_render.cpp), each row naming its effect (and factor) itself.
//
// A text made one way or another is assigned in an if, not chosen by ?: between two
// temporaries: with g++ 12 an allocation that fails in one arm there ends in the destruction
// of a temporary out of its scope (AddressSanitizer, allocation_failure_test.cpp).
#include "statistics/tables/follow_up_tables.h"

#include "statistics/design/design_follow_up.h"
#include "statistics/design/design_texts.h"
#include "statistics/mixed/design_mixed_model.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/design_vocabulary.h"
#include "statistics/tables/follow_up_vocabulary.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/results_sentences.h"
#include "text/shift_jis.h"

#include <algorithm>

namespace rmanova {
namespace {

using Kind = ColumnKind;
using namespace table_cells;
using design_cells::joinedBy;
using design_cells::jsonColumn;
using design_cells::markupFilled;
using design_cells::namedColumn;

// What the table builders below share, passed as one argument. It holds references, so the Summary
// must outlive it; followUpTables and designMixedTables make it as a local from the summary they
// are given.
struct FollowUpView {
    const Summary &summary;
    const DesignSummary &result;
    const design::Design &design;
    Language language;

    const char *word(const Word &w) const { return w.in(language); }
    // A factor's name as the tables show it (design_cells::shownFactorName).
    std::string factorName(const std::string &name) const {
        // The shown name is for headers, titles and cells that people read. JSON keys and JSON
        // cells take the design's own name instead, so they do not follow the language.
        return design_cells::shownFactorName(result, name, language);
    }
    std::string factorsLabel(const std::vector<std::string> &factors) const {
        std::vector<std::string> shown;
        shown.reserve(factors.size());
        for (const std::string &f : factors) {
            shown.push_back(factorName(f));
        }
        return joinedBy(shown, words::kEffectTimes);
    }

    // The effect named `name` ("angle:noise"), or nullptr.
    const design::DesignEffect *effect(const std::string &name) const {
        const auto &effects = result.analysis.effects;
        const auto found =
            std::find_if(effects.begin(), effects.end(),
                         [&](const design::DesignEffect &e) { return e.name == name; });
        // The pointer leads into result.analysis.effects itself, not to a copy; number() depends
        // on that when it subtracts the start of the vector.
        return found == effects.end() ? nullptr : &*found;
    }
    // How readers read an effect's name: its factors joined by " × ".
    std::string label(const std::string &name) const {
        const design::DesignEffect *e = effect(name);
        // A name that matches no effect is returned unchanged, so a title or sentence still has
        // something to show.
        return e ? factorsLabel(e->factors) : name;
    }
    // The effect's number in the ANOVA table (1-based), for the ids of its tables.
    std::size_t number(const std::string &name) const {
        const design::DesignEffect *e = effect(name);
        // The third effect lies 2 past the start of the vector and so gets number 3. An unknown
        // name gives 0, which no effect has, and isFollowUpOf, comparing with effect + 1, then
        // matches the table to none.
        return e ? static_cast<std::size_t>(e - result.analysis.effects.data()) + 1 : 0;
    }
    // The factor's number among the effect's factors (1-based).
    std::size_t factorNumber(const std::string &name, const std::string &factor) const {
        const design::DesignEffect *e = effect(name);
        if (!e) {
            return 0;
        }
        const auto found = std::find(e->factors.begin(), e->factors.end(), factor);
        // In an effect of two factors the second gives 2. A factor that is not in the effect gives
        // 3 there, one past the last, since find then returns the end; only an unknown effect
        // gives 0.
        return static_cast<std::size_t>(found - e->factors.begin()) + 1;
    }
};

// The adjustment's name in a note or a header: Holm, ..., empty for none.
const char *adjustmentName(design::Adjustment how) {
    // There is no default case, so a compiler that checks enumerations can point here when an
    // adjustment is added. The none case leaves the switch for the empty text below.
    switch (how) {
    case design::Adjustment::holm:
        return design::texts::kHolmName;
    case design::Adjustment::bonferroni:
        return design::texts::kBonferroniName;
    case design::Adjustment::tukey:
        return design::texts::kTukeyName;
    case design::Adjustment::sidak:
        return design::texts::kSidakName;
    case design::Adjustment::none:
        break;
    }
    return "";
}

// "騒音 = なし".
std::string levelText(const FollowUpView &v, const design::FactorLevel &l) {
    return fillIn(v.word(words::kFactorAtLevel), {v.factorName(l.factor), l.level});
}

// The levels keep the order they are given in. postHocTable uses this for the subject of a
// comparison made at fixed levels of other factors.
std::string levelsText(const FollowUpView &v, const std::vector<design::FactorLevel> &levels) {
    std::vector<std::string> parts;
    parts.reserve(levels.size());
    for (const design::FactorLevel &l : levels) {
        parts.push_back(levelText(v, l));
    }
    return joinedBy(parts, v.word(words::kLevelSeparator));
}

// The factors of the effect of these terms, the between factors first, as the analysis of
// variance lists them.
std::vector<std::string> factorsOf(const design::Design &d, design::Term between,
                                   design::Term within) {
    // Bit f of a term stands for the factor at index f of its own list. With between 0 and within
    // binary 101, the result is the first and the third within factor.
    std::vector<std::string> names;
    for (std::size_t f = 0; f < d.between.size(); ++f) {
        if (between & (design::Term{1} << f)) {
            names.push_back(d.between[f].name);
        }
    }
    for (std::size_t f = 0; f < d.within.size(); ++f) {
        if (within & (design::Term{1} << f)) {
            names.push_back(d.within[f].name);
        }
    }
    return names;
}

// Every table of a kind left out with one reason, in its place.
Table leftOut(const char *id, std::string title, JsonShape shape, std::string reason) {
    // Only the id, title, shape and reason are set; no columns, rows or notes are added. The page
    // keeps its default, so a caller whose table belongs elsewhere sets it afterwards.
    Table t;
    t.id = id;
    t.title = std::move(title);
    t.json = shape;
    t.absentReason = std::move(reason);
    return t;
}

// ---- the marginal means --------------------------------------------------------------------

Table marginalMeansTable(const FollowUpView &v, const design::MarginalMeansTable &m) {
    // One row for each marginal mean: first a level cell for each factor of the effect, then the
    // mean, its standard error, the degrees of freedom and the interval. The columns are laid out
    // in that order and the row loop has to follow it.
    const long double level = v.summary.ciLevel;
    const Language language = v.language;
    Table t;
    // Effect 3 gives marginal_means_3. effect_follow_ups.cpp reads the number back out of this id
    // to find the table of a chosen effect, so the two must change together.
    t.id = "marginal_means_" + std::to_string(v.number(m.effect));
    t.title = fillIn(v.word(words::kEffectMeansTitle), {v.factorsLabel(m.factors)});
    t.json = JsonShape::ArrayOfRows;
    t.jsonMember = "marginal_means";
    for (const std::string &factor : m.factors) {
        // The header shows the factor's name as readers see it, while the JSON path keeps the
        // design's own name, so a program finds the same key in either language.
        t.columns.push_back(namedColumn(v.factorName(factor), Kind::Label, "levels/" + factor));
    }
    // The elements of an initializer list are const, so each is copied into c, and it is the copy
    // that is moved into the table.
    for (Column c : {column(v.word(words::kMean), Kind::Statistic, "mean"),
                     column(v.word(words::kSe), Kind::Statistic, "se"),
                     column(v.word(words::kDf), Kind::Count, "df"),
                     column(atLevel(v.word(words::kCi), level), Kind::Interval, "ci95")}) {
        t.columns.push_back(std::move(c));
    }
    t.jsonColumns = {jsonColumn("effect", Kind::Label, 0)};
    // The columns are already in place here, so a table left out for a reason still has its
    // headers, but no rows and no notes.
    if (!m.reason.empty()) {
        t.absentReason = m.reason.in(language);
        return t;
    }
    t.rows.reserve(m.means.size());
    for (const design::MarginalMean &mean : m.means) {
        Row row;
        // The cells go in by position, without looking at the factor's name, so mean.levels must
        // come in the order of m.factors for each level to land under its header.
        for (const design::FactorLevel &l : mean.levels) {
            row.cells.push_back(label(l.level));
        }
        row.cells.push_back(number(language, mean.mean, Kind::Statistic));
        row.cells.push_back(number(language, mean.se, Kind::Statistic));
        row.cells.push_back(count(mean.df));
        row.cells.push_back(interval(language, mean.ciLow, mean.ciHigh));
        // This is the effect by its own name, such as angle:noise, where the title joins the
        // factors for readers. There must be one JSON cell for each entry of jsonColumns.
        row.jsonCells = {label(m.effect)};
        t.rows.push_back(std::move(row));
    }
    // The second value is the quantile point of a two-sided interval: a level of 0.95 gives (1 +
    // 0.95) / 2 = 0.975, leaving 0.025 above it.
    t.notes.push_back(RichText::markup(fillIn(
        v.word(words::kEffectMeansNote), {formatPercent(level), formatLevel((1 + level) / 2)})));
    return t;
}

// ---- the post hoc comparisons --------------------------------------------------------------

// The family and the error term, as the table's notes say them.
std::vector<RichText> postHocNotes(const FollowUpView &v, const design::PostHocTable &p) {
    namespace texts = design::texts;
    // The family size is a number of levels, not of comparisons: 4 levels make 4 * 3 / 2 = 6
    // pairs, and 2 levels make 1. The first operand is widened so that the product is computed in
    // 64 bits.
    const std::int64_t pairs = std::int64_t{p.familySize} * (p.familySize - 1) / 2;
    RichText family;
    // The order of the cases matters. No adjustment is tested first, so its own sentence is used
    // even for a single pair; the single pair comes next, because with an adjustment chosen it
    // would otherwise be described as adjusted.
    if (p.adjust == design::Adjustment::none) {
        family = RichText::markup(v.word(texts::kPairsNotAdjusted));
    } else if (pairs == 1) {
        family = RichText::markup(v.word(texts::kOnePairNotAdjusted));
    } else if (p.by.empty()) {
        family = markupFilled(v.word(texts::kPairsAdjustedAll),
                              {formatCount(pairs), adjustmentName(p.adjust)});
    } else {
        // Here the comparisons are made at levels of other factors, and the note says by which
        // ones. One factor and a combination of several have sentences of their own, but both take
        // the same three values: names, pairs, adjustment.
        std::vector<std::string> quoted;
        for (const std::string &b : p.by) {
            quoted.push_back(fillIn(v.word(texts::kQuotedName), {v.factorName(b)}));
        }
        const Word &pattern =
            p.by.size() == 1 ? texts::kPairsAdjustedBy : texts::kPairsAdjustedByCombination;
        family = markupFilled(v.word(pattern), {joinedBy(quoted, v.word(texts::kNameSeparator)),
                                                formatCount(pairs), adjustmentName(p.adjust)});
    }
    // Anything but a separate error term gets the pooled note, so a new kind of error term would
    // need a case of its own here.
    const Word &error = p.error == design::ErrorTerm::separate ? texts::kSeparateErrorNote
                                                               : texts::kPooledErrorNote;
    return {family, RichText::markup(v.word(error))};
}

// Builds the comparisons of one factor within one effect. The columns are the levels of the other
// factors, the pair, five numbers, and the adjusted p when there is an adjustment; each row below
// pushes its cells in exactly that order.
Table postHocTable(const FollowUpView &v, const design::PostHocTable &p) {
    const Language language = v.language;
    const std::string effect = v.label(p.effect);
    const std::string factor = v.factorName(p.factor);
    const bool adjusted = p.adjust != design::Adjustment::none;
    Table t;
    // The second factor of effect 3 gives posthoc_3_2. The effect's number and the underscore
    // after it are what isFollowUpOf looks for; the factor's number keeps the tables of one
    // interaction apart.
    t.id = "posthoc_" + std::to_string(v.number(p.effect)) + "_" +
           std::to_string(v.factorNumber(p.effect, p.factor));
    // No other factors means a main effect, whose title needs only the effect; otherwise the title
    // also names the factor being compared.
    if (p.by.empty()) {
        t.title = fillIn(v.word(words::kPostHocMainTitle), {effect});
    } else {
        t.title = fillIn(v.word(words::kPostHocTitle), {effect, factor});
    }
    t.json = JsonShape::ArrayOfRows;
    t.jsonMember = "posthoc";
    for (const std::string &other : p.by) {
        t.columns.push_back(namedColumn(v.factorName(other), Kind::Label, "at/" + other));
    }
    // Taken before the pair's column is added, so it is that column's index: 0 for a main effect,
    // 2 with two other factors. The pair's column has no JSON key of its own; the members a and b
    // are placed at this index instead.
    const std::size_t pairColumn = t.columns.size();
    t.columns.push_back(namedColumn(fillIn(v.word(words::kPairsOf), {factor}), Kind::Label));
    for (Column c : {column(v.word(words::kMeanDifference), Kind::Statistic, "difference"),
                     column(v.word(words::kSe), Kind::Statistic, "se"),
                     column(v.word(words::kDf), Kind::Df, "df"),
                     column(v.word(words::kT), Kind::Statistic, "t"),
                     column(v.word(words::kP), Kind::P, "p")}) {
        t.columns.push_back(std::move(c));
    }
    // Without an adjustment readers get no second p column, as it would only be an unadjusted one
    // under another header.
    if (adjusted) {
        t.columns.push_back(column(fillIn(v.word(words::kPAdjusted), {adjustmentName(p.adjust)}),
                                   Kind::P, "p_adjusted"));
    }
    // JSON: the effect, the factor and the other factors' levels ("at", {} for a main effect)
    // first, the pair's levels by name, then the numbers, the adjustment and the error term.
    t.jsonColumns = {jsonColumn("effect", Kind::Label, 0), jsonColumn("factor", Kind::Label, 0),
                     jsonColumn("at/", Kind::Label, 0), jsonColumn("a", Kind::Label, pairColumn),
                     jsonColumn("b", Kind::Label, pairColumn)};
    // Programs find p_adjusted either way: as the visible column when there is an adjustment,
    // otherwise as a JSON column after the last visible one. The row loop repeats this condition,
    // and both must agree or the later JSON cells shift by one.
    if (!adjusted) {
        t.jsonColumns.push_back(jsonColumn("p_adjusted", Kind::P, t.columns.size()));
    }
    t.jsonColumns.push_back(jsonColumn("adjust", Kind::Label, t.columns.size()));
    t.jsonColumns.push_back(jsonColumn("error", Kind::Label, t.columns.size()));
    // As with the marginal means, the reason is checked after the columns are laid out, so the
    // headers remain while rows, sentences and notes are left out.
    if (!p.reason.empty()) {
        t.absentReason = p.reason.in(language);
        return t;
    }
    // a family of one pair is not adjusted, and its sentence does not say so
    std::string adjustment;
    if (adjusted && p.familySize > 2) {
        adjustment = adjustmentName(p.adjust);
    }
    t.rows.reserve(p.comparisons.size());
    for (const design::PostHocComparison &c : p.comparisons) {
        const std::string pair = c.a + v.word(words::kPairSeparator) + c.b;
        Row row;
        // The levels must come in the order of p.by, since the columns were made from that list
        // and the cells are placed by position. For a main effect the list is empty and the row
        // starts with the pair.
        for (const design::FactorLevel &l : c.at) {
            row.cells.push_back(label(l.level));
        }
        row.cells.push_back(label(pair));
        row.cells.push_back(number(language, c.difference, Kind::Statistic));
        row.cells.push_back(number(language, c.se, Kind::Statistic));
        row.cells.push_back(number(language, c.df, Kind::Df));
        row.cells.push_back(number(language, c.t, Kind::Statistic));
        row.cells.push_back(number(language, c.p, Kind::P));
        if (adjusted) {
            row.cells.push_back(number(language, c.pAdjusted, Kind::P));
        }
        // The empty Cell stands for the "at/" entry of jsonColumns and keeps a and b in their
        // places. The levels themselves come from the visible columns, whose paths start with the
        // same "at/".
        row.jsonCells = {label(p.effect), label(p.factor), Cell{}, label(c.a), label(c.b)};
        if (!adjusted) {
            row.jsonCells.push_back(number(language, c.pAdjusted, Kind::P));
        }
        // The adjustment and the error term are repeated on every row, because the rows of several
        // post hoc tables are written into one JSON array and have to be readable by themselves.
        row.jsonCells.push_back(label(design::adjustmentWord(p.adjust)));
        row.jsonCells.push_back(label(design::errorTermWord(p.error)));
        t.rows.push_back(std::move(row));
        // The sentence takes pAdjusted whether or not there is an adjustment, and the adjustment's
        // name is what tells the cases apart. A comparison for which no sentence comes back still
        // has its row.
        if (auto sentence = postHocSentence(c.t, c.df, c.pAdjusted, adjustment)) {
            std::string subject;
            // A main effect's subject is the effect and the pair; in an interaction the fixed
            // levels are added, since the same pair occurs once for each combination of them.
            if (c.at.empty()) {
                subject = fillIn(v.word(words::kPairSubject), {effect, pair});
            } else {
                subject =
                    fillIn(v.word(words::kPairAtSubject), {effect, pair, levelsText(v, c.at)});
            }
            t.sentences.push_back({std::move(subject), std::move(*sentence)});
        }
    }
    // The loop keeps the returned vector alive until it ends, so the notes can be moved out of it
    // by reference.
    for (RichText &note : postHocNotes(v, p)) {
        t.notes.push_back(std::move(note));
    }
    return t;
}

// ---- the simple effects --------------------------------------------------------------------

Table simpleEffectsTable(const FollowUpView &v) {
    // Puts the simple effects of all two-way interactions into one table, with one adjustment for
    // the whole of it. Cells for readers are pushed in column order, JSON cells are written by
    // index, so the layout worked out before the row loop decides where each value goes.
    const Language language = v.language;
    const design::FollowUps &f = v.result.followUps;
    const bool adjusted = f.simpleAdjust != design::Adjustment::none;
    Table t;
    t.id = "simple_effects";
    t.title = v.word(words::kSimpleEffectsTitle);
    t.json = JsonShape::ArrayOfRows;
    // JSON: the factor by the design's name (a program's, in either language)
    t.columns = {column(v.word(words::kSimpleEffectFactor), Kind::Label),
                 column(v.word(words::kSimpleEffectAt), Kind::Label),
                 column(v.word(words::kF), Kind::Statistic, "F"),
                 column(v.word(words::kDf1), Kind::Count, "df1"),
                 column(v.word(words::kDf2), Kind::Count, "df2"),
                 column(v.word(words::kP), Kind::P, "p")};
    if (adjusted) {
        t.columns.push_back(
            column(fillIn(v.word(words::kPAdjusted), {adjustmentName(f.simpleAdjust)}), Kind::P,
                   "p_adjusted"));
    }
    // The number of columns before the Greenhouse-Geisser ones: 6, or 7 with an adjusted p. The
    // JSON members for the adjustment and epsilon are placed at this index, after the p values.
    const std::size_t correction = t.columns.size();
    for (Column c :
         {column(v.word(words::kDf1GreenhouseGeisser), Kind::Df, "greenhouse_geisser/df1"),
          column(v.word(words::kDf2GreenhouseGeisser), Kind::Df, "greenhouse_geisser/df2"),
          column(v.word(words::kPGreenhouseGeisser), Kind::P, "greenhouse_geisser/p"),
          column(v.word(words::kGeneralizedEtaSquaredSymbol), Kind::Proportion,
                 "generalized_eta_squared"),
          column(v.word(words::kPartialEtaSquaredSymbol), Kind::Proportion,
                 "partial_eta_squared")}) {
        t.columns.push_back(std::move(c));
    }
    // JSON: "at" the other factor's level by name, the adjusted p (p itself when not
    // adjusted) and the adjustment, the correction whole with its epsilon.
    t.jsonColumns.push_back(jsonColumn("effect", Kind::Label, 0));
    // The other factors, each once, in the order they first appear. An interaction angle:noise
    // tested in both directions gives two entries, and each becomes a JSON column of its own.
    std::vector<std::string> atFactors;
    for (const design::SimpleEffect &s : f.simpleEffects) {
        if (std::find(atFactors.begin(), atFactors.end(), s.at.factor) == atFactors.end()) {
            atFactors.push_back(s.at.factor);
        }
    }
    for (const std::string &factor : atFactors) {
        // Index 2 puts these after the two label columns and before F. The label columns have no
        // JSON key, so this is how a program learns the level.
        t.jsonColumns.push_back(jsonColumn("at/" + factor, Kind::Label, 2));
    }
    // The index of the first JSON column after the effect and the levels: with two factors in
    // atFactors it is 1 + 2 = 3. Each row starts its remaining JSON cells from here.
    const std::size_t atColumns = t.jsonColumns.size();
    if (!adjusted) {
        t.jsonColumns.push_back(jsonColumn("p_adjusted", Kind::P, correction));
    }
    t.jsonColumns.push_back(jsonColumn("adjust", Kind::Label, correction));
    t.jsonColumns.push_back(jsonColumn("greenhouse_geisser/epsilon", Kind::Proportion, correction));
    // Both arms are character pointers, so the choice makes no temporary string; the string is
    // built once from the chosen pointer.
    const std::string adjustment = adjusted ? adjustmentName(f.simpleAdjust) : "";
    // Every simple effect must push exactly one row, in this order, even one without a test:
    // followUpsOfEffect matches rows to simpleEffects by index to pick out one interaction's.
    for (const design::SimpleEffect &s : f.simpleEffects) {
        Row row;
        row.cells = {label(v.factorName(s.effect)), label(levelText(v, s.at))};
        // The row gets its full width at once, with empty cells. Only the column of this row's own
        // factor is filled below, and those of the other factors in atFactors stay empty.
        row.jsonCells.resize(t.jsonColumns.size());
        row.jsonCells[0] = label(s.effect);
        const auto at = std::find(atFactors.begin(), atFactors.end(), s.at.factor);
        // The 1 skips the effect's cell at index 0. The search finds the factor, since atFactors
        // was collected from this same list.
        row.jsonCells[static_cast<std::size_t>(at - atFactors.begin()) + 1] = label(s.at.level);
        std::size_t next = atColumns;
        if (!s.test) {
            // The two label cells are kept and the rest of the row is filled up to the table's
            // width, each cell giving the reason there is no test.
            row.cells.resize(t.columns.size(), undefined(language, s.reason));
            for (std::size_t j = next; j < row.jsonCells.size(); ++j) {
                row.jsonCells[j] = undefined(language, s.reason);
            }
            // The adjustment is known even without a test, so its cell is written over the reason.
            // Unadjusted rows have p_adjusted before it: with atColumns 3, that is cell 3, the
            // adjustment cell 4 and epsilon cell 5. With an adjustment, it is cell 3 itself.
            row.jsonCells[adjusted ? next : next + 1] =
                label(design::adjustmentWord(f.simpleAdjust));
            t.rows.push_back(std::move(row));
            continue;
        }
        const design::DesignEffect &e = *s.test;
        row.cells.push_back(number(language, e.F, Kind::Statistic));
        row.cells.push_back(count(e.df));
        row.cells.push_back(count(e.errorDf));
        row.cells.push_back(number(language, e.p, Kind::P));
        if (adjusted) {
            row.cells.push_back(number(language, s.pAdjusted, Kind::P));
        } else {
            // This cell exists only when the table is not adjusted, under the same condition as
            // its column above. Advancing next moves on to the adjustment's cell.
            row.jsonCells[next++] = number(language, s.pAdjusted, Kind::P);
        }
        // After this, next points at the epsilon cell, the last one, which both branches below
        // fill.
        row.jsonCells[next++] = label(design::adjustmentWord(f.simpleAdjust));
        // a correction only where sphericity can fail (a within effect of 2 df or more)
        const bool sphericity = e.within != 0 && e.df > 1;
        // The correction's own reason goes first; when it is empty, the reason from Mauchly's test
        // is given instead.
        const Message &noCorrection =
            !e.correctionReason.empty() ? e.correctionReason : e.mauchlyReason;
        // A factor of 2 levels has 1 df and gets no correction; 3 levels give 2 df and can have
        // one. Both branches add three cells for readers, so the two effect sizes after them stay
        // in their columns.
        if (sphericity && e.greenhouseGeisser) {
            const design::CorrectedTest &c = *e.greenhouseGeisser;
            row.cells.push_back(number(language, c.df1, Kind::Df));
            row.cells.push_back(number(language, c.df2, Kind::Df));
            row.cells.push_back(number(language, c.p, Kind::P));
            row.jsonCells[next] = number(language, c.epsilon, Kind::Proportion);
        } else {
            // blank for readers; in JSON the object is null with the reason
            row.cells.insert(row.cells.end(), 3, Cell{});
            row.jsonCells[next] = undefined(language, noCorrection);
        }
        row.cells.push_back(number(language, e.generalizedEtaSquared, Kind::Proportion));
        row.cells.push_back(number(language, e.partialEtaSquared, Kind::Proportion));
        t.rows.push_back(std::move(row));

        const std::string subject = fillIn(v.word(words::kSimpleEffectSubject),
                                           {v.factorName(s.effect), levelText(v, s.at)});
        std::optional<RichText> sentence;
        // The table has up to three p values for a row, and the sentence reports one. An adjusted
        // p comes first, given with the uncorrected df; then the Greenhouse-Geisser test with its
        // own df; then the plain test. An epsilon of 1 goes with df left as they are.
        if (adjusted) {
            sentence = effectSentence(e.F,
                                      Correction{1, static_cast<long double>(e.df),
                                                 static_cast<long double>(e.errorDf), s.pAdjusted},
                                      "", e.generalizedEtaSquared, adjustment);
        } else if (sphericity && e.greenhouseGeisser) {
            const design::CorrectedTest &c = *e.greenhouseGeisser;
            sentence = effectSentence(e.F, Correction{c.epsilon, c.df1, c.df2, c.p},
                                      v.word(words::kGreenhouseGeisser), e.generalizedEtaSquared);
        } else {
            sentence = effectSentence(e.F,
                                      Correction{1, static_cast<long double>(e.df),
                                                 static_cast<long double>(e.errorDf), e.p},
                                      "", e.generalizedEtaSquared);
        }
        if (sentence) {
            t.sentences.push_back({subject, std::move(*sentence)});
        }
    }
    // Without simple effects the table is still returned, with its headers and a note that says
    // why it is empty. f.simpleNote is used only when there are rows for it to explain.
    if (f.simpleEffects.empty()) {
        t.notes.push_back(RichText::plainText(v.word(words::kNoSimpleEffects)));
    } else {
        t.notes.push_back(RichText::markup(v.word(words::kSimpleEffectsNote)));
        t.notes.push_back(RichText::markup(f.simpleNote.in(language)));
    }
    return t;
}

// ---- the multivariate tests ----------------------------------------------------------------

Table multivariateEffectsTable(const FollowUpView &v) {
    // One row for each effect with its four multivariate statistics side by side: one label column
    // and 4 * 5 = 20 numbers. When there are no such effects the table is still returned, with a
    // note of its own.
    const Language language = v.language;
    Table t;
    t.id = "multivariate_effects";
    t.page = TablePage::OtherTests;
    t.title = v.word(words::kMultivariateEffectsTitle);
    t.json = JsonShape::ArrayOfRows;
    t.columns = {column(v.word(words::kSource), Kind::Label)};
    for (const auto &[key, name] :
         {std::pair{"pillai", words::kPillaiShort}, std::pair{"wilks", words::kWilksShort},
          std::pair{"hotelling_lawley", words::kHotellingLawleyShort},
          std::pair{"roy", words::kRoyShort}}) {
        // The statistic's key and a slash start the path of its five columns, giving pillai/value,
        // pillai/F and so on, so that the four sets of F, df and p do not collide.
        const std::string object = std::string(key) + "/";
        t.columns.push_back(column(v.word(name), Kind::Statistic, object + "value"));
        t.columns.push_back(column(v.word(words::kF), Kind::Statistic, object + "F"));
        t.columns.push_back(column(v.word(words::kDf1), Kind::Df, object + "df1"));
        t.columns.push_back(column(v.word(words::kDf2), Kind::Df, object + "df2"));
        t.columns.push_back(column(v.word(words::kP), Kind::P, object + "p"));
    }
    t.jsonColumns = {jsonColumn("effect", Kind::Label, 0)};
    for (const design::MultivariateEffect &m : v.result.followUps.multivariate) {
        const std::string effect = v.label(m.effect);
        Row row;
        // The variable effect already holds the name as readers see it; the JSON cell further down
        // takes m.effect, the design's own name.
        row.cells = {label(effect)};
        for (const design::MultivariateStatistic *s :
             {&m.pillai, &m.wilks, &m.hotellingLawley, &m.roy}) {
            // These five go in the order of the five columns above, and the list of statistics in
            // the loop follows that of the headers. A statistic moved in one list has to move in
            // the other.
            row.cells.push_back(number(language, s->value, Kind::Statistic));
            row.cells.push_back(number(language, s->F, Kind::Statistic));
            row.cells.push_back(number(language, s->df1, Kind::Df));
            row.cells.push_back(number(language, s->df2, Kind::Df));
            row.cells.push_back(number(language, s->p, Kind::P));
        }
        row.jsonCells = {label(m.effect)};
        t.rows.push_back(std::move(row));
        // All four statistics are in the table, but a sentence is written for Pillai's alone, so
        // an effect has at most one.
        if (auto sentence =
                multivariateEffectSentence(m.pillai.F, m.pillai.df1, m.pillai.df2, m.pillai.p,
                                           v.word(words::kPillaiSymbol), m.pillai.value)) {
            t.sentences.push_back(
                {fillIn(v.word(words::kMultivariateSubject), {effect}), std::move(*sentence)});
        }
    }
    // This must come after the loop, as it looks at the finished rows to choose between the two
    // notes.
    t.notes.push_back(RichText::markup(
        v.word(t.rows.empty() ? words::kNoMultivariateEffects : words::kMultivariateEffectsNote)));
    return t;
}

// ---- the mixed model -----------------------------------------------------------------------

constexpr const char *kMixedJson = "mixed_model";

// Starts a table of the mixed model. Setting the same parent in each gathers the four under one
// JSON object, and member names the place of one table inside it.
Table mixedTable(const char *id, const char *title, JsonShape shape, const char *member) {
    Table t;
    t.id = id;
    t.title = title;
    t.json = shape;
    t.jsonParent = kMixedJson;
    t.jsonMember = member;
    return t;
}

// The fit is one row, and unlike the three tables after it, this one is not left out when the
// model has a reason for not being fitted: the counts of cells and subjects still tell the reader
// something, and the reason appears in the row.
Table mixedFitTable(const FollowUpView &v, const mixed::DesignMixedModel &f) {
    const Language language = v.language;
    Table t = mixedTable("mixed_model", v.word(words::kMixedFitTitle), JsonShape::Members, "");
    t.columns = {column(v.word(words::kMethod), Kind::Label, "method"),
                 column(v.word(words::kObservedCells), Kind::Count, "observed_cells"),
                 column(v.word(words::kSubjectsUsed), Kind::Count, "subjects_used"),
                 column(v.word(words::kSubjectsWithoutData), Kind::Count, "subjects_without_data"),
                 column(v.word(words::kLogLikelihood), Kind::Statistic, "log_likelihood"),
                 column(v.word(words::kSingular), Kind::Flag, "singular")};
    // Nothing fitted, nothing singular: the flag is not defined either.
    Row row;
    row.cells = {label(f.method), count(f.observedCells), count(f.subjectsUsed),
                 count(f.subjectsWithoutData), number(language, f.logLikelihood, Kind::Statistic)};
    // An empty reason means that the model was fitted; the other mixed-model builders use the same
    // test. The last cell is pushed in both branches, so the row always matches the six columns.
    if (f.reason.empty()) {
        row.cells.push_back(flag(language, f.singular));
    } else {
        row.cells.push_back(undefined(language, f.reason));
    }
    t.rows.push_back(std::move(row));
    t.notes.push_back(RichText::markup(v.word(words::kDesignMixedNote)));
    // The singular flag alone does not count: without a fit it has no meaning, so the model's note
    // is added only when both conditions hold.
    if (f.reason.empty() && f.singular) {
        t.notes.push_back(RichText::plainText(f.note.in(language)));
    }
    return t;
}

Table mixedVariancesTable(const FollowUpView &v, const mixed::DesignMixedModel &f) {
    Table t = mixedTable("mixed_variances", v.word(words::kVarianceComponentsTitle),
                         JsonShape::ArrayOfRows, "variances");
    // JSON: each component by its Japanese name in either language, as the design's own factor
    // over the conditions is named (a program's key)
    t.columns = {column(v.word(words::kVarianceComponent), Kind::Label),
                 column(v.word(words::kVariance), Kind::Statistic, "variance")};
    t.jsonColumns = {jsonColumn("component", Kind::Label, 0)};
    // Without a fit there are no components to list; the headers and the JSON column stay in place
    // and the reason stands for the rows.
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(v.language);
        return t;
    }
    for (const mixed::VarianceComponent &c : f.variances) {
        Row row;
        row.cells = {label(c.name.in(v.language)), number(v.language, c.variance, Kind::Statistic)};
        // The JSON cell uses the Japanese name regardless of v.language, so translating it would
        // change what programs match on.
        row.jsonCells = {label(c.name.ja)};
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Sets two ways of testing each effect side by side, Satterthwaite's and Kenward-Roger's. They
// share the numerator df1, and each has its own F, denominator df and p.
Table mixedTestsTable(const FollowUpView &v, const mixed::DesignMixedModel &f) {
    const Language language = v.language;
    Table t = mixedTable("mixed_tests", v.word(words::kDesignMixedTestsTitle),
                         JsonShape::ArrayOfRows, "tests");
    t.columns = {column(v.word(words::kSource), Kind::Label),
                 column(v.word(words::kMixedF), Kind::Statistic, "F"),
                 column(v.word(words::kDf1), Kind::Count, "df1"),
                 column(v.word(words::kDf2Satterthwaite), Kind::Df, "df2_satterthwaite"),
                 column(v.word(words::kPSatterthwaite), Kind::P, "p_satterthwaite"),
                 column(v.word(words::kFKenwardRoger), Kind::Statistic, "F_kenward_roger"),
                 column(v.word(words::kDf2KenwardRoger), Kind::Df, "df2_kenward_roger"),
                 column(v.word(words::kPKenwardRoger), Kind::P, "p_kenward_roger")};
    t.jsonColumns = {jsonColumn("effect", Kind::Label, 0)};
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(language);
        return t;
    }
    for (const mixed::DesignMixedTest &test : f.tests) {
        // The label is put together from the test's two bit masks, with between factors first,
        // while the JSON cell below keeps test.effect as it is.
        const std::string effect = v.factorsLabel(factorsOf(v.design, test.between, test.within));
        Row row;
        row.cells = {label(effect),
                     number(language, test.F, Kind::Statistic),
                     count(test.df1),
                     number(language, test.df2Satterthwaite, Kind::Df),
                     number(language, test.pSatterthwaite, Kind::P),
                     number(language, test.FKenwardRoger, Kind::Statistic),
                     number(language, test.df2KenwardRoger, Kind::Df),
                     number(language, test.pKenwardRoger, Kind::P)};
        row.jsonCells = {label(test.effect)};
        t.rows.push_back(std::move(row));
        const auto df1 = static_cast<std::int32_t>(test.df1);
        // Each effect can give two sentences with the same subject, Kenward-Roger's first,
        // although its columns come second in the table. Either one may be missing without
        // affecting the other.
        for (const auto &[denominator, method] :
             {std::pair{
                  DenominatorTest{test.FKenwardRoger, test.df2KenwardRoger, test.pKenwardRoger},
                  v.word(words::kKenwardRoger)},
              std::pair{DenominatorTest{test.F, test.df2Satterthwaite, test.pSatterthwaite},
                        v.word(words::kSatterthwaite)}}) {
            if (auto sentence = mixedTestSentence(denominator, df1, method)) {
                t.sentences.push_back(
                    {fillIn(v.word(words::kMixedEffect), {effect}), std::move(*sentence)});
            }
        }
    }
    t.notes.push_back(RichText::markup(v.word(words::kDesignMixedTestsNote)));
    return t;
}

// One row for each condition, with its level of every within factor. With two within factors the
// columns are the condition, 2 levels, the label and 4 numbers, 8 in all, and the row loop pushes
// its cells in that order.
Table mixedMeansTable(const FollowUpView &v, const mixed::DesignMixedModel &f) {
    const Summary &s = v.summary;
    const Language language = v.language;
    Table t = mixedTable("mixed_means", v.word(words::kMarginalMeansTitle), JsonShape::ArrayOfRows,
                         "means");
    t.columns = {column(v.word(words::kCondition), Kind::Count, "condition")};
    for (const design::WithinFactor &w : v.design.within) {
        // As in the marginal means, the path starts with levels/ and carries the design's own
        // factor name, and the header the shown one.
        t.columns.push_back(namedColumn(v.factorName(w.name), Kind::Label, "levels/" + w.name));
    }
    for (Column c : {column(v.word(words::kLabel), Kind::Label, "label"),
                     column(v.word(words::kMean), Kind::Statistic, "mean"),
                     column(v.word(words::kSe), Kind::Statistic, "se"),
                     column(v.word(words::kDf), Kind::Df, "df"),
                     column(atLevel(v.word(words::kCi), s.ciLevel), Kind::Interval, "ci95")}) {
        t.columns.push_back(std::move(c));
    }
    if (!f.reason.empty()) {
        t.absentReason = f.reason.in(language);
        return t;
    }
    for (const mixed::DesignMixedMean &m : f.means) {
        // The condition is counted from 0 in the model. It is used as it is to look up the label,
        // and shown with 1 added, so condition 0 appears as 1.
        const auto j = static_cast<std::size_t>(m.condition);
        Row row;
        row.cells = {count(m.condition + 1)};
        // This gives one level index for each within factor, in the design's order, which is also
        // the order of the level columns. Each index then selects the level's name in that factor.
        const std::vector<std::int32_t> levels = design::conditionLevels(v.design, m.condition);
        for (std::size_t w = 0; w < levels.size(); ++w) {
            row.cells.push_back(
                label(v.design.within[w].levels[static_cast<std::size_t>(levels[w])]));
        }
        std::string name;
        // The summary may hold fewer labels than there are conditions; a condition past the end
        // gets an empty label, and the cell is still pushed to keep the columns aligned. Labels
        // are held in Shift_JIS and the tables use UTF-8, hence the conversion.
        if (j < s.labels.size()) {
            name = shiftJisToUtf8(s.labels[j]);
        }
        row.cells.push_back(label(std::move(name)));
        row.cells.push_back(number(language, m.mean, Kind::Statistic));
        row.cells.push_back(number(language, m.se, Kind::Statistic));
        // The df is formatted as a number with Kind::Df, where the marginal means of the analysis
        // of variance use a whole count; the column above has the same kind.
        row.cells.push_back(number(language, m.df, Kind::Df));
        row.cells.push_back(interval(language, m.ciLow, m.ciHigh));
        t.rows.push_back(std::move(row));
    }
    // As in the marginal means' note, the level is given as a percentage and as its two-sided
    // quantile point: 0.90 gives (1 + 0.90) / 2 = 0.95.
    t.notes.push_back(
        RichText::markup(fillIn(v.word(words::kDesignMixedMeansNote),
                                {formatPercent(s.ciLevel), formatLevel((1 + s.ciLevel) / 2)})));
    return t;
}

} // namespace

// The summary must have a design, as it is dereferenced without a check. The result holds the
// marginal means, the post hoc tables, the simple effects and the multivariate tests, in this
// order in both paths.
std::vector<Table> followUpTables(const Summary &s, Language language) {
    const DesignSummary &result = *s.design;
    const FollowUpView v{s, result, result.design.design, language};
    std::vector<Table> tables;
    // With this reason set, none of the follow-ups can be given, so each kind gets one table that
    // carries the reason. The first two ids have no effect number and so belong to no single
    // effect, while simple_effects still matches the two-factor ones.
    if (!result.completeSubjectsReason.empty()) {
        const std::string &why = result.completeSubjectsReason.in(language);
        tables.push_back(leftOut("marginal_means", v.word(words::kEffectMeansAllTitle),
                                 JsonShape::ArrayOfRows, why));
        tables.push_back(
            leftOut("posthoc", v.word(words::kPostHocAllTitle), JsonShape::ArrayOfRows, why));
        tables.push_back(leftOut("simple_effects", v.word(words::kSimpleEffectsTitle),
                                 JsonShape::ArrayOfRows, why));
        Table multivariate =
            leftOut("multivariate_effects", v.word(words::kMultivariateEffectsTitle),
                    JsonShape::ArrayOfRows, why);
        // leftOut does not set the page, so it is set here to the one multivariateEffectsTable
        // uses; otherwise the table would change pages when it is left out.
        multivariate.page = TablePage::OtherTests;
        tables.push_back(std::move(multivariate));
        return tables;
    }
    for (const design::MarginalMeansTable &m : result.followUps.marginalMeans) {
        tables.push_back(marginalMeansTable(v, m));
    }
    for (const design::PostHocTable &p : result.followUps.postHoc) {
        tables.push_back(postHocTable(v, p));
    }
    // These two are added even when they have no rows, and their notes then explain why, whereas
    // the loops above add nothing for an empty list.
    tables.push_back(simpleEffectsTable(v));
    tables.push_back(multivariateEffectsTable(v));
    return tables;
}

// The summary must have a design here too. A design without a mixed model gives no tables at all,
// which differs from a model that could not be fitted: that one gives all four, with its reason.
std::vector<Table> designMixedTables(const Summary &s, Language language) {
    const DesignSummary &result = *s.design;
    std::vector<Table> tables;
    if (!result.mixedModel) {
        return tables;
    }
    const mixed::DesignMixedModel &f = *result.mixedModel;
    const FollowUpView v{s, result, result.design.design, language};
    // The fit goes first because it is the table that still shows its counts when the model has no
    // result; the other three then give the same reason in place of rows.
    tables.push_back(mixedFitTable(v, f));
    tables.push_back(mixedVariancesTable(v, f));
    tables.push_back(mixedTestsTable(v, f));
    tables.push_back(mixedMeansTable(v, f));
    return tables;
}

} // namespace rmanova
