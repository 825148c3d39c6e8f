#include "ui/analysis_window.h"

#include "text/text_file.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/means_plot.h"
#include "ui/qt_text.h"
#include "ui/worksheet_model.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace rmanova {
namespace {

constexpr int kExactRole = Qt::UserRole + 1; // the exact number behind a shown text

// A table view whose Ctrl+C copies the selected cells as tab-separated lines.
class CopyableTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (!event->matches(QKeySequence::Copy)) {
            QTableView::keyPressEvent(event);
            return;
        }
        QModelIndexList cells = selectionModel()->selectedIndexes();
        if (cells.isEmpty()) {
            return;
        }
        std::sort(cells.begin(), cells.end());
        std::map<int, QStringList> lines;
        const int firstColumn = std::min_element(cells.begin(), cells.end(), [](auto &a, auto &b) {
                                    return a.column() < b.column();
                                })->column();
        for (const QModelIndex &cell : cells) {
            QStringList &line = lines[cell.row()];
            while (line.size() < cell.column() - firstColumn) {
                line.append(QString());
            }
            line.append(cell.data().toString());
        }
        QString text;
        for (const auto &[row, line] : lines) {
            text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        QApplication::clipboard()->setText(text);
    }
};

QTableView *makeTable(QStandardItemModel *model, QWidget *parent) {
    auto *view = new CopyableTable(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

QStandardItemModel *makeModel(const QStringList &headers, QObject *parent) {
    auto *model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels(headers);
    return model;
}

QStandardItem *textItem(const QString &text) {
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QString exact(long double v) { return QString::number(static_cast<double>(v), 'g', 12); }

QStandardItem *number(long double v, int decimals = 3) {
    auto *item = textItem(QString::number(static_cast<double>(v), 'f', decimals));
    item->setData(static_cast<double>(v), kExactRole);
    item->setToolTip(exact(v));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem *value(const Value &v, int decimals = 3) {
    if (!v.defined()) {
        auto *item = textItem(QStringLiteral("—"));
        item->setToolTip(QString::fromStdString(v.reason));
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    }
    return number(*v.value, decimals);
}

QStandardItem *pValue(long double p) {
    auto *item = textItem(QString::fromStdString(formatP(p)));
    item->setData(static_cast<double>(p), kExactRole);
    item->setToolTip(QStringLiteral("p = ") + exact(p));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem *pValue(const Value &p) { return p.defined() ? pValue(*p.value) : value(p); }

QStandardItem *count(std::int64_t n) {
    auto *item = textItem(QString::number(n));
    item->setData(static_cast<double>(n), kExactRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void appendRow(QStandardItemModel *model, std::initializer_list<QStandardItem *> items) {
    model->appendRow(QList<QStandardItem *>(items));
}

void clearRows(QStandardItemModel *model) { model->setRowCount(0); }

// A row telling why a table is empty, across its first cell.
void reasonRow(QStandardItemModel *model, const std::string &reason) {
    appendRow(model, {textItem(QString::fromStdString(reason))});
}

QString tableText(const QString &title, const QStandardItemModel *model) {
    QString text = title + QLatin1Char('\n');
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers.append(model->headerData(c, Qt::Horizontal).toString());
    }
    text += headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            cells.append(model->index(r, c).data().toString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void writeFile(const QString &path, const std::string &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        throw std::runtime_error(fileErrorMessage(path.toStdString(), "に書き込めません",
                                                  file.errorString().toStdString()));
    }
}

} // namespace

AnalysisWindow::AnalysisWindow(WorksheetModel &model, Dialogs &dialogs,
                               std::function<char()> decimalSymbol, QWidget *parent)
    : QWidget(parent, Qt::Window), model_(model), dialogs_(dialogs),
      decimalSymbol_(std::move(decimalSymbol)) {
    setWindowTitle(QStringLiteral("分析の詳細"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 560);

    ExcludeIncomplete = new QCheckBox(QStringLiteral("空欄のある被験者を除いて分析"), this);
    Status = new QLabel(this);
    UpdateButton = new QPushButton(QStringLiteral("更新"), this);
    UpdateButton->setVisible(false);
    CopyButton = new QPushButton(QStringLiteral("コピー"), this);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    SavePlotButton = new QPushButton(QStringLiteral("図を保存"), this);

    anova_ =
        makeModel({QStringLiteral("変動因"), QStringLiteral("平方和"), QStringLiteral("自由度"),
                   QStringLiteral("平均平方"), QStringLiteral("F"), QStringLiteral("p")},
                  this);
    sphericity_ = makeModel({QStringLiteral("Mauchly の W"), QStringLiteral("χ²"),
                             QStringLiteral("自由度"), QStringLiteral("p")},
                            this);
    corrections_ =
        makeModel({QStringLiteral("補正"), QStringLiteral("ε"), QStringLiteral("自由度1"),
                   QStringLiteral("自由度2"), QStringLiteral("p")},
                  this);
    effects_ = makeModel({QStringLiteral("効果量"), QStringLiteral("値")}, this);
    descriptives_ =
        makeModel({QStringLiteral("条件"), QStringLiteral("ラベル"), QStringLiteral("n"),
                   QStringLiteral("平均"), QStringLiteral("SD"), QStringLiteral("SE"),
                   QStringLiteral("95% CI 下限"), QStringLiteral("95% CI 上限")},
                  this);
    pairwise_ =
        makeModel({QStringLiteral("比較"), QStringLiteral("平均値の差"), QStringLiteral("t"),
                   QStringLiteral("自由度"), QStringLiteral("p"), QStringLiteral("Holm p"),
                   QStringLiteral("Bonferroni p"), QStringLiteral("95% CI 下限"),
                   QStringLiteral("95% CI 上限"), QStringLiteral("d_z")},
                  this);

    auto *tabs = new QTabWidget;
    auto *anovaPage = new QWidget;
    auto *anovaLayout = new QVBoxLayout(anovaPage);
    AnovaTable = makeTable(anova_, anovaPage);
    SphericityTable = makeTable(sphericity_, anovaPage);
    CorrectionTable = makeTable(corrections_, anovaPage);
    EffectTable = makeTable(effects_, anovaPage);
    for (auto [title, table] :
         {std::pair{QStringLiteral("分散分析表"), AnovaTable},
          std::pair{QStringLiteral("球面性の検定 (Mauchly)"), SphericityTable},
          std::pair{QStringLiteral("自由度の補正"), CorrectionTable},
          std::pair{QStringLiteral("効果量"), EffectTable}}) {
        anovaLayout->addWidget(new QLabel(title, anovaPage));
        anovaLayout->addWidget(table, 1);
    }
    tabs->addTab(anovaPage, QStringLiteral("分散分析"));

    auto *comparePage = new QWidget;
    auto *compareLayout = new QVBoxLayout(comparePage);
    DescriptiveTable = makeTable(descriptives_, comparePage);
    PairwiseTable = makeTable(pairwise_, comparePage);
    compareLayout->addWidget(new QLabel(QStringLiteral("記述統計"), comparePage));
    compareLayout->addWidget(DescriptiveTable, 1);
    compareLayout->addWidget(
        new QLabel(QStringLiteral("多重比較 (対応のある t 検定)"), comparePage));
    compareLayout->addWidget(PairwiseTable, 2);
    tabs->addTab(comparePage, QStringLiteral("記述統計と多重比較"));

    auto *plotPage = new QWidget;
    auto *plotLayout = new QVBoxLayout(plotPage);
    Plot = new MeansPlot(plotPage);
    WithinSubjectCi =
        new QCheckBox(QStringLiteral("被験者内の 95% 信頼区間 (Cousineau-Morey)"), plotPage);
    SubjectLines = new QCheckBox(QStringLiteral("各被験者の線を表示"), plotPage);
    auto *plotSwitches = new QHBoxLayout;
    plotSwitches->addWidget(WithinSubjectCi);
    plotSwitches->addWidget(SubjectLines);
    plotSwitches->addStretch();
    plotLayout->addLayout(plotSwitches);
    plotLayout->addWidget(Plot, 1);
    tabs->addTab(plotPage, QStringLiteral("平均値の図"));

    messageLabel_ = new QLabel;
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(messageLabel_);
    pages_->addWidget(tabs);

    auto *top = new QHBoxLayout;
    top->addWidget(ExcludeIncomplete);
    top->addWidget(Status, 1);
    top->addWidget(UpdateButton);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CopyButton);
    bottom->addWidget(SaveButton);
    bottom->addWidget(SavePlotButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);

    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &AnalysisWindow::recompute);
    connect(&model_, &QAbstractItemModel::modelReset, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::columnsInserted, this, &AnalysisWindow::worksheetChanged);
    connect(&model_, &QAbstractItemModel::columnsRemoved, this, &AnalysisWindow::worksheetChanged);
    connect(ExcludeIncomplete, &QCheckBox::toggled, this, &AnalysisWindow::recompute);
    connect(UpdateButton, &QPushButton::clicked, this, &AnalysisWindow::recompute);
    connect(WithinSubjectCi, &QCheckBox::toggled, this, &AnalysisWindow::drawPlot);
    connect(SubjectLines, &QCheckBox::toggled, this, &AnalysisWindow::drawPlot);
    connect(CopyButton, &QPushButton::clicked, this, &AnalysisWindow::copyTables);
    connect(SaveButton, &QPushButton::clicked, this, &AnalysisWindow::saveAnalysis);
    connect(SavePlotButton, &QPushButton::clicked, this, &AnalysisWindow::savePlot);

    recompute();
}

AnalysisWindow::~AnalysisWindow() = default;

void AnalysisWindow::showEvent(QShowEvent *event) {
    if (pending_) {
        recompute();
    }
    QWidget::showEvent(event);
}

void AnalysisWindow::worksheetChanged() {
    if (!isVisible()) {
        pending_ = true; // computed when shown again
        return;
    }
    const Worksheet &sheet = model_.worksheet();
    if (std::int64_t{sheet.ColCount()} * sheet.RowCount() <= kImmediateCells) {
        settle_.start();
        return;
    }
    // Large: the old numbers go at once, the new ones come on request.
    settle_.stop();
    showMessage(
        QStringLiteral("ワークシートが変更されました。大きな表 (%1 セル) は自動では計算しません。"
                       "「更新」を押すと計算します。")
            .arg(std::int64_t{sheet.ColCount()} * sheet.RowCount()));
    UpdateButton->setVisible(true);
}

void AnalysisWindow::recompute() {
    settle_.stop();
    pending_ = false;
    const Worksheet &sheet = model_.worksheet();
    UpdateButton->setVisible(std::int64_t{sheet.ColCount()} * sheet.RowCount() > kImmediateCells);
    SummaryOptions options;
    options.decimalSeparator = decimalSymbol_();
    options.excludeIncomplete = ExcludeIncomplete->isChecked();
    try {
        SummaryReading reading = summarise(sheet, options);
        if (reading.failure) {
            // The calculate command's own message for the same cell.
            showMessage(QString::fromStdString(conversionMessage(*reading.failure)));
        } else if (!reading.summary) {
            showMessage(QStringLiteral("分析できません"));
        } else {
            summary_ = std::move(reading.summary);
            data_ = std::move(reading.data);
            showSummary();
        }
    } catch (const std::exception &error) {
        showMessage(QString::fromUtf8(error.what()));
    }
    emit updated();
}

QString AnalysisWindow::message() const {
    return pages_->currentWidget() == messageLabel_ ? messageLabel_->text() : QString();
}

void AnalysisWindow::showMessage(const QString &text) {
    summary_.reset();
    data_.reset();
    messageLabel_->setText(text);
    pages_->setCurrentWidget(messageLabel_);
    Status->clear();
    Plot->clear();
    for (QPushButton *button : {CopyButton, SaveButton, SavePlotButton}) {
        button->setEnabled(false);
    }
}

void AnalysisWindow::showSummary() {
    const Summary &s = *summary_;
    Status->setText(
        ExcludeIncomplete->isChecked()
            ? QStringLiteral("被験者 %1 人を分析 (空欄のある %2 人を除外)")
                  .arg(s.subjects)
                  .arg(s.excludedSubjects)
            : QStringLiteral("被験者 %1 人、条件 %2").arg(s.subjects).arg(s.conditions));

    clearRows(anova_);
    const rmanova::AnovaTable &a = s.anova;
    appendRow(anova_, {textItem(QStringLiteral("被験者")), number(a.subjects.ss),
                       count(a.subjects.df), value(a.subjects.ms)});
    appendRow(anova_, {textItem(QStringLiteral("条件")), number(a.conditions.ss),
                       count(a.conditions.df), value(a.conditions.ms), value(a.F), pValue(a.p)});
    appendRow(anova_, {textItem(QStringLiteral("誤差")), number(a.residual.ss),
                       count(a.residual.df), value(a.residual.ms)});

    clearRows(sphericity_);
    if (s.sphericity) {
        appendRow(sphericity_, {number(s.sphericity->W, 4), number(s.sphericity->chi2),
                                count(s.sphericity->df), pValue(s.sphericity->p)});
    } else {
        reasonRow(sphericity_, s.sphericityReason);
    }

    clearRows(corrections_);
    for (auto [name, correction] :
         {std::pair{QStringLiteral("Greenhouse-Geisser"), &s.greenhouseGeisser},
          std::pair{QStringLiteral("Huynh-Feldt"), &s.huynhFeldt}}) {
        if (*correction) {
            const Correction &c = **correction;
            appendRow(corrections_, {textItem(name), number(c.epsilon, 4), number(c.df1, 2),
                                     number(c.df2, 2), pValue(c.p)});
        }
    }
    if (!s.greenhouseGeisser && !s.huynhFeldt) {
        reasonRow(corrections_, s.correctionReason);
    }

    clearRows(effects_);
    appendRow(effects_, {textItem(QStringLiteral("偏 η²")), value(s.partialEtaSquared)});
    appendRow(effects_, {textItem(QStringLiteral("一般化 η²")), value(s.generalizedEtaSquared)});

    clearRows(descriptives_);
    for (const Descriptive &d : s.descriptives) {
        appendRow(descriptives_,
                  {count(d.condition), textItem(fromShiftJis(d.label)), count(d.n), value(d.mean),
                   value(d.sd), value(d.se), value(d.ciLow), value(d.ciHigh)});
    }

    clearRows(pairwise_);
    for (const PairwiseComparison &p : s.pairwise) {
        appendRow(pairwise_,
                  {textItem(QStringLiteral("%1 - %2").arg(p.a).arg(p.b)), value(p.meanDifference),
                   value(p.t), count(p.df), pValue(p.p), pValue(p.pHolm), pValue(p.pBonferroni),
                   value(p.ciLow), value(p.ciHigh), value(p.cohensDz)});
    }
    if (!s.pairwiseReason.empty()) {
        reasonRow(pairwise_, s.pairwiseReason);
    }

    pages_->setCurrentIndex(1);
    for (QPushButton *button : {CopyButton, SaveButton, SavePlotButton}) {
        button->setEnabled(true);
    }
    drawPlot();
}

void AnalysisWindow::drawPlot() {
    if (!summary_) {
        Plot->clear();
        return;
    }
    const Summary &s = *summary_;
    const bool lines = data_ && data_->n <= MeansPlot::kMaxSubjectLines;
    SubjectLines->setEnabled(lines);
    std::optional<std::vector<Interval>> within;
    if (WithinSubjectCi->isChecked() && data_) {
        within = withinSubjectIntervals(*data_);
    }
    MeansPlot::Content content;
    for (std::size_t j = 0; j < s.descriptives.size(); ++j) {
        const Descriptive &d = s.descriptives[j];
        content.labels.append(d.label.empty() ? QString::number(d.condition)
                                              : fromShiftJis(d.label));
        content.means.push_back(d.mean.defined() ? *d.mean.value : 0);
        if (WithinSubjectCi->isChecked()) {
            content.intervals.push_back(within ? std::optional((*within)[j]) : std::nullopt);
        } else if (d.ciLow.defined() && d.ciHigh.defined()) {
            content.intervals.push_back(Interval{*d.ciLow.value, *d.ciHigh.value});
        } else {
            content.intervals.push_back(std::nullopt);
        }
    }
    if (lines && SubjectLines->isChecked()) {
        content.subjects = data_;
    }
    Plot->show(content);
}

QString AnalysisWindow::tablesText() const {
    if (!summary_) {
        return {};
    }
    QString text;
    for (auto [title, model] : {std::pair{QStringLiteral("分散分析表"), anova_},
                                std::pair{QStringLiteral("球面性の検定 (Mauchly)"), sphericity_},
                                std::pair{QStringLiteral("自由度の補正"), corrections_},
                                std::pair{QStringLiteral("効果量"), effects_},
                                std::pair{QStringLiteral("記述統計"), descriptives_},
                                std::pair{QStringLiteral("多重比較"), pairwise_}}) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += tableText(title, model);
    }
    return text;
}

void AnalysisWindow::runAction(const std::function<void()> &action) {
    try {
        action();
    } catch (const std::exception &error) {
        dialogs_.showError(applicationTitle(), withFullStop(QString::fromUtf8(error.what())));
    }
}

void AnalysisWindow::copyTables() { QApplication::clipboard()->setText(tablesText()); }

void AnalysisWindow::saveAnalysis() {
    runAction([this] {
        if (!summary_) {
            return;
        }
        FileDialog dialog{FileDialog::Kind::Save, QStringLiteral("分析の保存 (.json で JSON)"), {}};
        if (!dialogs_.execute(dialog, this)) {
            return;
        }
        const bool json = QFileInfo(dialog.fileName)
                              .suffix()
                              .compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0;
        writeFile(dialog.fileName, json ? summaryJson(*summary_) : summaryText(*summary_));
    });
}

void AnalysisWindow::savePlot() {
    runAction([this] {
        if (!summary_) {
            return;
        }
        FileDialog dialog{
            FileDialog::Kind::Save, QStringLiteral("図の保存 (.svg で SVG、ほかは PNG)"), {}};
        if (!dialogs_.execute(dialog, this)) {
            return;
        }
        Plot->save(dialog.fileName);
    });
}

} // namespace rmanova
