// The analysis of a design when the worksheet cannot be analysed as it stands, as a user meets
// it: a cell that is no number named with its subject and condition and mended by an edit, a
// blank cell said, then its subject left out or kept by the mixed model; and the design's own
// choices reaching its analysis.
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "ui/application.h"
#include "ui/design_dialog.h"
#include "ui/interaction_plot.h"
#include "user_session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rmanova;

namespace {

// A table cell that was never filled has no item, so item() gives null and a new item is set,
// which the table then owns. A filled cell keeps its item and has its text replaced.
void setText(QTableWidget *table, int row, int column, const QString &text) {
    QTableWidgetItem *item = table->item(row, column);
    if (item == nullptr) {
        table->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

} // namespace

// The tests start from analysedDesign(), change a cell or a choice, and call waitForAnalysis()
// before reading the window, so what they read belongs to the change just made. The design is
// entered once per test and has to outlast the failed analysis in between.
class DesignFailureUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

    // A 2 x 2 within-subject design over four subjects, its analysis shown.
    AnalysisWindow *analysedDesign() {
        // The first row holds the condition labels and each later row a subject. The levels of 騒音
        // change fastest from column to column, so 角度 has to be entered as the first factor and 騒音
        // as the second.
        session.fill({{"0なし", "0あり", "4なし", "4あり"},
                      {"420", "480", "420", "600"},
                      {"420", "360", "480", "480"},
                      {"480", "660", "480", "780"},
                      {"420", "480", "540", "780"}});
        AnalysisWindow *window = session.openAnalysis();
        // QVERIFY leaves a function with a bare return, which a function giving a pointer cannot
        // have. Failure is therefore handed back as null, and the caller's QVERIFY(window) reports
        // it.
        if (window == nullptr) {
            return nullptr;
        }
        // Stored before editDesign() opens the dialog that it answers. Two levels times two levels
        // make the four conditions filled in above.
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 0, 0, QStringLiteral("角度"));
            setText(dialog.WithinFactors, 0, 1, QStringLiteral("0, 4"));
            dialog.AddWithinButton->click();
            setText(dialog.WithinFactors, 1, 0, QStringLiteral("騒音"));
            setText(dialog.WithinFactors, 1, 1, QStringLiteral("なし, あり"));
            return true;
        };
        session.form->editDesign();
        // The wait comes first, because message and summary are read from the finished analysis. A
        // message counts as failure here even when there is a summary.
        if (!session.waitForAnalysis() || !window->message().isEmpty() || !window->summary()) {
            return nullptr;
        }
        return window;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Set before the application is initialised, so configuration looked up through this
        // variable falls in the temporary directory and not among the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void aCellThatIsNoNumberIsNamedAndTheEditMendsIt() {
        AnalysisWindow *window = analysedDesign();
        QVERIFY(window);
        // Column comes before row, in worksheet coordinates: column 2 is condition 2, and row 3 is
        // subject 2, since row 1 holds the labels and subjects begin at row 2.
        QVERIFY(session.typeAndStore(2, 3, QStringLiteral("abc")));
        QVERIFY(session.waitForAnalysis());
        QCOMPARE(window->message(),
                 QStringLiteral("被験者 2番目 の 条件 2「0あり」 の「abc」は数値ではありません "
                                "(小数点は「.」)。\n数値に直すか空欄にしてください。"));
        // The summary of the earlier, good analysis must not stay behind the message, nor be there
        // to save.
        QVERIFY(!window->summary());
        QVERIFY(!window->SaveButton->isEnabled());

        // 360 is the value the cell was filled with. The design is not entered again, so a result
        // with a design shows that it was kept through the failure.
        QVERIFY(session.typeAndStore(2, 3, QStringLiteral("360")));
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        QVERIFY(window->summary() && window->summary()->design);
        QVERIFY(window->SaveButton->isEnabled());
    }

    void aBlankCellIsSaidAndItsSubjectLeftOutOrTheMixedModelUsed() {
        AnalysisWindow *window = analysedDesign();
        QVERIFY(window);
        // Row 2 is the first subject, so the message names 被験者 1番目.
        QVERIFY(session.typeAndStore(2, 2, QString()));
        QVERIFY(session.waitForAnalysis());
        QCOMPARE(window->message(),
                 QStringLiteral("被験者 1番目 の 条件 2「0あり」 が空欄です。\n空欄のある被験者を"
                                "除くか、混合モデルで全被験者の値を使うと分析できます。"));
        QVERIFY(!window->summary());
        // isVisibleTo() asks whether the button is hidden within the window, whatever the state of
        // the window on the screen.
        QVERIFY(window->LeaveOutButton->isVisibleTo(window));

        window->LeaveOutButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        QVERIFY(window->summary() && window->summary()->design);
        // Four subjects less the one with the blank.
        QCOMPARE(window->summary()->subjects, 3);

        // The mixed model keeps the subject; the interaction plot is of the complete ones.
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Missing));
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        QVERIFY(window->summary() && window->summary()->design);
        window->Tabs->setCurrentWidget(window->InteractionPlotPage);
        QVERIFY(!window->DesignPlot->panels().empty());
    }

    void theDesignsChoicesReachItsAnalysisAndTheBayesFactorIsNotAsked() {
        AnalysisWindow *window = analysedDesign();
        QVERIFY(window);
        window->BayesFactor->setChecked(true); // the one-way analysis's alone
        // The three indexes stand for the Greenhouse-Geisser correction, the pooled error term and
        // Tukey's adjustment, as the comparisons below establish. Reordering the items of a box
        // breaks this test.
        window->Correction->setCurrentIndex(1);
        window->ErrorTerm->setCurrentIndex(1);
        window->Adjustment->setCurrentIndex(3);
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        const SummaryOptions options = window->options();
        // The box was checked above, so an empty scale shows that the design leaves it out and not
        // that it was never asked for.
        QVERIFY(!options.bayesFactorScale);
        QCOMPARE(options.correction, std::optional(ShownCorrection::GreenhouseGeisser));
        QCOMPARE(options.followUpError, std::optional(design::ErrorTerm::pooled));
        QCOMPARE(options.adjust, std::optional(design::Adjustment::tukey));
        QVERIFY(window->summary() && window->summary()->design);
        // The options tell what was asked for; this tells what the finished analysis used.
        QCOMPARE(window->summary()->design->correction, ShownCorrection::GreenhouseGeisser);
    }
};

QTEST_MAIN(DesignFailureUserTest)
#include "design_failure_user_test.moc"
