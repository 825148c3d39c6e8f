#include "ui/plot_figure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rmanova {
namespace {

// Sizes in screen pixels (times the unit).
constexpr qreal kPadding = 8;    // around the figure
constexpr qreal kTickLength = 4; // of a tick mark outside the plot
constexpr qreal kGap = 4;        // between a tick mark, its label and the axis title
constexpr qreal kHitSlack = 3;   // beyond a mark's edge, for its tooltip
// Value ticks at least this many font heights apart on the y axis; on the x axis their labels
// at least one font height apart.
constexpr qreal kTickSpacing = 2;
// A category label is cut short to its room, but to no less than this many font heights:
// labels that would be narrower are drawn for every 2nd, 5th, 10th, ... category instead. They
// keep this much room between them.
constexpr qreal kNarrowestCategory = 4;
constexpr qreal kCategoryGap = 0.8;
constexpr std::array<int, 3> kMantissas{1, 2, 5};

const QColor kFrame(150, 150, 150);
const QColor kGrid(225, 225, 225);
const QColor kText(50, 50, 50);

// Whether a value can be drawn.
bool drawable(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Maps the axes' values to the plot area's pixels.
class Mapping {
public:
    Mapping(const PlotFigure &figure, const QRectF &plot)
        : plot_(plot), x_(figure.x), y_(figure.y) {}

    QPointF operator()(const QPointF &value) const {
        return {plot_.left() + fraction(value.x(), x_) * plot_.width(),
                plot_.bottom() - fraction(value.y(), y_) * plot_.height()};
    }
    qreal x(double value) const { return (*this)(QPointF(value, y_.low)).x(); }
    qreal y(double value) const { return (*this)(QPointF(x_.low, value)).y(); }

private:
    static double fraction(double v, const PlotFigure::Axis &axis) {
        return axis.high > axis.low ? (v - axis.low) / (axis.high - axis.low) : 0.5;
    }
    QRectF plot_;
    const PlotFigure::Axis &x_;
    const PlotFigure::Axis &y_;
};

// The value ticks of `axis` for a length: as many as fit `spacing` apart.
AxisScale valueTicks(const PlotFigure::Axis &axis, qreal length, qreal spacing) {
    return niceTicks(axis.low, axis.high, static_cast<int>(length / spacing) + 1);
}

// The x axis's value ticks: as many as the length holds with their labels a font height apart.
AxisScale xValueTicks(const QFontMetricsF &metrics, const PlotFigure::Axis &axis, qreal length) {
    int most = std::max(2, static_cast<int>(length / (4 * metrics.height())));
    AxisScale scale = niceTicks(axis.low, axis.high, most);
    while (most > 2) {
        qreal widest = 0;
        for (const AxisTick &tick : scale.ticks) {
            widest =
                std::max(widest, metrics.horizontalAdvance(QString::fromStdString(tick.label)));
        }
        const qreal room = length * scale.step / (axis.high - axis.low);
        if (widest + metrics.height() <= room) {
            break;
        }
        most = std::max(2, most / 2);
        scale = niceTicks(axis.low, axis.high, most);
    }
    return scale;
}

// The categories drawn: every m-th, m the first of 1, 2, 5, 10, 20, ... that leaves each label
// drawn room for the widest, or for kNarrowestCategory font heights when that is less; each
// label cut short to its room.
AxisScale categoryTicks(const QFontMetricsF &metrics, const PlotFigure::Axis &axis, qreal length) {
    AxisScale scale;
    scale.low = axis.low;
    scale.high = axis.high;
    const auto count = static_cast<int>(axis.categories.size());
    if (count == 0) {
        return scale;
    }
    qreal widest = 0;
    for (const QString &label : axis.categories) {
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    const qreal gap = kCategoryGap * metrics.height();
    widest = std::min(widest, kNarrowestCategory * metrics.height());
    const qreal spacing = length / std::max(axis.high - axis.low, 1.0);
    int every = 1;
    for (int power = 1; every * spacing < widest + gap && every < count; power *= 10) {
        for (const int mantissa : kMantissas) {
            every = mantissa * power;
            if (every * spacing >= widest + gap) {
                break;
            }
        }
    }
    scale.step = every;
    const qreal room = std::max(every * spacing - gap, metrics.height());
    for (int i = 0; i < count; i += every) {
        scale.ticks.push_back(
            {static_cast<double>(i),
             metrics.elidedText(axis.categories[i], Qt::ElideRight, room).toStdString()});
    }
    return scale;
}

// A round mark `size` across in `color`, drawn once for a batch of points, at `ratio` device
// pixels to a pixel.
QPixmap markPixmap(const QColor &color, qreal size, qreal ratio) {
    const int side = static_cast<int>(std::ceil(size)) + 2;
    QPixmap mark(QSize(side, side) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF((side - size) / 2, (side - size) / 2, size, size));
    return mark;
}

void paintPoints(QPainter &painter, const PlotFigure::Layer &layer, const Mapping &map,
                 qreal unit) {
    const qreal size = layer.markerSize * unit;
    if (painter.paintEngine()->type() == QPaintEngine::Raster) {
        // One picture of the mark, copied to every point.
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPixmap mark = markPixmap(layer.color, size, ratio);
        std::vector<QPainter::PixmapFragment> fragments;
        fragments.reserve(layer.points.size());
        for (const QPointF &point : layer.points) {
            if (drawable(point)) {
                fragments.push_back(QPainter::PixmapFragment::create(map(point), mark.rect(),
                                                                     1 / ratio, 1 / ratio));
            }
        }
        painter.drawPixmapFragments(fragments.data(), static_cast<int>(fragments.size()), mark);
        return;
    }
    // Elsewhere (an SVG) one path of circles.
    QPainterPath marks;
    for (const QPointF &point : layer.points) {
        if (drawable(point)) {
            marks.addEllipse(map(point), size / 2, size / 2);
        }
    }
    painter.fillPath(marks, layer.color);
}

// The layer's lines: each run between NaN points, or each pair of points for segments.
std::vector<QLineF> linesOf(const PlotFigure::Layer &layer, const Mapping &map) {
    std::vector<QLineF> lines;
    const bool pairs = layer.kind == PlotFigure::Layer::Kind::Segments;
    for (std::size_t i = 1; i < layer.points.size(); i += pairs ? 2 : 1) {
        const QPointF &from = layer.points[i - 1];
        const QPointF &to = layer.points[i];
        if (drawable(from) && drawable(to)) {
            lines.emplace_back(map(from), map(to));
        }
    }
    return lines;
}

// A line wider than a pixel is drawn segment by segment: stroked as one path, its outline
// would cross itself at every turn of a zigzag, which the rasterizer takes a third of a
// second over for a thousand points. The segments' square ends close the joins. A translucent
// line is drawn opaque on a layer of its own and the layer laid on translucent, so that the
// segments' ends do not darken where they overlap.
void paintLines(QPainter &painter, const PlotFigure::Layer &layer, const Mapping &map,
                const QRectF &plot, qreal unit) {
    QPen pen(layer.color, layer.width * unit, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const std::vector<QLineF> lines = linesOf(layer, map);
    const qreal scale =
        std::max(std::abs(painter.transform().m11()), 1.0) * painter.device()->devicePixelRatioF();
    const bool raster = painter.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster || pen.widthF() * scale <= 1) {
        // As a path: the one element of an SVG; on a raster, Qt's fast thin lines.
        QPainterPath path;
        for (const QLineF &line : lines) {
            if (path.isEmpty() || path.currentPosition() != line.p1()) {
                path.moveTo(line.p1());
            }
            path.lineTo(line.p2());
        }
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
        return;
    }
    if (layer.color.alpha() == 255) {
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    const QRect area = plot.toAlignedRect().adjusted(-1, -1, 1, 1);
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage sheet(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::transparent);
    {
        QPainter onSheet(&sheet);
        onSheet.setRenderHint(QPainter::Antialiasing);
        onSheet.translate(-area.topLeft());
        QColor opaque = layer.color;
        opaque.setAlpha(255);
        pen.setColor(opaque);
        onSheet.setPen(pen);
        onSheet.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter.save();
    painter.setOpacity(painter.opacity() * layer.color.alphaF());
    painter.drawImage(area.topLeft(), sheet);
    painter.restore();
}

} // namespace

FigureLayout layOutFigure(const QFontMetricsF &metrics, const QRectF &area,
                          const PlotFigure &figure, qreal unit) {
    FigureLayout layout;
    const qreal line = metrics.height();
    const qreal padding = kPadding * unit;
    const qreal below = kTickLength * unit + kGap * unit + line +
                        (figure.x.title.isEmpty() ? 0 : kGap * unit + line);
    const qreal top = area.top() + padding + line / 2; // room for the top tick's label
    const qreal bottom = area.bottom() - padding - below;
    layout.y = valueTicks(figure.y, std::max(bottom - top, 0.0), kTickSpacing * line);
    for (const AxisTick &tick : layout.y.ticks) {
        layout.yLabels =
            std::max(layout.yLabels, metrics.horizontalAdvance(QString::fromStdString(tick.label)));
    }
    const qreal left = area.left() + padding + (figure.y.title.isEmpty() ? 0 : line + kGap * unit) +
                       layout.yLabels + kGap * unit + kTickLength * unit;
    const qreal right = area.right() - padding;
    layout.plot = QRectF(QPointF(left, top), QPointF(std::max(right, left), std::max(bottom, top)));
    layout.x = figure.x.categories.isEmpty()
                   ? xValueTicks(metrics, figure.x, layout.plot.width())
                   : categoryTicks(metrics, figure.x, layout.plot.width());
    return layout;
}

void paintFigure(QPainter &painter, const FigureLayout &layout, const PlotFigure &figure,
                 qreal unit) {
    const QRectF &plot = layout.plot;
    const Mapping map(figure, plot);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal line = metrics.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The grid at the value ticks, the frame, the ticks and their labels.
    painter.setPen(QPen(kGrid, unit));
    for (const AxisTick &tick : layout.y.ticks) {
        painter.drawLine(QPointF(plot.left(), map.y(tick.value)),
                         QPointF(plot.right(), map.y(tick.value)));
    }
    if (figure.x.categories.isEmpty()) {
        for (const AxisTick &tick : layout.x.ticks) {
            painter.drawLine(QPointF(map.x(tick.value), plot.top()),
                             QPointF(map.x(tick.value), plot.bottom()));
        }
    }
    painter.setPen(QPen(kFrame, unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    const qreal tickLength = kTickLength * unit;
    const qreal gap = kGap * unit;
    for (const AxisTick &tick : layout.y.ticks) {
        const qreal y = map.y(tick.value);
        painter.setPen(QPen(kFrame, unit));
        painter.drawLine(QPointF(plot.left() - tickLength, y), QPointF(plot.left(), y));
        painter.setPen(kText);
        const QRectF box(plot.left() - tickLength - gap - plot.width(), y - line / 2, plot.width(),
                         line);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(tick.label));
    }
    for (const AxisTick &tick : layout.x.ticks) {
        const qreal x = map.x(tick.value);
        painter.setPen(QPen(kFrame, unit));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tickLength));
        painter.setPen(kText);
        const QString label = QString::fromStdString(tick.label);
        const qreal width = metrics.horizontalAdvance(label);
        painter.drawText(
            QRectF(x - width / 2 - 1, plot.bottom() + tickLength + gap, width + 2, line),
            Qt::AlignCenter, label);
    }
    painter.setPen(kText);
    if (!figure.x.title.isEmpty()) {
        painter.drawText(
            QRectF(plot.left(), plot.bottom() + tickLength + gap + line + gap, plot.width(), line),
            Qt::AlignCenter, figure.x.title);
    }
    if (!figure.y.title.isEmpty()) {
        const qreal centre = plot.left() - tickLength - gap - layout.yLabels - gap - line / 2;
        painter.save();
        painter.translate(centre, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-plot.height() / 2, -line / 2, plot.height(), line),
                         Qt::AlignCenter, figure.y.title);
        painter.restore();
    }

    // The marks, inside the plot.
    painter.setClipRect(plot.adjusted(-unit, -unit, unit, unit));
    for (const PlotFigure::Layer &layer : figure.layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points) {
            paintPoints(painter, layer, map, unit);
        } else {
            paintLines(painter, layer, map, plot, unit);
        }
    }
    painter.restore();
}

QString plotTip(const PlotFigure &figure, const QRectF &plot, const QPointF &at) {
    const Mapping map(figure, plot);
    // The uppermost layer first, as the marks lie.
    for (auto layer = figure.layers.rbegin(); layer != figure.layers.rend(); ++layer) {
        if (!layer->tip || layer->kind != PlotFigure::Layer::Kind::Points) {
            continue;
        }
        const qreal reach = layer->markerSize / 2 + kHitSlack;
        qreal nearest = reach * reach;
        std::size_t found = std::numeric_limits<std::size_t>::max();
        for (std::size_t i = 0; i < layer->points.size(); ++i) {
            if (!drawable(layer->points[i])) {
                continue;
            }
            const QPointF d = map(layer->points[i]) - at;
            const qreal distance = d.x() * d.x() + d.y() * d.y();
            if (distance <= nearest) {
                nearest = distance;
                found = i;
            }
        }
        if (found != std::numeric_limits<std::size_t>::max()) {
            return layer->tip(found);
        }
    }
    return {};
}

} // namespace rmanova
