// The normal Q-Q plot of the residuals of the additive model (statistics/anova/residuals.h),
// beside the means plot in the analysis window: each residual used against its normal quantile
// (x axis 標準正規分布の分位点, y axis 残差) and the line through the quartiles, with a caption
// under the plot that says what it shows and, for a large table, how many residuals the points
// come from. Saved, caption included, as PNG or SVG like the means plot. The points are one
// layer of the figure (captioned_chart.h); each point's tooltip gives its residual and
// quantile.
#pragma once

#include "language/bilingual.h"
#include "statistics/anova/residuals.h"
#include "ui/captioned_chart.h"

namespace rmanova {

class QqPlot : public CaptionedChart {
    Q_OBJECT

public:
    explicit QqPlot(QWidget *parent = nullptr);

    /// Draws `plot`, replacing what was shown; the caption and the axes' titles in `language`.
    void show(const ResidualPlot &plot, Language language = Language::Japanese);
};

} // namespace rmanova
