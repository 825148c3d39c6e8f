// 分析の詳細: a window beside the main window with the full analysis of the current worksheet
// (the statistics library's summary) in table views, and the means plot.
//
// It follows the worksheet: every change the grid's model announces schedules a recomputation
// shortly after (changes in quick succession are computed once). Up to kImmediateCells cells
// this happens by itself. A larger worksheet is computed when the window opens and then on
// request with the 更新 button: until it is pressed the window shows that the worksheet has
// changed instead of the old numbers, so the main window never waits on it. A data cell that
// is not a number shows the calculate command's message in place of the numbers.
#pragma once

#include "statistics/statistics.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace rmanova {

class Dialogs;
class MeansPlot;
class WorksheetModel;

class AnalysisWindow : public QWidget {
    Q_OBJECT

public:
    /// Worksheets of at most this many cells (ColCount x RowCount) are recomputed on every
    /// change; larger ones on request.
    static constexpr std::int64_t kImmediateCells = 100'000;
    /// How long after a change the recomputation starts, in milliseconds.
    static constexpr int kSettleMs = 40;

    /// Follows `model`'s worksheet; `decimalSymbol` gives the user's decimal symbol at each
    /// computation; file dialogs and error boxes go through `dialogs`. A separate window even
    /// with a parent.
    AnalysisWindow(WorksheetModel &model, Dialogs &dialogs, std::function<char()> decimalSymbol,
                   QWidget *parent = nullptr);
    ~AnalysisWindow() override;

    /// Computes now from the worksheet as it is.
    void recompute();

    /// The summary shown, or nullopt while a message stands in its place.
    const std::optional<Summary> &summary() const { return summary_; }
    /// The message shown instead of the numbers ("" while numbers are shown).
    QString message() const;
    /// Every table as tab-separated text, each under its title (what コピー puts on the
    /// clipboard).
    QString tablesText() const;

    QCheckBox *ExcludeIncomplete; ///< 空欄のある被験者を除いて分析
    QCheckBox *WithinSubjectCi;   ///< the plot's error bars: within-subject CIs
    QCheckBox *SubjectLines;      ///< the plot: each subject's line behind (n <= 50)
    QLabel *Status;               ///< subjects analysed and left out
    QPushButton *UpdateButton;    ///< 更新, for large worksheets
    QPushButton *CopyButton;
    QPushButton *SaveButton;
    QPushButton *SavePlotButton;
    QTableView *AnovaTable;
    QTableView *SphericityTable;
    QTableView *CorrectionTable;
    QTableView *EffectTable;
    QTableView *DescriptiveTable;
    QTableView *PairwiseTable;
    MeansPlot *Plot;

signals:
    /// Sent after each recomputation.
    void updated();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void worksheetChanged();
    void showMessage(const QString &text);
    void showSummary();
    void drawPlot();
    void copyTables();
    void saveAnalysis();
    void savePlot();
    void runAction(const std::function<void()> &action);

    WorksheetModel &model_;
    Dialogs &dialogs_;
    std::function<char()> decimalSymbol_;
    std::optional<Summary> summary_;
    std::optional<DataMatrix> data_; // the analysed numbers, for the plot
    QTimer settle_;
    bool pending_ = false; // changed while hidden
    QStackedWidget *pages_;
    QLabel *messageLabel_;
    QStandardItemModel *anova_;
    QStandardItemModel *sphericity_;
    QStandardItemModel *corrections_;
    QStandardItemModel *effects_;
    QStandardItemModel *descriptives_;
    QStandardItemModel *pairwise_;
};

} // namespace rmanova
