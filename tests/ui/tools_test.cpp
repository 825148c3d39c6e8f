// The window's tools around its buttons, driven as a user drives them: the grid's context
// menu and shortcuts, copy and block paste, undo and redo, a dropped file, data files through
// their dialog, and the analysis window following the worksheet.
#include "analysis/calculate.h"
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/number_format.h"
#include "statistics/tables/summary_model.h"
#include "text/shift_jis.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/plot_figure.h"
#include "ui/qq_plot.h"
#include "ui/qt_text.h"
#include "ui/sentences_view.h"
#include "ui/string_grid.h"
#include "ui/summary_table_model.h"
#include "ui/summary_table_view.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/subject_ids.h"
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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

// Everything a change can touch: every cell (captions included), the counts, the current cell.
struct Snapshot {
    // Indexed by row, then column, the other way round from Worksheet::Cells(column, row). Row 0
    // and column 0 are the captions.
    QList<QStringList> cells;
    int currentCol = 0;
    int currentRow = 0;
    // Compares the cells and the current cell together. The language derives != from this
    // operator, which the undo test uses to see that a change did something.
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

// Copies the texts out, converted from Shift-JIS, so that a snapshot stays as it was while the
// worksheet changes under it. Two snapshots can be compared across an edit, an undo or a load.
Snapshot snapshot(const Worksheet &sheet) {
    Snapshot s;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < sheet.ColCount(); ++c) {
            row.append(fromShiftJis(sheet.Cells(c, r)));
        }
        s.cells.append(row);
    }
    // The current cell is taken from the worksheet's own selection, not from the grid.
    // checkCurrentCellShown compares the two separately.
    s.currentCol = sheet.Selection().Left;
    s.currentRow = sheet.Selection().Top;
    return s;
}

// The editable area from the label row down, as texts.
QList<QStringList> body(const Worksheet &sheet) {
    // Drops the caption row, and the loop then drops the caption column, so rows[0] holds the
    // labels and rows[1] the first subject. A worksheet of 3 columns by 3 rows gives 2 lists of 2
    // texts.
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
    // Starts with one empty list, the header's, which the first loop fills through rows[0].
    QList<QStringList> rows{{}};
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        // A table widget returns null where no item was set. An empty text in its place keeps each
        // column at its own index.
        rows[0].append(header != nullptr ? header->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        // The reference stays good because nothing more is appended to rows until this row is
        // complete.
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
    // findText gives -1 when no item has this text. Callers return the false from a missing item
    // as the dialog's answer, or see the wrong column in what is imported.
    const int at = box->findText(text);
    if (at >= 0) {
        box->setCurrentIndex(at);
    }
    return at >= 0;
}

// Reads the unrounded number behind the shown text. A cell without a number gives 0, because an
// invalid QVariant converts to that, so the tests ask only for cells known to hold one.
double exactValue(const QTableView *table, int row, int column) {
    return table->model()->index(row, column).data(SummaryTableModel::ExactRole).toDouble();
}

// The marks a plot draws as points (means, subjects' values, residuals).
qsizetype pointMarks(const CaptionedChart &plot) {
    // Sums over the layers of the Points kind and passes over the others, so a plot with three
    // means and nine subjects' values counts 12 whichever layers they are in.
    qsizetype marks = 0;
    for (const PlotFigure::Layer &layer : plot.figure().layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points) {
            marks += static_cast<qsizetype>(layer.points.size());
        }
    }
    return marks;
}

} // namespace

// Each test gets a fresh main window whose dialogs are answered by FakeDialogs. A test usually
// fills the worksheet, selects a cell, sends keys or triggers an action, and then compares
// snapshots, the undo stack's count and the collected error texts. Helpers take worksheet
// coordinates, column before row and captions included; the grid's model counts from zero without
// the captions.
class ToolsTest : public QObject {
    Q_OBJECT

private:
    // The form works with this very object: tests set answers and read errors here after the form
    // is made. It is declared before the form so that it is destroyed after it.
    FakeDialogs dialogs;
    // Made in init and dropped in cleanup. One test also replaces it midway to see what a new
    // window remembers.
    std::unique_ptr<TForm1> form;
    // One folder for the whole run, removed with the test object. Files written by one test are
    // still there in the next, so a name meant to be missing must not be written by any of them.
    QTemporaryDir dir;

    // Asked of the form at each call rather than kept, since the form is replaced between tests.
    Worksheet &sheet() { return form->worksheet(); }

    // The worksheet as a table of UTF-8 texts: labels first, then one row per subject.
    void fill(const QList<QStringList> &rows) {
        // First sizes the worksheet and writes its captions in one rebuild, then sets the texts
        // cell by cell through the model. {{"A", "B"}, {"1", "2"}} makes 3 columns and 3 rows: a
        // caption column and row, the labels in row 1 and one subject in row 2. The list must not
        // be empty, since its first row gives the width.
        WorksheetModel &model = form->model();
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(static_cast<int>(rows[0].size()) + 1);
            s.setRowCount(static_cast<int>(rows.size()) + 1);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            // Starts at 2 because row 1 holds the labels; the caption written in row 2 is that of
            // the first subject.
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                // The model leaves out the captions: its index (0, 0) is the worksheet's column 1,
                // row 1.
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
        // Filling must not count as something to undo. Tests compare the number of steps exactly
        // and expect to start from none.
        form->undoStack().clear();
    }

    // Takes worksheet coordinates, so select(2, 3) is the model's row 2, column 1: the second
    // subject under the second condition. An open editor is committed first, or its text would
    // still be pending when the current cell moves. The focus is set so that the keys sent next
    // act on the grid.
    void select(int col, int row) {
        form->StringGrid1->commitOpenEditor();
        form->StringGrid1->setCurrentIndex(form->model().index(row - 1, col - 1));
        form->StringGrid1->setFocus();
    }

    // Sends the key where a user's would go: to the open cell editor if there is one, otherwise to
    // the grid. This is how the paste test reaches an editor with Ctrl+V.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = form->StringGrid1->openEditor();
        QTest::keyClick(target != nullptr ? target : form->StringGrid1, static_cast<Qt::Key>(key),
                        modifiers);
    }

    // Edits a cell the way typing does, through its editor and Return, so the change passes
    // through the undo stack and the analysis window hears of it. QVERIFY is a plain return on
    // failure, which is why the helper returns nothing; the test that called it goes on.
    void typeAndStore(int col, int row, const QString &text) {
        select(col, row);
        form->StringGrid1->edit(form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(form->StringGrid1->openEditor());
        QVERIFY(line);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(!form->StringGrid1->openEditor()); // the editor commits when events run
    }

    // The grid and the worksheet each keep a current cell, and both must name the same one after a
    // change. The grid counts from zero without captions, hence the 1 added to each.
    void checkCurrentCellShown() {
        const QModelIndex shown = form->StringGrid1->currentIndex();
        QCOMPARE(shown.column() + 1, sheet().Selection().Left);
        QCOMPARE(shown.row() + 1, sheet().Selection().Top);
    }

    // Returns the full path, or an empty string when the file could not be written whole. A file
    // of the same name is replaced. The QFile closes as it goes out of scope, before the
    // application opens the path.
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    // Plays both halves of a drag, since a real drop arrives only where the drag was accepted on
    // entering. sendEvent delivers at once, so the file has been handled when this returns. The
    // events only point to the mime data, which therefore has to outlive both.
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

    // The subjects' ids the window keeps beside the worksheet.
    QStringList ids() const {
        // One entry per subject in row order, empty for a subject without an id. The list itself
        // is empty when the worksheet holds no ids, as after loading a worksheet file.
        QStringList out;
        const SubjectIds &held = form->model().subjectIds();
        for (std::size_t i = 0; i < held.size(); ++i) {
            out.append(QString::fromStdString(std::string(held[i])));
        }
        return out;
    }

    // Opens the analysis window and waits for its first result.
    AnalysisWindow *openAnalysis() {
        // Opened by its shortcut, so the main window must be active when this is called. The
        // result is null when activation or the first analysis does not come in time; callers
        // check it before use.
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
        // Handles events while it waits, so that results can arrive. The condition is tried at
        // once: a call straight after a change relies on computing() being true from that change
        // on, otherwise it would return with the earlier result. Without an analysis window it
        // waits the full time and returns false.
        return QTest::qWaitFor(
            [this] {
                const AnalysisWindow *window = form->analysisWindow();
                return window != nullptr && !window->computing();
            },
            60'000); // a bound for a busy machine, not a measure
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The remembered import choices go to a folder of the test's own, never the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        // Called after the configuration folder has been redirected, so that any setting read from
        // here on comes from the test's own folder.
        initialiseApplication(*qApp);
    }

    // The order matters: the remembered import choices are cleared and the dialogs replaced before
    // a window exists that could use either. The window must then be active, because its shortcuts
    // do not react otherwise.
    void init() {
        rememberImportChoices(DataFileOptions{}); // each test starts from the first proposal
        // Drops the answers, errors and callbacks of the last test. The callbacks capture that
        // test's local variables by reference and must not be called again.
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    // The window goes before init assigns new dialogs, so no form is alive while the object it
    // works with is replaced.
    void cleanup() { form.reset(); }

    void contextMenuHasItsItemsAndShortcuts() {
        QStringList texts;
        QStringList keys;
        for (QAction *action : form->GridMenu->actions()) {
            // Separators are left out, so texts and keys stay parallel: entry i of one belongs to
            // entry i of the other. An item without a shortcut gives an empty string, as the last
            // one does.
            if (!action->isSeparator()) {
                texts.append(action->text());
                keys.append(QKeySequence::listToString(action->shortcuts()));
                QVERIFY(action->isShortcutVisibleInContextMenu());
            }
        }
        QCOMPARE(texts, (QStringList{"元に戻す", "やり直し", "コピー", "表をコピー", "貼り付け",
                                     "ファイルから取り込み…", "計画…", "分析の詳細…", "表示言語"}));
        QCOMPARE(keys, (QStringList{"Ctrl+Z", "Ctrl+Y; Ctrl+Shift+Z", "Ctrl+C", "Ctrl+Shift+C",
                                    "Ctrl+V", "Ctrl+I", "F6", "F5", ""}));
        QVERIFY(!form->UndoAction->isEnabled()); // nothing to undo yet

        // A right click on a cell, and Shift+F10, open it.
        select(1, 1);
        QWidget *viewport = form->StringGrid1->viewport();
        // Built by hand with the position both in the viewport and on the screen, and sent to the
        // viewport because that is the widget under the mouse in a scrolling view.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                                viewport->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(viewport, &click);
        QTRY_VERIFY(form->GridMenu->isVisible());
        // Hidden again, so that the next check sees the menu opened by the key and not the one
        // left from the click.
        form->GridMenu->hide();
        key(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form->GridMenu->isVisible());
        form->GridMenu->hide();
    }

    // A single cell is copied bare, without a line end. The whole table starts with its labels,
    // without the captions, and ends each row with LF; a cell that contains a tab is put in quotes
    // so that it pastes back as one cell.
    void copyPutsTheCellOrTheWholeTableOnTheClipboard() {
        fill({{"安静時", "運動後"}, {"1", "2"}, {"3", "x\ty"}});
        select(2, 2);
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2"));
        key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("安静時\t運動後\n1\t2\n3\t\"x\ty\"\n"));
    }

    // Each row gives the clipboard, whether an editor is open, the cell to paste at in worksheet
    // coordinates, and the whole editable area afterwards. The worksheet before the paste is {A,
    // B} over {1, 2}.
    void blockPasteWritesAndGrows_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("editorOpen");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<QStringList>>("expected"); // the editable area afterwards
        const QList<QStringList> start = {{"A", "B"}, {"1", "2"}};
        // The LF at the end closes the row and does not begin an empty one, so the worksheet keeps
        // its single subject.
        QTest::newRow("tabs and LF inside")
            << "7\t8\n"
            << false << 1 << 2 << start.mid(0, 1) + QList<QStringList>{{"7", "8"}};
        // CR LF is one line end. Two rows pasted at row 2 need one subject more than there is, and
        // the worksheet grows by that one.
        QTest::newRow("CR LF, grows down")
            << "5\t6\r\n7\t8\r\n"
            << false << 1 << 2 << QList<QStringList>{{"A", "B"}, {"5", "6"}, {"7", "8"}};
        // Pasted at column 2, the three cells x, y and z reach column 4 and add two conditions,
        // while u adds a subject. The new cells the paste does not cover, labels among them, hold
        // one space, not an empty text.
        QTest::newRow("grows right and down")
            << "x\ty\tz\nu" << false << 2 << 2
            << QList<QStringList>{{"A", "B", " ", " "}, {"1", "x", "y", "z"}, {" ", "u", " ", " "}};
        // Inside quotes a doubled quote stands for one and a line end belongs to the cell. Pasted
        // at row 1, the two cells replace the labels and leave the subject alone.
        QTest::newRow("quoted cells") << "\"a\"\"b\"\t\"two\nlines\"" << false << 1 << 1
                                      << QList<QStringList>{{"a\"b", "two\nlines"}, {"1", "2"}};
        // The editor gets the key here, yet the tab still splits the text over two cells instead
        // of going into the line being edited.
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
            // The captions are written out here rather than taken from conditionCaption, which
            // fill itself uses, so the test does not check that function against itself.
            QCOMPARE(fromShiftJis(sheet().Cells(c, 0)), QStringLiteral("条件 %1").arg(c));
        }
        for (int r = 2; r < sheet().RowCount(); ++r) {
            QCOMPARE(fromShiftJis(sheet().Cells(0, r)), QStringLiteral("%1番目").arg(r - 1));
        }
        // One paste, one step.
        QCOMPARE(form->undoStack().count(), 1);
        checkCurrentCellShown();
    }

    // The character that Shift-JIS cannot hold is in the second of three lines, after cells that
    // could be written and in a block that would add two subjects. Neither the earlier cells nor
    // the new rows may appear: one error names the character with its code point, and there is no
    // step to undo.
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

    // The number picks the case in the switch of the test below; the names only label the output.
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
        // Three conditions by three subjects, with the current cell set on the middle value, 5.
        // Adding, deleting and pasting thus happen inside the table and not only at its end.
        fill({{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
        // A worksheet file of one condition and one subject: the first line is the number of
        // conditions less one, the second the number of subjects, then comes each condition's
        // label followed by its values. Here that is L over 42.
        const QString file = writeFile("small.txt", "0\r\n1\r\nL\r\n42\r\n");
        select(2, 3);
        const Snapshot before = snapshot(sheet());
        switch (kind) {
        case 0:
            typeAndStore(2, 3, QStringLiteral("99"));
            break;
        case 1:
            // Pasted at column 2, row 3, four cells wide and four lines high, so it reaches column
            // 5 and row 6: two new conditions and two new subjects. The empty lines in the middle
            // are part of the block.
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
            // The fake dialog returns this path when the command asks for a file.
            dialogs.answer = file;
            form->LoadButtonClick();
            break;
        }
        QVERIFY(dialogs.errors.isEmpty());
        const Snapshot after = snapshot(sheet());
        QVERIFY(after != before);
        // However many cells a change touches, it is one step, so one Ctrl+Z takes back all of it.
        QCOMPARE(form->undoStack().count(), 1);

        select(1, 1); // undo brings the current cell back on its own
        key(Qt::Key_Z, Qt::ControlModifier);
        // Compares the current cell as well as the contents. It was moved to (1, 1) just before,
        // so a step that restored only the texts would fail here.
        QCOMPARE(snapshot(sheet()), before);
        checkCurrentCellShown();
        key(Qt::Key_Y, Qt::ControlModifier);
        // After a redo only the cells are compared. Where the current cell lands is left open, as
        // long as the grid and the worksheet agree on it.
        QCOMPARE(snapshot(sheet()).cells, after.cells);
        checkCurrentCellShown();
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // the other redo: nothing left
        // With nothing left to redo, the key before this one must have changed nothing, so this
        // single undo leads back to the start.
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

    // Each kind is the first step after fill, so the undo item names it and the redo item is bare;
    // one undo swaps the two. Pasting and loading go straight to pasteText and loadFile here,
    // since the name belongs to the step and not to the key or dialog that led to it.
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
        // The item's text is its plain name, a space and the step's name. Without a step the plain
        // name stands alone and the item is disabled, as checked before the change and again after
        // the undo.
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
        // A step to be wrongly taken back: if undo ignored the open editor, the 7 would go.
        form->pasteText(QStringLiteral("7"));
        QCOMPARE(form->undoStack().count(), 1);
        select(2, 2);
        form->StringGrid1->edit(form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(form->StringGrid1->openEditor());
        QVERIFY(line);
        line->setText(QStringLiteral("typed"));
        form->UndoAction->trigger();
        // The 7 is still there and "typed" is not: the editor's text was stored as a second step
        // and that step was undone.
        QCOMPARE(body(sheet()), (QList<QStringList>{{"A", "B"}, {"7", "2"}}));
        // The count includes undone steps that can still be redone, while the index is the number
        // now applied: two steps known, one in force.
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
        // The caption row and the label row come on top of the 500,000 subjects.
        QCOMPARE(sheet().RowCount(), 500'002);
        QCOMPARE(form->undoStack().count(), 1); // the small start-up worksheet is kept
        // This load would need the worksheet of more than a million cells kept for an undo. The
        // history is dropped instead, including the step of the first load, so the count below
        // falls from 1 to 0.
        dialogs.answer = smallFile;
        form->LoadButtonClick();
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(sheet().RowCount(), 3);
        QCOMPARE(form->undoStack().count(), 0);
        QVERIFY(!form->UndoAction->isEnabled());
    }

    // Each command has its own file name waiting in the fake dialog, so the report does not
    // overwrite the saved worksheet. Neither command alters a cell, and the history must stay
    // empty.
    void savingCalculatingAndPrintingAreNoSteps() {
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}});
        dialogs.answer = dir.filePath("saved.txt");
        form->SaveButtonClick();
        dialogs.answer = dir.filePath("report.txt");
        form->CalcButtonClick();
        QCOMPARE(form->undoStack().count(), 0);
    }

    void aDroppedFileLoadsLikeTheLoadButton() {
        // The 1 on the first line means two conditions: X holds 1 and Y holds 2 for a single
        // subject.
        const QString path = writeFile("dropped.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        drop(path);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"X", "Y"}, {"1", "2"}}));
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(form->undoStack().count(), 1);

        const Snapshot before = snapshot(sheet());
        // The drag is accepted for a path that does not exist too, as drop checks, so the failure
        // only shows when the file is read. It is reported once and the worksheet stays.
        drop(dir.filePath("missing.txt"));
        QCOMPARE(snapshot(sheet()), before);
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QStringLiteral("missing.txt")),
                 qPrintable(dialogs.errors[0]));
    }

    // The two rows cover the layouts. The columns are chosen by the text of the box items, which
    // count from 1 and carry the header's name.
    void dataFilesComeInThroughTheMenuItem_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QStringList>("columns"); // subject (condition, value): the items chosen
        QTest::addColumn<QList<QStringList>>("before");   // the preview before they are chosen
        QTest::addColumn<QList<QStringList>>("expected"); // labels, then each subject's values
        // Chosen as the subjects' ids, the first column leaves the data, and two conditions
        // remain. Before that choice its numbers were read as a third.
        QTest::newRow("wide, numbered subjects")
            << QByteArray("code,前,後\r\n101,10,12\r\n102,11,15\r\n") << false
            << QStringList{"1 列目: code"}
            << QList<QStringList>{{"code", "前", "後"}, {"101", "10", "12"}, {"102", "11", "15"}}
            << QList<QStringList>{{"前", "後"}, {"10", "12"}, {"11", "15"}};
        // The leading note column shifts the others by one, so they have to be chosen and cannot
        // be taken by position. Each value of "when" becomes a condition and each value of "who" a
        // subject: a gets 1 and 2, b gets 3 and 4.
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
        // Called in place of showing the dialog, with the dialog already filled from the file; the
        // return value stands for the button that closes it. It runs inside trigger(), while the
        // captured variables are still alive.
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            // Skips the preview's header and keeps the labels and two subjects, all that the wide
            // file has.
            shownBefore = tableTexts(dialog.Result).mid(1, 3);
            // The layout is set before the columns, because the condition and value columns belong
            // to the long one.
            if (isLong) {
                dialog.Layout->setCurrentIndex(1);
            }
            for (int i = 0; i < columns.size(); ++i) {
                // The list of choices follows the order subject, condition, value. The wide case
                // gives one entry and so touches only the subject box.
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
        // What the preview promised is what the worksheet now holds, labels and values alike.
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

    // The rows fall into three groups the test tells apart: a fault within the dialog's first rows
    // (markedRow above 0), a fault only the import meets, and no import at all because the file is
    // missing or the dialog was dismissed.
    void aDataFileThatCannotBeImportedChangesNothing_data() {
        QTest::addColumn<QByteArray>("file"); // none: the file is not there
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("reason"); // in the error box or the dialog, after the file
        QTest::addColumn<int>("markedRow");  // the file's row the dialog marks; 0: none
        QTest::addColumn<int>("markedColumn");
        // In the first rows: the dialog keeps its choices, 取り込み disabled, the cell marked.
        QTest::newRow("a value that is no number")
            << QByteArray("A,B\n1,2\n3,x\n") << false << true
            << "3 行目 2 列目: \"x\" は数値ではありません" << 3 << 2;
        QTest::newRow("trials refused")
            << QByteArray("s,c,v\na,x,1\na,x,2\n") << true << true
            << "3 行目 3 列目: 被験者 \"a\"、条件 \"x\" の値が 2 行目にもあります" << 3 << 3;
        // The marked cell is the missing one: the row has two fields, and the third column is
        // where the value should be.
        QTest::newRow("a row too short") << QByteArray("A,B,C\n1,2,3\n4,5\n") << false << true
                                         << "3 行目 3 列目: フィールドが 2 個あります" << 3 << 3;
        // Past them: found by the import, in the error box.
        QByteArray longFile("A,B\n");
        for (int r = 0; r < 150; ++r) {
            longFile += "1,2\n";
        }
        // The header is row 1 and the 150 good lines are rows 2 to 151, so the bad value is in row
        // 152.
        QTest::newRow("a value past the first rows")
            << (longFile + "3,x\n") << false << true
            << "152 行目 2 列目: \"x\" は数値ではありません" << 0 << 0;
        // A null byte array, as opposed to an empty one, tells the test not to write a file at
        // all.
        QTest::newRow("no such file") << QByteArray() << false << true << "" << 0 << 0;
        QTest::newRow("the dialog dismissed")
            << QByteArray("A,B\n1,2\n") << false << false << "" << 0 << 0;
    }

    void aDataFileThatCannotBeImportedChangesNothing() {
        QFETCH(QByteArray, file);
        QFETCH(bool, isLong);
        QFETCH(bool, confirmed);
        QFETCH(QString, reason);
        QFETCH(int, markedRow);
        QFETCH(int, markedColumn);
        fill({{"A", "B"}, {"1", "2"}});
        // With one step already there, a failed import shows in two ways: an extra step, or the
        // loss of this one.
        form->pasteText(QStringLiteral("5")); // a step to keep
        const Snapshot start = snapshot(sheet());
        const QString path =
            file.isNull() ? dir.filePath("missing.csv") : writeFile("bad.csv", file);
        dialogs.answer = path;
        QString shown;
        bool importable = false;
        QString marked; // the marked cell: its row header and column
        // Only reads what the dialog shows once the layout is set, then answers as the row says.
        // The checks wait until after trigger(), since a failing QVERIFY cannot return from a
        // callback that has to return a bool.
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            dialog.Layout->setCurrentIndex(isLong ? 1 : 0);
            shown = dialog.Message->text();
            importable = dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
            // A current item alone is not a mark: the cell must also carry a background of its
            // own.
            if (const QTableWidgetItem *cell = dialog.FileRows->currentItem();
                cell != nullptr && cell->data(Qt::BackgroundRole).isValid()) {
                // The row is taken from the vertical header, which shows the file's own row
                // number, and the column is counted from 1. This gives "3,2" for the first case.
                marked = dialog.FileRows->verticalHeaderItem(cell->row())->text() +
                         QStringLiteral(",%1").arg(cell->column() + 1);
            }
            return confirmed;
        };
        form->ImportAction->trigger();
        QCOMPARE(snapshot(sheet()), start);
        QCOMPARE(form->undoStack().count(), 1);
        QCOMPARE(dialogs.importDialogs, file.isNull() ? 0 : 1); // no dialog for a missing file
        if (markedRow > 0) {
            // The first rows show why: 取り込み waits for a choice that mends it.
            QVERIFY2(shown.contains(reason), qPrintable(shown));
            QVERIFY(!importable);
            QCOMPARE(marked, QStringLiteral("%1,%2").arg(markedRow).arg(markedColumn));
            QVERIFY(dialogs.errors.isEmpty());
            return;
        }
        if (!confirmed) {
            QVERIFY(dialogs.errors.isEmpty());
            return;
        }
        // The dialog offered the import because its first rows were in order; the fault came up
        // only when the whole file was read. For the missing file there was no dialog and
        // importable kept its false.
        QVERIFY(importable || file.isNull());
        QCOMPARE(dialogs.errors.size(), 1);
        const QString named = QStringLiteral("ファイル \"%1\" を").arg(path);
        QVERIFY2(dialogs.errors[0].startsWith(named), qPrintable(dialogs.errors[0]));
        // The reason is empty for the missing file, and each text contains an empty one, so in
        // that case only the file's name at the start is really checked.
        QVERIFY2(dialogs.errors[0].contains(reason), qPrintable(dialogs.errors[0]));
    }

    // The dialog is taken through three states by one callback, and each state is recorded as a
    // line: whether the import button is enabled, and the message.
    void theDialogKeepsItsChoicesUntilTheFirstRowsCanBeRead() {
        // Read wide, the ids repeat; read long, trials are refused; averaged, it is a worksheet:
        // 取り込み waits until then, and the choices made on the way stay.
        dialogs.answer = writeFile("trials.csv", "s,c,v\na,x,1\na,x,2\nb,x,3\nb,x,4\n");
        QStringList seen;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            QPushButton *import = dialog.Buttons->button(QDialogButtonBox::Ok);
            // The message names the file and the position before the reason, parted by ": ".
            // Taking it from the third part on leaves the reason alone, without the temporary
            // folder's path. No message gives "ready " with nothing after it.
            const auto look = [&] {
                seen.append(QStringLiteral("%1 %2").arg(
                    import->isEnabled() ? "ready" : "waits",
                    dialog.Message->text().section(QStringLiteral(": "), 2)));
            };
            look();
            import->click(); // nothing happens
            dialog.Layout->setCurrentIndex(1);
            look();
            import->click();
            dialog.Trials->setCurrentIndex(1); // 平均する
            look();
            // A click on a disabled button does nothing, so the dialog's result is still its
            // initial Rejected. Had either click closed it, this would return false and the
            // worksheet compared below would not be the imported one.
            return dialog.result() == QDialog::Rejected; // still open, not yet taken
        };
        form->ImportAction->trigger();
        QCOMPARE(seen, (QStringList{
                           "waits 被験者 \"a\" が 2 行目にもあります",
                           "waits 被験者 \"a\"、条件 \"x\" の値が 2 行目にもあります (同じ組み"
                           "合わせの値は平均する指定のときだけ読みます)",
                           "ready ",
                       }));
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        // Averaged over their two trials, a has (1 + 2) / 2 = 1.5 and b has (3 + 4) / 2 = 3.5.
        QCOMPARE(body(sheet()), (QList<QStringList>{{"x"}, {"1.5"}, {"3.5"}}));
    }

    void aLongFileIsProposedInLongLayoutWithItsColumns() {
        // R's ChickWeight as pivot_longer writes it; the last choice was wide (init).
        dialogs.answer = QStringLiteral(RMANOVA_DATA_FIXTURES "/r_long.csv");
        QStringList proposed;
        QString why;
        // The two flags start with the opposite of what is expected, so the test also fails if a
        // callback is never called.
        bool whyShown = false;
        bool shownAfterWide = true;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            for (const QComboBox *box : {dialog.Layout, dialog.SubjectColumn,
                                         dialog.ConditionColumn, dialog.ValueColumn}) {
                proposed.append(box->currentText());
            }
            why = dialog.Proposal->text();
            // The dialog itself is not on the screen, so isVisible would be false for everything
            // in it. isVisibleTo asks whether the label would show if the dialog did.
            whyShown = dialog.Proposal->isVisibleTo(&dialog);
            return dialog.Message->text().isEmpty();
        };
        form->ImportAction->trigger();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QVERIFY(proposed[0].startsWith(QStringLiteral("ロング形式")));
        // The columns are found without a hint from the user, and the callback accepts them as
        // they are.
        QCOMPARE(proposed.mid(1), (QStringList{"1 列目: Chick", "2 列目: Time", "3 列目: weight"}));
        QVERIFY(whyShown);
        QCOMPARE(why,
                 QStringLiteral("ロング形式を提案します: 先頭の 99 行で 1 列目: Chick (9 種類) "
                                "と 2 列目: Time (12 種類) の値が繰り返し、その組み合わせは重"
                                "複なく現れ、3 列目: weight は数値です。ワイド形式で読むには"
                                "「形式」を選び直してください。"));
        const QList<QStringList> read = body(sheet());
        QCOMPARE(read.size(), 46); // the labels, then 45 chicks
        QCOMPARE(read[0].first(), QStringLiteral("0"));
        // Each of the 12 times becomes a condition, and the first label read is the time 0.
        QCOMPARE(read[0].size(), 12);

        // Chosen wide again, the proposal goes; a wide file has none.
        rememberImportChoices(DataFileOptions{});
        // Goes back to the wide layout by hand and then dismisses the dialog, so the worksheet
        // from the import above stays.
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            whyShown = dialog.Proposal->isVisibleTo(&dialog);
            dialog.Layout->setCurrentIndex(0);
            shownAfterWide = dialog.Proposal->isVisibleTo(&dialog);
            return false;
        };
        form->ImportAction->trigger();
        QVERIFY(whyShown);
        QVERIFY(!shownAfterWide);
        dialogs.answer = QStringLiteral(RMANOVA_DATA_FIXTURES "/typical_wide.csv");
        // Forgets the choices again, so that the layout proposed for the wide file comes from the
        // file and not from what was chosen before.
        rememberImportChoices(DataFileOptions{});
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            proposed = {dialog.Layout->currentText()};
            whyShown = dialog.Proposal->isVisibleTo(&dialog);
            return false;
        };
        form->ImportAction->trigger();
        QVERIFY(proposed[0].startsWith(QStringLiteral("ワイド形式")));
        QVERIFY(!whyShown);
    }

    void aDroppedOrNamedDataFileOpensTheDialog() {
        // Accepts whatever the dialog proposes. For these small files that is the wide layout with
        // each column a condition.
        dialogs.importAnswer = [](ImportDialog &) { return true; };
        drop(writeFile("dropped.csv", "X,Y\n1,2\n"));
        QCOMPARE(dialogs.importDialogs, 1);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"X", "Y"}, {"1", "2"}}));
        QCOMPARE(form->undoStack().count(), 1);

        // As `rmanova data.tsv` opens the window with it.
        form->openFile(writeFile("named.tsv", "P\tQ\tR\n3\t4\t5\n"));
        // Both counts run on from the dropped file: the second dialog makes the second step.
        QCOMPARE(dialogs.importDialogs, 2);
        QCOMPARE(body(sheet()), (QList<QStringList>{{"P", "Q", "R"}, {"3", "4", "5"}}));
        QCOMPARE(form->undoStack().count(), 2);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void aSpreadsheetsSheetIsChosen() {
        // The same data as a worksheet file, and in the .ods's second sheet in long layout.
        dialogs.answer = QStringLiteral(RMANOVA_DATA_FIXTURES "/typical.txt");
        form->LoadButtonClick();
        // The reference is read through the worksheet file's own path, which does not involve the
        // import. It has the labels and six subjects.
        const QList<QStringList> expected = body(sheet());
        QCOMPARE(expected.size(), 7);
        // Overwritten, so that the comparison at the end cannot pass on what the load left behind.
        fill({{"A"}, {"1"}});

        QStringList sheets;
        QStringList columns;
        dialogs.importAnswer = [&](ImportDialog &dialog) {
            for (int i = 0; i < dialog.Sheet->count(); ++i) {
                sheets.append(dialog.Sheet->itemText(i));
            }
            // The sheet is chosen before the layout, because the columns on offer are those of the
            // chosen sheet. The file opens on its first sheet, "wide".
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
        // Two trials of one subject, which only averaging accepts: (1 + 3) / 2 = 2.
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
        // The same three names in reverse order, so proposing the columns by their old positions
        // would pick the wrong ones. Subject b has 5 under pre and (7 + 9) / 2 = 8 under post,
        // which shows that averaging was remembered too.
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
            // Records, after each choice, what the automatic items say was detected, the preview
            // as one line of text and whether a message is shown. The first item of each box names
            // the detected value even while another item is chosen.
            const auto look = [&] {
                seen.append(QStringLiteral("%1 | %2 | %3 | %4")
                                .arg(dialog.Delimiter->itemText(0), dialog.Encoding->itemText(0))
                                .arg(joined(tableTexts(dialog.Result)))
                                .arg(dialog.Message->text().isEmpty() ? "" : "message"));
            };
            look();
            // Split at the comma, the header is one field and the next line is two, so the rows do
            // not fit. The preview is emptied rather than left showing the earlier reading.
            dialog.Delimiter->setCurrentIndex(1); // ","
            look();
            // Back to the automatic delimiter first, so that the wrong encoding is the only fault
            // in the last state.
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
            // Under the comma the whole header is one field, and the third and second columns
            // chosen above no longer exist.
            dialog.Delimiter->setCurrentIndex(1); // ","
            // The value box falls back to the only column there is, whose name is the entire
            // header line.
            shown.append(dialog.ValueColumn->currentText());
            shown.append(dialog.Message->text().isEmpty() ? QString() : QStringLiteral("message"));
            dialog.Delimiter->setCurrentIndex(0);
            // The boxes were refilled when the delimiter changed, so all three columns are chosen
            // again before the import is accepted.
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

    // Compares the window with a summary computed here from the same worksheet by the library's
    // own functions. The numbers are therefore not written out: the test checks that the window
    // shows what the library gives, not that the library is right.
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
                    // A cell without a number, such as a label, must give no exact value at all. A
                    // 0 in its place would look like a result.
                    QCOMPARE(exact.isValid(), cell.value.has_value());
                    if (cell.value) {
                        // The library holds a long double and the model hands out a double, so the
                        // expected value is narrowed the same way before comparing.
                        QCOMPARE(exact.toDouble(), static_cast<double>(*cell.value));
                    }
                }
            }
        }
        const Cell &p = expected.find("anova")->rows[1].cells[5];
        // The tooltip shows the number with 15 significant digits, far more than the cell's own
        // rounded text.
        QCOMPARE(window->tableView("anova")->model()->index(1, 5).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("p = ") + QString::number(double(*p.value), 'g', 15));
        // An unknown id gives null and no fault. Other tests rely on this to see that a table is
        // absent.
        QCOMPARE(window->tableView("no such table"), nullptr);

        // A selection is copied by Ctrl+C as tab-separated text.
        QTableView *table = window->tableView("descriptives");
        // Two rows by two columns, starting at the label column: each condition's label and its
        // count of values, which is 4 for the four subjects.
        table->selectionModel()->select(
            QItemSelection(table->model()->index(0, 1), table->model()->index(1, 2)),
            QItemSelectionModel::Select);
        // The user's click makes the analysis window active; while the main window is, its
        // own Ctrl+C takes the key.
        QApplication::setActiveWindow(window);
        // The shortcut goes to whichever window is active, and activation takes effect only when
        // events are handled, so the key has to wait for it.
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
        // The clipboard owns this object and replaces it with the next copy. It is therefore
        // fetched again after the second button instead of being used on.
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QVERIFY(copied->formats().contains(QStringLiteral("text/html")));
        QVERIFY(copied->formats().contains(QStringLiteral("text/plain")));
        // Both forms are put there by one copy, and the program pasted into picks the one it can
        // use. They must equal the library's renderings exactly.
        QCOMPARE(copied->html(), QString::fromStdString(renderHtml(expected)));
        QCOMPARE(copied->text(), QString::fromStdString(renderText(expected)));

        window->CopySentencesButton->click();
        copied = QApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QString::fromStdString(renderSentencesText(expected)));
        QCOMPARE(copied->html(), QString::fromStdString(renderSentencesHtml(expected)));
        // The same sentences are shown, and can be selected.
        QVERIFY(window->Sentences->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The rendered text ends with a line end that the view does not show; trimming it makes
        // the two lists of lines the same length.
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
        // Fixes how many tables are looked at below. Without it, a table missing from the model
        // would simply not be checked.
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
            // Accepts either measure: a viewport that holds the header and the rows, or an outer
            // height that holds them together with the frame at top and bottom.
            QVERIFY2(view->viewport()->height() >= view->horizontalHeader()->height() + rows ||
                         view->height() >=
                             2 * view->frameWidth() + view->horizontalHeader()->height() + rows,
                     t.id.c_str());
            // rowAt gives -1 below the last row and a smaller number when rows are cut off, so
            // this check excludes both blank space and hidden rows.
            QCOMPARE(view->rowAt(view->viewport()->height() - 1),
                     view->model()->rowCount() - 1); // the last row is the last one seen
            // Every column as wide as its content, and all of them inside the view.
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                // Takes the widest of the header and each cell's text in the view's font. The
                // column must be strictly wider, since the cell needs some padding around its
                // text.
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

        // A long table takes its height in the page, which alone scrolls and takes the wheel:
        // 9 conditions, 36 pairs.
        window->Tabs->setCurrentWidget(window->TablesPage);
        QList<QStringList> nine{{"A", "B", "C", "D", "E", "F", "G", "H", "I"}};
        // Three subjects with made-up values that vary without a pattern shared by all: (subject +
        // 1)(j + 2) modulo 7, plus j. The first subject begins with 2, 4, 6 and has 0 + 5 = 5 at j
        // = 5.
        for (int subject = 0; subject < 3; ++subject) {
            QStringList row;
            for (int j = 0; j < 9; ++j) {
                row.append(QString::number((subject + 1) * (j + 2) % 7 + j));
            }
            nine.append(row);
        }
        fill(nine);
        // Waits on the content, because until the new result arrives the window still holds the
        // tables for four conditions. Nine conditions make 9 × 8 / 2 = 36 pairs.
        QTRY_COMPARE(window->tables()->find("pairwise")->rows.size(), 36U);
        QVERIFY(waitForAnalysis());
        QTableView *pairs = window->tableView("pairwise");
        QVERIFY(!pairs->verticalScrollBar()->isVisible());
        // Hiding the scroll bar is not enough: a range of 0 shows there is nothing the table could
        // scroll by itself.
        QCOMPARE(pairs->verticalScrollBar()->maximum(), 0);
        QCOMPARE(pairs->rowAt(pairs->viewport()->height() - 1), 35);
        QScrollBar *page = window->TablesPage->verticalScrollBar();
        QVERIFY(page->maximum() > 0);
        page->setValue(0);
        const QPointF at = pairs->viewport()->rect().center();
        // Sends one notch of the wheel downwards (-120 in Qt's units) to the given widget and
        // tells whether that widget took it. An event that is not accepted is what lets a real
        // wheel reach the parent.
        const auto wheel = [&](QWidget *over) {
            QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &event);
            return event.isAccepted();
        };
        QVERIFY(!wheel(pairs->viewport())); // left to the page around it
        // The event went to the table alone, so the page has not moved yet. It moves when it gets
        // a notch of its own below.
        QCOMPARE(page->value(), 0);
        QVERIFY(wheel(window->TablesPage->viewport()));
        QVERIFY(page->value() > 0);
    }

    // Works on a table built by hand and a view without a window around it, so the width of each
    // column can be set against the view's own measure.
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
            // The ten letters M in row 911 are fewer characters than the 13 of the other labels
            // but wider in print. Picking the longest text, or looking only at the first rows,
            // would make the column too narrow.
            if (r == 911) {
                label = "MMMMMMMMMM";
            } else if (r == 640) {
                number = "-12345.678";
            }
            // The number 1.0 beside the text does not matter here: the width follows the text that
            // is drawn.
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
        // Called before the view is shown, so the sizes have to come from the font and the
        // contents and not from a finished layout.
        view.fitToContents();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int c = 0; c < model.columnCount(); ++c) {
            const int measured =
                std::max(view.sizeHintForColumn(c), view.horizontalHeader()->sectionSizeHint(c));
            // One pixel more than measured is allowed, for rounding up. Anything less than the
            // measure would cut a text.
            QVERIFY2(view.columnWidth(c) >= measured && view.columnWidth(c) <= measured + 1,
                     qPrintable(QStringLiteral("column %1: %2, measured %3")
                                    .arg(c)
                                    .arg(view.columnWidth(c))
                                    .arg(measured)));
        }
        // Every row in sight, for the page around it to scroll.
        QCOMPARE(view.height(), 2 * view.frameWidth() +
                                    view.horizontalHeader()->sizeHint().height() +
                                    1000 * view.rowHeight(0));
        // The frame on both sides and the two columns, with nothing set aside for a vertical
        // scroll bar.
        QCOMPARE(view.width(), 2 * view.frameWidth() + view.columnWidth(0) + view.columnWidth(1));
    }

    void aBlankLabelIsTheConditionsNumberInThePlotAsInTheTables() {
        fill({{"A", "  ", ""}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // Two spaces count as blank just as an empty label does, and both conditions take their
        // own position, 2 and 3.
        QCOMPARE(window->Plot->figure().x.categories, (QStringList{"A", "2", "3"}));
        // Pairs run 1 with 2, 1 with 3, 2 with 3, so row 2 is the one made up of the two blank
        // labels.
        QCOMPARE(cellText(window->tableView("pairwise"), 2, 0), QStringLiteral("2 vs 3"));
    }

    void thePlotSaysWhatItShows() {
        fill({{"A", "B", "C"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const PlotFigure &figure = window->Plot->figure();
        QCOMPARE((QStringList{figure.x.title, figure.y.title}), (QStringList{"条件", "平均"}));
        QVERIFY(window->Plot->caption().contains(QStringLiteral("各平均の 95% 信頼区間")));
        // The caption is rewritten as soon as the box is checked. The interval is a different one
        // then, and a picture saved with the old words would misname it.
        window->WithinSubjectCi->setChecked(true);
        QVERIFY(window->Plot->caption().contains(QStringLiteral("Cousineau")));
        QVERIFY(window->Plot->caption().contains(QStringLiteral("Morey")));

        // Each subject's values as points beside the three means.
        QCOMPARE(pointMarks(*window->Plot), 3);
        window->SubjectPoints->setChecked(true);
        // Three means stay, and three subjects under three conditions add nine.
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
        // Goes through the tables that exist and checks the page of each.
        for (const Table &t : window->tables()->tables) {
            const QString id = QString::fromStdString(t.id);
            QTableView *view = window->tableView(id);
            QVERIFY2(view, qPrintable(id));
            QScrollArea *page = others.contains(id) ? window->OtherTestsPage : window->TablesPage;
            QVERIFY2(page->isAncestorOf(view), qPrintable(id));
        }
        // The loop above cannot notice a table that is missing altogether, so the five named here
        // are looked up one by one.
        for (const QString &id : others) {
            QVERIFY2(window->tables()->find(id.toStdString()), qPrintable(id));
        }

        // The Q-Q plot: a point per residual, titled axes, a caption.
        const PlotFigure &figure = window->ResidualsPlot->figure();
        QCOMPARE((QStringList{figure.x.title, figure.y.title}),
                 (QStringList{"標準正規分布の分位点", "残差"}));
        // Four subjects under three conditions leave 12 residuals.
        QCOMPARE(pointMarks(*window->ResidualsPlot), 12);
        QVERIFY(!window->ResidualsPlot->caption().isEmpty());
        dialogs.answer = dir.filePath("qq.png");
        window->SaveResidualsPlotButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        // The saved picture has the width set for print, whatever size the plot has on the screen.
        QCOMPARE(QImage(dir.filePath("qq.png")).width(), printWidth());

        // One level for every interval: the library's numbers at 90 %, and every header and
        // caption saying so.
        window->CiLevel->setValue(90);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        // Compared as a long double: where that type is wider than double, a level that had passed
        // through a plain 0.9 would not be equal.
        QCOMPARE(window->summary()->ciLevel, 0.9L);
        SummaryOptions options;
        options.ciLevel = 0.9L;
        const SummaryModel expected = summaryModel(*summarise(sheet(), options).summary);
        // Rendering both models as JSON compares all tables in one check, and a failure prints as
        // text. It covers numbers the views would show only rounded.
        QCOMPARE(QString::fromStdString(render(*window->tables(), OutputFormat::Json)),
                 QString::fromStdString(render(expected, OutputFormat::Json)));
        for (const char *id : {"descriptives", "pairwise", "effect_sizes"}) {
            QTableView *view = window->tableView(id);
            QStringList headers;
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                headers.append(view->model()->headerData(c, Qt::Horizontal).toString());
            }
            QVERIFY2(headers.join('|').contains(QStringLiteral("90% 信頼区間")), id);
            // Catches a header left at the default level while the numbers under it have changed.
            QVERIFY2(!headers.join('|').contains(QStringLiteral("95%")), id);
        }
        QVERIFY(window->Plot->caption().contains(QStringLiteral("各平均の 90% 信頼区間")));
    }

    void analysisAndPlotAreSaved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");   // the file type chosen in the dialog
        QTest::addColumn<int>("format");       // an OutputFormat, or -1 for a picture
        QTest::addColumn<QString>("saved");    // the name written: the type's
        QTest::addColumn<QByteArray>("start"); // the file's first bytes
        // The column is an int so that -1 can stand for a picture, which has no OutputFormat.
        const auto format = [](OutputFormat f) { return static_cast<int>(f); };
        // The first type, proposed, goes by the name's extension.
        QTest::newRow("text") << "analysis.txt"
                              << "" << format(OutputFormat::Text) << "analysis.txt"
                              << QByteArray("反復測定分散分析\n");
        QTest::newRow("JSON by name")
            << "analysis.json"
            << "" << format(OutputFormat::Json) << "analysis.json" << QByteArray("{");
        // The extension is recognised in capitals, and the name is written just as it was given.
        QTest::newRow("HTML by name")
            << "analysis.HTM"
            << "" << format(OutputFormat::Html) << "analysis.HTM" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("Markdown by name")
            << "analysis.md"
            << "" << format(OutputFormat::Markdown) << "analysis.md" << QByteArray("# ");
        // Another type decides, and the name follows it.
        QTest::newRow("LaTeX by type")
            << "analysis"
            << "LaTeX (*.tex)" << format(OutputFormat::Latex) << "analysis.tex" << QByteArray("% ");
        // The ending .data belongs to none of the types, so .csv is added after it. In the next
        // row .html is one of them and is replaced by .txt.
        QTest::newRow("CSV by type") << "analysis.data"
                                     << "CSV (*.csv)" << format(OutputFormat::Csv)
                                     << "analysis.data.csv" << QByteArray("anova,");
        QTest::newRow("the type wins") << "analysis.html"
                                       << "テキスト (*.txt)" << format(OutputFormat::Text)
                                       << "analysis.txt" << QByteArray("反復測定分散分析\n");
        // .htm is among the extensions of the chosen type, so it is left alone and not turned into
        // .html.
        QTest::newRow("another of the type's extensions")
            << "analysis.htm"
            << "HTML (*.html *.htm)" << format(OutputFormat::Html) << "analysis.htm"
            << QByteArray("<!DOCTYPE html>");
        QTest::newRow("PNG") << "plot.png"
                             << "" << -1 << "plot.png" << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "plot.SVG"
                             << "" << -1 << "plot.SVG" << QByteArray("<?xml");
    }

    void analysisAndPlotAreSaved() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(int, format);
        QFETCH(QString, saved);
        QFETCH(QByteArray, start);
        const bool plot = format < 0;
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        dialogs.answer = dir.filePath(name);
        // No filter leaves the dialog on its first type, where the name's extension decides the
        // format.
        dialogs.filter = filter.isEmpty() ? std::nullopt : std::optional(filter);
        QPushButton *button = plot ? window->SavePlotButton : window->SaveButton;
        button->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(start));
        if (!plot) {
            // The whole file must equal the library's rendering of the tables in the window; the
            // first bytes checked above only tell the formats apart.
            QCOMPARE(bytes.toStdString(),
                     render(*window->tables(), static_cast<OutputFormat>(format)));
            if (saved != name) {
                // The name as typed must not have been written as well. The folder is shared by
                // all rows, so no row may save under a name that another expects to be absent.
                QVERIFY(!QFile::exists(dir.filePath(name)));
            }
            // The next save proposes the name written.
            button->click();
            QCOMPARE(dialogs.fileCalls.last().proposed, dir.filePath(saved));
        } else if (name.endsWith(QStringLiteral(".png"))) {
            // The picture is the plot with its caption under it, for print.
            QCOMPARE(QImage::fromData(bytes).width(), printWidth());
            QVERIFY(!window->Plot->caption().isEmpty());
        } else {
            // An SVG keeps its caption as text, so it can be searched for. The first eight
            // characters are enough and are less likely to be split by a line break than the whole
            // caption.
            QVERIFY(QString::fromUtf8(bytes).contains(window->Plot->caption().left(8)));
        }

        // A folder that does not exist: the error box names the file, nothing is written.
        dialogs.answer = dir.filePath("missing/" + name);
        button->click();
        // The error list was empty after the first save, so this one entry comes from the folder
        // that is not there. It names the file with the type's extension, the name that would have
        // been written.
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains("missing/" + saved));
    }

    void aLargeWorksheetIsComputedOnRequestAndNeverShownStale() {
        // 1 condition x 500,001 subjects: 2 x 500,003 cells, past the automatic limit.
        constexpr int kSubjects = 500'001;
        // Stops the build if the automatic limit is raised above the 1,000,006 cells of this
        // worksheet, where the test would no longer reach the case it is for.
        static_assert(2LL * (kSubjects + 2) > AnalysisWindow::kAutomaticCells);
        // Written in a single rebuild rather than with fill, which would set half a million cells
        // one at a time through the model.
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
        // Checked directly after the edit, without waiting: the old numbers no longer belong to
        // the worksheet and must be gone already.
        QVERIFY(!window->summary()); // at once, not after a delay
        QVERIFY(!window->message().isEmpty());
        QVERIFY(!window->computing());
        // Three times the delay after which an edit is normally analysed, long enough for an
        // unwanted calculation to show itself.
        QTest::qWait(3 * AnalysisWindow::kSettleMs);
        QVERIFY(!window->summary()); // and not by itself later either
        QVERIFY(!window->computing());

        window->UpdateButton->click();
        // Must be true as soon as the button is clicked. waitForAnalysis tries its condition at
        // once and would otherwise return before the work had begun.
        QVERIFY(window->computing());
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->subjects, kSubjects);
    }

    void analysisWindowFollowsEdits() {
        fill({{"A", "B"}, {"1", "2"}, {"3", "5"}});
        AnalysisWindow *window = openAnalysis();
        // The row of B and the column of the mean: (2 + 5) / 2 = 3.5.
        QCOMPARE(exactValue(window->tableView("descriptives"), 1, 3), 3.5);
        // Two conditions have no test of sphericity: its reason stands in its place.
        QCOMPARE(window->tableView("sphericity"), nullptr);
        QStringList labels;
        // Collects only labels that would show with the window, since the page may also hold
        // hidden ones.
        for (const QLabel *label : window->TablesPage->findChildren<QLabel *>()) {
            if (label->isVisibleTo(window)) {
                labels.append(label->text());
            }
        }
        QVERIFY(labels.contains(QStringLiteral("未定義: 条件が 2 つでは球面性は常に成り立つ")));

        typeAndStore(2, 2, QStringLiteral("4"));
        // The first subject's B is now 4, so the mean is (4 + 5) / 2 = 4.5. The edit is analysed a
        // little later, hence the repeated try.
        QTRY_COMPARE(exactValue(window->tableView("descriptives"), 1, 3), 4.5);

        // Not a number: no numbers, and the cell named as the grid shows it; the calculate
        // command keeps its own message.
        typeAndStore(1, 3, QStringLiteral("abc"));
        QTRY_VERIFY(!window->message().isEmpty());
        QVERIFY(!window->summary());
        // Worksheet row 3 is the second subject, as the grid's caption says, and the condition is
        // given by number and label. The decimal sign is mentioned because a comma is a likely
        // cause.
        QCOMPARE(window->message(),
                 QStringLiteral("被験者 2番目 の 条件 1「A」 の「abc」は数値ではあ"
                                "りません (小数点は「.」)。\n数値に直すか空欄にし"
                                "てください。"));
        form->CalcButtonClick();
        QCOMPARE(dialogs.messages, QStringList{"Error ===>  Cells[1,2] = abc"});

        // Back to numbers, then one subject left out by the listwise option.
        key(Qt::Key_Z, Qt::ControlModifier);
        // Undoing the edit takes the message away without any action in the analysis window.
        QTRY_COMPARE(window->message(), QString());
        form->AddButtonClick();
        QTRY_VERIFY(!window->message().isEmpty()); // a blank subject is not a number
        // The box lists its choices in the order of the BlankCells values, so an enum value serves
        // as the index. Reordering either one breaks this.
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::LeaveOutSubject));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->excludedSubjects, 1);
        QVERIFY(window->Status->text().contains(QStringLiteral("除外した被験者 1 人")));
        // The new subject came in below the current row, which was the second subject's, and is
        // therefore the third.
        QVERIFY2(window->Status->text().endsWith(QStringLiteral("空欄のある被験者: 3番目")),
                 qPrintable(window->Status->text()));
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
        // Blank cells are looked for subject by subject: the second subject's B is named, and the
        // fifth subject's A is not mentioned yet.
        QVERIFY2(window->message().startsWith(QStringLiteral("被験者 2番目 の 条件 2「B」 が空欄")),
                 qPrintable(window->message()));

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::LeaveOutSubject));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        // Subjects 2 and 5 each have one blank cell, and both go with all their values. The mixed
        // model belongs to the third choice only, so its table must be absent.
        QCOMPARE(window->summary()->excludedSubjects, 2);
        QVERIFY(!window->summary()->mixedModel);
        QCOMPARE(window->tableView("mixed_test"), nullptr);

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::Missing));
        QVERIFY(waitForAnalysis());
        QCOMPARE(window->EmptyCells->currentText(), QStringLiteral("混合モデルで全被験者を使う"));
        QVERIFY(window->summary() && window->summary()->mixedModel);
        SummaryOptions options;
        options.blanks = BlankCells::Missing;
        // The expected tables are computed here with the same choice for blanks, since it decides
        // which tables there are as well as their numbers.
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
        // Fifteen cells less the two blank ones are 13 values, and no subject is lost.
        QVERIFY2(
            window->Status->text().contains(QStringLiteral("混合モデル: 被験者 5 人の値 13 個")),
            qPrintable(window->Status->text()));
        // Its longer lines wrap rather than widen the window, once its layout is redone.
        const int width = window->width();
        QTest::qWait(2 * AnalysisWindow::kSettleMs);
        QCOMPARE(window->width(), width);

        // The plot: the model's means and intervals, and a caption that says so.
        QVERIFY(window->Plot->caption().contains(QStringLiteral("混合モデル")));
        // The within-subject interval is not offered for the mixed model's means, so its box is
        // disabled and not merely ignored.
        QVERIFY(!window->WithinSubjectCi->isEnabled());
        // The means are in the last layer, drawn over the others. They are read before the next
        // check box changes the figure this reference points into.
        const std::vector<QPointF> &means = window->Plot->figure().layers.back().points;
        const MixedModel &model = *window->summary()->mixedModel;
        QCOMPARE(means.size(), 3U);
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(means[j].y(), static_cast<double>(*model.means[j].mean.value));
        }
        // Each subject's values, the blanks left out, beside the three means.
        window->SubjectPoints->setChecked(true);
        // Three means and the 13 values that exist. A blank cell adds no point, not even one at 0.
        QCOMPARE(pointMarks(*window->Plot), 3 + 13);
        // The Q-Q plot: the residuals of the three subjects without a blank cell, whose
        // analysis of variance it stands beside.
        QCOMPARE(pointMarks(*window->ResidualsPlot), 9);

        window->EmptyCells->setCurrentIndex(static_cast<int>(Choice::Fail));
        QVERIFY(waitForAnalysis());
        // Choosing the error again brings back the first state, message included. The result of
        // the earlier choice must not stay in view.
        QVERIFY(!window->summary());
        QVERIFY(window->message().startsWith(QStringLiteral("被験者 2番目 の 条件 2「B」 が空欄")));
    }

    // Each row puts one text under condition 2 for the third subject and gives the whole message
    // expected for it.
    void aCellThatIsNoNumberIsNamedAsTheGridShowsIt_data() {
        QTest::addColumn<QString>("label"); // condition 2's
        QTest::addColumn<QString>("cell");  // subject 3's under it
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("choices"); // the two choices offered beside it
        // The two endings are shared by the rows: an empty cell can be dealt with by a choice, any
        // other text has to be corrected. The flag for the buttons follows the same line.
        const QString empty = QStringLiteral("\n空欄のある被験者を除くか、混合モデルで全被験者の"
                                             "値を使うと分析できます。");
        const QString mend = QStringLiteral(" (小数点は「.」)。\n数値に直すか空欄にしてください。");
        QTest::newRow("empty") << "B"
                               << ""
                               << "被験者 3番目 の 条件 2「B」 が空欄です。" + empty << true;
        // Spaces alone count as empty. A blank label is left out of the message altogether,
        // without empty brackets.
        QTest::newRow("spaces, under a blank label")
            << " "
            << "  "
            << "被験者 3番目 の 条件 2 が空欄です。" + empty << true;
        QTest::newRow("a decimal comma")
            << "B"
            << "1,5"
            << "被験者 3番目 の 条件 2「B」 の「1,5」は数値ではありません" + mend << false;
        QTest::newRow("markup, shown as it is")
            << "B"
            << "<b>7</b>"
            << "被験者 3番目 の 条件 2「B」 の「<b>7</b>」は数値ではありません" + mend << false;
        // Only the first 40 of the 60 characters are shown, followed by an ellipsis, so that a
        // long text cannot fill the message.
        QTest::newRow("a long text, cut")
            << "B" << QString(60, QLatin1Char('x'))
            << "被験者 3番目 の 条件 2「B」 の「" + QString(40, QLatin1Char('x')) +
                   "…」は数値ではありません" + mend
            << false;
    }

    void aCellThatIsNoNumberIsNamedAsTheGridShowsIt() {
        QFETCH(QString, label);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        QFETCH(bool, choices);
        fill({{"A", label, "C"},
              {"1", "2", "3"},
              {"2", "3", "4"},
              {"3", cell, "5"},
              {"4", "5", "7"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QCOMPARE(window->message(), message);
        QCOMPARE(window->LeaveOutButton->isVisibleTo(window), choices);
        QCOMPARE(window->MixedModelButton->isVisibleTo(window), choices);
        // The message quotes the cell, and a label that guessed its format would draw <b>7</b> as
        // a bold 7. Plain text shows the characters that are really in the cell.
        for (const QLabel *shown : window->findChildren<QLabel *>()) {
            if (shown->text() == message) {
                QCOMPARE(shown->textFormat(), Qt::PlainText);
            }
        }
        // 計算 keeps its own message, byte for byte.
        form->CalcButtonClick();
        // This message gives the cell in full, including the 60 characters that the analysis
        // window cuts.
        QCOMPARE(dialogs.messages, QStringList{"Error ===>  Cells[1,3] = " + cell});
    }

    void theChoicesBesideAnEmptyCellReadIt() {
        fill({{"A", "B", "C"}, {"1", "2", "4"}, {"3", "", "4"}, {"2", "2", "5"}, {"4", "6", "7"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // The buttons repeat the wording of the box's second and third items, so a user sees that
        // both ways lead to the same choice.
        QCOMPARE(window->LeaveOutButton->text(), window->EmptyCells->itemText(1));
        QCOMPARE(window->MixedModelButton->text(), window->EmptyCells->itemText(2));

        window->LeaveOutButton->click();
        QCOMPARE(window->EmptyCells->currentIndex(), static_cast<int>(BlankCells::LeaveOutSubject));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QCOMPARE(window->summary()->excludedSubjects, 1);
        QVERIFY2(window->Status->text().endsWith(QStringLiteral("空欄のある被験者: 2番目")),
                 qPrintable(window->Status->text()));

        // The buttons belong to the error message, so the error is chosen again to bring them back
        // for the second one.
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Fail));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->MixedModelButton->isVisibleTo(window));
        window->MixedModelButton->click();
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary() && window->summary()->mixedModel);

        // Any other text stays an error whatever is chosen: no choice is offered for it.
        typeAndStore(3, 4, QStringLiteral("x"));
        QTRY_VERIFY(!window->message().isEmpty());
        QVERIFY(window->message().contains(QStringLiteral("被験者 3番目 の 条件 3「C」 の「x」")));
        // Neither leaving out a blank nor the mixed model can read an x, so the button must be
        // hidden although the cell was once offered these choices.
        QVERIFY(!window->LeaveOutButton->isVisibleTo(window));
    }

    void aDataFilesSubjectIdsNameItsSubjectsInTheAnalysis() {
        // The field for B is empty in the line of s02, which gives the analysis a subject to name.
        dialogs.answer = writeFile("ids.csv", "id,A,B,C\ns01,1,2,4\ns02,3,,4\ns03,2,2,5\n"
                                              "s04,4,6,7\ns05,5,3,6\n");
        dialogs.importAnswer = [](ImportDialog &) { return true; };
        form->ImportAction->trigger();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(ids(), (QStringList{"s01", "s02", "s03", "s04", "s05"}));
        QVERIFY(test_support::showActive(*form)); // as once the dialog closes
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // The id comes first and the position in the grid after it, so that the row can be found
        // by either.
        QVERIFY2(window->message().startsWith(
                     QStringLiteral("被験者 s02 (2番目) の 条件 2「B」 が空欄です。")),
                 qPrintable(window->message()));

        // Left out, by name; and each subject's points say whose they are.
        window->LeaveOutButton->click();
        QVERIFY(waitForAnalysis());
        QVERIFY2(window->Status->text().endsWith(QStringLiteral("空欄のある被験者: s02 (2番目)")),
                 qPrintable(window->Status->text()));
        // The plot's parent is its page in the tabs, brought to the front as a user would to see
        // the points.
        window->Tabs->setCurrentWidget(window->Plot->parentWidget());
        window->SubjectPoints->setChecked(true);
        // Takes the first layer of points that has a tip. The means are drawn as points too, so
        // the kind alone would not single out the subjects' values, and the count below confirms
        // the pick.
        const PlotFigure::Layer *points = nullptr;
        for (const PlotFigure::Layer &layer : window->Plot->figure().layers) {
            if (points == nullptr && layer.kind == PlotFigure::Layer::Kind::Points && layer.tip) {
                points = &layer;
            }
        }
        QVERIFY(points);
        // s02 is left out, so four subjects remain, stored subject by subject. Points 0 to 2 are
        // those of s01 and point 3 is the first of s03, under A.
        QCOMPARE(points->points.size(), std::size_t{12}); // four subjects, three conditions
        // The second subject left, s03, under A.
        QCOMPARE(points->tip(3), QStringLiteral("被験者 s03 (3番目)、A: 2.000"));

        // The ids follow the rows: a deleted subject's goes, an added subject has none, and
        // undo puts them back.
        window->Tabs->setCurrentWidget(window->TablesPage);
        // The first subject's row, so every id after it has to move up by one with its values.
        select(1, 2);
        form->DelButtonClick();
        QCOMPARE(ids(), (QStringList{"s02", "s03", "s04", "s05"}));
        form->AddButtonClick();
        // The new subject goes in below the current row, and the ids after it move down. Its own
        // is empty, not borrowed from a neighbour.
        QCOMPARE(ids(), (QStringList{"s02", "", "s03", "s04", "s05"}));
        QVERIFY(waitForAnalysis());
        // s02 is now in first place and still has its blank cell. The added subject has no id and
        // is named by its position alone.
        QVERIFY2(
            window->Status->text().endsWith(QStringLiteral("空欄のある被験者: s02 (1番目)、2番目")),
            qPrintable(window->Status->text()));
        QVERIFY(test_support::showActive(*form));
        // Twice, once for the added subject and once for the deleted one. The single redo after
        // them deletes s01 again and adds nothing.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ids(), (QStringList{"s01", "s02", "s03", "s04", "s05"}));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(ids(), (QStringList{"s02", "s03", "s04", "s05"}));

        // A worksheet file holds none; undoing the load brings the data file's back.
        dialogs.answer = dir.filePath("ids.txt");
        // Saves and loads the same file, so the values stay the same and only the ids are lost on
        // the way.
        form->SaveButtonClick();
        form->LoadButtonClick();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(ids(), QStringList{});
        QVERIFY(waitForAnalysis());
        // The blank cell of s02 went through the file as well, but the subject can now be named
        // only by its position.
        QVERIFY(window->Status->text().endsWith(QStringLiteral("空欄のある被験者: 1番目")));
        QVERIFY(test_support::showActive(*form));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ids(), (QStringList{"s02", "s03", "s04", "s05"}));
    }

    void theWindowGrowsToShowItsTablesUpToTheScreen() {
        fill({{"1週目", "2週目", "3週目", "4週目"},
              {"10", "12", "15", "17"},
              {"8", "11", "11", "15"},
              {"9", "9", "13", "16"},
              {"7", "10", "14", "13"},
              {"11", "13", "14", "19"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        window->Tabs->setCurrentWidget(window->TablesPage);
        // The area without task bars and the like, which the window must fit into with its frame.
        const QRect area = window->screen()->availableGeometry();
        QVERIFY(area.contains(window->frameGeometry()));
        // Each way, the page shows the tables whole, or the window is as large as the screen.
        const QSize content = window->TablesPage->widget()->size();
        const QSize seen = window->TablesPage->viewport()->size();
        // Either the whole width is in sight, or the window is as wide as the screen allows. The
        // height below is judged separately, since one may fit while the other does not.
        QVERIFY2(content.width() <= seen.width() || window->frameGeometry().width() == area.width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(content.width()).arg(seen.width())));
        QVERIFY2(content.height() <= seen.height() ||
                     window->frameGeometry().height() == area.height(),
                 qPrintable(QStringLiteral("%1 in %2").arg(content.height()).arg(seen.height())));
        if (area.width() >= 1200 && area.height() >= 1200) { // the large screen's run (CMake)
            QVERIFY(!window->TablesPage->horizontalScrollBar()->isVisible());
            QVERIFY(!window->TablesPage->verticalScrollBar()->isVisible());
        }

        // Sized by hand, it stays so; its notes wrap within the page.
        const QSize byHand(window->minimumSizeHint().width(), 420);
        window->resize(byHand);
        QTRY_COMPARE(window->size(), byHand);
        // A new value makes the window lay out its tables again, the moment at which it would
        // resize itself if it still did so.
        typeAndStore(4, 3, QStringLiteral("12"));
        QVERIFY(waitForAnalysis());
        QTest::qWait(2 * AnalysisWindow::kSettleMs);
        QCOMPARE(window->size(), byHand);
        QWidget *viewport = window->TablesPage->viewport();
        QVERIFY(window->TablesPage->widget()->width() > viewport->width()); // a table is wider
        int notes = 0;
        for (const QLabel *note : window->TablesPage->widget()->findChildren<QLabel *>()) {
            // Looks only at notes that are shown, can wrap and have a text; the others have no
            // right edge worth checking.
            if (note->isVisibleTo(window) && note->wordWrap() && !note->text().isEmpty()) {
                ++notes;
                // The right edge in the page's own coordinates. It must lie within the viewport
                // although a table makes the page wider, or a reader would have to scroll sideways
                // for each line.
                const int right =
                    note->mapTo(window->TablesPage->widget(), note->rect().topRight()).x();
                QVERIFY2(right < viewport->width(), qPrintable(note->text()));
            }
        }
        // Without this, the loop would also pass if it had found no note to check.
        QVERIFY(notes > 0);
    }

    void tinyNumbersAndPairsOfNumericLabelsReadAsTheyMean() {
        // Nearly collinear differences: Mauchly's W is of the order of 10^-15.
        fill({{"0", "2", "4"},
              {"1", "2", "3.0000001"},
              {"2", "5", "7.9999999"},
              {"3", "4", "5.0000002"},
              {"4", "7", "10"},
              {"6", "7", "7.9999999"}});
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QTableView *sphericity = window->tableView("sphericity");
        QVERIFY(sphericity);
        const QString w = cellText(sphericity, 0, 0);
        // A number this small is written as a power of ten with raised digits, so neither the
        // letter e nor a row of zeros may appear.
        QVERIFY2(w.contains(QStringLiteral(" × 10⁻")) && !w.contains(QLatin1Char('e')),
                 qPrintable(w));
        // Ties the shown text to the exact value behind it through the library's own formatting,
        // so the digits need not be written out here.
        QCOMPARE(w.toStdString(), formatStatistic(exactValue(sphericity, 0, 0)));
        // With numbers as labels, a dash between them could be read as a subtraction; "vs" cannot.
        // Row 2 is the third pair, the second condition with the third.
        QCOMPARE(cellText(window->tableView("pairwise"), 0, 0), QStringLiteral("0 vs 2"));
        QCOMPARE(cellText(window->tableView("pairwise"), 2, 0), QStringLiteral("2 vs 4"));
    }
};

QTEST_MAIN(ToolsTest)
#include "tools_test.moc"
