/*
 * Shows a figure above its caption and saves the two as a picture of the screen, a PNG for print
 * or an SVG. Screen and print share layOutFigure() and paintFigure(): the screen passes a unit of
 * 1, the print its device's dots per screen pixel, so that lines and marks keep their proportions.
 * setFigure() changes figure and caption together, and the canvas reads them from the chart
 * whenever it paints. A print's height depends on its caption, so printSize() measures that first
 * and drawPrint() then fills the size it gave.
 */
#include "ui/captioned_chart.h"

#include "ui/picture_file.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace rmanova {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr qreal kScreenDpi = 96;      // the size the plot's lines and marks are given for
constexpr double kPrintAspect = 0.75; // a print's plot: its height over its width
constexpr qreal kCaptionPadding = 8;  // beside and under a print's caption, screen pixels
constexpr qreal kGreyedOpacity = 0.4;

// QImage keeps its resolution in whole dots per metre: 96 dpi is 3779.5, stored as 3780.
int dotsPerMetre(double dpi) { return static_cast<int>(std::lround(dpi / kMetresPerInch)); }

} // namespace

// The figure drawn to the widget's size; the mark under the mouse has its tooltip.
class CaptionedChart::Canvas : public QWidget {
public:
    explicit Canvas(const CaptionedChart &chart, QWidget *parent) : QWidget(parent), chart_(chart) {
        setMinimumSize(320, 240);
        // Qt no longer clears the widget before a paint, so paintEvent() must fill the whole
        // rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Worked out afresh from the present size and font, so that the tooltips look for marks
    // exactly where the paint puts them.
    FigureLayout figureLayout() const {
        return layOutFigure(QFontMetricsF(font(), this), QRectF(rect()), chart_.figure(), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Comes after the white fill, so that only the figure fades and not its ground.
        if (!isEnabled()) {
            painter.setOpacity(kGreyedOpacity); // the old result's, while the new one comes
        }
        // An empty caption stands for no figure, as clear() leaves it; a figure given without a
        // caption is not drawn either.
        if (!chart_.caption().isEmpty()) {
            paintFigure(painter, figureLayout(), chart_.figure(), 1);
        }
    }

    bool event(QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QString tip = plotTip(chart_.figure(), figureLayout().plot, help->pos());
            if (tip.isEmpty()) {
                // Takes away the tip of the mark the mouse has left.
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), tip, this);
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    const CaptionedChart &chart_;
};

CaptionedChart::CaptionedChart(QWidget *parent)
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
    // The stretch gives the canvas all the spare height; the caption takes what its wrapped lines
    // need.
    layout->addWidget(canvas_, 1);
    layout->addWidget(caption_);
}

const PlotFigure &CaptionedChart::figure() const { return figure_; }

QString CaptionedChart::caption() const { return caption_->text(); }

FigureLayout CaptionedChart::shownLayout() const { return canvas_->figureLayout(); }

void CaptionedChart::setFigure(PlotFigure figure, const QString &caption) {
    figure_ = std::move(figure);
    caption_->setText(caption);
    canvas_->update();
}

void CaptionedChart::clear() { setFigure(PlotFigure{}, QString()); }

// Expects a size from printSize(), whose padding, rounding and text flags it repeats; a change to
// one must be made in the other, or the caption no longer fits the space measured for it. The unit
// comes from the painter's device: at 192 dpi it is 2, and the padding 16 dots.
void CaptionedChart::drawPrint(QPainter &painter, const QSize &size) const {
    painter.setFont(printFont());
    const qreal unit = painter.device()->logicalDpiX() / kScreenDpi;
    const qreal padding = kCaptionPadding * unit;
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const qreal plotHeight = std::round(size.width() * kPrintAspect);
    paintFigure(painter,
                layOutFigure(metrics, QRectF(0, 0, size.width(), plotHeight), figure_, unit),
                figure_, unit);
    painter.setPen(Qt::black);
    painter.drawText(
        QRectF(padding, plotHeight, size.width() - 2 * padding, size.height() - plotHeight),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption());
}

QFont CaptionedChart::printFont() const {
    QFont font = this->font();
    font.setPointSizeF(kPrintPointSize);
    return font;
}

QSize CaptionedChart::printSize() const {
    // The caption's height at the print's resolution decides the picture's.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The probe is not painted on; it only lends its resolution to the font metrics, which turn
    // the point size into dots.
    probe.setDotsPerMeterX(dotsPerMetre(kPrintDpi));
    probe.setDotsPerMeterY(dotsPerMetre(kPrintDpi));
    const int width = printWidth();
    const qreal padding = kCaptionPadding * kPrintDpi / kScreenDpi;
    // The height of 1e6 sets no practical limit, so the caption wraps at the width and tells the
    // height it needs. With a width of 1000, a caption 60.4 high and a padding of 16, the picture
    // is 750 + 60.4 + 16, rounded up to 827, so that the last line is not cut.
    const QRectF caption =
        QFontMetricsF(printFont(), &probe)
            .boundingRect(QRectF(0, 0, width - 2 * padding, 1e6),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, this->caption());
    return {width, static_cast<int>(
                       std::ceil(std::round(width * kPrintAspect) + caption.height() + padding))};
}

QImage CaptionedChart::printImage() const {
    QImage image(printSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, since drawPrint() takes its unit and its font's size in dots
    // from the image's resolution.
    image.setDotsPerMeterX(dotsPerMetre(kPrintDpi));
    image.setDotsPerMeterY(dotsPerMetre(kPrintDpi));
    QPainter painter(&image);
    drawPrint(painter, image.size());
    return image;
}

void CaptionedChart::save(const QString &path, const QString &filter) {
    switch (pictureKind(path, filter)) {
    case PictureKind::ScreenPng: {
        // Grabs the whole widget as it stands, caption included, and greyed if it is disabled.
        const QPixmap shown = grab();
        QImage image = shown.toImage();
        // The grabbed picture has device pixels: at a ratio of 2, a logical 96 dpi becomes 192,
        // which keeps the picture's size on paper the same as at a ratio of 1.
        const double dpi = logicalDpiX() * shown.devicePixelRatio();
        image.setDotsPerMeterX(dotsPerMetre(dpi));
        image.setDotsPerMeterY(dotsPerMetre(dpi));
        savePng(image, path, caption());
        return;
    }
    case PictureKind::PrintPng:
        savePng(printImage(), path, caption());
        return;
    case PictureKind::Svg: { // the print's layout, as vectors
        const QSize size = printSize();
        saveSvg(path, size, kPrintDpi, caption(),
                [&](QPainter &painter) { drawPrint(painter, size); });
        return;
    }
    }
}

} // namespace rmanova
