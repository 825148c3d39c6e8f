// The analysis window's interaction plot of a design as a user works it: a choice of factors
// that cannot be drawn says why in place of the plot, and the plot is saved, or not when the
// dialog is dismissed.
#include "ui/application.h"
#include "ui/design_dialog.h"
#include "ui/interaction_plot.h"
#include "user_session.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rmanova;

namespace {

// Sets a new item where the cell has none yet, which hands its ownership to the table, and
// otherwise rewrites the text of the item already there.
void setText(QTableWidget *table, int row, int column, const QString &text) {
    QTableWidgetItem *item = table->item(row, column);
    if (item == nullptr) {
        table->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

} // namespace

// One long test: the plot has to exist before a bad choice can empty it, and has to be drawn again
// before it can be saved.
class DesignPlotUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Has to precede initialiseApplication(), so that configuration is sought in the temporary
        // directory from the start.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void aPlotThatCannotBeDrawnSaysWhyAndADrawnOneIsSaved() {
        // 角度 (2) x 騒音 (2), four subjects.
        session.fill({{"0なし", "0あり", "4なし", "4あり"},
                      {"420", "480", "420", "600"},
                      {"420", "360", "480", "480"},
                      {"480", "660", "480", "780"},
                      {"420", "480", "540", "780"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        // Run when editDesign() opens the dialog, so it is set first. 角度 goes in before 騒音 because
        // the labels run through the levels of 騒音 within one level of 角度.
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
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        // The lines stand for the second factor, in the order its levels were typed.
        QCOMPARE(window->DesignPlot->legend(), (QStringList{"なし", "あり"}));

        // The same factor along the axis and for the lines: no plot, and why.
        window->Tabs->setCurrentWidget(window->InteractionPlotPage);
        // 角度 already lies along the axis, so choosing it for the lines uses it twice. The item is
        // found by its text, which does not depend on its place in the box.
        window->PlotLines->setCurrentIndex(window->PlotLines->findText(QStringLiteral("角度")));
        QVERIFY(window->DesignPlotProblem->isVisibleTo(window));
        QCOMPARE(window->DesignPlotProblem->text(),
                 QStringLiteral("要因「角度」が図に 2 回選ばれています"));
        // The plot drawn before must go, or it would stand beside a message that denies it.
        QVERIFY(window->DesignPlot->panels().empty());
        window->PlotLines->setCurrentIndex(window->PlotLines->findText(QStringLiteral("騒音")));
        QVERIFY(!window->DesignPlotProblem->isVisibleTo(window));
        // Two factors are used up by the axis and the lines, which leaves a single panel.
        QCOMPARE(window->DesignPlot->panels().size(), std::size_t{1});

        // Saved; the dialog dismissed, nothing is written.
        session.dialogs.answer = dir.filePath(QStringLiteral("interaction.png"));
        // The button asks for a path, and the answer set above supplies it.
        window->SaveDesignPlotButton->click();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        // The caption is stored in the PNG as its Title text. A file that was not written reads as
        // a null image, whose text is empty and does not match a caption.
        QCOMPARE(QImage(dir.filePath("interaction.png")).text(QStringLiteral("Title")),
                 window->DesignPlot->caption());
        // Listed after the first save, so interaction.png is in both lists and a further file
        // would show as a difference.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        // An answer without a value stands for the dismissed dialog.
        session.dialogs.answer.reset();
        window->SaveDesignPlotButton->click();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    }
};

QTEST_MAIN(DesignPlotUserTest)
#include "design_plot_user_test.moc"
