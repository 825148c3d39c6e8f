// The window's tools around its buttons, driven as a user drives them: the grid's context
// menu and shortcuts, copy and block paste, undo and redo, a dropped file, and the analysis
// window following the worksheet.
#include "analysis/calculate.h"
#include "statistics/statistics.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "shown_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <memory>
#include <optional>

using namespace rmanova;

namespace {

class FakeDialogs final : public Dialogs {
public:
    QStringList messages;
    QStringList errors;
    std::optional<QString> answer;

    bool execute(FileDialog &dialog, QWidget *) override {
        if (!answer) {
            return false;
        }
        dialog.fileName = *answer;
        return true;
    }
    void showMessage(const QString &, const QString &text) override { messages.append(text); }
    void showError(const QString &, const QString &text) override { errors.append(text); }
};

// Everything a change can touch: every cell (captions included), the counts, the current cell.
struct Snapshot {
    QList<QStringList> cells;
    int currentCol = 0;
    int currentRow = 0;
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

Snapshot snapshot(const Worksheet &sheet) {
    Snapshot s;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < sheet.ColCount(); ++c) {
            row.append(fromShiftJis(sheet.Cells(c, r)));
        }
        s.cells.append(row);
    }
    s.currentCol = sheet.Selection().Left;
    s.currentRow = sheet.Selection().Top;
    return s;
}

// The editable area from the label row down, as texts.
QList<QStringList> body(const Worksheet &sheet) {
    QList<QStringList> rows = snapshot(sheet).cells.mid(1);
    for (QStringList &row : rows) {
        row.removeFirst();
    }
    return rows;
}

QString cellText(const QTableView *table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

double exactValue(const QTableView *table, int row, int column) {
    return table->model()->index(row, column).data(Qt::UserRole + 1).toDouble();
}

} // namespace

class ToolsTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;

    Worksheet &sheet() { return form->worksheet(); }

    // The worksheet as a table of UTF-8 texts: labels first, then one row per subject.
    void fill(const QList<QStringList> &rows) {
        WorksheetModel &model = form->model();
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(static_cast<int>(rows[0].size()) + 1);
            s.setRowCount(static_cast<int>(rows.size()) + 1);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
        form->undoStack().clear();
    }

    void select(int col, int row) {
        form->StringGrid1->commitOpenEditor();
        form->StringGrid1->setCurrentIndex(form->model().index(row - 1, col - 1));
        form->StringGrid1->setFocus();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = form->StringGrid1->openEditor();
        QTest::keyClick(target != nullptr ? target : form->StringGrid1, static_cast<Qt::Key>(key),
                        modifiers);
    }

    void typeAndStore(int col, int row, const QString &text) {
        select(col, row);
        form->StringGrid1->edit(form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(form->StringGrid1->openEditor());
        QVERIFY(line);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(!form->StringGrid1->openEditor()); // the editor commits when events run
    }

    void checkCurrentCellShown() {
        const QModelIndex shown = form->StringGrid1->currentIndex();
        QCOMPARE(shown.column() + 1, sheet().Selection().Left);
        QCOMPARE(shown.row() + 1, sheet().Selection().Top);
    }

    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    void drop(const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &dropped);
    }

    AnalysisWindow *openAnalysis() {
        key(Qt::Key_F5);
        // The window is shown without activation; the offscreen platform activates every new
        // window regardless, so the main window is made active again as on a desktop.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get())) {
            return nullptr;
        }
        return form->analysisWindow();
    }

private slots:
    void initTestCase() {
        initialiseApplication(*qApp);
        QVERIFY(dir.isValid());
    }

    void init() {
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    void cleanup() { form.reset(); }

    void contextMenuHasItsItemsAndShortcuts() {
        QStringList texts;
        QStringList keys;
        for (QAction *action : form->GridMenu->actions()) {
            if (!action->isSeparator()) {
                texts.append(action->text());
                keys.append(QKeySequence::listToString(action->shortcuts()));
                QVERIFY(action->isShortcutVisibleInContextMenu());
            }
        }
        QCOMPARE(texts, (QStringList{"元に戻す", "やり直し", "コピー", "表をコピー", "貼り付け",
                                     "分析の詳細…"}));
        QCOMPARE(keys, (QStringList{"Ctrl+Z", "Ctrl+Y; Ctrl+Shift+Z", "Ctrl+C", "Ctrl+Shift+C",
                                    "Ctrl+V", "F5"}));
        QVERIFY(!form->UndoAction->isEnabled()); // nothing to undo yet

        // A right click on a cell, and Shift+F10, open it.
        select(1, 1);
        QWidget *viewport = form->StringGrid1->viewport();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                                viewport->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(viewport, &click);
        QTRY_VERIFY(form->GridMenu->isVisible());
        form->GridMenu->hide();
        key(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form->GridMenu->isVisible());
        form->GridMenu->hide();
    }

    void copyPutsTheCellOrTheWholeTableOnTheClipboard() {
        fill({{"安静時", "運動後"}, {"1", "2"}, {"3", "x\ty"}});
        select(2, 2);
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2"));
        key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("安静時\t運動後\n1\t2\n3\t\"x\ty\"\n"));
    }

    void blockPasteWritesAndGrows_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<QStringList>>("expected"); // the editable area afterwards
        const QList<QStringList> start = {{"A", "B"}, {"1", "2"}};
        QTest::newRow("tabs and LF inside") << "7\t8\n" << false << 1 << 2 << start.mid(0, 1) + QList<QStringList>{{"7", "8"}};
        QTest::newRow("CR LF, grows down")
            << "5\t6\r\n7\t8\r\n" << false << 1 << 2
            << QList<QStringList>{{"A", "B"}, {"5", "6"}, {"7", "8"}};
        QTest::newRow("grows right and down")
            << "x\ty\tz\nu" << false << 2 << 2
            << QList<QStringList>{{"A", "B", " ", " "}, {"1", "x", "y", "z"}, {" ", "u", " ", " "}};
        QTest::newRow("quoted cells")
            << "\"a\"\"b\"\t\"two\nlines\"" << false << 1 << 1
            << QList<QStringList>{{"a\"b", "two\nlines"}, {"1", "2"}};
        QTest::newRow("into an open editor")
            << "5\t6" << true << 1 << 2 << QList<QStringList>{{"A", "B"}, {"5", "6"}};
    }

    void blockPasteWritesAndGrows() {
        QFETCH(QString, clipboard);
        QFETCH(bool, editorOpen);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QList<QStringList>, expected);
        fill({{"A", "B"}, {"1", "2"}});
        select(col, row);
        if (editorOpen) {
            form->StringGrid1->edit(form->StringGrid1->currentIndex());
            QVERIFY(form->StringGrid1->openEditor());
        }
        QApplication::clipboard()->setText(clipboard);
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(body(sheet()), expected);
        QVERIFY(dialogs.errors.isEmpty());
        // Grown rows and columns carry their captions.
        for (int c = 1; c < sheet().ColCount(); ++c) {
            QCOMPARE(fromShiftJis(sheet().Cells(c, 0)), QStringLiteral("条件 %1").arg(c));
        }
        for (int r = 2; r < sheet().RowCount(); ++r) {
            QCOMPARE(fromShiftJis(sheet().Cells(0, r)), QStringLiteral("%1番目").arg(r - 1));
        }
        // One paste, one step.
        QCOMPARE(form->undoStack().count(), 1);
        checkCurrentCellShown();
    }

    void pasteOfAnUnencodableCharacterChangesNothing() {
        fill({{"A", "B"}, {"1", "2"}});
        select(1, 2);
        const Snapshot before = snapshot(sheet());
        QApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t😀\n5\t6\n"));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()), before);
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QStringLiteral("😀 (U+1F600)")),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(form->undoStack().count(), 0);
    }

    void undoAndRedoRestoreEveryKindOfChange_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("cell edit") << 0;
        QTest::newRow("paste") << 1;
        QTest::newRow("add subject") << 2;
        QTest::newRow("delete subject") << 3;
        QTest::newRow("add condition") << 4;
        QTest::newRow("delete condition") << 5;
        QTest::newRow("load") << 6;
    }

    void undoAndRedoRestoreEveryKindOfChange() {
        QFETCH(int, kind);
        fill({{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
        const QString file = writeFile("small.txt", "0\r\n1\r\nL\r\n42\r\n");
        select(2, 3);
        const Snapshot before = snapshot(sheet());
        switch (kind) {
        case 0:
            typeAndStore(2, 3, QStringLiteral("99"));
            break;
        case 1:
            QApplication::clipboard()->setText(QStringLiteral("p\tq\tr\ts\n\n\nt"));
            key(Qt::Key_V, Qt::ControlModifier);
            break;
        case 2:
            form->AddButtonClick();
            break;
        case 3:
            form->DelButtonClick();
            break;
        case 4:
            form->AddColButtonClick();
            break;
        case 5:
            form->DelColButtonClick();
            break;
        case 6:
            dialogs.answer = file;
            form->LoadButtonClick();
            break;
        }
        QVERIFY(dialogs.errors.isEmpty());
        const Snapshot after = snapshot(sheet());
        QVERIFY(after != before);
        QCOMPARE(form->undoStack().count(), 1);

        select(1, 1); // undo brings the current cell back on its own
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()), before);
        checkCurrentCellShown();
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()).cells, after.cells);
        checkCurrentCellShown();
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // the other redo: nothing left
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()), before);
        form->RedoAction->trigger(); // the menu item does the same as the key
        QCOMPARE(snapshot(sheet()).cells, after.cells);
    }

    void theHistoryItemsNameTheStepTheyTakeBackOrRedo_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("step");
        QTest::newRow("cell edit") << 0 << "セルの編集";
        QTest::newRow("paste") << 1 << "貼り付け";
        QTest::newRow("add subject") << 2 << "行の追加";
        QTest::newRow("delete subject") << 3 << "行の削除";
        QTest::newRow("add condition") << 4 << "条件の追加";
        QTest::newRow("delete condition") << 5 << "条件の削除";
        QTest::newRow("load") << 6 << "読み込み";
    }

    void theHistoryItemsNameTheStepTheyTakeBackOrRedo() {
        QFETCH(int, kind);
        QFETCH(QString, step);
        fill({{"A", "B"}, {"1", "2"}, {"3", "4"}});
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す"));
        QCOMPARE(form->RedoAction->text(), QStringLiteral("やり直し"));
        select(1, 2);
        switch (kind) {
        case 0:
            typeAndStore(1, 2, QStringLiteral("9"));
            break;
        case 1:
            form->pasteText(QStringLiteral("5\t6"));
            break;
        case 2:
            form->AddButtonClick();
            break;
        case 3:
            form->DelButtonClick();
            break;
        case 4:
            form->AddColButtonClick();
            break;
        case 5:
            form->DelColButtonClick();
            break;
        case 6:
            form->loadFile(writeFile("step.txt", "0\r\n1\r\nL\r\n42\r\n"));
            break;
        }
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す ") + step);
        QVERIFY(form->UndoAction->isEnabled());
        QVERIFY(!form->RedoAction->isEnabled());
        form->UndoAction->trigger();
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す"));
        QCOMPARE(form->RedoAction->text(), QStringLiteral("やり直し ") + step);
        QVERIFY(!form->UndoAction->isEnabled());
        QVERIFY(form->RedoAction->isEnabled());
    }

    void theUndoItemStoresAnOpenEditorsTextFirst() {
        // The item runs as a command: the typed text becomes a step of its own, and that step
        // is the one taken back, not the one before it.
        fill({{"A", "B"}, {"1", "2"}});
        select(1, 2);
        form->pasteText(QStringLiteral("7"));
        QCOMPARE(form->undoStack().count(), 1);
        select(2, 2);
        form->StringGrid1->edit(form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(form->StringGrid1->openEditor());
        QVERIFY(line);
        line->setText(QStringLiteral("typed"));
        form->UndoAction->trigger();
        QCOMPARE(body(sheet()), (QList<QStringList>{{"A", "B"}, {"7", "2"}}));
        QCOMPARE(form->undoStack().count(), 2);
        QCOMPARE(form->undoStack().index(), 1);
        QCOMPARE(form->RedoAction->text(), QStringLiteral("やり直し セルの編集"));
    }

    void loadingOverAMillionCellsClearsTheHistory() {
        // 1 condition x 500,000 subjects: 2 x 500,002 cells, just over a million.
        QByteArray big = "0\r\n500000\r\nL\r\n";
        for (int i = 0; i < 500'000; ++i) {
            big += "1\r\n";
        }
        const QString bigFile = writeFile("big.txt", big);
        const QString smallFile = writeFile("small.txt", "0\r\n1\r\nS\r\n2\r\n");
        dialogs.answer = bigFile;
        form->LoadButtonClick();
        QCOMPARE(sheet().RowCount(), 500'002);
        QCOMPARE(form->undoStack().count(), 1); // the small start-up worksheet is kept
        dialogs.answer = smallFile;
        form->LoadButtonClick();
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(sheet().RowCount(), 3);
        QCOMPARE(form->undoStack().count(), 0);
        QVERIFY(!form->UndoAction->isEnabled());
    }

    void savingCalculatingAndPrintingAreNoSteps() {
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}});
        dialogs.answer = dir.filePath("saved.txt");
        form->SaveButtonClick();
        dialogs.answer = dir.filePath("report.txt");
        form->CalcButtonClick();
        QCOMPARE(form->undoStack().count(), 0);
    }

    void aDroppedFileLoadsLikeTheLoadButton() {
        const QString path = writeFile("dropped.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        drop(path);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"X", "Y"}, {"1", "2"}}));
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(form->undoStack().count(), 1);

        const Snapshot before = snapshot(sheet());
        drop(dir.filePath("missing.txt"));
        QCOMPARE(snapshot(sheet()), before);
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QStringLiteral("missing.txt")),
                 qPrintable(dialogs.errors[0]));
    }

    void analysisWindowShowsTheLibrarysNumbers() {
        fill({{"安静時", "運動後", "回復後"},
              {"1", "2", "4"},
              {"3", "5", "4"},
              {"2", "2", "5"},
              {"4", "6", "7"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->message(), QString());

        SummaryReading expected = summarise(sheet(), SummaryOptions{});
        QVERIFY(expected.summary);
        const Summary &s = *expected.summary;
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(cellText(window->DescriptiveTable, j, 1), fromShiftJis(s.descriptives[j].label));
            QCOMPARE(exactValue(window->DescriptiveTable, j, 3),
                     static_cast<double>(*s.descriptives[j].mean.value));
        }
        QVERIFY(s.anova.p.defined());
        QCOMPARE(cellText(window->AnovaTable, 1, 5),
                 QString::fromStdString(formatP(*s.anova.p.value)));
        QCOMPARE(exactValue(window->AnovaTable, 1, 5), static_cast<double>(*s.anova.p.value));
        QCOMPARE(window->AnovaTable->model()->index(1, 5).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("p = ") + QString::number(double(*s.anova.p.value), 'g', 12));
        QVERIFY(s.greenhouseGeisser);
        QCOMPARE(exactValue(window->CorrectionTable, 0, 1),
                 static_cast<double>(s.greenhouseGeisser->epsilon));
        QCOMPARE(exactValue(window->EffectTable, 0, 1),
                 static_cast<double>(*s.partialEtaSquared.value));
        QCOMPARE(window->PairwiseTable->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(exactValue(window->PairwiseTable, row, 5),
                     static_cast<double>(*s.pairwise[row].pHolm.value));
        }

        // The tables are copied whole as text, and a selection by Ctrl+C.
        window->CopyButton->click();
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("運動後")));
        QTableView *table = window->DescriptiveTable;
        table->selectionModel()->select(
            QItemSelection(table->model()->index(0, 1), table->model()->index(1, 2)),
            QItemSelectionModel::Select);
        // The user's click makes the analysis window active; while the main window is, its
        // own Ctrl+C takes the key.
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("安静時\t4\n運動後\t4\n"));
    }

    void analysisAndPlotAreSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plot");
        QTest::addColumn<QByteArray>("start"); // the file's first bytes
        QTest::newRow("text") << "analysis.txt" << false << QByteArray();
        QTest::newRow("JSON") << "analysis.json" << false << QByteArray("{");
        QTest::newRow("PNG") << "plot.png" << true << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "plot.SVG" << true << QByteArray("<?xml");
    }

    void analysisAndPlotAreSaved() {
        QFETCH(QString, name);
        QFETCH(bool, plot);
        QFETCH(QByteArray, start);
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const QString path = dir.filePath(name);
        dialogs.answer = path;
        (plot ? window->SavePlotButton : window->SaveButton)->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (!plot) {
            const Summary &s = *window->summary();
            QCOMPARE(bytes.toStdString(), name.endsWith(".json") ? summaryJson(s) : summaryText(s));
        }
        QVERIFY(bytes.startsWith(start));

        // A folder that does not exist: the error box names the file, nothing is written.
        dialogs.answer = dir.filePath("missing/" + name);
        (plot ? window->SavePlotButton : window->SaveButton)->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains("missing/" + name));
    }

    void aLargeWorksheetIsComputedOnRequestAndNeverShownStale() {
        // 1 condition x 50,001 subjects: 2 x 50,003 cells, past the automatic limit.
        form->model().rebuild([](Worksheet &s) {
            s.Initialise();
            s.setRowCount(50'003);
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(1, r, std::to_string(r % 7));
            }
        });
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->summary()); // computed on opening
        QVERIFY(window->UpdateButton->isVisible());

        typeAndStore(1, 2, QStringLiteral("100"));
        QVERIFY(!window->summary()); // at once, not after a delay
        QVERIFY(!window->message().isEmpty());
        QTest::qWait(3 * AnalysisWindow::kSettleMs);
        QVERIFY(!window->summary()); // and not by itself later either

        window->UpdateButton->click();
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->subjects, 50'001);
    }

    void analysisWindowFollowsEdits() {
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}});
        AnalysisWindow *window = openAnalysis();
        QCOMPARE(exactValue(window->DescriptiveTable, 1, 3), 3.5);

        typeAndStore(2, 2, QStringLiteral("4"));
        QTRY_COMPARE(exactValue(window->DescriptiveTable, 1, 3), 4.5);

        // Not a number: the calculate command's message, and no numbers.
        typeAndStore(1, 3, QStringLiteral("abc"));
        QTRY_VERIFY(!window->message().isEmpty());
        QVERIFY(!window->summary());
        form->CalcButtonClick();
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(window->message(), dialogs.messages[0]);

        // Back to numbers, then one subject left out by the listwise option.
        key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(window->message(), QString());
        form->AddButtonClick();
        QTRY_VERIFY(!window->message().isEmpty()); // a blank subject is not a number
        window->ExcludeIncomplete->setChecked(true);
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->excludedSubjects, 1);
        QVERIFY(window->Status->text().contains(QStringLiteral("1 人を除外")));
    }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
