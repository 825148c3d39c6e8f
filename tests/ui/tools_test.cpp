// The window's tools around its buttons, driven as a user drives them: the grid's context
// menu and shortcuts, copy and block paste, undo and redo, a dropped file, data files through
// their dialog, and the analysis window following the worksheet.
#include "analysis/calculate.h"
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"
#include "text/shift_jis.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/qq_plot.h"
#include "ui/qt_text.h"
#include "ui/sentences_view.h"
#include "ui/string_grid.h"
#include "ui/summary_table_model.h"
#include "ui/summary_table_view.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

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

// A preview table's texts: the header across the top, then each row.
QList<QStringList> tableTexts(const QTableWidget *table) {
    QList<QStringList> rows{{}};
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        rows[0].append(header != nullptr ? header->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList &row = rows.emplace_back();
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            row.append(item != nullptr ? item->text() : QString());
        }
    }
    return rows;
}

// "a,b/c,d" for {{a, b}, {c, d}}.
QString joined(const QList<QStringList> &rows) {
    QStringList lines;
    for (const QStringList &row : rows) {
        lines.append(row.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('/'));
}

// Chooses the item of `box` whose text is `text`, as a user would; false when there is none.
bool choose(QComboBox *box, const QString &text) {
    const int at = box->findText(text);
    if (at >= 0) {
        box->setCurrentIndex(at);
    }
    return at >= 0;
}

double exactValue(const QTableView *table, int row, int column) {
    return table->model()->index(row, column).data(SummaryTableModel::ExactRole).toDouble();
}

// The marks a plot draws as points (means, subjects' values, residuals).
qsizetype pointMarks(const CaptionedChart &plot) {
    qsizetype marks = 0;
    for (const PlotFigure::Layer &layer : plot.figure().layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points) {
            marks += static_cast<qsizetype>(layer.points.size());
        }
    }
    return marks;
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

    // Opens the analysis window and waits for its first result.
    AnalysisWindow *openAnalysis() {
        key(Qt::Key_F5);
        // The window is shown without activation; the offscreen platform activates every new
        // window regardless, so the main window is made active again as on a desktop.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()) || !waitForAnalysis()) {
            return nullptr;
        }
        return form->analysisWindow();
    }

    // Waits until the analysis window shows the result for the worksheet as it is.
    bool waitForAnalysis() {
        return QTest::qWaitFor([this] {
            const AnalysisWindow *window = form->analysisWindow();
            return window != nullptr && !window->computing();
        }, 60'000); // a bound for a busy machine, not a measure
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The remembered import choices go to a folder of the test's own, never the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() {
        rememberImportChoices(DataFileOptions{}); // each test starts from the first proposal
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
                                     "ファイルから取り込み…", "分析の詳細…"}));
        QCOMPARE(keys, (QStringList{"Ctrl+Z", "Ctrl+Y; Ctrl+Shift+Z", "Ctrl+C", "Ctrl+Shift+C",
                                    "Ctrl+V", "Ctrl+I", "F5"}));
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
        QTest::newRow("tabs and LF inside")
            << "7\t8\n"
            << false << 1 << 2 << start.mid(0, 1) + QList<QStringList>{{"7", "8"}};
        QTest::newRow("CR LF, grows down")
            << "5\t6\r\n7\t8\r\n"
            << false << 1 << 2 << QList<QStringList>{{"A", "B"}, {"5", "6"}, {"7", "8"}};
        QTest::newRow("grows right and down")
            << "x\ty\tz\nu" << false << 2 << 2
            << QList<QStringList>{{"A", "B", " ", " "}, {"1", "x", "y", "z"}, {" ", "u", " ", " "}};
        QTest::newRow("quoted cells") << "\"a\"\"b\"\t\"two\nlines\"" << false << 1 << 1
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

    void dataFilesComeInThroughTheMenuItem_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QStringList>("columns"); // subject (condition, value): the items chosen
        QTest::addColumn<QList<QStringList>>("before");   // the preview before they are chosen
        QTest::addColumn<QList<QStringList>>("expected"); // labels, then each subject's values
        QTest::newRow("wide, numbered subjects")
            << QByteArray("code,前,後\r\n101,10,12\r\n102,11,15\r\n") << false
            << QStringList{"1 列目: code"}
            << QList<QStringList>{{"code", "前", "後"}, {"101", "10", "12"}, {"102", "11", "15"}}
            << QList<QStringList>{{"前", "後"}, {"10", "12"}, {"11", "15"}};
        QTest::newRow("long, columns by name")
            << QByteArray("note,who,when,score\nx,a,pre,1\nx,a,post,2\nx,b,pre,3\nx,b,post,4\n")
            << true << QStringList{"2 列目: who", "3 列目: when", "4 列目: score"}
            << QList<QStringList>{{"x", "pre", "1"}, {"x", "post", "2"}}
            << QList<QStringList>{{"pre", "post"}, {"1", "2"}, {"3", "4"}};
    }

    void dataFilesComeInThroughTheMenuItem() {
        QFETCH(QByteArray, file);
        QFETCH(bool, isLong);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, before);
        QFETCH(QList<QStringList>, expected);
        fill({{"A", "B"}, {"1", "2"}});
        select(2, 2);
        const Snapshot start = snapshot(sheet());
        dialogs.answer = writeFile(isLong ? "long.csv" : "wide.csv", file);
        QList<QStringList> shownBefore;
        QList<QStringList> shownAfter;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            shownBefore = tableTexts(dialog.Result).mid(1, 3);
            if (isLong) {
                dialog.Layout->setCurrentIndex(1);
            }
            for (int i = 0; i < columns.size(); ++i) {
                QComboBox *box = QList<QComboBox *>{dialog.SubjectColumn, dialog.ConditionColumn,
                                                    dialog.ValueColumn}[i];
                if (!choose(box, columns[i])) {
                    return false;
                }
            }
            shownAfter = tableTexts(dialog.Result).mid(1); // the worksheet it makes, at once
            return dialog.Message->text().isEmpty();
        };
        form->ImportAction->trigger();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(dialogs.importDialogs, 1);
        QCOMPARE(body(sheet()), expected);
        QCOMPARE(shownAfter, expected);
        if (!isLong) {
            QCOMPARE(shownBefore, before); // the id column was data until it was chosen
        }
        QCOMPARE(sheet().Selection().Left, 2); // the current cell stays, as after a load
        QCOMPARE(sheet().Selection().Top, 2);
        checkCurrentCellShown();

        // One step, taken back and done again. The import ran the event loop while the data
        // file's dialog, never shown here, went: the window is made active again as it would
        // be once a shown dialog closes.
        QCOMPARE(form->undoStack().count(), 1);
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す 取り込み"));
        const Snapshot imported = snapshot(sheet());
        QVERIFY(test_support::showActive(*form));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()), start);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(snapshot(sheet()).cells, imported.cells);
    }

    void aDataFileThatCannotBeImportedChangesNothing_data() {
        QTest::addColumn<QByteArray>("file"); // none: the file is not there
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("reason"); // in the error box, after the file's name
        QTest::newRow("a value that is no number") << QByteArray("A,B\n1,2\n3,x\n") << false << true
                                                   << "3 行目 2 列目: \"x\" は数値ではありません";
        QTest::newRow("trials refused") << QByteArray("s,c,v\na,x,1\na,x,2\n") << true << true
                                        << "3 行目 3 列目: 被験者 \"a\"、条件 \"x\" の値が 2 "
                                           "行目にもあります";
        QTest::newRow("no such file") << QByteArray() << false << true << "";
        QTest::newRow("the dialog dismissed") << QByteArray("A,B\n1,2\n") << false << false << "";
    }

    void aDataFileThatCannotBeImportedChangesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(bool, isLong);
        QFETCH(bool, confirmed);
        QFETCH(QString, reason);
        fill({{"A", "B"}, {"1", "2"}});
        form->pasteText(QStringLiteral("5")); // a step to keep
        const Snapshot start = snapshot(sheet());
        const QString path =
            file.isNull() ? dir.filePath("missing.csv") : writeFile("bad.csv", file);
        dialogs.answer = path;
        QString shown;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            dialog.Layout->setCurrentIndex(isLong ? 1 : 0);
            shown = dialog.Message->text();
            return confirmed;
        };
        form->ImportAction->trigger();
        QCOMPARE(snapshot(sheet()), start);
        QCOMPARE(form->undoStack().count(), 1);
        QCOMPARE(dialogs.importDialogs, file.isNull() ? 0 : 1); // no dialog for a missing file
        if (!confirmed) {
            QVERIFY(dialogs.errors.isEmpty());
            return;
        }
        QCOMPARE(dialogs.errors.size(), 1);
        const QString named = QStringLiteral("ファイル \"%1\" を").arg(path);
        QVERIFY2(dialogs.errors[0].startsWith(named), qPrintable(dialogs.errors[0]));
        QVERIFY2(dialogs.errors[0].contains(reason), qPrintable(dialogs.errors[0]));
        // The first rows already showed why.
        QVERIFY2(shown.contains(reason), qPrintable(shown));
    }

    void aDroppedOrNamedDataFileOpensTheDialog() {
        dialogs.importAnswer = [](ImportDialog &) { return true; };
        drop(writeFile("dropped.csv", "X,Y\n1,2\n"));
        QCOMPARE(dialogs.importDialogs, 1);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"X", "Y"}, {"1", "2"}}));
        QCOMPARE(form->undoStack().count(), 1);

        // As `rmanova data.tsv` opens the window with it.
        form->openFile(writeFile("named.tsv", "P\tQ\tR\n3\t4\t5\n"));
        QCOMPARE(dialogs.importDialogs, 2);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"P", "Q", "R"}, {"3", "4", "5"}}));
        QCOMPARE(form->undoStack().count(), 2);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void aSpreadsheetsSheetIsChosen() {
        // The same data as a worksheet file, and in the .ods's second sheet in long layout.
        dialogs.answer = QStringLiteral(RMANOVA_DATA_FIXTURES "/typical.txt");
        form->LoadButtonClick();
        const QList<QStringList> expected = body(sheet());
        QCOMPARE(expected.size(), 7);
        fill({{"A"}, {"1"}});

        QStringList sheets;
        QStringList columns;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            for (int i = 0; i < dialog.Sheet->count(); ++i) {
                sheets.append(dialog.Sheet->itemText(i));
            }
            choose(dialog.Sheet, QStringLiteral("long"));
            dialog.Layout->setCurrentIndex(1);
            columns = tableTexts(dialog.FileRows).front();
            return true;
        };
        form->openFile(QStringLiteral(RMANOVA_DATA_FIXTURES "/typical.ods"));
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(sheets, (QStringList{"wide", "long"}));
        QCOMPARE(columns, (QStringList{"A 被験者", "B 条件", "C 値"})); // a sheet's letters
        QCOMPARE(body(sheet()), expected);
    }

    void theNextImportProposesTheLastChoices() {
        dialogs.answer = writeFile("first.csv", "who,when,score\na,pre,1\na,pre,3\n");
        dialogs.importAnswer = [](ImportDialog &dialog) {
            dialog.Layout->setCurrentIndex(1);
            dialog.Trials->setCurrentIndex(1); // 平均する
            return true;
        };
        form->ImportAction->trigger();
        QCOMPARE(body(sheet()), (QList<QStringList>{{"pre"}, {"2"}}));

        // In a new window (the choices are the user's settings), a file with the same columns
        // in another order: they are found by name.
        form = std::make_unique<TForm1>(dialogs);
        dialogs.answer = writeFile("second.csv", "score,when,who\n5,pre,b\n7,post,b\n9,post,b\n");
        QStringList proposed;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            for (const QComboBox *box :
                 {dialog.Layout, dialog.SubjectColumn, dialog.ConditionColumn, dialog.ValueColumn,
                  dialog.Trials}) {
                proposed.append(box->currentText());
            }
            return true;
        };
        form->ImportAction->trigger();
        QCOMPARE(proposed.mid(1),
                 (QStringList{"3 列目: who", "2 列目: when", "1 列目: score", "平均する"}));
        QVERIFY(proposed[0].startsWith(QStringLiteral("ロング形式")));
        QCOMPARE(body(sheet()), (QList<QStringList>{{"pre", "post"}, {"5", "8"}}));
    }

    void thePreviewFollowsTheDelimiterAndTheEncoding() {
        const QByteArray shiftJis =
            QByteArray::fromStdString(utf8ToShiftJis("前;後\r\n1,5;2\r\n").bytes);
        dialogs.answer = writeFile("semicolons.csv", shiftJis);
        QStringList seen;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            const auto look = [&] {
                seen.append(QStringLiteral("%1 | %2 | %3 | %4")
                                .arg(dialog.Delimiter->itemText(0), dialog.Encoding->itemText(0))
                                .arg(joined(tableTexts(dialog.Result)))
                                .arg(dialog.Message->text().isEmpty() ? "" : "message"));
            };
            look();
            dialog.Delimiter->setCurrentIndex(1); // ","
            look();
            dialog.Delimiter->setCurrentIndex(0);
            dialog.Encoding->setCurrentIndex(1); // UTF-8: these bytes are not
            look();
            return false;
        };
        form->ImportAction->trigger();
        QCOMPARE(seen, (QStringList{
                           "自動 (;) | 自動 (Shift-JIS) | 条件 1,条件 2/前,後/1.5,2 | ",
                           "自動 (;) | 自動 (Shift-JIS) |  | message",
                           "自動 (;) | 自動 (Shift-JIS) |  | message",
                       }));
    }

    void chosenColumnsSurviveAHeaderThatShrinks() {
        // Long columns chosen past the first, then a delimiter under which the header is one
        // field: the boxes are refilled from it, and the import still follows the last choices.
        dialogs.answer = writeFile("shrinks.csv", "score;when;who\n1;pre;a\n2;post;a\n");
        QStringList shown;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            dialog.Layout->setCurrentIndex(1);
            choose(dialog.SubjectColumn, QStringLiteral("3 列目: who"));
            choose(dialog.ConditionColumn, QStringLiteral("2 列目: when"));
            choose(dialog.ValueColumn, QStringLiteral("1 列目: score"));
            dialog.Delimiter->setCurrentIndex(1); // ","
            shown.append(dialog.ValueColumn->currentText());
            shown.append(dialog.Message->text().isEmpty() ? QString() : QStringLiteral("message"));
            dialog.Delimiter->setCurrentIndex(0);
            choose(dialog.SubjectColumn, QStringLiteral("3 列目: who"));
            choose(dialog.ConditionColumn, QStringLiteral("2 列目: when"));
            choose(dialog.ValueColumn, QStringLiteral("1 列目: score"));
            return dialog.Message->text().isEmpty();
        };
        form->ImportAction->trigger();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(shown, (QStringList{"1 列目: score;when;who", "message"}));
        QCOMPARE(body(sheet()), (QList<QStringList>{{"pre", "post"}, {"1", "2"}}));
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

        // Every table of the library's model, cell by cell: the text, the exact value and
        // the tooltip that shows it.
        const SummaryModel expected = summaryModel(*summarise(sheet(), SummaryOptions{}).summary);
        for (const Table &t : expected.tables) {
            const QString id = QString::fromStdString(t.id);
            QTableView *view = window->tableView(id);
            QVERIFY2(view, qPrintable(id));
            QCOMPARE(view->model()->rowCount(), static_cast<int>(t.rows.size()));
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                QCOMPARE(view->model()->headerData(c, Qt::Horizontal).toString(),
                         QString::fromStdString(t.columns[c].header.plain()));
            }
            for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
                for (int c = 0; c < static_cast<int>(t.columns.size()); ++c) {
                    const Cell &cell = t.rows[r].cells[c];
                    QCOMPARE(cellText(view, r, c), QString::fromStdString(cell.text));
                    const QVariant exact =
                        view->model()->index(r, c).data(SummaryTableModel::ExactRole);
                    QCOMPARE(exact.isValid(), cell.value.has_value());
                    if (cell.value) {
                        QCOMPARE(exact.toDouble(), static_cast<double>(*cell.value));
                    }
                }
            }
        }
        const Cell &p = expected.find("anova")->rows[1].cells[5];
        QCOMPARE(window->tableView("anova")->model()->index(1, 5).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("p = ") + QString::number(double(*p.value), 'g', 15));
        QCOMPARE(window->tableView("no such table"), nullptr);

        // A selection is copied by Ctrl+C as tab-separated text.
        QTableView *table = window->tableView("descriptives");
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

    void copyGivesAWordProcessorHtmlAndATextEditorText() {
        fill({{"安静時", "運動後", "回復後"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const SummaryModel expected = summaryModel(*summarise(sheet(), SummaryOptions{}).summary);

        window->CopyButton->click();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QVERIFY(copied->formats().contains(QStringLiteral("text/html")));
        QVERIFY(copied->formats().contains(QStringLiteral("text/plain")));
        QCOMPARE(copied->html(), QString::fromStdString(renderHtml(expected)));
        QCOMPARE(copied->text(), QString::fromStdString(renderText(expected)));

        window->CopySentencesButton->click();
        copied = QApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QString::fromStdString(renderSentencesText(expected)));
        QCOMPARE(copied->html(), QString::fromStdString(renderSentencesHtml(expected)));
        // The same sentences are shown, and can be selected.
        QVERIFY(window->Sentences->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(window->Sentences->toPlainText().split('\n'),
                 QString::fromStdString(renderSentencesText(expected)).trimmed().split('\n'));
    }

    void everyTableOfAFiveByFourWorksheetIsWhollyVisible() {
        fill({{"1週目", "2週目", "3週目", "4週目"},
              {"10", "12", "15", "17"},
              {"8", "11", "11", "15"},
              {"9", "9", "13", "16"},
              {"7", "10", "14", "13"},
              {"11", "13", "14", "19"}});
        AnalysisWindow *window = openAnalysis(); // at its first size
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->tables()->tables.size(), 11U);
        for (const Table &t : window->tables()->tables) {
            QTableView *view = window->tableView(QString::fromStdString(t.id));
            QVERIFY2(view, t.id.c_str());
            // as seen on its own page
            window->Tabs->setCurrentWidget(window->OtherTestsPage->isAncestorOf(view)
                                               ? window->OtherTestsPage
                                               : window->TablesPage);
            QVERIFY2(view->isVisible(), t.id.c_str());
            QVERIFY2(!view->verticalScrollBar()->isVisible(), t.id.c_str());
            QVERIFY2(!view->horizontalScrollBar()->isVisible(), t.id.c_str());
            // The height covers the header and every row.
            int rows = 0;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                rows += view->rowHeight(r);
            }
            QVERIFY2(view->viewport()->height() >= view->horizontalHeader()->height() + rows ||
                         view->height() >=
                             2 * view->frameWidth() + view->horizontalHeader()->height() + rows,
                     t.id.c_str());
            QCOMPARE(view->rowAt(view->viewport()->height() - 1),
                     view->model()->rowCount() - 1); // the last row is the last one seen
            // Every column as wide as its content, and all of them inside the view.
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                int widest = view->fontMetrics().horizontalAdvance(
                    view->model()->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < view->model()->rowCount(); ++r) {
                    widest = std::max(widest,
                                      view->fontMetrics().horizontalAdvance(cellText(view, r, c)));
                }
                QVERIFY2(view->columnWidth(c) > widest, t.id.c_str());
            }
            QVERIFY2(view->horizontalHeader()->length() <= view->viewport()->width(), t.id.c_str());
            // Rows as high as the font, no more than a little padding.
            QVERIFY(view->rowHeight(0) >= view->fontMetrics().height());
            QVERIFY(view->rowHeight(0) <= view->fontMetrics().height() + 10);
        }

        // Beyond 30 rows a table scrolls inside its view, 30 rows high: 9 conditions, 36 pairs.
        window->Tabs->setCurrentWidget(window->TablesPage);
        QList<QStringList> nine{{"A", "B", "C", "D", "E", "F", "G", "H", "I"}};
        for (int subject = 0; subject < 3; ++subject) {
            QStringList row;
            for (int j = 0; j < 9; ++j) {
                row.append(QString::number((subject + 1) * (j + 2) % 7 + j));
            }
            nine.append(row);
        }
        fill(nine);
        QTRY_COMPARE(window->tables()->find("pairwise")->rows.size(), 36U);
        QTableView *pairs = window->tableView("pairwise");
        QTRY_VERIFY(pairs->verticalScrollBar()->isVisible());
        QCOMPARE(pairs->rowAt(pairs->viewport()->height() - 1),
                 SummaryTableView::kMaxRowsShown - 1);
    }

    void aLongTableIsAsWideAsItsWidestCellsWherever() {
        // A thousand rows; the widest cells, by their glyphs rather than their length, far
        // down: each column as wide as Qt's own measure of every cell, and no wider.
        Table table;
        table.columns = {{RichText::plainText("条件"), ColumnKind::Label, ""},
                         {RichText::markup("*M*"), ColumnKind::Statistic, ""}};
        for (int r = 0; r < 1000; ++r) {
            Row row;
            std::string label = "llllllll" + std::to_string(10'000 + r); // long, but narrow
            std::string number = std::to_string(r % 10) + ".25";
            if (r == 911) {
                label = "MMMMMMMMMM";
            } else if (r == 640) {
                number = "-12345.678";
            }
            row.cells = {Cell{std::nullopt, std::nullopt, label, ""},
                         Cell{1.0L, std::nullopt, number, ""}};
            table.rows.push_back(row);
        }
        // QTableView's own measure of a column, over up to a thousand rows.
        struct MeasuredView : SummaryTableView {
            using QTableView::sizeHintForColumn;
        } view;
        SummaryTableModel model(table);
        view.setModel(&model);
        view.fitToContents();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int c = 0; c < model.columnCount(); ++c) {
            const int measured =
                std::max(view.sizeHintForColumn(c), view.horizontalHeader()->sectionSizeHint(c));
            QVERIFY2(view.columnWidth(c) >= measured && view.columnWidth(c) <= measured + 1,
                     qPrintable(QStringLiteral("column %1: %2, measured %3")
                                    .arg(c)
                                    .arg(view.columnWidth(c))
                                    .arg(measured)));
        }
        QCOMPARE(view.height(), 2 * view.frameWidth() +
                                    view.horizontalHeader()->sizeHint().height() +
                                    SummaryTableView::kMaxRowsShown * view.rowHeight(0));
        QCOMPARE(view.width(), 2 * view.frameWidth() +
                                   view.verticalScrollBar()->sizeHint().width() +
                                   view.columnWidth(0) + view.columnWidth(1));
    }

    void aBlankLabelIsTheConditionsNumberInThePlotAsInTheTables() {
        fill({{"A", "  ", ""}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QCOMPARE(window->Plot->figure().x.categories, (QStringList{"A", "2", "3"}));
        QCOMPARE(cellText(window->tableView("pairwise"), 2, 0), QStringLiteral("2 - 3"));
    }

    void thePlotSaysWhatItShows() {
        fill({{"A", "B", "C"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const PlotFigure &figure = window->Plot->figure();
        QCOMPARE((QStringList{figure.x.title, figure.y.title}), (QStringList{"条件", "平均"}));
        QVERIFY(window->Plot->caption().contains(QStringLiteral("各平均の 95% 信頼区間")));
        window->WithinSubjectCi->setChecked(true);
        QVERIFY(window->Plot->caption().contains(QStringLiteral("Cousineau")));
        QVERIFY(window->Plot->caption().contains(QStringLiteral("Morey")));

        // Each subject's values as points beside the three means.
        QCOMPARE(pointMarks(*window->Plot), 3);
        window->SubjectPoints->setChecked(true);
        QCOMPARE(pointMarks(*window->Plot), 3 + 9);
        QVERIFY(window->Plot->caption().contains(QStringLiteral("各被験者の値")));
    }

    void theRankTestsTrendsAndResidualsHaveTheirOwnPlaces() {
        fill({{"A", "B", "C"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}, {"4", "6", "7"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // The analyses beside the analysis of variance on their own page, the rest on the first.
        const QStringList others{"friedman", "friedman_pairwise", "wilcoxon_pairwise",
                                 "multivariate", "contrasts"};
        for (const Table &t : window->tables()->tables) {
            const QString id = QString::fromStdString(t.id);
            QTableView *view = window->tableView(id);
            QVERIFY2(view, qPrintable(id));
            QScrollArea *page = others.contains(id) ? window->OtherTestsPage : window->TablesPage;
            QVERIFY2(page->isAncestorOf(view), qPrintable(id));
        }
        for (const QString &id : others) {
            QVERIFY2(window->tables()->find(id.toStdString()), qPrintable(id));
        }

        // The Q-Q plot: a point per residual, titled axes, a caption.
        const PlotFigure &figure = window->ResidualsPlot->figure();
        QCOMPARE((QStringList{figure.x.title, figure.y.title}),
                 (QStringList{"標準正規分布の分位点", "残差"}));
        QCOMPARE(pointMarks(*window->ResidualsPlot), 12);
        QVERIFY(!window->ResidualsPlot->caption().isEmpty());
        dialogs.answer = dir.filePath("qq.png");
        window->SaveResidualsPlotButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(QImage(dir.filePath("qq.png")).width(), printWidth());

        // One level for every interval: the library's numbers at 90 %, and every header and
        // caption saying so.
        window->CiLevel->setValue(90);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->ciLevel, 0.9L);
        SummaryOptions options;
        options.ciLevel = 0.9L;
        const SummaryModel expected = summaryModel(*summarise(sheet(), options).summary);
        QCOMPARE(QString::fromStdString(render(*window->tables(), OutputFormat::Json)),
                 QString::fromStdString(render(expected, OutputFormat::Json)));
        for (const char *id : {"descriptives", "pairwise", "effect_sizes"}) {
            QTableView *view = window->tableView(id);
            QStringList headers;
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                headers.append(view->model()->headerData(c, Qt::Horizontal).toString());
            }
            QVERIFY2(headers.join('|').contains(QStringLiteral("90% 信頼区間")), id);
            QVERIFY2(!headers.join('|').contains(QStringLiteral("95%")), id);
        }
        QVERIFY(window->Plot->caption().contains(QStringLiteral("各平均の 90% 信頼区間")));
    }

    void analysisAndPlotAreSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");   // the file type chosen in the dialog
        QTest::addColumn<int>("format");       // an OutputFormat, or -1 for a picture
        QTest::addColumn<QByteArray>("start"); // the file's first bytes
        const auto format = [](OutputFormat f) { return static_cast<int>(f); };
        QTest::newRow("text") << "analysis.txt"
                              << "" << format(OutputFormat::Text)
                              << QByteArray("反復測定分散分析\n");
        QTest::newRow("JSON by name") << "analysis.json"
                                      << "" << format(OutputFormat::Json) << QByteArray("{");
        QTest::newRow("HTML by name")
            << "analysis.HTM"
            << "" << format(OutputFormat::Html) << QByteArray("<!DOCTYPE html>");
        QTest::newRow("Markdown by name")
            << "analysis.md"
            << "" << format(OutputFormat::Markdown) << QByteArray("# ");
        QTest::newRow("LaTeX by type")
            << "analysis"
            << "LaTeX (*.tex)" << format(OutputFormat::Latex) << QByteArray("% ");
        QTest::newRow("CSV by type")
            << "analysis.data"
            << "CSV (*.csv)" << format(OutputFormat::Csv) << QByteArray("anova,");
        QTest::newRow("the name wins")
            << "analysis.json"
            << "CSV (*.csv)" << format(OutputFormat::Json) << QByteArray("{");
        QTest::newRow("PNG") << "plot.png"
                             << "" << -1 << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "plot.SVG"
                             << "" << -1 << QByteArray("<?xml");
    }

    void analysisAndPlotAreSaved() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(int, format);
        QFETCH(QByteArray, start);
        const bool plot = format < 0;
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const QString path = dir.filePath(name);
        dialogs.answer = path;
        dialogs.filter = filter.isEmpty() ? std::nullopt : std::optional(filter);
        (plot ? window->SavePlotButton : window->SaveButton)->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(start));
        if (!plot) {
            QCOMPARE(bytes.toStdString(),
                     render(*window->tables(), static_cast<OutputFormat>(format)));
        } else if (name.endsWith(QStringLiteral(".png"))) {
            // The picture is the plot with its caption under it, for print.
            QCOMPARE(QImage::fromData(bytes).width(), printWidth());
            QVERIFY(!window->Plot->caption().isEmpty());
        } else {
            QVERIFY(QString::fromUtf8(bytes).contains(window->Plot->caption().left(8)));
        }

        // A folder that does not exist: the error box names the file, nothing is written.
        dialogs.answer = dir.filePath("missing/" + name);
        (plot ? window->SavePlotButton : window->SaveButton)->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains("missing/" + name));
    }

    void aLargeWorksheetIsComputedOnRequestAndNeverShownStale() {
        // 1 condition x 500,001 subjects: 2 x 500,003 cells, past the automatic limit.
        constexpr int kSubjects = 500'001;
        static_assert(2LL * (kSubjects + 2) > AnalysisWindow::kAutomaticCells);
        form->model().rebuild([](Worksheet &s) {
            s.Initialise();
            s.setRowCount(kSubjects + 2);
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
        QVERIFY(!window->computing());
        QTest::qWait(3 * AnalysisWindow::kSettleMs);
        QVERIFY(!window->summary()); // and not by itself later either
        QVERIFY(!window->computing());

        window->UpdateButton->click();
        QVERIFY(window->computing());
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->subjects, kSubjects);
    }

    void analysisWindowFollowsEdits() {
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}});
        AnalysisWindow *window = openAnalysis();
        QCOMPARE(exactValue(window->tableView("descriptives"), 1, 3), 3.5);
        // Two conditions have no test of sphericity: its reason stands in its place.
        QCOMPARE(window->tableView("sphericity"), nullptr);
        QStringList labels;
        for (const QLabel *label : window->TablesPage->findChildren<QLabel *>()) {
            if (label->isVisibleTo(window)) {
                labels.append(label->text());
            }
        }
        QVERIFY(labels.contains(QStringLiteral("未定義: 条件が 2 つでは球面性は常に成り立つ")));

        typeAndStore(2, 2, QStringLiteral("4"));
        QTRY_COMPARE(exactValue(window->tableView("descriptives"), 1, 3), 4.5);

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
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::LeaveOutSubject));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->excludedSubjects, 1);
        QVERIFY(window->Status->text().contains(QStringLiteral("除外した被験者 1 人")));
    }

    void theChoiceForBlankCellsDecidesWhatIsAnalysed() {
        using Choice = BlankCells;
        // Five subjects, two of them with a blank cell.
        fill({{"A", "B", "C"},
              {"1", "2", "4"},
              {"3", "", "4"},
              {"2", "2", "5"},
              {"4", "6", "7"},
              {"", "3", "6"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QCOMPARE(window->EmptyCells->count(), 3);
        QCOMPARE(window->EmptyCells->currentText(), QStringLiteral("空欄はエラー"));
        QVERIFY(!window->summary());
        QVERIFY2(window->message().contains(QStringLiteral("Cells[1,2]")),
                 qPrintable(window->message()));

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::LeaveOutSubject));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->excludedSubjects, 2);
        QVERIFY(!window->summary()->mixedModel);
        QCOMPARE(window->tableView("mixed_test"), nullptr);

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::Missing));
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->EmptyCells->currentText(), QStringLiteral("混合モデルで全被験者を使う"));
        QVERIFY(window->summary() && window->summary()->mixedModel);
        SummaryOptions options;
        options.blanks = BlankCells::Missing;
        const SummaryModel expected = summaryModel(*summarise(sheet(), options).summary);
        QCOMPARE(window->tables()->tables.size(), expected.tables.size());
        for (const char *id : {"mixed_model", "mixed_test", "mixed_means", "mixed_pairwise"}) {
            const Table &t = *expected.find(id);
            QTableView *view = window->tableView(QString::fromUtf8(id));
            QVERIFY2(view, id);
            QCOMPARE(view->model()->rowCount(), static_cast<int>(t.rows.size()));
            for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
                for (int c = 0; c < static_cast<int>(t.columns.size()); ++c) {
                    QCOMPARE(cellText(view, r, c), QString::fromStdString(t.rows[r].cells[c].text));
                }
            }
        }
        QVERIFY2(
            window->Status->text().contains(QStringLiteral("混合モデル: 被験者 5 人の値 13 個")),
            qPrintable(window->Status->text()));
        // Its longer lines wrap rather than widen the window, once its layout is redone.
        const int width = window->width();
        QTest::qWait(2 * AnalysisWindow::kSettleMs);
        QCOMPARE(window->width(), width);

        // The plot: the model's means and intervals, and a caption that says so.
        QVERIFY(window->Plot->caption().contains(QStringLiteral("混合モデル")));
        QVERIFY(!window->WithinSubjectCi->isEnabled());
        const std::vector<QPointF> &means = window->Plot->figure().layers.back().points;
        const MixedModel &model = *window->summary()->mixedModel;
        QCOMPARE(means.size(), 3U);
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(means[j].y(), static_cast<double>(*model.means[j].mean.value));
        }
        // Each subject's values, the blanks left out, beside the three means.
        window->SubjectPoints->setChecked(true);
        QCOMPARE(pointMarks(*window->Plot), 3 + 13);
        // The Q-Q plot: the residuals of the three subjects without a blank cell, whose
        // analysis of variance it stands beside.
        QCOMPARE(pointMarks(*window->ResidualsPlot), 9);

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::Fail));
        QVERIFY(waitForAnalysis());
        QVERIFY(!window->summary());
        QVERIFY(window->message().contains(QStringLiteral("Cells[1,2]")));
    }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
