#include "ui/means_plot.h"

#include "text/text_file.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QFileInfo>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rmanova {
namespace {

constexpr qreal kCapHalfWidth = 0.08; // in condition steps

} // namespace

MeansPlot::MeansPlot(QWidget *parent) : QChartView(new QChart, parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->hide();
    setMinimumSize(320, 240);
}

void MeansPlot::clear() { chart()->removeAllSeries(); }

void MeansPlot::show(const Content &content) {
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(content.labels);
    auto *yAxis = new QValueAxis;
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);

    double low = INFINITY;
    double high = -INFINITY;
    auto extend = [&](long double v) {
        low = std::min(low, static_cast<double>(v));
        high = std::max(high, static_cast<double>(v));
    };
    auto add = [&](QLineSeries *series) {
        c->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };

    // Subjects first, so that they lie behind.
    if (content.subjects) {
        const DataMatrix &x = *content.subjects;
        for (std::int32_t i = 1; i <= x.n; ++i) {
            auto *line = new QLineSeries;
            line->setPen(QPen(QColor(128, 128, 128, 70), 1));
            for (std::int32_t j = 1; j <= x.k; ++j) {
                line->append(j - 1, static_cast<double>(x(i, j)));
                extend(x(i, j));
            }
            add(line);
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
    auto *means = new QLineSeries;
    means->setPen(QPen(QColor(20, 80, 160), 2));
    means->setPointsVisible(true);
    for (std::size_t j = 0; j < content.means.size(); ++j) {
        means->append(static_cast<qreal>(j), static_cast<double>(content.means[j]));
        extend(content.means[j]);
    }
    add(means);

    if (std::isfinite(low) && std::isfinite(high)) {
        const double margin = high > low ? (high - low) * 0.08 : std::max(1.0, std::abs(low) * 0.1);
        yAxis->setRange(low - margin, high + margin);
        yAxis->applyNiceNumbers();
    }
}

void MeansPlot::save(const QString &path) {
    const bool svg =
        QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(fileErrorMessage(path.toStdString(), "に書き込めません",
                                                  file.errorString().toStdString()));
    }
    bool drawn = true;
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size());
        generator.setViewBox(rect());
        generator.setTitle(windowTitle());
        QPainter painter(&generator);
        render(&painter);
    } else {
        drawn = grab().save(&file, "PNG");
    }
    if (!drawn || !file.commit()) {
        throw std::runtime_error(fileErrorMessage(path.toStdString(), "に書き込めません",
                                                  file.errorString().toStdString()));
    }
}

} // namespace rmanova
