// What one of the analysis window's plots draws, as data: two axes and layers of marks in the
// axes' values. The means plot and the Q-Q plot build a figure; paintFigure draws it at any
// size and resolution (the window, a PNG for print, an SVG), each layer in one stroke or one
// batch of marks however many values it has, so that a plot of a thousand conditions or two
// thousand points costs a repaint a few milliseconds.
//
//   Axis   a title, a range, and either value ticks (niceTicks, as many as the length holds)
//          or categories: a label for each of 0, 1, ..., n - 1, as many drawn as fit without
//          running together (every 1st, 2nd, 5th, 10th, ...), each cut short with an
//          ellipsis to its room
//   Layer  Points    a round mark at each point
//          Lines     a line through the points in order, broken where a point is NaN
//          Segments  a line from each even point to the next (error bars and their caps)
//   A layer with a tip gives the tooltip of its point i; the window's tooltip is that of the
//   mark under the mouse (plotTip).
#pragma once

#include "ui/plot_scale.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace rmanova {

struct PlotFigure {
    struct Axis {
        QString title;
        double low = 0;
        double high = 1;
        QStringList categories; ///< a category axis's labels; empty: value ticks
    };
    struct Layer {
        enum class Kind { Points, Lines, Segments };
        Kind kind = Kind::Points;
        std::vector<QPointF> points;
        QColor color;
        qreal width = 1;      ///< of a line, in pixels at the screen's resolution
        qreal markerSize = 0; ///< the diameter of a point's mark; 0: none
        std::function<QString(std::size_t)> tip;
    };
    Axis x;
    Axis y;
    std::vector<Layer> layers; ///< drawn in order, the first lowest
};

/// Where paintFigure draws a figure in an area: the plot inside the axes, and the ticks shown
/// on each axis (a category axis's: the categories whose labels are drawn, as drawn).
struct FigureLayout {
    QRectF plot;
    AxisScale x;
    AxisScale y;
    qreal yLabels = 0; ///< the width of the widest y tick label
};

/// The layout of `figure` in `area`, for text of `metrics` and lines and marks `unit` times
/// their sizes in screen pixels (a print's resolution over the screen's).
FigureLayout layOutFigure(const QFontMetricsF &metrics, const QRectF &area,
                          const PlotFigure &figure, qreal unit);

/// Draws `figure` as laid out, with the painter's font (the one `layout` was made for).
void paintFigure(QPainter &painter, const FigureLayout &layout, const PlotFigure &figure,
                 qreal unit);

/// The tooltip of the mark nearest `at` within a few pixels of its edge, in the plot area
/// `plot` of a layout at the screen's resolution; "" when there is none.
QString plotTip(const PlotFigure &figure, const QRectF &plot, const QPointF &at);

} // namespace rmanova
