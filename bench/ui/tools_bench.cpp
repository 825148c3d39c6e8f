// The window's tools on large worksheets, each to stay under 100 ms: pasting a block of
// 100,000 subjects x 10 conditions and undoing that paste, undoing the deletion of a subject in
// a million-cell worksheet, and the analysis window's update for 100,000 cells. Runs offscreen
// unless a platform is chosen.
#include "support/offscreen_main.h"
#include "ui/analysis_window.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/worksheet_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <QApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <string>

using namespace rmanova;

namespace {

class NoDialogs final : public Dialogs {
public:
    bool execute(FileDialog &, QWidget *) override { return false; }
    void showMessage(const QString &, const QString &) override {}
    void showError(const QString &, const QString &text) override {
        qFatal("unexpected error: %s", qPrintable(text));
    }
};

// `subjects` x `conditions` numbers, shown in a window.
struct ShownForm {
    ShownForm(int subjects, int conditions) : form(dialogs) {
        form.model().rebuild([&](Worksheet &sheet) {
            sheet.setColCount(conditions + 1);
            sheet.setRowCount(subjects + 2);
            for (int c = 1; c <= conditions; ++c) {
                sheet.setCell(c, 0, conditionCaption(c));
                sheet.setCell(c, 1, "label " + std::to_string(c));
            }
            for (int r = 2; r < sheet.RowCount(); ++r) {
                sheet.setCell(0, r, subjectCaption(r));
                for (int c = 1; c <= conditions; ++c) {
                    sheet.setCell(c, r, std::to_string((r * 7 + c * 13) % 1000) + ".5");
                }
            }
        });
        form.show();
        QApplication::processEvents();
    }
    NoDialogs dialogs;
    TForm1 form;
};

QString blockText(int lines, int fields) {
    QString text;
    for (int i = 0; i < lines; ++i) {
        for (int j = 0; j < fields; ++j) {
            text += QString::number((i * 31 + j) % 997) + (j + 1 < fields ? u'\t' : u'\n');
        }
    }
    return text;
}

// Times pasting `text` into `form`, each paste undone outside the timing.
void timePastes(benchmark::State &state, TForm1 &form, const QString &text) {
    for (auto _ : state) {
        form.pasteText(text);
        QApplication::processEvents();
        state.PauseTiming();
        form.undoStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A 100,000 x 10 block pasted into the start-up worksheet, growing it to a million cells
// (most of the time goes to the worksheet's new million cells).
void BM_PasteBlock(benchmark::State &state) {
    NoDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    const QString text = blockText(100'000, 10);
    timePastes(state, form, text);
}

// The same block pasted over a worksheet that already has its size.
void BM_PasteBlockOverLargeWorksheet(benchmark::State &state) {
    ShownForm shown(100'000, 10);
    TForm1 &form = shown.form;
    const QString text = blockText(100'000, 10);
    timePastes(state, form, text);
}

// Undo of the growing paste above: the worksheet back to its start-up shape and texts.
void BM_UndoPasteBlock(benchmark::State &state) {
    NoDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    const QString text = blockText(100'000, 10);
    for (auto _ : state) {
        state.PauseTiming();
        form.pasteText(text);
        QApplication::processEvents();
        state.ResumeTiming();
        form.undoStack().undo();
        QApplication::processEvents();
    }
}

// Undo of a subject deleted in the middle of 100,000 subjects x 10 conditions.
void BM_UndoDeleteSubject(benchmark::State &state) {
    ShownForm shown(100'000, 9); // 10 x 100,002 cells with the captions
    TForm1 &form = shown.form;
    for (auto _ : state) {
        state.PauseTiming();
        form.worksheet().setSelection(1, 50'000);
        form.DelButtonClick();
        QApplication::processEvents();
        state.ResumeTiming();
        form.undoStack().undo();
        QApplication::processEvents();
    }
}

// The analysis window recomputing 10,000 subjects x 9 conditions (100,020 cells).
void BM_AnalysisUpdate(benchmark::State &state) {
    ShownForm shown(10'000, 9);
    shown.form.showAnalysis();
    AnalysisWindow *window = shown.form.analysisWindow();
    QApplication::processEvents();
    for (auto _ : state) {
        window->recompute(); // computed on the window's worker thread: waited for here
        while (window->computing()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

BENCHMARK(BM_PasteBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBlockOverLargeWorksheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPasteBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteSubject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return rmanova::bench::runWindowBenchmarks(argc, argv); }
