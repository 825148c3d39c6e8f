// The power analysis and the Bayes factor in the window: the 検定力分析 dialog answers as the
// command line does under each convention, saves its curve as PNG and SVG, and opened from the
// analysis window starts from that analysis; the ベイズ因子 check box adds the Bayes factor's
// table.
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/summary/summary.h"
#include "ui/analysis_window.h"
#include "ui/form1.h"
#include "ui/power_curve_plot.h"
#include "ui/power_dialog.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

} // namespace

// Drives the power dialog and the analysis window through their public widgets and compares what
// they show with fixed numbers. Each test builds its own dialog or form on the shared fake file
// dialogs, sets inputs, then reads the report, the texts, the curve or the saved file. The
// dialog's answer is read straight after an input changes, whereas the analysis window computes in
// the background, so its results are read only once computing() is false.
class PowerTest : public QObject {
    Q_OBJECT

private:
    // The dialog under test sees changes made here after it was built: a test puts the path to
    // save to in answer, then reads errors.
    FakeDialogs dialogs;
    // One folder for the whole run, so tests that save need file names of their own.
    QTemporaryDir dir;

private slots:
    // Runs before each test and each data row, so that no answer or recorded error carries over.
    void init() { dialogs = FakeDialogs(); }

    // The conventions are stored as int because the test uses them as indexes into the combo box.
    void theDialogGivesTheWorkedRowUnderEachConvention_data() {
        QTest::addColumn<int>("convention");
        QTest::addColumn<int>("n");
        QTest::newRow("population") << static_cast<int>(power::Convention::Population) << 33;
        QTest::newRow("partial") << static_cast<int>(power::Convention::Partial) << 94;
        QTest::newRow("spss") << static_cast<int>(power::Convention::Spss) << 95;
    }

    void theDialogGivesTheWorkedRowUnderEachConvention() {
        QFETCH(int, convention);
        QFETCH(int, n);
        // "An effect of .05", 3 conditions, ρ = .5, α = .05, power .80: the dialog's first
        // inputs, the convention aside.
        PowerDialog dialog(dialogs);
        dialog.Convention->setCurrentIndex(convention);
        // Only the convention at index 0 takes ρ as an input; under the others the field is
        // disabled.
        QCOMPARE(dialog.Rho->isEnabled(), convention == 0);
        QVERIFY2(dialog.report(), qPrintable(dialog.message()));
        QCOMPARE(dialog.report()->result.n, n);
        // N is a whole number, so the power reached is seldom exactly the target; it may exceed it
        // but not fall short.
        QVERIFY(dialog.report()->result.power >= 0.8L);
        // The whole table cell is looked for, since the bare digits of N could also occur inside
        // another number.
        QVERIFY(dialog.Answer->text().contains(QStringLiteral("<td style=\"padding-left:12px\">") +
                                               QString::number(n) + QStringLiteral("</td>")));
        QVERIFY(dialog.Sentence->text().contains(QStringLiteral("被験者 N = %1 人のとき").arg(n)));
        // The answer's mark is the last layer of the figure, at x = N and y = power.
        QCOMPARE(dialog.Curve->figure().layers.back().points.front(),
                 QPointF(n, double(dialog.report()->result.power)));

        // The power with 20 subjects, and an input out of range in place of the answer.
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::Power));
        // 20 is the value the subjects field starts with; nothing here sets it.
        QCOMPARE(dialog.report()->result.n, 20);
        // With α at 0.9 the target of 0.8 is below the power a test has with no effect at all, so
        // no sample size answers the question. Switching back to the sample size brings the target
        // into play.
        dialog.Alpha->setValue(0.9);
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::SampleSize));
        QVERIFY(!dialog.report());
        QCOMPARE(
            dialog.message(),
            QStringLiteral("検定力 0.8 が有意水準 α = 0.9 を超えない (効果がなくても検定力は α)"));
        QVERIFY(!dialog.SaveCurveButton->isEnabled());
    }

    void theDialogReproducesThePublishedPower() {
        // η² = .10, 3 conditions, n = 20, ρ = .5: power .8913; 16 subjects for .80.
        PowerDialog dialog(dialogs);
        dialog.EffectSize->setValue(0.10);
        QCOMPARE(dialog.report()->result.n, 16);
        dialog.Question->setCurrentIndex(static_cast<int>(power::Question::Power));
        // Half a unit of the fourth decimal: a power from .89125 to .89135 agrees with the
        // published .8913.
        QVERIFY(std::abs(dialog.report()->result.power - 0.8913L) < 5e-5L);
        QVERIFY(!dialog.TargetPower->isEnabled());
    }

    void theCurveIsSavedAsPngAndSvg() {
        PowerDialog dialog(dialogs);
        dialog.resize(900, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString png = dir.filePath(QStringLiteral("power.png"));
        dialogs.answer = png;
        dialog.SaveCurveButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QImageReader reader(png);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        // 85 / 25.4 * 300 = 1003.9, rounded to 1004 pixels.
        QCOMPARE(image.width(), 1004); // for print: 85 mm at 300 dpi
        QCOMPARE(image.text(QStringLiteral("Title")), dialog.Curve->caption());

        const QString svg = dir.filePath(QStringLiteral("power.svg"));
        // The same dialog saves again; no type is chosen, so the extension alone makes this one an
        // SVG.
        dialogs.answer = svg;
        dialog.SaveCurveButton->click();
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.startsWith(QStringLiteral("<?xml")));
        // The caption is escaped as it must be in XML, where a bare & or < would break the file.
        QVERIFY(
            content.contains(QStringLiteral("<title>") + dialog.Curve->caption().toHtmlEscaped()));
        // The y axis title stands whole between two tags, so it was written as text and not as
        // outlines.
        QVERIFY(content.contains(QStringLiteral(">検定力<")));
    }

    void theAnalysisWindowOpensThePlanAndAddsTheBayesFactor() {
        TForm1 form(dialogs);
        QVERIFY(test_support::showActive(form));
        WorksheetModel &model = form.model();
        const QList<QStringList> rows{{"A", "B", "C", "D"},     {"30", "28", "16", "34"},
                                      {"14", "18", "10", "22"}, {"24", "20", "18", "30"},
                                      {"38", "34", "20", "44"}, {"26", "28", "14", "30"}};
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            // Four conditions and the caption column; the seven rows are the caption row, the
            // label row and five subjects.
            s.setColCount(5);
            s.setRowCount(7);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            // Subjects start at row 2, because row 1 holds the condition labels.
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
        form.showAnalysis();
        AnalysisWindow *window = form.analysisWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The summary is there only when the computation has ended; the wait gives up after 60
        // seconds.
        QVERIFY(QTest::qWaitFor([window] { return !window->computing(); }, 60'000));
        QVERIFY(window->summary());
        QVERIFY(!window->tableView(QStringLiteral("bayes_factor")));

        // The check box: the table, its BF10 as the summary shows it.
        window->BayesFactor->setChecked(true);
        // Ticking the box starts a new computation, so the table must be waited for, and likewise
        // its removal below.
        QVERIFY(QTest::qWaitFor([window] { return !window->computing(); }, 60'000));
        QTableView *view = window->tableView(QStringLiteral("bayes_factor"));
        QVERIFY(view);
        // Compared as displayed text, so the rounding to four digits is tested along with the
        // value.
        QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("757.9"));
        QVERIFY(window->options().bayesFactorScale);
        window->BayesFactor->setChecked(false);
        QVERIFY(QTest::qWaitFor([window] { return !window->computing(); }, 60'000));
        QVERIFY(!window->tableView(QStringLiteral("bayes_factor")));

        // The plan for the next study starts from this one's ε and correlation.
        window->PowerButton->click();
        PowerDialog *dialog = window->powerDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->ObservedPowerNote->isVisible());
        QVERIFY(dialog->ObservedPowerNote->text().contains(QStringLiteral("事後の検定力")));
        const Summary &s = *window->summary();
        QCOMPARE(dialog->Conditions->value(), 4);
        // The field keeps three decimals, so the summary's ε is rounded alike before comparing:
        // 0.66667 would become 0.667.
        QCOMPARE(dialog->Epsilon->value(),
                 std::round(double(s.greenhouseGeisser->epsilon) * 1000) / 1000);
        // The correlation can be undefined, and its value may be read only after this check.
        QVERIFY(s.meanCorrelation.defined());
        QCOMPARE(dialog->Rho->value(), std::round(double(*s.meanCorrelation.value) * 1000) / 1000);
        // The prefilled values must be an answerable set of inputs as they stand, with nothing
        // more typed.
        QVERIFY2(dialog->report(), qPrintable(dialog->message()));
    }
};

// Supplies main() with the QApplication that widgets need; the moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PowerTest)
#include "power_test.moc"
