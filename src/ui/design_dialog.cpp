/*
 * Builds the dialog's controls and turns their cells into a design. The tables are the design's
 * only store: design() reads them anew through withinFactors() and betweenFactors(), and refresh()
 * takes that result to rewrite the product, the preview, the problem text and the state of OK. Row
 * k of BetweenFactors, column k of Groups and levelOrder_[k] belong to the same factor, so the
 * three are added and removed together. Code that writes cells blocks the tables' signals,
 * finishes the whole change and then calls refresh() itself, so that no half-made state is read.
 */
#include "ui/design_dialog.h"

#include "ui/language.h"

#include "statistics/design/group_pattern.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/worksheet_design.h"
#include "ui/qt_text.h"
#include "worksheet/subject_ids.h"
#include "worksheet/worksheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rmanova {
namespace {

// The design's strings are UTF-8, which is also what toStdString() yields when the cells are read
// back, so a name survives the round trip.
QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The caller hands the item to a table with setItem(), which then owns it.
QTableWidgetItem *textItem(const QString &text, bool editable = true) {
    auto *item = new QTableWidgetItem(text);
    if (!editable) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

// A cell that was never filled has no item at all; it reads as empty text, the same as a cell
// holding blanks.
QString cellText(const QTableWidget *table, int row, int column) {
    const QTableWidgetItem *item = table->item(row, column);
    return item == nullptr ? QString() : item->text().trimmed();
}

// A factor's levels as typed: separated by commas; a single number n names 1, ..., n.
std::vector<std::string> levelsOf(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[,、，]"));
    std::vector<std::string> levels;
    const QStringList parts = text.split(separators);
    bool number = false;
    // Only a text without separators can be a count: "3" gives the levels 1, 2, 3, while "3," has
    // two parts and gives "3" and an empty name.
    const int count = parts.size() == 1 ? parts.front().trimmed().toInt(&number) : 0;
    if (number && count >= 1 && count <= design::kMaxLevels) {
        for (int l = 1; l <= count; ++l) {
            levels.push_back(std::to_string(l));
        }
        return levels;
    }
    // Empty parts are kept as levels with empty names, so an empty text gives one such level, and
    // a number outside 1 to kMaxLevels becomes the name of a single level.
    for (const QString &part : parts) {
        levels.push_back(part.trimmed().toStdString());
    }
    return levels;
}

QString joinedLevels(const std::vector<std::string> &levels) {
    QStringList parts;
    for (const std::string &level : levels) {
        parts.append(fromUtf8(level));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The order matters here: the controls are made, then laid out, then connected, and the current
// design is filled in last, through the same methods the buttons use.
DesignDialog::DesignDialog(const Worksheet &sheet, const SubjectIds &ids,
                           const std::optional<design::Design> &current, QWidget *parent)
    : QDialog(parent), subjects_(sheet.subjectCount()), conditions_(sheet.conditionCount()) {
    setWindowTitle(tr("計画"));
    for (std::int32_t j = 1; j <= conditions_; ++j) {
        // Cells() takes the column first: condition j's label is in column j of row 1. The held
        // form is kept beside the shown one because the check in refresh() needs the label as the
        // worksheet has it.
        heldLabels_.emplace_back(sheet.Cells(j, 1));
        labels_.append(fromUtf8(conditionNameOf(heldLabels_.back(), j)));
    }

    WithinFactors = new QTableWidget(0, 2, this);
    WithinFactors->setHorizontalHeaderLabels({tr("要因"), tr("水準 (カンマ区切り)")});
    WithinFactors->horizontalHeader()->setStretchLastSection(true);
    AddWithinButton = new QPushButton(tr("要因を追加"), this);
    RemoveWithinButton = new QPushButton(tr("要因を削除"), this);
    Product = new QLabel(this);
    Preview = new QTableWidget(this);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);

    BetweenFactors = new QTableWidget(0, 2, this);
    BetweenFactors->setHorizontalHeaderLabels({tr("要因"), tr("測定")});
    BetweenFactors->horizontalHeader()->setStretchLastSection(true);
    BetweenFactors->setToolTip(tr("測定: 操作したのではなく測定した要因 (性別など)"));
    AddBetweenButton = new QPushButton(tr("要因を追加"), this);
    RemoveBetweenButton = new QPushButton(tr("要因を削除"), this);
    // The rows are fixed, one for each subject; columns come and go with the between factors.
    Groups = new QTableWidget(subjects_, 0, this);
    QStringList subjectNames;
    for (std::int32_t i = 1; i <= subjects_; ++i) {
        // Column 0 holds the subjects' captions below the label row, so subject 1 is at Cells(0,
        // 2), while its id is at index 0 of `ids`.
        const QString caption = fromShiftJis(sheet.Cells(0, i + 1));
        const std::string_view id = ids[static_cast<std::size_t>(i - 1)];
        subjectNames.append(
            id.empty()
                ? caption
                : tr("%1 (%2)").arg(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                                    caption));
    }
    Groups->setVerticalHeaderLabels(subjectNames);
    Groups->setToolTip(tr("各被験者の群。表計算ソフトの列を Ctrl+V で貼り付けられます"));
    auto *paste = new QAction(Groups);
    paste->setShortcut(QKeySequence::Paste);
    // The shortcut works while the focus is in Groups or a child of it; Ctrl+V in the Pattern
    // field still pastes into that field.
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this,
            [this] { pasteGroups(QApplication::clipboard()->text()); });
    Groups->addAction(paste);
    Pattern = new QLineEdit(this);
    Pattern->setPlaceholderText(tr("例: 1-8: A, 9-16: B"));
    ApplyPatternButton = new QPushButton(tr("選んだ要因の列に当てはめる"), this);

    Problem = new QLabel(this);
    Problem->setWordWrap(true);
    // Plain text keeps a character such as < in a message from being read as markup.
    Problem->setTextFormat(Qt::PlainText);
    Problem->setStyleSheet(QStringLiteral("color: #b00020"));
    NoDesignButton = new QPushButton(tr("計画なし"), this);
    NoDesignButton->setToolTip(tr("要因をすべて取り除き、計画なしで分析します"));
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with ResetRole triggers neither accepted nor rejected, so the dialog stays open and
    // the emptied design can still be cancelled.
    Buttons->addButton(NoDesignButton, QDialogButtonBox::ResetRole);

    auto *withinButtons = new QHBoxLayout;
    withinButtons->addWidget(AddWithinButton);
    withinButtons->addWidget(RemoveWithinButton);
    withinButtons->addStretch();
    auto *withinBox = new QGroupBox(tr("被験者内要因"), this);
    auto *within = new QVBoxLayout(withinBox);
    within->addWidget(WithinFactors);
    within->addLayout(withinButtons);
    within->addWidget(Product);
    within->addWidget(Preview, 1);

    auto *betweenButtons = new QHBoxLayout;
    betweenButtons->addWidget(AddBetweenButton);
    betweenButtons->addWidget(RemoveBetweenButton);
    betweenButtons->addStretch();
    auto *patternRow = new QHBoxLayout;
    patternRow->addWidget(new QLabel(tr("型:"), this));
    patternRow->addWidget(Pattern, 1);
    patternRow->addWidget(ApplyPatternButton);
    auto *betweenBox = new QGroupBox(tr("被験者間要因"), this);
    auto *between = new QVBoxLayout(betweenBox);
    between->addWidget(BetweenFactors);
    between->addLayout(betweenButtons);
    between->addWidget(Groups, 1);
    between->addLayout(patternRow);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(withinBox, 1);
    boxes->addWidget(betweenBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addWidget(Problem);
    layout->addWidget(Buttons);
    resize(860, 560);

    // The lambda drops the bool that clicked() carries, so the default arguments apply and the new
    // row is blank.
    connect(AddWithinButton, &QPushButton::clicked, this, [this] { addWithinFactor(); });
    connect(RemoveWithinButton, &QPushButton::clicked, this,
            [this] { removeCurrentRow(WithinFactors); });
    connect(AddBetweenButton, &QPushButton::clicked, this, [this] { addBetweenFactor(); });
    connect(RemoveBetweenButton, &QPushButton::clicked, this,
            [this] { removeCurrentRow(BetweenFactors); });
    connect(ApplyPatternButton, &QPushButton::clicked, this, [this] {
        const int factor = BetweenFactors->currentRow();
        // With no row chosen the pattern goes to the first factor. With no factor at all, column 0
        // does not exist and applyPattern() reports that.
        applyPattern(factor < 0 ? 0 : factor, Pattern->text());
    });
    // The factor chosen in either table is the other's too: a row of BetweenFactors, a column
    // of Groups.
    connect(BetweenFactors, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The comparison with the current column ends the exchange between this handler and the
        // next one: once both tables agree, neither moves the other. The subject chosen in Groups
        // is kept, or the first is taken when none is.
        if (row >= 0 && row < Groups->columnCount() && Groups->currentColumn() != row) {
            Groups->setCurrentCell(std::max(Groups->currentRow(), 0), row);
        }
    });
    connect(Groups, &QTableWidget::currentCellChanged, this, [this](int, int column) {
        // Column -1 means that Groups has no current cell, as after its last column is gone;
        // BetweenFactors is then left alone.
        if (column >= 0 && BetweenFactors->currentRow() != column) {
            BetweenFactors->setCurrentCell(column, 0);
        }
    });
    connect(NoDesignButton, &QPushButton::clicked, this, [this] {
        // Removing rows and columns does not emit itemChanged, so refresh() has to be called at
        // the end, after levelOrder_ is cleared to match the empty tables.
        WithinFactors->setRowCount(0);
        BetweenFactors->setRowCount(0);
        Groups->setColumnCount(0);
        levelOrder_.clear();
        refresh();
    });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QTableWidget *table : {WithinFactors, BetweenFactors, Groups}) {
        // Reached by edits in the cells and by the 測定 check box. An edit makes an earlier
        // pattern's message out of date, so it is dropped before the check.
        connect(table, &QTableWidget::itemChanged, this, [this] {
            patternProblem_.clear();
            refresh();
        });
    }

    if (current) {
        const QSignalBlocker blockWithin(WithinFactors);
        for (const design::WithinFactor &f : current->within) {
            addWithinFactor(fromUtf8(f.name), joinedLevels(f.levels));
        }
        for (const design::BetweenFactor &f : current->between) {
            addBetweenFactor(fromUtf8(f.name), f.observed);
            const int column = Groups->columnCount() - 1;
            // Must follow addBetweenFactor(), which has just appended an empty order for this
            // factor. Without the stored order, a factor with levels B, A whose first subject is
            // in A would come back as A, B.
            levelOrder_.back() = f.levels;
            const QSignalBlocker blockGroups(Groups);
            // A design may cover another number of subjects than the sheet: surplus entries are
            // ignored, and subjects without an entry keep an empty cell.
            for (std::size_t i = 0; i < f.levelOf.size() && std::cmp_less(i, subjects_); ++i) {
                const std::int32_t level = f.levelOf[i];
                // kNoLevel or an index outside the levels leaves the cell empty, which
                // betweenFactors() reads as kNoLevel again.
                if (level >= 0 && static_cast<std::size_t>(level) < f.levels.size()) {
                    Groups->setItem(static_cast<int>(i), column,
                                    textItem(fromUtf8(f.levels[static_cast<std::size_t>(level)])));
                }
            }
        }
    }
    // Needed with or without a current design: it fills the product and preview for the first
    // time, and the group cells above were written with signals blocked.
    refresh();
}

void DesignDialog::addWithinFactor(const QString &name, const QString &levels) {
    const int row = WithinFactors->rowCount();
    {
        // Blocked so that the two cells do not each start a refresh(), the first with the levels
        // still missing. The blocker silences the widget's own signals, not its model's, so the
        // view still follows.
        const QSignalBlocker block(WithinFactors);
        WithinFactors->insertRow(row);
        WithinFactors->setItem(row, 0, textItem(name));
        WithinFactors->setItem(row, 1, textItem(levels));
    }
    WithinFactors->setCurrentCell(row, 0);
    refresh();
}

void DesignDialog::addBetweenFactor(const QString &name, bool observed) {
    const int row = BetweenFactors->rowCount();
    {
        // Were signals on, the first setItem() would run refresh() and betweenFactors() would read
        // levelOrder_[row] before that entry exists.
        const QSignalBlocker block(BetweenFactors);
        const QSignalBlocker blockGroups(Groups);
        BetweenFactors->insertRow(row);
        BetweenFactors->setItem(row, 0, textItem(name));
        auto *measured = new QTableWidgetItem;
        // Without ItemIsEditable the cell offers its check box but no text to type.
        measured->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        measured->setCheckState(observed ? Qt::Checked : Qt::Unchecked);
        BetweenFactors->setItem(row, 1, measured);
        Groups->insertColumn(row);
        levelOrder_.insert(levelOrder_.begin() + row, std::vector<std::string>());
    }
    // Done after the blockers are gone, so that the handler of BetweenFactors moves Groups to the
    // new column as well.
    BetweenFactors->setCurrentCell(row, 0);
    refresh();
}

void DesignDialog::removeCurrentRow(QTableWidget *table) {
    // With no current row the last one goes; an empty table gives -1 and nothing happens.
    const int row = table->currentRow() >= 0 ? table->currentRow() : table->rowCount() - 1;
    if (row < 0) {
        return;
    }
    {
        // Removing a row can move the current cell; the handlers that link the two tables must not
        // run while the row is gone and its column is still there.
        const QSignalBlocker block(table);
        table->removeRow(row);
        if (table == BetweenFactors) {
            const QSignalBlocker blockGroups(Groups);
            Groups->removeColumn(row);
            levelOrder_.erase(levelOrder_.begin() + row);
        }
    }
    refresh();
}

void DesignDialog::applyPattern(int factor, const QString &pattern) {
    if (factor < 0 || factor >= Groups->columnCount()) {
        patternProblem_ = tr("型を当てはめる被験者間要因がありません");
        refresh();
        return;
    }
    std::vector<std::string> labels;
    try {
        // The whole pattern is parsed before any cell is written, so a failure leaves the groups
        // as they were.
        labels = design::parseGroupPattern(pattern.toStdString(), subjects_);
    } catch (const design::GroupPatternError &e) {
        patternProblem_ = failureText(e);
        refresh();
        return;
    }
    {
        const QSignalBlocker block(Groups);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // An empty label marks a subject the pattern does not name, whose group stays. With 20
            // subjects, "1-8: A, 9-16: B" writes rows 0 to 7 and 8 to 15 and leaves rows 16 to 19.
            if (!labels[i].empty()) {
                Groups->setItem(static_cast<int>(i), factor, textItem(fromUtf8(labels[i])));
            }
        }
    }
    patternProblem_.clear();
    refresh();
}

void DesignDialog::pasteGroups(const QString &text) {
    // The column comes from the current row of BetweenFactors, which the linked tables keep equal
    // to the current column of Groups.
    const int column = BetweenFactors->currentRow();
    if (column < 0) {
        return;
    }
    // "\r\n" stands first in the expression so that a Windows line end counts once and not as two
    // with an empty line between.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast(); // the line end after the last cell
    }
    const int top = std::max(Groups->currentRow(), 0);
    {
        const QSignalBlocker block(Groups);
        // Lines beyond the last subject are dropped. With row 4 current, "A\r\nB\r\n" fills rows 4
        // and 5. Unlike in applyPattern(), an empty line within the text clears its subject's
        // group.
        for (int r = 0; r < lines.size() && top + r < Groups->rowCount(); ++r) {
            const QString cell = lines[r].section(QLatin1Char('\t'), 0, 0).trimmed();
            Groups->setItem(top + r, column, textItem(cell));
        }
    }
    patternProblem_.clear();
    refresh();
}

std::vector<design::WithinFactor> DesignDialog::withinFactors() const {
    std::vector<design::WithinFactor> factors;
    for (int row = 0; row < WithinFactors->rowCount(); ++row) {
        const QString name = cellText(WithinFactors, row, 0);
        const QString levels = cellText(WithinFactors, row, 1);
        // A row with just a name is kept: its empty levels text counts as one level without a
        // name.
        if (name.isEmpty() && levels.isEmpty()) {
            continue; // a row added and not yet filled
        }
        factors.push_back({name.toStdString(), levelsOf(levels)});
    }
    return factors;
}

// Unlike withinFactors(), this keeps blank rows, because the position in the result has to stay
// that of the column in Groups. With the earlier order B, A and the cells A, C, empty, B, the
// levels become B, A, C and levelOf becomes 1, 2, kNoLevel, 0.
std::vector<design::BetweenFactor> DesignDialog::betweenFactors() const {
    std::vector<design::BetweenFactor> factors;
    for (int row = 0; row < BetweenFactors->rowCount(); ++row) {
        design::BetweenFactor f;
        f.name = cellText(BetweenFactors, row, 0).toStdString();
        const QTableWidgetItem *measured = BetweenFactors->item(row, 1);
        f.observed = measured != nullptr && measured->checkState() == Qt::Checked;
        // The levels keep the order they had; new ones follow in the order they first appear.
        std::vector<std::string> labels(static_cast<std::size_t>(subjects_));
        for (int i = 0; i < subjects_; ++i) {
            labels[static_cast<std::size_t>(i)] = cellText(Groups, i, row).toStdString();
        }
        const std::vector<std::string> &before = levelOrder_[static_cast<std::size_t>(row)];
        for (const std::string &level : before) {
            // A level that no subject has any more is left out of the result but stays in
            // levelOrder_, so it regains its place when it is typed again.
            if (std::find(labels.begin(), labels.end(), level) != labels.end()) {
                f.levels.push_back(level);
            }
        }
        f.levelOf.reserve(labels.size());
        for (const std::string &label : labels) {
            if (label.empty()) {
                f.levelOf.push_back(kNoLevel);
                continue;
            }
            auto at = std::find(f.levels.begin(), f.levels.end(), label);
            if (at == f.levels.end()) {
                f.levels.push_back(label);
                // push_back() may move the elements and invalidate `at`, so it is set anew to the
                // last one.
                at = f.levels.end() - 1;
            }
            f.levelOf.push_back(static_cast<std::int32_t>(at - f.levels.begin()));
        }
        factors.push_back(std::move(f));
    }
    return factors;
}

std::optional<design::Design> DesignDialog::design() const {
    design::Design d{withinFactors(), betweenFactors()};
    // A blank row of BetweenFactors is still a factor here, so it gives a design to be checked and
    // not "none".
    if (d.within.empty() && d.between.empty()) {
        return std::nullopt;
    }
    return d;
}

QString DesignDialog::problem() const { return Problem->text(); }

void DesignDialog::refresh() {
    // Calls that arrive while refresh() is itself writing the controls return at once, which
    // prevents recursion.
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    const std::optional<design::Design> d = design();
    const std::vector<design::WithinFactor> within =
        d ? d->within : std::vector<design::WithinFactor>();

    // The product against the conditions.
    std::int64_t product = within.empty() ? 0 : 1;
    QStringList factors;
    for (const design::WithinFactor &f : within) {
        product *= static_cast<std::int64_t>(f.levels.size());
        factors.append(QString::number(f.levels.size()));
    }
    if (within.empty()) {
        Product->setText(
            tr("被験者内要因なし: 条件 %1 個をそのまま 1 つの要因とします").arg(conditions_));
    } else {
        const QString shown =
            within.size() == 1
                ? factors.front()
                : tr("%1 = %2").arg(factors.join(QStringLiteral(" × "))).arg(product);
        Product->setText(tr("水準の積 %1 (条件 %2 個)%3")
                             .arg(shown)
                             .arg(conditions_)
                             .arg(product == conditions_ ? tr(" ✓") : tr(" — 合いません")));
    }

    // Each condition's cell, as far as the product fits.
    Preview->clear();
    Preview->setRowCount(conditions_);
    // Column 0 is the condition's label; within factor f is in column 1 + f, here and in the cells
    // below.
    Preview->setColumnCount(1 + static_cast<int>(within.size()));
    QStringList headers{tr("条件")};
    for (const design::WithinFactor &f : within) {
        headers.append(fromUtf8(f.name));
    }
    Preview->setHorizontalHeaderLabels(headers);
    // conditionLevels() is asked only when the product matches, for then each condition has a cell
    // of its own; otherwise the factors' columns stay empty.
    const bool fits = product == conditions_ && !within.empty();
    const design::Design withinOnly{within, {}};
    for (int j = 0; j < conditions_; ++j) {
        Preview->setItem(j, 0, textItem(labels_[j], false));
        if (!fits) {
            continue;
        }
        // Both j and the levels count from 0. For 2 × 3 levels, the fifth condition is j = 4 and
        // has the levels 1 and 1, the second of each factor.
        const std::vector<std::int32_t> levels = design::conditionLevels(withinOnly, j);
        for (std::size_t f = 0; f < within.size(); ++f) {
            Preview->setItem(
                j, 1 + static_cast<int>(f),
                textItem(fromUtf8(within[f].levels[static_cast<std::size_t>(levels[f])]), false));
        }
    }

    // The groups' columns are named by their factors.
    QStringList names;
    for (int row = 0; row < BetweenFactors->rowCount(); ++row) {
        names.append(cellText(BetweenFactors, row, 0));
    }
    Groups->setHorizontalHeaderLabels(names);

    QString misfit;
    // Without a design there is nothing to check: misfit stays empty and OK is enabled, so that
    // "no design" can be accepted.
    if (d) {
        if (const std::optional<Message> reason =
                designMisfit(explicitDesign(*d, heldLabels_), subjects_, conditions_)) {
            misfit = QString::fromStdString(reason->in(windowLanguage()));
        }
    }
    // A pattern's message hides the misfit, but OK goes by the misfit alone, since a pattern that
    // could not be read changed no cell.
    Problem->setText(patternProblem_.isEmpty() ? misfit : patternProblem_);
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(misfit.isEmpty());
    refreshing_ = false;
}

} // namespace rmanova
