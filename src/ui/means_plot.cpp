#include "ui/means_plot.h"

#include "statistics/tables/number_format.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rmanova {
namespace {

constexpr qreal kCapHalfWidth = 0.08; // in condition steps
// Subjects' points sit left of their mean, spread a little so that equal values stay apart.
constexpr qreal kPointsOffset = 0.22;
constexpr qreal kPointsSpread = 0.08;
constexpr qreal kGoldenFraction = 0.6180339887;

QString word(const char *utf8) { return QString::fromUtf8(utf8); }

QString captionOf(const MeansPlot::Content &content) {
    QString caption = QString::fromStdString(
        fillIn(content.bars == MeansPlot::Bars::WithinSubject ? words::kPlotWithinCi
               : content.bars == MeansPlot::Bars::MixedModel  ? words::kPlotMixedCi
                                                              : words::kPlotCi,
               {formatPercent(content.level)}));
    if (std::any_of(content.intervals.begin(), content.intervals.end(),
                    [](const auto &interval) { return !interval; })) {
        caption += word(words::kPlotNoInterval);
    }
    if (content.subjects && content.subjectPoints) {
        caption += word(words::kPlotSubjectPoints);
    }
    if (content.subjects && content.subjectLines) {
        caption += word(words::kPlotSubjectLines);
    }
    return caption;
}

// The values as a line over the conditions 0, 1, ..., broken where a value is NaN: one series
// per run of values, handed to `add`.
template <typename Add>
void addBrokenLine(const std::vector<long double> &values, const QPen &pen, const Add &add,
                   bool points = false) {
    QLineSeries *run = nullptr;
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (std::isnan(values[j])) {
            run = nullptr;
            continue;
        }
        if (!run) {
            run = new QLineSeries;
            run->setPen(pen);
            run->setPointsVisible(points);
            add(run);
        }
        run->append(static_cast<qreal>(j), static_cast<double>(values[j]));
    }
}

} // namespace

MeansPlot::MeansPlot(QWidget *parent) : CaptionedChart(parent) {}

void MeansPlot::show(const Content &content) {
    QChart *c = emptiedChart();
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(content.labels);
    xAxis->setTitleText(word(words::kPlotXAxis));
    auto *yAxis = new QValueAxis;
    yAxis->setTitleText(word(words::kPlotYAxis));
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);

    double low = INFINITY;
    double high = -INFINITY;
    auto extend = [&](long double v) {
        if (std::isnan(v)) {
            return; // a missing value or mean
        }
        low = std::min(low, static_cast<double>(v));
        high = std::max(high, static_cast<double>(v));
    };
    auto add = [&](QXYSeries *series) {
        c->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };

    // Subjects first, so that they lie behind.
    if (content.subjects && content.subjectLines) {
        const DataMatrix &x = *content.subjects;
        const QPen pen(QColor(128, 128, 128, 70), 1);
        for (std::int32_t i = 1; i <= x.n; ++i) {
            std::vector<long double> values(static_cast<std::size_t>(x.k));
            for (std::int32_t j = 1; j <= x.k; ++j) {
                values[static_cast<std::size_t>(j - 1)] = x(i, j);
                extend(x(i, j));
            }
            addBrokenLine(values, pen, add);
        }
    }
    if (content.subjects && content.subjectPoints) {
        const DataMatrix &x = *content.subjects;
        auto *points = new QScatterSeries;
        points->setMarkerSize(6);
        points->setColor(QColor(110, 110, 110, 120));
        points->setBorderColor(Qt::transparent);
        std::vector<std::int32_t> subjectOf; // by point
        for (std::int32_t i = 1; i <= x.n; ++i) {
            const qreal spread = std::fmod(i * kGoldenFraction, 1.0) - 0.5;
            for (std::int32_t j = 1; j <= x.k; ++j) {
                if (std::isnan(x(i, j))) {
                    continue; // a missing value
                }
                points->append(j - 1 - kPointsOffset + spread * kPointsSpread,
                               static_cast<double>(x(i, j)));
                subjectOf.push_back(i);
                extend(x(i, j));
            }
        }
        add(points);
        if (content.subjectNames.size() == x.n) {
            // A point's tooltip: its subject and value.
            connect(points, &QXYSeries::hovered, points,
                    [points, names = content.subjectNames,
                     subjectOf = std::move(subjectOf)](const QPointF &point, bool state) {
                        if (!state) {
                            QToolTip::hideText();
                            return;
                        }
                        for (int p = 0; p < points->count(); ++p) {
                            if (points->at(p) == point) {
                                QToolTip::showText(QCursor::pos(), tr("%1: %2")
                                                                       .arg(names[subjectOf[p] - 1])
                                                                       .arg(point.y(), 0, 'g', 15));
                                return;
                            }
                        }
                    });
        }
    }
    const QPen barPen(QColor(30, 30, 30), 1.5);
    for (std::size_t j = 0; j < content.intervals.size(); ++j) {
        if (!content.intervals[j]) {
            continue;
        }
        const auto x = static_cast<qreal>(j);
        const auto lo = static_cast<double>(content.intervals[j]->low);
        const auto hi = static_cast<double>(content.intervals[j]->high);
        auto *bar = new QLineSeries;
        bar->setPen(barPen);
        // One stroke: the lower cap, up the bar, the upper cap.
        *bar << QPointF(x - kCapHalfWidth, lo) << QPointF(x + kCapHalfWidth, lo) << QPointF(x, lo)
             << QPointF(x, hi) << QPointF(x - kCapHalfWidth, hi) << QPointF(x + kCapHalfWidth, hi);
        extend(content.intervals[j]->low);
        extend(content.intervals[j]->high);
        add(bar);
    }
    for (const long double mean : content.means) {
        extend(mean);
    }
    addBrokenLine(content.means, QPen(QColor(20, 80, 160), 2), add, true);

    if (std::isfinite(low) && std::isfinite(high)) {
        const double margin = high > low ? (high - low) * 0.08 : std::max(1.0, std::abs(low) * 0.1);
        yAxis->setRange(low - margin, high + margin);
        yAxis->applyNiceNumbers();
    }
    setCaption(captionOf(content));
}

} // namespace rmanova
