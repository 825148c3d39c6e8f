// A plot with a caption under it, the form of both plots of the analysis window (the means
// plot and the residuals' Q-Q plot): the figure (plot_figure.h) drawn to the widget's size
// and a word-wrapped, selectable caption that says what the plot shows. The mark under the
// mouse has its tooltip. A plot sets its figure and caption with setFigure().
//
// Saved (picture_file.h), the picture is the plot with its caption under it: for print the
// figure is laid out anew at the print's width with text of kPrintPointSize points, for the
// screen it is the widget as shown.
#pragma once

#include "ui/plot_figure.h"

#include <QWidget>

class QLabel;

namespace rmanova {

class CaptionedChart : public QWidget {
    Q_OBJECT

public:
    /// Draws nothing (no current result).
    void clear();

    /// The caption under the plot ("" while nothing is drawn).
    QString caption() const;
    /// What is drawn: no layers while nothing is.
    const PlotFigure &figure() const;
    /// The figure laid out as shown now, at the widget's size (its ticks as drawn).
    FigureLayout shownLayout() const;

    /// Saves the plot and its caption to `path`, as the kind its name and `filter` (one of
    /// pictureNameFilters(), or "") say. Throws on failure, naming the file.
    void save(const QString &path, const QString &filter = {});

protected:
    explicit CaptionedChart(QWidget *parent = nullptr);

    /// Shows `figure` with `caption` under it, replacing what was shown.
    void setFigure(PlotFigure figure, const QString &caption);

private:
    class Canvas;
    QFont printFont() const;
    QSize printSize() const;
    QImage printImage() const;
    // Draws the print's layout of the plot and its caption on a device of the print's
    // resolution.
    void drawPrint(QPainter &painter, const QSize &size) const;

    PlotFigure figure_;
    Canvas *canvas_;
    QLabel *caption_;
};

} // namespace rmanova
