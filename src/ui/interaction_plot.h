// The interaction plot of a factorial design (statistics/tables/interaction_plot_data.h): the
// cells' means along the x factor's levels, one coloured line per level of the line factor
// with its legend above the panels, the panels side by side (one per level of the panel
// factor, each titled "factor = level", all on one y scale), error bars in each line's colour,
// and each subject's values as grey points beside the means if asked. Lines of neighbouring
// levels are drawn a little apart along the x axis, so that their bars do not hide each
// other. A caption under the plot says what the points, lines and bars are. The tooltip of a
// mean gives its cell, the mean, its interval and its number of subjects; that of a subject's
// point the subject and its value.
//
// Saved (picture_file.h) as the other plots are: for print at kPrintDpi, 85 mm wide with one
// panel and 170 mm (a page's width) with more, text of kPrintPointSize points; or as shown;
// or as SVG in the print's layout.
#pragma once

#include "statistics/tables/interaction_plot_data.h"
#include "ui/plot_figure.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

namespace rmanova {

class InteractionPlot : public QWidget {
    Q_OBJECT

public:
    explicit InteractionPlot(QWidget *parent = nullptr);

    /// Draws `data`, replacing what was shown; its y axis's title and its caption in
    /// `language` (the rest is in the language the data were made in).
    void show(const InteractionPlotData &data, Language language = Language::Japanese);
    /// Draws nothing (no current result).
    void clear();

    /// The caption under the plot ("" while nothing is drawn).
    QString caption() const;
    /// The legend's title and level names (empty without a line factor).
    QString legendTitle() const;
    QStringList legend() const;
    /// Each panel's title ("" for the one panel without a panel factor).
    QStringList panelTitles() const;
    /// Each panel's figure, left to right: no panels while nothing is drawn.
    const std::vector<PlotFigure> &panels() const;
    /// Where each panel's plot lies in the widget now.
    std::vector<FigureLayout> shownLayouts() const;

    /// Saves the plot and its caption to `path`, as the kind its name and `filter` (one of
    /// pictureNameFilters(), or "") say. Throws on failure, naming the file.
    void save(const QString &path, const QString &filter = {});

private:
    class Canvas;
    QFont printFont() const;
    QSize printSize() const;
    void drawPrint(QPainter &painter, const QSize &size) const;

    std::vector<PlotFigure> panels_;
    QStringList panelTitles_;
    QString legendTitle_;
    QStringList legend_;
    Canvas *canvas_;
    QLabel *caption_;
};

} // namespace rmanova
