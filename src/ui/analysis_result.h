// What the analysis window's computation hands back from the worker thread (analysis_worker.h)
// to the window (analysis_window.h). Everything that takes time to build in proportion to the
// tables is built there, beside the computation: the tables are shared with the views that
// show them, never copied, and the results sentences come as a document ready to be shown.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/anova/residuals.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"

#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

namespace rmanova {

/// What one computation gives: the summary, its tables and the numbers analysed; or the
/// message that stands in their place.
struct AnalysisResult {
    std::optional<Summary> summary;
    std::shared_ptr<const SummaryModel> model;
    std::optional<DataMatrix> data;
    QString message;                       ///< "" with a summary
    std::optional<ResidualPlot> residuals; ///< the Q-Q plot's points, with a summary
    /// The results sentences as SentencesView shows them (sentences_view.h), with a summary.
    std::shared_ptr<QTextDocument> sentences;
};

} // namespace rmanova
