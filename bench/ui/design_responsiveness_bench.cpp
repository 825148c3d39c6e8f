// How long at a time the window's thread is kept from its events while the analysis window
// recomputes a factorial design after an edit: 1,000 subjects x 100 cells as a 10 x 10 within
// design in two groups of 500 (400 cells of groups x conditions, 7 effects), with each of the
// design's pages in sight (表, 追加の検定 with the interaction chosen, 交互作用の図). A probe, a
// 1 ms timer, notes the longest gap between its ticks: the counter "longest busy ms" (goal:
// under 50 ms); the time is the whole recomputation's, the new result's painting included. And
// the design dialog (計画…) opened on that worksheet and design, which builds its grid of 1,000
// subjects on the window's thread. Runs offscreen unless a platform is chosen.
#include "gap_probe.h"
#include "support/offscreen_main.h"
#include "support/sample_sheet.h"
#include "ui/analysis_window.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/worksheet_model.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

using namespace rmanova;

namespace {

class SilentDialogs final : public Dialogs {
public:
    bool execute(FileDialog &, QWidget *) override { return false; }
    void showMessage(const QString &, const QString &text) override {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    void showError(const QString &, const QString &text) override {
        qFatal("unexpected error: %s", qPrintable(text));
    }
};

using bench_support::GapProbe;

constexpr int kPaintMs = 150; // the events run on this long after a result, for its painting
constexpr std::int32_t kSubjects = 1000;

void settle(AnalysisWindow &window) {
    while (window.computing()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QEventLoop loop;
    QTimer::singleShot(kPaintMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// A = 10 levels x B = 10 levels over the 100 conditions; two groups of 500.
SharedDesign tenByTen() {
    auto d = std::make_shared<design::Design>();
    for (const char *name : {"A", "B"}) {
        design::WithinFactor f{name, {}};
        for (int l = 1; l <= 10; ++l) {
            f.levels.push_back(std::to_string(l));
        }
        d->within.push_back(std::move(f));
    }
    design::BetweenFactor g{"G", {"g1", "g2"}, {}, false};
    for (std::int32_t i = 0; i < kSubjects; ++i) {
        g.levelOf.push_back(i % 2);
    }
    d->between.push_back(std::move(g));
    return d;
}

// state.range(0): the page in sight (0 表, 1 追加の検定, 2 交互作用の図).
void BM_GuiBusyWhileAnalysingADesign(benchmark::State &state) {
    SilentDialogs dialogs;
    TForm1 form(dialogs);
    form.model().rebuild([](Worksheet &sheet) { sheet = bench::sampleSheet(kSubjects, 100); });
    form.designState().set(tenByTen());
    form.show();
    form.showAnalysis();
    AnalysisWindow *window = form.analysisWindow();
    settle(*window);
    QWidget *pages[] = {window->TablesPage, window->FollowUpsPage, window->InteractionPlotPage};
    QWidget *page = pages[state.range(0)];
    window->Tabs->setCurrentWidget(page);
    window->showFollowUps(5); // A × B
    state.SetLabel(window->Tabs->tabText(window->Tabs->indexOf(page)).toStdString());
    GapProbe probe;
    int edits = 0;
    for (auto _ : state) {
        probe.start();
        ++edits;
        form.model().setData(form.model().index(1, 0), QString::number(edits) + ".25");
        settle(*window);
        probe.stop();
    }
    if (!window->summary() || !window->summary()->design) {
        state.SkipWithError("the analysis gave no design's summary");
    }
    state.counters["longest busy ms"] = probe.longestMs();
}

void BM_DesignDialogOpens(benchmark::State &state) {
    SilentDialogs dialogs;
    TForm1 form(dialogs);
    form.model().rebuild([](Worksheet &sheet) { sheet = bench::sampleSheet(kSubjects, 100); });
    const SharedDesign design = tenByTen();
    for (auto _ : state) {
        DesignDialog dialog(form.worksheet(), form.model().subjectIds(), *design, &form);
        benchmark::DoNotOptimize(dialog.design());
    }
}

BENCHMARK(BM_GuiBusyWhileAnalysingADesign)
    ->ArgName("page")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DesignDialogOpens)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return rmanova::bench::runWindowBenchmarks(argc, argv); }
