// A spreadsheet imported as a user does it: its sheets offered by name, its columns named by
// their letters, the other sheet chosen and read long, and the text file's delimiter and
// encoding left as they were chosen for the next text file.
#include "fake_dialogs.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "user_session.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rmanova;

namespace {

QStringList items(const QComboBox *box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts.append(box->itemText(i));
    }
    return texts;
}

QStringList headers(const QTableWidget *table) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        texts.append(table->horizontalHeaderItem(c)->text());
    }
    return texts;
}

} // namespace

class SpreadsheetImportUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() {
        rememberImportChoices(DataFileOptions{});
        QVERIFY(session.start());
    }

    void cleanup() { session.form.reset(); }

    // A spreadsheet of two sheets, "wide" and "long", copied beside the test.
    QString spreadsheet() {
        const QString fixture = QFINDTESTDATA("../data_file/fixtures/typical.ods");
        const QString path = dir.filePath("typical.ods");
        return !fixture.isEmpty() && (QFile::exists(path) || QFile::copy(fixture, path))
                   ? path
                   : QString();
    }

    void aSheetIsChosenByNameAndItsColumnsByTheirLetters() {
        // A text file's choices made before.
        DataFileOptions before;
        before.delimiter = ';';
        before.encoding = TextEncoding::ShiftJis;
        rememberImportChoices(before);

        const QString path = spreadsheet();
        QVERIFY(!path.isEmpty());
        session.dialogs.answer = path;
        QStringList sheets;
        QStringList wideColumns;
        QStringList wideRoles;
        QStringList longRoles;
        QString message;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            sheets = items(dialog.Sheet);
            wideColumns = items(dialog.SubjectColumn).mid(2);
            dialog.SubjectColumn->setCurrentIndex(2);
            wideRoles = headers(dialog.FileRows);
            // The other sheet, read long.
            dialog.Sheet->setCurrentIndex(dialog.Sheet->findText(QStringLiteral("long")));
            dialog.Layout->setCurrentIndex(1);
            dialog.SubjectColumn->setCurrentIndex(0);
            dialog.ConditionColumn->setCurrentIndex(1);
            dialog.ValueColumn->setCurrentIndex(2);
            longRoles = headers(dialog.FileRows);
            message = dialog.Message->text();
            return true;
        };
        session.form->ImportAction->trigger();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(sheets, (QStringList{"wide", "long"}));
        QCOMPARE(wideColumns, (QStringList{"A 列: 被験者", "B 列: 前", "C 列: 中", "D 列: 後"}));
        QCOMPARE(wideRoles, (QStringList{"A 被験者", "B", "C", "D"}));
        QCOMPARE(longRoles, (QStringList{"A 被験者", "B 条件", "C 値"}));
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(session.body().front(), (QStringList{"前", "中", "後"}));

        // The next text file: the spreadsheet's choices, the text file's delimiter and encoding.
        session.dialogs.answer = test_support::writeFile(dir, "next.csv", "s;c;v\na;1;2\n");
        QStringList proposed;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            proposed << dialog.Layout->currentText().left(5) << dialog.Delimiter->currentText()
                     << dialog.Encoding->currentText();
            return false;
        };
        session.form->ImportAction->trigger();
        QCOMPARE(proposed, (QStringList{"ロング形式", ";", "Shift-JIS"}));
    }
};

QTEST_MAIN(SpreadsheetImportUserTest)
#include "spreadsheet_import_user_test.moc"
