// The power against the number of subjects, in the 検定力分析 dialog: the curve of a power
// analysis's answer (noncentral_power.h's powerCurve: N from 2 to max(2N, 20)), its answer's
// N marked on it, and for a target power a line across at that power (x axis 被験者数 N, y axis
// 検定力 from 0 to 1). Saved, caption included, as PNG or SVG like the analysis window's plots
// (captioned_chart.h). Each point of the curve has its tooltip (N and its power).
#pragma once

#include "language/bilingual.h"
#include "statistics/power/power_analysis.h"
#include "ui/captioned_chart.h"

namespace rmanova {

class PowerCurvePlot : public CaptionedChart {
    Q_OBJECT

public:
    explicit PowerCurvePlot(QWidget *parent = nullptr);

    /// Draws `result`'s curve, captioned `caption`, replacing what was shown; the axes titled in
    /// `language`.
    void show(const power::PowerResult &result, const QString &caption,
              Language language = Language::Japanese);
};

} // namespace rmanova
