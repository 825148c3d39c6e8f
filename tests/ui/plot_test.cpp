// The analysis window's plots as a user meets them: their axes (round ticks, ranges fitted to
// what is drawn, condition labels that do not run together), the tooltip of the mark under the
// mouse, and the pictures saved for print, for the screen and as SVG, read back from the files.
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/anova/residuals.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/number_format.h"
#include "ui/analysis_window.h"
#include "ui/form1.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/plot_scale.h"
#include "ui/qq_plot.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

QStringList labelsOf(const AxisScale &scale) {
    QStringList labels;
    for (const AxisTick &tick : scale.ticks) {
        labels.append(QString::fromStdString(tick.label));
    }
    return labels;
}

// Whether `step` is 1, 2 or 5 times a power of ten.
bool roundStep(double step) {
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
           std::abs(mantissa - 5) < 1e-9;
}

// The ticks of `scale` are at multiples of a round step, inside its range, and the range is
// that of the values from `low` to `high`, with no more than a small margin beyond them.
void checkAxis(const AxisScale &scale, double low, double high) {
    QVERIFY2(roundStep(scale.step), qPrintable(QString::number(scale.step)));
    QVERIFY(scale.ticks.size() >= 2);
    for (const AxisTick &tick : scale.ticks) {
        const double multiple = tick.value / scale.step;
        QVERIFY2(std::abs(multiple - std::round(multiple)) < 1e-6, tick.label.c_str());
        QVERIFY(tick.value >= scale.low && tick.value <= scale.high);
    }
    const double margin = 2 * kRangeMargin * (high - low);
    QVERIFY(scale.low <= low && scale.low >= low - margin);
    QVERIFY(scale.high >= high && scale.high <= high + margin);
}

// The lowest and highest value of the figure's marks.
std::pair<double, double> extentOf(const PlotFigure &figure) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const PlotFigure::Layer &layer : figure.layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Lines && layer.points.size() == 2) {
            continue; // the Q-Q plot's line runs from end to end
        }
        for (const QPointF &p : layer.points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    return {low, high};
}

// Where the value `at` is drawn in a plot as shown.
QPoint shownAt(const CaptionedChart &plot, const QPointF &at) {
    const PlotFigure &figure = plot.figure();
    const QRectF area = plot.shownLayout().plot;
    const double x = (at.x() - figure.x.low) / (figure.x.high - figure.x.low);
    const double y = (at.y() - figure.y.low) / (figure.y.high - figure.y.low);
    return QPointF(area.left() + x * area.width(), area.bottom() - y * area.height()).toPoint();
}

// The tooltip the plot shows with the mouse resting at `at` (the plot's coordinates); "" when
// it shows none there.
QString tooltipAt(CaptionedChart &plot, const QPoint &at) {
    QWidget *canvas = plot.childAt(at);
    if (canvas == nullptr) {
        return QStringLiteral("(no canvas)");
    }
    QHelpEvent help(QEvent::ToolTip, canvas->mapFrom(&plot, at), plot.mapToGlobal(at));
    QApplication::sendEvent(canvas, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The texts of an SVG's text elements, in order (a line of mixed scripts comes in pieces).
QStringList svgTexts(const QString &svg) {
    static const QRegularExpression text(QStringLiteral(">([^<>]*)</text>"));
    QStringList texts;
    for (const QRegularExpressionMatch &match : text.globalMatch(svg)) {
        texts.append(match.captured(1));
    }
    return texts;
}

QString number(long double v) { return QString::fromStdString(formatStatistic(v)); }

} // namespace

class PlotTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;

    // The worksheet as a table of UTF-8 texts: labels first, then one row per subject.
    void fill(const QList<QStringList> &rows) {
        WorksheetModel &model = form->model();
        model.rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(static_cast<int>(rows[0].size()) + 1);
            s.setRowCount(static_cast<int>(rows.size()) + 1);
            for (int c = 1; c < s.ColCount(); ++c) {
                s.setCell(c, 0, conditionCaption(c));
            }
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
            }
        });
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                model.setData(model.index(r, c), rows[r][c]);
            }
        }
    }

    // The analysis window with its plots in sight, the result shown.
    AnalysisWindow *openPlots() {
        form->showAnalysis();
        AnalysisWindow *window = form->analysisWindow();
        window->Tabs->setCurrentWidget(window->Plot->parentWidget());
        const bool shown = QTest::qWaitForWindowExposed(window) &&
                           QTest::qWaitFor([window] { return !window->computing(); }, 60'000);
        return shown ? window : nullptr;
    }

    // Five subjects' residuals spread over about -2.2 .. 2.2 normal quantiles.
    void fillFiveByFour() {
        fill({{"1週目", "2週目", "3週目", "4週目"},
              {"10", "12", "15", "17"},
              {"8", "11", "11", "15"},
              {"9", "9", "13", "16"},
              {"7", "10", "14", "13"},
              {"11", "13", "14", "19"}});
    }

private slots:
    void init() {
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    void cleanup() { form.reset(); }

    void ticksAreRoundAndRangesFitTheValues_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("normal quantiles") << -2.2 << 2.2 << QStringList{"−2", "−1", "0", "1", "2"};
        QTest::newRow("halves") << -1.0 << 1.0 << QStringList{"−1.0", "−0.5", "0.0", "0.5", "1.0"};
        QTest::newRow("small") << 0.013 << 0.047 << QStringList{"0.015", "0.020", "0.025", "0.030",
                                                                "0.035", "0.040", "0.045"};
        QTest::newRow("millions") << 2e6 << 9e6
                                  << QStringList{"2000000", "3000000", "4000000", "5000000",
                                                 "6000000", "7000000", "8000000", "9000000"};
        QTest::newRow("one value") << 5.0 << 5.0 << QStringList{"4.0", "4.5", "5.0", "5.5", "6.0"};
        QTest::newRow("far from zero")
            << 1e15 << 1e15 + 30 << QStringList{"1.000000000000000e+15", "1.000000000000005e+15",
                                                "1.000000000000010e+15", "1.000000000000015e+15",
                                                "1.000000000000020e+15", "1.000000000000025e+15",
                                                "1.000000000000030e+15"};
    }

    void ticksAreRoundAndRangesFitTheValues() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QStringList, labels);
        const AxisScale scale = fittedScale(low, high);
        QCOMPARE(labelsOf(scale), labels);
        if (high > low) {
            checkAxis(scale, low, high);
        } else {
            QCOMPARE(scale.low, low - 1); // a single value: one on either side
            QCOMPARE(scale.high, high + 1);
        }
    }

    void bothPlotsHaveRoundTicksAndRangesFittedToTheirMarks() {
        fillFiveByFour();
        AnalysisWindow *window = openPlots();
        QVERIFY(window);
        // The Q-Q plot: its quantiles and residuals, from the lowest point to the highest.
        const PlotFigure &qq = window->ResidualsPlot->figure();
        const std::vector<QPointF> &points = qq.layers.front().points;
        const FigureLayout qqShown = window->ResidualsPlot->shownLayout();
        checkAxis(qqShown.x, points.front().x(), points.back().x());
        checkAxis(qqShown.y, points.front().y(), points.back().y());
        QCOMPARE(labelsOf(qqShown.x), (QStringList{"−2", "−1", "0", "1", "2"}));
        // The means plot: its means and their intervals.
        const auto [low, high] = extentOf(window->Plot->figure());
        checkAxis(window->Plot->shownLayout().y, low, high);
        // With each subject's values the range takes them in too.
        window->SubjectPoints->setChecked(true);
        const auto [lowest, highest] = extentOf(window->Plot->figure());
        QCOMPARE(lowest, 7.0);
        QCOMPARE(highest, 19.0);
        checkAxis(window->Plot->shownLayout().y, lowest, highest);
    }

    void conditionLabelsNeverRunTogether() {
        // A thousand conditions: as many labels as fit, each clear of its neighbours.
        QList<QStringList> rows{{}, {}, {}};
        for (int j = 1; j <= 998; ++j) {
            rows[0].append(QStringLiteral("条件") + QString::number(j));
            rows[1].append(QString::number(j % 7));
            rows[2].append(QString::number(j % 5));
        }
        fill(rows);
        AnalysisWindow *window = openPlots();
        QVERIFY(window);
        const FigureLayout shown = window->Plot->shownLayout();
        const QFontMetricsF metrics(window->Plot->font());
        const double pixelsPerCondition = shown.plot.width() / 998;
        QVERIFY(shown.x.ticks.size() >= 2);
        QCOMPARE(shown.x.ticks.front().label, std::string("条件1"));
        QVERIFY(roundStep(shown.x.step));
        for (std::size_t i = 1; i < shown.x.ticks.size(); ++i) {
            const AxisTick &left = shown.x.ticks[i - 1];
            const AxisTick &right = shown.x.ticks[i];
            const double apart = (right.value - left.value) * pixelsPerCondition;
            const double halves = (metrics.horizontalAdvance(QString::fromStdString(left.label)) +
                                   metrics.horizontalAdvance(QString::fromStdString(right.label))) /
                                  2;
            QVERIFY2(halves < apart, right.label.c_str());
            QCOMPARE(QString::fromStdString(right.label),
                     QStringLiteral("条件") + QString::number(right.value + 1));
        }

        // Three conditions, one with a long label: cut short to its room, the others whole.
        const QString longLabel = QStringLiteral("非常に長い条件名").repeated(8);
        fill({{"A", longLabel, "C"}, {"1", "2", "4"}, {"3", "5", "4"}});
        QTRY_COMPARE(window->Plot->figure().x.categories.size(), 3);
        QVERIFY(QTest::qWaitFor([window] { return !window->computing(); }, 60'000));
        const FigureLayout three = window->Plot->shownLayout();
        QCOMPARE(labelsOf(three.x).size(), 3);
        QCOMPARE(labelsOf(three.x)[0], QStringLiteral("A"));
        QVERIFY(labelsOf(three.x)[1].endsWith(QChar(0x2026)));
        QVERIFY(metrics.horizontalAdvance(labelsOf(three.x)[1]) < three.plot.width() / 3);
    }

    void aMarkSaysWhatItIsInItsTooltip() {
        fill({{"前", "中", "後"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}});
        AnalysisWindow *window = openPlots();
        QVERIFY(window);
        const Descriptive &middle = window->summary()->descriptives[1];
        const QPoint mean = shownAt(*window->Plot, QPointF(1, double(*middle.mean.value)));
        QCOMPARE(tooltipAt(*window->Plot, mean),
                 QStringLiteral("中: 平均 %1、95% 信頼区間 [%2, %3]")
                     .arg(number(*middle.mean.value), number(*middle.ciLow.value),
                          number(*middle.ciHigh.value)));
        // Away from every mark there is none.
        QCOMPARE(tooltipAt(*window->Plot,
                           window->Plot->shownLayout().plot.topLeft().toPoint() + QPoint(3, 3)),
                 QString());

        // A subject's value: the subject, the condition and the value.
        window->SubjectPoints->setChecked(true);
        const PlotFigure::Layer &subjects = window->Plot->figure().layers.front();
        QCOMPARE(subjects.points.size(), 9U);
        const QPointF third = subjects.points[5]; // subject 2, condition 3: 4
        QCOMPARE(tooltipAt(*window->Plot, shownAt(*window->Plot, third)),
                 QStringLiteral("被験者 2番目、後: %1").arg(number(4)));

        // A residual: its value and its normal quantile.
        const ResidualPlot residuals = residualPlot(summarise(form->worksheet(), {}).data);
        const QuantilePoint &lowest = residuals.points.front();
        const QPoint at = shownAt(*window->ResidualsPlot,
                                  QPointF(double(lowest.normal), double(lowest.residual)));
        QCOMPARE(tooltipAt(*window->ResidualsPlot, at),
                 QStringLiteral("残差 %1 (標準正規分布の分位点 %2)")
                     .arg(number(lowest.residual), number(lowest.normal)));
    }

    void aPlotIsSavedForPrintForTheScreenOrAsSvg_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter"); // the type chosen in the dialog; -1: the one proposed
        QTest::addColumn<int>("kind");   // a PictureKind
        const auto kind = [](PictureKind k) { return static_cast<int>(k); };
        QTest::newRow("PNG proposed: for print") << "plot.png" << -1 << kind(PictureKind::PrintPng);
        QTest::newRow("PNG of the screen's size")
            << "plot.PNG" << kind(PictureKind::ScreenPng) << kind(PictureKind::ScreenPng);
        QTest::newRow("SVG by name") << "plot.svg" << -1 << kind(PictureKind::Svg);
        QTest::newRow("the name wins over the type")
            << "plot.png" << kind(PictureKind::Svg) << kind(PictureKind::PrintPng);
        QTest::newRow("no extension: the type chosen")
            << "plot" << kind(PictureKind::Svg) << kind(PictureKind::Svg);
    }

    void aPlotIsSavedForPrintForTheScreenOrAsSvg() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(int, kind);
        fillFiveByFour();
        AnalysisWindow *window = openPlots();
        QVERIFY(window);
        const QString path = dir.filePath(name);
        dialogs.answer = path;
        if (filter >= 0) {
            dialogs.filter = pictureNameFilters()[filter];
        }
        window->SaveResidualsPlotButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(dialogs.fileCalls.size(), 1);
        const QString caption = window->ResidualsPlot->caption();
        switch (static_cast<PictureKind>(kind)) {
        case PictureKind::PrintPng: {
            // 85 mm at 300 dpi, written in the file, as is the title.
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage image = reader.read();
            QCOMPARE(image.width(), 1004);
            QVERIFY(image.height() > 1004 * 3 / 4); // the plot and the caption under it
            QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254), 300L);
            QCOMPARE(std::lround(image.dotsPerMeterY() * 0.0254), 300L);
            QCOMPARE(image.text(QStringLiteral("Title")), caption);
            break;
        }
        case PictureKind::ScreenPng: {
            const QImage image(path);
            QCOMPARE(image.size(),
                     window->ResidualsPlot->size() * window->ResidualsPlot->devicePixelRatio());
            QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254),
                     std::lround(window->ResidualsPlot->logicalDpiX() *
                                 window->ResidualsPlot->devicePixelRatio()));
            break;
        }
        case PictureKind::Svg: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString svg = QString::fromUtf8(file.readAll());
            QVERIFY(svg.startsWith(QStringLiteral("<?xml")));
            QVERIFY2(svg.contains(QStringLiteral("width=\"85.0")), qPrintable(svg.left(300)));
            QVERIFY(svg.contains(QStringLiteral("<title>") + caption.toHtmlEscaped()));
            // The axes' titles and ticks and the caption, as text.
            const QStringList texts = svgTexts(svg);
            for (const QString &tick : {QStringLiteral("−1"), QStringLiteral("2")}) {
                QVERIFY2(texts.contains(tick), qPrintable(texts.join('|')));
            }
            for (const QString &text : {QStringLiteral("標準正規分布の分位点"),
                                        QStringLiteral("残差"), caption.left(12)}) {
                QVERIFY2(texts.join(QString()).contains(text), qPrintable(text));
            }
            break;
        }
        }
    }
};

QTEST_MAIN(PlotTest)
#include "plot_test.moc"
