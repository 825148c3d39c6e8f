// The worksheet's factorial design in the window, driven as a user drives it: 計画… defines it,
// the analysis window shows the design's tables (the same rows as the summary with that design),
// a shape change it no longer fits is reported instead of analysed, undo takes design changes
// back, a data file's design comes with its import, and choosing an effect shows its follow-ups.
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/worksheet_design.h"
#include "statistics/tables/summary_model.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/interaction_plot.h"
#include "ui/string_grid.h"
#include "ui/summary_table_model.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

// Maxwell & Delaney's angle x noise data: 10 subjects, the conditions 0/なし, 0/あり, 4/なし, ...
const QList<QStringList> kAngleNoise = {
    {"0なし", "0あり", "4なし", "4あり", "8なし", "8あり"},
    {"420", "480", "420", "600", "480", "780"},
    {"420", "360", "480", "480", "480", "600"},
    {"480", "660", "480", "780", "540", "780"},
    {"420", "480", "540", "780", "540", "900"},
    {"540", "480", "660", "660", "540", "720"},
    {"360", "360", "420", "480", "360", "540"},
    {"480", "540", "480", "720", "600", "840"},
    {"480", "540", "600", "720", "660", "900"},
    {"540", "480", "600", "720", "540", "780"},
    {"480", "540", "420", "660", "540", "780"},
};

// Makes the item when the cell has none, since item() gives null for a cell never filled, and
// otherwise changes its text in place.
void setText(QTableWidget *table, int row, int column, const QString &text) {
    QTableWidgetItem *item = table->item(row, column);
    if (item == nullptr) {
        table->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

// A cell without an item reads as an empty string, so an unfilled cell and one holding empty text
// look alike to the tests.
QString text(const QTableWidget *table, int row, int column) {
    const QTableWidgetItem *item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
}

// Every row of a view as texts.
QList<QStringList> rowsOf(const QTableView *view) {
    // Reads the display texts, so numbers come out rounded as the window shows them. effectsOf()
    // is the one to use for exact values.
    QList<QStringList> rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        // The reference stays good because nothing more is appended to rows until this row is
        // finished.
        QStringList &row = rows.emplace_back();
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            row.append(view->model()->index(r, c).data().toString());
        }
    }
    return rows;
}

// The same of a table of the model.
QList<QStringList> rowsOf(const Table &table) {
    // Gives the same shape as the overload for views, so the two results can be compared directly
    // and a difference in row count, column count or text fails.
    QList<QStringList> rows;
    for (const Row &r : table.rows) {
        QStringList &row = rows.emplace_back();
        for (const Cell &cell : r.cells) {
            row.append(QString::fromStdString(cell.text));
        }
    }
    return rows;
}

} // namespace

// The tests fill a worksheet, put an answer in dialogs for the dialog about to open, press the
// control that opens it, and wait for the analysis before reading the window. Expected results
// come from the library called directly (summaryEffects) or from the command line program run on
// the saved files (summaryOf, summaryText), so the window is held to the same numbers as both.
class DesignTest : public QObject {
    Q_OBJECT

private:
    // Declared before form, so it is destroyed after the form that was built on it.
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;

    // Takes the condition labels as the first list and a subject in each later one. The list must
    // not be empty, and its first row sets the number of columns.
    void fill(const QList<QStringList> &rows) {
        WorksheetModel &model = form->model();
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            // One column more for the subject captions: six conditions need seven columns.
            s.setColCount(static_cast<int>(rows[0].size()) + 1);
            // One row more for the condition captions. The eleven lists of kAngleNoise give twelve
            // rows: captions, labels and ten subjects.
            s.setRowCount(static_cast<int>(rows.size()) + 1);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            // Subjects begin at row 2, because row 1 holds the condition labels.
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                // The model does not count the caption row and column, so its index (r, c) is
                // column c + 1 and row r + 1 of the worksheet.
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
        // Filling must not count as steps of the user. The tests look at what undo takes back, and
        // one expects undo to be disabled when no design was accepted.
        form->undoStack().clear();
    }

    // Takes worksheet coordinates, column first, and turns them into the model's by taking one
    // from each: select(6, 2) gives index(1, 5), the first subject's sixth condition.
    void select(int col, int row) {
        // An editor still open is committed before the current cell moves, so its text is settled
        // first.
        form->StringGrid1->commitOpenEditor();
        form->StringGrid1->setCurrentIndex(form->model().index(row - 1, col - 1));
    }

    // Gives null when the analysis does not finish in time, which callers check with QVERIFY
    // before they use the window.
    AnalysisWindow *openAnalysis() {
        form->showAnalysis();
        form->activateWindow();
        return waitForAnalysis() ? form->analysisWindow() : nullptr;
    }

    bool waitForAnalysis() {
        // Runs the event loop until the window exists and has stopped computing, or gives false
        // after 60 seconds. With computing() already false it returns at once, so it relies on a
        // change marking the window as computing before control comes back here.
        return QTest::qWaitFor(
            [this] {
                const AnalysisWindow *window = form->analysisWindow();
                return window != nullptr && !window->computing();
            },
            60'000);
    }

    // Defines angle x noise in the dialog, as a user types it; with `groups`, a between factor
    // 群 from that pattern.
    void answerAngleNoise(const QString &groups = {}) {
        // The answer runs later, when a dialog opens, so groups is captured by value: the argument
        // is gone by then.
        dialogs.designAnswer = [groups](DesignDialog &dialog) {
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 0, 0, QStringLiteral("角度"));
            setText(dialog.WithinFactors, 0, 1, QStringLiteral("0, 4, 8"));
            // Giving up here leaves the worksheet without the design, so the caller's later checks
            // fail and point to the dialog.
            if (dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled()) {
                return false; // 3 levels against 6 conditions cannot be confirmed
            }
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 1, 0, QStringLiteral("騒音"));
            // The levels are separated by the Japanese comma here and by the Latin one above; both
            // must be read as separators.
            setText(dialog.WithinFactors, 1, 1, QStringLiteral("なし、あり"));
            if (!groups.isEmpty()) {
                dialog.AddBetweenButton->click();
                setText(dialog.BetweenFactors, 0, 0, QStringLiteral("群"));
                dialog.Pattern->setText(groups);
                // The click carries no column of its own, so the column of 群 is made the current
                // one first.
                dialog.Groups->setCurrentCell(0, 0);
                dialog.ApplyPatternButton->click();
            }
            return true;
        };
    }

    // Saves the worksheet as `name` through 保存's dialog; its path.
    QString save(const QString &name) {
        // The name also decides the design file's name, and the directory is shared by all tests
        // of the class, so each test uses names of its own.
        const QString path = dir.filePath(name);
        // Set before the click, because the path is asked for while the click is handled.
        dialogs.answer = path;
        form->SaveButton->click();
        return path;
    }

    // Answers the file dialog in the same way as save(). Messages about a design file that was not
    // used collect in dialogs.messages.
    void load(const QString &path) {
        dialogs.answer = path;
        form->LoadButton->click();
    }

    // What `rmanova summary FILE OPTIONS` writes (text), with the design file beside FILE.
    QString summaryText(const QString &path, const QStringList &options) {
        QProcess program;
        // The program's path is a macro that must be a string literal, since QStringLiteral needs
        // one.
        program.start(QStringLiteral(RMANOVA_EXECUTABLE),
                      QStringList{QStringLiteral("summary"), path} + options);
        // A program that cannot start, runs for more than a minute or ends with an error gives its
        // error output in place of the tables, so the caller's comparison fails and shows the
        // reason.
        if (!program.waitForFinished(60'000) || program.exitCode() != 0) {
            return QString::fromUtf8(program.readAllStandardError());
        }
        return QString::fromUtf8(program.readAllStandardOutput());
    }

    // Each effect and its F as `rmanova summary FILE --json` gives them, with the design file
    // beside FILE.
    QStringList summaryOf(const QString &path, const QStringList &options = {}) {
        // Reads the same files through a separate process, so nothing held by the window can reach
        // the expected values.
        QProcess program;
        program.start(QStringLiteral(RMANOVA_EXECUTABLE),
                      QStringList{QStringLiteral("summary"), path, QStringLiteral("--json")} +
                          options);
        if (!program.waitForFinished(60'000) || program.exitCode() != 0) {
            // The error becomes the single entry of the list, where a failed comparison prints it.
            return {QString::fromUtf8(program.readAllStandardError())};
        }
        QStringList effects;
        // Output that is not JSON, or has no "effects", ends as an empty array and so an empty
        // list, which does not match a window that shows effects.
        const QJsonArray rows =
            QJsonDocument::fromJson(program.readAllStandardOutput()).object()["effects"].toArray();
        for (const QJsonValue &row : rows) {
            // Fifteen significant digits compare far more than the two decimals on show, yet leave
            // out the last bits in which a double may differ after being written and read back.
            effects.append(row["effect"].toString() + QLatin1Char(' ') +
                           QString::number(row["F"].toDouble(), 'g', 15));
        }
        return effects;
    }

    // The same of the window's effects table: its effects, joined by ":" as the summary's JSON
    // names them, and their exact F.
    static QStringList effectsOf(const QTableView *view) {
        QStringList effects;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            // Column 0 holds the effect's name with a spaced multiplication sign, so "角度 × 騒音"
            // becomes "角度:騒音" as in the JSON.
            QString name = view->model()->index(r, 0).data().toString();
            name.replace(QStringLiteral(" × "), QStringLiteral(":"));
            // Column 7 holds F. ExactRole gives the number behind the rounded text, written with
            // the same fifteen digits as in summaryOf().
            effects.append(
                name + QLatin1Char(' ') +
                QString::number(
                    view->model()->index(r, 7).data(SummaryTableModel::ExactRole).toDouble(), 'g',
                    15));
        }
        return effects;
    }

    // The effects table the summary gives of the worksheet under the design kept.
    Table summaryEffects() {
        // Needs a design that fits the worksheet: the design, the summary and the table are all
        // dereferenced unchecked. The options are the defaults, so the window must be at its
        // defaults too.
        const SummaryReading reading =
            summariseWithDesign(form->worksheet(), {}, *form->designState().design());
        // Returned by value, because the model that holds the table is a temporary that ends with
        // this statement.
        return *summaryModel(*reading.summary).find("effects");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Comes before initialiseApplication(), so configuration found through this variable
        // belongs to the test run alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() {
        // Several tests make choices in the import dialog. Putting the defaults back keeps the
        // result of one test from depending on which ran before it.
        rememberImportChoices(DataFileOptions{});
        // New fakes drop the answers, messages and counts of the previous test. The form is built
        // on them afterwards, cleanup() having removed the old one.
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    void cleanup() { form.reset(); }

    // The dialog is looked at twice, once with a design that does not fit and once with one that
    // does, and is then dismissed.
    void theDialogShowsTheProductAndEachConditionsCell() {
        fill(kAngleNoise);
        QStringList product;
        QList<QStringList> preview;
        QString problem;
        // The answer gives a bool, so QVERIFY and QCOMPARE, which return nothing, cannot stand
        // inside it. It gathers what it sees in locals, and these are compared once the dialog is
        // closed.
        dialogs.designAnswer = [&](DesignDialog &dialog) {
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 0, 0, QStringLiteral("角度"));
            // A lone number is a count of levels: "3" makes three levels, as the product text
            // below shows, and not one level called 3.
            setText(dialog.WithinFactors, 0, 1, QStringLiteral("3"));
            product.append(dialog.Product->text());
            // Read now, because the next lines complete the design and the problem would be gone.
            problem = dialog.problem();
            setText(dialog.WithinFactors, 0, 1, QStringLiteral("0, 4, 8"));
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 1, 0, QStringLiteral("騒音"));
            setText(dialog.WithinFactors, 1, 1, QStringLiteral("なし, あり"));
            product.append(dialog.Product->text());
            // The preview has a row per condition, with its label and its level of each factor,
            // the second factor changing fastest.
            for (int r = 0; r < dialog.Preview->rowCount(); ++r) {
                preview.append({text(dialog.Preview, r, 0), text(dialog.Preview, r, 1),
                                text(dialog.Preview, r, 2)});
            }
            return false;
        };
        form->editDesign();
        QCOMPARE(dialogs.designDialogs, 1);
        // The first text comes from one factor with 3 levels against 6 conditions, the second from
        // 3 × 2 = 6.
        QCOMPARE(product, (QStringList{"水準の積 3 (条件 6 個) — 合いません",
                                       "水準の積 3 × 2 = 6 (条件 6 個) ✓"}));
        QCOMPARE(problem, QStringLiteral("被験者内要因の水準の積 3 が条件の数 6 と合いません"));
        QCOMPARE(preview, (QList<QStringList>{{"0なし", "0", "なし"},
                                              {"0あり", "0", "あり"},
                                              {"4なし", "4", "なし"},
                                              {"4あり", "4", "あり"},
                                              {"8なし", "8", "なし"},
                                              {"8あり", "8", "あり"}}));
        QVERIFY(!form->designState().design()); // dismissed: nothing changes
        QVERIFY(!form->UndoAction->isEnabled());
    }

    // Follows one worksheet from the one-way analysis to the design's, with the window open
    // throughout, so the tables must be exchanged in place.
    void theAnalysisShowsTheDesignsTablesAsTheSummaryDoes() {
        fill(kAngleNoise);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->tableView("anova")); // one-way until there is a design
        answerAngleNoise();
        QVERIFY(window->DesignButton->isVisible());
        // Opens the dialog by the analysis window's own button; other tests call editDesign() on
        // the form.
        window->DesignButton->click();
        QVERIFY(form->designState().design());
        QVERIFY(waitForAnalysis());
        // The one-way table must be gone, not merely joined by the new ones.
        QVERIFY(!window->tableView("anova"));
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        QCOMPARE(rowsOf(effects), rowsOf(summaryEffects()));
        // Two factors give 2² − 1 = 3 effects: each alone and their interaction.
        QCOMPARE(rowsOf(effects).size(), 3);
        QCOMPARE(effects->model()->index(2, 0).data().toString(), QStringLiteral("角度 × 騒音"));
        // Row 0 is 角度 and column 7 is F, here as rounded for display.
        QCOMPARE(effects->model()->index(0, 7).data().toString(), QStringLiteral("40.72"));
        QCOMPARE(form->UndoAction->text(), QStringLiteral("元に戻す 計画の変更"));
        // Opened again on the design, confirmed as it is: no step of its own.
        const int steps = form->undoStack().count();
        // Filled from what the dialog shows on opening, before anything is touched.
        QList<QStringList> proposed;
        dialogs.designAnswer = [&proposed](DesignDialog &dialog) {
            for (int r = 0; r < dialog.WithinFactors->rowCount(); ++r) {
                proposed.append(
                    {text(dialog.WithinFactors, r, 0), text(dialog.WithinFactors, r, 1)});
            }
            return true;
        };
        form->editDesign();
        // The levels of 騒音 were typed with the Japanese comma and come back with the Latin one, so
        // the dialog writes them anew from the design and does not keep the typed text.
        QCOMPARE(proposed, (QList<QStringList>{{"角度", "0, 4, 8"}, {"騒音", "なし, あり"}}));
        // Accepting an unchanged design must add nothing to the undo stack, or undo would appear
        // to do nothing once.
        QCOMPARE(form->undoStack().count(), steps);
        // The interaction plot: 角度 along the axis, a line per level of 騒音.
        QCOMPARE(window->PlotX->currentText(), QStringLiteral("角度"));
        QCOMPARE(window->DesignPlot->legendTitle(), QStringLiteral("騒音"));
        QCOMPARE(window->DesignPlot->legend(), (QStringList{"なし", "あり"}));
        window->PlotLines->setCurrentIndex(0); // なし: one line, 騒音 averaged over
        QVERIFY(window->DesignPlot->legend().isEmpty());
        // With 騒音 off the plot its values are averaged, and the caption has to say so.
        QVERIFY(window->DesignPlot->caption().contains(QStringLiteral("「騒音」について平均")));
    }

    void groupsFromAPatternMakeABetweenFactor() {
        fill(kAngleNoise);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // The two ranges cover all ten subjects: four in the first group and six in the second.
        answerAngleNoise(QStringLiteral("1-4: 若年, 5-10: 高齢"));
        form->editDesign();
        // A column pasted from a spreadsheet from the current cell down, a pattern that cannot
        // be read refused with its part, and nothing changed by either when dismissed.
        QStringList pasted;
        QString refused;
        dialogs.designAnswer = [&](DesignDialog &dialog) {
            // Rows count from 0 here, so this is the ninth subject and two rows remain for the
            // three lines pasted.
            dialog.Groups->setCurrentCell(8, 0);
            // Three things are tried at once: the text after the tab belongs to a second column
            // and is left out, the line ends are those of Windows, and the third line finds no row
            // left and adds none.
            dialog.pasteGroups(QStringLiteral("若年\t12\r\n若年\r\n若年\r\n"));
            // Read before the bad pattern is applied, so the list shows the effect of the paste
            // alone.
            for (int r = 0; r < dialog.Groups->rowCount(); ++r) {
                pasted.append(text(dialog.Groups, r, 0));
            }
            dialog.applyPattern(0, QStringLiteral("1-4 若年"));
            refused = dialog.problem();
            return false;
        };
        form->editDesign();
        // Subjects 9 and 10 change from 高齢 to 若年, and the list still has ten entries.
        QCOMPARE(pasted, (QStringList{"若年", "若年", "若年", "若年", "高齢", "高齢", "高齢",
                                      "高齢", "若年", "若年"}));
        QCOMPARE(refused, QStringLiteral("「1-4 若年」に「:」がありません (例: 1-8: A)"));
        const SharedDesign design = form->designState().design();
        QVERIFY(design);
        QCOMPARE(design->between.size(), std::size_t{1});
        // The levels stand in the order in which the pattern first names them.
        QCOMPARE(design->between[0].levels, (std::vector<std::string>{"若年", "高齢"}));
        // One entry per subject, an index into levels: subjects 1 to 4 are 0, subjects 5 to 10 are
        // 1. The paste would have turned the last two into 0, so this also shows that dismissing
        // kept the earlier groups.
        QCOMPARE(design->between[0].levelOf,
                 (std::vector<std::int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
        QVERIFY(waitForAnalysis());
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        // Three factors give 2³ − 1 = 7 effects.
        QCOMPARE(rowsOf(effects).size(), 7);
        QCOMPARE(rowsOf(effects), rowsOf(summaryEffects()));
    }

    // Each part changes the shape of the worksheet and takes the change back, so the steps on the
    // undo stack are unwound down to the design's own. An edit added in between would shift what
    // the later undo takes back.
    void aDesignThatNoLongerFitsIsReportedNotAnalysedAndUndoRestoresIt() {
        fill(kAngleNoise);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        answerAngleNoise(QStringLiteral("1-5: A, 6-10: B"));
        form->editDesign();
        QVERIFY(waitForAnalysis());
        // Kept as texts, since the view may be replaced when the tables are made again.
        const QList<QStringList> designed = rowsOf(window->tableView("effects"));

        // Column 6 is the last condition, and deleting it leaves 5 conditions for a design of 6.
        select(6, 2);
        form->DelColButton->click();
        QVERIFY(waitForAnalysis());
        // The analysis is withheld, but the design stays with the worksheet, which is why undoing
        // the deletion is enough below.
        QVERIFY(!window->tables());
        QCOMPARE(window->message(),
                 QStringLiteral("計画がワークシートに合わなくなったため、分析していません: "
                                "被験者内要因の水準の積 3 × 2 = 6 が条件の数 5 と合いません。\n"
                                "計画… で直すか、変更を元に戻してください。"));
        form->UndoAction->trigger();
        QVERIFY(waitForAnalysis());
        QCOMPARE(rowsOf(window->tableView("effects")), designed);

        // A subject added has no group until one is given; deleting it fits again, and its undo
        // brings the group back of a subject deleted.
        select(1, 3);
        form->AddButton->click();
        QVERIFY(waitForAnalysis());
        // Row 3 was current, which is subject 2, and the message names subject 3: the new subject
        // stands below the current one and has no level of 群.
        QVERIFY2(window->message().contains(
                     QStringLiteral("被験者 3 には被験者間要因「群」の水準がありません")),
                 qPrintable(window->message()));
        form->UndoAction->trigger();
        // Row 2 is the first subject, a member of group A, so one 0 must leave the list.
        select(1, 2);
        form->DelButton->click();
        // Ten entries less the first: four subjects in A and five in B.
        QCOMPARE(form->designState().design()->between[0].levelOf,
                 (std::vector<std::int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1}));
        form->UndoAction->trigger();
        // The undo has to give back the subject's group as well as its values, or the design would
        // lack a level for it and not be analysed.
        QCOMPARE(form->designState().design()->between[0].levelOf,
                 (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
        QVERIFY(waitForAnalysis());
        // The same rows as at the start, so nothing of the design was lost on the way.
        QCOMPARE(rowsOf(window->tableView("effects")), designed);

        // The design's own step undone: the one-way analysis again.
        form->UndoAction->trigger();
        QVERIFY(!form->designState().design());
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tableView("anova"));
        // The design returns without the dialog, so the step itself holds it.
        form->RedoAction->trigger();
        QVERIFY(form->designState().design());
    }

    void aSavedDesignLoadsWithItsWorksheetAsTheSummaryReadsIt() {
        fill(kAngleNoise);
        answerAngleNoise(QStringLiteral("1-5: 統制, 6-10: 訓練"));
        form->editDesign();
        const QString path = save(QStringLiteral("md.txt"));
        // The design file lies beside the worksheet, with the worksheet's extension replaced:
        // md.txt gives md.rmanova-design.json.
        const QString designPath = dir.filePath(QStringLiteral("md.rmanova-design.json"));
        QVERIFY(QFile::exists(designPath));
        QVERIFY(dialogs.errors.isEmpty());

        // A new form knows nothing of the old one's design, so what it has after loading came from
        // the files.
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
        load(path);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(form->designState().design());
        QCOMPARE(form->designState().design()->between[0].levels,
                 (std::vector<std::string>{"統制", "訓練"}));
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        const QStringList shown = effectsOf(effects);
        QCOMPARE(shown.size(), 7);
        // The program gets no options about factors, so it too has to find them in the design
        // file.
        QCOMPARE(shown, summaryOf(path));
        // The load is one step with its design: undone, neither is left.
        form->UndoAction->trigger();
        QVERIFY(!form->designState().design());
    }

    // Qt runs the test of the same name once per row. Each row replaces some bytes of a good
    // design file: the first leaves it readable but with a label the worksheet does not have, the
    // second spoils a key so that it cannot be read as a design.
    void aDesignFileThatCannotBeUsedIsRefusedAndTheWorksheetStillLoads_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other labels") << QByteArray("\"0なし\"") << QByteArray("\"0無し\"")
                                      << QStringLiteral("の計画はこのワークシートに合いません");
        QTest::newRow("damaged") << QByteArray("\"version\"") << QByteArray("\"versio\"")
                                 << QStringLiteral("を計画ファイルとして読み込めません");
    }

    void aDesignFileThatCannotBeUsedIsRefusedAndTheWorksheetStillLoads() {
        // The names fetched must be those of the columns, and the types too.
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, reason);
        fill(kAngleNoise);
        answerAngleNoise();
        form->editDesign();
        const QString path = save(QStringLiteral("stale.txt"));
        QFile designFile(dir.filePath(QStringLiteral("stale.rmanova-design.json")));
        QVERIFY(designFile.open(QIODevice::ReadOnly));
        QByteArray bytes = designFile.readAll();
        designFile.close();
        // Without this a change in the format would make the replacement do nothing, and the test
        // would load an intact file.
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        // Truncated because "versio" is a byte shorter than "version", and the end of the old text
        // would otherwise remain.
        QVERIFY(designFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        designFile.write(bytes);
        // Closed before the load, so that the bytes are written out to the file.
        designFile.close();

        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
        load(path);
        // A design that is refused is told as a message and not as an error, since the load itself
        // succeeds.
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
        // The message must name the file, give the reason and end by saying that the worksheet was
        // loaded without it.
        QVERIFY2(dialogs.messages[0].contains(designFile.fileName()) &&
                     dialogs.messages[0].contains(reason) &&
                     dialogs.messages[0].endsWith(
                         QStringLiteral("ワークシートは計画なしで読み込みました。")),
                 qPrintable(dialogs.messages[0]));
        QVERIFY(!form->designState().design());
        // Six conditions and ten subjects: the whole worksheet, in spite of the refused design.
        QCOMPARE(form->worksheet().conditionCount(), 6);
        QCOMPARE(form->worksheet().subjectCount(), 10);
    }

    void anotherWorksheetFilesDesignFileIsNotUsed() {
        fill(kAngleNoise);
        answerAngleNoise();
        form->editDesign();
        save(QStringLiteral("shared.txt"));
        // The copy has the same base name, so both worksheets lead to shared.rmanova-design.json.
        // The contents are equal too, so labels and shape cannot tell them apart, and the refusal
        // has to rest on the file name.
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("shared.txt")),
                            dir.filePath(QStringLiteral("shared.bak"))));
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
        load(dir.filePath(QStringLiteral("shared.bak")));
        QVERIFY(!form->designState().design());
        QCOMPARE(form->worksheet().conditionCount(), 6);
        QCOMPARE(dialogs.messages.size(), 1);
        // The message gives the name of the worksheet to which the design belongs.
        QVERIFY2(
            dialogs.messages[0].contains(QStringLiteral("\"shared.txt\" の計画なので使いません")),
            qPrintable(dialogs.messages[0]));
    }

    // Saves three times under one name, with a design, without one, and with one that does not
    // fit, since a design file left from an earlier save would be taken up by the next load.
    void savingWithoutADesignRemovesTheOldDesignFile() {
        fill(kAngleNoise);
        answerAngleNoise();
        form->editDesign();
        save(QStringLiteral("plain.txt"));
        const QString designPath = dir.filePath(QStringLiteral("plain.rmanova-design.json"));
        QVERIFY(QFile::exists(designPath));
        form->UndoAction->trigger(); // the design taken back
        QVERIFY(!form->designState().design());
        // The same path as before, so the old design file is in the way and has to go.
        save(QStringLiteral("plain.txt"));
        QVERIFY(!QFile::exists(designPath));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plain.txt"))));
        QVERIFY(dialogs.errors.isEmpty());

        // A design that no longer fits is not saved; the worksheet is, and a message says so.
        form->RedoAction->trigger();
        select(6, 2);
        form->DelColButton->click();
        save(QStringLiteral("plain.txt"));
        // The file was removed by the save before, and this save must not write one for a design
        // of 6 conditions on a worksheet of 5.
        QVERIFY(!QFile::exists(designPath));
        // Compared as the whole list, so the two earlier saves must have passed without a message.
        QCOMPARE(dialogs.messages,
                 QStringList{"計画はワークシートに合わないため保存しませんでした: "
                             "被験者内要因の水準の積 3 × 2 = 6 が条件の数 5 と合いません"});
    }

    // Two condition columns become two within-subject factors and the group column a
    // between-subject one, with the design made by the import and not in the design dialog.
    void aLongFileWithTwoConditionColumnsAndAGroupColumnOpensWithItsDesign() {
        const QString path = QStringLiteral(RMANOVA_DATA_FIXTURES "/r_obk_long.csv");
        dialogs.importAnswer = [](ImportDialog &dialog) {
            // Found by its value, so the order of the layouts in the box does not matter.
            dialog.Layout->setCurrentIndex(
                dialog.Layout->findData(static_cast<int>(DataLayout::Long)));
            // The items end in ": " and the column's name. Matching the separator too keeps "id"
            // from matching a longer name with that ending. With no match the box stays as it was,
            // and the checks below fail.
            const auto column = [](QComboBox *box, const QString &name) {
                for (int i = 0; i < box->count(); ++i) {
                    if (box->itemText(i).endsWith(QStringLiteral(": ") + name)) {
                        box->setCurrentIndex(i);
                    }
                }
            };
            column(dialog.SubjectColumn, QStringLiteral("id"));
            column(dialog.ConditionColumn, QStringLiteral("phase"));
            column(dialog.ValueColumn, QStringLiteral("value"));
            // Columns of which several may be chosen are lists with check boxes, so the item is
            // checked and not made current. Names are matched as above.
            const auto check = [](QListWidget *list, const QString &name) {
                for (int i = 0; i < list->count(); ++i) {
                    if (list->item(i)->text().endsWith(QStringLiteral(": ") + name)) {
                        list->item(i)->setCheckState(Qt::Checked);
                    }
                }
            };
            check(dialog.MoreConditionColumns, QStringLiteral("hour"));
            check(dialog.GroupColumns, QStringLiteral("treatment"));
            // Accepts the import when the dialog has nothing to object to; otherwise it is
            // dismissed, and the check for a design fails.
            return dialog.Message->text().isEmpty();
        };
        form->importFile(path);
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        const SharedDesign design = form->designState().design();
        QVERIFY(design);
        // The first condition column gives the first factor, and the column checked in addition
        // gives the second, with its five hours as levels.
        QCOMPARE(design->within.size(), std::size_t{2});
        QCOMPARE(design->within[0].name, std::string("phase"));
        QCOMPARE(design->within[1].levels.size(), std::size_t{5});
        QCOMPARE(design->between.size(), std::size_t{1});
        // The order is not alphabetical, so sorting the levels would break this and change which
        // index each group has.
        QCOMPARE(design->between[0].levels, (std::vector<std::string>{"control", "A", "B"}));
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        QCOMPARE(effectsOf(effects).size(), 7);
        // The program reads the original file with the same choices given as options, so the
        // import and the command line must arrive at the same design.
        QCOMPARE(
            effectsOf(effects),
            summaryOf(path, {"--layout", "long", "--subject", "id", "--condition", "phase",
                             "--condition", "hour", "--value", "value", "--between", "treatment"}));
        form->UndoAction->trigger(); // the import and its design, one step
        QVERIFY(!form->designState().design());
    }

    void choosingAnEffectShowsItsFollowUps() {
        fill(kAngleNoise);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        answerAngleNoise();
        form->editDesign();
        QVERIFY(waitForAnalysis());
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        // Nothing is followed up until a row is chosen.
        QVERIFY(window->followUpIds().isEmpty());
        // The follow-ups are not on the page of the tables.
        for (const char *id : {"marginal_means_1", "posthoc_3_1", "simple_effects"}) {
            // A view may be absent or merely hidden; both count as not being on the page.
            QTableView *view = window->tableView(id);
            QVERIFY2(view == nullptr || !view->isVisibleTo(window), id);
        }

        // Making a row current is what chooses the effect, and no click is needed.
        effects->setCurrentIndex(effects->model()->index(0, 0)); // 角度
        // The number in an id is the effect's row plus one: row 0 has marginal_means_1. A single
        // factor has one table of comparisons and no simple effects.
        QCOMPARE(window->followUpIds(), (QStringList{"marginal_means_1", "posthoc_1_1"}));
        effects->setCurrentIndex(effects->model()->index(2, 0)); // 角度 × 騒音
        // Counted from 0, while the ids of the same effect below carry a 3.
        QCOMPARE(window->followedEffect(), 2);
        // An interaction of two factors adds a second table of comparisons and the simple effects.
        QCOMPARE(window->followUpIds(),
                 (QStringList{"marginal_means_3", "posthoc_3_1", "posthoc_3_2", "simple_effects"}));
        QCOMPARE(window->Tabs->tabText(window->Tabs->indexOf(window->FollowUpsPage)),
                 QStringLiteral("追加の検定: 角度 × 騒音"));
        // Its simple effects alone: 角度 at each 騒音, 騒音 at each 角度.
        const auto views = window->FollowUpsPage->findChildren<QTableView *>();
        // One view for each of the four ids. The next checks take the last to be that of the
        // simple effects, which relies on the order in which the views were added to the page.
        QCOMPARE(views.size(), 4);
        // 角度 is tested at each of the 2 levels of 騒音, and 騒音 at each of the 3 levels of 角度: 2 + 3
        // = 5 rows.
        QCOMPARE(views.back()->model()->rowCount(), 5);
        QCOMPARE(views.back()->model()->index(0, 1).data().toString(),
                 QStringLiteral("騒音 = なし"));
        // The signal is sent directly, which skips the mouse and leaves the window's response to
        // be tested.
        emit effects->activated(effects->currentIndex()); // a double click goes there
        QCOMPARE(window->Tabs->currentWidget(), static_cast<QWidget *>(window->FollowUpsPage));

        // Recomputed, the effect stays chosen.
        form->model().setData(form->model().index(1, 0), QStringLiteral("430"));
        QVERIFY(waitForAnalysis());
        // The tables are made anew after an edit, so the choice has to be carried over to them.
        QCOMPARE(window->followedEffect(), 2);
        QCOMPARE(window->followUpIds().size(), 4);
    }

    // A row names a box, the item to choose in it and the options that should give the same
    // output. Item numbers follow the order of the boxes, so a change there has to be made here
    // too.
    void eachChoiceChangesTheTablesAsItsOptionDoes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("options");
        // Nothing chosen against no options, which ties the starting point to the program's
        // default output.
        QTest::newRow("none") << "Correction" << 0 << QStringList{};
        QTest::newRow("gg") << "Correction" << 1 << QStringList{"--correction", "gg"};
        QTest::newRow("hf") << "Correction" << 2 << QStringList{"--correction", "hf"};
        QTest::newRow("pooled") << "ErrorTerm" << 1 << QStringList{"--error", "pooled"};
        QTest::newRow("holm") << "Adjustment" << 1 << QStringList{"--adjust", "holm"};
        QTest::newRow("bonferroni") << "Adjustment" << 2 << QStringList{"--adjust", "bonferroni"};
        QTest::newRow("tukey") << "Adjustment" << 3 << QStringList{"--adjust", "tukey"};
        QTest::newRow("no adjustment") << "Adjustment" << 4 << QStringList{"--adjust", "none"};
    }

    void eachChoiceChangesTheTablesAsItsOptionDoes() {
        QFETCH(QString, control);
        QFETCH(int, item);
        QFETCH(QStringList, options);
        fill(kAngleNoise);
        answerAngleNoise(QStringLiteral("1-5: A, 6-10: B"));
        form->editDesign();
        // Saved before the choice is made, so the program has the worksheet and its design file to
        // read. The choice itself reaches it through the options alone.
        const QString path = save(QStringLiteral("choices.txt"));
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // A name other than the first two falls through to Adjustment, so a misspelt row would
        // test that box.
        QComboBox *box = control == "Correction"  ? window->Correction
                         : control == "ErrorTerm" ? window->ErrorTerm
                                                  : window->Adjustment;
        QVERIFY(box->isVisibleTo(window));
        box->setCurrentIndex(item);
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tables());
        const QString shown = QString::fromStdString(renderText(*window->tables()));
        // The whole text output is compared, so a difference in one figure, note or heading of a
        // table fails.
        QCOMPARE(shown, summaryText(path, options));
        if (!options.isEmpty()) {
            // Guards against a choice and an option that are both ignored, which would pass the
            // comparison above.
            QVERIFY(shown != summaryText(path, {})); // the choice changes something
        }
    }

    // Follows one design through the import, the save and the load, and compares the effects after
    // each stage with those of the import.
    void aWideFilesGroupColumnsMakeADesignThatIsSavedAndLoaded() {
        const QString path = QStringLiteral(RMANOVA_DATA_FIXTURES "/r_obk_wide.csv");
        dialogs.importAnswer = [](ImportDialog &dialog) {
            for (int i = 0; i < dialog.GroupColumns->count(); ++i) {
                const QString text = dialog.GroupColumns->item(i)->text();
                // Both group columns are checked, so the design has two between-subject factors.
                if (text.endsWith(QStringLiteral(": treatment")) ||
                    text.endsWith(QStringLiteral(": gender"))) {
                    dialog.GroupColumns->item(i)->setCheckState(Qt::Checked);
                }
            }
            return dialog.Message->text().isEmpty();
        };
        form->importFile(path);
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QVERIFY(form->designState().design());
        QVERIFY(form->designState().design()->within.empty()); // the conditions as one factor
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QTableView *effects = window->tableView("effects");
        QVERIFY(effects);
        const QStringList imported = effectsOf(effects);
        // The order of the options is part of the comparison, since it decides the order of the
        // effects in the list.
        QCOMPARE(imported, summaryOf(path, {"--between", "treatment", "--between", "gender"}));

        const QString saved = save(QStringLiteral("obk.txt"));
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QVERIFY(dialogs.messages.isEmpty());
        // No options this time: the groups are no longer columns of the file and have to come from
        // the design file beside it.
        QCOMPARE(summaryOf(saved), imported);
        // Loaded into the same form with the analysis window still open, so the window has to take
        // up the new worksheet by itself.
        load(saved);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(waitForAnalysis());
        QCOMPARE(effectsOf(window->tableView("effects")), imported);
    }

    void aBlankCellWithTheMixedModelGivesItsTablesAndThePlotOfTheCompleteSubjects() {
        // A copy, because the shared data is constant and other tests fill from it.
        QList<QStringList> rows = kAngleNoise;
        rows[3][2] = QString(); // subject 3's 4なし
        fill(rows);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        answerAngleNoise();
        form->editDesign();
        QVERIFY(waitForAnalysis());
        // Without a choice about blanks the design is not analysed, and this is the state from
        // which the mixed model has to lead out.
        QVERIFY(window->message().contains(QStringLiteral("が空欄です")));
        // The enumerator's value is used as the item's index, so the box must list its choices in
        // the order of BlankCells.
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Missing));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->tables());
        QVERIFY(window->tables()->find("mixed_tests"));
        // The effects table has to be there beside the mixed model's own.
        QVERIFY(window->tableView("effects"));
        // The plot cannot use subject 3, yet it is still drawn with its two lines and no problem
        // is shown in its place.
        QVERIFY(!window->DesignPlotProblem->isVisibleTo(window));
        QCOMPARE(window->DesignPlot->legend(), (QStringList{"なし", "あり"}));
    }
};

QTEST_MAIN(DesignTest)
#include "design_test.moc"
