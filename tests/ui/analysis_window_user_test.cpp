// The analysis window's controls as a user works them: the subjects' lines in the plot, the
// subjects left out named in the status line, the window closed while the worksheet changes,
// the mixed model when no subject is complete, what a cell's tooltip says, a selection copied,
// and the window kept on the screen as it grows.
#include "statistics/summary/summary.h"
#include "ui/application.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/plot_figure.h"
#include "ui/qq_plot.h"
#include "user_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace rmanova;

namespace {

// The layers of a plot drawn as lines, in order.
std::vector<const PlotFigure::Layer *> lineLayers(const CaptionedChart &plot) {
    // The pointers lead into the plot's own figure, so they have to be used before the plot is
    // drawn again; the tests call this anew after each new result.
    std::vector<const PlotFigure::Layer *> lines;
    for (const PlotFigure::Layer &layer : plot.figure().layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Lines) {
            lines.push_back(&layer);
        }
    }
    return lines;
}

// `subjects` rows of three numbers, those listed in `blank` with an empty second cell.
QList<QStringList> rowsWithBlanks(int subjects, const QList<int> &blank) {
    // The header takes index 0, so subject i is rows[i] and `blank` counts from 1. Subject 8, for
    // instance, gets 8, 16 % 7 = 2 and 24 % 5 + 1 = 5, or 8, an empty cell and 5 when it is
    // listed.
    QList<QStringList> rows{{"A", "B", "C"}};
    for (int i = 1; i <= subjects; ++i) {
        rows.append({QString::number(i), blank.contains(i) ? QString() : QString::number(i * 2 % 7),
                     QString::number(i * 3 % 5 + 1)});
    }
    return rows;
}

} // namespace

// Each test fills the worksheet, opens the analysis window on it, works a control and reads what
// the window then shows. Whatever starts a new computation (a refill, a stored edit, a choice
// about blanks) is followed by waitForAnalysis() before results are read; otherwise the test would
// see the earlier ones. File dialogs are answered from session.dialogs, so the answer has to be
// set before the button is clicked.
class AnalysisWindowUserTest : public QObject {
    Q_OBJECT

private:
    // Started afresh by init() for each test. The window pointers taken from it are used only
    // within the test that opened the window.
    test_support::UserSession session;
    // One folder for the whole run, not one per test: files stay until the end, so each test saves
    // under a name of its own.
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        initialiseApplication(*qApp);
    }

    // When init() fails, Qt Test skips the test function, so no test works on a session that did
    // not start.
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void eachSubjectsLineIsDrawnForUpToFiftySubjects() {
        session.fill({{"A", "B", "C"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        // The plot sits on a page of its own inside the tabs, so its parent is the page to bring
        // to the front.
        window->Tabs->setCurrentWidget(window->Plot->parentWidget());
        QVERIFY(window->SubjectLines->isEnabled());
        window->SubjectLines->setChecked(true);
        QVERIFY2(window->Plot->caption().endsWith(QStringLiteral("灰色の線: 各被験者。")),
                 qPrintable(window->Plot->caption()));
        // A line per subject through its values, behind the means' line.
        const auto lines = lineLayers(*window->Plot);
        // Three subjects and the means make four lines. The subjects come first in worksheet
        // order, x is the condition's index from 0 and y the value: lines[2] is the third row, 2,
        // 2, 5.
        QCOMPARE(lines.size(), std::size_t{4});
        QCOMPARE(lines[0]->points, (std::vector<QPointF>{{0, 1}, {1, 2}, {2, 4}}));
        QCOMPARE(lines[2]->points, (std::vector<QPointF>{{0, 2}, {1, 2}, {2, 5}}));
        QVERIFY(lines[0]->color.alpha() < 255); // translucent, so that many lines stay legible

        // Saved for print with them: grey pixels among the plot's.
        session.dialogs.answer = dir.filePath("lines.png");
        window->SavePlotButton->click();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QImageReader reader(dir.filePath("lines.png"));
        const QImage saved = reader.read();
        QCOMPARE(saved.width(), printWidth());
        // The caption travels inside the PNG as its "Title" text, so the saved picture still says
        // what its lines and bars are.
        QCOMPARE(saved.text(QStringLiteral("Title")), window->Plot->caption());

        // Fifty-one subjects: too many lines to read, the box is greyed and none drawn.
        QList<QStringList> many{{"A", "B", "C"}};
        // One subject above the limit of fifty. The columns repeat after 7, 5 and 3 rows, so they
        // do not rise and fall together.
        for (int i = 0; i < 51; ++i) {
            many.append({QString::number(i % 7), QString::number(i % 5), QString::number(i % 3)});
        }
        // The worksheet is replaced under the open window, so the new result has to arrive before
        // the box and the plot are read.
        session.fill(many);
        QVERIFY(session.waitForAnalysis());
        QVERIFY(!window->SubjectLines->isEnabled());
        QVERIFY(window->SubjectPoints->isEnabled());
        QCOMPARE(lineLayers(*window->Plot).size(), std::size_t{1}); // the means' alone
        QVERIFY(!window->Plot->caption().contains(QStringLiteral("灰色の線")));
    }

    void theMixedModelsSubjectLinesBreakAtABlank() {
        session.fill({{"A", "B", "C"},
                      {"1", "2", "4"},
                      {"3", "", "4"},
                      {"2", "2", "5"},
                      {"4", "6", "7"},
                      {"", "3", "6"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        // The button settles what to do with the blanks and starts a new computation; the summary
        // is only read once that has ended.
        window->MixedModelButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY(window->summary() && window->summary()->mixedModel);
        window->Tabs->setCurrentWidget(window->Plot->parentWidget());
        window->SubjectLines->setChecked(true);
        window->SubjectPoints->setChecked(true);
        // Every subject's line, the second broken where its B is blank; no point for a blank.
        const auto lines = lineLayers(*window->Plot);
        // Five subjects and the means: subjects 2 and 5 keep their lines although each lacks a
        // value, since the mixed model leaves nobody out.
        QCOMPARE(lines.size(), std::size_t{5 + 1});
        QCOMPARE(lines[1]->points[0], QPointF(0, 3));
        // A NaN holds the blank's place in the line. If the point were dropped instead, C would
        // move to index 1 and the line would run straight from A to C.
        QVERIFY(std::isnan(lines[1]->points[1].y()));
        QCOMPARE(lines[1]->points[2], QPointF(2, 4));
        qsizetype points = 0;
        for (const PlotFigure::Layer &layer : window->Plot->figure().layers) {
            // Counts the subjects' marks only: a layer with one mark for each of the three
            // conditions, such as the means, has no more than 3 points and is passed over. Five
            // subjects by three conditions less two blanks leaves the 13 expected below.
            if (layer.kind == PlotFigure::Layer::Kind::Points && layer.markerSize > 0 &&
                layer.points.size() > 3) {
                points += static_cast<qsizetype>(layer.points.size());
            }
        }
        QCOMPARE(points, 13);
        // Drawn and saved with the gaps.
        QVERIFY(!window->Plot->grab().isNull());
        session.dialogs.answer = dir.filePath(QStringLiteral("gaps.png"));
        window->SavePlotButton->click();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(QImage(dir.filePath("gaps.png")).width(), printWidth());
    }

    void theSubjectsLeftOutAreNamedUpToTenAndTheRestCounted() {
        // Twelve of fifteen subjects have a blank, so 13, 14 and 15 remain for the analysis. Ten
        // of the twelve are named in the status line and the other 12 - 10 = 2 are counted.
        session.fill(rowsWithBlanks(15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->LeaveOutButton->click();
        QVERIFY(session.waitForAnalysis());
        QCOMPARE(window->summary()->excludedSubjects, 12);
        QVERIFY2(window->Status->text().endsWith(
                     QStringLiteral("空欄のある被験者: 1番目、2番目、3番目、4番目、5番目、6番目、"
                                    "7番目、8番目、9番目、10番目ほか 2 人")),
                 qPrintable(window->Status->text()));
    }

    void editsWhileTheWindowIsClosedAreShownWhenItOpensAgain() {
        session.fill({{"A", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QCOMPARE(double(*window->summary()->descriptives[1].mean.value), 3.0);

        // Closed right after an edit (its result due or on its way), then edited again while
        // closed.
        QVERIFY(session.typeAndStore(2, 2, QStringLiteral("8")));
        window->close();
        QVERIFY(session.typeAndStore(2, 3, QStringLiteral("11")));
        QVERIFY(!window->computing()); // a closed window computes nothing
        // Still the mean of 2, 5, 2: neither the abandoned result (5) nor the one for both edits
        // (7) has reached the closed window.
        QCOMPARE(double(*window->summary()->descriptives[1].mean.value), 3.0);

        // Opened again: the worksheet as it is now.
        QVERIFY(session.openAnalysis() == window);
        QVERIFY(window->isVisible());
        QCOMPARE(double(*window->summary()->descriptives[1].mean.value), 7.0); // 8, 11, 2
    }

    void withNoSubjectCompleteTheMixedModelStandsWithoutAQqPlot() {
        // Each subject lacks exactly one value, so none is complete, yet ten numbers remain for
        // the mixed model to work with.
        session.fill({{"A", "B", "C"},
                      {"1", "", "4"},
                      {"", "5", "4"},
                      {"2", "3", ""},
                      {"4", "", "7"},
                      {"3", "4", ""}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QVERIFY(!window->message().isEmpty());
        window->SubjectPoints->setChecked(true); // nothing to draw yet
        QVERIFY(window->Plot->figure().layers.empty());

        window->MixedModelButton->click();
        QVERIFY(session.waitForAnalysis());
        QVERIFY2(window->summary() && window->summary()->mixedModel, qPrintable(window->message()));
        // This count is of complete subjects, so a summary with 0 here can still carry a mixed
        // model. Code that reads it must not take 0 to mean that there is no result.
        QCOMPARE(window->summary()->subjects, 0); // no subject for the analysis of variance
        QVERIFY(window->tableView("mixed_means"));
        // The means plot shows the model's means; there are no residuals to plot.
        QVERIFY(!window->Plot->figure().layers.empty());
        QVERIFY(window->ResidualsPlot->figure().layers.empty());
        QVERIFY(window->ResidualsPlot->caption().isEmpty());
        session.dialogs.answer = dir.filePath("qq.png");
        window->SaveResidualsPlotButton->click();
        // fileCalls records the file dialogs asked for. Checking it as well as the file shows that
        // the click ended before the dialog, not after it.
        QVERIFY(session.dialogs.fileCalls.isEmpty()); // nothing to save: nothing asked
        QVERIFY(!QFile::exists(dir.filePath("qq.png")));
    }

    void withOneSubjectLeftThePlotSaysWhyItHasNoBars() {
        // Only the first subject has both values. With n = 1 the standard deviation would divide
        // by n - 1 = 0, so the means exist but their intervals do not.
        session.fill({{"A", "B"}, {"1", "2"}, {"2", ""}, {"", "4"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->LeaveOutButton->click();
        QVERIFY(session.waitForAnalysis());
        QCOMPARE(window->summary()->subjects, 1);
        QVERIFY2(window->Plot->caption().endsWith(
                     QStringLiteral("誤差棒のない条件は区間が定義されない。")),
                 qPrintable(window->Plot->caption()));
        // No bars, and a mean's tooltip gives the mean alone.
        const PlotFigure::Layer &means = window->Plot->figure().layers.back();
        QCOMPARE(means.tip(1), QStringLiteral("B: 平均 2.000"));
        // The interval in the table says why it is undefined.
        QTableView *descriptives = window->tableView("descriptives");
        QVERIFY(descriptives);
        // The interval is looked for in the last column, so a column added after it would break
        // the checks below.
        const int last = descriptives->model()->columnCount() - 1;
        QCOMPARE(descriptives->model()->index(0, last).data().toString(),
                 QStringLiteral("[未定義, 未定義]"));
        QCOMPARE(descriptives->model()->index(0, last).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("未定義: 被験者が 1 人"));
    }

    void aValueTooLargeToComputeWithIsSaidInPlaceOfTheNumbers() {
        // The square of 1e4930 is about 1e9860, far beyond even an 80-bit long double, whose
        // largest value is about 1.2e4932, although the value itself still fits in one.
        session.fill({{"A", "B"}, {"1e4930", "2"}, {"-1e4930", "3"}, {"2", "2"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QCOMPARE(window->message(),
                 QStringLiteral(
                     "値が大きすぎるため平方和を計算できません (浮動小数点のオーバーフロー)"));
        QVERIFY(!window->summary());
        QVERIFY(!window->LeaveOutButton->isVisibleTo(window)); // no choice mends it
        // With no summary there is nothing to copy or save, so all four buttons have to be off and
        // not merely do nothing.
        for (const QPushButton *button :
             {window->CopyButton, window->SaveButton, window->SavePlotButton,
              window->SaveResidualsPlotButton}) {
            QVERIFY(!button->isEnabled());
        }
        // Mended, the numbers come back.
        QVERIFY(session.typeAndStore(1, 2, QStringLiteral("1")));
        QVERIFY(session.typeAndStore(1, 3, QStringLiteral("3")));
        QVERIFY(session.waitForAnalysis());
        QVERIFY(window->summary());
        QVERIFY(window->SaveButton->isEnabled());
    }

    void aPlotOfManyConditionsOutOfSightIsDrawnToBeSaved() {
        // Row 0 takes the names and rows 1 to 3 the subjects, all four growing by one cell per
        // condition, so they end with the same 101 columns.
        QList<QStringList> rows{{}, {}, {}, {}};
        for (int j = 0; j < 101; ++j) {
            rows[0].append(QStringLiteral("c%1").arg(j));
            for (int i = 1; i <= 3; ++i) {
                rows[i].append(QString::number((i * 7 + j * 3) % 11));
            }
        }
        session.fill(rows);
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        // The tables have to be in front before the next check: with the plot's own page showing,
        // it would be drawn at once.
        window->Tabs->setCurrentWidget(window->TablesPage);
        QVERIFY(window->Plot->figure().x.categories.isEmpty()); // not drawn while out of sight
        session.dialogs.answer = dir.filePath(QStringLiteral("many.svg"));
        window->SavePlotButton->click();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        // The click itself had the plot drawn before writing it; without that step the file would
        // hold an empty figure.
        QCOMPARE(window->Plot->figure().x.categories.size(), 101);
        QVERIFY(test_support::contents(dir.filePath("many.svg")).startsWith("<?xml"));
    }

    void theWithinSubjectBarsGiveWayToTheMixedModels() {
        session.fill({{"A", "B", "C"},
                      {"1", "2", "4"},
                      {"3", "", "4"},
                      {"2", "2", "5"},
                      {"4", "6", "7"},
                      {"3", "4", "6"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->LeaveOutButton->click();
        QVERIFY(session.waitForAnalysis());
        // No wait follows: the caption is read straight after the tick, so the bars have to change
        // from the result already at hand.
        window->WithinSubjectCi->setChecked(true);
        QVERIFY2(window->Plot->caption().contains(QStringLiteral("被験者内")),
                 qPrintable(window->Plot->caption()));

        // The cast relies on the combo box listing its items in the order of the BlankCells
        // values; a new item has to keep the two in step.
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Missing));
        QVERIFY(session.waitForAnalysis());
        QVERIFY(!window->WithinSubjectCi->isEnabled());
        // Only the enabled state changes. Code that draws the bars therefore cannot go by the tick
        // alone, since here it is set while the mixed model's intervals are shown.
        QVERIFY(window->WithinSubjectCi->isChecked()); // kept for when it applies again
        QVERIFY2(window->Plot->caption().contains(QStringLiteral("混合モデル")),
                 qPrintable(window->Plot->caption()));
        QVERIFY(!window->Plot->caption().contains(QStringLiteral("被験者内")));
    }

    void aCellsTooltipGivesItsExactNumbersOrWhyItIsUndefined() {
        // Every subject's difference the same: the residual is zero and F undefined.
        session.fill({{"A", "B"}, {"1", "2"}, {"2", "3"}, {"3", "4"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        const Summary &summary = *window->summary();

        QTableView *anova = window->tableView("anova");
        QVERIFY(anova);
        QStringList undefinedTips; // the condition's row: F, then p
        // The cells are found by their text, not by column number, so the test survives a change
        // of columns as long as F stays left of p.
        for (int c = 0; c < anova->model()->columnCount(); ++c) {
            const QModelIndex cell = anova->model()->index(1, c);
            if (cell.data().toString() == QStringLiteral("未定義")) {
                undefinedTips.append(cell.data(Qt::ToolTipRole).toString());
            }
        }
        // The two reasons differ: F lacks a divisor, as the residual mean square is 0, while p is
        // undefined only because F is.
        QCOMPARE(undefinedTips,
                 (QStringList{"未定義: 残差の平均平方が 0", "未定義: F 値が定義されない"}));

        // An interval's tooltip: both ends with every digit.
        QTableView *descriptives = window->tableView("descriptives");
        QVERIFY(descriptives);
        QString intervalTip;
        for (int c = 0; c < descriptives->model()->columnCount(); ++c) {
            const QModelIndex cell = descriptives->model()->index(0, c);
            if (cell.data().toString().startsWith(QLatin1Char('['))) {
                intervalTip = cell.data(Qt::ToolTipRole).toString();
            }
        }
        const Descriptive &a = summary.descriptives[0];
        // The expected text is built from the summary itself with 15 significant digits, as the
        // cell's own text is rounded.
        QCOMPARE(intervalTip, QStringLiteral("[%1, %2]")
                                  .arg(QString::number(double(*a.ciLow.value), 'g', 15),
                                       QString::number(double(*a.ciHigh.value), 'g', 15)));
    }

    void cellsPickedApartAreCopiedInTheirColumns() {
        session.fill({{"安静時", "運動後"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        QTableView *table = window->tableView("descriptives");
        QVERIFY(table);
        // Ctrl+click on the first condition's label, then on the second's mean.
        QItemSelectionModel *selection = table->selectionModel();
        // Select without a clearing flag adds to the selection, as Ctrl+click does, so after the
        // second call both cells are selected.
        selection->select(table->model()->index(0, 1), QItemSelectionModel::Select);
        selection->select(table->model()->index(1, 3), QItemSelectionModel::Select);
        // The key press is sent only once the window is active, as a shortcut may go unheard in an
        // inactive one.
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        // The copy spans columns 1 to 3. The second line has its value in column 3, so two tabs
        // stand for the empty columns 1 and 2; the first line ends at its last selected cell
        // without padding.
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral("安静時\n\t\t%1\n").arg(table->model()->index(1, 3).data().toString()));
    }

    void theWindowStaysOnTheScreenAsItGrows() {
        session.fill({{"A", "B"}, {"1", "2"}, {"3", "5"}, {"2", "2"}});
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        const QRect area = window->screen()->availableGeometry();
        // Put near the screen's bottom right corner, then given more tables.
        window->move(area.right() - window->frameGeometry().width() / 2,
                     area.bottom() - window->frameGeometry().height() / 2);
        // The move may take effect later, and it has to be seen first: if the window had never
        // left the area, the last check would pass without proving anything.
        QTRY_VERIFY(!area.contains(window->frameGeometry()));
        // Going from two conditions to five raises the pairs from 1 to 5 * 4 / 2 = 10, which gives
        // the window more to show.
        session.fill({{"A", "B", "C", "D", "E"},
                      {"1", "2", "4", "3", "5"},
                      {"3", "5", "4", "6", "6"},
                      {"2", "2", "5", "4", "4"},
                      {"4", "6", "7", "5", "8"}});
        QVERIFY(session.waitForAnalysis());
        // Tried repeatedly, because the window can be resized and moved after the result is in.
        // The message gives the frame's position and size should it stay outside.
        QTRY_VERIFY2(area.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file has to be
// included after the class, since a Q_OBJECT class defined in a .cpp file gets its meta-object
// code from there.
QTEST_MAIN(AnalysisWindowUserTest)
#include "analysis_window_user_test.moc"
