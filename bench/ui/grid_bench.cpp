// The window's grid over a large worksheet: 100,000 and 1,000,000 subjects x 10 conditions
// (10^6 and 10^7 cells). Opening it in the grid and inserting or deleting a subject in its
// middle must feel instant. Runs offscreen unless a platform is chosen.
#include "support/offscreen_main.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/shape_undo.h"
#include "worksheet/worksheet.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

using namespace rmanova;

namespace {

constexpr int kConditions = 10;

Worksheet bigSheet(int subjects) {
    Worksheet sheet;
    sheet.Initialise();
    sheet.setColCount(kConditions + 1);
    sheet.setRowCount(subjects + 2);
    for (int c = 1; c <= kConditions; ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
        sheet.setCell(c, 1, "label " + std::to_string(c));
    }
    for (int r = 2; r < sheet.RowCount(); ++r) {
        sheet.setCell(0, r, subjectCaption(r));
        for (int c = 1; c <= kConditions; ++c) {
            sheet.setCell(c, r, std::to_string(r * 7 % 1000) + "." + std::to_string(c));
        }
    }
    return sheet;
}

// A grid of the window's size, shown, over `model`.
struct ShownGrid {
    explicit ShownGrid(WorksheetModel &model) {
        grid.resize(329, 401);
        grid.setModel(&model);
        grid.show();
        QApplication::processEvents();
    }
    StringGrid grid;
};

// A new grid over the model, shown and painted once.
void BM_OpenInNewGrid(benchmark::State &state) {
    Worksheet sheet = bigSheet(static_cast<int>(state.range(0)));
    WorksheetModel model(sheet);
    for (auto _ : state) {
        ShownGrid shown(model);
        benchmark::DoNotOptimize(shown.grid.model());
    }
}

// The grid already open on a small worksheet receives the large one, as after loading a file.
void BM_LoadIntoOpenGrid(benchmark::State &state) {
    Worksheet sheet;
    sheet.Initialise();
    Worksheet loaded = bigSheet(static_cast<int>(state.range(0)));
    WorksheetModel model(sheet);
    ShownGrid shown(model);
    for (auto _ : state) {
        model.rebuild([&](Worksheet &s) { std::swap(s, loaded); });
        QApplication::processEvents();
        state.PauseTiming();
        model.rebuild([&](Worksheet &s) { std::swap(s, loaded); }); // back to the small one
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_InsertSubjectInMiddle(benchmark::State &state) {
    Worksheet sheet = bigSheet(static_cast<int>(state.range(0)));
    WorksheetModel model(sheet);
    ShownGrid shown(model);
    sheet.setSelection(1, static_cast<int>(state.range(0)) / 2);
    for (auto _ : state) {
        model.changeShape(ShapeCommand::AddSubject);
        QApplication::processEvents();
        state.PauseTiming();
        sheet.setSelection(1, static_cast<int>(state.range(0)) / 2 + 1);
        model.changeShape(ShapeCommand::DeleteSubject);
        sheet.setSelection(1, static_cast<int>(state.range(0)) / 2);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_DeleteSubjectInMiddle(benchmark::State &state) {
    Worksheet sheet = bigSheet(static_cast<int>(state.range(0)));
    WorksheetModel model(sheet);
    ShownGrid shown(model);
    for (auto _ : state) {
        sheet.setSelection(1, static_cast<int>(state.range(0)) / 2);
        model.changeShape(ShapeCommand::DeleteSubject);
        QApplication::processEvents();
        state.PauseTiming();
        sheet.setSelection(1, static_cast<int>(state.range(0)) / 2 - 1);
        model.changeShape(ShapeCommand::AddSubject);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenInNewGrid)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIntoOpenGrid)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSubjectInMiddle)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSubjectInMiddle)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return rmanova::bench::runWindowBenchmarks(argc, argv); }
