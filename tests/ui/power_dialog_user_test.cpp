// The power dialog (検定力分析…) driven as a user drives it: each question with the inputs it
// takes, Cohen's f in place of η², an input out of range in place of the answer and mended,
// the curve's marks and tooltips, the curve saved, dismissed or refused with the file named,
// the dialog started from an analysis or from a design's (which it does not prefill), and the
// ベイズ因子 check box with a design.
#include "user_session.h"

#include "statistics/summary/summary.h"
#include "ui/application.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "ui/power_curve_plot.h"
#include "ui/power_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace rmanova;
using test_support::FakeDialogs;
using test_support::UserSession;

namespace {

const PlotFigure::Layer *layerOf(const PlotFigure &figure, PlotFigure::Layer::Kind kind) {
    for (const PlotFigure::Layer &layer : figure.layers) {
        if (layer.kind == kind) {
            return &layer;
        }
    }
    return nullptr;
}

const QList<QStringList> kFourConditions = {
    {"A", "B", "C", "D"},     {"30", "28", "16", "34"}, {"14", "18", "10", "22"},
    {"24", "20", "18", "30"}, {"38", "34", "20", "44"}, {"26", "28", "14", "30"},
};

} // namespace

class PowerDialogUserTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs;
    QTemporaryDir dir;

private slots:
    void init() { dialogs = FakeDialogs(); }

    void eachQuestionTakesItsInputsAndAnswers() {
        PowerDialog dialog(dialogs);
        // The sample size, from the target power.
        QVERIFY(dialog.EffectSize->isEnabled());
        QVERIFY(dialog.TargetPower->isEnabled());
        QVERIFY(!dialog.Subjects->isEnabled());
        QVERIFY(dialog.report());
        const int n = dialog.report()->result.n;

        // Cohen's f of the same effect: f = sqrt(η² / (1 - η²)) gives the same N.
        QCOMPARE(dialog.Measure->count(), 2);
        dialog.Measure->setCurrentIndex(1);
        dialog.EffectSize->setValue(std::sqrt(0.05 / 0.95));
        QVERIFY(dialog.report());
        QCOMPARE(dialog.report()->result.effect.measure, power::Measure::F);
        QCOMPARE(dialog.report()->result.n, n);

        // The smallest effect detectable with N subjects at the target power.
        dialog.Measure->setCurrentIndex(0);
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::DetectableEffect));
        QVERIFY(!dialog.EffectSize->isEnabled());
        QVERIFY(dialog.Subjects->isEnabled());
        dialog.Subjects->setValue(n);
        QVERIFY2(dialog.report(), qPrintable(dialog.message()));
        QVERIFY(dialog.report()->result.effect.value <= 0.05L);
        QVERIFY(dialog.report()->result.effect.value > 0.04L);
        QVERIFY(dialog.report()->result.power >= 0.79L);

        // Partial η² under the other conventions: one measure, ρ not asked.
        dialog.Convention->setCurrentIndex(static_cast<int>(power::Convention::Partial));
        QCOMPARE(dialog.Measure->count(), 1);
        QVERIFY(!dialog.Rho->isEnabled());
        QVERIFY(dialog.report());
        QCOMPARE(dialog.report()->result.effect.measure, power::Measure::PartialEtaSquared);
    }

    void anInputOutOfRangeStandsInPlaceOfTheAnswerUntilMended() {
        PowerDialog dialog(dialogs);
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::DetectableEffect));
        dialog.Alpha->setValue(0.9);
        QVERIFY(!dialog.report());
        QVERIFY(!dialog.message().isEmpty());
        QCOMPARE(dialog.Answer->text(), dialog.message().toHtmlEscaped());
        QVERIFY(dialog.Sentence->text().isEmpty());
        QVERIFY(dialog.Curve->figure().layers.empty());
        QVERIFY(dialog.Curve->caption().isEmpty());
        QVERIFY(!dialog.SaveCurveButton->isEnabled());
        // A click that gets through anyway saves nothing.
        dialogs.answer = dir.filePath(QStringLiteral("none.png"));
        QMetaObject::invokeMethod(dialog.SaveCurveButton, "clicked", Q_ARG(bool, false));
        QVERIFY(dialogs.fileCalls.isEmpty());

        dialog.Alpha->setValue(0.05);
        QVERIFY(dialog.report());
        QVERIFY(dialog.message().isEmpty());
        QVERIFY(dialog.SaveCurveButton->isEnabled());
    }

    void theCurveMarksTheAnswerAndTheTargetWithTheirTooltips() {
        PowerDialog dialog(dialogs);
        const PlotFigure &figure = dialog.Curve->figure();
        const power::PowerResult &result = dialog.report()->result;
        const PlotFigure::Layer *target = layerOf(figure, PlotFigure::Layer::Kind::Segments);
        QVERIFY(target);
        QCOMPARE(target->points.front().y(), 0.8);
        const PlotFigure::Layer &answer = figure.layers.back();
        QCOMPARE(answer.points.front().x(), double(result.n));
        QVERIFY(answer.tip(0).startsWith(QStringLiteral("N = %1: 検定力 ").arg(result.n)));
        const PlotFigure::Layer &points = figure.layers[figure.layers.size() - 2];
        QCOMPARE(points.points.size(), result.curve.size());
        QVERIFY(points.tip(0).startsWith(QStringLiteral("N = %1: ").arg(result.curve[0].n)));
        QVERIFY(dialog.Curve->caption().endsWith(
            QStringLiteral("赤い点は N = %1 の検定力 .8130、横線は目標の検定力 .8").arg(result.n)));

        // The power of N subjects has no target: no line across.
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::Power));
        QVERIFY(!layerOf(dialog.Curve->figure(), PlotFigure::Layer::Kind::Segments));
        QVERIFY(!dialog.Curve->caption().contains(QStringLiteral("横線")));

        // A result without a curve is drawn as its axes alone.
        PowerCurvePlot plot;
        plot.show(power::PowerResult{}, QStringLiteral("なし"));
        QVERIFY(plot.figure().layers.empty());
        QCOMPARE(plot.figure().y.title, QStringLiteral("検定力"));
        QCOMPARE(plot.caption(), QStringLiteral("なし"));
    }

    void theCurveSavedDismissedOrRefusedNamesTheFile() {
        PowerDialog dialog(dialogs);
        dialog.resize(900, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Dismissed: nothing written, nothing said.
        dialogs.answer.reset();
        dialog.SaveCurveButton->click();
        QCOMPARE(dialogs.fileCalls.size(), 1);
        QCOMPARE(dialogs.fileCalls.front().kind, FileDialog::Kind::Save);
        QVERIFY(dialogs.errors.isEmpty());

        // The type chosen where the name has no extension of its own.
        const QString plain = dir.filePath(QStringLiteral("curve"));
        dialogs.answer = plain;
        dialog.SaveCurveButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(QImageReader(plain).format(), QByteArray("png")); // the first: PNG for print

        // A folder that does not exist: the error names the file, under the program's title.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/curve.png"));
        dialogs.answer = missing;
        dialog.SaveCurveButton->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors.front().contains(QStringLiteral("ファイル \"") + missing),
                 qPrintable(dialogs.errors.front()));
        QCOMPARE(dialogs.captions.back(), applicationTitle());
        QVERIFY(!QFileInfo::exists(missing));
    }

    void aPrefillOutOfTheControlsRangeIsKeptWithinIt() {
        PowerDialog dialog(dialogs);
        QVERIFY(!dialog.ObservedPowerNote->isVisibleTo(&dialog));
        dialog.prefill(5000, 0.0001L, -1.0L);
        QCOMPARE(dialog.Conditions->value(), 1000);
        QCOMPARE(dialog.Epsilon->value(), 0.001);
        QCOMPARE(dialog.Rho->value(), -0.99);
        QVERIFY(dialog.ObservedPowerNote->isVisibleTo(&dialog));
        // Without ε and ρ, the values before stay.
        dialog.prefill(1, std::nullopt, std::nullopt);
        QCOMPARE(dialog.Conditions->value(), 2);
        QCOMPARE(dialog.Epsilon->value(), 0.001);
        QCOMPARE(dialog.Rho->value(), -0.99);
    }

    void aDesignsAnalysisOpensTheDialogUnfilledAndShowsTheBayesFactor() {
        UserSession session;
        QVERIFY(session.start());
        session.fill(kFourConditions);
        session.dialogs.designAnswer = [](DesignDialog &dialog) {
            dialog.addWithinFactor(QStringLiteral("a"), QStringLiteral("2"));
            dialog.addWithinFactor(QStringLiteral("b"), QStringLiteral("2"));
            return true;
        };
        session.form->editDesign();
        QVERIFY(session.form->designState().design());
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QVERIFY(window->summary() && window->summary()->design);

        window->PowerButton->click();
        PowerDialog *dialog = window->powerDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->ObservedPowerNote->isVisible());
        QCOMPARE(dialog->Conditions->value(), 3); // its own start
        QCOMPARE(dialog->Epsilon->value(), 1.0);
        // Opened again: the same dialog.
        dialog->hide();
        window->PowerButton->click();
        QCOMPARE(window->powerDialog(), dialog);
        QVERIFY(dialog->isVisible());

        // The Bayes factor is the one-way analysis's: checked under a design it adds nothing,
        // and its table comes with the design taken away.
        window->BayesFactor->setChecked(true);
        QVERIFY(session.waitForAnalysis());
        QVERIFY(!window->options().bayesFactorScale);
        QVERIFY(!window->tableView(QStringLiteral("bayes_factor")));
        session.dialogs.designAnswer = [](DesignDialog &d) {
            d.NoDesignButton->click();
            return true;
        };
        window->DesignButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY(window->options().bayesFactorScale);
        QVERIFY(window->tableView(QStringLiteral("bayes_factor")));

        // Without a design the dialog starts from the analysis: its four conditions.
        window->PowerButton->click();
        QCOMPARE(dialog->Conditions->value(), 4);
        QVERIFY(dialog->ObservedPowerNote->isVisible());
    }
};

QTEST_MAIN(PowerDialogUserTest)
#include "power_dialog_user_test.moc"
