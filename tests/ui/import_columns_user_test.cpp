// The data file's dialog's column choices as a user makes them for a long file with more than
// one factor: each column of the file's first rows headed by the role chosen for it, the group
// and further condition columns ticked in their lists, the columns found by their headers in
// the next file, choices remembered by a header no longer in the file falling back to the
// first proposal, and the cell that cannot be read marked among the file's first rows.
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
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace rmanova;

namespace {

// The match is exact, so the text must include the column's number as the dialog shows it, such as
// "3 列目: a". When nothing matches, the box keeps its choice and the caller gets false, which the
// tests join with && to stop an import that was not set up as meant.
bool choose(QComboBox *box, const QString &text) {
    const int at = box->findText(text);
    if (at >= 0) {
        box->setCurrentIndex(at);
    }
    return at >= 0;
}

// Ticks the item of `list` whose text is `text`; false when there is none.
bool tick(QListWidget *list, const QString &text) {
    // The tick goes through the item itself, as a user's click would, so the list reports the
    // change to the dialog. The search ends at the first item with that text.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text) {
            list->item(row)->setCheckState(Qt::Checked);
            return true;
        }
    }
    return false;
}

// The texts come in the order of the list, not in the order of ticking. With nothing ticked the
// result is an empty list, which adds no element when it is streamed into another QStringList.
QStringList ticked(const QListWidget *list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked) {
            texts.append(list->item(row)->text());
        }
    }
    return texts;
}

// A column must have a header item of its own here: for one without, QTableWidget returns null and
// this would dereference it.
QStringList headers(const QTableWidget *table) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        texts.append(table->horizontalHeaderItem(c)->text());
    }
    return texts;
}

// Two subjects in two groups, two factors of two levels each, one value per cell.
const QByteArray kTwoFactors = "id,grp,a,b,v\n"
                               "s1,g1,x,p,1\ns1,g1,x,q,2\ns1,g1,y,p,3\ns1,g1,y,q,4\n"
                               "s2,g2,x,p,5\ns2,g2,x,q,6\ns2,g2,y,p,7\ns2,g2,y,q,9\n";

} // namespace

// The tests share one pattern: set the file dialog's answer, set a lambda that plays the user in
// the import dialog, trigger the action, then compare. The lambdas just record what they see,
// because a failing QVERIFY or QCOMPARE returns from the function it stands in and could not end
// the test from there. They capture locals of the test by reference, so a later test must set its
// own before it triggers an import.
class ImportColumnsUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

    QString file(const QString &name, const QByteArray &bytes) {
        return test_support::writeFile(dir, name, bytes);
    }

private slots:
    // The variable has to be set before anything opens the settings, because on Unix QSettings
    // looks up the user's folder once and keeps it. The folder is checked first, since the path
    // put into the variable is built from it.
    void initTestCase() {
        QVERIFY(dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    // This runs before each data row too, so a row starts from the default choices and not from
    // those the previous row left in the settings.
    void init() {
        rememberImportChoices(DataFileOptions{});
        QVERIFY(session.start());
    }

    // Qt Test calls this after a failed check as well, so a window does not live on into the next
    // row.
    void cleanup() { session.form.reset(); }

    void eachColumnIsHeadedByItsRoleAndFoundByItsHeaderNextTime() {
        session.dialogs.answer = file("two_factors.csv", kTwoFactors);
        QStringList roles;
        QStringList lists;
        // Starts as true so that the check below fails if the dialog is never run.
        bool moreEnabledWide = true;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            // The wide layout has no further condition columns to tick.
            moreEnabledWide = dialog.MoreConditionColumns->isEnabled();
            // Index 1 is the long layout. It is selected before any column, because the further
            // condition columns can be ticked only in that layout.
            dialog.Layout->setCurrentIndex(1);
            for (int row = 0; row < dialog.GroupColumns->count(); ++row) {
                lists.append(dialog.GroupColumns->item(row)->text());
            }
            // The && stops at the first choice that cannot be made. The lambda then returns false,
            // nothing is imported, and the comparisons after the import fail.
            const bool chosen = choose(dialog.SubjectColumn, QStringLiteral("1 列目: id")) &&
                                choose(dialog.ConditionColumn, QStringLiteral("3 列目: a")) &&
                                choose(dialog.ValueColumn, QStringLiteral("5 列目: v")) &&
                                tick(dialog.GroupColumns, QStringLiteral("2 列目: grp")) &&
                                tick(dialog.MoreConditionColumns, QStringLiteral("4 列目: b"));
            // Read after the last choice, so the headings show the roles just given and not the
            // ones first proposed.
            roles = headers(dialog.FileRows);
            return chosen && dialog.MoreConditionColumns->isEnabled() &&
                   dialog.Message->text().isEmpty();
        };
        session.form->ImportAction->trigger();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QVERIFY(!moreEnabledWide);
        QCOMPARE(lists,
                 (QStringList{"1 列目: id", "2 列目: grp", "3 列目: a", "4 列目: b", "5 列目: v"}));
        // The column ticked as a further condition gets the same heading as the one chosen in the
        // box: columns 3 and 4 are both 条件.
        QCOMPARE(roles, (QStringList{"1 被験者", "2 群", "3 条件", "4 条件", "5 値"}));
        // The eight value lines of the file become two rows, as each subject has 2 x 2 = 4 cells.
        QCOMPARE(session.body().size(), 3); // the labels and two subjects

        // A new window, the same kind of file with its columns in another order: the columns
        // chosen are found by their headers.
        QVERIFY(session.start());
        // The columns now run v, b, a, grp, id, so a choice remembered by place would give the
        // wrong one: the subject was column 1 and is now column 5.
        session.dialogs.answer = file("reordered.csv", "v,b,a,grp,id\n1,p,x,g1,s1\n2,q,x,g1,s1\n"
                                                       "3,p,y,g1,s1\n4,q,y,g1,s1\n");
        QStringList proposed;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            // Five characters are just "ロング形式", which leaves the rest of the entry's wording out
            // of the comparison. A ticked column would add a fifth string to the four expected
            // below.
            proposed << dialog.Layout->currentText().left(5) << dialog.SubjectColumn->currentText()
                     << dialog.ConditionColumn->currentText() << dialog.ValueColumn->currentText()
                     << ticked(dialog.GroupColumns) << ticked(dialog.MoreConditionColumns);
            roles = headers(dialog.FileRows);
            return false;
        };
        session.form->ImportAction->trigger();
        // The ticks belong to the one file: none is proposed for the next.
        QCOMPARE(proposed, (QStringList{"ロング形式", "5 列目: id", "3 列目: a", "1 列目: v"}));
        // Columns 2 and 4, b and grp, had roles in the first file. Without their ticks they are
        // headed by their number alone.
        QCOMPARE(roles, (QStringList{"1 値", "2", "3 条件", "4", "5 被験者"}));
    }

    void choicesOfColumnsNoLongerThereFallBack_data() {
        // A choice is stored as "name:" with a header or "position:" with a place counted from 1,
        // so "position:2" means grp and "position:9" lies past the five columns.
        QTest::addColumn<QString>("subject"); // as remembered
        QTest::addColumn<QString>("proposed");
        QTest::newRow("a header not in the file") << "name:nobody"
                                                  << "1 列目: id";
        QTest::newRow("a place past the last column") << "position:9"
                                                      << "1 列目: id";
        QTest::newRow("a place that is no number") << "position:x"
                                                   << "1 列目: id";
        QTest::newRow("a place kept") << "position:2"
                                      << "2 列目: grp";
    }

    void choicesOfColumnsNoLongerThereFallBack() {
        QFETCH(QString, subject);
        QFETCH(QString, proposed);
        {
            // These values replace the defaults that init() stored. The block ends before the
            // import, so the settings object is destroyed and its changes are written out by then.
            // The row with "position:2" shows that the dialog reads them: without them column 1
            // would be proposed.
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                               QStringLiteral("rmanova"), QStringLiteral("rmanova"));
            settings.beginGroup(QStringLiteral("import"));
            settings.setValue(QStringLiteral("layout"), QStringLiteral("long"));
            settings.setValue(QStringLiteral("subject"), subject);
            settings.setValue(QStringLiteral("condition"), QStringLiteral("name:gone"));
            settings.setValue(QStringLiteral("value"), QStringLiteral("none"));
        }
        session.dialogs.answer = file("fallback.csv", kTwoFactors);
        QStringList seen;
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            seen << dialog.SubjectColumn->currentText() << dialog.ConditionColumn->currentText()
                 << dialog.ValueColumn->currentText();
            return false;
        };
        session.form->ImportAction->trigger();
        // The condition and the value fall back to columns 2 and 3 whatever the subject is. In the
        // last row the subject keeps column 2 as well, so one column is proposed for two roles.
        QCOMPARE(seen, (QStringList{proposed, "2 列目: grp", "3 列目: a"}));
    }

    void theCellThatCannotBeReadIsMarkedInTheFilesRows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QString>("why"); // the message's end
        QTest::addColumn<int>("row");     // of the marked cell in the file's rows, from 0
        QTest::addColumn<int>("column");
        QTest::newRow("no number") << QByteArray("a,b\n1,x\n2,3\n") << false
                                   << "2 行目 2 列目: \"x\" は数値ではありません" << 1 << 1;
        QTest::newRow("a field missing: where it would be")
            << QByteArray("id,a,b\ns1,1,2\ns2,3\n") << false
            << "3 行目 3 列目: フィールドが 2 個あります (見出しの行は 3 個)" << 2 << 2;
        QTest::newRow("a pair twice") << QByteArray("s,c,v\na,1,2\na,1,3\n") << true
                                      << "3 行目 3 列目: 被験者 \"a\"、条件 \"1\" の値が 2 行目にも"
                                         "あります (同じ組み合わせの値は平均する指定のときだけ"
                                         "読みます)"
                                      << 2 << 2;
    }

    void theCellThatCannotBeReadIsMarkedInTheFilesRows() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isLong);
        QFETCH(QString, why);
        QFETCH(int, row);
        QFETCH(int, column);
        const QString path = file("unreadable.csv", bytes);
        session.dialogs.answer = path;
        QString message;
        QString importTip;
        bool importEnabled = true;
        // After the lambda this pointer is compared with null and not followed, since the dialog's
        // items need not outlive the dialog. What the test needs from the item is copied while the
        // dialog is open.
        QTableWidgetItem *marked = nullptr;
        QString markedTip;
        bool markedColoured = false;
        std::pair<int, int> markedAt{-1, -1};
        session.dialogs.importAnswer = [&](ImportDialog &dialog) {
            if (isLong) {
                dialog.Layout->setCurrentIndex(1);
            }
            message = dialog.Message->text();
            QPushButton *import = dialog.Buttons->button(QDialogButtonBox::Ok);
            importEnabled = import->isEnabled();
            importTip = import->toolTip();
            // The dialog is expected to make the unreadable cell the current one. For the row with
            // a missing field this also needs an item at a place where the file has no text, as
            // currentItem() would otherwise be null.
            marked = dialog.FileRows->currentItem();
            if (marked != nullptr) {
                markedAt = {marked->row(), marked->column()};
                markedTip = marked->toolTip();
                // An item without a colour of its own has a background of style NoBrush, so any
                // other style counts as marked, whichever colour it is.
                markedColoured = marked->background().style() != Qt::NoBrush;
            }
            return true; // pressed while disabled: nothing happens
        };
        const QList<QStringList> before = session.body();
        session.form->ImportAction->trigger();
        QCOMPARE(message, QStringLiteral("ファイル \"%1\" を読み込めません: %2").arg(path, why));
        QVERIFY(!importEnabled);
        QCOMPARE(importTip, QStringLiteral("ファイルの先頭を読めないため、取り込めません"));
        QVERIFY(marked);
        QCOMPARE(markedAt, std::pair(row, column));
        QVERIFY(markedColoured);
        QCOMPARE(markedTip, message);
        QCOMPARE(session.body(), before); // nothing imported
        QCOMPARE(session.form->undoStack().count(), 0);
    }
};

// The macro creates the application object before the tests run, which initTestCase() relies on
// for qApp. The .moc file is included after it because it needs the full class definition.
QTEST_MAIN(ImportColumnsUserTest)
#include "import_columns_user_test.moc"
