// A chart with a caption under it, the form of both plots of the analysis window (the means
// plot and the residuals' Q-Q plot): a Qt Charts view without a legend and a word-wrapped,
// selectable caption that says what the plot shows. The picture saved (PNG or SVG) is the
// widget as shown, caption included. A plot draws into chart() after emptiedChart() and sets
// its caption.
#pragma once

#include <QWidget>

class QChart;
class QChartView;
class QLabel;

namespace rmanova {

class CaptionedChart : public QWidget {
    Q_OBJECT

public:
    /// Draws nothing (no current result).
    void clear();

    /// The caption under the plot ("" while nothing is drawn).
    QString caption() const;
    QChart *chart() const;

    /// Saves the plot and its caption: SVG when `path` ends in ".svg", PNG otherwise. Throws
    /// on failure, naming the file.
    void save(const QString &path);

protected:
    explicit CaptionedChart(QWidget *parent = nullptr);

    /// The chart without its series and axes, ready to draw anew.
    QChart *emptiedChart();
    void setCaption(const QString &caption);

private:
    QChartView *view_;
    QLabel *caption_;
};

} // namespace rmanova
