// The interaction plot as drawn from a 2 x 3 x 2 (group) design: its panels, lines, legend and
// bars where the data put them, the tooltip of a mean, and the pictures saved for print and as
// SVG, read back from the files.
#include "statistics/tables/interaction_plot_data.h"
#include "ui/interaction_plot.h"
#include "ui/picture_file.h"

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace rmanova;

namespace {

// One row of the reference tables included below, so it has to be declared before that include.
// The rows carry no labels: the test that reads them relies on their order, panel by panel, line
// by line, then along x.
struct PlotReference {
    std::int32_t subjects;
    long double mean, low, high;
};

#include "statistics/tables/interaction_plot_reference_cases.inc"

constexpr PlotFactor kA{PlotFactor::Kind::Within, 0};
constexpr PlotFactor kB{PlotFactor::Kind::Within, 1};
constexpr PlotFactor kG{PlotFactor::Kind::Between, 0};

// Builds the nine-subject, six-cell fixture with B along x and A as the lines. Passing no `panel`
// leaves G out of the plot and gives a single panel.
InteractionPlotData fixturePlot(std::optional<PlotFactor> panel, bool subjectPoints) {
    DataMatrix x{9, 6, {}};
    for (const auto &row : kPlotValues) {
        // The matrix is one flat vector filled row after row, so each row must supply six values
        // and there must be nine rows to match the 9 x 6 given above.
        x.values.insert(x.values.end(), std::begin(row), std::end(row));
    }
    design::Design d;
    d.within = {{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}};
    d.between = {{"G", {"g1", "g2"}, {std::begin(kPlotGroups), std::end(kPlotGroups)}, false}};
    return interactionPlotData(
        x, design::checkDesign(d, 9, 6),
        {kB, kA, panel, PlotErrorBars::WithinSubject, kDefaultCiLevel, subjectPoints});
}

// The texts of an SVG's text elements, in order.
QStringList svgTexts(const QString &svg) {
    // Captures only text that stands directly before the closing tag. Entities are left as written
    // in the file.
    static const QRegularExpression text(QStringLiteral(">([^<>]*)</text>"));
    QStringList texts;
    for (const QRegularExpressionMatch &match : text.globalMatch(svg)) {
        texts.append(match.captured(1));
    }
    return texts;
}

// The layers of a panel: the subjects' points of each line (when asked), then each line's
// bars, path and marks.
const PlotFigure::Layer &marksOf(const PlotFigure &figure, std::size_t line) {
    std::size_t seen = 0;
    for (const PlotFigure::Layer &layer : figure.layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points && layer.markerSize == 7 &&
            seen++ == line) {
            return layer;
        }
    }
    throw std::logic_error("no such line");
}

} // namespace

class InteractionPlotTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and removed with the object. Both rows of the saving test write the
    // same file names here, so the second row saves over the first one's files.
    QTemporaryDir dir;

private slots:
    void panelsLinesAndBarsFollowTheData() {
        InteractionPlot plot;
        const InteractionPlotData data = fixturePlot(kG, true);
        plot.show(data);
        QCOMPARE(plot.panelTitles(), QStringList({"G = g1", "G = g2"}));
        QCOMPARE(plot.legendTitle(), QStringLiteral("A"));
        QCOMPARE(plot.legend(), QStringList({"a1", "a2"}));
        QCOMPARE(plot.caption(), QString::fromStdString(data.caption.ja));
        QCOMPARE(plot.panels().size(), 2U);
        // The means where R puts them, the lines apart along x, one y scale for both panels.
        const PlotReference *reference = kBByAByGWithin;
        // Infinite starting values let the first reference row replace both.
        double low = INFINITY;
        double high = -INFINITY;
        for (std::size_t p = 0; p < 2; ++p) {
            const PlotFigure &figure = plot.panels()[p];
            QCOMPARE(figure.x.categories, QStringList({"b1", "b2", "b3"}));
            QCOMPARE(figure.y.low, plot.panels()[0].y.low);
            QCOMPARE(figure.y.high, plot.panels()[0].y.high);
            QCOMPARE(figure.y.title.isEmpty(), p != 0); // titled once, on the left
            for (std::size_t l = 0; l < 2; ++l) {
                const PlotFigure::Layer &marks = marksOf(figure, l);
                QCOMPARE(marks.points.size(), 3U);
                for (std::size_t x = 0; x < 3; ++x, ++reference) {
                    QCOMPARE(marks.points[x].y(), static_cast<double>(reference->mean));
                    // A shift of less than half a category keeps the mark nearest to its own
                    // level.
                    QVERIFY(std::abs(marks.points[x].x() - static_cast<double>(x)) < 0.5);
                    low = std::min(low, static_cast<double>(reference->low));
                    high = std::max(high, static_cast<double>(reference->high));
                }
            }
            QVERIFY(marksOf(figure, 0).points[0].x() < marksOf(figure, 1).points[0].x());
            // `low` and `high` keep growing across panels, so the second pass checks the bars of
            // both against the scale they share.
            QVERIFY(figure.y.low < low && figure.y.high > high); // every bar inside
        }
        // The subjects' points: 4 in each cell of g1, 5 of g2.
        QCOMPARE(plot.panels()[0].layers[0].points.size(), 4U * 3);
        // Layer 0 holds the subjects' points of line a1 alone, across the three levels of B: 5 x 3
        // = 15 here.
        QCOMPARE(plot.panels()[1].layers[0].points.size(), 5U * 3);

        // A mean's tooltip names its cell.
        plot.resize(800, 500);
        const std::vector<FigureLayout> layouts = plot.shownLayouts();
        QCOMPARE(layouts.size(), 2U);
        const QString tip = marksOf(plot.panels()[1], 1).tip(2);
        QVERIFY2(tip.startsWith(QStringLiteral("B = b3, A = a2, G = g2: 平均 15.00")),
                 qPrintable(tip));
        QVERIFY2(tip.endsWith(QStringLiteral("(被験者 5 人)")), qPrintable(tip));

        plot.clear();
        QVERIFY(plot.panels().empty());
        QVERIFY(plot.legend().isEmpty());
        QVERIFY(plot.caption().isEmpty());
    }

    void savedForPrintAndAsSvg_data() {
        QTest::addColumn<bool>("panels");
        QTest::addColumn<int>("width");
        // The expected width grows with the number of panels, one print width for each.
        QTest::newRow("two panels") << true << 2 * printWidth();
        QTest::newRow("one panel") << false << printWidth();
    }

    void savedForPrintAndAsSvg() {
        QFETCH(bool, panels);
        QFETCH(int, width);
        InteractionPlot plot;
        plot.show(fixturePlot(panels ? std::optional(kG) : std::nullopt, false));
        const QString png = dir.filePath(QStringLiteral("plot.png"));
        plot.save(png);
        QImageReader reader(png);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QCOMPARE(image.width(), width);
        QVERIFY(image.height() > printWidth() * 3 / 4); // the plot, legend and caption
        // The image stores whole dots per metre, so the resolution comes back slightly off. For
        // example, 300 dpi is stored as 11811, which gives 299.9994 and needs the rounding.
        QCOMPARE(std::lround(image.dotsPerMeterX() * 0.0254), static_cast<long>(kPrintDpi));
        QCOMPARE(image.text(QStringLiteral("Title")), plot.caption());

        const QString svgPath = dir.filePath(QStringLiteral("plot.svg"));
        plot.save(svgPath);
        QFile file(svgPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll());
        QVERIFY(svg.startsWith(QStringLiteral("<?xml")));
        const QStringList texts = svgTexts(svg);
        QStringList expected{"A:", "a1", "a2", "b1", "b3", "B", "平均"};
        if (panels) {
            expected << "G = g1"
                     << "G = g2";
        }
        for (const QString &text : expected) {
            // The list is searched for a whole element, so each label must be a text element of
            // its own.
            QVERIFY2(texts.contains(text), qPrintable(text + " in " + texts.join('|')));
        }
        // Joined without a separator, so a caption split over several text elements is still
        // found.
        QVERIFY(texts.join(QString()).contains(plot.caption().left(10)));
    }

    void aFileThatCannotBeWrittenIsReportedByName() {
        InteractionPlot plot;
        plot.show(fixturePlot(kG, false));
        const QString path = dir.filePath(QStringLiteral("no/such/folder/plot.png"));
        try {
            // The folders in this path are never created, so the save has to throw. If it returns,
            // QFAIL ends the test as failed.
            plot.save(path);
            QFAIL("saved");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("plot.png")), e.what());
        }
    }
};

QTEST_MAIN(InteractionPlotTest)
#include "interaction_plot_test.moc"
