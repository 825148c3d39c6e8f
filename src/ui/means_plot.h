// The means plot of the analysis window: each condition's mean with an error bar for its
// interval, the condition labels along the x axis (titled 条件) and the mean on the y axis
// (平均); optionally each subject's line faintly behind and each subject's values as points
// beside the means. A caption under the plot says what the bars and marks are; a saved
// picture (PNG or SVG) holds the plot and its caption. Each kind of mark is one layer of the
// figure (captioned_chart.h): a thousand conditions draw as fast as three. The tooltip of a
// mean gives its condition, the mean and its interval; that of a subject's point the subject,
// the condition and the value.
#pragma once

#include "language/bilingual.h"
#include "statistics/anova/within_subject.h"
#include "statistics/values/ci_level.h"
#include "ui/captioned_chart.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace rmanova {

class MeansPlot : public CaptionedChart {
    Q_OBJECT

public:
    /// Subject lines are offered up to this many subjects.
    static constexpr std::int32_t kMaxSubjectLines = 50;
    /// Subjects' points are offered up to this many subjects.
    static constexpr std::int32_t kMaxSubjectPoints = 1000;

    enum class Bars {
        Ordinary,      ///< the CI of each mean
        WithinSubject, ///< Cousineau's within-subject interval with Morey's correction
        MixedModel     ///< the mixed model's marginal means with their Kenward-Roger intervals
    };

    struct Content {
        QStringList labels;
        std::vector<long double> means; ///< NaN: no mean (no point; the line goes around it)
        std::vector<std::optional<Interval>> intervals; ///< per condition; none: no bar
        Bars bars = Bars::Ordinary;
        std::optional<DataMatrix> subjects;     ///< the values, for the options below; NaN: none
        QStringList subjectNames;               ///< subject i's at i - 1; none: its number
        bool subjectLines = false;              ///< each subject's line behind the means
        bool subjectPoints = false;             ///< each subject's values beside the means
        long double level = kDefaultCiLevel;    ///< the intervals', for the caption
        Language language = Language::Japanese; ///< of the caption and the axes' titles
    };

    explicit MeansPlot(QWidget *parent = nullptr);

    /// Draws `content`, replacing what was shown.
    void show(const Content &content);
};

} // namespace rmanova
