// A table of the analysis window as a user reads and copies it: a cell clicked and the
// selection widened with the arrow keys, Ctrl+C with nothing selected, the table drawn with its
// headers, and a table sized to show every row and column whole, a label with a tab in it too.
#include "ui/application.h"
#include "user_session.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace rmanova;

// Drives the descriptives table with real mouse and key events and checks its texts, sizes and
// clipboard output. A test fills the worksheet through the session, opens the analysis and looks
// the table up by its id, then acts on that view. The session is one object for the whole class:
// init starts it before a test and cleanup drops its form afterwards, so a view found in one test
// is not kept for the next.
class SummaryTableUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;

    // Hands the window back through the reference as well as returning the table, because a test
    // that sends keys must also wait for that window to be active. The result is null when the
    // analysis did not open, so callers check it first.
    QTableView *descriptives(AnalysisWindow *&window) {
        session.fill({{"安静時", "運動後"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        window = session.openAnalysis();
        if (window == nullptr) {
            return nullptr;
        }
        // The table is visible only while its page is the current tab, and a click aimed at a
        // cell's rectangle needs it laid out there.
        window->Tabs->setCurrentWidget(window->TablesPage);
        QApplication::setActiveWindow(window);
        return window->tableView("descriptives");
    }

private slots:
    void initTestCase() { initialiseApplication(*qApp); }
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void aClickedCellWidenedByTheKeysIsCopied() {
        AnalysisWindow *window = nullptr;
        QTableView *table = descriptives(window);
        QVERIFY(table);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTRY_VERIFY(table->isVisible());
        const QModelIndex first = table->model()->index(0, 1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(first).center());
        QTRY_COMPARE(table->currentIndex(), first);
        QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(table, Qt::Key_Right, Qt::ShiftModifier);
        // Rows 0 and 1 by columns 1 and 2 make the four cells: the click gives one, Shift+Down
        // two, Shift+Right four.
        QTRY_COMPARE(table->selectionModel()->selectedIndexes().size(), 4);
        // Emptied first, so that text left by an earlier copy cannot pass for this one.
        QApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const auto cell = [table](int r, int c) {
            return table->model()->index(r, c).data().toString();
        };
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("安静時\t%1\n運動後\t%2\n").arg(cell(0, 2), cell(1, 2)));
    }

    void nothingSelectedCopiesNothing() {
        AnalysisWindow *window = nullptr;
        QTableView *table = descriptives(window);
        QVERIFY(table);
        table->clearSelection();
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void theTableShowsEveryRowAndColumnWhole() {
        AnalysisWindow *window = nullptr;
        QTableView *table = descriptives(window);
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible());
        const QImage drawn = table->grab().toImage(); // the headers drawn as rich text
        QVERIFY(!drawn.isNull());
        const int rows = table->model()->rowCount();
        // The height of row 0 stands for that of each row.
        QVERIFY(table->height() >=
                table->horizontalHeader()->height() + rows * table->rowHeight(0));
        int columns = 0;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            QVERIFY(table->columnWidth(c) >= table->horizontalHeader()->sectionSizeHint(c));
            columns += table->columnWidth(c);
        }
        QVERIFY(table->width() >= columns);

        // A larger font: the headers are laid out again and the table grows with them.
        const int before = table->width();
        QFont font = window->font();
        font.setPointSizeF(font.pointSizeF() * 2);
        window->setFont(font);
        // The last value changes from 2 to 3, so the analysis has a new result to lay out in the
        // larger font; the table is then looked up again.
        session.fill({{"安静時", "運動後"}, {"1", "2"}, {"3", "5"}, {"2", "3"}});
        QVERIFY(session.waitForAnalysis());
        table = window->tableView("descriptives");
        QVERIFY(table);
        QTRY_VERIFY(table->width() > before);
        QVERIFY(!table->grab().toImage().isNull());
    }

    void aLabelWithATabIsShownOnOneLineAndSizedWhole() {
        session.fill({{"前\t後", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->Tabs->setCurrentWidget(window->TablesPage);
        QTableView *table = window->tableView("descriptives");
        QVERIFY(table);
        const QModelIndex label = table->model()->index(0, 1);
        // The model already gives the tab as one space, so the width below is measured on the text
        // as shown.
        QCOMPARE(label.data().toString(), QStringLiteral("前 後"));
        QVERIFY(table->columnWidth(1) >=
                table->fontMetrics().horizontalAdvance(label.data().toString()));
    }
};

QTEST_MAIN(SummaryTableUserTest)
#include "summary_table_user_test.moc"
