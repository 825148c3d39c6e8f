// What the interaction plot of a factorial design draws, as data: the cells' means with one
// line per level of a chosen factor, panels per level of a third, error bars and, if asked,
// each subject's values; with the axis titles, the legend's level names and the caption in
// both languages. The window only draws it (ui/interaction_plot.h).
//
// The choice. The x axis takes one factor of the design (within or between); the lines and
// the panels may take another each. A factor not chosen is averaged over: a within factor
// within each subject (a subject's value in a plotted cell is its mean over the conditions of
// that cell), a between factor by pooling its groups' subjects. The plot's groups are the
// combinations of the chosen between factors' levels, its within cells (m of them) those of
// the chosen within factors.
//
// The error bars, for the mean of n subjects' values in a cell:
//   Ci             mean -/+ t((1 + level) / 2, n - 1) sd / sqrt(n)
//   WithinSubject  the same of the normalised values y' = y - the subject's mean over the m
//                  within cells + the mean of those in its group (Cousineau 2005, within
//                  each group), times Morey's (2008) correction sqrt(m / (m - 1))
// No bar where n < 2; no within-subject bars where no within factor is chosen (m = 1); the
// caption says so.
//
// Cost: one pass over the data, n x k, and the cells' sums; the subjects' values, when asked,
// take one number per subject and plotted cell.
#pragma once

#include "analysis/data_matrix.h"
#include "language/bilingual.h"
#include "statistics/design/design.h"
#include "statistics/values/ci_level.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {

/// A factor of a design: within factor `index` or between factor `index` (0-based).
struct PlotFactor {
    enum class Kind { Within, Between };
    Kind kind = Kind::Within;
    int index = 0;
    friend bool operator==(const PlotFactor &, const PlotFactor &) = default;
};

enum class PlotErrorBars {
    Ci,           ///< the confidence interval of each mean
    WithinSubject ///< Cousineau's normalisation within each group, Morey's correction
};

struct InteractionPlotChoice {
    PlotFactor x;
    std::optional<PlotFactor> line;  ///< none: one line
    std::optional<PlotFactor> panel; ///< none: one panel
    PlotErrorBars bars = PlotErrorBars::Ci;
    long double level = kDefaultCiLevel;
    bool subjectPoints = false;
};

/// One subject's value in a cell: its number in the data (1-based) and the value.
struct SubjectValue {
    std::int32_t subject = 0;
    long double value = 0;
};

struct PlotMean {
    long double mean = 0;
    std::int32_t subjects = 0;               ///< n
    std::optional<long double> low, high;    ///< the error bar's ends; none: no bar
    std::vector<SubjectValue> subjectValues; ///< when asked, in the subjects' order
};

struct PlotLine {
    std::string level;           ///< the line factor's level (UTF-8); "" without one
    std::vector<PlotMean> means; ///< one per level of the x factor
};

struct PlotPanel {
    std::string title; ///< "騒音 = あり": the panel factor and its level; "" without one
    std::vector<PlotLine> lines;
};

struct InteractionPlotData {
    std::string xTitle;               ///< the x factor's name
    std::vector<std::string> xLevels; ///< its levels, the x axis's categories
    Message yTitle;                   ///< 平均 / Mean
    std::string legendTitle;          ///< the line factor's name; "" without one
    std::vector<std::string> legend;  ///< the line factor's levels; empty without one
    std::vector<PlotPanel> panels;    ///< side by side, in the panel factor's order
    std::int32_t withinCells = 1;     ///< m
    Message caption;                  ///< what the points, lines and bars are
};

/// A choice that the design cannot take, or data that do not fit it; the message says why
/// (interaction_plot_texts.h).
class InteractionPlotError : public TranslatedError<std::invalid_argument> {
public:
    using TranslatedError::TranslatedError;
};

/// The plot of data `x` (every value a number) of `design` as `choice` asks. Throws
/// InteractionPlotError for a factor not in the design or chosen twice, data of another shape
/// or a missing value, and std::invalid_argument for a level outside (0, 1).
InteractionPlotData interactionPlotData(const DataMatrix &x, const design::CheckedDesign &design,
                                        const InteractionPlotChoice &choice);

} // namespace rmanova
