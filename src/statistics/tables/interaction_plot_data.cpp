/*
 * Turns a design's data matrix and a choice of x, line and panel factors into the panels, lines
 * and means of an interaction plot, with error bars and a caption. After the choice is checked,
 * each subject's conditions are averaged down to the plotted within cells, and the subjects are
 * gathered by plotted group. Chosen links the two halves: data are filed under the cell numbers
 * from key and looked up again under those from keysOf, so both must number cells alike. The
 * caption comes last because it depends on whether a computed mean lacked its bar.
 */
#include "statistics/tables/interaction_plot_data.h"

#include "statistics/tables/interaction_plot_texts.h"
#include "statistics/tables/number_format.h"
#include "statistics/values/distributions.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace rmanova {
namespace {

using design::CheckedDesign;

// The index is used unchecked here and in levelsOf, so checkFactor has to accept a factor first.
// The result refers into `design` and lives no longer than it.
const std::string &nameOf(const design::Design &design, const PlotFactor &factor) {
    return factor.kind == PlotFactor::Kind::Within
               ? design.within[static_cast<std::size_t>(factor.index)].name
               : design.between[static_cast<std::size_t>(factor.index)].name;
}

const std::vector<std::string> &levelsOf(const design::Design &design, const PlotFactor &factor) {
    return factor.kind == PlotFactor::Kind::Within
               ? design.within[static_cast<std::size_t>(factor.index)].levels
               : design.between[static_cast<std::size_t>(factor.index)].levels;
}

// `place` is the factor's position in the choice, counted from 1, and serves only the error text.
void checkFactor(const design::Design &design, const PlotFactor &factor, int place) {
    const std::size_t count =
        factor.kind == PlotFactor::Kind::Within ? design.within.size() : design.between.size();
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (factor.index < 0 || static_cast<std::size_t>(factor.index) >= count) {
        throw InteractionPlotError(fillIn(plot_texts::kNoSuchFactor, {std::to_string(place)}));
    }
}

// The chosen factors in the order x, line, panel, and a cell's place in the product of the
// chosen within (or between) factors' levels.
struct Chosen {
    std::vector<PlotFactor> factors;
    // Runs parallel to `factors`: sizes[f] is the number of levels of factors[f], so both must be
    // appended to together.
    std::vector<std::int32_t> sizes;

    // The place of the levels `levels` (one per factor of the kind, 0-based) among the
    // chosen factors of `kind`.
    std::int32_t key(PlotFactor::Kind kind, const std::vector<std::int32_t> &levels) const {
        // Mixed-radix number in which the last chosen factor of the kind varies fastest. With
        // within factors of 3 and 2 levels, the second on x and the first as lines, levels {2, 1}
        // give 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5, the last of six cells. Factors not chosen are
        // skipped, so conditions that differ only in them share a key.
        std::int32_t key = 0;
        for (std::size_t f = 0; f < factors.size(); ++f) {
            if (factors[f].kind == kind) {
                key = key * sizes[f] + levels[static_cast<std::size_t>(factors[f].index)];
            }
        }
        return key;
    }
    std::int32_t cells(PlotFactor::Kind kind) const {
        // Without a chosen factor of the kind the product stays 1, which matches key's constant 0:
        // everything falls into one cell.
        std::int32_t product = 1;
        for (std::size_t f = 0; f < factors.size(); ++f) {
            if (factors[f].kind == kind) {
                product *= sizes[f];
            }
        }
        return product;
    }
    // The within and between keys of the plotted cell of these chosen levels (one per chosen
    // factor, in the order of `factors`).
    std::pair<std::int32_t, std::int32_t> keysOf(const std::vector<std::int32_t> &chosen) const {
        std::int32_t within = 0;
        std::int32_t between = 0;
        for (std::size_t f = 0; f < factors.size(); ++f) {
            // The same numbering as in key, but the levels are read by place among the chosen
            // factors, not by the factor's index in the design. For the example in key, the chosen
            // levels {1, 2} again give 5.
            std::int32_t &key = factors[f].kind == PlotFactor::Kind::Within ? within : between;
            key = key * sizes[f] + chosen[f];
        }
        return {within, between};
    }
};

Message captionOf(const design::Design &design, const InteractionPlotChoice &choice,
                  const Chosen &chosen, bool someBarMissing) {
    Message caption(plot_texts::kMeansSentence);
    if (choice.line) {
        caption += fillIn(plot_texts::kLinesSentence,
                          {fillIn(plot_texts::kQuotedName, {nameOf(design, *choice.line)})});
    }
    std::vector<Message> averaged;
    // Collects the design's factors of one kind that are on neither x, lines nor panels; the means
    // are taken over their levels, and the caption names them.
    auto note = [&](PlotFactor::Kind kind, std::size_t count) {
        for (std::size_t f = 0; f < count; ++f) {
            const PlotFactor factor{kind, static_cast<int>(f)};
            bool shown = false;
            for (const PlotFactor &c : chosen.factors) {
                shown = shown || c == factor;
            }
            if (!shown) {
                averaged.push_back(fillIn(plot_texts::kQuotedName, {nameOf(design, factor)}));
            }
        }
    };
    note(PlotFactor::Kind::Within, design.within.size());
    note(PlotFactor::Kind::Between, design.between.size());
    if (!averaged.empty()) {
        caption +=
            fillIn(plot_texts::kAveragedSentence, {joined(averaged, plot_texts::kNameSeparator)});
    }
    const std::string percent = formatPercent(choice.level);
    const std::int32_t m = chosen.cells(PlotFactor::Kind::Within);
    if (choice.bars == PlotErrorBars::Ci) {
        caption += fillIn(plot_texts::kCiSentence, {percent});
    } else if (m < 2) {
        caption += Message(plot_texts::kNoWithinSentence);
    } else {
        caption += fillIn(plot_texts::kWithinSentence, {percent, std::to_string(m)});
    }
    // With within-subject bars and fewer than two within cells no mean has a bar, and the caption
    // already has its own sentence for that case, so the general one is left out.
    if (someBarMissing && !(choice.bars == PlotErrorBars::WithinSubject && m < 2)) {
        caption += Message(plot_texts::kNoIntervalSentence);
    }
    if (choice.subjectPoints) {
        caption += Message(plot_texts::kSubjectPointsSentence);
    }
    return caption;
}

} // namespace

// Unsuitable input ends in an exception, never in a partial plot: a matrix of the wrong size, a
// factor index out of range, a factor chosen twice, or a value that isn't finite.
InteractionPlotData interactionPlotData(const DataMatrix &x, const CheckedDesign &checked,
                                        const InteractionPlotChoice &choice) {
    requireCiLevel(choice.level);
    const design::Design &design = checked.design;
    // The loops below index the design's groups and conditions by the matrix's row and column
    // numbers, so both counts have to agree.
    if (x.n != checked.subjects || x.k != checked.conditions) {
        throw InteractionPlotError(
            fillIn(plot_texts::kDataNotForDesign, {std::to_string(x.n), std::to_string(x.k)}));
    }
    Chosen chosen;
    int place = 1;
    // This order, x, line, panel, fixes the order of `chosen.factors`; the level lists built for
    // keysOf at the end must follow it.
    for (const std::optional<PlotFactor> &factor :
         {std::optional(choice.x), choice.line, choice.panel}) {
        if (factor) {
            checkFactor(design, *factor, place);
            for (const PlotFactor &other : chosen.factors) {
                if (other == *factor) {
                    throw InteractionPlotError(
                        fillIn(plot_texts::kFactorTwice, {nameOf(design, *factor)}));
                }
            }
            chosen.factors.push_back(*factor);
            chosen.sizes.push_back(static_cast<std::int32_t>(levelsOf(design, *factor).size()));
        }
        // Counts omitted factors too, so a bad panel factor is reported as place 3 even when no
        // line factor was chosen.
        ++place;
    }
    const std::int32_t m = chosen.cells(PlotFactor::Kind::Within);
    const std::int32_t groups = chosen.cells(PlotFactor::Kind::Between);
    const auto n = static_cast<std::size_t>(x.n);
    const auto cells = static_cast<std::size_t>(m);

    // Each subject's value in each plotted within cell: its mean over that cell's conditions.
    std::vector<std::int32_t> cellOf(static_cast<std::size_t>(x.k));
    // How many conditions fall into each plotted cell, the divisor for the sums below. In a 2 × 3
    // within design with only the three-level factor plotted, each of the 3 cells averages 2
    // conditions.
    std::vector<std::int32_t> conditionsIn(cells, 0);
    for (std::int32_t c = 0; c < x.k; ++c) {
        cellOf[static_cast<std::size_t>(c)] =
            chosen.key(PlotFactor::Kind::Within, design::conditionLevels(design, c));
        ++conditionsIn[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(c)])];
    }
    std::vector<std::int32_t> groupKey(static_cast<std::size_t>(checked.groups));
    for (std::int32_t g = 0; g < checked.groups; ++g) {
        groupKey[static_cast<std::size_t>(g)] =
            chosen.key(PlotFactor::Kind::Between, design::groupLevels(design, g));
    }
    // One row per subject and one column per plotted within cell, row after row; it starts at zero
    // because the conditions are summed into it.
    std::vector<long double> values(n * cells, 0);
    std::vector<std::int32_t> groupOf(n);
    std::vector<std::vector<std::int32_t>> members(static_cast<std::size_t>(groups));
    for (std::int32_t i = 1; i <= x.n; ++i) {
        long double *row = &values[static_cast<std::size_t>(i - 1) * cells];
        for (std::int32_t c = 1; c <= x.k; ++c) {
            const long double v = x(i, c);
            // One missing value stops the whole plot, even where the other conditions of its cell
            // could still be averaged.
            if (!std::isfinite(v)) {
                throw InteractionPlotError(
                    fillIn(plot_texts::kMissingValue, {std::to_string(i), std::to_string(c)}));
            }
            row[cellOf[static_cast<std::size_t>(c - 1)]] += v;
        }
        for (std::size_t w = 0; w < cells; ++w) {
            row[w] /= conditionsIn[w];
        }
        const std::int32_t b =
            groupKey[static_cast<std::size_t>(checked.groupOf[static_cast<std::size_t>(i - 1)])];
        groupOf[static_cast<std::size_t>(i - 1)] = b;
        // Subject numbers are kept from 1, hence the i - 1 at each lookup. Design groups with the
        // same key are pooled here with every subject counting once, so a larger group weighs more
        // in the plotted mean.
        members[static_cast<std::size_t>(b)].push_back(i);
    }
    // Cousineau's normalisation within each group: y - the subject's mean + the group's mean.
    const bool within = choice.bars == PlotErrorBars::WithinSubject;
    std::vector<long double> normalised;
    // With a single within cell, every subject's value would become the group's mean and the
    // spread zero, so `normalised` stays empty and meanOf draws no bar.
    if (within && m >= 2) {
        normalised = values;
        std::vector<long double> subjectMean(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t w = 0; w < cells; ++w) {
                subjectMean[i] += values[i * cells + w];
            }
            subjectMean[i] /= m;
        }
        for (const std::vector<std::int32_t> &group : members) {
            long double grand = 0;
            for (std::int32_t i : group) {
                grand += subjectMean[static_cast<std::size_t>(i - 1)];
            }
            grand /= static_cast<long double>(group.size());
            for (std::int32_t i : group) {
                const auto s = static_cast<std::size_t>(i - 1);
                for (std::size_t w = 0; w < cells; ++w) {
                    // Removes the differences between subjects but keeps the cell means, because
                    // the shifts within a group add up to zero. For subject means 10 and 14 the
                    // group's mean is 12, so the first subject's values rise by 2 and the second's
                    // fall by 2.
                    normalised[s * cells + w] += grand - subjectMean[s];
                }
            }
        }
    }
    // Morey's correction: normalising shrinks the variance by the factor (m - 1) / m, and this
    // root undoes it for the bar's length, about 1.414 for m = 2 and 1.225 for m = 3. The test on
    // m avoids a division by zero.
    const long double morey =
        m >= 2 ? std::sqrt(static_cast<long double>(m) / static_cast<long double>(m - 1)) : 0;

    bool someBarMissing = false;
    // Mean and bar of within cell `w` in plotted group `b`. It also updates someBarMissing, so the
    // caption has to wait until every mean is computed.
    auto meanOf = [&](std::int32_t w, std::int32_t b) {
        const std::vector<std::int32_t> &group = members[static_cast<std::size_t>(b)];
        PlotMean out;
        out.subjects = static_cast<std::int32_t>(group.size());
        const auto count = static_cast<long double>(group.size());
        long double sum = 0;
        for (std::int32_t i : group) {
            sum += values[static_cast<std::size_t>(i - 1) * cells + static_cast<std::size_t>(w)];
        }
        out.mean = sum / count;
        const std::vector<long double> &spread = within ? normalised : values;
        std::optional<long double> t;
        // A bar needs two subjects, as both the variance and the t quantile use count - 1 degrees
        // of freedom. A level of .95 puts .025 in the upper tail.
        if (group.size() >= 2 && !spread.empty()) {
            t = distributions::tUpperQuantile((1 - choice.level) / 2, count - 1);
        }
        if (t) {
            // The normalised values keep the cell's mean.
            long double squares = 0;
            for (std::int32_t i : group) {
                const long double d =
                    spread[static_cast<std::size_t>(i - 1) * cells + static_cast<std::size_t>(w)] -
                    out.mean;
                squares += d * d;
            }
            // Values 4, 6 and 8 have squares 8 and standard deviation 2; with t = 4.303 on 2 df
            // the half-width is 4.303 × 2 / √3, about 4.97. Within-subject bars for m = 2 widen
            // that to about 7.03.
            long double half = *t * std::sqrt(squares / (count - 1)) / std::sqrt(count);
            if (within) {
                half *= morey;
            }
            if (std::isfinite(half)) {
                out.low = out.mean - half;
                out.high = out.mean + half;
            }
        }
        someBarMissing = someBarMissing || !out.low;
        if (choice.subjectPoints) {
            out.subjectValues.reserve(group.size());
            for (std::int32_t i : group) {
                // The subject's own cell mean is given, not the normalised value, even when the
                // bars are within-subject ones.
                out.subjectValues.push_back({i, values[static_cast<std::size_t>(i - 1) * cells +
                                                       static_cast<std::size_t>(w)]});
            }
        }
        return out;
    };

    InteractionPlotData data;
    data.xTitle = nameOf(design, choice.x);
    data.xLevels = levelsOf(design, choice.x);
    data.yTitle = Message(plot_texts::kMeanAxis);
    if (choice.line) {
        data.legendTitle = nameOf(design, *choice.line);
        data.legend = levelsOf(design, *choice.line);
    }
    data.withinCells = m;
    // Without a panel factor there is still one panel, left untitled, and without a line factor
    // one line, left without a level, so the loops below need no special case.
    const std::int32_t panels =
        choice.panel ? static_cast<std::int32_t>(levelsOf(design, *choice.panel).size()) : 1;
    const std::int32_t lines = choice.line ? static_cast<std::int32_t>(data.legend.size()) : 1;
    for (std::int32_t p = 0; p < panels; ++p) {
        PlotPanel panel;
        if (choice.panel) {
            panel.title = fillIn(plot_texts::kPanelTitle,
                                 {nameOf(design, *choice.panel),
                                  levelsOf(design, *choice.panel)[static_cast<std::size_t>(p)]});
        }
        for (std::int32_t l = 0; l < lines; ++l) {
            PlotLine line;
            if (choice.line) {
                line.level = data.legend[static_cast<std::size_t>(l)];
            }
            for (std::int32_t xl = 0; xl < static_cast<std::int32_t>(data.xLevels.size()); ++xl) {
                // Levels go in as x, line, panel, skipping what wasn't chosen, to match
                // `chosen.factors` place by place; another order would pick the wrong cell.
                std::vector<std::int32_t> levels{xl};
                if (choice.line) {
                    levels.push_back(l);
                }
                if (choice.panel) {
                    levels.push_back(p);
                }
                const auto [w, b] = chosen.keysOf(levels);
                line.means.push_back(meanOf(w, b));
            }
            panel.lines.push_back(std::move(line));
        }
        data.panels.push_back(std::move(panel));
    }
    data.caption = captionOf(design, choice, chosen, someBarMissing);
    return data;
}

} // namespace rmanova
