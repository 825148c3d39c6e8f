/*
 * Stacks a chart view over a text label in one widget, so that plots draw into the view's chart
 * while saving hands the whole widget, caption text included, to savePicture.
 */
#include "ui/captioned_chart.h"

#include "ui/picture_file.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace rmanova {

// The view takes ownership of the chart, and view and label are children of this widget, so no
// destructor has to delete them.
CaptionedChart::CaptionedChart(QWidget *parent)
    : QWidget(parent), view_(new QChartView(new QChart, this)), caption_(new QLabel(this)) {
    view_->setRenderHint(QPainter::Antialiasing);
    view_->chart()->legend()->hide();
    view_->setMinimumSize(320, 240);
    caption_->setWordWrap(true);
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption_->setContentsMargins(8, 0, 8, 4);
    // A background of its own, so that a saved PNG is not transparent under the caption.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives spare height to the plot; the caption keeps what its text needs.
    layout->addWidget(view_, 1);
    layout->addWidget(caption_);
}

QChart *CaptionedChart::chart() const { return view_->chart(); }

QString CaptionedChart::caption() const { return caption_->text(); }

void CaptionedChart::setCaption(const QString &caption) { caption_->setText(caption); }

void CaptionedChart::clear() {
    chart()->removeAllSeries();
    caption_->clear();
}

QChart *CaptionedChart::emptiedChart() {
    QChart *c = chart();
    c->removeAllSeries();
    // Removing the series does not remove their axes. axes() returns a list by value, so the loop
    // may detach from the chart, and removeAxis() passes ownership here, hence the delete.
    for (QAbstractAxis *axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    return c;
}

void CaptionedChart::save(const QString &path) { savePicture(*this, path, caption()); }

} // namespace rmanova
