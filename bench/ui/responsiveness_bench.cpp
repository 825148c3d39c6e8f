// How long at a time the window's thread is kept from its events while long work goes on: the
// analysis window recomputing after an edit, at two shapes (1,000 subjects x 100 conditions,
// whose three pairwise tables have 4,950 rows each, and 98 subjects x 998 conditions, whose
// means plot has 998 bars and whose Q-Q plot 2,000 points) with each of its tabs in sight; and
// a worksheet file of 10^7 cells loaded (and the calculate command on it). A probe, a 1 ms
// timer, notes the longest gap between its ticks; that gap is how long a keystroke or a repaint
// would have waited. The counter "longest busy ms" is the longest gap over all iterations
// (goal: under 50 ms); the time is the whole operation's, the new result's painting included.
// Runs offscreen unless a platform is chosen.
#include "gap_probe.h"
#include "support/offscreen_main.h"
#include "support/sample_sheet.h"
#include "ui/analysis_window.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

using namespace rmanova;

namespace {

class AnsweringDialogs final : public Dialogs {
public:
    QString answer; ///< every file dialog's answer
    bool execute(FileDialog &dialog, QWidget *) override {
        dialog.fileName = answer;
        return true;
    }
    void showMessage(const QString &, const QString &text) override {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    void showError(const QString &, const QString &text) override {
        qFatal("unexpected error: %s", qPrintable(text));
    }
};

using bench_support::GapProbe;

// How long the events run on after a result is shown, for its painting.
constexpr int kPaintMs = 150;

void reportLongest(benchmark::State &state, const GapProbe &probe) {
    state.counters["longest busy ms"] = probe.longestMs();
}

// Runs the events until the analysis window has shown its new result, and a moment longer,
// so that the result's painting is part of what is measured.
void settle(AnalysisWindow &window) {
    while (window.computing()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QEventLoop loop;
    QTimer::singleShot(kPaintMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The analysis window open on state.range(0) subjects x state.range(1) conditions with its tab
// state.range(2) in sight (0 表, 1 順位検定・多変量・傾向, 2 結果の記述, 3 図); each iteration
// changes one cell as the grid does and runs the events until the window has shown the new
// result.
void BM_GuiBusyWhileAnalysing(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const auto conditions = static_cast<std::int32_t>(state.range(1));
    const auto tab = static_cast<int>(state.range(2));
    AnsweringDialogs dialogs;
    TForm1 form(dialogs);
    form.model().rebuild(
        [&](Worksheet &sheet) { sheet = bench::sampleSheet(subjects, conditions); });
    form.show();
    form.showAnalysis();
    AnalysisWindow *window = form.analysisWindow();
    window->Tabs->setCurrentIndex(tab);
    state.SetLabel(window->Tabs->tabText(tab).toStdString());
    settle(*window);
    GapProbe probe;
    int edits = 0;
    for (auto _ : state) {
        probe.start();
        ++edits;
        form.model().setData(form.model().index(0, 0), QString::number(edits) + ".25");
        settle(*window);
        probe.stop();
    }
    if (!window->summary()) {
        state.SkipWithError("the analysis gave no summary");
    }
    reportLongest(state, probe);
}

// A file of 10^6 subjects x 10 conditions (11 x 10^6 cells with the captions).
const QString &bigFile() {
    static QTemporaryDir dir;
    static std::optional<QString> path;
    if (!path) {
        path = dir.filePath(QStringLiteral("big.txt"));
        saveWorksheet(bench::sampleSheet(1'000'000), path->toStdString());
    }
    return *path;
}

// 読出 of the file above, the worksheet before it the start-up one.
void BM_GuiBusyWhileLoading(benchmark::State &state) {
    GapProbe probe;
    for (auto _ : state) {
        state.PauseTiming();
        AnsweringDialogs dialogs;
        dialogs.answer = bigFile();
        auto form = std::make_unique<TForm1>(dialogs);
        form->show();
        QApplication::processEvents();
        state.ResumeTiming();
        probe.start();
        form->LoadButtonClick();
        QApplication::processEvents();
        probe.stop();
        state.PauseTiming();
        if (form->worksheet().RowCount() != 1'000'002) {
            state.SkipWithError("the file did not load");
        }
        form.reset();
        state.ResumeTiming();
    }
    reportLongest(state, probe);
}

// 計算 of the loaded file: the data read, the report written.
void BM_GuiBusyWhileCalculating(benchmark::State &state) {
    QTemporaryDir dir;
    AnsweringDialogs dialogs;
    dialogs.answer = bigFile();
    TForm1 form(dialogs);
    form.show();
    form.LoadButtonClick();
    dialogs.answer = dir.filePath(QStringLiteral("report.txt"));
    GapProbe probe;
    for (auto _ : state) {
        probe.start();
        form.CalcButtonClick();
        QApplication::processEvents();
        probe.stop();
    }
    reportLongest(state, probe);
}

BENCHMARK(BM_GuiBusyWhileAnalysing)
    ->ArgNames({"subjects", "conditions", "tab"})
    ->ArgsProduct({{1000}, {100}, {0, 1, 2, 3}})
    ->ArgsProduct({{98}, {998}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_GuiBusyWhileLoading)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuiBusyWhileCalculating)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return rmanova::bench::runWindowBenchmarks(argc, argv); }
