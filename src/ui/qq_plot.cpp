/*
 * Turns the residuals' quantile points into a PlotFigure: one layer of marks, a reference line
 * above it when its intercept and slope are defined, and a caption that tells how many residuals
 * the marks stand for. show() takes the ranges from the first and last points and passes figure
 * and caption to the chart base through setFigure. Points that cannot be drawn leave the titled
 * axes and the caption.
 */
#include "ui/qq_plot.h"

#include "statistics/tables/number_format.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <cmath>
#include <memory>

namespace rmanova {
namespace {

constexpr qreal kMarkerSize = 6;
// Partly transparent, so that marks lying on each other show darker.
const QColor kPoint(20, 80, 160, 170);
const QColor kLine(30, 30, 30);

QString text(const std::string &utf8) { return QString::fromStdString(utf8); }

// Adds a note for each step that reduced the data. With 1000000 residuals, 500000 used and 2000
// points, both notes follow; with three equal counts the caption stands alone.
QString captionOf(const ResidualPlot &plot, Language language) {
    QString caption = QString::fromUtf8(words::kQqCaption.in(language));
    if (plot.used < plot.residuals) {
        caption += text(fillIn(words::kQqSampled.in(language),
                               {formatCount(plot.residuals), formatCount(plot.used)}));
    }
    if (static_cast<std::int64_t>(plot.points.size()) < plot.used) {
        caption += text(fillIn(words::kQqThinned.in(language),
                               {formatCount(static_cast<std::int64_t>(plot.points.size()))}));
    }
    return caption;
}

} // namespace

QqPlot::QqPlot(QWidget *parent) : CaptionedChart(parent) {}

void QqPlot::show(const ResidualPlot &plot, Language language) {
    PlotFigure figure;
    figure.x.title = QString::fromUtf8(words::kQqXAxis.in(language));
    figure.y.title = QString::fromUtf8(words::kQqYAxis.in(language));
    // The points ascend in both coordinates: the ends give the ranges. Residuals beyond a
    // double's range (data near 10^4000) cannot be drawn.
    const bool drawable = !plot.points.empty() &&
                          std::isfinite(static_cast<double>(plot.points.front().residual)) &&
                          std::isfinite(static_cast<double>(plot.points.back().residual));
    if (!drawable) {
        setFigure(std::move(figure), captionOf(plot, language));
        return;
    }
    // The tip outlives `plot`, so it shares a copy of the points. Marks are added below in the
    // same order, so index i means the same point in both.
    auto shown = std::make_shared<std::vector<QuantilePoint>>(plot.points);
    PlotFigure::Layer points{PlotFigure::Layer::Kind::Points, {}, kPoint, 1, kMarkerSize, {}};
    points.points.reserve(plot.points.size());
    for (const QuantilePoint &p : plot.points) {
        points.points.emplace_back(static_cast<double>(p.normal), static_cast<double>(p.residual));
    }
    points.tip = [shown](std::size_t i) {
        const QuantilePoint &p = (*shown)[i];
        return QqPlot::tr("残差 %1 (標準正規分布の分位点 %2)")
            .arg(text(formatStatistic(p.residual)), text(formatStatistic(p.normal)));
    };
    // Read before `points` is moved into the figure. Residuals from -10 to 15 give a margin of 25
    // x 0.04 = 1 and an axis from -11 to 16.
    const AxisScale x = fittedScale(points.points.front().x(), points.points.back().x());
    const AxisScale y = fittedScale(points.points.front().y(), points.points.back().y());
    figure.x.low = x.low;
    figure.x.high = x.high;
    figure.y.low = y.low;
    figure.y.high = y.high;
    figure.layers.push_back(std::move(points));
    // Two ends are enough for a straight line. With a = 0, b = 2 and x from -3.672 to 3.672 it
    // runs from -7.344 to 7.344; the y range is fitted to the points alone, so the line may leave
    // it.
    if (plot.lineIntercept.defined() && plot.lineSlope.defined()) {
        const auto a = static_cast<double>(*plot.lineIntercept.value);
        const auto b = static_cast<double>(*plot.lineSlope.value);
        figure.layers.push_back({PlotFigure::Layer::Kind::Lines,
                                 {QPointF(x.low, a + b * x.low), QPointF(x.high, a + b * x.high)},
                                 kLine,
                                 1.5,
                                 0,
                                 {}});
    }
    setFigure(std::move(figure), captionOf(plot, language));
}

} // namespace rmanova
