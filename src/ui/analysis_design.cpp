// The analysis window with a factorial design (analysis_window.h): the design followed as the
// worksheet is, its analysis on the worker thread, 計画…, and the follow-up tests of the effect
// chosen in the ANOVA table on a page of their own.
#include "statistics/design/design_anova.h"
#include "statistics/summary/summary_design.h"
#include "statistics/summary/worksheet_design.h"
#include "statistics/tables/effect_follow_ups.h"
#include "ui/analysis_window.h"
#include "ui/design_state.h"
#include "ui/sentences_view.h"
#include "ui/summary_table_view.h"
#include "worksheet/worksheet.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace rmanova {
namespace {

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void AnalysisWindow::followDesign(DesignState &state, std::function<void()> editDesign) {
    designState_ = &state;
    connect(&state, &DesignState::changed, this, &AnalysisWindow::worksheetChanged);
    connect(DesignButton, &QPushButton::clicked, this, std::move(editDesign));
    DesignButton->setVisible(true);
    worksheetChanged();
}

QLayout *AnalysisWindow::createDesignControls() {
    auto *controls = new QHBoxLayout;
    DesignButton = new QPushButton(tr("計画…"), this);
    DesignButton->setToolTip(tr("被験者内要因と被験者間要因を決める"));
    DesignButton->setVisible(false); // until a design is followed
    controls->addWidget(DesignButton);
    return controls;
}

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
    // The interaction plot's place: its widget goes into this page's layout.
    InteractionPlotPage = new QWidget;
    new QVBoxLayout(InteractionPlotPage);
    return InteractionPlotPage;
}

AnalysisResult AnalysisWindow::analyseDesign(const Worksheet &sheet, const SummaryOptions &options,
                                             const design::Design &design) {
    AnalysisResult result;
    if (const std::optional<Message> misfit =
            designMisfit(design, sheet.subjectCount(), sheet.conditionCount())) {
        result.message = tr("計画がワークシートに合わなくなったため、分析していません: %1。\n"
                            "計画… で直すか、変更を元に戻してください。")
                             .arg(fromUtf8(misfit->ja));
        return result;
    }
    try {
        SummaryReading reading = summariseWithDesign(sheet, options, design);
        if (reading.failure) {
            result.failureCaption = sheet.Cells(0, reading.failure->subject + 1);
            result.failureLabel = sheet.Cells(reading.failure->condition, 1);
            result.failure = std::move(reading.failure);
        } else if (!reading.summary) {
            result.message = tr("分析できません");
        } else {
            result.model = std::make_shared<const SummaryModel>(summaryModel(*reading.summary));
            result.sentences = sentencesDocument(*result.model);
            result.summary = std::move(reading.summary);
        }
    } catch (const std::exception &error) {
        result.message = QString::fromUtf8(error.what());
    }
    return result;
}

void AnalysisWindow::showDesignResult() {
    const bool design = summary_ && summary_->design;
    const int followUps = Tabs->indexOf(FollowUpsPage);
    Tabs->setTabVisible(followUps, design);
    // Until the interaction plot is drawn here, its page stays out of sight.
    Tabs->setTabVisible(Tabs->indexOf(InteractionPlotPage),
                        design && InteractionPlotPage->layout()->count() > 0);
    for (TableBlock &block : blocks_) {
        if (isEffectFollowUp(block.id.toStdString())) {
            block.box->setVisible(false); // on the follow-ups' page, for their effect
        }
    }
    QTableView *effects = tableView(QStringLiteral("effects"));
    if (effects != effectsView_) {
        effectsView_ = effects;
        if (effects != nullptr) {
            connect(effects->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, effects](const QModelIndex &current) {
                        if (effects == effectsView_ && current.isValid()) {
                            showFollowUps(current.row());
                        }
                    });
            connect(effects, &QAbstractItemView::activated, this, [this, effects] {
                if (effects == effectsView_) {
                    Tabs->setCurrentWidget(FollowUpsPage);
                }
            });
        }
    }
    const int effectCount =
        design ? static_cast<int>(summary_->design->analysis.effects.size()) : 0;
    showFollowUps(followedEffect_ < effectCount ? followedEffect_ : -1);
}

void AnalysisWindow::showFollowUps(int effect) {
    for (TableBlock &block : followUpBlocks_) {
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
    const design::DesignEffect &chosen =
        summary_->design->analysis.effects[static_cast<std::size_t>(effect)];
    const QString name = fromUtf8(
        tables_->find("effects")->rows[static_cast<std::size_t>(effect)].cells.front().text);
    Tabs->setTabText(followUps, tr("追加の検定: %1").arg(name));
    for (const Table &table : tables_->tables) {
        if (!isFollowUpOf(table.id, static_cast<std::size_t>(effect), chosen.factors.size())) {
            continue;
        }
        TableBlock block = makeBlock(table);
        followUpsLayout_->insertWidget(followUpsLayout_->count() - 1, block.box);
        fillBlock(block, table);
        followUpBlocks_.push_back(block);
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
