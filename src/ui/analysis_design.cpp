// The analysis window with a factorial design (analysis_window.h): the design followed as the
// worksheet is, its analysis on the worker thread, 計画…, and the follow-up tests of the effect
// chosen in the ANOVA table on a page of their own.
#include "statistics/design/design_anova.h"
#include "statistics/summary/summary_design.h"
#include "statistics/summary/worksheet_design.h"
#include "statistics/tables/effect_follow_ups.h"
#include "statistics/tables/interaction_plot_data.h"
#include "ui/analysis_window.h"
#include "ui/design_state.h"
#include "ui/interaction_plot.h"
#include "ui/means_plot.h"
#include "ui/sentences_view.h"
#include "ui/summary_table_model.h"
#include "ui/summary_table_view.h"
#include "worksheet/worksheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

namespace rmanova {
namespace {

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Keeps a pointer to `state`, so the caller has to keep it alive for as long as the window may
// compute. Each call connects anew: a second one would answer a click on the button twice.
void AnalysisWindow::followDesign(DesignState &state, std::function<void()> editDesign) {
    designState_ = &state;
    // A changed design goes the way of a changed worksheet, with the same settling time and the
    // same limit on the sheet's size.
    connect(&state, &DesignState::changed, this, &AnalysisWindow::worksheetChanged);
    connect(DesignButton, &QPushButton::clicked, this, std::move(editDesign));
    DesignButton->setVisible(true);
    // The constructor has already asked for a computation without a design. This drops it and
    // starts over with the design, or leaves it pending while the window is hidden.
    worksheetChanged();
}

// The layout returned holds the button alone. The boxes go into designChoices_, which
// layOutWindow() puts in a row below, so this has to run before that row is added.
QLayout *AnalysisWindow::createDesignControls() {
    auto *controls = new QHBoxLayout;
    DesignButton = new QPushButton(this);
    DesignButton->setVisible(false); // until a design is followed
    controls->addWidget(DesignButton);
    designChoices_ = new QWidget(this);
    auto *choices = new QHBoxLayout(designChoices_);
    choices->setContentsMargins(0, 0, 0, 0);
    // A box of `values` with its label, named by retranslateDesign().
    const auto combo = [this, choices](std::initializer_list<int> values) {
        // The labels are kept in the order of the calls below, by which retranslateDesign() pairs
        // label i with its entry i.
        designChoiceLabels_.push_back(new QLabel(designChoices_));
        choices->addWidget(designChoiceLabels_.back());
        auto *box = new QComboBox(designChoices_);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(10);
        for (const int value : values) {
            // The text stays empty until retranslateDesign() fills it. The value goes with the
            // item as its data, and applyDesignChoices() reads that, not the position.
            box->addItem(QString(), value);
        }
        choices->addWidget(box);
        // Connected after the items are in: the first item added moves the box from index -1 to 0,
        // and that signal would call recompute() while the window is still being built.
        connect(box, &QComboBox::currentIndexChanged, this, &AnalysisWindow::recompute);
        return box;
    };
    // applyDesignChoices() takes a value of 0 or more as a choice, so with -1 the option keeps
    // what SummaryOptions gives it.
    constexpr int kUnset = -1;
    Correction = combo({kUnset, static_cast<int>(ShownCorrection::GreenhouseGeisser),
                        static_cast<int>(ShownCorrection::HuynhFeldt)});
    ErrorTerm = combo({kUnset, static_cast<int>(design::ErrorTerm::pooled)});
    Adjustment = combo({kUnset, static_cast<int>(design::Adjustment::holm),
                        static_cast<int>(design::Adjustment::bonferroni),
                        static_cast<int>(design::Adjustment::tukey),
                        static_cast<int>(design::Adjustment::none)});
    choices->addStretch();
    designChoices_->setVisible(false); // with a design, in a row of their own under the others
    return controls;
}

// Sets texts by position and moves no box's current index, so new names alone do not set off the
// boxes' recompute(). It needs the pages and their tabs, which layOutWindow() makes.
void AnalysisWindow::retranslateDesign() {
    DesignButton->setText(tr("計画…"));
    DesignButton->setToolTip(tr("被験者内要因と被験者間要因を決める"));
    struct Named {
        QComboBox *box;
        QString label;
        QString tip;
        QStringList items; // in the order of the box's values
    };
    // The entries stand in the order in which createDesignControls() made the boxes, and the items
    // in the order of each box's values, the unset one first. A value added there needs its text
    // at the same place here.
    const Named named[] = {
        {Correction,
         tr("df と p"),
         tr("分散分析表の自由度と p (--correction)。補正は別の表にも示します"),
         {tr("補正なし"), tr("Greenhouse–Geisser"), tr("Huynh–Feldt")}},
        {ErrorTerm,
         tr("誤差項"),
         tr("多重比較の誤差項 (--error)"),
         {tr("比較ごと (既定)"), tr("効果の誤差項 (pooled)")}},
        {Adjustment,
         tr("調整"),
         tr("多重比較の p の調整 (--adjust)。選ぶと単純効果の p も調整します"),
         {tr("Holm (既定)"), tr("Holm"), tr("Bonferroni"), tr("Tukey"), tr("なし")}},
    };
    for (std::size_t i = 0; i < std::size(named); ++i) {
        designChoiceLabels_[i]->setText(named[i].label);
        named[i].box->setToolTip(named[i].tip);
        for (int item = 0; item < named[i].items.size(); ++item) {
            named[i].box->setItemText(item, named[i].items[item]);
        }
    }
    PlotBars->setItemText(0, tr("信頼区間"));
    PlotBars->setItemText(1, tr("被験者内の信頼区間 (Cousineau–Morey)"));
    PlotSubjects->setText(tr("各被験者の値 (点)"));
    SaveDesignPlotButton->setText(tr("交互作用の図を保存"));
    const std::pair<QComboBox *, QString> rows[] = {{PlotX, tr("横軸")},
                                                    {PlotLines, tr("線")},
                                                    {PlotPanels, tr("パネル")},
                                                    {PlotBars, tr("誤差棒")}};
    for (const auto &[box, label] : rows) {
        if (auto *shown = qobject_cast<QLabel *>(plotChoices_->labelForField(box))) {
            shown->setText(label);
        }
    }
    // Both boxes are empty until offerPlotFactors() fills them. From then on item 0 stands for no
    // factor; the items after it are the factors' own names and need no translation.
    for (QComboBox *box : {PlotLines, PlotPanels}) {
        if (box->count() > 0) {
            box->setItemText(0, tr("なし"));
        }
    }
    Tabs->setTabText(Tabs->indexOf(InteractionPlotPage), tr("交互作用の図"));
    showFollowUps(followedEffect_); // its tab's name and its hint
}

// The page holds the hint, the tables that showFollowUps() puts in, and a stretch, in that order.
// The stretch has to stay last: the tables are inserted just before it, and it keeps a short
// page's tables at the top.
QWidget *AnalysisWindow::createFollowUpsPage() {
    auto *content = new QWidget;
    followUpsLayout_ = new QVBoxLayout(content);
    followUpsLayout_->setSpacing(4);
    FollowUpsHint = new QLabel(content);
    FollowUpsHint->setWordWrap(true);
    followUpsLayout_->addWidget(FollowUpsHint);
    followUpsLayout_->addStretch(1);
    FollowUpsPage = new QScrollArea;
    FollowUpsPage->setWidgetResizable(true);
    FollowUpsPage->setFrameShape(QFrame::NoFrame);
    FollowUpsPage->setWidget(content);
    return FollowUpsPage;
}

QWidget *AnalysisWindow::createInteractionPlotPage() {
    InteractionPlotPage = new QWidget;
    DesignPlot = new InteractionPlot(InteractionPlotPage);
    PlotX = new QComboBox(InteractionPlotPage);
    PlotLines = new QComboBox(InteractionPlotPage);
    PlotPanels = new QComboBox(InteractionPlotPage);
    PlotBars = new QComboBox(InteractionPlotPage);
    PlotBars->addItems({QString(), QString()}); // ordinary, within-subject
    PlotSubjects = new QCheckBox(InteractionPlotPage);
    SaveDesignPlotButton = new QPushButton(InteractionPlotPage);
    DesignPlotProblem = new QLabel(InteractionPlotPage);
    DesignPlotProblem->setWordWrap(true);
    DesignPlotProblem->setMaximumWidth(220);
    DesignPlotProblem->setVisible(false);
    // The choices in a column beside the plot, so that the page asks for no more room than
    // the other plots' page.
    for (QComboBox *box : {PlotX, PlotLines, PlotPanels, PlotBars}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    plotChoices_ = new QFormLayout; // its labels named by retranslateDesign()
    for (QComboBox *box : {PlotX, PlotLines, PlotPanels, PlotBars}) {
        plotChoices_->addRow(QString(), box);
    }
    plotChoices_->addRow(PlotSubjects);
    plotChoices_->addRow(SaveDesignPlotButton);
    auto *column = new QVBoxLayout;
    column->addLayout(plotChoices_);
    column->addWidget(DesignPlotProblem);
    column->addStretch();
    auto *layout = new QHBoxLayout(InteractionPlotPage);
    layout->addLayout(column);
    layout->addWidget(DesignPlot, 1);
    for (QComboBox *box : {PlotX, PlotLines, PlotPanels, PlotBars}) {
        // Connected once the items of PlotBars are in. The factors' boxes are filled later with
        // their signals blocked, so filling them draws nothing.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { drawDesignPlot(); });
    }
    connect(PlotSubjects, &QCheckBox::toggled, this, [this] { drawDesignPlot(); });
    connect(SaveDesignPlotButton, &QPushButton::clicked, this, [this] {
        runAction([this] {
            if (!designData_ || !dialogs_.execute(plotDialog_, this)) {
                return;
            }
            DesignPlot->save(plotDialog_.fileName, plotDialog_.selectedNameFilter);
        });
    });
    return InteractionPlotPage;
}

// Needs summary_->design, which showDesignResult() checks before the call. The within-subject
// factors are listed first, then the between-subject ones, and drawDesignPlot() turns a position
// back into a factor by that order.
void AnalysisWindow::offerPlotFactors() {
    const design::Design &d = summary_->design->design.design;
    QStringList factors;
    for (const design::WithinFactor &f : d.within) {
        factors.append(fromUtf8(f.name));
    }
    for (const design::BetweenFactor &f : d.between) {
        factors.append(fromUtf8(f.name));
    }
    // Names and their order are compared, not levels: a factor that gains a level keeps the
    // reader's choices.
    if (factors == plotFactors_) {
        return; // the same factors: the choices stay
    }
    plotFactors_ = factors;
    // Clearing and filling would otherwise draw the plot at several steps, from boxes half filled.
    // showDesignResult() draws it once after this returns.
    const QSignalBlocker blockX(PlotX);
    const QSignalBlocker blockLines(PlotLines);
    const QSignalBlocker blockPanels(PlotPanels);
    PlotX->clear();
    PlotX->addItems(factors);
    for (QComboBox *box : {PlotLines, PlotPanels}) {
        box->clear();
        box->addItem(tr("なし"));
        box->addItems(factors);
    }
    // The first factor along the axis, a line per level of the second, a panel per level of the
    // third.
    PlotX->setCurrentIndex(0);
    // Item 0 is for no factor, so factor f (from 0) stands at f + 1: with three factors the lines
    // get item 2, the second factor, and the panels item 3, the third. With a single factor both
    // stay at 0.
    PlotLines->setCurrentIndex(factors.size() > 1 ? 2 : 0);
    PlotPanels->setCurrentIndex(factors.size() > 2 ? 3 : 0);
}

void AnalysisWindow::drawDesignPlot() {
    // Without a design's result the plot is emptied, which is also how a one-way result that
    // follows a design's takes the old picture away.
    if (!designData_ || !summary_ || !summary_->design) {
        DesignPlot->clear();
        return;
    }
    const design::Design &d = summary_->design->design.design;
    const auto factorAt = [&d](int index) {
        // With two within-subject factors and one between-subject factor, index 1 is the second
        // within-subject factor and index 2 the first between-subject one (2 - 2 = 0).
        const int within = static_cast<int>(d.within.size());
        return index < within ? PlotFactor{PlotFactor::Kind::Within, index}
                              : PlotFactor{PlotFactor::Kind::Between, index - within};
    };
    InteractionPlotChoice choice;
    choice.x = factorAt(std::max(PlotX->currentIndex(), 0));
    if (PlotLines->currentIndex() > 0) {
        choice.line = factorAt(PlotLines->currentIndex() - 1);
    }
    if (PlotPanels->currentIndex() > 0) {
        choice.panel = factorAt(PlotPanels->currentIndex() - 1);
    }
    choice.bars = PlotBars->currentIndex() == 1 ? PlotErrorBars::WithinSubject : PlotErrorBars::Ci;
    choice.level = summary_->ciLevel;
    choice.subjectPoints = PlotSubjects->isChecked();
    try {
        // The data and the drawing are both inside the try: a choice that throws leaves an empty
        // plot with the reason beside it, and the next choice that succeeds hides the reason
        // again.
        DesignPlot->show(interactionPlotData(*designData_, summary_->design->design, choice),
                         tables_->language);
        DesignPlotProblem->setVisible(false);
    } catch (const std::exception &error) {
        DesignPlot->clear();
        DesignPlotProblem->setText(fromUtf8(messageIn(error, tables_->language)));
        DesignPlotProblem->setVisible(true);
    }
}

// The boxes keep their choices while no design is set and they are out of sight. The early return
// keeps those choices out of a one-way analysis.
void AnalysisWindow::applyDesignChoices(SummaryOptions &options) const {
    if (designState_ == nullptr || !designState_->design()) {
        return;
    }
    if (const int c = Correction->currentData().toInt(); c >= 0) {
        options.correction = static_cast<ShownCorrection>(c);
    }
    if (const int e = ErrorTerm->currentData().toInt(); e >= 0) {
        options.followUpError = static_cast<design::ErrorTerm>(e);
    }
    // The default item and the item Holm differ here: the first leaves `adjust` as it came, the
    // second writes Holm into it.
    if (const int a = Adjustment->currentData().toInt(); a >= 0) {
        options.adjust = static_cast<design::Adjustment>(a);
    }
}

// Runs on the worker thread, called from recompute()'s function with a copy of the sheet, and uses
// no member of a window. A cell that is not a number comes back as `failure`; a misfit or an
// exception comes back as `message`.
AnalysisResult AnalysisWindow::analyseDesign(const Worksheet &sheet, const SummaryOptions &options,
                                             const design::Design &design, Language language) {
    AnalysisResult result;
    // The sheet may have changed since the design was set. The check comes first, so that the
    // analysis is not given a design that designMisfit() finds at odds with the sheet.
    if (const std::optional<Message> misfit = designMisfit(design, sheet)) {
        result.message = tr("計画がワークシートに合わなくなったため、分析していません: %1。\n"
                            "計画… で直すか、変更を元に戻してください。")
                             .arg(fromUtf8(misfit->in(language)));
        return result;
    }
    try {
        SummaryReading reading = summariseWithDesign(sheet, options, design);
        if (reading.failure) {
            // Column 0 holds the subjects' captions from row 2 on, and row 1 the conditions'
            // labels: subject 3 under condition 2 gives Cells(0, 4) and Cells(2, 1). Both are read
            // before `failure` is moved away.
            result.failureCaption = sheet.Cells(0, reading.failure->subject + 1);
            result.failureLabel = sheet.Cells(reading.failure->condition, 1);
            result.failure = std::move(reading.failure);
        } else if (!reading.summary) {
            result.message = tr("分析できません");
        } else {
            // The tables are made from the summary before it is moved into the result, and the
            // sentences from the finished tables.
            result.model =
                std::make_shared<const SummaryModel>(summaryModel(*reading.summary, language));
            result.sentences = sentencesDocument(*result.model);
            result.summary = std::move(reading.summary);
            // The plot is of the subjects the design's analysis is of: with the mixed model,
            // those without a blank cell.
            result.designData = std::make_shared<const DataMatrix>(
                reading.withoutBlanks ? std::move(*reading.withoutBlanks)
                                      : std::move(reading.data));
        }
    } catch (const std::exception &error) {
        result.message = fromUtf8(messageIn(error, language));
    }
    return result;
}

// Has to follow showTables(), since it hides some of the blocks and looks for the effects table
// among them. It runs for a one-way result as well, to bring back that analysis's tab and buttons.
void AnalysisWindow::showDesignResult(std::shared_ptr<const DataMatrix> data) {
    const bool design = summary_ && summary_->design;
    const int followUps = Tabs->indexOf(FollowUpsPage);
    Tabs->setTabVisible(followUps, design);
    Tabs->setTabVisible(Tabs->indexOf(InteractionPlotPage), design);
    designChoices_->setVisible(design);
    // The means plot and the residuals' Q-Q plot are the one-way analysis's.
    Tabs->setTabVisible(Tabs->indexOf(Plot->parentWidget()), !design);
    SavePlotButton->setVisible(!design);
    SaveResidualsPlotButton->setVisible(!design);
    designData_ = design ? std::move(data) : nullptr;
    if (design) {
        offerPlotFactors();
    }
    drawDesignPlot();
    for (TableBlock &block : blocks_) {
        if (isEffectFollowUp(block.id.toStdString())) {
            block.box->setVisible(false); // on the follow-ups' page, for their effect
        }
    }
    QTableView *effects = tableView(QStringLiteral("effects"));
    // The view is a new one when showTables() rebuilt its blocks. When it kept them the view is
    // the same, and connecting again would answer each change of row twice.
    if (effects != effectsView_) {
        effectsView_ = effects;
        if (effects != nullptr) {
            connect(effects->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, effects](const QModelIndex &current) {
                        if (effects == effectsView_.data() && current.isValid()) {
                            showFollowUps(current.row());
                        }
                    });
            connect(effects, &QAbstractItemView::activated, this, [this, effects] {
                if (effects == effectsView_.data()) {
                    Tabs->setCurrentWidget(FollowUpsPage);
                }
            });
        }
    }
    const int effectCount =
        design ? static_cast<int>(summary_->design->analysis.effects.size()) : 0;
    // The effect followed so far stays if the new analysis has one at its position: position 3
    // stays with 7 effects and falls back to -1, the hint, with 3. Without a design the count is
    // 0, so none stays.
    showFollowUps(followedEffect_ < effectCount ? followedEffect_ : -1);
}

// `effect` is a position from 0 among the analysis's effects; one outside them, or no design,
// leaves the hint alone. The page is built anew at each call, also for the effect already shown,
// which is how new numbers and a new language reach it.
void AnalysisWindow::showFollowUps(int effect) {
    for (TableBlock &block : followUpBlocks_) {
        // The title, the view with its model and the notes are children of the box and go with it.
        delete block.box;
    }
    followUpBlocks_.clear();
    const int followUps = Tabs->indexOf(FollowUpsPage);
    if (!summary_ || !summary_->design || !tables_ || effect < 0 ||
        std::cmp_greater_equal(effect, summary_->design->analysis.effects.size())) {
        followedEffect_ = -1;
        Tabs->setTabText(followUps, tr("追加の検定"));
        FollowUpsHint->setText(tr("分散分析表で効果の行を選ぶと、その効果の周辺平均、多重比較と、"
                                  "交互作用なら単純効果をここに表示します (行をダブルクリックで"
                                  "このページへ)。"));
        return;
    }
    followedEffect_ = effect;
    const Table *effects = tables_->find("effects");
    // The name is the first cell of the effect's row, which relies on the rows standing in the
    // order of the effects. Without such a row the effect's number from 1 takes its place.
    const QString name =
        effects != nullptr && std::cmp_less(effect, effects->rows.size())
            ? fromUtf8(effects->rows[static_cast<std::size_t>(effect)].cells.front().text)
            : QString::number(effect + 1);
    Tabs->setTabText(followUps, tr("追加の検定: %1").arg(name));
    const EffectFollowUps chosenFollowUps =
        followUpsOfEffect(*tables_, *summary_, static_cast<std::size_t>(effect));
    const auto place = [this](const Table &table) {
        TableBlock block = makeBlock(table);
        // With only the hint and the stretch in the layout, count() is 2 and the table goes in at
        // 1; the next one goes in at 2. So the tables keep their order, between the two.
        followUpsLayout_->insertWidget(followUpsLayout_->count() - 1, block.box);
        fillBlock(block, table);
        followUpBlocks_.push_back(block);
        return block;
    };
    for (const std::size_t t : chosenFollowUps.tables) {
        place(tables_->tables[t]);
    }
    if (chosenFollowUps.simpleEffects) {
        // The interaction's rows alone: a table of the window's own, shared with its view.
        auto simple = std::make_shared<const Table>(*chosenFollowUps.simpleEffects);
        TableBlock block = place(*simple);
        // makeBlock() and fillBlock() tie a table's life to tables_, which does not hold this one.
        // Giving the model `simple` itself gives it a share in the table, which would otherwise
        // end with this call.
        if (!simple->absent()) {
            block.model->setTable(simple);
            block.view->fitToContents();
        }
    }
    FollowUpsHint->setText(followUpBlocks_.empty() ? tr("%1 の追加の検定はありません。").arg(name)
                                                   : tr("%1 の追加の検定").arg(name));
}

QStringList AnalysisWindow::followUpIds() const {
    QStringList ids;
    for (const TableBlock &block : followUpBlocks_) {
        ids.append(block.id);
    }
    return ids;
}

} // namespace rmanova
