// The grid's tools as a user reaches them: Japanese text pasted from another program, a
// clipboard with nothing to paste, one text pasted into an open cell editor, things dragged
// onto the window that are no files, and a long command's progress dialog ended by Escape or
// its close button.
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/long_operation.h"
#include "user_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace rmanova;

namespace {

// Dialogs that answer the file dialogs with `answer` and end each progress dialog as `end`
// says, the way a user can other than with its button.
class EndingDialogs final : public Dialogs {
public:
    // Both ways avoid the dialog's own cancel button: Escape goes in as a key press, Close as a
    // call to close().
    enum class End { Escape, Close };
    QString answer;
    End end = End::Escape;
    QStringList errors;
    // Counts across the whole life of the object, so a test that runs two commands expects 1 after
    // the first and 2 after the second.
    int progressDialogs = 0;

    // Returning true stands for the user confirming the file dialog. The same answer serves
    // loading and saving, so a test sets it anew before each command.
    bool execute(FileDialog &dialog, QWidget *) override {
        dialog.fileName = answer;
        return true;
    }
    void showMessage(const QString &, const QString &text) override { errors.append(text); }
    void showError(const QString &, const QString &text) override { errors.append(text); }
    // Ends the dialog from inside the notification, while the command that opened it is still on
    // the stack.
    void progressStarted(QProgressDialog &progress) override {
        ++progressDialogs;
        if (end == End::Escape) {
            QTest::keyClick(&progress, Qt::Key_Escape);
        } else {
            // QProgressDialog emits canceled() from its close event, so closing the window counts
            // as a cancel and does not merely hide it.
            progress.close();
        }
    }
};

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each data
// row, so every row begins with a newly started session. Tests that need their own Dialogs build a
// separate TForm1 beside the session's.
class WorksheetToolsUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    // Shared by all tests of the object, so files are told apart by name; load.txt is simply
    // written again for each data row.
    QTemporaryDir dir;

    // Sends a drag of `data` onto the window and, when it is taken, drops it; whether it was.
    bool dragAndDrop(QMimeData &data) {
        TForm1 &form = *session.form;
        const QPoint at = form.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that an accepted event afterwards can only be the work of the window's
        // handler.
        enter.setAccepted(false);
        QApplication::sendEvent(&form, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropped.setAccepted(false);
        // The drop is sent even after a refused enter, so callers that compare the cells
        // afterwards also check that the drop handler did nothing. The result reports the enter
        // event alone.
        QApplication::sendEvent(&form, &dropped);
        return enter.isAccepted();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        initialiseApplication(*qApp);
    }

    void init() { QVERIFY(session.start()); }
    // Destroys the window after each test; the session object itself stays for the next init.
    void cleanup() { session.form.reset(); }

    void aPasteWritesWhatTheClipboardHolds_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QList<QStringList>>("expected"); // the editable area afterwards
        // The undo stack's count afterwards: one step for a whole paste however many cells it
        // writes, and none when nothing was pasted.
        QTest::addColumn<int>("steps");
        QTest::newRow("Japanese labels over ASCII numbers")
            << "安静時\t運動後\r\n7\t8\r\n"
            << QList<QStringList>{{"安静時", "運動後"}, {"7", "8"}} << 1;
        // One line replaces the label row only, so 1 and 2 below it stay.
        QTest::newRow("Japanese without a last line break")
            << "前\t後" << QList<QStringList>{{"前", "後"}, {"1", "2"}} << 1;
        QTest::newRow("only line breaks: nothing to paste")
            << "\r\n\n"
            << QList<QStringList>{{"A", "B"}, {"1", "2"}} << 0;
    }

    void aPasteWritesWhatTheClipboardHolds() {
        QFETCH(QString, clipboard);
        QFETCH(QList<QStringList>, expected);
        QFETCH(int, steps);
        session.fill({{"A", "B"}, {"1", "2"}});
        // Column 0 and row 0 hold captions, so (1, 1) is the first label and the top left of the
        // editable area. The two by two block then fits without growing the table.
        session.select(1, 1);
        QApplication::clipboard()->setText(clipboard);
        session.form->PasteAction->trigger(); // the context menu's 貼り付け
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(session.body(), expected);
        QCOMPARE(session.form->undoStack().count(), steps);
        // Shift-JIS in the worksheet, as its file holds it.
        QCOMPARE(QByteArray::fromStdString(std::string(session.sheet().Cells(1, 1))),
                 QByteArray::fromStdString(utf8ToShiftJis(expected[0][0].toStdString()).bytes));
    }

    // While an editor is open, Ctrl+V belongs to the line edit: the text goes there, and the
    // worksheet and undo stack see nothing until the edit is committed.
    void oneTextPastedIntoAnOpenEditorStaysInTheEditor() {
        session.fill({{"A", "B"}, {"1", "2"}});
        // Column 1, row 2 is the first subject's value. body() leaves out the caption row and
        // column, so the same cell is body()[1][0] below.
        session.select(1, 2);
        session.form->StringGrid1->edit(session.form->StringGrid1->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(session.form->StringGrid1->openEditor());
        QVERIFY(line);
        // Emptied so that the paste must give exactly 42, not 42 joined to the old 1.
        line->clear();
        QApplication::clipboard()->setText(QStringLiteral("42"));
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->text(), QStringLiteral("42"));
        QCOMPARE(session.body()[1][0], QStringLiteral("1")); // not stored until the edit ends
        QCOMPARE(session.form->undoStack().count(), 0);
        QTest::keyClick(line, Qt::Key_Return);
        // The delegate may commit through the event loop after the key click has returned, so this
        // polls instead of comparing once.
        QTRY_COMPARE(session.body()[1][0], QStringLiteral("42"));
        QCOMPARE(session.form->undoStack().count(), 1);
    }

    void onlyALocalFileIsTakenWhenDropped() {
        session.fill({{"A", "B"}, {"1", "2"}});
        const QList<QStringList> before = session.body();
        QMimeData text;
        text.setText(QStringLiteral("1\t2"));
        QVERIFY(!dragAndDrop(text));
        QMimeData remote;
        // A URL, but not a local file: having URLs is not enough to be taken.
        remote.setUrls({QUrl(QStringLiteral("https://example.org/data.csv"))});
        QVERIFY(!dragAndDrop(remote));
        QMimeData none;
        // A URL list without entries, so there is no first one to look at.
        none.setUrls({});
        QVERIFY(!dragAndDrop(none));
        QCOMPARE(session.body(), before);
        QCOMPARE(session.dialogs.importDialogs, 0);
        QVERIFY(session.dialogs.errors.isEmpty());
        QCOMPARE(session.form->undoStack().count(), 0);
    }

    void aPasteTooLargeForAWorksheetIsRefusedWhole() {
        // 10,000 subjects; a line of 10,002 cells pasted beside them would make more than
        // the 100,000,000 cells a worksheet can hold.
        session.form->model().rebuild([](Worksheet &s) {
            s.Initialise();
            s.setColCount(2);
            s.setRowCount(10'002);
        });
        // Starts the count from nothing, so the zero expected at the end speaks of the paste
        // alone.
        session.form->undoStack().clear();
        session.select(1, 1);
        const std::int32_t rows = session.sheet().RowCount();
        // 10,001 tabs separate 10,002 cells. With the caption column that makes 10,003 columns,
        // and 10,003 x 10,002 rows = 100,050,006 cells, the number in the message.
        session.form->pasteText(QString(10'001, QLatin1Char('\t')) + QStringLiteral("x"));
        QCOMPARE(session.dialogs.errors.size(), 1);
        QCOMPARE(session.dialogs.errors[0],
                 QStringLiteral("貼り付けると表が 10002 条件 × 10000 人 (100050006 セル) になり、"
                                "上限の 100000000 セルを超えるため、貼り付けませんでした."));
        // The refusal has to come before any growth: neither columns nor rows may have been added
        // when the error is shown.
        QCOMPARE(session.sheet().ColCount(), 2);
        QCOMPARE(session.sheet().RowCount(), rows);
        QCOMPARE(session.form->undoStack().count(), 0);
    }

    void nothingDroppedWhileACommandRunsIsTaken() {
        // While a load runs, a file dragged onto the window is refused.
        class DroppingDialogs final : public Dialogs {
        public:
            // Set after construction, because the window's constructor already needs the dialogs.
            // It must be set before a command runs, as progressStarted dereferences it.
            TForm1 *form = nullptr;
            QString answer;
            QString dropped;
            // Starts as true so that the test also fails if progressStarted is never called.
            bool taken = true;
            bool execute(FileDialog &dialog, QWidget *) override {
                dialog.fileName = answer;
                return true;
            }
            void showMessage(const QString &, const QString &) override {}
            void showError(const QString &, const QString &) override {}
            // Called in the middle of the load, which makes it the place to send the drag while
            // the command is still running.
            void progressStarted(QProgressDialog &) override {
                QMimeData data;
                // A local file that exists, so that its kind gives no reason for the refusal.
                data.setUrls({QUrl::fromLocalFile(dropped)});
                const QPoint at = form->rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                enter.setAccepted(false);
                QApplication::sendEvent(form, &enter);
                QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                drop.setAccepted(false);
                QApplication::sendEvent(form, &drop);
                taken = enter.isAccepted() || drop.isAccepted();
            }
        } dropping;
        // Declared after the dialogs it refers to, and therefore destroyed before them.
        TForm1 form(dropping);
        dropping.form = &form;
        dropping.answer =
            test_support::writeFile(dir, "loaded.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        dropping.dropped = test_support::writeFile(dir, "dropped.txt", "0\r\n1\r\nZ\r\n9\r\n");
        form.LoadButtonClick();
        QVERIFY(!dropping.taken);
        QCOMPARE(std::string(form.worksheet().Cells(2, 1)), std::string("Y")); // the load's
        QCOMPARE(form.undoStack().count(), 1);
    }

    void deletingWhereThereIsNothingToDeleteChangesNothing() {
        session.fill({{"A"}, {"1"}, {"2"}});
        const QList<QStringList> before = session.body();
        session.select(1, 1); // the label row: no subject there
        session.form->DelButton->click();
        QCOMPARE(session.body(), before);
        session.select(1, 2); // the only condition stays
        session.form->DelColButton->click();
        QCOMPARE(session.body(), before);
        QCOMPARE(session.sheet().ColCount(), 2);
        // Taken back and done again, still the same.
        session.form->UndoAction->trigger();
        // One undo for each of the two delete clicks, whether or not a click that changed nothing
        // left a step.
        session.form->UndoAction->trigger();
        QCOMPARE(session.body(), before);
        session.form->RedoAction->trigger();
        QCOMPARE(session.body(), before);
        QVERIFY(session.dialogs.errors.isEmpty());
    }

    void aReportsFileChosenSlowlyIsStillWritten() {
        // The user takes a while in the report's file dialog; the command waits for them.
        class SlowDialogs final : public Dialogs {
        public:
            QString answer;
            QStringList progressTexts;
            // Gathered with |= over all windows, so one visible progress dialog is enough to set
            // it for good.
            bool progressShownMeanwhile = false;
            bool execute(FileDialog &dialog, QWidget *) override {
                // qWait keeps the event loop running, so timers can fire during the wait; four
                // refresh periods give a progress dialog ample time to appear if one were due.
                QTest::qWait(4 * LongOperation::kRefreshMs);
                // The list holds hidden windows too, hence the check for visibility.
                for (QWidget *shown : QApplication::topLevelWidgets()) {
                    progressShownMeanwhile |=
                        qobject_cast<QProgressDialog *>(shown) != nullptr && shown->isVisible();
                }
                dialog.fileName = answer;
                return true;
            }
            void showMessage(const QString &, const QString &) override {}
            void showError(const QString &, const QString &) override {}
            void progressStarted(QProgressDialog &progress) override {
                progressTexts.append(progress.labelText());
            }
        } slow;
        TForm1 form(slow);
        QVERIFY(test_support::showActive(form));
        form.worksheet().setCell(1, 2, "1");
        slow.answer = dir.filePath(QStringLiteral("slow_report.txt"));
        form.CalcButtonClick();
        // Reading and writing each announce a progress dialog of their own, in this order.
        QCOMPARE(slow.progressTexts,
                 (QStringList{"データを読み取っています…", "計算結果を書き出しています…"}));
        QVERIFY(!slow.progressShownMeanwhile);
        QVERIFY(!test_support::contents(slow.answer).isEmpty());
    }

    void escapeOrClosingTheProgressDialogCancelsTheCommand_data() {
        // Passed as int, so the enum needs no registration as a metatype.
        QTest::addColumn<int>("end");
        QTest::newRow("Escape") << int(EndingDialogs::End::Escape);
        QTest::newRow("its close button") << int(EndingDialogs::End::Close);
    }

    void escapeOrClosingTheProgressDialogCancelsTheCommand() {
        QFETCH(int, end);
        EndingDialogs ending;
        ending.end = static_cast<EndingDialogs::End>(end);
        TForm1 form(ending);
        QVERIFY(test_support::showActive(form));
        // Kept as a separate string, so it still holds the old caption whatever the load does to
        // the worksheet.
        const std::string before = std::string(form.worksheet().Cells(1, 0));
        const int columns = form.worksheet().ColCount();
        const QString path =
            test_support::writeFile(dir, "load.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        ending.answer = path;
        form.LoadButtonClick();
        // Shows that a dialog was really there to be ended; without it the unchanged worksheet
        // would prove nothing.
        QCOMPARE(ending.progressDialogs, 1);
        // Cancelling is the user's choice and not a failure, so no message may appear.
        QVERIFY2(ending.errors.isEmpty(), qPrintable(ending.errors.join('\n')));
        QCOMPARE(std::string(form.worksheet().Cells(1, 0)), before);
        // The file's second label, Y, would need column 2 and so at least three columns.
        QCOMPARE(form.worksheet().ColCount(), columns); // the start-up worksheet's, not the file's
        QCOMPARE(form.undoStack().count(), 0);

        // Saving the same way leaves no file behind.
        const QString saved = dir.filePath(QStringLiteral("cancelled.txt"));
        ending.answer = saved;
        form.SaveButtonClick();
        QCOMPARE(ending.progressDialogs, 2);
        QVERIFY(!QFile::exists(saved));
    }
};

// Supplies main() with a QApplication, the one initTestCase reaches through qApp. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WorksheetToolsUserTest)
#include "worksheet_tools_user_test.moc"
