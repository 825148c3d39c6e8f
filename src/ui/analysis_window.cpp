/*
 * Shows the analysis of a worksheet in a window of its own and follows the sheet as it changes. A
 * change abandons the running computation; for a sheet of moderate size a timer then leads to
 * recompute(), while a large one waits for a click. The worker's result comes to showResult(),
 * which fills tables, sentences and plots or puts a message in their place. summary_, tables_,
 * data_ and residuals_ hold the result in sight and showMessage() empties them together, so the
 * methods that copy, save or draw test them first.
 */
#include "ui/analysis_window.h"

#include "statistics/anova/within_subject.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/render/span_writer.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/vocabulary.h"
#include "text/text_file.h"
#include "ui/analysis_worker.h"
#include "ui/application.h"
#include "ui/design_state.h"
#include "ui/error_text.h"
#include "ui/language.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/qq_plot.h"
#include "ui/qt_text.h"
#include "ui/sentences_view.h"
#include "ui/summary_table_model.h"
#include "ui/summary_table_view.h"
#include "ui/worksheet_model.h"
#include "worksheet/subject_ids.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace rmanova {
namespace {

// The size the window opens at, before it grows to its tables (fitToContent).
constexpr QSize kFirstSize(820, 600);
constexpr int kTableSpacing = 14; // between one table's notes and the next title
// The subjects with a blank cell named beside their count, at most.
constexpr std::size_t kNamedSubjects = 10;
// A cell's text in a message, at most this many characters.
constexpr int kShownCellChars = 40;

// A page of tables, one under the other, scrolling as a whole: its layout is `layout`.
QScrollArea *tablePage(QWidget *content, QVBoxLayout *&layout) {
    // `layout` is the caller's pointer, by reference: showTables() later inserts the tables
    // through it.
    layout = new QVBoxLayout(content);
    layout->setSpacing(4);
    layout->addStretch(1); // the tables go above
    auto *page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidget(content);
    return page;
}

// The file types 保存 offers after the first, which goes by the name's extension, in the order
// of its list. With one of these chosen, the file is written in its format under a name with its
// extension.
struct SaveType {
    OutputFormat format;
    const char *name;
};
// The order here is the order of the file types in the dialog. retranslate() keeps a chosen type
// by its place in that list, since its text changes with the language.
constexpr std::array<SaveType, 6> kSaveTypes{{
    {OutputFormat::Text, QT_TRANSLATE_NOOP("rmanova::AnalysisWindow", "テキスト")},
    {OutputFormat::Html, "HTML"},
    {OutputFormat::Markdown, "Markdown"},
    {OutputFormat::Latex, "LaTeX"},
    {OutputFormat::Csv, "CSV"},
    {OutputFormat::Json, "JSON"},
}};

// A format's name patterns: "*.html *.htm".
QStringList suffixPatterns(OutputFormat format) {
    QStringList patterns;
    for (const std::string_view suffix : outputFormatSuffixes(format)) {
        patterns.append(QStringLiteral("*.") + QString::fromUtf8(suffix.data(), suffix.size()));
    }
    return patterns;
}

// A dialog's filter: "HTML (*.html *.htm)".
QString filterOf(const QString &name, const QStringList &patterns) {
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString saveFilter(const SaveType &type) {
    return filterOf(AnalysisWindow::tr(type.name), suffixPatterns(type.format));
}

// The first file type, every format's extensions.
QString byNameFilter(const QString &name) {
    QStringList patterns;
    for (const SaveType &type : kSaveTypes) {
        patterns += suffixPatterns(type.format);
    }
    return filterOf(name, patterns);
}

// What 保存 writes for the name and the file type the dialog gives, so that the two agree: with
// a format's type, that format under the name with the type's extension, put in place of another
// format's or added ("a.html" as テキスト -> "a.txt", "a.data" as CSV -> "a.data.csv"); with the
// first type, the format of the name's extension, text for a name that names none.
struct SaveTarget {
    OutputFormat format;
    QString fileName;
};
SaveTarget saveTarget(const QString &fileName, const QString &filter) {
    const std::optional<OutputFormat> named = outputFormatOfFileName(fileName.toStdString());
    for (const SaveType &type : kSaveTypes) {
        // The filters are compared as text in the window's present language. retranslate() renews
        // both the dialog's list and the chosen entry, so they still match after a change of
        // language. The first file type equals none of these and reaches the last line.
        if (filter != saveFilter(type)) {
            continue;
        }
        // Another extension of the same format stays as typed: "a.htm" saved as HTML is not
        // renamed to "a.html". A name without a known extension is an empty optional and equals no
        // format.
        if (named == type.format) {
            return {type.format, fileName};
        }
        QString name = fileName;
        if (named) {
            // The extension goes with its dot: for "a.html" 4 + 1 characters are cut, which leaves
            // "a". An extension that names no format is taken as part of the name and stays.
            name.chop(QFileInfo(fileName).suffix().size() + 1);
        }
        return {type.format,
                name + QLatin1Char('.') + QString::fromStdString(outputFormatSuffix(type.format))};
    }
    return {named.value_or(OutputFormat::Text), fileName};
}

// A cell's text for a message, cut at kShownCellChars characters.
QString shownCellText(const std::string &shiftJis) {
    // Cut after decoding, so that the cut cannot fall between the two bytes of a Shift-JIS
    // character. A text of 41 characters shows its first 40 and the ellipsis; one of 40 is shown
    // whole.
    QString text = fromShiftJis(shiftJis);
    if (text.size() > kShownCellChars) {
        text = text.left(kShownCellChars) + QStringLiteral("…");
    }
    return text;
}

QString fromUtf8(const std::string &text) { return QString::fromStdString(text); }

// The notes come as HTML and are joined with a line break tag, so the label that shows them has to
// be set to rich text, as makeBlock() does.
QString notesHtml(const Table &table, Language language) {
    QStringList lines;
    for (const RichText &note : table.notes) {
        lines.append(fromUtf8(noteHtml(note, language)));
    }
    return lines.join(QStringLiteral("<br>"));
}

// The plot of the mixed model's marginal means and their intervals.
MeansPlot::Content mixedModelMeans(const Summary &s) {
    // To be called only with a mixed model in the summary, as drawPlot() does. Every condition
    // adds one entry to each of the three lists, defined or not, so that an index means the same
    // condition in all of them.
    MeansPlot::Content content;
    content.bars = MeansPlot::Bars::MixedModel;
    for (const MarginalMean &m : s.mixedModel->means) {
        content.labels.append(fromUtf8(conditionName(s, m.condition)));
        // An undefined mean becomes a NaN and keeps its place; leaving it out would shift the
        // later means under the wrong labels.
        content.means.push_back(m.mean.defined() ? *m.mean.value
                                                 : std::numeric_limits<long double>::quiet_NaN());
        content.intervals.push_back(m.ciLow.defined() && m.ciHigh.defined()
                                        ? std::optional(Interval{*m.ciLow.value, *m.ciHigh.value})
                                        : std::nullopt);
    }
    return content;
}

} // namespace

AnalysisWindow::AnalysisWindow(WorksheetModel &model, Dialogs &dialogs,
                               std::function<char()> decimalSymbol, QWidget *parent)
    : QWidget(parent, Qt::Window), model_(model), dialogs_(dialogs),
      decimalSymbol_(std::move(decimalSymbol)),
      worker_(new AnalysisWorker([this](AnalysisResult result) { resultCame(std::move(result)); },
                                 this)) {
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kFirstSize.boundedTo(screen()->availableGeometry().size()));
    // The size set here counts as the window's own, so that resizeEvent() does not take it for one
    // the user chose.
    fittedSize_ = size();

    // The order is fixed: the layouts place buttons that createControls() makes, retranslate()
    // names tabs that layOutWindow() adds, and recompute() reads its options off the finished
    // boxes. retranslate() runs with the connections made, which is why it blocks the language
    // boxes' signals.
    createControls();
    layOutWindow();
    followWorksheet();
    connectControls();
    retranslate();
    recompute();
}

// The worker goes first, while everything its delivery could reach is still there.
AnalysisWindow::~AnalysisWindow() { delete worker_; }

QLayout *AnalysisWindow::createOptionControls() {
    auto *controls = new QHBoxLayout;
    emptyCellsLabel_ = new QLabel(this);
    controls->addWidget(emptyCellsLabel_);
    EmptyCells = new QComboBox(this);
    EmptyCells->setSizeAdjustPolicy(QComboBox::AdjustToContents); // as wide as its language's
    for (int choice = 0; choice < 3; ++choice) {
        EmptyCells->addItem(QString()); // in BlankCells's order, named by retranslate()
    }
    controls->addWidget(EmptyCells);
    // Connected after the items are added, since the first of them moves the index from -1 to 0
    // and would start a computation before the window is built. The level below is set before its
    // connection for the same reason.
    connect(EmptyCells, &QComboBox::currentIndexChanged, this, &AnalysisWindow::recompute);

    ciLevelLabel_ = new QLabel(this);
    controls->addWidget(ciLevelLabel_);
    CiLevel = new QDoubleSpinBox(this);
    CiLevel->setRange(1, 99.9);
    CiLevel->setDecimals(1);
    CiLevel->setSuffix(QStringLiteral(" %"));
    CiLevel->setValue(95);
    CiLevel->setKeyboardTracking(false); // a value once typed, not at every digit
    controls->addWidget(CiLevel);
    connect(CiLevel, &QDoubleSpinBox::valueChanged, this, &AnalysisWindow::recompute);

    BayesFactor = new QCheckBox(this);
    controls->addWidget(BayesFactor);
    connect(BayesFactor, &QCheckBox::toggled, this, &AnalysisWindow::recompute);
    return controls;
}

// Reads the controls, so it belongs to the window's thread. recompute() calls it before the worker
// starts and hands the worker the values.
SummaryOptions AnalysisWindow::options() const {
    SummaryOptions options;
    options.decimalSeparator = decimalSymbol_();
    // The box's position is cast to the enumerator, and the two buttons on the message page cast
    // the other way. A change in BlankCells's order has to be made in the items' names too.
    options.blanks = static_cast<BlankCells>(EmptyCells->currentIndex());
    options.ciLevel = ciLevel();
    // the one-way analysis's: a design's tables have none yet
    if (BayesFactor->isChecked() && (designState_ == nullptr || !designState_->design())) {
        options.bayesFactorScale = bayes::kMediumScale;
    }
    applyDesignChoices(options);
    return options;
}

// Makes the controls without placing them, as the pages and the rows that take them are put
// together later. Their texts are left to retranslate(), so that one place serves the first
// language and each change.
void AnalysisWindow::createControls() {
    Status = new QLabel(this);
    Status->setWordWrap(true); // the mixed model's lines would otherwise widen the window
    Busy = new QProgressBar(this);
    Busy->setRange(0, 0); // no end known: it moves to say that work goes on
    Busy->setTextVisible(false);
    Busy->setMaximumWidth(120);
    Busy->setVisible(false);
    CancelButton = new QPushButton(this);
    CancelButton->setVisible(false);
    UpdateButton = new QPushButton(this);
    UpdateButton->setVisible(false);
    CopyButton = new QPushButton(this);
    SaveButton = new QPushButton(this);
    SavePlotButton = new QPushButton(this);
    SaveResidualsPlotButton = new QPushButton(this);
    CopySentencesButton = new QPushButton(this);
    LeaveOutButton = new QPushButton(this);
    MixedModelButton = new QPushButton(this);

    // The languages, each named in its own.
    windowLanguageLabel_ = new QLabel(this);
    WindowLanguage = new QComboBox(this);
    WindowLanguage->addItems({QStringLiteral("日本語"), QStringLiteral("English")});
    resultsLanguageLabel_ = new QLabel(this);
    ResultsLanguage = new QComboBox(this);
    // The position is cast to the choice of language and back, so the order counts. The first item
    // follows the window's language; its text is set by retranslate().
    ResultsLanguage->addItems({QString(), QStringLiteral("日本語"), QStringLiteral("English")});
    // Their items' texts change with the language: each box keeps to its items' width.
    for (QComboBox *box : {WindowLanguage, ResultsLanguage}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    PowerButton = new QPushButton(this);

    saveDialog_.kind = FileDialog::Kind::Save;
    plotDialog_.kind = FileDialog::Kind::Save;
}

// Runs once from the constructor and again at each change of the window's language. It renews the
// window's own texts; the tables' language is the concern of resultsLanguageChanged().
void AnalysisWindow::retranslate() {
    setWindowTitle(tr("分析の詳細"));
    emptyCellsLabel_->setText(inWindowLanguage(words::kEmptyCellsChoice));
    const Word blanks[] = {words::kEmptyCellsFail, words::kEmptyCellsLeaveOut,
                           words::kEmptyCellsMixed};
    for (int choice = 0; choice < 3; ++choice) {
        EmptyCells->setItemText(choice, inWindowLanguage(blanks[choice]));
    }
    ciLevelLabel_->setText(tr("信頼水準"));
    CiLevel->setToolTip(tr("すべての信頼区間の信頼水準"));
    Busy->setFormat(tr("計算中…"));
    Busy->setToolTip(tr("計算中…"));
    CancelButton->setText(tr("キャンセル"));
    CancelButton->setToolTip(tr("計算を中止します"));
    UpdateButton->setText(tr("更新"));
    CopyButton->setText(tr("コピー"));
    CopyButton->setToolTip(tr("すべての表を HTML (ワープロ用) とテキストでコピー"));
    SaveButton->setText(tr("保存"));
    QStringList typeNames;
    for (const SaveType &type : kSaveTypes) {
        typeNames.append(tr(type.name));
    }
    SaveButton->setToolTip(tr("%1 のどれかで保存").arg(typeNames.join(tr("、"))));
    SavePlotButton->setText(tr("平均値の図を保存"));
    SaveResidualsPlotButton->setText(tr("Q–Q 図を保存"));
    CopySentencesButton->setText(tr("記述をコピー"));
    LeaveOutButton->setText(inWindowLanguage(words::kEmptyCellsLeaveOut));
    MixedModelButton->setText(inWindowLanguage(words::kEmptyCellsMixed));
    Tabs->setTabText(Tabs->indexOf(TablesPage), tr("表"));
    Tabs->setTabText(Tabs->indexOf(OtherTestsPage), tr("順位検定・多変量・傾向"));
    Tabs->setTabText(Tabs->indexOf(Sentences->parentWidget()), inWindowLanguage(words::kSentences));
    Tabs->setTabText(Tabs->indexOf(Plot->parentWidget()), tr("図"));
    SubjectLines->setText(tr("各被験者の線"));
    SubjectPoints->setText(tr("各被験者の値 (点)"));
    BayesFactor->setText(tr("ベイズ因子"));
    BayesFactor->setToolTip(
        tr("条件の効果のベイズファクター (JZS 事前分布、r = 0.5) の表を加える"));
    PowerButton->setText(tr("検定力分析…"));
    retranslateDesign();
    showWithinSubjectCaption();
    windowLanguageLabel_->setText(tr("表示言語"));
    resultsLanguageLabel_->setText(tr("結果の言語"));
    ResultsLanguage->setItemText(0, tr("表示言語に従う"));
    // Setting the index would otherwise call the boxes' handlers, which set the language again and
    // may start a computation, in the middle of the renaming.
    const QSignalBlocker blockWindow(WindowLanguage);
    WindowLanguage->setCurrentIndex(windowLanguage() == Language::English ? 1 : 0);
    const QSignalBlocker blockResults(ResultsLanguage);
    ResultsLanguage->setCurrentIndex(static_cast<int>(resultsLanguageChoice()));

    // The dialogs' titles and file types; the type chosen stays chosen, by its place.
    saveDialog_.title = tr("分析の保存");
    // The place is looked up in the old list before the list is replaced. With HTML chosen it is 2
    // (the type by name, text, HTML), and entry 2 of the new list is chosen again. A filter not
    // found gives -1, for which value() returns the first entry.
    const auto saveChosen = saveDialog_.nameFilters.indexOf(saveDialog_.selectedNameFilter);
    saveDialog_.nameFilters = {byNameFilter(tr("拡張子で決める"))};
    for (const SaveType &type : kSaveTypes) {
        saveDialog_.nameFilters.append(saveFilter(type));
    }
    saveDialog_.selectedNameFilter =
        saveDialog_.nameFilters.value(saveChosen, saveDialog_.nameFilters.front());
    plotDialog_.title = tr("図の保存 (拡張子が .svg なら SVG、.png なら PNG、ほかは選んだ種類)");
    const auto plotChosen = plotDialog_.nameFilters.indexOf(plotDialog_.selectedNameFilter);
    plotDialog_.nameFilters = pictureNameFilters();
    plotDialog_.selectedNameFilter =
        plotDialog_.nameFilters.value(plotChosen, plotDialog_.nameFilters.front());
}

// The level is that of the numbers in sight if there are any, since the box may already hold
// another while the new computation runs. drawPlot() renews the caption once the new summary is
// in.
void AnalysisWindow::showWithinSubjectCaption() {
    WithinSubjectCi->setText(
        tr("被験者内の %1% 信頼区間 (Cousineau–Morey)")
            .arg(QString::fromStdString(formatPercent(summary_ ? summary_->ciLevel : ciLevel()))));
}

void AnalysisWindow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        // The texts come first: resultsLanguageChanged() may put up a message, and the results may
        // follow the window's language.
        retranslate();
        resultsLanguageChanged();
    }
    QWidget::changeEvent(event);
}

void AnalysisWindow::resultsLanguageChanged() {
    // A message is the window's; the numbers are recomputed in their language when it is
    // another. A message that waits for 更新 (a large worksheet's, a cancelled computation's)
    // goes on waiting.
    if (waiting_ != Waiting::None) {
        showWaitingMessage(waiting_);
    } else if (pages_->currentWidget() == messagePage_ || resultsLanguage_ != resultsLanguage()) {
        if (isVisible()) {
            // resultsLanguage_ is the language the last computation was started in. A message in
            // sight is computed again even when that language is the same, since its text may come
            // from the window's translations.
            recompute();
        } else {
            // A hidden window only notes that it is behind; showEvent() computes then.
            pending_ = true;
        }
    }
}

// The content widget is kept in a member because makeBlock() gives new tables to it and showBusy()
// greys it as a whole.
QWidget *AnalysisWindow::createTablesPage() {
    tablesContent_ = new QWidget;
    tablesLayout_ = new QVBoxLayout(tablesContent_);
    tablesLayout_->setSpacing(4);
    tablesLayout_->addStretch(1); // the tables go above
    TablesPage = new QScrollArea;
    TablesPage->setWidgetResizable(true);
    TablesPage->setFrameShape(QFrame::NoFrame);
    TablesPage->setWidget(tablesContent_);
    TablesPage->viewport()->installEventFilter(this); // its width is the notes'
    return TablesPage;
}

QWidget *AnalysisWindow::createOtherTestsPage() {
    OtherTestsPage = tablePage(new QWidget, otherTestsLayout_);
    // This page can have another width than the first, for example with a scroll bar, so its
    // viewport is watched as well and wrapNotes() measures each page for itself.
    OtherTestsPage->viewport()->installEventFilter(this);
    return OtherTestsPage;
}

QWidget *AnalysisWindow::createSentencesPage() {
    auto *page = new QWidget;
    Sentences = new SentencesView(page);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CopySentencesButton);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Sentences, 1);
    layout->addLayout(buttons);
    return page;
}

// Both plots lie on this one page. plotsInSight() asks for Plot alone and answers for both, and
// Plot->parentWidget() serves elsewhere to find the page's tab, so Plot has to stay a direct child
// of the page.
QWidget *AnalysisWindow::createPlotPage() {
    auto *page = new QWidget;
    Plot = new MeansPlot(page);
    WithinSubjectCi = new QCheckBox(page);
    SubjectLines = new QCheckBox(page);
    SubjectPoints = new QCheckBox(page);
    auto *switches = new QHBoxLayout;
    switches->addWidget(WithinSubjectCi);
    switches->addWidget(SubjectLines);
    switches->addWidget(SubjectPoints);
    switches->addStretch();
    ResidualsPlot = new QqPlot(page);
    auto *plots = new QHBoxLayout;
    plots->addWidget(Plot, 1);
    plots->addWidget(ResidualsPlot, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(switches);
    layout->addLayout(plots, 1);
    return page;
}

// Places what createControls() made and makes the pages. The tabs get no text here; retranslate()
// finds each by its page and not by its position, so they can be put in another order.
void AnalysisWindow::layOutWindow() {
    Tabs = new QTabWidget;
    Tabs->addTab(createTablesPage(), QString());
    Tabs->addTab(createOtherTestsPage(), QString());
    Tabs->addTab(createSentencesPage(), QString());
    Tabs->addTab(createPlotPage(), QString());
    Tabs->addTab(createFollowUpsPage(), QString());
    Tabs->addTab(createInteractionPlotPage(), QString());

    messagePage_ = new QWidget;
    messageLabel_ = new QLabel(messagePage_);
    messageLabel_->setTextFormat(Qt::PlainText); // a cell's text in it is no markup
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *choices = new QHBoxLayout;
    choices->addStretch();
    choices->addWidget(LeaveOutButton);
    choices->addWidget(MixedModelButton);
    choices->addStretch();
    auto *message = new QVBoxLayout(messagePage_);
    message->addStretch();
    message->addWidget(messageLabel_);
    message->addLayout(choices);
    message->addStretch();
    pages_ = new QStackedWidget(this);
    // The first page added to a stack is the one it shows, so the window opens on an empty message
    // and turns to the tabs with the first result.
    pages_->addWidget(messagePage_);
    pages_->addWidget(Tabs);

    auto *top = new QHBoxLayout;
    top->addLayout(createOptionControls());
    // Has to come before the row of designChoices_ below, which this call makes.
    top->addLayout(createDesignControls());
    top->addWidget(Status, 1);
    top->addWidget(Busy);
    top->addWidget(CancelButton);
    top->addWidget(UpdateButton);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(windowLanguageLabel_);
    bottom->addWidget(WindowLanguage);
    bottom->addWidget(resultsLanguageLabel_);
    bottom->addWidget(ResultsLanguage);
    bottom->addWidget(PowerButton);
    bottom->addStretch();
    bottom->addWidget(CopyButton);
    bottom->addWidget(SaveButton);
    bottom->addWidget(SavePlotButton);
    bottom->addWidget(SaveResidualsPlotButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(designChoices_);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);
}

// Three timers and the model's signals. The first lets a run of edits settle into one computation,
// the second holds back the progress bar so that a short computation shows none, and the third
// repeats while the bar is in sight.
void AnalysisWindow::followWorksheet() {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &AnalysisWindow::recompute);
    busyDelay_.setSingleShot(true);
    busyDelay_.setInterval(kBusyDelayMs);
    connect(&busyDelay_, &QTimer::timeout, this, [this] { showBusy(true); });
    progressRefresh_.setInterval(kProgressRefreshMs);
    connect(&progressRefresh_, &QTimer::timeout, this, &AnalysisWindow::showProgress);
    connect(&model_, &QAbstractItemModel::modelReset, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::columnsInserted, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::columnsRemoved, this, &AnalysisWindow::worksheetChanged);
}

void AnalysisWindow::connectControls() {
    connect(UpdateButton, &QPushButton::clicked, this, &AnalysisWindow::recompute);
    connect(CancelButton, &QPushButton::clicked, this, &AnalysisWindow::cancelComputation);
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        // A plot put off while out of sight is drawn when its tab comes up. On another tab the
        // call finds the plot still out of sight and puts it off again, so no work is lost or done
        // early.
        if (plotDue_) {
            drawPlot();
        }
        if (residualsDue_) {
            drawResidualsPlot();
        }
    });
    for (QCheckBox *box : {WithinSubjectCi, SubjectLines, SubjectPoints}) {
        connect(box, &QCheckBox::toggled, this, [this] { drawPlot(); });
    }
    connect(CopyButton, &QPushButton::clicked, this, &AnalysisWindow::copyTables);
    connect(CopySentencesButton, &QPushButton::clicked, this, &AnalysisWindow::copySentences);
    connect(SaveButton, &QPushButton::clicked, this, &AnalysisWindow::saveAnalysis);
    connect(SavePlotButton, &QPushButton::clicked, this, &AnalysisWindow::savePlot);
    connect(SaveResidualsPlotButton, &QPushButton::clicked, this,
            &AnalysisWindow::saveResidualsPlot);
    connect(PowerButton, &QPushButton::clicked, this, &AnalysisWindow::openPowerDialog);
    // The two buttons only move the box; its signal starts the computation. They are offered while
    // the box stands at BlankCells::Fail, so the index does change.
    connect(LeaveOutButton, &QPushButton::clicked, this,
            [this] { EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::LeaveOutSubject)); });
    connect(MixedModelButton, &QPushButton::clicked, this,
            [this] { EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Missing)); });
    connect(WindowLanguage, &QComboBox::currentIndexChanged, this, [](int index) {
        setWindowLanguage(index == 1 ? Language::English : Language::Japanese);
    });
    connect(ResultsLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        setResultsLanguageChoice(static_cast<rmanova::ResultsLanguage>(index));
        resultsLanguageChanged();
    });
}

void AnalysisWindow::showEvent(QShowEvent *event) {
    // Edits made while the window was hidden are answered here with one computation, however many
    // there were.
    if (pending_) {
        recompute();
    }
    QWidget::showEvent(event);
}

void AnalysisWindow::hideEvent(QHideEvent *event) {
    // A hidden window computes nothing; it starts again when shown.
    if (worker_->busy() || settle_.isActive()) {
        // An edit still settling counts as work too: its timer is stopped and the computation
        // noted, so that showEvent() makes up for it.
        worker_->abandon();
        settle_.stop();
        pending_ = true;
    }
    QWidget::hideEvent(event);
}

void AnalysisWindow::resizeEvent(QResizeEvent *event) {
    // A size the window did not give itself is the user's (or the desktop's, for them): from
    // then on it stays as they make it.
    if (isVisible() && event->size() != fittedSize_) {
        // From here on fitToContent() returns at once, whatever the size of later tables.
        userSized_ = true;
    }
    QWidget::resizeEvent(event);
}

// A viewport changes its width with the window and also when a scroll bar comes or goes, which the
// window's own resizeEvent() would not tell. The event is only watched and goes on to its
// receiver.
bool AnalysisWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize &&
        (watched == TablesPage->viewport() || watched == OtherTestsPage->viewport())) {
        wrapNotes();
    }
    return QWidget::eventFilter(watched, event);
}

// The one way in for a change of the sheet's cells, its shape or the design. A sheet of up to
// kAutomaticCells cells keeps its old numbers in sight until the new ones come; a larger one loses
// them at once.
void AnalysisWindow::worksheetChanged() {
    worker_->abandon(); // computing from a worksheet that is no more
    if (!isVisible()) {
        pending_ = true; // computed when shown again
        return;
    }
    const Worksheet &sheet = model_.worksheet();
    // The product is taken in 64 bits, so that many rows times many columns cannot overflow a
    // 32-bit count and pass for a small sheet.
    if (std::int64_t{sheet.ColCount()} * sheet.RowCount() <= kAutomaticCells) {
        setOutOfDate(true);
        // Starting a running timer starts it over, so the computation begins once after the last
        // of several quick edits.
        settle_.start();
        return;
    }
    // Large: the old numbers go at once, the new ones come on request.
    settle_.stop();
    setOutOfDate(false);
    showWaitingMessage(Waiting::LargeWorksheet);
    UpdateButton->setVisible(true);
}

void AnalysisWindow::showWaitingMessage(Waiting why) {
    const Worksheet &sheet = model_.worksheet();
    showMessage(why == Waiting::Cancelled
                    ? tr("計算を中止しました。「更新」を押すと計算します。")
                    : tr("ワークシートが変更されました。大きな表 (%1 セル) は自動では計算しません。"
                         "「更新」を押すと計算します。")
                          .arg(std::int64_t{sheet.ColCount()} * sheet.RowCount()));
    // Set after showMessage(), which puts it back to None. It is what makes
    // resultsLanguageChanged() word the message anew instead of starting the computation the user
    // has not asked for.
    waiting_ = why;
}

AnalysisResult AnalysisWindow::analyse(const Worksheet &sheet, const SummaryOptions &options) {
    return analyseIn(sheet, options, Language::Japanese);
}

// The worker's part for a one-way analysis. Tables, sentences and the points of the Q-Q plot are
// all made here, so that the window's thread has only to show them. Exceptions end as a message in
// the result and do not leave the worker's function.
AnalysisResult AnalysisWindow::analyseIn(const Worksheet &sheet, const SummaryOptions &options,
                                         Language language) {
    AnalysisResult result;
    try {
        SummaryReading reading = summarise(sheet, options);
        if (reading.failure) {
            // Subjects start in row 2 and conditions in column 1, so subject 1 has its caption in
            // Cells(0, 2). The position is read out of `failure` before it is moved.
            result.failureCaption = sheet.Cells(0, reading.failure->subject + 1);
            result.failureLabel = sheet.Cells(reading.failure->condition, 1);
            result.failure = std::move(reading.failure);
        } else if (!reading.summary) {
            result.message = tr("分析できません");
        } else {
            // summaryModel() reads the summary, so it has to run before the summary is moved into
            // the result.
            result.model =
                std::make_shared<const SummaryModel>(summaryModel(*reading.summary, language));
            result.sentences = sentencesDocument(*result.model);
            result.summary = std::move(reading.summary);
            // The Q-Q plot of the subjects the analysis of variance beside it is computed
            // from; none without such subjects.
            const DataMatrix &complete = reading.completeSubjects();
            if (complete.n > 0) {
                result.residuals = residualPlot(complete);
            }
            // Moved only after residualPlot() is done, since `complete` is a reference and may
            // stand for this same matrix.
            result.data = std::move(reading.data);
            if (result.summary->excludedSubjects > 0) {
                for (std::int32_t i = 1; i <= sheet.subjectCount(); ++i) {
                    for (std::int32_t j = 1; j <= sheet.conditionCount(); ++j) {
                        if (isBlankCell(sheet.Cells(j, i + 1))) {
                            // The subjects are listed in ascending order and, through the break,
                            // once each however many blanks they have. showResult() relies on both
                            // when it skips them in one pass.
                            result.withBlanks.push_back(i);
                            break;
                        }
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        result.message = QString::fromStdString(messageIn(error, language));
    }
    return result;
}

// Starts at once with the sheet, options, design and language of this moment; the timer and the
// pending mark are cleared because this computation covers them.
void AnalysisWindow::recompute() {
    settle_.stop();
    pending_ = false;
    const Worksheet &sheet = model_.worksheet();
    UpdateButton->setVisible(std::int64_t{sheet.ColCount()} * sheet.RowCount() > kAutomaticCells);
    setOutOfDate(true);
    std::shared_ptr<const design::Design> design;
    if (designState_ != nullptr) {
        // A share in the design is held for the length of the computation, so a design replaced in
        // the meantime does not pull it away from the worker.
        design = designState_->design();
    }
    resultsLanguage_ = resultsLanguage();
    // The function captures values and no `this`, since it runs on the other thread while the
    // window goes on living. The cancel check and the progress come from the worker and are put
    // into a copy of the options, as the captured ones are const.
    worker_->start(
        sheet, [analyser = analyser_, options = options(), design, language = resultsLanguage_](
                   const Worksheet &copy, const CancelCheck &cancelled, const Progress &progress) {
            SummaryOptions asked = options;
            asked.cancelled = cancelled;
            asked.progress = progress;
            // With a design the analyser set by setAnalyser() is not asked; it stands in for the
            // one-way analysis alone.
            if (design) {
                return analyseDesign(copy, asked, *design, language);
            }
            return analyser ? analyser(copy, asked) : analyseIn(copy, asked, language);
        });
}

// An edit that is still settling counts as computing, so a caller that waits for the numbers does
// not stop in the gap before the worker starts.
bool AnalysisWindow::computing() const { return settle_.isActive() || worker_->busy(); }

// recompute() copies the analyser into its function, so a new one serves from the next computation
// on. An empty one brings back analyseIn().
void AnalysisWindow::setAnalyser(Analyser analyser) { analyser_ = std::move(analyser); }

void AnalysisWindow::resultCame(AnalysisResult result) {
    setOutOfDate(false);
    showResult(std::move(result));
    // Sent last, so that whoever listens finds the new tables or the message already in place.
    emit updated();
}

void AnalysisWindow::setOutOfDate(bool outOfDate) {
    outOfDate_ = outOfDate;
    // The bar does not come at once but after busyDelay_, and a result within that time stops the
    // timer. While the timer runs or the bar is in sight, further edits do not start it again;
    // they would otherwise put the bar off for as long as someone types.
    if (!outOfDate) {
        busyDelay_.stop();
        showBusy(false);
    } else if (!busyDelay_.isActive() && !Busy->isVisible()) {
        busyDelay_.start();
    }
}

void AnalysisWindow::showBusy(bool busy) {
    // The old numbers stay in sight, greyed, and cannot be copied or saved as if they were
    // the worksheet's.
    Busy->setVisible(busy);
    CancelButton->setVisible(busy);
    if (busy) {
        // Once at the start, so that the bar does not show the last computation's value until the
        // timer's first tick.
        showProgress();
        progressRefresh_.start();
    } else {
        progressRefresh_.stop();
    }
    for (QWidget *shown :
         {tablesContent_, OtherTestsPage->widget(), static_cast<QWidget *>(Sentences),
          static_cast<QWidget *>(Plot), static_cast<QWidget *>(ResidualsPlot),
          static_cast<QWidget *>(messageLabel_)}) {
        shown->setEnabled(!busy);
    }
    // The end of a computation does not by itself allow copying: after a message there is no
    // summary, and the buttons stay disabled.
    const bool numbers = !busy && summary_.has_value();
    for (QPushButton *button :
         {CopyButton, SaveButton, SavePlotButton, CopySentencesButton, SaveResidualsPlotButton}) {
        button->setEnabled(numbers);
    }
}

void AnalysisWindow::showProgress() {
    constexpr int kSteps = 1000;
    const double done = worker_->progress();
    if (done < 0) {
        Busy->setRange(0, 0); // copying the worksheet, or nothing told yet: it moves
        return;
    }
    Busy->setRange(0, kSteps);
    // The fraction is clamped before it is scaled, so the value stays within the bar's range:
    // 0.4567 gives step 457 and anything above 1 gives 1000.
    Busy->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
}

void AnalysisWindow::cancelComputation() {
    worker_->abandon();
    settle_.stop();
    // With nothing pending, hiding and showing the window does not start again what the user has
    // stopped.
    pending_ = false;
    setOutOfDate(false);
    showWaitingMessage(Waiting::Cancelled);
    // Shown for a small sheet too, where it is normally hidden: after a cancelled computation the
    // message points to it.
    UpdateButton->setVisible(true);
}

// The division comes after the rounding and in long double: 99.9 in the box becomes 999 and then
// 999 / 1000, without the binary error of the box's double.
long double AnalysisWindow::ciLevel() const {
    // Tenths of a percent, exactly as typed: 95.0 % is 950 / 1000, the same level as 0.95
    // given on the command line.
    return static_cast<long double>(std::lround(CiLevel->value() * 10)) / 1000;
}

QString AnalysisWindow::message() const {
    return pages_->currentWidget() == messagePage_ ? messageLabel_->text() : QString();
}

QTableView *AnalysisWindow::tableView(const QString &id) const {
    for (const TableBlock &block : blocks_) {
        if (block.id == id) {
            // isHidden() tells whether the view itself was hidden, as fillBlock() does for an
            // absent table. isVisible() would also be false for a table on a tab that is not in
            // front.
            return block.view->isHidden() ? nullptr : block.view;
        }
    }
    return nullptr;
}

// Takes the three outcomes in turn: a cell that stops the analysis, a message, or a summary with
// its tables. Only the last replaces the members; the other two empty them through showMessage().
void AnalysisWindow::showResult(AnalysisResult result) {
    if (result.failure) {
        showCellProblem(result);
        return;
    }
    if (!result.summary || !result.model) {
        showMessage(result.message);
        return;
    }
    summary_ = std::move(result.summary);
    // The old tables are held until the views have been given the new ones. The worker then gets
    // the last share, so that freeing large tables does not hold up the window.
    std::shared_ptr<const SummaryModel> previous = std::exchange(tables_, std::move(result.model));
    data_ = std::move(result.data);
    residuals_ = std::move(result.residuals);
    withBlanks_ = std::move(result.withBlanks);
    // The plotted subjects' names, taken while the worksheet is the one analysed: every subject
    // (the mixed model's), or those without a blank cell.
    plotSubjects_.clear();
    // Names are needed only where single subjects can be drawn, so above that number the list
    // stays empty.
    if (data_ && data_->n <= MeansPlot::kMaxSubjectPoints) {
        const bool everyone = summary_->mixedModel != nullptr || withBlanks_.empty();
        auto blank = withBlanks_.begin();
        const std::int32_t subjects = model_.worksheet().subjectCount();
        for (std::int32_t i = 1; i <= subjects && plotSubjects_.size() < data_->n; ++i) {
            // Both lists ascend, so one step through withBlanks_ is enough: with 4 subjects, a
            // blank in subject 2 and 3 subjects analysed, the names are those of 1, 3 and 4, in
            // the order of the rows of data_.
            if (!everyone && blank != withBlanks_.end() && *blank == i) {
                ++blank;
                continue;
            }
            plotSubjects_.append(subjectName(i));
        }
    }
    Sentences->setSentences(std::move(result.sentences));
    showTables();
    // After showTables(), whose blocks it sorts out, and before the old tables are let go, since
    // the follow-ups' page still shows some of them until this call.
    showDesignResult(std::move(result.designData));
    worker_->discard(std::move(previous)); // no view shows it any more
    pages_->setCurrentWidget(Tabs);
    for (QPushButton *button :
         {CopyButton, SaveButton, SavePlotButton, CopySentencesButton, SaveResidualsPlotButton}) {
        button->setEnabled(true);
    }
    drawPlot();
    drawResidualsPlot();
    fitToContent();
}

// `subject` counts from 1: its caption lies in row subject + 1 of the sheet, and its id at subject
// - 1 in the list. Without an id the caption stands alone.
QString AnalysisWindow::subjectName(std::int32_t subject) const {
    const QString caption = fromShiftJis(model_.worksheet().Cells(0, subject + 1));
    const std::string_view id = model_.subjectIds()[static_cast<std::size_t>(subject - 1)];
    if (id.empty()) {
        return caption;
    }
    return tr("%1 (%2)").arg(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                             caption);
}

// Needs `failure` to be set. The names come from the result, which holds them as they were in the
// sheet analysed, apart from the id, which the worksheet's model keeps.
void AnalysisWindow::showCellProblem(const AnalysisResult &result) {
    const ConversionFailure &cell = *result.failure;
    // A blank label is the condition's number alone, as the tables name it.
    const QString condition =
        isBlankCell(result.failureLabel)
            ? tr("条件 %1").arg(cell.condition)
            : tr("条件 %1「%2」")
                  .arg(QString::number(cell.condition), fromShiftJis(result.failureLabel));
    const QString caption = fromShiftJis(result.failureCaption);
    const std::string_view id = model_.subjectIds()[static_cast<std::size_t>(cell.subject - 1)];
    const QString subject =
        id.empty()
            ? tr("被験者 %1").arg(caption)
            : tr("被験者 %1 (%2)")
                  .arg(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())), caption);
    const bool blank = isBlankCell(cell.text);
    QString text;
    if (blank) {
        text = tr("%1 の %2 が空欄です。\n空欄のある被験者を除くか、混合モデルで全被験者の値を"
                  "使うと分析できます。")
                   .arg(subject, condition);
    } else {
        // The decimal symbol is named because it is often the cause: "1,5" is no number where the
        // symbol is a point.
        text = tr("%1 の %2 の「%3」は数値ではありません (小数点は「%4」)。\n数値に直すか空欄にして"
                  "ください。")
                   .arg(subject, condition, shownCellText(cell.text),
                        QString(QLatin1Char(decimalSymbol_())));
    }
    showMessage(text);
    // The choices for an empty cell where it stops the analysis; another text is an error
    // whatever is chosen.
    const bool offered = blank && options().blanks == BlankCells::Fail;
    // Set after showMessage(), which hides both buttons for every other message.
    LeaveOutButton->setVisible(offered);
    MixedModelButton->setVisible(offered);
}

// Takes the result away together with what shows it, so that nothing of an earlier analysis can be
// copied or saved under a message. Callers that want the two buttons or a waiting state set them
// afterwards.
void AnalysisWindow::showMessage(const QString &text) {
    summary_.reset();
    tables_.reset();
    data_.reset();
    residuals_.reset();
    withBlanks_.clear();
    plotSubjects_.clear();
    waiting_ = Waiting::None;
    messageLabel_->setText(text);
    LeaveOutButton->setVisible(false);
    MixedModelButton->setVisible(false);
    pages_->setCurrentWidget(messagePage_);
    Status->clear();
    Plot->clear();
    ResidualsPlot->clear();
    for (QPushButton *button :
         {CopyButton, SaveButton, SavePlotButton, CopySentencesButton, SaveResidualsPlotButton}) {
        button->setEnabled(false);
    }
}

// Makes the widgets for one table and leaves the filling to fillBlock(). Everything hangs under
// `box`, so deleting that is all it takes to remove a block; the struct itself holds plain
// pointers and may be copied.
AnalysisWindow::TableBlock AnalysisWindow::makeBlock(const Table &table) {
    TableBlock block;
    block.id = fromUtf8(table.id);
    block.box = new QWidget(tablesContent_);
    block.title = new QLabel(block.box);
    QFont bold = block.title->font();
    bold.setBold(true);
    block.title->setFont(bold);
    block.view = new SummaryTableView(block.box);
    // The pointer shares the ownership of the whole of tables_ but points at one table in it. The
    // view can thus show the table without a copy, and the tables live as long as a model refers
    // to them.
    block.model = new SummaryTableModel(std::shared_ptr<const Table>(tables_, &table), block.view);
    block.view->setModel(block.model);
    block.absence = new QLabel(block.box);
    block.absence->setWordWrap(true);
    block.absence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    block.notes = new QLabel(block.box);
    block.notes->setWordWrap(true);
    block.notes->setTextFormat(Qt::RichText);
    block.notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(block.box);
    layout->setContentsMargins(0, 0, 0, kTableSpacing);
    layout->setSpacing(3);
    layout->addWidget(block.title);
    layout->addWidget(block.view);
    layout->addWidget(block.absence);
    layout->addWidget(block.notes);
    return block;
}

// Used for a new block and for one that is kept, so it sets each part for both cases. An absent
// table shows its reason in place of the grid and the notes.
void AnalysisWindow::fillBlock(TableBlock &block, const Table &table) {
    block.title->setText(fromUtf8(table.title));
    block.view->setVisible(!table.absent());
    block.absence->setVisible(table.absent());
    if (table.absent()) {
        block.absence->setText(fromUtf8(
            fillIn(words::kUndefinedWithReason.in(tables_->language), {table.absentReason})));
        // Lets go of the table shown before, which would otherwise keep all the tables of the last
        // result alive.
        block.model->setTable(nullptr);
    } else {
        block.model->setLanguage(tables_->language);
        block.model->setTable(std::shared_ptr<const Table>(tables_, &table)); // shared, not copied
        block.view->fitToContents();
    }
    block.notes->setVisible(!table.absent() && !table.notes.empty());
    block.notes->setText(notesHtml(table, tables_->language));
}

void AnalysisWindow::showTables() {
    const std::vector<Table> &tables = tables_->tables;
    const bool sameTables =
        std::equal(blocks_.begin(), blocks_.end(), tables.begin(), tables.end(),
                   [](const TableBlock &b, const Table &t) { return b.id == fromUtf8(t.id); });
    // The blocks are kept when the ids are the same in the same order, which is the usual case
    // after an edit: the widgets, their scrolling and their connections then survive. A different
    // number of tables also counts as different.
    if (!sameTables) {
        for (TableBlock &block : blocks_) {
            delete block.box;
        }
        blocks_.clear();
        for (const Table &table : tables) {
            blocks_.push_back(makeBlock(table));
            // each page's tables in order, above its stretch
            QVBoxLayout *page =
                table.page == TablePage::OtherTests ? otherTestsLayout_ : tablesLayout_;
            // makeBlock() puts each box under the first page's content; inserting it in a layout
            // moves it to the page that layout belongs to.
            page->insertWidget(page->count() - 1, blocks_.back().box);
        }
    }
    // Here blocks_ and `tables` agree in length and order, whichever way was taken above.
    for (std::size_t t = 0; t < tables.size(); ++t) {
        fillBlock(blocks_[t], tables[t]);
    }
    QStringList design;
    for (const std::string &line : tables_->lines) {
        design.append(fromUtf8(line));
    }
    if (!withBlanks_.empty()) {
        // Which subjects those with a blank cell are, the first of them by name.
        QStringList names;
        for (std::size_t i = 0; i < withBlanks_.size() && i < kNamedSubjects; ++i) {
            names.append(subjectName(withBlanks_[i]));
        }
        QString named = names.join(QString::fromUtf8(words::kListSeparator.in(tables_->language)));
        if (withBlanks_.size() > kNamedSubjects) {
            // With 13 such subjects the first 10 are named and the remaining 3 are counted.
            named += tr("ほか %1 人").arg(withBlanks_.size() - kNamedSubjects);
        }
        design.append(tr("空欄のある被験者: %1").arg(named));
    }
    Status->setText(design.join(tables_->language == Language::English ? QStringLiteral(". ")
                                                                       : QStringLiteral("。")));
    wrapNotes();
}

// Holds notes and reasons to the width of their page, so that they wrap instead of making the page
// wider than its viewport. It runs after new tables and at each change of a viewport's size.
void AnalysisWindow::wrapNotes() {
    for (const TableBlock &block : blocks_) {
        const QScrollArea *page =
            OtherTestsPage->isAncestorOf(block.box) ? OtherTestsPage : TablesPage;
        const QMargins margins = page->widget()->layout()->contentsMargins();
        const int width = page->viewport()->width() - margins.left() - margins.right();
        for (QLabel *label : {block.notes, block.absence}) {
            // A viewport narrower than the margins, as before the first layout, would give a
            // negative width, which a widget does not take.
            label->setMaximumWidth(std::max(width, 0));
        }
    }
}

void AnalysisWindow::fitToContent() {
    // Nothing is fitted after the user has chosen a size, while hidden, or on the message page,
    // where the size of the current tab says nothing about the room for tables.
    if (userSized_ || !isVisible() || pages_->currentWidget() != Tabs) {
        return;
    }
    // The layouts as they now are, so that the page's room is its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize content;
    for (const QScrollArea *page : {TablesPage, OtherTestsPage}) {
        // The larger of the two pages counts in each direction, so that turning from one to the
        // other needs no new size.
        content = content.expandedTo(page->widget()->sizeHint());
    }
    // The window around a page, and room for the page's scroll bar should it still be needed.
    const QSize around = size() - Tabs->currentWidget()->size();
    const QSize wanted =
        around + content + QSize(TablesPage->verticalScrollBar()->sizeHint().width(), 0);
    const QRect area = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // Only ever grows, up to the screen less the window's frame. A window of 820 x 600 around a
    // page of 800 x 480 has 20 x 120 about it; tables of 1000 x 700 and a scroll bar of 15 then
    // ask for 1035 x 820.
    const QSize target = size().expandedTo(wanted).boundedTo(area.size() - frame);
    if (target == size()) {
        return;
    }
    // Noted before the resize, so that resizeEvent() finds the size equal to it and does not take
    // it for the user's.
    fittedSize_ = target;
    resize(target);
    // Kept on the screen as it grows.
    const QPoint at(
        std::clamp(x(), area.left(), area.right() + 1 - target.width() - frame.width()),
        std::clamp(y(), area.top(), area.bottom() + 1 - target.height() - frame.height()));
    // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a window
    // of 1000 with a frame of 16 can stand at 904 at most. As the target fits the area, the upper
    // limit is never below the lower one.
    if (at != pos()) {
        move(at);
    }
}

// Draws from the members alone, so it can run again at any switch without a new computation.
// `evenOutOfSight` is for saving, which needs the picture even while its tab is behind another.
void AnalysisWindow::drawPlot(bool evenOutOfSight) {
    plotDue_ = false;
    if (!summary_) {
        Plot->clear();
        return;
    }
    const Summary &s = *summary_;
    const std::int32_t n = data_ ? data_->n : 0;
    // The switches are set before the plot may be put off, so they are right whether or not it is
    // drawn now. Too many subjects disable a box but leave its tick, which counts again with a
    // smaller sheet.
    SubjectLines->setEnabled(n > 0 && n <= MeansPlot::kMaxSubjectLines);
    SubjectPoints->setEnabled(n > 0 && n <= MeansPlot::kMaxSubjectPoints);
    // The within-subject interval is one of complete subjects: the mixed model has its own.
    WithinSubjectCi->setEnabled(!s.mixedModel);
    showWithinSubjectCaption();
    // A plot of many conditions out of sight waits until its tab is shown.
    const auto conditions = std::max(s.descriptives.size(), s.labels.size());
    if (!evenOutOfSight && !plotsInSight() && std::cmp_greater(conditions, kPlotAlwaysConditions)) {
        plotDue_ = true;
        return;
    }
    std::optional<std::vector<Interval>> within;
    if (WithinSubjectCi->isChecked() && data_ && !s.mixedModel) {
        within = withinSubjectIntervals(*data_, s.ciLevel);
    }
    MeansPlot::Content content;
    if (s.mixedModel) {
        content = mixedModelMeans(s);
    } else {
        content.bars = WithinSubjectCi->isChecked() ? MeansPlot::Bars::WithinSubject
                                                    : MeansPlot::Bars::Ordinary;
        for (std::size_t j = 0; j < s.descriptives.size(); ++j) {
            const Descriptive &d = s.descriptives[j];
            content.labels.append(fromUtf8(conditionName(s, d.condition)));
            content.means.push_back(d.mean.defined() ? *d.mean.value : 0);
            if (WithinSubjectCi->isChecked()) {
                // The intervals come one per condition in the order of the descriptives. Where
                // there are none for these data, each condition gets an empty one, and the
                // ordinary interval is not put in its place under the wrong name.
                content.intervals.push_back(within ? std::optional((*within)[j]) : std::nullopt);
            } else if (d.ciLow.defined() && d.ciHigh.defined()) {
                content.intervals.push_back(Interval{*d.ciLow.value, *d.ciHigh.value});
            } else {
                content.intervals.push_back(std::nullopt);
            }
        }
    }
    content.level = s.ciLevel; // the mixed model's intervals are at the same level
    content.language = tables_->language;
    // Both tests are needed, since a disabled box can still be ticked.
    content.subjectLines = SubjectLines->isEnabled() && SubjectLines->isChecked();
    content.subjectPoints = SubjectPoints->isEnabled() && SubjectPoints->isChecked();
    if (content.subjectLines || content.subjectPoints) {
        // The data are copied into the content only when single subjects are drawn.
        content.subjects = data_;
        content.subjectNames = plotSubjects_;
    }
    Plot->show(content);
}

// Goes the same way as drawPlot(), with the number of points as the measure: a small plot is drawn
// at once, a large one when its tab comes up or when it is saved.
void AnalysisWindow::drawResidualsPlot(bool evenOutOfSight) {
    residualsDue_ = false;
    if (!residuals_) {
        ResidualsPlot->clear();
        return;
    }
    if (!evenOutOfSight && !plotsInSight() && residuals_->points.size() > kQqPlotAlwaysPoints) {
        residualsDue_ = true;
        return;
    }
    ResidualsPlot->show(*residuals_, tables_ ? tables_->language : Language::Japanese);
}

// A visible window with another tab in front counts as out of sight. The tab's page is asked
// whether it holds Plot, so the tab's position does not matter.
bool AnalysisWindow::plotsInSight() const {
    return isVisible() && Tabs->currentWidget()->isAncestorOf(Plot);
}

void AnalysisWindow::saveResidualsPlot() {
    runAction([this] {
        if (!residuals_ || !dialogs_.execute(plotDialog_, this)) {
            return;
        }
        // A plot put off has to be drawn before it is saved; the file would otherwise show what
        // the widget held before. This comes after the dialog, so a cancelled one costs no
        // drawing.
        if (residualsDue_) {
            drawResidualsPlot(true);
        }
        ResidualsPlot->save(plotDialog_.fileName, plotDialog_.selectedNameFilter);
    });
}

// For actions started by a click: an exception is shown in a dialog here, as it must not pass out
// through Qt's event handling.
void AnalysisWindow::runAction(const std::function<void()> &action) {
    try {
        action();
    } catch (const std::exception &error) {
        dialogs_.showError(applicationTitle(), withFullStop(failureText(error)));
    }
}

void AnalysisWindow::copyTables() {
    if (!tables_) {
        return;
    }
    // A word processor takes the HTML tables; a text editor the aligned text.
    auto *mime = new QMimeData;
    mime->setHtml(fromUtf8(renderHtml(*tables_)));
    mime->setText(fromUtf8(renderText(*tables_)));
    // The clipboard takes over the ownership of `mime`, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void AnalysisWindow::copySentences() {
    if (!tables_) {
        return;
    }
    auto *mime = new QMimeData;
    mime->setHtml(fromUtf8(renderSentencesHtml(*tables_)));
    mime->setText(fromUtf8(renderSentencesText(*tables_)));
    QApplication::clipboard()->setMimeData(mime);
}

void AnalysisWindow::saveAnalysis() {
    runAction([this] {
        if (!tables_ || !dialogs_.execute(saveDialog_, this)) {
            return;
        }
        // The name follows the type chosen, and is proposed so next time.
        const SaveTarget target = saveTarget(saveDialog_.fileName, saveDialog_.selectedNameFilter);
        saveDialog_.fileName = target.fileName;
        // Rendered in full before the file is touched, so an exception while rendering leaves an
        // existing file as it was.
        const std::string bytes = rmanova::render(*tables_, target.format);
        replaceTextFile(localPath(target.fileName),
                        [&bytes](TextFileWriter &file) { file.write(bytes); });
    });
}

void AnalysisWindow::savePlot() {
    runAction([this] {
        if (!summary_ || !dialogs_.execute(plotDialog_, this)) {
            return;
        }
        // As with the residuals: a plot still due is drawn now, in sight or not, so that the file
        // matches the summary.
        if (plotDue_) {
            drawPlot(true);
        }
        Plot->save(plotDialog_.fileName, plotDialog_.selectedNameFilter);
    });
}

} // namespace rmanova
