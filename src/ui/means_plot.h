// The means plot of the analysis window: each condition's mean with its 95 % CI as an error
// bar, the condition labels along the axis, and optionally every subject's line faintly
// behind. Drawn with Qt Charts.
#pragma once

#include "statistics/statistics.h"

#include <QChartView>

#include <QStringList>
#include <optional>
#include <vector>

namespace rmanova {

class MeansPlot : public QChartView {
    Q_OBJECT

public:
    /// Subject lines are offered up to this many subjects.
    static constexpr std::int32_t kMaxSubjectLines = 50;

    struct Content {
        QStringList labels;
        std::vector<long double> means;
        std::vector<std::optional<Interval>> intervals; ///< per condition; none: no bar
        std::optional<DataMatrix> subjects;             ///< drawn when set
    };

    explicit MeansPlot(QWidget *parent = nullptr);

    /// Draws `content`, replacing what was shown.
    void show(const Content &content);
    /// Draws nothing (no current result).
    void clear();

    /// Saves the plot: SVG when `path` ends in ".svg", PNG otherwise. Throws on failure.
    void save(const QString &path);
};

} // namespace rmanova
