// The window while work goes on beside it: the analysis window computing on its worker thread
// as the worksheet is edited, and the long commands of the main window cancelled from their
// progress dialogs. Dialogs are answered by FakeDialogs; nothing here depends on how long
// anything takes.
#include "fake_dialogs.h"
#include "shown_window.h"
#include "statistics/anova/residuals.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/import_dialog.h"
#include "ui/means_plot.h"
#include "ui/picture_file.h"
#include "ui/qq_plot.h"
#include "ui/sentences_view.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace rmanova;

namespace {

using test_support::FakeDialogs;

// Everything a command could change: every cell, the counts and the current cell.
QStringList everything(const Worksheet &sheet) {
    QStringList cells;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < sheet.ColCount(); ++c) {
            cells.append(QString::fromStdString(std::string(sheet.Cells(c, r))));
        }
    }
    cells.append(QStringLiteral("current %1,%2").arg(sheet.Selection().Left).arg(sheet.Selection().Top));
    return cells;
}

// The undo history: each step's text, and where the stack stands.
QStringList history(const QUndoStack &stack) {
    QStringList steps;
    for (int i = 0; i < stack.count(); ++i) {
        steps.append(stack.text(i));
    }
    steps.append(QStringLiteral("at %1").arg(stack.index()));
    return steps;
}

// A long CSV of `subjects` x `conditions` rows in no order (read by partitions).
QByteArray shuffledLongCsv(int subjects, int conditions) {
    std::vector<int> rows(static_cast<std::size_t>(subjects) *
                          static_cast<std::size_t>(conditions));
    std::iota(rows.begin(), rows.end(), 0);
    std::shuffle(rows.begin(), rows.end(), std::mt19937(5));
    QByteArray text = "subject,condition,value\r\n";
    text.reserve(static_cast<qsizetype>(rows.size()) * 20);
    for (const int row : rows) {
        const int s = row / conditions + 1;
        const int c = row % conditions + 1;
        text += 's' + QByteArray::number(s) + ",c" + QByteArray::number(c) + ',' +
                QByteArray::number((s * 7 + c) % 100) + ".5\r\n";
    }
    return text;
}

// A worksheet file of `subjects` x `conditions` numbers, as 保存 writes it.
QByteArray worksheetFile(int subjects, int conditions) {
    QByteArray text = QByteArray::number(conditions - 1) + "\r\n" + QByteArray::number(subjects) +
                      "\r\n";
    for (int c = 1; c <= conditions; ++c) {
        text += "L" + QByteArray::number(c) + "\r\n";
        for (int s = 1; s <= subjects; ++s) {
            text += QByteArray::number((s * 3 + c) % 1000) + ".25\r\n";
        }
    }
    return text;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The marks a plot draws as points.
qsizetype pointMarks(const CaptionedChart &plot) {
    qsizetype points = 0;
    for (const PlotFigure::Layer &layer : plot.figure().layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points) {
            points += static_cast<qsizetype>(layer.points.size());
        }
    }
    return points;
}

// The highest point's y of a plot's point marks.
double highestResidual(const CaptionedChart &plot) {
    double highest = -std::numeric_limits<double>::infinity();
    for (const PlotFigure::Layer &layer : plot.figure().layers) {
        if (layer.kind == PlotFigure::Layer::Kind::Points) {
            for (const QPointF &point : layer.points) {
                highest = std::max(highest, point.y());
            }
        }
    }
    return highest;
}

} // namespace

class BackgroundTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QTemporaryDir dir;

    Worksheet &sheet() { return form->worksheet(); }

    // `subjects` x `conditions` numbers, none the same in a column.
    void fill(int subjects, int conditions) {
        form->model().rebuild([&](Worksheet &s) {
            s.Initialise();
            s.setColCount(conditions + 1);
            s.setRowCount(subjects + 2);
            for (int c = 1; c <= conditions; ++c) {
                s.setCell(c, 0, conditionCaption(c));
                s.setCell(c, 1, "L" + std::to_string(c));
            }
            for (int r = 2; r < s.RowCount(); ++r) {
                s.setCell(0, r, subjectCaption(r));
                for (int c = 1; c <= conditions; ++c) {
                    s.setCell(c, r, std::to_string((r * 37 + c * 11) % 101) + "." + std::to_string(r % 10));
                }
            }
        });
        form->undoStack().clear();
    }

    AnalysisWindow *openAnalysis() {
        form->showAnalysis();
        AnalysisWindow *window = form->analysisWindow();
        return waitForAnalysis() ? window : nullptr;
    }

    bool waitForAnalysis() {
        return QTest::qWaitFor([this] { return !form->analysisWindow()->computing(); }, 60'000);
    }

    // The mean the analysis window shows for condition `j` (1-based).
    double shownMean(int j) {
        const AnalysisWindow *window = form->analysisWindow();
        return window->summary() ? double(*window->summary()->descriptives[j - 1].mean.value) : -1;
    }

    double expectedMean(int j) {
        return double(*summarise(sheet(), SummaryOptions{}).summary->descriptives[j - 1].mean.value);
    }

    // Types `text` into cell (col, row) through the grid's editor and ends it with Return.
    void typeAndStore(int col, int row, const QString &text) {
        StringGrid *grid = form->StringGrid1;
        grid->commitOpenEditor();
        grid->setCurrentIndex(form->model().index(row - 1, col - 1));
        grid->edit(grid->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(grid->openEditor());
        QVERIFY(line);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(!grid->openEditor());
    }

    QString writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return file.fileName();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The remembered import choices go to a folder of the test's own, never the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        initialiseApplication(*qApp);
    }

    void init() {
        rememberImportChoices(DataFileOptions{}); // each test starts from the first proposal
        dialogs = FakeDialogs();
        form = std::make_unique<TForm1>(dialogs);
        QVERIFY(test_support::showActive(*form));
    }

    void cleanup() { form.reset(); }

    void editsLandAtOnceAndTheAnalysisFollows() {
        fill(98, 998);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QCOMPARE(shownMean(1), expectedMean(1));

        // Typed into the grid: in the worksheet at once, in the analysis a moment later.
        typeAndStore(1, 2, QStringLiteral("1000"));
        QCOMPARE(sheet().Cells(1, 2), "1000");
        QVERIFY(waitForAnalysis());
        QCOMPARE(shownMean(1), expectedMean(1));

        // An edit while a computation runs lands at once too, and the computation for the
        // worksheet before it is abandoned: the only result shown is the newest one's.
        QList<double> shown;
        connect(window, &AnalysisWindow::updated, this, [&] { shown.append(shownMean(1)); });
        window->recompute();
        QVERIFY(window->computing());
        QVERIFY(form->model().setData(form->model().index(2, 0), QStringLiteral("2000")));
        QCOMPARE(sheet().Cells(1, 3), "2000");
        QVERIFY(waitForAnalysis());
        QCOMPARE(shown, QList<double>{expectedMean(1)});
    }

    void aSlowComputationIsShownAsBusyAndItsStaleResultDropped() {
        fill(5, 3);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // A computation held until the test lets it go, and that ignores being abandoned.
        std::atomic<bool> go = false;
        window->setAnalyser([&go](const Worksheet &copy, const SummaryOptions &options) {
            while (!go) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return AnalysisWindow::analyse(copy, options);
        });
        QList<double> shown;
        connect(window, &AnalysisWindow::updated, this, [&] { shown.append(shownMean(1)); });

        typeAndStore(1, 2, QStringLiteral("50"));
        QTRY_VERIFY(window->Busy->isVisible());
        QVERIFY(!window->tableView("anova")->isEnabled()); // the old numbers, greyed
        QVERIFY(!window->CopyButton->isEnabled());
        QVERIFY(form->model().setData(form->model().index(1, 0), QStringLiteral("60")));
        go = true;
        QVERIFY(waitForAnalysis());
        QCOMPARE(shown, QList<double>{expectedMean(1)});
        QVERIFY(!window->Busy->isVisible());
        QVERIFY(window->tableView("anova")->isEnabled());
        QVERIFY(window->CopyButton->isEnabled());
    }

    void aPlotOfManyConditionsIsDrawnWhenInSight() {
        constexpr int kConditions = AnalysisWindow::kPlotAlwaysConditions + 1;
        fill(4, kConditions);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->summary());
        QVERIFY(window->Plot->figure().layers.empty()); // the tables are in sight
        window->Tabs->setCurrentWidget(window->Plot->parentWidget());
        QVERIFY(!window->Plot->figure().layers.empty());
        QVERIFY(!window->Plot->caption().isEmpty());

        // In sight, a new result is drawn with it.
        QVERIFY(form->model().setData(form->model().index(1, 0), QStringLiteral("500")));
        QVERIFY(waitForAnalysis());
        const std::vector<QPointF> &means = window->Plot->figure().layers.back().points;
        QCOMPARE(means.size(), std::size_t{kConditions});
        QCOMPARE(means.front().y(), expectedMean(1));
    }

    void aQqPlotOfManyPointsIsDrawnWhenInSightOrSaved() {
        constexpr int kConditions = 5;
        constexpr int kSubjects = AnalysisWindow::kQqPlotAlwaysPoints / kConditions + 1;
        fill(kSubjects, kConditions);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        QVERIFY(window->summary());
        QVERIFY(window->ResidualsPlot->figure().layers.empty()); // the tables are in sight
        QVERIFY(!window->Plot->figure().layers.empty());         // few conditions: drawn anyway
        window->Tabs->setCurrentWidget(window->ResidualsPlot->parentWidget());
        QCOMPARE(pointMarks(*window->ResidualsPlot), kSubjects * kConditions);

        // Out of sight, a new result leaves it due; saving it draws the new residuals first.
        window->Tabs->setCurrentIndex(0); // the tables
        QVERIFY(form->model().setData(form->model().index(1, 0), QStringLiteral("500")));
        QVERIFY(waitForAnalysis());
        const ResidualPlot expected = residualPlot(summarise(sheet(), SummaryOptions{}).data);
        dialogs.answer = dir.filePath(QStringLiteral("qq.png"));
        window->SaveResidualsPlotButton->click();
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(QImage(*dialogs.answer).width(), printWidth());
        QCOMPARE(pointMarks(*window->ResidualsPlot), kSubjects * kConditions);
        QCOMPARE(highestResidual(*window->ResidualsPlot),
                 double(expected.points.back().residual));
    }

    void manySentencesAreShownWithEachResult() {
        fill(6, 30); // a sentence for each of 435 pairs, in the pairs' tables
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        const auto sentenceCount = [window] {
            std::size_t count = 0;
            for (const Table &table : window->tables()->tables) {
                count += table.sentences.size();
            }
            return count;
        };
        QVERIFY(sentenceCount() > 1000);
        // Shown while the tables are in sight, each on its own line.
        QCOMPARE(window->Sentences->document()->blockCount(), int(sentenceCount()));
        for (int tab = 0; tab < window->Tabs->count(); ++tab) {
            if (window->Tabs->widget(tab)->isAncestorOf(window->Sentences)) {
                window->Tabs->setCurrentIndex(tab);
            }
        }
        QVERIFY(window->Sentences->isVisible());
        QCOMPARE(window->Sentences->document()->blockCount(), int(sentenceCount()));

        // In sight, a new result's sentences come with it.
        const QString before = window->Sentences->toPlainText();
        QVERIFY(form->model().setData(form->model().index(1, 0), QStringLiteral("500")));
        QVERIFY(waitForAnalysis());
        QVERIFY(window->Sentences->toPlainText() != before);
        QCOMPARE(window->Sentences->toPlainText(),
                 QString::fromStdString(renderSentencesText(*window->tables())).trimmed());
    }

    void closingWhileComputingNeitherWaitsLongNorCrashes() {
        fill(5, 3);
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // A computation that runs until it is abandoned, as a long one does.
        std::atomic<bool> started = false;
        std::atomic<int> stopped = 0;
        const AnalysisWindow::Analyser blocking = [&](const Worksheet &copy,
                                                      const SummaryOptions &options) {
            started = true;
            while (!options.cancelled()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ++stopped;
            return AnalysisWindow::analyse(copy, options);
        };
        window->setAnalyser(blocking);

        // Closing the analysis window abandons it; opening it again computes anew.
        window->recompute();
        QTRY_VERIFY(started.load());
        window->close();
        QTRY_COMPARE(stopped.load(), 1);
        QVERIFY(!window->computing());
        window->setAnalyser(&AnalysisWindow::analyse);
        form->showAnalysis();
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());

        // Closing the program (the main window goes) while it computes.
        window->setAnalyser(blocking);
        started = false;
        window->recompute();
        QTRY_VERIFY(started.load());
        form.reset();
        QCOMPARE(stopped.load(), 2);
    }

    void aCancelledLoadLeavesTheWorksheetAsItWas() {
        fill(3, 2);
        const QStringList before = everything(sheet());
        dialogs.answer = writeFile("load.txt", "1\r\n1\r\nX\r\n1\r\nY\r\n2\r\n");
        dialogs.cancelAt = QStringLiteral("読み込んでいます…");
        form->LoadButtonClick();
        QCOMPARE(everything(sheet()), before);
        QCOMPARE(form->undoStack().count(), 0);
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(dialogs.modality, Qt::WindowModal);

        dialogs.cancelAt.clear(); // not cancelled, the same file loads
        form->LoadButtonClick();
        QCOMPARE(sheet().Cells(2, 1), "Y");
        QCOMPARE(form->undoStack().count(), 1);
    }

    void aCancelledImportLeavesTheWorksheetAsItWas() {
        fill(3, 2);
        const QStringList before = everything(sheet());
        const QString csv = writeFile("import.csv", "pre,post\r\n1,2\r\n3,5\r\n");
        dialogs.importAnswer = [](ImportDialog &) { return true; }; // the choices proposed
        dialogs.cancelAt = QStringLiteral("取り込んでいます…");
        form->importFile(csv);
        QCOMPARE(everything(sheet()), before);
        QCOMPARE(form->undoStack().count(), 0);
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(dialogs.modality, Qt::WindowModal);

        dialogs.cancelAt.clear(); // not cancelled, the same file comes in
        form->importFile(csv);
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(sheet().Cells(2, 3), "5");
        QCOMPARE(form->undoStack().count(), 1);
    }

    void aCancelInTheMiddleOfAnImportLeavesTheWorksheetAndItsHistory() {
        fill(3, 2);
        typeAndStore(1, 2, QStringLiteral("7"));
        const QStringList before = everything(sheet());
        const QStringList steps = history(form->undoStack());
        // Three million rows in no order: the bar, refreshed every 50 ms, moves several times
        // before the import could end (a million took as little as 60 ms, too close).
        const QString csv = writeFile("middle.csv", shuffledLongCsv(600'000, 5));
        QVERIFY(!csv.isEmpty());
        dialogs.importAnswer = [](ImportDialog &dialog) {
            dialog.Layout->setCurrentIndex(1); // long
            return true;
        };
        dialogs.cancelMovingAt = QStringLiteral("取り込んでいます…");
        form->importFile(csv);
        QVERIFY2(dialogs.cancelledAtValue > 0, "the import ended before its bar moved");
        QCOMPARE(everything(sheet()), before);
        QCOMPARE(history(form->undoStack()), steps);
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());

        dialogs.cancelMovingAt.clear(); // not cancelled, the same file comes in
        form->importFile(csv);
        QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
        QCOMPARE(sheet().RowCount(), 600'000 + 2);
        QCOMPARE(form->undoStack().count(), steps.size()); // one step more, and its index
        QVERIFY(form->undoStack().canUndo());
    }

    void aCancelInTheMiddleOfALoadLeavesTheWorksheetAndItsHistory() {
        fill(3, 2);
        typeAndStore(2, 3, QStringLiteral("8"));
        const QStringList before = everything(sheet());
        const QStringList steps = history(form->undoStack());
        dialogs.answer = writeFile("middle.txt", worksheetFile(1'000'000, 10));
        QVERIFY(!dialogs.answer->isEmpty());
        dialogs.cancelMovingAt = QStringLiteral("読み込んでいます…");
        form->LoadButtonClick();
        QVERIFY2(dialogs.cancelledAtValue > 0, "the load ended before its bar moved");
        QCOMPARE(everything(sheet()), before);
        QCOMPARE(history(form->undoStack()), steps);
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void aCancelInTheMiddleOfTheMixedModelStopsItAndChangesNothing() {
        fill(300, 4);
        for (int r = 2; r < sheet().RowCount(); r += 5) { // a blank cell in every fifth subject
            QVERIFY(form->model().setData(form->model().index(r - 1, r % 4), QString()));
        }
        const QStringList before = everything(sheet());
        const QStringList steps = history(form->undoStack());
        AnalysisWindow *window = openAnalysis();
        QVERIFY(window);
        // The real analysis, held inside the mixed model's fit (its part of the progress) until
        // the user cancels; then it goes on, to its next check.
        std::atomic<bool> held = false;
        std::atomic<int> toldAfter = -1; // shares told after being let go
        std::atomic<bool> stopped = false;
        window->setAnalyser([&](const Worksheet &copy, const SummaryOptions &options) {
            SummaryOptions watched = options;
            watched.progress = [&, options](double done) {
                const bool going = options.progress(done);
                if (toldAfter >= 0) {
                    ++toldAfter;
                } else if (done > 0.35 && done < 0.65) {
                    held = true;
                    while (!options.cancelled()) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    toldAfter = 0;
                }
                return going;
            };
            AnalysisResult result = AnalysisWindow::analyse(copy, watched);
            stopped = !result.summary && toldAfter >= 0;
            return result;
        });
        window->EmptyCells->setCurrentIndex(static_cast<int>(BlankCells::Missing));
        QTRY_VERIFY(held.load());
        QTRY_VERIFY(window->CancelButton->isVisible());
        QTRY_VERIFY(window->Busy->maximum() > 0); // it tells how far it has got
        QVERIFY(window->Busy->value() > window->Busy->maximum() / 3);
        QVERIFY(window->Busy->value() < window->Busy->maximum() * 2 / 3);
        window->CancelButton->click();
        QTRY_VERIFY(stopped.load());
        QVERIFY(toldAfter <= 1); // at its next check
        QVERIFY(!window->computing());
        QVERIFY(!window->Busy->isVisible());
        QVERIFY(!window->CancelButton->isVisible());
        QVERIFY(!window->summary());
        QVERIFY(window->message().contains(QStringLiteral("中止")));
        QVERIFY(window->UpdateButton->isVisible());
        QCOMPARE(everything(sheet()), before);
        QCOMPARE(history(form->undoStack()), steps);

        // 更新 computes it again, to its end.
        window->setAnalyser(&AnalysisWindow::analyse);
        window->UpdateButton->click();
        QVERIFY(waitForAnalysis());
        QVERIFY(window->summary());
        QVERIFY(window->summary()->mixedModel);
    }

    void aCancelledReportIsRemovedAndTheUserTold() {
        fill(3, 2);
        const QString path = dir.filePath("report.txt");
        QVERIFY(!writeFile("report.txt", "an older report").isEmpty());
        dialogs.answer = path;
        dialogs.cancelAt = QStringLiteral("計算結果を書き出しています…");
        form->CalcButtonClick();
        QCOMPARE(dialogs.progressTexts,
                 (QStringList{"データを読み取っています…", "計算結果を書き出しています…"}));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(dialogs.messages,
                 QStringList{"計算を中止しました。書きかけのファイル \"" + path + "\" は削除しました"});
        QVERIFY(dialogs.errors.isEmpty());
        QVERIFY(!form->ExitButton->hasFocus());

        // Cancelled while the data are read: nothing asked for, nothing written, nothing said.
        dialogs = FakeDialogs();
        dialogs.answer = path;
        dialogs.cancelAt = QStringLiteral("データを読み取っています…");
        form->CalcButtonClick();
        QVERIFY(!QFile::exists(path));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void aCancelledSaveLeavesThePreviousFile() {
        fill(3, 2);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("save")));
        const QString path = writeFile("save/saved.txt", "0\r\n1\r\nold\r\n1\r\n");
        dialogs.answer = path;
        dialogs.cancelAt = QStringLiteral("保存しています…");
        form->SaveButtonClick();
        QCOMPARE(contents(path), QByteArray("0\r\n1\r\nold\r\n1\r\n"));
        QCOMPARE(QDir(dir.filePath("save")).entryList(QDir::Files), QStringList{"saved.txt"});
        QVERIFY(dialogs.errors.isEmpty());
    }
};

QTEST_MAIN(BackgroundTest)
#include "background_test.moc"
