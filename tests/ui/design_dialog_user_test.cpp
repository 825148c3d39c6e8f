// The design dialog (計画…) driven as a user drives it: the factors' tables typed into and
// rows removed, groups from a pattern and pasted from a spreadsheet, what cannot be a design
// refused with its reason and OK disabled, a measured factor marked, a design proposed again
// with its groups in their order, 計画なし, and the dialog dismissed or confirmed from the main
// window and the analysis window.
#include "user_session.h"

#include "statistics/summary/worksheet_design.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "worksheet/subject_ids.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <optional>
#include <string>
#include <vector>

using namespace rmanova;
using test_support::UserSession;

namespace {

// Two conditions, eight subjects.
const QList<QStringList> kTwoByEight = {
    {"前", "後"}, {"3", "5"}, {"4", "6"}, {"2", "5"}, {"5", "8"},
    {"4", "4"},   {"3", "6"}, {"6", "9"}, {"5", "7"},
};

// Writes a cell whether or not it has an item yet: a missing item is created and handed to the
// table, which then owns it, and an existing one is changed in place so its other data, such as a
// check state, stays. The tests call nothing afterwards; the dialog is expected to follow the
// table's own change signals.
void setText(QTableWidget *table, int row, int column, const QString &text) {
    QTableWidgetItem *item = table->item(row, column);
    if (item == nullptr) {
        table->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

// Gives one string per row, top to bottom. A cell without an item reads as an empty string, the
// same as a cleared one, and since the list is as long as the table, comparing it also checks the
// number of rows.
QStringList column(const QTableWidget *table, int column) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, column);
        texts.append(item != nullptr ? item->text() : QString());
    }
    return texts;
}

// Reads the button itself, so a test sees what the user could press and not only what problem()
// reports.
bool okEnabled(const DesignDialog &dialog) {
    return dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
}

} // namespace

// Each test function, and each data row of one, runs between init() and cleanup() on a fresh
// eight-subject worksheet. The tests either build a DesignDialog themselves and work its widgets,
// or set session.dialogs.designAnswer and let the main or analysis window open the dialog.
class DesignDialogUserTest : public QObject {
    Q_OBJECT

private:
    // One object serves every test, so whatever a test leaves in it must be put back by start():
    // the form is dropped in cleanup(), and designDialogs is compared with absolute counts in two
    // tests.
    UserSession session;

    // Builds the dialog on the session's current worksheet and subject ids, without showing it.
    // With no argument it starts with no design; otherwise it is filled from the one given. The
    // caller's local pointer destroys it before cleanup() drops the form it was built from.
    std::unique_ptr<DesignDialog>
    openDialog(const std::optional<design::Design> &current = std::nullopt) {
        return std::make_unique<DesignDialog>(session.sheet(), session.form->model().subjectIds(),
                                              current);
    }

private slots:
    // start() must come before fill(), which needs the form. If start() fails, QVERIFY leaves
    // init() and Qt Test skips the test function, so no test goes on without a form.
    void init() {
        QVERIFY(session.start());
        session.fill(kTwoByEight);
    }
    void cleanup() { session.form.reset(); }

    void withoutFactorsTheConditionsAreOneFactorAndRowsComeAndGo() {
        auto dialog = openDialog();
        QVERIFY(!dialog->design());
        QCOMPARE(dialog->Product->text(),
                 QStringLiteral("被験者内要因なし: 条件 2 個をそのまま 1 つの要因とします"));
        QVERIFY(okEnabled(*dialog));
        // Column 0 of the preview names the conditions in worksheet order; each factor adds a
        // column after it holding the level that falls to each condition.
        QCOMPARE(column(dialog->Preview, 0), (QStringList{"前", "後"}));

        // A row added and left empty is no factor yet.
        dialog->AddWithinButton->click();
        QCOMPARE(dialog->WithinFactors->rowCount(), 1);
        QVERIFY(!dialog->design());
        setText(dialog->WithinFactors, 0, 0, QStringLiteral("時期"));
        // A bare number is a count of levels, named from 1 up: "2" gives "1" and "2". Their
        // product of 2 equals the two conditions, so the preview can be filled and OK stays
        // enabled.
        setText(dialog->WithinFactors, 0, 1, QStringLiteral("2"));
        QCOMPARE(dialog->Product->text(), QStringLiteral("水準の積 2 (条件 2 個) ✓"));
        QCOMPARE(column(dialog->Preview, 1), (QStringList{"1", "2"}));
        QVERIFY(okEnabled(*dialog));
        QVERIFY(dialog->problem().isEmpty());

        // Removed with none chosen: the last row; with no row left, nothing happens.
        dialog->WithinFactors->setCurrentCell(-1, -1);
        dialog->RemoveWithinButton->click();
        QCOMPARE(dialog->WithinFactors->rowCount(), 0);
        dialog->RemoveWithinButton->click();
        QCOMPARE(dialog->WithinFactors->rowCount(), 0);
        QVERIFY(!dialog->design());

        dialog->AddBetweenButton->click();
        dialog->AddBetweenButton->click();
        // Every row of the between-factor table has its own column in the table of groups, so two
        // rows added make two columns, and removing one row must take one column with it.
        QCOMPARE(dialog->Groups->columnCount(), 2);
        dialog->BetweenFactors->setCurrentCell(0, 0);
        dialog->RemoveBetweenButton->click();
        QCOMPARE(dialog->BetweenFactors->rowCount(), 1);
        QCOMPARE(dialog->Groups->columnCount(), 1);
    }

    void whatCannotBeADesignIsRefusedWithItsReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("levels");
        // With two conditions, this row and the next fail on the count, 1 and 3 levels against 2.
        QTest::newRow("too few levels") << "時期"
                                        << "1";
        QTest::newRow("too many levels") << "時期"
                                         << "a, b, c";
        // From here on the text has two fields around one comma, so the count would fit and the
        // fault lies in the name or in the levels themselves.
        QTest::newRow("no name") << ""
                                 << "前, 後";
        QTest::newRow("an empty level") << "時期"
                                        << "前, ";
        QTest::newRow("a level twice") << "時期"
                                       << "前, 前";
    }

    void whatCannotBeADesignIsRefusedWithItsReason() {
        QFETCH(QString, name);
        QFETCH(QString, levels);
        auto dialog = openDialog();
        dialog->addWithinFactor(name, levels);
        // A refused design is still a design: design() has a value while problem() gives the
        // reason and OK is disabled. An empty design() means no factors at all, which may be
        // confirmed.
        QVERIFY(dialog->design());
        QVERIFY2(!dialog->problem().isEmpty(), qPrintable(dialog->Product->text()));
        QVERIFY(!okEnabled(*dialog));
        // Mended, it may be confirmed.
        setText(dialog->WithinFactors, 0, 0, QStringLiteral("時期"));
        setText(dialog->WithinFactors, 0, 1, QStringLiteral("前、後"));
        QVERIFY2(dialog->problem().isEmpty(), qPrintable(dialog->problem()));
        QVERIFY(okEnabled(*dialog));
    }

    void levelsAreReadAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("levels");
        // Spaces around the number are dropped before it is read as a count.
        QTest::newRow("a number") << " 2 " << QStringList{"1", "2"};
        QTest::newRow("commas of each kind")
            << "前，後、中,終" << QStringList{"前", "後", "中", "終"};
        // A count of zero would leave a factor without levels, so "0" is kept as the name of a
        // single level.
        QTest::newRow("zero") << "0" << QStringList{"0"};
        // A number past the most levels allowed is not expanded either; it too becomes one level's
        // name.
        QTest::newRow("past the most levels") << "100001" << QStringList{"100001"};
        QTest::newRow("a word") << "前" << QStringList{"前"};
    }

    void levelsAreReadAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QStringList, levels);
        auto dialog = openDialog();
        dialog->addWithinFactor(QStringLiteral("時期"), typed);
        const std::optional<design::Design> d = dialog->design();
        QVERIFY(d);
        QStringList read;
        for (const std::string &level : d->within[0].levels) {
            read.append(QString::fromStdString(level));
        }
        QCOMPARE(read, levels);
        // Only two levels fit the two conditions, so of the five data rows just the first may be
        // confirmed; the others are read as typed but give four levels or one.
        QCOMPARE(okEnabled(*dialog), levels.size() == 2);
    }

    void threeFactorsShowTheirProductAndNoCellsWhileItDoesNotFit() {
        auto dialog = openDialog();
        for (const char *name : {"a", "b", "c"}) {
            dialog->addWithinFactor(QString::fromLatin1(name), QStringLiteral("2"));
        }
        QCOMPARE(dialog->Product->text(),
                 QStringLiteral("水準の積 2 × 2 × 2 = 8 (条件 2 個) — 合いません"));
        // One column for the conditions and one for each of the three factors. The columns are
        // there although 8 cells cannot be laid over 2 conditions; only their contents are left
        // empty.
        QCOMPARE(dialog->Preview->columnCount(), 4);
        QCOMPARE(column(dialog->Preview, 0), (QStringList{"前", "後"}));
        QCOMPARE(column(dialog->Preview, 1), (QStringList{"", ""}));
        QCOMPARE(dialog->Preview->horizontalHeaderItem(3)->text(), QStringLiteral("c"));
        QVERIFY(!okEnabled(*dialog));
    }

    void subjectsWithAnIdAreNamedByIt() {
        // Three ids for eight subjects: the second is empty and the last five are absent, and both
        // cases must fall back to the worksheet's caption alone.
        SubjectIds ids;
        ids.push_back("p01");
        ids.push_back("");
        ids.push_back("p03");
        DesignDialog dialog(session.sheet(), ids, std::nullopt);
        // Captions are in the worksheet's column 0 as Shift-JIS. The subjects begin at row 2, so
        // subject index r has its caption in row r + 2, as in 0 and 2 or 7 and 9 below.
        const auto caption = [this](int row) {
            return fromShiftJis(session.sheet().Cells(0, row));
        };
        QCOMPARE(dialog.Groups->verticalHeaderItem(0)->text(),
                 QStringLiteral("p01 (%1)").arg(caption(2)));
        QCOMPARE(dialog.Groups->verticalHeaderItem(1)->text(), caption(3));
        QCOMPARE(dialog.Groups->verticalHeaderItem(2)->text(),
                 QStringLiteral("p03 (%1)").arg(caption(4)));
        QCOMPARE(dialog.Groups->verticalHeaderItem(7)->text(), caption(9));
    }

    void groupsComeFromAPatternAPasteAndTyping() {
        auto dialog = openDialog();
        // No between factor to apply a pattern to.
        dialog->Pattern->setText(QStringLiteral("1-4: A, 5-8: B"));
        dialog->ApplyPatternButton->click();
        QCOMPARE(dialog->problem(), QStringLiteral("型を当てはめる被験者間要因がありません"));
        dialog->pasteGroups(QStringLiteral("A\nB\n")); // no factor chosen: nothing happens
        QCOMPARE(dialog->Groups->columnCount(), 0);

        dialog->AddBetweenButton->click();
        setText(dialog->BetweenFactors, 0, 0, QStringLiteral("群"));
        QVERIFY(!dialog->problem().isEmpty()); // every subject lacks a group
        QVERIFY(!okEnabled(*dialog));

        // A pattern that cannot be read changes nothing and says why.
        dialog->Pattern->setText(QStringLiteral("1-4 A"));
        dialog->ApplyPatternButton->click();
        QVERIFY(!dialog->problem().isEmpty());
        QCOMPARE(column(dialog->Groups, 0), QStringList(8, QString()));

        dialog->Pattern->setText(QStringLiteral("1-4: A, 5-8: B"));
        dialog->ApplyPatternButton->click();
        QCOMPARE(column(dialog->Groups, 0), (QStringList{"A", "A", "A", "A", "B", "B", "B", "B"}));
        // A pattern applied successfully also clears the message left by the one before it.
        QVERIFY2(dialog->problem().isEmpty(), qPrintable(dialog->problem()));
        QVERIFY(okEnabled(*dialog));

        // A spreadsheet's column pasted from the current cell down: the first field of each
        // line, as far as the subjects go; Ctrl+V takes the clipboard's.
        dialog->Groups->setCurrentCell(5, 0);
        // Four lines are pasted at row 5 but only rows 5, 6 and 7 remain, so the fourth is
        // dropped. The "x" after the tab is ignored, and the carriage returns do not end up in the
        // groups.
        dialog->pasteGroups(QStringLiteral("C\tx\r\nC\r\nC\r\nC\r\n"));
        QCOMPARE(column(dialog->Groups, 0), (QStringList{"A", "A", "A", "A", "B", "C", "C", "C"}));
        dialog->show();
        // The dialog has been worked unshown until now; the key press needs a real window that can
        // take the focus.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::clipboard()->setText(QStringLiteral("B\nB\n"));
        dialog->Groups->setFocus();
        // The paste starts here, so the clipboard's two lines replace the C of rows 6 and 7 with
        // B, and row 5 keeps its own.
        dialog->Groups->setCurrentCell(6, 0);
        QTest::keyClick(dialog->Groups, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(column(dialog->Groups, 0), (QStringList{"A", "A", "A", "A", "B", "C", "B", "B"}));

        // A cell typed; the levels in the order they first appear, 測定 marked.
        setText(dialog->Groups, 0, 0, QStringLiteral("C"));
        // Column 1 of the between-factor table is the check box that becomes the factor's observed
        // flag.
        dialog->BetweenFactors->item(0, 1)->setCheckState(Qt::Checked);
        const std::optional<design::Design> d = dialog->design();
        QVERIFY(d);
        QCOMPARE(d->between.size(), std::size_t{1});
        QCOMPARE(d->between[0].name, std::string("群"));
        QVERIFY(d->between[0].observed);
        // The groups now read C, A, A, A, B, C, B, B. Taken as they first appear, C is 0, A is 1
        // and B is 2, which gives the levelOf compared next.
        QCOMPARE(d->between[0].levels, (std::vector<std::string>{"C", "A", "B"}));
        QCOMPARE(d->between[0].levelOf, (std::vector<std::int32_t>{0, 1, 1, 1, 2, 0, 2, 2}));
        QCOMPARE(dialog->Groups->horizontalHeaderItem(0)->text(), QStringLiteral("群"));

        // Choosing a factor's row chooses its column of groups, and the other way round.
        dialog->AddBetweenButton->click();
        dialog->Groups->setCurrentCell(0, 0);
        QCOMPARE(dialog->BetweenFactors->currentRow(), 0);
        dialog->BetweenFactors->setCurrentCell(1, 0);
        QCOMPARE(dialog->Groups->currentColumn(), 1);
    }

    void aDesignProposedAgainKeepsItsGroupsAndTheirOrder() {
        design::Design proposed;
        proposed.within.push_back({"時期", {"前", "後"}});
        design::BetweenFactor group;
        group.name = "群";
        group.observed = true;
        group.levels = {"B", "A"};
        // a level past the factor's and a subject beyond the worksheet's stay without a group
        group.levelOf = {0, 0, 0, 0, 1, kNoLevel, 1, 5, 1};
        proposed.between.push_back(group);
        auto dialog = openDialog(proposed);
        QCOMPARE(column(dialog->WithinFactors, 1), QStringList{"前, 後"});
        // levelOf indexes the proposed order B, A, so 0 reads B and 1 reads A. Row 5 is blank for
        // kNoLevel, row 7 for the index 5 in a factor of two levels, and the ninth entry has no
        // row to go to.
        QCOMPARE(column(dialog->Groups, 0), (QStringList{"B", "B", "B", "B", "A", "", "A", ""}));
        QCOMPARE(dialog->BetweenFactors->item(0, 1)->checkState(), Qt::Checked);
        QVERIFY(!okEnabled(*dialog)); // subjects 6 and 8 have no group
        setText(dialog->Groups, 5, 0, QStringLiteral("A"));
        setText(dialog->Groups, 7, 0, QStringLiteral("A"));
        QVERIFY(okEnabled(*dialog));
        std::optional<design::Design> d = dialog->design();
        QVERIFY(d);
        QCOMPARE(d->between[0].levels, (std::vector<std::string>{"B", "A"}));
        // A level no longer given goes; a new one follows those kept.
        for (int r = 0; r < 4; ++r) {
            setText(dialog->Groups, r, 0, QStringLiteral("C"));
        }
        d = dialog->design();
        // By first appearance this would be C, A. A keeps its place ahead because it was already a
        // level, B is gone with its last subject, and C is added at the end, so the first four
        // subjects now have index 1.
        QCOMPARE(d->between[0].levels, (std::vector<std::string>{"A", "C"}));
        QCOMPARE(d->between[0].levelOf, (std::vector<std::int32_t>{1, 1, 1, 1, 0, 0, 0, 0}));

        // 計画なし takes every factor away.
        dialog->NoDesignButton->click();
        QVERIFY(!dialog->design());
        QCOMPARE(dialog->WithinFactors->rowCount(), 0);
        QCOMPARE(dialog->Groups->columnCount(), 0);
        QVERIFY(okEnabled(*dialog));
    }

    void theMainWindowKeepsWhatIsConfirmedAndUndoesIt() {
        TForm1 &form = *session.form;
        // Cancel (the dialog dismissed): nothing changes.
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.addWithinFactor(QStringLiteral("時期"), QStringLiteral("2"));
            return false;
        };
        form.editDesign();
        QVERIFY(!form.designState().design());
        QVERIFY(!form.undoStack().canUndo());

        // OK with no factor, and none before: nothing changes either.
        session.dialogs.designAnswer = [](DesignDialog &) { return true; };
        form.editDesign();
        QVERIFY(!form.undoStack().canUndo());

        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.addWithinFactor(QStringLiteral("時期"), QStringLiteral("前, 後"));
            return true;
        };
        form.editDesign();
        QVERIFY(form.designState().design());
        QCOMPARE(form.designState().design()->within[0].name, std::string("時期"));
        QCOMPARE(form.undoStack().count(), 1);

        // The same design confirmed again is no change; 計画なし is one, and undo restores it.
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            return dialog.design().has_value();
        };
        form.editDesign();
        QCOMPARE(form.undoStack().count(), 1);
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.NoDesignButton->click();
            return true;
        };
        form.editDesign();
        QVERIFY(!form.designState().design());
        form.undoStack().undo();
        QVERIFY(form.designState().design());
        // One dialog for each editDesign() above: dismissed, confirmed empty, a new design, the
        // same design and none. The undo opens no dialog.
        QCOMPARE(session.dialogs.designDialogs, 5);
    }

    void theAnalysisWindowsButtonOpensTheDialogAndItsChoicesFollow() {
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QVERIFY(window->DesignButton->isVisible());
        QVERIFY(!window->Correction->isVisible()); // the one-way analysis's window
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            // Only a between factor is given, so the conditions themselves serve as the other
            // factor, and the plot has two factors to offer.
            dialog.addBetweenFactor(QStringLiteral("群"));
            dialog.applyPattern(0, QStringLiteral("1-4: A, 5-8: B"));
            return true;
        };
        window->DesignButton->click();
        QCOMPARE(session.dialogs.designDialogs, 1);
        // The results come later than the click, so the summary and the widgets that follow it may
        // be read only after this wait.
        QVERIFY(session.waitForAnalysis());
        QVERIFY(window->summary() && window->summary()->design);
        QVERIFY(window->Correction->isVisible());
        QCOMPARE(window->PlotX->count(), 2); // 条件 and 群
        QCOMPARE(window->PlotLines->currentIndex(), 2);
        QCOMPARE(window->PlotPanels->currentIndex(), 0);
        QVERIFY(!window->SavePlotButton->isVisible());

        // An effect chosen in the ANOVA table: its follow-ups on their page.
        QTableView *effects = window->tableView(QStringLiteral("effects"));
        QVERIFY(effects);
        // -1 means no effect is chosen; otherwise the value is the row in the effects table.
        QCOMPARE(window->followedEffect(), -1);
        effects->setCurrentIndex(effects->model()->index(0, 0));
        QCOMPARE(window->followedEffect(), 0);
        const QString name = effects->model()->index(0, 0).data().toString();
        QCOMPARE(window->Tabs->tabText(window->Tabs->indexOf(window->FollowUpsPage)),
                 QStringLiteral("追加の検定: ") + name);
        // Emitted directly in place of a double click or Enter. Making a row current retitles the
        // follow-ups tab; activating it brings that page to the front.
        emit effects->activated(effects->model()->index(0, 0));
        QCOMPARE(window->Tabs->currentWidget(), window->FollowUpsPage);

        // Each choice recomputes; the effect chosen stays chosen.
        window->Adjustment->setCurrentIndex(2);
        QVERIFY(session.waitForAnalysis());
        QCOMPARE(window->options().adjust, design::Adjustment::bonferroni);
        QCOMPARE(window->followedEffect(), 0);
        window->PlotBars->setCurrentIndex(1);
        window->PlotSubjects->setChecked(true);
        QVERIFY(!window->DesignPlotProblem->isVisible());
        // Index 0 is no lines and no panels in these two boxes, so this takes the plot from lines
        // to panels, and the plot must still be possible.
        window->PlotLines->setCurrentIndex(0);
        window->PlotPanels->setCurrentIndex(2);
        QVERIFY(!window->DesignPlotProblem->isVisible());

        // The design taken away: the one-way analysis's window again.
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.NoDesignButton->click();
            return true;
        };
        window->DesignButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY(!window->summary()->design);
        QVERIFY(!window->Correction->isVisible());
        QVERIFY(window->SavePlotButton->isVisible());
        // The effects went with the design, so the choice made above must not linger as a row
        // number.
        QCOMPARE(window->followedEffect(), -1);

        // A single factor: along the axis, no lines, no panels; each effect has its page.
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.addWithinFactor(QStringLiteral("時期"), QStringLiteral("前, 後"));
            return true;
        };
        window->DesignButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY(window->summary()->design);
        QCOMPARE(window->PlotX->count(), 1);
        QCOMPARE(window->PlotLines->currentIndex(), 0);
        QCOMPARE(window->PlotPanels->currentIndex(), 0);
        // Looked up again and not reused from above, since the window has been through the one-way
        // analysis in between.
        effects = window->tableView(QStringLiteral("effects"));
        QVERIFY(effects);
        effects->setCurrentIndex(effects->model()->index(0, 0));
        QCOMPARE(window->followedEffect(), 0);
        QVERIFY(window->FollowUpsHint->text().startsWith(QStringLiteral("時期 の追加の検定")));
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(DesignDialogUserTest)
#include "design_dialog_user_test.moc"
