// The data file's dialog as a user meets it across imports: the choices made once are proposed
// the next time (in a new window too), what 自動 found is named, long headers are cut in the
// column boxes, and a worksheet file chosen in the dialog's file chooser is loaded as 読出
// loads it.
#include "fake_dialogs.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "user_session.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rmanova;

namespace {

// The texts of the dialog's boxes a user reads before choosing.
struct Proposed {
    // The order of these members matters: proposedBy() fills them by position, and as they are all
    // QString a swap would still compile.
    QString layout, subject, delimiter, encoding, order;
};

// The texts are copied, so they can be compared after the dialog has closed.
Proposed proposedBy(const ImportDialog &dialog) {
    return {dialog.Layout->currentText(), dialog.SubjectColumn->currentText(),
            dialog.Delimiter->currentText(), dialog.Encoding->currentText(),
            dialog.ConditionOrder->currentText()};
}

// True means that the entry exists, even if it was already the current one. The callers use this
// to refuse the import when the dialog does not offer what the test asks for.
bool choose(QComboBox *box, const QString &text) {
    const int at = box->findText(text);
    if (at >= 0) {
        box->setCurrentIndex(at);
    }
    return at >= 0;
}

} // namespace

// Most tests here run the dialog twice, first to make choices and then to read what is proposed.
// What links the two runs is the stored choices, so nothing may reset them in between.
class ImportDialogUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

    QString file(const QString &name, const QByteArray &bytes) {
        return test_support::writeFile(dir, name, bytes);
    }

private slots:
    // The order counts: the variable must be in place before the application is initialised, as Qt
    // keeps the settings folder it found at first use.
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The remembered choices go to a folder of the test's own, never the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    // The defaults are stored here and not in session.start(), so a test that starts a second
    // window halfway still finds the choices of its first import.
    void init() {
        rememberImportChoices(DataFileOptions{});
        QVERIFY(session.start());
    }

    void cleanup() { session.form.reset(); }

    void theDelimiterEncodingAndOrderChosenAreProposedNextTime_data() {
        // Condition 2 comes before condition 1 in the files, so the two orders give different
        // sheets: sorted, the labels are 1, 2 with values 4, 5; as they appear, 2, 1 with 5, 4.
        // The bytes are plain ASCII and read the same in both encodings.
        QTest::addColumn<QByteArray>("bytes"); // a long file, its conditions out of order
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<QStringList>>("read");
        QTest::newRow("tab, UTF-8, sorted")
            << QByteArray("s\tc\tv\na\t2\t5\na\t1\t4\n") << "タブ"
            << "UTF-8"
            << "並べ替え (すべて数値なら数値の順)" << QList<QStringList>{{"1", "2"}, {"4", "5"}};
        QTest::newRow("semicolon, Shift-JIS, as they appear")
            << QByteArray("s;c;v\na;2;5\na;1;4\n") << ";"
            << "Shift-JIS"
            << "現れた順" << QList<QStringList>{{"2", "1"}, {"5", "4"}};
        QTest::newRow("comma") << QByteArray("s,c,v\na,2,5\na,1,4\n") << ","
                               << "UTF-8"
                               << "現れた順" << QList<QStringList>{{"2", "1"}, {"5", "4"}};
    }

    void theDelimiterEncodingAndOrderChosenAreProposedNextTime() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(QString, encoding);
        QFETCH(QString, order);
        QFETCH(QList<QStringList>, read);
        session.dialogs.answer = file("first.txt.csv", bytes);
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            // Index 1 is the long layout, which the files need: a line holds one subject, one
            // condition and one value.
            dialog.Layout->setCurrentIndex(1);
            return choose(dialog.Delimiter, delimiter) && choose(dialog.Encoding, encoding) &&
                   choose(dialog.ConditionOrder, order) && dialog.Message->text().isEmpty();
        };
        session.form->ImportAction->trigger();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        // The files have a single subject, so the sheet is the line of labels and one line of
        // values.
        QCOMPARE(session.body(), read);

        // A new window, another file: the same choices are proposed.
        QVERIFY(session.start());
        session.dialogs.answer = file("second.csv", bytes);
        // Stays empty unless the dialog is run, so the check after the import tells a dialog that
        // did not open from one with wrong proposals.
        std::optional<Proposed> proposed;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            // The boxes are read before any of them is touched, and false then closes the dialog
            // without importing.
            proposed = proposedBy(dialog);
            return false;
        };
        session.form->ImportAction->trigger();
        QVERIFY(proposed);
        QVERIFY(proposed->layout.startsWith(QStringLiteral("ロング形式")));
        QCOMPARE(proposed->delimiter, delimiter);
        QCOMPARE(proposed->encoding, encoding);
        QCOMPARE(proposed->order, order);
    }

    void automaticChoicesNameWhatTheyFound() {
        session.dialogs.answer = file("tabs.tsv", "前\t後\n1\t2\n");
        QStringList seen;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            // Entry 0 is 自動 in both boxes, and its text carries what was detected in parentheses.
            seen << dialog.Delimiter->itemText(0) << dialog.Encoding->itemText(0);
            // A choice made by hand: 自動 keeps what it found, the preview follows the choice.
            choose(dialog.Encoding, QStringLiteral("Shift-JIS"));
            // The preview's first label shows which encoding is in use: 前 takes three bytes in
            // UTF-8, which read as Shift-JIS give other characters. If the choice above had not
            // been made, the label would still be 前 and the last check would fail.
            seen << dialog.Encoding->itemText(0) << dialog.Result->horizontalHeaderItem(0)->text();
            return false;
        };
        session.form->ImportAction->trigger();
        // This comparison must come before seen[3] is read: had the dialog not run, the list would
        // be empty, and the test ends here instead of reading past its end.
        QCOMPARE(seen.mid(0, 3), (QStringList{"自動 (タブ)", "自動 (UTF-8)", "自動 (UTF-8)"}));
        QVERIFY(!seen[3].isEmpty() && seen[3] != QStringLiteral("前")); // read as Shift-JIS
        QVERIFY(session.dialogs.errors.isEmpty());
    }

    void aSubjectColumnOfNoneOrOfARepeatedHeaderIsProposedAgain_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("subject"); // chosen, then proposed
        QTest::addColumn<QList<QStringList>>("read");
        // With なし the id column is not taken as subject names, so its label and its values 1 and 3
        // go into the sheet.
        QTest::newRow("none: the text column is data")
            << QByteArray("id,A\n1,2\n3,4\n") << "なし"
            << QList<QStringList>{{"id", "A"}, {"1", "2"}, {"3", "4"}};
        // The name t fits columns 1 and 2 alike, so the choice can be told apart only by its
        // place. Column 2 holds a and b, which leaves the first t and u as data.
        QTest::newRow("a header twice: by its place")
            << QByteArray("t,t,u\n1,a,2\n3,b,4\n") << "2 列目: t"
            << QList<QStringList>{{"t", "u"}, {"1", "2"}, {"3", "4"}};
    }

    void aSubjectColumnOfNoneOrOfARepeatedHeaderIsProposedAgain() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, subject);
        QFETCH(QList<QStringList>, read);
        session.dialogs.answer = file("first.csv", bytes);
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            return choose(dialog.SubjectColumn, subject) && dialog.Message->text().isEmpty();
        };
        session.form->ImportAction->trigger();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(session.body(), read);

        // The window is the same one this time. The second file has the same bytes, so the same
        // column can be found again.
        session.dialogs.answer = file("second.csv", bytes);
        QString proposed;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            proposed = dialog.SubjectColumn->currentText();
            // Nothing is chosen in this run: the proposal alone has to lead to the same sheet,
            // which replaces the first import instead of adding to it.
            return true;
        };
        session.form->ImportAction->trigger();
        QCOMPARE(proposed, subject);
        QCOMPARE(session.body(), read);
    }

    void aLongHeaderIsCutInTheColumnChoices() {
        const QByteArray header(40, 'h');
        // The second header is empty and the third has 40 characters, ten more than the column
        // boxes show before the "…".
        session.dialogs.answer = file("long_header.csv", "id,," + header + "\na,3,1\nb,4,2\n");
        QStringList columns;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            for (int i = 0; i < dialog.SubjectColumn->count(); ++i) {
                columns.append(dialog.SubjectColumn->itemText(i));
            }
            return true;
        };
        session.form->ImportAction->trigger();
        // A column without a name is named by its place alone.
        QCOMPARE(columns.mid(2),
                 (QStringList{"1 列目: id", "2 列目", "3 列目: " + QString(30, 'h') + "…"}));
        // The worksheet keeps the label whole.
        QCOMPARE(session.body().front().back(), QString::fromLatin1(header));
        // The id column was taken as the subject without being chosen, so the first subject's row
        // holds just 3 and 1.
        QCOMPARE(session.body()[1], (QStringList{"3", "1"}));
    }

    void aWorksheetFileChosenForImportIsLoaded() {
        // In this file a label is followed by its value, X by 1 and Y by 2, which gives the two
        // columns expected below.
        session.dialogs.answer = file("sheet.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        session.form->ImportAction->trigger();
        QCOMPARE(session.dialogs.importDialogs, 0); // no data file's dialog for it
        QVERIFY(session.dialogs.errors.isEmpty());
        QCOMPARE(session.body(), (QList<QStringList>{{"X", "Y"}, {"1", "2"}}));
        // The whole load is one step, so a single undo takes it back.
        QCOMPARE(session.form->undoStack().count(), 1);
        // 読出 proposes it next.
        session.dialogs.answer.reset();
        // With no answer set the file dialog counts as dismissed, but FakeDialogs records the
        // proposed name before it looks at the answer, so the proposal can still be checked.
        session.form->LoadButtonClick();
        QCOMPARE(session.dialogs.fileCalls.back().proposed, dir.filePath("sheet.txt"));
    }
};

QTEST_MAIN(ImportDialogUserTest)
#include "import_dialog_user_test.moc"
