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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace rmanova {

/// What one computation gives: the summary, its tables and the numbers analysed; or what
/// stands in their place, a data cell that is not a number or a message.
struct AnalysisResult {
    std::optional<Summary> summary;
    std::shared_ptr<const SummaryModel> model;
    std::optional<DataMatrix> data;
    QString message;                       ///< "" with a summary or a failure
    std::optional<ResidualPlot> residuals; ///< the Q-Q plot's points, with a summary
    /// With a summary: the subjects (from 1) with a blank cell, which every table but the mixed
    /// model's leaves out; `data` holds them only with the mixed model.
    std::vector<std::int32_t> withBlanks;
    /// In place of the numbers: the first data cell that is not a number (as the calculate
    /// command finds it), with its subject's caption and its condition's label as the worksheet
    /// holds them (Shift-JIS), so that the window can name them as the grid shows them.
    std::optional<ConversionFailure> failure;
    std::string failureCaption;
    std::string failureLabel;
    /// The results sentences as SentencesView shows them (sentences_view.h), with a summary.
    std::shared_ptr<QTextDocument> sentences;
    /// With a design's summary: the numbers analysed, for the interaction plot.
    std::shared_ptr<const DataMatrix> designData;
};

} // namespace rmanova
