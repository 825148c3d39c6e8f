#include "ui/qq_plot.h"

#include "statistics/tables/number_format.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace rmanova {
namespace {

constexpr qreal kMarkerSize = 6;
constexpr double kMargin = 0.06; // of each axis's span, around the points

QString text(const std::string &utf8) { return QString::fromStdString(utf8); }

QString captionOf(const ResidualPlot &plot) {
    QString caption = QString::fromUtf8(words::kQqCaption.ja);
    if (plot.used < plot.residuals) {
        caption += text(
            fillIn(words::kQqSampled.ja, {formatCount(plot.residuals), formatCount(plot.used)}));
    }
    if (static_cast<std::int64_t>(plot.points.size()) < plot.used) {
        caption += text(fillIn(words::kQqThinned.ja,
                               {formatCount(static_cast<std::int64_t>(plot.points.size()))}));
    }
    return caption;
}

// [low, high] widened by the margin, or by 1 around a single value.
std::pair<double, double> padded(double low, double high) {
    const double margin = high > low ? (high - low) * kMargin : std::max(1.0, std::abs(low) * 0.1);
    return {low - margin, high + margin};
}

} // namespace

QqPlot::QqPlot(QWidget *parent) : CaptionedChart(parent) {}

void QqPlot::show(const ResidualPlot &plot) {
    QChart *c = emptiedChart();
    auto *xAxis = new QValueAxis;
    xAxis->setTitleText(QString::fromUtf8(words::kQqXAxis.ja));
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(QString::fromUtf8(words::kQqYAxis.ja));
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);
    setCaption(captionOf(plot));
    if (plot.points.empty()) {
        return;
    }

    auto *points = new QScatterSeries;
    points->setMarkerSize(kMarkerSize);
    points->setColor(QColor(20, 80, 160, 170));
    points->setBorderColor(Qt::transparent);
    QList<QPointF> xy;
    xy.reserve(static_cast<qsizetype>(plot.points.size()));
    for (const QuantilePoint &p : plot.points) {
        xy.append(QPointF(static_cast<double>(p.normal), static_cast<double>(p.residual)));
    }
    points->replace(xy);
    // The points ascend in both coordinates: the ends give the ranges. Residuals beyond a
    // double's range (data near 10^4000) cannot be drawn.
    if (!std::isfinite(xy.front().y()) || !std::isfinite(xy.back().y())) {
        delete points;
        return;
    }
    const auto [xLow, xHigh] = padded(xy.front().x(), xy.back().x());
    const auto [yLow, yHigh] = padded(xy.front().y(), xy.back().y());
    c->addSeries(points);
    points->attachAxis(xAxis);
    points->attachAxis(yAxis);

    if (plot.lineIntercept.defined() && plot.lineSlope.defined()) {
        const auto a = static_cast<double>(*plot.lineIntercept.value);
        const auto b = static_cast<double>(*plot.lineSlope.value);
        auto *line = new QLineSeries;
        line->setPen(QPen(QColor(30, 30, 30), 1.5));
        *line << QPointF(xLow, a + b * xLow) << QPointF(xHigh, a + b * xHigh);
        c->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
    }
    xAxis->setRange(xLow, xHigh);
    yAxis->setRange(yLow, yHigh);
    yAxis->applyNiceNumbers();
}

} // namespace rmanova
