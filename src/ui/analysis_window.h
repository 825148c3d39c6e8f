// 分析の詳細: a window beside the main window with the full analysis of the current worksheet:
// every table of the summary model in a view sized to show it whole (the analysis of variance
// on one page, the rank tests, the multivariate test and the contrasts on a second; each page
// scrolls as a whole), the results sentences, the means plot and beside it the normal Q-Q plot
// of the residuals. One level (信頼水準) holds for every interval shown.
//
// It follows the worksheet: every change the grid's model announces schedules a recomputation
// shortly after (changes in quick succession are computed once). Up to kAutomaticCells cells
// this happens by itself. A larger worksheet is computed when the window opens and then on
// request with the 更新 button: until it is pressed the window shows that the worksheet has
// changed instead of the old numbers. A data cell that is not a number is named in place of the
// numbers by its subject (the data file's id, the grid's caption) and its condition (number and
// label); an empty one with the two choices that read it, as buttons.
//
// The window opens at kFirstSize and grows to show its tables whole, up to the screen, until
// the user sizes it; notes wrap at the page's width, and every table takes its full height in
// the page, which alone scrolls.
//
// Computing and showing are apart: analyse() turns a worksheet into a result without touching
// any widget, and runs on a worker thread on a copy of the worksheet (analysis_worker.h), so
// the grid stays usable while it runs; showResult() shows a finished result. A change abandons
// the computation under way and its result is never shown. From kBusyDelayMs after a change
// until its result is shown, the window says that it computes, and how far it has got, and
// greys the old numbers; キャンセル beside stops the computation (the numbers then come with 更新,
// or with the next change).
//
// Its own texts are in the window's language (ui/language.h); the tables, sentences and plots
// in the results' language, which follows the window's unless chosen apart (結果の言語). A
// change of either says everything again, recomputing the results in their new language.
#pragma once

#include "statistics/anova/residuals.h"
#include "statistics/design/design.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"
#include "ui/analysis_result.h"
#include "ui/dialogs.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace rmanova {

class AnalysisWorker;
class DesignState;
class InteractionPlot;
class MeansPlot;
class PowerDialog;
class QqPlot;
class SentencesView;
class SummaryTableModel;
class SummaryTableView;
class WorksheetModel;

class AnalysisWindow : public QWidget {
    Q_OBJECT

public:
    /// Worksheets of at most this many cells (ColCount x RowCount) are recomputed on every
    /// change; larger ones on request. Up to here a computation takes about a tenth of a second
    /// of the worker thread and 32 MB (the copy and the numbers read) besides the worksheet;
    /// ten times as many would cost every keystroke a second of a processor and 320 MB.
    static constexpr std::int64_t kAutomaticCells = 1'000'000;
    /// How long after a change the recomputation starts, in milliseconds.
    static constexpr int kSettleMs = 40;
    /// How long after a change the window shows that it computes, when the new result has not
    /// come by then, in milliseconds: a quicker result replaces the old one without a flicker.
    static constexpr int kBusyDelayMs = 200;
    /// How often the busy bar shows how far the computation has got, in milliseconds.
    static constexpr int kProgressRefreshMs = 100;
    /// Plots of at most this many conditions are drawn with each result; larger ones when the
    /// plot's tab is shown (or the plot saved), since a hidden plot need not be redrawn.
    static constexpr std::int64_t kPlotAlwaysConditions = 100;
    /// The same for the Q-Q plot, by its points.
    static constexpr std::size_t kQqPlotAlwaysPoints = 500;

    /// The computation run on the worker thread: analyse() unless a test puts another here.
    using Analyser = std::function<AnalysisResult(const Worksheet &, const SummaryOptions &)>;

    /// Follows `model`'s worksheet; `decimalSymbol` gives the user's decimal symbol at each
    /// computation; file dialogs and error boxes go through `dialogs`. A separate window even
    /// with a parent.
    AnalysisWindow(WorksheetModel &model, Dialogs &dialogs, std::function<char()> decimalSymbol,
                   QWidget *parent = nullptr);
    ~AnalysisWindow() override;

    /// The analysis of `sheet`: reads and computes, touching no widget; the tables and messages
    /// in Japanese, or in `language`.
    static AnalysisResult analyse(const Worksheet &sheet, const SummaryOptions &options);
    static AnalysisResult analyseIn(const Worksheet &sheet, const SummaryOptions &options,
                                    Language language);

    // The worksheet's factorial design (analysis_design.cpp).

    /// Follows the design `state` holds as it follows the worksheet: with a design the tables are
    /// the design's, or the reason it no longer fits the worksheet stands in their place.
    /// 計画… (DesignButton) calls `editDesign`.
    void followDesign(DesignState &state, std::function<void()> editDesign);
    /// The analysis of `sheet` under `design`, as analyse() (the tables `rmanova summary` gives
    /// with that design); a design that no longer fits the worksheet gives the reason instead.
    static AnalysisResult analyseDesign(const Worksheet &sheet, const SummaryOptions &options,
                                        const design::Design &design,
                                        Language language = Language::Japanese);
    /// The effect (its row in the design's ANOVA table, from 0) whose follow-up tests the page
    /// FollowUpsPage shows; -1 for none.
    int followedEffect() const { return followedEffect_; }
    /// Shows the follow-up tests of effect `effect` (its row in the design's ANOVA table).
    void showFollowUps(int effect);
    /// The follow-up tables shown on FollowUpsPage, by id, in order.
    QStringList followUpIds() const;

    /// Starts computing from the worksheet as it is now, abandoning a computation under way;
    /// the result is shown when it comes, and updated() sent.
    void recompute();
    /// Whether a computation is due or under way whose result will be shown.
    bool computing() const;
    /// Puts `analyser` in place of analyseIn() for the computations from now on (for tests).
    void setAnalyser(Analyser analyser);

    /// The summary shown, or nullopt while a message stands in its place.
    const std::optional<Summary> &summary() const { return summary_; }
    /// The tables shown, or null while a message stands in their place.
    const std::shared_ptr<const SummaryModel> &tables() const { return tables_; }
    /// The message shown instead of the numbers ("" while numbers are shown).
    QString message() const;
    /// The view of the table with `id` ("anova", "pairwise", ...), or nullptr when the table is
    /// not shown (or is absent, its reason shown instead).
    QTableView *tableView(const QString &id) const;
    /// The level the intervals are computed at, from CiLevel (0.95 for 95.0 %).
    long double ciLevel() const;
    /// The analysis's options as the controls set them (the decimal symbol the user's): what
    /// the next computation is asked for.
    SummaryOptions options() const;

    /// What a blank data cell means (SummaryOptions::blanks), its items in BlankCells's order,
    /// so that the index is the choice: 空欄はエラー, 空欄のある被験者を除く,
    /// 混合モデルで全被験者を使う.
    QComboBox *EmptyCells;
    QCheckBox *WithinSubjectCi; ///< the plot's error bars: within-subject CIs
    QCheckBox *SubjectLines;    ///< the plot: each subject's line behind (n <= 50)
    QCheckBox *SubjectPoints;   ///< the plot: each subject's values beside the means
    QLabel *Status;             ///< subjects analysed and left out
    QProgressBar *Busy;         ///< shown while a computation takes a while, with its share
    QPushButton *CancelButton;  ///< beside Busy: stops the computation under way
    QPushButton *UpdateButton;  ///< 更新, for large worksheets
    QPushButton *CopyButton;    ///< every table, as HTML and as text
    QPushButton *SaveButton;    ///< the tables in the file type chosen
    QPushButton *SavePlotButton;
    QPushButton *CopySentencesButton;
    /// Beside the message for an empty cell: the choices that read it (EmptyCells's items).
    QPushButton *LeaveOutButton;
    QPushButton *MixedModelButton;
    QTabWidget *Tabs;         ///< 表, 順位検定・多変量・傾向, 結果の記述, 図
    QScrollArea *TablesPage;  ///< every table, scrolling as a whole
    SentencesView *Sentences; ///< the results sentences, selectable
    MeansPlot *Plot;
    QDoubleSpinBox *CiLevel;              ///< 信頼水準 of every interval, in percent
    QScrollArea *OtherTestsPage;          ///< the rank tests, the multivariate test, the contrasts
    QqPlot *ResidualsPlot;                ///< the residuals' normal Q-Q plot, beside Plot
    QPushButton *SaveResidualsPlotButton; ///< Q–Q 図を保存
    QComboBox *WindowLanguage;            ///< 表示言語: 日本語, English
    /// 結果の言語: 表示言語に従う, 日本語, English (ResultsLanguage's order)
    QComboBox *ResultsLanguage;
    QCheckBox *BayesFactor;   ///< ベイズ因子: the Bayes factor's table (--bayes-factor)
    QPushButton *PowerButton; ///< 検定力分析…, prefilled from the analysis shown

    /// The 検定力分析 dialog, once PowerButton has opened it (nullptr before).
    PowerDialog *powerDialog() const { return powerDialog_; }
    QPushButton *DesignButton; ///< 計画…, once a design is followed
    /// With a design, the choices of its tables, in the command line's terms (unset first: the
    /// table as without the option): the df and p of the ANOVA table (--correction: 補正なし,
    /// Greenhouse–Geisser, Huynh–Feldt), the post hoc comparisons' error term (--error: unset,
    /// pooled) and their adjustment (--adjust: unset, holm, bonferroni, tukey, none).
    QComboBox *Correction;
    QComboBox *ErrorTerm;
    QComboBox *Adjustment;
    QScrollArea *FollowUpsPage;        ///< the chosen effect's follow-up tests
    QLabel *FollowUpsHint;             ///< what to choose, or which effect is shown
    QWidget *InteractionPlotPage;      ///< the cells' means of a design, drawn
    InteractionPlot *DesignPlot;       ///< the interaction plot on it
    QComboBox *PlotX;                  ///< its x axis's factor
    QComboBox *PlotLines;              ///< a line per level of: なし or a factor
    QComboBox *PlotPanels;             ///< a panel per level of: なし or a factor
    QComboBox *PlotBars;               ///< 信頼区間 / 被験者内の信頼区間
    QCheckBox *PlotSubjects;           ///< each subject's values
    QPushButton *SaveDesignPlotButton; ///< 交互作用の図を保存
    QLabel *DesignPlotProblem;         ///< why the plot cannot be drawn as chosen

signals:
    /// Sent when a recomputation's result is shown.
    void updated();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One table's place on the tables page.
    struct TableBlock {
        QString id;
        QWidget *box;
        QLabel *title;
        SummaryTableModel *model;
        SummaryTableView *view;
        QLabel *absence; // the reason, in place of an absent table
        QLabel *notes;
    };

    // The controls of the analysis's options, each with its label, in a row; each change
    // recomputes, and options() reads them.
    QLayout *createOptionControls();
    void createControls();
    // Says every text of the window in the window's language.
    void retranslate();
    void showWithinSubjectCaption();
    void retranslateDesign();
    // Shows the results in the language now chosen for them, if they are in another.
    void resultsLanguageChanged();
    // The messages that wait for 更新: the worksheet is too large to follow, or its
    // computation was cancelled.
    enum class Waiting { None, LargeWorksheet, Cancelled };
    void showWaitingMessage(Waiting why);
    QWidget *createTablesPage();
    QWidget *createOtherTestsPage();
    QWidget *createSentencesPage();
    QWidget *createPlotPage();
    void layOutWindow();
    void followWorksheet();
    void connectControls();

    void worksheetChanged();
    void resultCame(AnalysisResult result);
    void setOutOfDate(bool outOfDate);
    void showBusy(bool busy);
    // The share the computation has told, on the busy bar (a moving bar until it tells one).
    void showProgress();
    void cancelComputation();
    void showResult(AnalysisResult result);
    void showMessage(const QString &text);
    // The message for a data cell that is not a number, and for an empty one the buttons of
    // the choices that read it.
    void showCellProblem(const AnalysisResult &result);
    // Subject `subject` (from 1) as the user meets it: its id from the data file and its
    // caption in the grid ("s03 (3番目)"), or the caption alone.
    QString subjectName(std::int32_t subject) const;
    // Grows the window to show its pages' content whole, up to the screen, unless the user
    // has sized it.
    void fitToContent();
    // Keeps the notes within the width of their page, seen without scrolling sideways.
    void wrapNotes();
    void showTables();
    TableBlock makeBlock(const Table &table);
    void fillBlock(TableBlock &block, const Table &table);
    // Draws the means plot, or leaves it due when it is out of sight and has many conditions.
    void drawPlot(bool evenOutOfSight = false);
    // Draws the Q-Q plot, or leaves it due when it is out of sight and has many points.
    void drawResidualsPlot(bool evenOutOfSight = false);
    bool plotsInSight() const;
    void copyTables();
    void copySentences();
    void saveAnalysis();
    void savePlot();
    void saveResidualsPlot();
    void runAction(const std::function<void()> &action);
    // Opens or raises the power dialog, prefilled with the ε and the mean correlation of the
    // analysis shown (analysis_window_power.cpp).
    void openPowerDialog();
    QLayout *createDesignControls();
    // The design's choices into `options`, with a design only (else they are refused).
    void applyDesignChoices(SummaryOptions &options) const;
    QWidget *createFollowUpsPage();
    QWidget *createInteractionPlotPage();
    // After showTables: the follow-ups apart from the other tables, the design's pages shown.
    void showDesignResult(std::shared_ptr<const DataMatrix> data);
    // The interaction plot of the design's result as its controls choose; the factors offered
    // follow the design.
    void drawDesignPlot();
    void offerPlotFactors();

    WorksheetModel &model_;
    Dialogs &dialogs_;
    std::function<char()> decimalSymbol_;
    std::optional<Summary> summary_;
    std::shared_ptr<const SummaryModel> tables_;
    std::optional<DataMatrix> data_; // the analysed numbers, for the plot
    std::optional<ResidualPlot> residuals_;
    std::vector<std::int32_t> withBlanks_; // the subjects with a blank cell, from 1
    QStringList plotSubjects_;             // data_'s subjects' names, for the plot's points
    QTimer settle_;
    QTimer busyDelay_;
    QTimer progressRefresh_;
    bool pending_ = false;      // changed while hidden
    bool plotDue_ = false;      // the plot is not the result's yet: drawn when in sight
    bool residualsDue_ = false; // the same for the Q-Q plot
    bool outOfDate_ = false;    // the numbers shown are not the worksheet's any more
    Analyser analyser_;         // none: analyse()
    Language resultsLanguage_ = Language::Japanese; // of the computation last started
    Waiting waiting_ = Waiting::None;               // what the message shown waits for
    std::vector<QLabel *> designChoiceLabels_;      // of Correction, ErrorTerm, Adjustment
    QFormLayout *plotChoices_;                      // the interaction plot's
    QLabel *emptyCellsLabel_;
    QLabel *ciLevelLabel_;
    QLabel *windowLanguageLabel_;
    QLabel *resultsLanguageLabel_;
    AnalysisWorker *worker_;
    QStackedWidget *pages_;
    QWidget *messagePage_; // the message, and for an empty cell the choices' buttons
    QLabel *messageLabel_;
    bool userSized_ = false; // sized by hand: the window no longer fits itself to its content
    QSize fittedSize_;       // the size it last gave itself
    QWidget *tablesContent_;
    QVBoxLayout *tablesLayout_;
    QVBoxLayout *otherTestsLayout_;
    std::vector<TableBlock> blocks_;
    FileDialog saveDialog_;
    FileDialog plotDialog_;
    PowerDialog *powerDialog_ = nullptr;
    DesignState *designState_ = nullptr;
    int followedEffect_ = -1;
    QVBoxLayout *followUpsLayout_ = nullptr;
    std::vector<TableBlock> followUpBlocks_;
    QPointer<QTableView> effectsView_; // the design's ANOVA table, whose choice is followed
    std::shared_ptr<const DataMatrix> designData_; // the design's numbers, for its plot
    QStringList plotFactors_;                      // the factors its controls offer
    QWidget *designChoices_ = nullptr;             // Correction, ErrorTerm, Adjustment
};

} // namespace rmanova
