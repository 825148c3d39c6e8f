// The main window driven as a user drives it: typing into the grid, clicking buttons and
// captions. File dialogs and message boxes are answered by FakeDialogs, so nothing blocks.
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/worksheet.h"
#include "fake_dialogs.h"
#include "shown_window.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace rmanova;

namespace {

// Expected captions are spelled as Shift-JIS bytes and decoded by the same function that cell()
// and readFile() use, so both sides of a comparison are QStrings.
QString sj(const char *shiftJis) { return fromShiftJis(shiftJis); }

using test_support::FakeDialogs;

// Types `text` into `widget` one key event per character; QTest::keyClicks cannot carry
// characters outside Latin-1.
void typeText(QWidget *widget, const QString &text) {
    // Going by code point keeps a character such as U+1F600 whole. Going by QChar would send its
    // two surrogates as separate key events.
    for (const char32_t ch : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&ch, 1);
        // The key code is unknown on purpose: a line edit inserts the event's text, not its key.
        // sendEvent delivers at once, so the text is in the widget when this function returns.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}

// Keeps CR LF, since the file is not opened in text mode. A file that cannot be opened gives an
// empty string, which then fails the caller's check for the expected numbers.
QString readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return fromShiftJis(file.readAll().toStdString());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row.
// init() and cleanup() surround every such run, so no worksheet text, recorded dialog or answer
// passes from one test to the next. Most tests set the answers in dialogs first, then drive the
// form and compare the worksheet, the model and what the dialogs recorded.
class Form1Test : public QObject {
    Q_OBJECT

private:
    // Declared before form, which uses it by reference: tests change the answers after the form is
    // built. Members are destroyed in reverse order, so the dialogs outlive the window.
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // Reads the worksheet and not the model, so a test sees what was really stored. Columns and
    // rows count from the captions at 0, so the first label is (1, 1).
    QString cell(int col, int row) { return fromShiftJis(form->worksheet().Cells(col, row)); }

    // Null when no editor is open or when it is not a line edit; callers check before using it.
    QLineEdit *editor() { return qobject_cast<QLineEdit *>(form->StringGrid1->openEditor()); }

    // Opens the grid's editor on worksheet cell (col, row) and types `text` over its content.
    void typeInto(int col, int row, const QString &text) {
        StringGrid *grid = form->StringGrid1;
        // An editor may still be open on another cell, as it is at the start. Its text is stored
        // before the current cell moves.
        grid->commitOpenEditor();
        // The model leaves out the caption row and column, so worksheet cell (1, 2) is index(1,
        // 0): row first, and each number one less.
        grid->setCurrentIndex(form->model().index(row - 1, col - 1));
        grid->edit(grid->currentIndex());
        QLineEdit *line = editor();
        // On failure this leaves only the helper. The test is marked as failed but goes on in its
        // caller.
        QVERIFY(line);
        line->selectAll();
        typeText(line, text);
    }

    // Commits the open editor with Return, as a user ends an edit.
    void pressReturn() {
        QLineEdit *line = editor();
        QVERIFY(line);
        // The result of the edit may arrive through the event loop, so callers wait for it with
        // QTRY_COMPARE.
        QTest::keyClick(line, Qt::Key_Return);
    }

    // Writes straight into the worksheet, past the editor and the model's setData, so it takes raw
    // Shift-JIS bytes and involves no open edit.
    void setCell(int col, int row, const char *text) { form->worksheet().setCell(col, row, text); }

    // Sends a press and a release through Qt's event delivery, which brings the focus change of a
    // real click. The tests that end an edit by pressing a button depend on that; elsewhere
    // button->click() is enough.
    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The view's current cell must always be the worksheet's current cell.
    void checkCurrentCellShown() {
        const GridRect &current = form->worksheet().Selection();
        const QModelIndex shown = form->StringGrid1->currentIndex();
        // The view counts from the first data cell and the worksheet from the captions, hence the
        // 1 added to each.
        QCOMPARE(shown.column() + 1, current.Left);
        QCOMPARE(shown.row() + 1, current.Top);
    }

private slots:
    void initTestCase() { initialiseApplication(*qApp); }

    void init() {
        // Clears the answers and records of the test before. The object stays the same one, so the
        // new form can be given a reference to it.
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    // The window goes before the next init() resets the dialogs, so no window is alive while they
    // are replaced.
    void cleanup() { form.reset(); }

    void startsWithEditorOpenOnTheFirstLabel() {
        const Worksheet &sheet = form->worksheet();
        // Both counts include the captions: one condition beside the caption column, then the
        // label row and one subject below the caption row.
        QCOMPARE(sheet.ColCount(), 2);
        QCOMPARE(sheet.RowCount(), 3);
        QCOMPARE(sheet.Selection(), (GridRect{1, 1, 1, 1}));
        QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(form->size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight));

        const QAbstractItemModel &model = form->model();
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(),
                 sj("\x8F\xF0\x8C\x8F\x20\x82\x50")); // 条件 １
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(),
                 sj("\x83\x89\x83\x78\x83\x8B")); // ラベル
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), sj("\x31\x94\xD4\x96\xDA")); // 1番目
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());

        QLineEdit *line = editor();
        QVERIFY(line);
        QCOMPARE(form->StringGrid1->currentIndex(), model.index(0, 0));
        const QString label = sj("\x83\x89\x83\x78\x83\x8B\x82\x50"); // ラベル１
        QCOMPARE(line->text(), label);
        // The whole label is selected, which is why the first typed character below replaces it
        // and does not add to it.
        QCOMPARE(line->selectedText(), label);
        // Focus reaches the editor through the event loop, so this waits for it.
        QTRY_VERIFY(line->hasFocus());

        // Typing replaces the selected label; Return stores it.
        const QString typed = sj("\x83\x66\x81\x5B\x83\x5E") + QStringLiteral(" A"); // データ A
        typeText(line, typed);
        QCOMPARE(line->text(), typed);
        pressReturn();
        QTRY_COMPARE(cell(1, 1), typed);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Only the top edge differs between the buttons; left edge, width and height are the same for
    // all and stand in the test itself. The tab order is not the order from top to bottom:
    // ExitButton is highest at 24 but comes second among the buttons.
    void controlsSitWhereTheyBelong_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("tabIndex");
        // Rows in tab order, after the grid (tab index 0).
        QTest::newRow("AddButton")
            << "AddButton" << sj("\x92\xC7\x89\xC1\x81\x69\x8D\x73\x81\x6A") << 104 << 1;
        QTest::newRow("ExitButton") << "ExitButton" << sj("\x8F\x49\x20\x20\x97\xB9") << 24 << 2;
        QTest::newRow("DelButton")
            << "DelButton" << sj("\x8D\xED\x8F\x9C\x81\x69\x8D\x73\x81\x6A") << 64 << 3;
        QTest::newRow("CalcButton") << "CalcButton" << sj("\x8C\x76\x20\x20\x8E\x5A") << 304 << 4;
        QTest::newRow("SaveButton") << "SaveButton" << sj("\x95\xDB\x20\x20\x91\xB6") << 224 << 5;
        QTest::newRow("LoadButton") << "LoadButton" << sj("\x93\xC7\x20\x20\x8F\x6F") << 264 << 6;
        QTest::newRow("PButton") << "PButton" << sj("\x88\xF3\x20\x20\x8D\xFC") << 344 << 7;
        QTest::newRow("AddColButton")
            << "AddColButton" << sj("\x92\xC7\x89\xC1\x81\x69\x8F\xF0\x8C\x8F\x81\x6A") << 184 << 8;
        QTest::newRow("DelColButton")
            << "DelColButton" << sj("\x8D\xED\x8F\x9C\x81\x69\x8F\xF0\x8C\x8F\x81\x6A") << 144 << 9;
    }

    void controlsSitWhereTheyBelong() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, top);
        QFETCH(int, tabIndex);
        const QMap<QString, QPushButton *> buttons{
            {"AddButton", form->AddButton},      {"ExitButton", form->ExitButton},
            {"DelButton", form->DelButton},      {"CalcButton", form->CalcButton},
            {"SaveButton", form->SaveButton},    {"LoadButton", form->LoadButton},
            {"PButton", form->PButton},          {"AddColButton", form->AddColButton},
            {"DelColButton", form->DelColButton}};
        // The name in each data row has to be a key of this map, because a missing one would give
        // a null button.
        QPushButton *button = buttons.value(name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), QRect(392, top, 75, 25));

        // Its place in the tab order: the grid first, then the rows of the table above.
        QList<QWidget *> order{form->StringGrid1};
        // The focus chain is a ring that also holds widgets other than the buttons. The walk ends
        // when it is back at the grid and keeps only push buttons, so their positions in the list
        // match the tab indexes.
        for (QWidget *w = form->StringGrid1->nextInFocusChain(); w != form->StringGrid1;
             w = w->nextInFocusChain()) {
            if (qobject_cast<QPushButton *>(w)) {
                order.append(w);
            }
        }
        QCOMPARE(order.indexOf(button), tabIndex);
    }

    void gridHasFixedCellsAndGrowsWithTheWindow() {
        StringGrid *grid = form->StringGrid1;
        QCOMPARE(grid->geometry(), QRect(24, 8, 329, 401));
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 65); // a cell and its line
        QCOMPARE(grid->verticalHeader()->sectionSize(0), 25);
        QCOMPARE(grid->verticalHeader()->width(), 65);
        QCOMPARE(grid->horizontalHeader()->height(), 25);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // The text has to fit the 24-pixel cell. A range is accepted here, as the exact height
        // depends on the installed font.
        QVERIFY(QFontMetrics(grid->font()).height() <= 16);
        QVERIFY(QFontMetrics(grid->font()).height() >= 14);
        QCOMPARE(grid->horizontalHeader()->font(), grid->font());
        QCOMPARE(grid->verticalHeader()->font(), grid->font());
        QVERIFY(form->model().flags(form->model().index(0, 0)) & Qt::ItemIsEditable);

        form->resize(TForm1::kClientWidth + 100, TForm1::kClientHeight + 50);
        // The grid takes up the growth: 329 + 100 = 429 wide and 401 + 50 = 451 high. The buttons
        // keep their size and height in the window and only move right, from 392 to 492.
        QCOMPARE(grid->geometry(), QRect(24, 8, 429, 451));
        QCOMPARE(form->ExitButton->geometry(), QRect(492, 24, 75, 25));
        QCOMPARE(form->PButton->geometry(), QRect(492, 344, 75, 25));
    }

    // Every cell, captions included, is 64 x 24 pixels with a 1-pixel line after it: cell
    // (c, r) covers client x = 25 + 65c ... + 63 and y = 9 + 25r ... + 23. Checked on the
    // drawn window, so captions and data cells are held to the same lines.
    void cellsAre64By24WithLinesBetween() {
        form->AddColButton->click();
        form->AddButton->click(); // three columns, four rows
        StringGrid *grid = form->StringGrid1;
        // An open editor would cover its cell and be sampled in place of the cell's own fill.
        grid->commitOpenEditor();
        grid->setCurrentIndex(form->model().index(0, 0)); // cell (1,1), not sampled below
        // For cell (2, 3) this gives x = 25 + 130 = 155 and y = 9 + 75 = 84. The 25 and 9 are one
        // more than the grid's own corner at (24, 8).
        const auto cellRect = [](int c, int r) { return QRect(25 + 65 * c, 9 + 25 * r, 64, 24); };

        for (const QPoint cell : {QPoint(1, 2), QPoint(2, 3), QPoint(2, 1)}) {
            const QModelIndex index = form->model().index(cell.y() - 1, cell.x() - 1);
            const QRect shown = grid->visualRect(index);
            // visualRect counts from the viewport, which begins after the captions, so the corner
            // is mapped to the window before it is compared.
            QCOMPARE(QRect(grid->viewport()->mapTo(form.get(), shown.topLeft()), shown.size()),
                     cellRect(cell.x(), cell.y()));
        }

        // Pixels of the image match window coordinates only at a device pixel ratio of 1, which
        // the samples below rely on.
        const QImage image = form->grab().toImage();
        const QRgb base = grid->palette().color(QPalette::Base).rgb();
        for (const QPoint cell :
             {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(0, 3), QPoint(1, 2),
              QPoint(2, 3), QPoint(2, 1)}) {
            const QString where = QStringLiteral("cell (%1,%2)").arg(cell.x()).arg(cell.y());
            const QRect rect = cellRect(cell.x(), cell.y());
            // Sample below the text and right of it, where every cell shows its fill.
            const QRgb fill = image.pixel(rect.left() + 56, rect.top() + 21);
            QVERIFY2(image.pixel(rect.left(), rect.top() + 21) == fill, qPrintable(where));
            QVERIFY2(image.pixel(rect.right(), rect.top() + 21) == fill, qPrintable(where));
            QVERIFY2(image.pixel(rect.left() + 56, rect.bottom()) == fill, qPrintable(where));
            // QRect::right() is the last column inside the rectangle, so the line is one further.
            // Cell (1, 2) covers x = 90 to 153, its line is at 154 and the next cell starts at
            // 155.
            QVERIFY2(image.pixel(rect.right() + 1, rect.top() + 21) != fill, qPrintable(where));
            QVERIFY2(image.pixel(rect.left() + 56, rect.bottom() + 1) != fill, qPrintable(where));
            // Compares two conditions: a data cell must have the base colour, and a caption, with
            // column or row 0, must not.
            QVERIFY2((fill == base) == (cell.x() > 0 && cell.y() > 0), qPrintable(where));
        }
        // Beyond the last column and below the last row: the grid's background, also under
        // the caption column.
        QCOMPARE(image.pixel(cellRect(3, 2).left() + 30, cellRect(3, 2).top() + 10), base);
        QCOMPARE(image.pixel(cellRect(0, 6).left() + 30, cellRect(0, 6).top() + 10), base);
        QCOMPARE(image.pixel(cellRect(2, 6).left() + 30, cellRect(2, 6).top() + 10), base);
    }

    void captionClicksDoNotMoveTheCurrentCell() {
        form->AddButton->click();
        form->AddColButton->click();
        StringGrid *grid = form->StringGrid1;
        grid->setCurrentIndex(form->model().index(1, 0)); // worksheet cell (1,2)
        QCOMPARE(form->worksheet().Selection(), (GridRect{1, 2, 1, 2}));

        QHeaderView *top = grid->horizontalHeader();
        QHeaderView *left = grid->verticalHeader();
        // A plain QTableView selects a whole column or row when its header is clicked. Section 1
        // here is worksheet column 2 and section 2 below is row 3, so a click that got through
        // would move the current cell away from (1, 2).
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                          QPoint(top->sectionViewportPosition(1) + 10, 10));
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {},
                          QPoint(10, left->sectionViewportPosition(2) + 10));
        QCOMPARE(grid->currentIndex(), form->model().index(1, 0));
        QCOMPARE(form->worksheet().Selection(), (GridRect{1, 2, 1, 2}));
        // The selection is checked apart from the current cell, since a header click could change
        // one without the other.
        QCOMPARE(grid->selectionModel()->selectedIndexes(),
                 QModelIndexList{form->model().index(1, 0)});

        // A click on a data cell does move it.
        const QRect target = grid->visualRect(form->model().index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target.center());
        QCOMPARE(form->worksheet().Selection(), (GridRect{2, 3, 2, 3}));
    }

    void editingButtonsChangeTheWorksheetAtTheCurrentCell() {
        // Checks that every insertion and removal the model announces matches its counts.
        QAbstractItemModelTester tester(&form->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The editor open since the start is closed first, so that no pending edit is stored
        // during the changes that follow.
        form->StringGrid1->commitOpenEditor();
        // Subjects A, B, C; the current cell on A.
        form->AddButton->click();
        form->AddButton->click();
        setCell(1, 2, "A");
        setCell(1, 3, "B");
        setCell(1, 4, "C");
        form->StringGrid1->setCurrentIndex(form->model().index(1, 0));

        click(form->AddButton); // a blank subject below A
        // Three rows at the start, two added for B and C, and this one make 6, captions and label
        // row included.
        QCOMPARE(form->worksheet().RowCount(), 6);
        QCOMPARE(cell(1, 2), QStringLiteral("A"));
        // An inserted cell holds one space, unlike the empty cells the worksheet starts with.
        QCOMPARE(cell(1, 3), QStringLiteral(" "));
        QCOMPARE(cell(1, 4), QStringLiteral("B"));
        // Section 0 is the label row and section 1 the first subject, so section 4 is the fourth
        // subject.
        QCOMPARE(form->model().headerData(4, Qt::Vertical).toString(),
                 sj("\x34\x94\xD4\x96\xDA")); // 4番目
        checkCurrentCellShown();

        click(form->AddColButton); // a blank condition right of column 1
        QCOMPARE(form->worksheet().ColCount(), 3);
        // The caption changes too: at the start its digit was the full-width １, and after adding a
        // condition both captions have a half-width digit.
        QCOMPARE(form->model().headerData(0, Qt::Horizontal).toString(),
                 sj("\x8F\xF0\x8C\x8F\x20\x31")); // 条件 1
        QCOMPARE(form->model().headerData(1, Qt::Horizontal).toString(),
                 sj("\x8F\xF0\x8C\x8F\x20\x32")); // 条件 2
        checkCurrentCellShown();

        // On the last subject, delete subject: the current cell moves up with the last row.
        form->StringGrid1->setCurrentIndex(form->model().index(4, 1)); // cell (2,5)
        click(form->DelButton);
        QCOMPARE(form->worksheet().RowCount(), 5);
        // Row 5 was the last of rows 0 to 5. With it gone the last is row 4, and the current cell
        // follows in the same column.
        QCOMPARE(form->worksheet().Selection(), (GridRect{2, 4, 2, 4}));
        checkCurrentCellShown();

        // In the last column, delete condition: the current cell moves left.
        click(form->DelColButton);
        QCOMPARE(form->worksheet().ColCount(), 2);
        QCOMPARE(form->worksheet().Selection(), (GridRect{1, 4, 1, 4}));
        checkCurrentCellShown();

        // The last condition stays.
        click(form->DelColButton);
        // Two columns are the caption column and one condition, which the model counts as 1. The
        // command is refused without an error box, as the last check shows.
        QCOMPARE(form->worksheet().ColCount(), 2);
        QCOMPARE(form->model().columnCount(), 1);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void aValueTypedThenCalculatedReachesTheReport() {
        QTemporaryDir dir;
        const QString report = dir.filePath("report.txt");
        dialogs.answer = report;
        form->OpenDialog1.fileName = QStringLiteral("/tmp/last-used.txt");
        // Two subjects and two conditions, X = [[?, 2], [3, 5]].
        form->AddColButton->click();
        form->AddButton->click();
        // Only cell (1, 2) is left empty; the value for it comes through the editor.
        setCell(2, 2, "2");
        setCell(1, 3, "3");
        setCell(2, 3, "5");

        typeInto(1, 2, QStringLiteral("1.25"));
        click(form->CalcButton); // no Return: the click itself must store the text

        QCOMPARE(cell(1, 2), QStringLiteral("1.25"));
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.fileCalls.size(), 1);
        // The report's file is asked for with an Open dialog although it is written to, and the
        // title is what tells the user so.
        QCOMPARE(dialogs.fileCalls[0].kind, FileDialog::Kind::Open);
        QCOMPARE(dialogs.fileCalls[0].title,
                 sj("\x8C\x76\x8E\x5A\x8C\x8B\x89\xCA\x82\xCC\x8F\x6F\x97\xCD\x97\x70\x83\x74\x83"
                    "\x40\x83\x43\x83\x8B"));               // 計算結果の出力用ファイル
        QCOMPARE(dialogs.fileCalls[0].proposed, QString()); // the last name was cleared
        const QString written = readFile(report);
        // Each number takes ten characters with two decimals: six spaces and 1.25. The CR LF on
        // both sides shows that these are whole lines, with one subject on each.
        QVERIFY2(written.contains(
                     QStringLiteral("\r\n      1.25      2.00\r\n      3.00      5.00\r\n")),
                 qPrintable(written));
        // After a report has been written the focus moves to the exit button; the tests of failed
        // reports check that it does not.
        QTRY_VERIFY(form->ExitButton->hasFocus());
    }

    // Run by ctest a second time under a German locale (ui_tests_decimal_comma).
    void typedNumbersUseTheUsersDecimalSymbol() {
        // Under a locale with a decimal point the test is skipped, not failed, so the ordinary run
        // stays green.
        if (form->decimalSymbol() != ',') {
            QSKIP("needs a decimal-comma locale, as in the ctest entry ui_tests_decimal_comma");
        }
        QTemporaryDir dir;
        dialogs.answer = dir.filePath("report.txt");
        form->AddColButton->click();
        form->AddButton->click();
        // The cells set directly hold whole numbers, so only the typed 1,25 depends on the decimal
        // symbol.
        setCell(2, 2, "2");
        setCell(1, 3, "3");
        setCell(2, 3, "5");
        typeInto(1, 2, QStringLiteral("1,25"));
        click(form->CalcButton);
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.messages, QStringList());
        // The comma counts for input only; the report still shows the value with a point.
        QVERIFY(readFile(*dialogs.answer).contains(QStringLiteral("\r\n      1.25      2.00\r\n")));
    }

    void aCellThatIsNotANumberGivesTheConversionMessage() {
        dialogs.answer = QStringLiteral("/nonexistent/never-written.txt");
        typeInto(1, 2, QStringLiteral("abc"));
        click(form->CalcButton);
        // The data are read before the file is asked for, so a bad cell ends the command before
        // the dialog appears and the answer above goes unused.
        QCOMPARE(dialogs.fileCalls.size(), 0);
        QCOMPARE(dialogs.errors, QStringList());
        // A value that cannot be converted is shown as a message, not an error. Only its end is
        // compared below: the text of the cell, stored by the click on the button.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].endsWith(QStringLiteral("= abc")),
                 qPrintable(dialogs.messages[0]));
        QCOMPARE(dialogs.captions, QStringList{applicationTitle()});
    }

    // A full stop is added after a letter, a digit or a Japanese character. Text ending in a full
    // stop, comma, closing parenthesis or space is left as it is.
    void aFailedCommandShowsTheErrorBox_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Division by zero"
                                << "Division by zero.";
        QTest::newRow("digit") << "I/O error 103"
                               << "I/O error 103.";
        QTest::newRow("japanese") << sj("\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1") // ありません
                                  << sj("\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1") + ".";
        QTest::newRow("parenthesis") << "bad (really)"
                                     << "bad (really)";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("space") << "trailing "
                               << "trailing ";
        QTest::newRow("comma") << "a,"
                               << "a,";
    }

    void aFailedCommandShowsTheErrorBox() {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(withFullStop(description), shown);

        // toStdString gives UTF-8, so the Japanese row also shows that the text of an exception is
        // read as UTF-8 on its way to the box.
        form->runCommand([&] { throw std::runtime_error(description.toStdString()); });
        QCOMPARE(dialogs.errors, QStringList{shown});
        QCOMPARE(dialogs.captions, QStringList{applicationTitle()});
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(form->isVisible()); // the program goes on
    }

    void aReportThatCannotBeWrittenShowsTheFileAndTheReason() {
        dialogs.answer = QStringLiteral("/nonexistent-folder/report.txt");
        // A number in the cell lets the command get past reading the data, so that creating the
        // file is the step that fails.
        setCell(1, 2, "1");
        click(form->CalcButton);
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QStringLiteral("/nonexistent-folder/report.txt")),
                 qPrintable(dialogs.errors[0]));
        // The system's text ends in a letter, so the box adds the full stop.
        QVERIFY2(dialogs.errors[0].endsWith(QStringLiteral("No such file or directory.")),
                 qPrintable(dialogs.errors[0]));
        QVERIFY(!form->ExitButton->hasFocus());
    }

    void dismissedDialogsEndTheCommandQuietly() {
        setCell(1, 2, "1");
        // Without an answer FakeDialogs records the call and returns false, as if the user had
        // dismissed the dialog.
        dialogs.answer.reset();
        form->SaveDialog1.fileName = QStringLiteral("/tmp/rmanova-never-written.txt");
        click(form->SaveButton);
        click(form->LoadButton);
        click(form->CalcButton);
        QCOMPARE(dialogs.fileCalls.size(), 3);
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.messages, QStringList());
        QVERIFY(!QFile::exists(form->SaveDialog1.fileName));
        // Dismissing a dialog keeps the name it had, so the same one is proposed next time.
        QCOMPARE(form->SaveDialog1.fileName, QStringLiteral("/tmp/rmanova-never-written.txt"));
        QCOMPARE(form->worksheet().RowCount(), 3);
        QCOMPARE(cell(1, 2), QStringLiteral("1"));
    }

    void saveAndLoadUseTheirDialogsAndTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.txt");
        const QString title = sj("\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC"); // ファイル名
        dialogs.answer = path;
        // The editor is left open. P reaches the saved file only if one of the commands that
        // follow stores the pending text first.
        typeInto(1, 1, QStringLiteral("P"));
        form->AddButton->click();
        setCell(1, 2, "12");
        setCell(1, 3, "9.5");

        click(form->SaveButton);
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.fileCalls[0].kind, FileDialog::Kind::Save);
        QCOMPARE(dialogs.fileCalls[0].title, title);
        QVERIFY(QFile::exists(path));

        // Change the worksheet, then load the file back; the current cell stays.
        form->AddColButton->click();
        // Together with the added condition, this makes the worksheet differ from the file in both
        // size and content, so the checks after loading cannot pass by chance.
        setCell(1, 2, "99");
        form->StringGrid1->setCurrentIndex(form->model().index(2, 0)); // cell (1,3)
        dialogs.answer.reset();
        click(form->SaveButton); // dismissed, but the last name was proposed
        QCOMPARE(dialogs.fileCalls[1].proposed, path);
        dialogs.answer = path;
        click(form->LoadButton);
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.fileCalls[2].kind, FileDialog::Kind::Open);
        QCOMPARE(dialogs.fileCalls[2].title, title);
        // The worksheet counts its captions and the model does not, so 2 by 4 here is 1 by 3
        // below.
        QCOMPARE(form->worksheet().ColCount(), 2);
        QCOMPARE(form->worksheet().RowCount(), 4);
        QCOMPARE(form->model().columnCount(), 1);
        QCOMPARE(form->model().rowCount(), 3);
        QCOMPARE(cell(1, 1), QStringLiteral("P"));
        QCOMPARE(cell(1, 2), QStringLiteral("12"));
        // Cell (1, 3) exists in the loaded worksheet too, so the current cell can stay there.
        QCOMPARE(form->worksheet().Selection(), (GridRect{1, 3, 1, 3}));
        checkCurrentCellShown();

        // Loading a missing file is an error box; the worksheet stays.
        dialogs.answer = dir.filePath("missing.txt");
        click(form->LoadButton);
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors[0].contains(QStringLiteral("missing.txt")));
        QCOMPARE(cell(1, 2), QStringLiteral("12"));
    }

    void aFileNamedAtStartIsLoadedAsTheLoadCommandLoadsIt() {
        QTemporaryDir dir;
        QFile file(dir.filePath("sheet.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first two lines act as the last column and row counted from 0: 1 and 2 give the two
        // columns and three rows expected below. Then each column follows from the top, A, 1, 2
        // and B, 3, 4, the label before the values.
        file.write("1\r\n2\r\nA\r\n1\r\n2\r\nB\r\n3\r\n4\r\n");
        // Puts the text on disk before the form opens the file.
        file.close();

        form->openFile(file.fileName());
        QCOMPARE(dialogs.errors, QStringList());
        QVERIFY(dialogs.fileCalls.isEmpty());
        QCOMPARE(form->model().columnCount(), 2);
        QCOMPARE(form->model().rowCount(), 3);
        QCOMPARE(form->model().data(form->model().index(0, 1)).toString(), QStringLiteral("B"));
        QCOMPARE(form->model().data(form->model().index(2, 1)).toString(), QStringLiteral("4"));
        QCOMPARE(form->OpenDialog1.fileName, file.fileName()); // proposed by the next 読出
        checkCurrentCellShown();

        // A file that cannot be loaded: the load command's error box, the worksheet kept.
        form->openFile(dir.filePath("missing.txt"));
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(dir.filePath("missing.txt")),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(dialogs.captions, QStringList{applicationTitle()});
        QCOMPARE(form->model().columnCount(), 2);
        // The same cell as index(2, 1) above, now read from the worksheet: the failed load has
        // changed nothing.
        QCOMPARE(cell(2, 3), QStringLiteral("4"));
    }

    void printWithoutAPrinterShowsTheErrorBox() {
        // The tests run with no reachable print server, so there is no default printer.
        click(form->PButton);
        QCOMPARE(dialogs.errors.size(), 1);
        // Only the presence of some text is checked, not its wording.
        QVERIFY(!dialogs.errors[0].isEmpty());
    }

    void exitClosesTheWindowAtOnce() {
        setCell(1, 2, "unsaved");
        click(form->ExitButton);
        QVERIFY(!form->isVisible());
        // No dialog and no message: the window closes without asking about the unsaved cell.
        QVERIFY(dialogs.fileCalls.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void enterOnTheFocusedExitButtonEndsTheProgram() {
        form->ExitButton->setFocus();
        // In Qt, Return presses a push button only when it is a default or auto-default button, so
        // this fails if the exit button loses that setting.
        QTest::keyClick(form->ExitButton, Qt::Key_Return);
        QVERIFY(!form->isVisible());
    }

    void aCharacterWithNoShiftJisFormIsRefused() {
        // The 1 could be stored but é could not. The whole text is refused, and the cell does not
        // keep the valid part.
        typeInto(1, 2, QStringLiteral("1\u00E9"));
        pressReturn();
        QTRY_COMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].contains(QStringLiteral("\u00E9")),
                 qPrintable(dialogs.messages[0]));
        // The message names the character itself and its code point, which helps when the
        // character cannot be told apart on screen.
        QVERIFY(dialogs.messages[0].contains(QStringLiteral("U+00E9")));
        QCOMPARE(cell(1, 2), QString()); // the previous text
        QCOMPARE(form->model().data(form->model().index(1, 0)).toString(), QString());

        // The same when a button press ends the edit.
        typeInto(1, 1, QStringLiteral("\U0001F600"));
        click(form->AddButton);
        QTRY_COMPARE(dialogs.messages.size(), 2);
        // This character is two UTF-16 units, and the message has to give the one code point and
        // not a surrogate such as U+D83D.
        QVERIFY(dialogs.messages[1].contains(QStringLiteral("U+1F600")));
        QCOMPARE(cell(1, 1), sj("\x83\x89\x83\x78\x83\x8B\x82\x50")); // ラベル１
    }

    void realFileDialogIsQtsOwnInJapaneseAndRemembersTheName() {
        // The real dialogs are used here, so the test must close each one itself.
        ModalDialogs real;
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        FileDialog dialog{FileDialog::Kind::Save, QStringLiteral("Title"), QString(), {}, {}};
        QString title;
        bool widgetDialog = false;
        QStringList buttons;
        // execute() does not return while the dialog is open, so the answer is queued first. The
        // timer fires inside the dialog's own event loop, when the dialog is the active modal
        // widget. What it finds is copied to locals and compared after the dialog has closed.
        QTimer::singleShot(0, form.get(), [&] {
            auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(shown);
            title = shown->windowTitle();
            widgetDialog = shown->testOption(QFileDialog::DontUseNativeDialog);
            for (const QPushButton *button : shown->findChildren<QPushButton *>()) {
                buttons.append(button->text());
            }
            shown->selectFile(path);
            // QFileDialog makes accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(shown)->accept(); // as the 保存 button does
        });
        QVERIFY(real.execute(dialog, form.get()));
        QCOMPARE(dialog.fileName, path);
        QCOMPARE(title, QStringLiteral("Title"));
        QVERIFY(widgetDialog);
        // filter() looks for the text anywhere in a caption, so a shortcut letter added to the
        // button does not matter. Exactly one button may match.
        QVERIFY2(buttons.filter(sj("\x95\xDB\x91\xB6")).size() == 1,
                 qPrintable(buttons.join('|'))); // 保存
        QVERIFY2(buttons.filter(sj("\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B")).size() ==
                     1, // キャンセル
                 qPrintable(buttons.join('|')));

        // The next time it proposes that name; dismissing it keeps the name.
        QString proposed;
        QTimer::singleShot(0, form.get(), [&] {
            auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(shown);
            // value(0) gives an empty string for an empty list, where indexing would be invalid.
            proposed = shown->selectedFiles().value(0);
            shown->reject();
        });
        QVERIFY(!real.execute(dialog, form.get()));
        QCOMPARE(proposed, path);
        QCOMPARE(dialog.fileName, path);
        // Accepting the dialog only chose a name; creating the file is left to the command.
        QVERIFY(!QFile::exists(path));
    }

    void realMessageBoxesCarryTheTitleAndOneOkButton_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("icon");
        QTest::newRow("message") << false << int(QMessageBox::NoIcon);
        QTest::newRow("error") << true << int(QMessageBox::Critical);
    }

    void realMessageBoxesCarryTheTitleAndOneOkButton() {
        QFETCH(bool, error);
        QFETCH(int, icon);
        ModalDialogs real;
        // No icon has the value -1, so a box that never appeared cannot pass as one without an
        // icon.
        int shownIcon = -1;
        QString caption;
        QString text;
        qsizetype buttonCount = 0;
        // Queued before the box is shown, because showing it blocks until accept() below ends its
        // event loop.
        QTimer::singleShot(0, form.get(), [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownIcon = int(box->icon());
            caption = box->windowTitle();
            text = box->text();
            buttonCount = box->buttons().size();
            box->accept();
        });
        if (error) {
            real.showError(applicationTitle(), QStringLiteral("text"));
        } else {
            real.showMessage(applicationTitle(), QStringLiteral("text"));
        }
        QCOMPARE(shownIcon, icon);
        QCOMPARE(caption, applicationTitle());
        QCOMPARE(text, QStringLiteral("text"));
        QCOMPARE(buttonCount, 1);
    }

    void decimalSymbolComesFromTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<char>("symbol");
        QTest::newRow("C") << QLocale::c() << '.';
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << '.';
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << ',';
        // This locale's decimal separator is not an ASCII character and does not fit in a char, so
        // the point is expected in its place.
        QTest::newRow("Arabic (not ASCII)") << QLocale(QLocale::Arabic, QLocale::Egypt) << '.';
    }

    void decimalSymbolComesFromTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(char, symbol);
        QCOMPARE(decimalSymbolOf(locale), symbol);
    }

    // The title is the name up to its first dot, with every letter after the first in lower case:
    // RMANOVA.EXE gives Rmanova and Rm.Anova.bin gives Rm. The first letter keeps its case, so
    // rmANOVA gives rmanova.
    void titleComesFromTheProgramFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "rmanova"
                               << "rmanova";
        QTest::newRow("upper case with extension") << "RMANOVA.EXE"
                                                   << "Rmanova";
        QTest::newRow("two dots") << "Rm.Anova.bin"
                                  << "Rm";
        QTest::newRow("mixed") << "rmANOVA"
                               << "rmanova";
    }

    void titleComesFromTheProgramFile() {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QCOMPARE(titleFromProgramFile(fileName), title);
    }
};

// Creates the QApplication before any test runs, which initTestCase() needs for qApp. The include
// after it brings in the moc output for a Q_OBJECT class defined in a source file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
