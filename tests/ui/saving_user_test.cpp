// Saving and reading the plots as a user does: the real file dialog giving a typed name the
// chosen type's extension, the Q-Q plot saved as each kind of picture, a Q-Q plot of many
// residuals saying that it was thinned or sampled, and the interaction plot shown, hovered and
// saved as it is on the screen.
#include "statistics/tables/interaction_plot_data.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/interaction_plot.h"
#include "ui/picture_file.h"
#include "ui/qq_plot.h"
#include "user_session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cmath>

using namespace rmanova;

namespace {

// The .inc file below is pasted into this unnamed namespace, so a type its tables are built from
// must already be declared here.
struct PlotReference {
    std::int32_t subjects;
    long double mean, low, high;
};

#include "statistics/tables/interaction_plot_reference_cases.inc"

// The number is the factor's place in its own list of the design that plotOf() builds: `within`
// holds A then B, `between` holds G. Reordering those lists would make these constants point at
// other factors.
const PlotFactor kA{PlotFactor::Kind::Within, 0};
const PlotFactor kB{PlotFactor::Kind::Within, 1};
const PlotFactor kG{PlotFactor::Kind::Between, 0};

// The 2 x 3 (group) design of the interaction plot's reference values, plotted as `choice`
// says.
InteractionPlotData plotOf(const InteractionPlotChoice &choice) {
    // Nine subjects by six conditions, the six being A's 2 levels times B's 3. checkDesign() below
    // is given the same 9 and 6, so a change to the levels has to change all of them together.
    DataMatrix x{9, 6, {}};
    for (const auto &row : kPlotValues) {
        // The matrix is one flat vector, filled one row of the table after another; the order of
        // the rows is therefore the order of the subjects, which the group list must follow too.
        x.values.insert(x.values.end(), std::begin(row), std::end(row));
    }
    design::Design d;
    d.within = {{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}};
    d.between = {{"G", {"g1", "g2"}, {std::begin(kPlotGroups), std::end(kPlotGroups)}, false}};
    return interactionPlotData(x, design::checkDesign(d, 9, 6), choice);
}

// Where `value` of `figure` lies in the plot area of `layout`.
QPoint placeOf(const PlotFigure &figure, const FigureLayout &layout, QPointF value) {
    // Each coordinate becomes a fraction of its axis range, then a distance along the plot's side.
    // With an x axis from 0 to 4 and a plot 200 wide starting at 100, the value 1 is 0.25 of the
    // way and lands at 150. The y fraction is taken off the bottom edge, because widget
    // coordinates grow downwards. An axis whose low equals its high would divide by zero.
    const QRectF &plot = layout.plot;
    const double x = (value.x() - figure.x.low) / (figure.x.high - figure.x.low);
    const double y = (value.y() - figure.y.low) / (figure.y.high - figure.y.low);
    return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height()).toPoint();
}

// The tooltip shown after a help event at `at` in `widget`; "" when none is.
QString tooltipAt(QWidget *widget, QPoint at) {
    // sendEvent() delivers at once, so the answer can be read on return. The tooltip of an earlier
    // hover may still be on the screen, so visibility alone proves nothing: the event must also
    // have stayed accepted, which a widget with nothing to say at `at` undoes by ignoring it.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    help.setAccepted(true);
    QApplication::sendEvent(widget, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// Three cases press the buttons of the session's analysis window, where `session.dialogs` supplies
// the file name and records each call. One case builds its own form over ModalDialogs to meet the
// real file dialog, and two drive an InteractionPlot directly. The directory outlives the single
// case, so files of earlier cases may still be there.
class SavingUserTest : public QObject {
    Q_OBJECT

private:
    test_support::UserSession session;
    QTemporaryDir dir;

    // A row of three labels, then four rows of three values: four subjects under three conditions.
    void fillThreeByFour() {
        session.fill(
            {{"A", "B", "C"}, {"1", "2", "4"}, {"3", "5", "4"}, {"2", "2", "5"}, {"4", "6", "7"}});
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        initialiseApplication(*qApp);
    }

    // Qt Test runs this before each case and each data row, and skips the case when it fails, so
    // the cases can use `session.form` without checking it.
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.form.reset(); }

    void aNameTypedInTheRealDialogTakesTheChosenTypesExtension() {
        ModalDialogs real;
        TForm1 form(real);
        QVERIFY(test_support::showActive(form));
        form.model().rebuild([](Worksheet &s) {
            s.Initialise();
            s.setColCount(3);
            s.setRowCount(5);
            // Worksheet rows 2 to 4 hold the subjects and columns 1 and 2 their values, hence the
            // offsets below: column 2 of row 3 takes values[1][1], "5". Column 0 takes the
            // subject's caption.
            const char *values[3][2] = {{"1", "2"}, {"3", "5"}, {"2", "2"}};
            for (int r = 2; r < 5; ++r) {
                s.setCell(0, r, subjectCaption(r));
                for (int c = 1; c < 3; ++c) {
                    s.setCell(c, r, values[r - 2][c - 1]);
                }
            }
        });
        form.showAnalysis();
        AnalysisWindow *window = form.analysisWindow();
        // The analysis is computed while the event loop runs, so the wait has to process events;
        // the message is worth reading only once it is done.
        QVERIFY(QTest::qWaitFor([&] { return !window->computing(); }, 60'000));
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));

        QStringList types;
        // Queued before the click, since click() does not return until the modal dialog is closed:
        // the dialog's own event loop runs this lambda. That also keeps the captured locals alive
        // while it works.
        QTimer::singleShot(0, window, [&] {
            auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(shown);
            types = shown->nameFilters();
            // The user picks HTML in the type box and types a name without an extension.
            auto *box = shown->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(box);
            box->setFocus();
            // Key presses make the box emit activated() as a user's choice does, which
            // setCurrentIndex() would not. The test on the index ends the loop at the last entry
            // if no type starts with HTML.
            while (!box->currentText().startsWith(QStringLiteral("HTML")) &&
                   box->currentIndex() + 1 < box->count()) {
                QTest::keyClick(box, Qt::Key_Down);
            }
            shown->selectFile(dir.filePath(QStringLiteral("typed")));
            // accept() is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's own version through the cast.
            static_cast<QDialog *>(shown)->accept(); // as the 保存 button does
        });
        window->SaveButton->click();
        // value() gives an empty string when there are fewer than three types, so a short list
        // fails the comparison instead of stopping the program.
        QCOMPARE(types.value(2), QStringLiteral("HTML (*.html *.htm)"));
        QVERIFY(!QFile::exists(dir.filePath("typed")));
        QVERIFY(test_support::contents(dir.filePath("typed.html")).startsWith("<!DOCTYPE html>"));
    }

    void theQqPlotIsSavedAsEachKindOfPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter"); // of pictureNameFilters(); -1: none chosen
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("forPrint"); // else the size on the screen
        QTest::newRow("PNG for print") << "qq.png" << 0 << QByteArray("png") << true;
        QTest::newRow("PNG as on the screen") << "qq.png" << 1 << QByteArray("png") << false;
        QTest::newRow("another name, as on the screen")
            << "qq.picture" << 1 << QByteArray("png") << false;
        QTest::newRow("another name, no type chosen: for print")
            << "qq.picture" << -1 << QByteArray("png") << true;
        // Filter 0 is a PNG type, as the first row shows, so here the name's ending has to win
        // over the chosen type. `forPrint` is not looked at for an SVG.
        QTest::newRow("SVG by its name, whatever is chosen")
            << "qq.svg" << 0 << QByteArray("svg") << true;
    }

    void theQqPlotIsSavedAsEachKindOfPicture() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QByteArray, format);
        QFETCH(bool, forPrint);
        fillThreeByFour();
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->Tabs->setCurrentWidget(window->ResidualsPlot->parentWidget());
        session.dialogs.answer = dir.filePath(name);
        // For -1, value() returns an empty string, which is how "no type chosen" reaches the save.
        session.dialogs.filter = pictureNameFilters().value(filter);
        window->SaveResidualsPlotButton->click();
        QVERIFY2(session.dialogs.errors.isEmpty(), qPrintable(session.dialogs.errors.join('\n')));
        QCOMPARE(session.dialogs.fileCalls.size(), 1);
        // The ending .picture names no image format, so for those rows the reader has to recognise
        // PNG from the file's bytes.
        QImageReader reader(dir.filePath(name));
        QCOMPARE(reader.format(), format);
        if (format == "png") {
            const QImage image = reader.read();
            // The size on the screen is in device pixels: a plot 600 wide at a pixel ratio of 2
            // gives a picture 1200 wide.
            QCOMPARE(image.width(), forPrint ? printWidth()
                                             : window->ResidualsPlot->width() *
                                                   window->ResidualsPlot->devicePixelRatio());
            QCOMPARE(image.text(QStringLiteral("Title")), window->ResidualsPlot->caption());
        } else {
            // Only the caption's first eight characters are looked for, so the check does not
            // depend on how the rest is broken up in the SVG's text.
            QVERIFY(QString::fromUtf8(test_support::contents(dir.filePath(name)))
                        .contains(window->ResidualsPlot->caption().left(8)));
        }
    }

    void aSaveDialogDismissedWritesNothing() {
        fillThreeByFour();
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        session.dialogs.answer.reset(); // each dialog dismissed
        // Compared with the listing afterwards, not with an empty one, because other cases save
        // into the same directory.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        for (QPushButton *button :
             {window->SaveButton, window->SavePlotButton, window->SaveResidualsPlotButton}) {
            button->click();
        }
        // One call for each button, in the order pressed, so fileCalls[0] belongs to SaveButton.
        QCOMPARE(session.dialogs.fileCalls.size(), 3);
        QCOMPARE(session.dialogs.fileCalls[0].title, QStringLiteral("分析の保存"));
        QVERIFY(session.dialogs.errors.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    }

    void aQqPlotOfManyResidualsSaysHowItWasDrawn_data() {
        QTest::addColumn<int>("subjects"); // of two conditions
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("points");
        // Each subject gives two residuals: 1,100 subjects make 2,200, just over the 2,000 points
        // drawn, and 70,000 make the 140,000 named in the next row's caption.
        QTest::newRow("thinned") << 1'100 << QStringList{"点は 2000 個に間引いて表示。"} << 2'000;
        QTest::newRow("sampled and thinned")
            << 70'000 << QStringList{"残差 140000 個のうち ", "個から。", "間引いて表示"} << 2'000;
    }

    void aQqPlotOfManyResidualsSaysHowItWasDrawn() {
        QFETCH(int, subjects);
        QFETCH(QStringList, said);
        QFETCH(int, points);
        session.form->model().rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(3);
            s.setRowCount(subjects + 2);
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
                // Values computed from the row number are the same on every run yet vary between
                // rows: row 100 gets 3 and 77.
                s.setCell(1, r, std::to_string(r % 97));
                s.setCell(2, r, std::to_string((r * 7) % 89));
            }
        });
        AnalysisWindow *window = session.openAnalysis();
        QVERIFY(window);
        window->Tabs->setCurrentWidget(window->ResidualsPlot->parentWidget());
        // The figure may arrive only after the tab is shown, so this retries while events run; the
        // caption is read after it.
        QTRY_VERIFY(!window->ResidualsPlot->figure().layers.empty());
        const QString caption = window->ResidualsPlot->caption();
        for (const QString &words : said) {
            QVERIFY2(caption.contains(words), qPrintable(caption));
        }
        // The marks may be spread over several layers, so their points are added up; layers of
        // other kinds do not count.
        qsizetype marks = 0;
        for (const PlotFigure::Layer &layer : window->ResidualsPlot->figure().layers) {
            if (layer.kind == PlotFigure::Layer::Kind::Points) {
                marks += static_cast<qsizetype>(layer.points.size());
            }
        }
        QCOMPARE(marks, points);
    }

    void aLegendTooWideForOneLineTakesTwo() {
        // The same plot with short and with long names of B's levels, a line each.
        const auto plotTop = [](const std::vector<std::string> &levels) {
            DataMatrix x{9, 6, {}};
            for (const auto &row : kPlotValues) {
                x.values.insert(x.values.end(), std::begin(row), std::end(row));
            }
            design::Design d;
            d.within = {{"A", {"a1", "a2"}}, {"B", levels}};
            InteractionPlot plot;
            plot.show(interactionPlotData(
                x, design::checkDesign(d, 9, 6),
                {kA, kB, std::nullopt, PlotErrorBars::Ci, kDefaultCiLevel, false}));
            plot.resize(640, 480);
            // The plot area's top edge stands for the legend's height: a further line of legend
            // pushes it down in a widget of the same size.
            return plot.shownLayouts().front().plot.top();
        };
        const double oneLine = plotTop({"b1", "b2", "b3"});
        // Three names of 61 characters come to 183, which leaves under 3.5 pixels a character in a
        // widget 640 wide.
        const std::string long_(60, 'w');
        const double twoLines = plotTop({long_ + "1", long_ + "2", long_ + "3"});
        QVERIFY2(twoLines > oneLine,
                 qPrintable(QStringLiteral("%1, %2").arg(oneLine).arg(twoLines)));
    }

    void theInteractionPlotIsHoveredAndSavedAsShown() {
        InteractionPlot plot;
        // A line per level of A, a panel per group, the subjects' values behind.
        plot.show(plotOf({kB, kA, kG, PlotErrorBars::WithinSubject, kDefaultCiLevel, true}));
        plot.resize(800, 500);
        QVERIFY(test_support::showActive(plot));
        // The canvas has no name to find it by: it is taken as the direct child that is not a
        // QLabel. Positions from placeOf() are used as they are in its coordinates.
        QWidget *canvas = nullptr;
        for (QWidget *child : plot.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QLabel *>(child) == nullptr) {
                canvas = child;
            }
        }
        QVERIFY(canvas);
        const std::vector<FigureLayout> layouts = plot.shownLayouts();
        // One layout per panel and one panel per group, g1 and g2; layouts[i] goes with
        // panels()[i].
        QCOMPARE(layouts.size(), std::size_t{2});

        // Over a mean, over a subject's value, and where there is nothing.
        const PlotFigure &second = plot.panels()[1];
        const PlotFigure::Layer *mean = nullptr;
        for (const PlotFigure::Layer &layer : second.layers) {
            // Marker size 7 tells the means' marks from the subjects' values, which are points as
            // well. Changing that size in the plot leaves `mean` null here.
            if (layer.kind == PlotFigure::Layer::Kind::Points && layer.markerSize == 7) {
                mean = &layer; // the last line's marks
            }
        }
        QVERIFY(mean);
        // Index 2 is the third level on the x axis, b3; the same index picks the point and its
        // tooltip.
        const QPoint overMean = placeOf(second, layouts[1], mean->points[2]);
        QCOMPARE(tooltipAt(canvas, overMean), mean->tip(2));
        // The subjects' values are drawn behind the rest, so they are the panel's first layer.
        const PlotFigure::Layer &subjects = plot.panels()[0].layers[0];
        const QString subjectTip =
            tooltipAt(canvas, placeOf(plot.panels()[0], layouts[0], subjects.points[0]));
        QVERIFY2(subjectTip.startsWith(QStringLiteral("被験者 ")), qPrintable(subjectTip));
        QCOMPARE(tooltipAt(canvas, QPoint(2, 2)), QString());

        // Saved as it is on the screen: the widget's size, plot and caption.
        const QString path = dir.filePath(QStringLiteral("shown.png"));
        plot.save(path, pictureNameFilters().value(1));
        QImageReader reader(path);
        const QImage image = reader.read();
        QCOMPARE(image.size(), plot.size() * plot.devicePixelRatio());
        QCOMPARE(image.text(QStringLiteral("Title")), plot.caption());
        // Greyed while a new result comes, it still draws the old one.
        plot.setEnabled(false);
        QVERIFY(!plot.grab().isNull());
        plot.setEnabled(true);

        // B alone: one line in one panel, no legend; its means' tooltips as before.
        plot.show(
            plotOf({kB, std::nullopt, std::nullopt, PlotErrorBars::Ci, kDefaultCiLevel, false}));
        QCOMPARE(plot.panels().size(), std::size_t{1});
        QVERIFY(plot.legend().isEmpty());
        QCOMPARE(plot.panelTitles(), QStringList{QString()});
        // Taken anew after show(), because pointers into the former panels, such as `mean`, need
        // not outlive it.
        const PlotFigure &alone = plot.panels()[0];
        const PlotFigure::Layer *marks = nullptr;
        for (const PlotFigure::Layer &layer : alone.layers) {
            // With no subjects' values shown, having a tooltip is enough to pick out the means'
            // layer.
            if (layer.kind == PlotFigure::Layer::Kind::Points && layer.tip) {
                marks = &layer;
            }
        }
        QVERIFY(marks);
        QCOMPARE(marks->points.size(), std::size_t{3});
        QCOMPARE(tooltipAt(canvas, placeOf(alone, plot.shownLayouts()[0], marks->points[1])),
                 marks->tip(1));
        QVERIFY2(marks->tip(1).startsWith(QStringLiteral("B = b2: 平均 ")),
                 qPrintable(marks->tip(1)));
        const QString print = dir.filePath(QStringLiteral("alone.png"));
        plot.save(print);
        // Saved without a type, the picture has the print width although the plot is on the
        // screen, as in the "no type chosen" row of the Q-Q plot.
        QCOMPARE(QImage(print).width(), printWidth());
    }
};

// Creates the QApplication that the widgets and `qApp` in initTestCase() need. The .moc is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(SavingUserTest)
#include "saving_user_test.moc"
