/*
 * Turns a power analysis's result into a PlotFigure and hands it, with its caption, to the chart
 * base through setFigure. The layers go in from the lowest up: the target line if there is a
 * target, the curve, a small mark at each of its points, and last the answer's larger mark, so
 * that no other layer covers it. The tips hold their own copies of what they show, since they are
 * called after show() has returned.
 */
#include "ui/power_curve_plot.h"

#include "statistics/power/power_words.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/rich_text.h"

#include <memory>

namespace rmanova {
namespace {

constexpr qreal kMarkerSize = 8;
const QColor kCurve(20, 80, 160);
const QColor kAnswer(200, 40, 40);
const QColor kTarget(120, 120, 120);

QString text(const std::string &utf8) { return QString::fromStdString(utf8); }

QString plain(const char *markup) { return text(RichText::markup(markup).plain()); }

} // namespace

PowerCurvePlot::PowerCurvePlot(QWidget *parent) : CaptionedChart(parent) {}

void PowerCurvePlot::show(const power::PowerResult &result, const QString &caption,
                          Language language) {
    PlotFigure figure;
    figure.x.title = plain(power::words::kSubjects.in(language));
    figure.y.title = plain(power::words::kPower.in(language));
    // The ranges below read the curve's first and last points, so an empty curve leaves only the
    // titled axes.
    if (result.curve.empty()) {
        setFigure(std::move(figure), caption);
        return;
    }
    // Shared, so that copies of the tip use one vector.
    auto curve = std::make_shared<std::vector<power::PowerPoint>>(result.curve);
    const auto tip = [](int n, long double power) {
        return PowerCurvePlot::tr("N = %1: 検定力 %2").arg(n).arg(text(formatProportion(power)));
    };
    PlotFigure::Layer line{PlotFigure::Layer::Kind::Lines, {}, kCurve, 2, 0, {}};
    PlotFigure::Layer points{PlotFigure::Layer::Kind::Points, {}, kCurve, 1, 3, {}};
    for (const power::PowerPoint &p : result.curve) {
        line.points.emplace_back(p.n, static_cast<double>(p.power));
    }
    points.points = line.points;
    points.tip = [curve, tip](std::size_t i) { return tip((*curve)[i].n, (*curve)[i].power); };
    // The ends of the curve serve as the range, so its points must ascend in N. From 2 to 40 the
    // margin is 38 x 0.04 = 1.52 and the axis runs from 0.48 to 41.52; power gets -0.04 to 1.04,
    // which keeps a mark at 1 off the frame.
    const AxisScale x = fittedScale(line.points.front().x(), line.points.back().x());
    const AxisScale y = fittedScale(0, 1);
    figure.x.low = x.low;
    figure.x.high = x.high;
    figure.y.low = y.low;
    figure.y.high = y.high;
    if (result.targetPower) {
        const auto target = static_cast<double>(*result.targetPower);
        figure.layers.push_back({PlotFigure::Layer::Kind::Segments,
                                 {QPointF(x.low, target), QPointF(x.high, target)},
                                 kTarget,
                                 1,
                                 0,
                                 {}});
    }
    figure.layers.push_back(std::move(line));
    figure.layers.push_back(std::move(points));
    const int n = result.n;
    const long double power = result.power;
    figure.layers.push_back({PlotFigure::Layer::Kind::Points,
                             {QPointF(n, static_cast<double>(power))},
                             kAnswer,
                             1,
                             kMarkerSize,
                             [tip, n, power](std::size_t) { return tip(n, power); }});
    setFigure(std::move(figure), caption);
}

} // namespace rmanova
