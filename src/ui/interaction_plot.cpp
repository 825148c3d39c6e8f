/*
 * Turns the cell means of an interaction into figures, one per panel, and draws them with a shared
 * legend and a caption, on screen or into a picture file. show() builds the figures and their
 * tooltips through panelFigure(), gathers one Extent over all panels and only then sets the common
 * y scale. Painting, tooltips and printing all get their rectangles from layOutPlot() and draw
 * through paintPlot(), so they differ only in area, font metrics and unit. Layouts are computed
 * when needed and not stored, so a resize or new data leaves nothing stale.
 */
#include "ui/interaction_plot.h"

#include "statistics/tables/number_format.h"
#include "ui/picture_file.h"
#include "ui/plot_scale.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace rmanova {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr qreal kScreenDpi = 96;      // the size the lines, marks and gaps are given for
constexpr double kPrintAspect = 0.75; // a print's plot: its height over one panel's width
constexpr qreal kPadding = 8;         // around the legend and beside the caption
constexpr qreal kSwatchLength = 20;   // a legend entry's line
constexpr qreal kEntryGap = 14;       // between legend entries
constexpr qreal kSwatchGap = 6;       // between an entry's line and its name
constexpr qreal kCapHalfWidth = 0.06; // in x steps
constexpr qreal kDodgeStep = 0.1;     // between neighbouring lines, in x steps
constexpr qreal kMostDodge = 0.3;     // the outermost line's offset at most
constexpr qreal kPointsOffset = 0.04; // subjects' points left of their mean
// The whole width of the scatter: a point lies at most 0.025 to either side of its centre, which
// puts it 0.015 to 0.065 x steps left of the mean.
constexpr qreal kPointsSpread = 0.05;
// Multiples of this fraction, taken modulo 1, fall far apart for neighbouring subject numbers: 1,
// 2 and 3 give 0.618, 0.236 and 0.854.
constexpr qreal kGoldenFraction = 0.6180339887;
constexpr qreal kMeanMarker = 7;
constexpr qreal kSubjectMarker = 5;
constexpr qreal kGreyedOpacity = 0.4;
// Holds the place of a mean that is not finite, so that point x of a line still belongs to level
// x.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Colours told apart by readers with any colour vision (Okabe & Ito), taken in turn.
const QColor kLineColours[] = {QColor(0, 114, 178),   QColor(213, 94, 0),  QColor(0, 158, 115),
                               QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                               QColor(0, 0, 0)};
const QColor kSubjectPoint(110, 110, 110, 110);
const QColor kText(50, 50, 50);

QColor colourOf(std::size_t line) { return kLineColours[line % std::size(kLineColours)]; }
QString utf8(const std::string &text) { return QString::fromStdString(text); }
QString number(long double v) { return QString::fromStdString(formatStatistic(v)); }
// Qt images store their resolution per metre: 96 dpi becomes 3780.
int dotsPerMetre(double dpi) { return static_cast<int>(std::lround(dpi / kMetresPerInch)); }

// The lowest and highest of what is drawn.
struct Extent {
    // Starting from reversed infinities lets the first finite value set both ends. If no value is
    // added they stay infinite, which show() tests before it fits a scale.
    double low = INFINITY;
    double high = -INFINITY;
    void add(long double v) {
        // NaN and infinities are passed over, as one of them would spoil the scale of every panel.
        if (std::isfinite(v)) {
            low = std::min(low, static_cast<double>(v));
            high = std::max(high, static_cast<double>(v));
        }
    }
};

using Layer = PlotFigure::Layer;

// The x offset of line `line` of `lines`, so that neighbouring lines' bars stand apart.
qreal dodge(std::size_t line, std::size_t lines) {
    // A single line stays centred on its level, and the division by lines - 1 below is never by
    // zero.
    if (lines < 2) {
        return 0;
    }
    // Up to seven lines stand 0.1 apart; more are squeezed so that the outermost stays at 0.3.
    // Three lines get -0.1, 0 and 0.1, while thirteen get a step of 0.05 and run from -0.3 to 0.3.
    const qreal step = std::min(kDodgeStep, 2 * kMostDodge / static_cast<qreal>(lines - 1));
    return (static_cast<qreal>(line) - static_cast<qreal>(lines - 1) / 2) * step;
}

// What a mean's tooltip says of its cell.
struct CellNames {
    QString x;
    QStringList xLevels;
    QString legendTitle;
    QString panel;
};

// Builds a text such as "Time = Pre, Group = A, " followed by the panel's title, leaving out the
// parts that are empty. The two-argument arg() replaces both places in one pass, so a "%2" inside
// a name stays as it is.
QString cellName(const CellNames &names, const QString &line, std::size_t x) {
    QString name = QStringLiteral("%1 = %2").arg(names.x, names.xLevels[static_cast<qsizetype>(x)]);
    if (!names.legendTitle.isEmpty()) {
        name += QStringLiteral(", %1 = %2").arg(names.legendTitle, line);
    }
    if (!names.panel.isEmpty()) {
        name += QStringLiteral(", ") + names.panel;
    }
    return name;
}

// Builds one panel's figure without its y range, and widens `extent` by all it draws, so that the
// caller can fit one scale after the last panel. The layers are painted in the order they are
// added: all subjects' points, then each line's bars, path and marks.
PlotFigure panelFigure(const InteractionPlotData &data, const PlotPanel &panel,
                       const std::shared_ptr<const CellNames> &names, Extent &extent) {
    PlotFigure figure;
    figure.x.title = utf8(data.xTitle);
    for (const std::string &level : data.xLevels) {
        figure.x.categories.append(utf8(level));
    }
    // The levels lie at 0, 1, 2 and so on, with half a step free at both ends: three levels span
    // -0.5 to 2.5. That margin also holds the dodged lines, their caps and the subjects' points.
    figure.x.low = -0.5;
    figure.x.high = static_cast<double>(data.xLevels.size()) - 0.5;
    const std::size_t lines = panel.lines.size();
    // The subjects' points first, so that they lie behind.
    for (std::size_t l = 0; l < lines; ++l) {
        const PlotLine &line = panel.lines[l];
        Layer points{Layer::Kind::Points, {}, kSubjectPoint, 1, kSubjectMarker, {}};
        // Filled in step with points.points, so that the index the tooltip receives finds the same
        // subject. It is shared because the tip outlives this function.
        auto shown = std::make_shared<std::vector<SubjectValue>>();
        for (std::size_t x = 0; x < line.means.size(); ++x) {
            for (const SubjectValue &s : line.means[x].subjectValues) {
                // The shift depends on the subject's number alone, not on a random draw, so a
                // subject keeps its place within the scatter at every level and on every redraw.
                const qreal spread = std::fmod(s.subject * kGoldenFraction, 1.0) - 0.5;
                points.points.emplace_back(static_cast<qreal>(x) + dodge(l, lines) - kPointsOffset +
                                               spread * kPointsSpread,
                                           static_cast<double>(s.value));
                shown->push_back(s);
                extent.add(s.value);
            }
        }
        // A line without subject values adds no layer here, so a layer's position in the figure
        // does not tell which line it belongs to.
        if (!points.points.empty()) {
            points.tip = [shown](std::size_t p) {
                return InteractionPlot::tr("被験者 %1: %2")
                    .arg((*shown)[p].subject)
                    .arg(number((*shown)[p].value));
            };
            figure.layers.push_back(std::move(points));
        }
    }
    for (std::size_t l = 0; l < lines; ++l) {
        const PlotLine &line = panel.lines[l];
        const QColor colour = colourOf(l);
        Layer bars{Layer::Kind::Segments, {}, colour, 1.5, 0, {}};
        Layer path{Layer::Kind::Lines, {}, colour, 2, 0, {}};
        for (std::size_t x = 0; x < line.means.size(); ++x) {
            const PlotMean &mean = line.means[x];
            const qreal at = static_cast<qreal>(x) + dodge(l, lines);
            // A point is added for a missing mean too; skipping it would shift the later indices,
            // which the marks' tooltips use as levels.
            path.points.emplace_back(at, std::isfinite(mean.mean) ? static_cast<double>(mean.mean)
                                                                  : kNaN);
            extent.add(mean.mean);
            // The bar needs both ends; a mean with only one of them is drawn without a bar.
            if (mean.low && mean.high) {
                const auto lo = static_cast<double>(*mean.low);
                const auto hi = static_cast<double>(*mean.high);
                // Three segments as pairs of points: the lower cap, the stem and the upper cap.
                bars.points.insert(bars.points.end(),
                                   {QPointF(at - kCapHalfWidth, lo),
                                    QPointF(at + kCapHalfWidth, lo), QPointF(at, lo),
                                    QPointF(at, hi), QPointF(at - kCapHalfWidth, hi),
                                    QPointF(at + kCapHalfWidth, hi)});
                // The ends count towards the scale as well, so that a bar reaching beyond all the
                // means is not cut off.
                extent.add(*mean.low);
                extent.add(*mean.high);
            }
        }
        // Copies the path's points, which has to happen before the path is moved into the figure
        // below.
        Layer marks{Layer::Kind::Points, path.points, colour, 1, kMeanMarker, {}};
        // The tip is called long after show() has returned, so it keeps its own copy of the means
        // instead of a reference to the caller's data.
        auto shown = std::make_shared<const std::vector<PlotMean>>(line.means);
        const QString level = utf8(line.level);
        marks.tip = [shown, names, level](std::size_t x) {
            const PlotMean &mean = (*shown)[x];
            QString tip = InteractionPlot::tr("%1: 平均 %2")
                              .arg(cellName(*names, level, x), number(mean.mean));
            if (mean.low && mean.high) {
                tip += InteractionPlot::tr("、誤差棒 [%1, %2]")
                           .arg(number(*mean.low), number(*mean.high));
            }
            return tip +
                   InteractionPlot::tr(" (被験者 %n 人)", nullptr, static_cast<int>(mean.subjects));
        };
        figure.layers.push_back(std::move(bars));
        figure.layers.push_back(std::move(path));
        figure.layers.push_back(std::move(marks));
    }
    return figure;
}

// Where the legend's entries and the panels lie in an area.
struct PlotLayout {
    struct Entry {
        QRectF swatch;
        QRectF text;
    };
    QRectF legendTitle;
    std::vector<Entry> entries;
    std::vector<QRectF> titles; ///< each panel's title
    std::vector<FigureLayout> figures;
};

// Divides `area` into the legend's rows on top and equally wide panels below. `unit` is the number
// of device pixels per screen pixel of the fixed gaps: 1 on screen, the print's dpi over 96 in
// print. Text is measured with `metrics`, which must belong to the font and device that will draw
// it.
PlotLayout layOutPlot(const QFontMetricsF &metrics, const QRectF &area,
                      const std::vector<PlotFigure> &panels, const QStringList &titles,
                      const QString &legendTitle, const QStringList &legend, qreal unit) {
    PlotLayout layout;
    const qreal line = metrics.height();
    const qreal padding = kPadding * unit;
    qreal top = area.top();
    if (!legend.isEmpty()) {
        // The legend's entries in rows as wide as the area, the title first.
        const qreal left = area.left() + padding;
        const qreal right = area.right() - padding;
        qreal x = left;
        qreal y = top + padding;
        const QString title = legendTitle + QStringLiteral(":");
        layout.legendTitle = QRectF(x, y, metrics.horizontalAdvance(title) + 1, line);
        x += layout.legendTitle.width() + kEntryGap * unit / 2;
        for (const QString &name : legend) {
            // A name's width is limited to that of a row; paintPlot() elides a longer one. The
            // extra 1 leaves room for rounding, so that a name that fits is not elided.
            const qreal width = kSwatchLength * unit + kSwatchGap * unit +
                                std::min(metrics.horizontalAdvance(name) + 1, right - left);
            // An entry that would pass the right edge starts a new row, unless it is already at
            // the start of one: there a new row would gain no width and only leave an empty one.
            if (x + width > right && x > left) {
                x = left;
                y += line;
            }
            const QRectF swatch(x, y, kSwatchLength * unit, line);
            const qreal textLeft = swatch.right() + kSwatchGap * unit;
            layout.entries.push_back(
                {swatch, QRectF(textLeft, y, std::max(x + width - textLeft, 0.0), line)});
            x += width + kEntryGap * unit;
        }
        top = y + line;
    }
    // At least 1, so that a plot without panels does not divide by zero.
    const auto count = static_cast<qreal>(std::max<std::size_t>(panels.size(), 1));
    const qreal width = area.width() / count;
    for (std::size_t p = 0; p < panels.size(); ++p) {
        QRectF panel(area.left() + static_cast<qreal>(p) * width, top, width, area.bottom() - top);
        // value() gives an empty string beyond the list's end, so a panel without a title in the
        // list counts as untitled and keeps the full height.
        if (!titles.value(static_cast<qsizetype>(p)).isEmpty()) {
            layout.titles.emplace_back(panel.left(), panel.top() + padding / 2, panel.width(),
                                       line);
            panel.setTop(panel.top() + padding / 2 + line);
        } else {
            // An empty box keeps titles[p] matched to panel p, as paintPlot() looks them up by the
            // same index.
            layout.titles.emplace_back();
        }
        layout.figures.push_back(layOutFigure(metrics, panel, panels[p], unit));
    }
    return layout;
}

// Draws what layOutPlot() placed; it must be given the same panels, titles, legend and unit, as it
// indexes the layout by them. The painter needs the font that was measured, and gets its state
// back at the end.
void paintPlot(QPainter &painter, const PlotLayout &layout, const std::vector<PlotFigure> &panels,
               const QStringList &titles, const QString &legendTitle, const QStringList &legend,
               qreal unit) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!legend.isEmpty()) {
        painter.setPen(kText);
        painter.drawText(layout.legendTitle, Qt::AlignLeft | Qt::AlignVCenter,
                         legendTitle + QStringLiteral(":"));
        for (std::size_t l = 0; l < layout.entries.size(); ++l) {
            const PlotLayout::Entry &entry = layout.entries[l];
            // Entry l takes the colour of line l in each panel, so the legend must list the levels
            // in the order of the panels' lines.
            const QColor colour = colourOf(l);
            const qreal y = entry.swatch.center().y();
            painter.setPen(QPen(colour, 2 * unit));
            painter.drawLine(QPointF(entry.swatch.left(), y), QPointF(entry.swatch.right(), y));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(entry.swatch.center(), kMeanMarker * unit / 2,
                                kMeanMarker * unit / 2);
            painter.setPen(kText);
            painter.drawText(entry.text, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(legend[static_cast<qsizetype>(l)], Qt::ElideRight,
                                                entry.text.width()));
        }
    }
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const QString title = titles.value(static_cast<qsizetype>(p));
        if (!title.isEmpty()) {
            const QRectF &box = layout.titles[p];
            const QRectF &plot = layout.figures[p].plot;
            // The title is centred over the plot itself rather than over the whole panel, whose
            // sides also hold the axis texts.
            const QRectF over(plot.left(), box.top(), plot.width(), box.height());
            painter.setPen(kText);
            painter.drawText(over, Qt::AlignCenter,
                             metrics.elidedText(title, Qt::ElideRight, over.width()));
        }
        paintFigure(painter, layout.figures[p], panels[p], unit);
    }
    painter.restore();
}

} // namespace

// The legend and the panels drawn to the widget's size; the mark under the mouse has its
// tooltip.
class InteractionPlot::Canvas : public QWidget {
public:
    // Only the reference is stored: the plot is still being constructed at this point, so its
    // members must not be read here.
    explicit Canvas(const InteractionPlot &plot, QWidget *parent) : QWidget(parent), plot_(plot) {
        setMinimumSize(320, 240);
        // Qt then does not clear the background first, so paintEvent() has to fill the whole
        // widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Used for painting and for finding the mark under the mouse alike, so the tooltips match what
    // is drawn at the current size.
    PlotLayout plotLayout() const {
        return layOutPlot(QFontMetricsF(font(), this), QRectF(rect()), plot_.panels_,
                          plot_.panelTitles_, plot_.legendTitle_, plot_.legend_, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Filled before the opacity is lowered, so that a greyed plot fades towards white and no
        // old pixels show through.
        painter.fillRect(rect(), Qt::white);
        if (!isEnabled()) {
            painter.setOpacity(kGreyedOpacity); // the old result's, while the new one comes
        }
        paintPlot(painter, plotLayout(), plot_.panels_, plot_.panelTitles_, plot_.legendTitle_,
                  plot_.legend_, 1);
    }

    bool event(QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const PlotLayout layout = plotLayout();
            QString tip;
            // Stops at the first panel that has a tip for the position, which is in the canvas's
            // own coordinates, like the layout.
            for (std::size_t p = 0; p < plot_.panels_.size() && tip.isEmpty(); ++p) {
                tip = plotTip(plot_.panels_[p], layout.figures[p].plot, help->pos());
            }
            if (tip.isEmpty()) {
                QToolTip::hideText();
                // An ignored tooltip event is offered to the parent widget next.
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), tip, this);
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    const InteractionPlot &plot_;
};

// Both children belong to this widget through Qt's parentage. The canvas takes all spare height by
// its stretch of 1, and the caption only what its wrapped text needs.
InteractionPlot::InteractionPlot(QWidget *parent)
    : QWidget(parent), canvas_(new Canvas(*this, this)), caption_(new QLabel(this)) {
    caption_->setWordWrap(true);
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption_->setContentsMargins(8, 0, 8, 4);
    // A background of its own, so that a saved PNG is not transparent under the caption.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(caption_);
}

// Replaces what is shown. All panels are built before a scale is set, since the extent is complete
// only after the last one; the figures hold copies, so `data` need not outlive the call.
void InteractionPlot::show(const InteractionPlotData &data, Language language) {
    std::vector<PlotFigure> panels;
    QStringList titles;
    Extent extent;
    for (const PlotPanel &panel : data.panels) {
        CellNames cell{utf8(data.xTitle), {}, utf8(data.legendTitle), utf8(panel.title)};
        for (const std::string &level : data.xLevels) {
            cell.xLevels.append(utf8(level));
        }
        panels.push_back(
            panelFigure(data, panel, std::make_shared<const CellNames>(std::move(cell)), extent));
        titles.append(utf8(panel.title));
    }
    // One y scale for every panel, titled on the first.
    if (std::isfinite(extent.low) && std::isfinite(extent.high)) {
        // Reached only if something finite was drawn; otherwise the figures keep the y range they
        // were created with.
        const AxisScale scale = fittedScale(extent.low, extent.high);
        for (PlotFigure &figure : panels) {
            figure.y.low = scale.low;
            figure.y.high = scale.high;
        }
    }
    if (!panels.empty()) {
        panels.front().y.title = utf8(data.yTitle.in(language));
    }
    panels_ = std::move(panels);
    panelTitles_ = titles;
    legendTitle_ = utf8(data.legendTitle);
    legend_.clear();
    for (const std::string &level : data.legend) {
        legend_.append(utf8(level));
    }
    caption_->setText(utf8(data.caption.in(language)));
    canvas_->update();
}

// Without panels and legend the canvas paints plain white.
void InteractionPlot::clear() {
    panels_.clear();
    panelTitles_.clear();
    legendTitle_.clear();
    legend_.clear();
    caption_->clear();
    canvas_->update();
}

QString InteractionPlot::caption() const { return caption_->text(); }
QString InteractionPlot::legendTitle() const { return legendTitle_; }
QStringList InteractionPlot::legend() const { return legend_; }
QStringList InteractionPlot::panelTitles() const { return panelTitles_; }
const std::vector<PlotFigure> &InteractionPlot::panels() const { return panels_; }

// The panels' layouts at the canvas's present size, in its coordinates.
std::vector<FigureLayout> InteractionPlot::shownLayouts() const {
    return canvas_->plotLayout().figures;
}

// Sized in points, so that the device's resolution decides its pixels and the text keeps its
// physical size.
QFont InteractionPlot::printFont() const {
    QFont font = this->font();
    font.setPointSizeF(kPrintPointSize);
    return font;
}

// The print's plot height: a single panel's as the other plots', the legend's rows on top.
QSize InteractionPlot::printSize() const {
    // Measuring text for print needs a device of the print's resolution; a single pixel is enough,
    // as nothing is drawn on it.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(dotsPerMetre(kPrintDpi));
    probe.setDotsPerMeterY(dotsPerMetre(kPrintDpi));
    // Two or more panels share a doubled width, however many there are.
    const int width = panels_.size() > 1 ? 2 * printWidth() : printWidth();
    // Scales the sizes given for the screen: at 300 dpi, for example, it would be 3.125 and the
    // padding of 8 would become 25.
    const qreal unit = kPrintDpi / kScreenDpi;
    const qreal padding = kPadding * unit;
    const QFontMetricsF metrics(printFont(), &probe);
    // The box is practically endless in height, so only the width wraps the text. Font and width
    // must stay the same as in drawPrint(), or the caption will not fit the room reserved here.
    const QRectF caption =
        metrics.boundingRect(QRectF(0, 0, width - 2 * padding, 1e6),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, this->caption());
    // A trial layout, also of practically endless height, from which only the top of the first
    // plot is taken: the room that the legend and the panel's title use up.
    const PlotLayout layout = layOutPlot(metrics, QRectF(0, 0, width, 1e6), panels_, panelTitles_,
                                         legendTitle_, legend_, unit);
    const qreal above = layout.figures.empty() ? 0 : layout.figures.front().plot.top();
    // The height from the plot's top to the caption follows from the width of a single panel's
    // print even when the print is doubled: a width of 1000 gives 750. Rounding up keeps the
    // caption's last row whole.
    return {width, static_cast<int>(std::ceil(above + std::round(printWidth() * kPrintAspect) +
                                              caption.height() + padding))};
}

// Draws the plot and, below it, the caption into `size`, which should come from printSize(). The
// unit is taken from the painter's device, so the device must report the resolution that the size
// was computed for.
void InteractionPlot::drawPrint(QPainter &painter, const QSize &size) const {
    painter.setFont(printFont());
    const qreal unit = painter.device()->logicalDpiX() / kScreenDpi;
    const qreal padding = kPadding * unit;
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // Measured first, because the plot gets the height that the caption and one padding leave
    // over.
    const QRectF captionBox =
        metrics.boundingRect(QRectF(0, 0, size.width() - 2 * padding, 1e6),
                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption());
    const qreal plotBottom = size.height() - captionBox.height() - padding;
    const PlotLayout layout = layOutPlot(metrics, QRectF(0, 0, size.width(), plotBottom), panels_,
                                         panelTitles_, legendTitle_, legend_, unit);
    paintPlot(painter, layout, panels_, panelTitles_, legendTitle_, legend_, unit);
    painter.setPen(Qt::black);
    painter.drawText(
        QRectF(padding, plotBottom, size.width() - 2 * padding, size.height() - plotBottom),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption());
}

void InteractionPlot::save(const QString &path, const QString &filter) {
    switch (pictureKind(path, filter)) {
    case PictureKind::ScreenPng: {
        // Takes the widget as it stands, with the caption and, while it is disabled, the greyed
        // plot.
        const QPixmap shown = grab();
        QImage image = shown.toImage();
        // On a screen with pixel ratio 2 the picture has twice the pixels, so 96 dpi is recorded
        // as 192 and the picture keeps its size.
        const double dpi = logicalDpiX() * shown.devicePixelRatio();
        image.setDotsPerMeterX(dotsPerMetre(dpi));
        image.setDotsPerMeterY(dotsPerMetre(dpi));
        savePng(image, path, caption());
        return;
    }
    case PictureKind::PrintPng: {
        QImage image(printSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before painting, since both the font's pixel size and drawPrint()'s unit depend on
        // it.
        image.setDotsPerMeterX(dotsPerMetre(kPrintDpi));
        image.setDotsPerMeterY(dotsPerMetre(kPrintDpi));
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            drawPrint(painter, image.size());
        }
        savePng(image, path, caption());
        return;
    }
    case PictureKind::Svg: { // the print's layout, as vectors
        const QSize size = printSize();
        // Runs the same drawing as the print PNG, on the painter that saveSvg() supplies.
        saveSvg(path, size, kPrintDpi, caption(),
                [&](QPainter &painter) { drawPrint(painter, size); });
        return;
    }
    }
}

} // namespace rmanova
