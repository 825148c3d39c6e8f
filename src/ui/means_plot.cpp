/*
 * Turns a Content into a PlotFigure and a caption and hands both to setFigure. show() fixes the x
 * axis, then calls one helper per kind of mark; the order of the calls is the painting order,
 * later layers lying on top. The helpers widen one shared Extent with the values they draw, so the
 * y axis can be fitted only after the last of them. Conditions sit at x = 0, 1, 2, ..., the index
 * of their label, mean and interval, while the subjects' matrix counts from 1. Tooltips keep
 * shared copies of what they print, so the Content need not outlive show().
 */
#include "ui/means_plot.h"

#include "statistics/tables/number_format.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace rmanova {
namespace {

constexpr qreal kCapHalfWidth = 0.08; // in condition steps
// Subjects' points sit left of their mean, spread a little so that equal values stay apart.
constexpr qreal kPointsOffset = 0.22;
constexpr qreal kPointsSpread = 0.08;
constexpr qreal kGoldenFraction = 0.6180339887;
constexpr qreal kMeanMarker = 7;
constexpr qreal kSubjectMarker = 6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const QColor kSubjectLine(128, 128, 128, 70);
const QColor kSubjectPoint(110, 110, 110, 120);
const QColor kBar(30, 30, 30);
const QColor kMean(20, 80, 160);

QString word(const Word &word, Language language) { return QString::fromUtf8(word.in(language)); }
QString number(long double v) { return QString::fromStdString(formatStatistic(v)); }

QString captionOf(const MeansPlot::Content &content) {
    QString caption = QString::fromStdString(fillIn(
        content.bars == MeansPlot::Bars::WithinSubject ? words::kPlotWithinCi.in(content.language)
        : content.bars == MeansPlot::Bars::MixedModel  ? words::kPlotMixedCi.in(content.language)
                                                       : words::kPlotCi.in(content.language),
        {formatPercent(content.level)}));
    // One missing interval is enough for the note; an empty list gives none.
    if (std::any_of(content.intervals.begin(), content.intervals.end(),
                    [](const auto &interval) { return !interval; })) {
        caption += word(words::kPlotNoInterval, content.language);
    }
    // These conditions must match those in show(), or the caption would describe marks that are
    // not drawn.
    if (content.subjects && content.subjectPoints) {
        caption += word(words::kPlotSubjectPoints, content.language);
    }
    if (content.subjects && content.subjectLines) {
        caption += word(words::kPlotSubjectLines, content.language);
    }
    return caption;
}

// The lowest and highest of what is drawn.
struct Extent {
    // Starts inside out, so that the first finite value sets both ends. If none comes, both stay
    // infinite, which show() tests for.
    double low = INFINITY;
    double high = -INFINITY;
    void add(long double v) {
        if (std::isfinite(v)) { // NaN: a missing value or mean
            low = std::min(low, static_cast<double>(v));
            high = std::max(high, static_cast<double>(v));
        }
    }
};

using Layer = PlotFigure::Layer;

// What the tooltips name, shared by the layers' tips.
struct Names {
    QStringList conditions;
    QStringList subjects;
    QString subject(std::int32_t i) const {
        // `i` counts from 1. With two names, subject 2 gives subjects[1] and subject 3 gives "3".
        return i - 1 < subjects.size() ? subjects[i - 1] : QString::number(i);
    }
};

// Each subject's line, in the order of the subjects.
void addSubjectLines(PlotFigure &figure, const DataMatrix &x, Extent &extent) {
    for (std::int32_t i = 1; i <= x.n; ++i) {
        // A layer per subject keeps one subject's last value from being joined to the next one's
        // first.
        Layer line{Layer::Kind::Lines, {}, kSubjectLine, 1, 0, {}};
        line.points.reserve(static_cast<std::size_t>(x.k));
        for (std::int32_t j = 1; j <= x.k; ++j) {
            // A missing value stays in as NaN, and linesOf drops both segments touching it: 3,
            // NaN, 5, 6 draws only the line from 5 to 6.
            line.points.emplace_back(j - 1, static_cast<double>(x(i, j)));
            extent.add(x(i, j));
        }
        figure.layers.push_back(std::move(line));
    }
}

// Every subject's values as points left of the means.
void addSubjectPoints(PlotFigure &figure, const DataMatrix &x,
                      const std::shared_ptr<const Names> &names, Extent &extent) {
    Layer points{Layer::Kind::Points, {}, kSubjectPoint, 1, kSubjectMarker, {}};
    struct Shown {
        std::int32_t subject;
        std::int32_t condition;
        long double value;
    };
    // Runs parallel to points.points: a tip gets an index into the points and looks it up here, so
    // both must skip the same values.
    auto shown = std::make_shared<std::vector<Shown>>();
    for (std::int32_t i = 1; i <= x.n; ++i) {
        // Multiples of the golden fraction scatter neighbouring subjects: 1, 2 and 3 get about
        // 0.118, -0.264 and 0.354. The range -0.5 to 0.5 puts the points 0.18 to 0.26 left of the
        // mean, clear of the error bar's caps.
        const qreal spread = std::fmod(i * kGoldenFraction, 1.0) - 0.5;
        for (std::int32_t j = 1; j <= x.k; ++j) {
            if (std::isnan(x(i, j))) {
                continue; // a missing value
            }
            points.points.emplace_back(j - 1 - kPointsOffset + spread * kPointsSpread,
                                       static_cast<double>(x(i, j)));
            shown->push_back({i, j, x(i, j)});
            extent.add(x(i, j));
        }
    }
    points.tip = [shown, names](std::size_t p) {
        const Shown &s = (*shown)[p];
        // The arguments go in together in one arg() call, so a "%2" inside a subject's name is not
        // taken for a placeholder.
        return MeansPlot::tr("被験者 %1、%2: %3")
            .arg(names->subject(s.subject), names->conditions[s.condition - 1], number(s.value));
    };
    figure.layers.push_back(std::move(points));
}

// The error bars: for each interval the lower cap, the bar and the upper cap.
void addBars(PlotFigure &figure, const std::vector<std::optional<Interval>> &intervals,
             Extent &extent) {
    Layer bars{Layer::Kind::Segments, {}, kBar, 1.5, 0, {}};
    for (std::size_t j = 0; j < intervals.size(); ++j) {
        // `j` still advances, so the later bars keep their own conditions' places.
        if (!intervals[j]) {
            continue;
        }
        const auto x = static_cast<qreal>(j);
        const auto lo = static_cast<double>(intervals[j]->low);
        const auto hi = static_cast<double>(intervals[j]->high);
        // Segments are read as pairs of points, so the six points make three lines. For j = 1 and
        // [2, 5]: (0.92, 2)-(1.08, 2), (1, 2)-(1, 5) and (0.92, 5)-(1.08, 5). A pair with a bound
        // that is not finite is not drawn.
        bars.points.insert(bars.points.end(),
                           {QPointF(x - kCapHalfWidth, lo), QPointF(x + kCapHalfWidth, lo),
                            QPointF(x, lo), QPointF(x, hi), QPointF(x - kCapHalfWidth, hi),
                            QPointF(x + kCapHalfWidth, hi)});
        extent.add(intervals[j]->low);
        extent.add(intervals[j]->high);
    }
    figure.layers.push_back(std::move(bars));
}

// The means' line and their marks, broken where a mean is missing.
void addMeans(PlotFigure &figure, const MeansPlot::Content &content,
              const std::shared_ptr<const Names> &names, Extent &extent) {
    Layer line{Layer::Kind::Lines, {}, kMean, 2, 0, {}};
    for (std::size_t j = 0; j < content.means.size(); ++j) {
        const long double mean = content.means[j];
        // A missing mean is added as NaN, not skipped: it breaks the line and keeps point j the
        // mark of condition j, as the tip below relies on.
        line.points.emplace_back(static_cast<qreal>(j),
                                 std::isnan(mean) ? kNaN : static_cast<double>(mean));
        extent.add(mean);
    }
    // Copies the line's points, so this must come before `line` is moved into the figure.
    Layer marks{Layer::Kind::Points, line.points, kMean, 1, kMeanMarker, {}};
    struct Shown {
        std::vector<long double> means;
        std::vector<std::optional<Interval>> intervals;
        QString level;
    };
    auto shown = std::make_shared<const Shown>(Shown{
        content.means, content.intervals, QString::fromStdString(formatPercent(content.level))});
    marks.tip = [shown, names](std::size_t j) {
        QString tip =
            MeansPlot::tr("%1: 平均 %2")
                .arg(names->conditions[static_cast<qsizetype>(j)], number(shown->means[j]));
        // The list of intervals may be shorter than the means; a mean without one gets the short
        // tip.
        if (j < shown->intervals.size() && shown->intervals[j]) {
            tip += MeansPlot::tr("、%1% 信頼区間 [%2, %3]")
                       .arg(shown->level, number(shown->intervals[j]->low),
                            number(shown->intervals[j]->high));
        }
        return tip;
    };
    figure.layers.push_back(std::move(line));
    figure.layers.push_back(std::move(marks));
}

} // namespace

MeansPlot::MeansPlot(QWidget *parent) : CaptionedChart(parent) {}

void MeansPlot::show(const Content &content) {
    PlotFigure figure;
    figure.x.title = word(words::kPlotXAxis, content.language);
    figure.x.categories = content.labels;
    // Half a step of room at either end: three conditions span -0.5 to 2.5, so the first one's
    // subject points, left of x = 0, still fall inside the plot.
    figure.x.low = -0.5;
    figure.x.high = static_cast<double>(content.labels.size()) - 0.5;
    figure.y.title = word(words::kPlotYAxis, content.language);
    const auto names = std::make_shared<const Names>(Names{content.labels, content.subjectNames});
    Extent extent;
    // Subjects first, so that they lie behind.
    if (content.subjects && content.subjectLines) {
        addSubjectLines(figure, *content.subjects, extent);
    }
    if (content.subjects && content.subjectPoints) {
        addSubjectPoints(figure, *content.subjects, names, extent);
    }
    addBars(figure, content.intervals, extent);
    addMeans(figure, content, names, extent);
    // With nothing finite to draw, the y axis keeps the limits it was constructed with.
    if (std::isfinite(extent.low) && std::isfinite(extent.high)) {
        const AxisScale scale = fittedScale(extent.low, extent.high);
        figure.y.low = scale.low;
        figure.y.high = scale.high;
    }
    setFigure(std::move(figure), captionOf(content));
}

} // namespace rmanova
