#include "ui/captioned_chart.h"

#include "ui/picture_file.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace rmanova {
namespace {

constexpr qreal kGreyedOpacity = 0.4;

} // namespace

// The figure drawn to the widget's size; the mark under the mouse has its tooltip.
class CaptionedChart::Canvas : public QWidget {
public:
    explicit Canvas(const CaptionedChart &chart, QWidget *parent) : QWidget(parent), chart_(chart) {
        setMinimumSize(320, 240);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    FigureLayout layout() const {
        return layOutFigure(QFontMetricsF(font(), this), QRectF(rect()), chart_.figure(), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!isEnabled()) {
            painter.setOpacity(kGreyedOpacity); // the old result's, while the new one comes
        }
        if (!chart_.caption().isEmpty()) {
            paintFigure(painter, layout(), chart_.figure(), 1);
        }
    }

    bool event(QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const QString tip = plotTip(chart_.figure(), layout().plot, help->pos());
            if (tip.isEmpty()) {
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
    layout->addWidget(canvas_, 1);
    layout->addWidget(caption_);
}

const PlotFigure &CaptionedChart::figure() const { return figure_; }

QString CaptionedChart::caption() const { return caption_->text(); }

FigureLayout CaptionedChart::shownLayout() const { return canvas_->layout(); }

void CaptionedChart::setFigure(PlotFigure figure, const QString &caption) {
    figure_ = std::move(figure);
    caption_->setText(caption);
    canvas_->update();
}

void CaptionedChart::clear() { setFigure(PlotFigure{}, QString()); }

void CaptionedChart::save(const QString &path) { savePicture(*this, path, caption()); }

} // namespace rmanova
