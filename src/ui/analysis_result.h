// What the analysis window's computation hands back from the worker thread (analysis_worker.h)
// to the window (analysis_window.h).
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/anova/residuals.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"

#include <QString>

#include <optional>

namespace rmanova {

/// What one computation gives: the summary, its tables and the numbers analysed; or the
/// message that stands in their place.
struct AnalysisResult {
    std::optional<Summary> summary;
    std::optional<SummaryModel> model;
    std::optional<DataMatrix> data;
    QString message;                       ///< "" with a summary
    std::optional<ResidualPlot> residuals; ///< the Q-Q plot's points, with a summary
};

} // namespace rmanova
