// Pasting into the worksheet as a user does it from another program: Japanese labels above
// lines of plain numbers pasted and undone, a clipboard of line breaks alone changing nothing,
// and the grid's menu opened from the keyboard's menu key.
#include "ui/application.h"
#include "user_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

using namespace rmanova;

// Drives a live main window through the clipboard and key presses, then checks the cells, the undo
// history and the menu. The tests share one session, but init rebuilds its window and dialogs
// before each test and cleanup destroys the window, so no worksheet or error carries over. The
// clipboard is not reset, so a test that pastes sets its own text first.
class WorksheetPasteUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;

private slots:
    void initTestCase() { initialiseApplication(*qApp); }
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void japaneseLabelsAboveNumbersArePastedAndUndone() {
        session.fill({{"A", "B"}, {"1", "1"}});
        session.select(1, 1);
        // Three lines go in at the label row of a two-row body, so the paste has to add a row; the
        // final line break must not add a fourth.
        QApplication::clipboard()->setText(QStringLiteral("安静時\t運動後\r\n1\t2\r\n3\t5\r\n"));
        session.key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(session.body(),
                 (QList<QStringList>{{"安静時", "運動後"}, {"1", "2"}, {"3", "5"}}));
        QCOMPARE(session.form->UndoAction->text(), QStringLiteral("元に戻す 貼り付け"));

        // The whole body is compared, so undo must also remove the added row.
        session.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(session.body(), (QList<QStringList>{{"A", "B"}, {"1", "1"}}));
        QCOMPARE(session.form->RedoAction->text(), QStringLiteral("やり直し 貼り付け"));
        session.key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(session.body().front(), (QStringList{"安静時", "運動後"}));
    }

    void lineBreaksAloneChangeNothing() {
        session.fill({{"A", "B"}, {"1", "1"}});
        // This cell holds "1", so a paste that took the breaks for empty cells would show up as a
        // blank.
        session.select(1, 2);
        for (const QString &text : {QStringLiteral("\r\n\n"), QStringLiteral("\n")}) {
            QApplication::clipboard()->setText(text);
            session.key(Qt::Key_V, Qt::ControlModifier);
        }
        QVERIFY(session.dialogs.errors.isEmpty());
        QCOMPARE(session.body(), (QList<QStringList>{{"A", "B"}, {"1", "1"}}));
        // fill cleared the history, so zero means that not even a command without effect was
        // pushed.
        QCOMPARE(session.form->undoStack().count(), 0);
        QVERIFY(!session.form->UndoAction->isEnabled());
    }

    void theMenuKeyOpensTheGridsMenuAtTheCurrentCell() {
        session.fill({{"A", "B"}, {"1", "1"}});
        session.select(2, 2);
        session.key(Qt::Key_Menu);
        QTRY_VERIFY(session.form->GridMenu->isVisible());
        session.form->GridMenu->hide();
        QTRY_VERIFY(!session.form->GridMenu->isVisible());
    }
};

QTEST_MAIN(WorksheetPasteUserTest)
#include "worksheet_paste_user_test.moc"
