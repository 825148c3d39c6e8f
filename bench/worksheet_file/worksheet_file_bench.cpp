// Load and save of worksheets of 10^5, 10^6 and 10^7 cells (ColCount x RowCount), tall
// (10 columns) and square. Reports the file's MB/s and the resident memory per cell: the peak
// during the command above what the process held before it, and (for load) what the loaded
// worksheet keeps.
#include "support/memory.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace rmanova {
namespace {

namespace fs = std::filesystem;

// Counts of the whole worksheet, captions included: column 0 and rows 0 and 1 are part of them, so
// 10 x 10,000 holds 9 conditions and 9,998 subjects.
struct Shape {
    std::int32_t cols;
    std::int32_t rows;
};

// Both divisions round down, so a shape can hold fewer cells than asked for: 10^7 square gives a
// side of 3,162 and 10^7 / 3,162 = 3,162 rows, which is 9,998,244 cells. The tall shapes are
// exact.
Shape shapeOf(std::int64_t cells, bool square) {
    if (!square) {
        return {10, static_cast<std::int32_t>(cells / 10)};
    }
    const auto side = static_cast<std::int32_t>(std::sqrt(static_cast<double>(cells)));
    return {side, static_cast<std::int32_t>(cells / side)};
}

Worksheet makeSheet(Shape shape) {
    Worksheet sheet;
    sheet.Initialise();
    sheet.setColCount(shape.cols);
    sheet.setRowCount(shape.rows);
    for (std::int32_t c = 1; c < shape.cols; ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
        sheet.setCell(c, 1, "\x83\x89\x83\x78\x83\x8B" + std::to_string(c)); // ラベルc
    }
    // Subjects start at row 2, below the captions in row 0 and the labels in row 1.
    for (std::int32_t r = 2; r < shape.rows; ++r) {
        sheet.setCell(0, r, subjectCaption(r));
        for (std::int32_t c = 1; c < shape.cols; ++c) {
            sheet.setCell(c, r,
                          std::to_string((r * 7919 + c * 104729) % 100000) + "." +
                              std::to_string(r % 100));
        }
    }
    return sheet;
}

// A scratch folder for the files, removed at exit.
const fs::path &benchFolder() {
    // Created on the first call and removed by the destructor at a normal exit; a crash leaves the
    // folder behind. The process id keeps simultaneous runs apart. The path is initialised before
    // the constructor's body runs, so create_directories can use it.
    static const struct Folder {
        fs::path path = fs::temp_directory_path() / ("rmanova-bench-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    return folder.path;
}

// One file per shape, written once.
fs::path fileFor(Shape shape) {
    const auto path =
        benchFolder() / (std::to_string(shape.cols) + "x" + std::to_string(shape.rows) + ".txt");
    if (!fs::exists(path)) {
        saveWorksheet(makeSheet(shape), path.string());
    }
    return path;
}

void setCounters(benchmark::State &state, Shape shape, std::int64_t fileBytes, std::int64_t peak,
                 std::int64_t kept) {
    // Taken from the shape and not from the benchmark's argument, because shapeOf may have rounded
    // down.
    const double cells = static_cast<double>(shape.cols) * shape.rows;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fileBytes);
    state.counters["cells"] = cells;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["peak_B/cell"] = static_cast<double>(peak) / cells;
    // Callers that do not measure what stays in memory pass -1, and the counter is then left out.
    if (kept >= 0) {
        state.counters["kept_B/cell"] = static_cast<double>(kept) / cells;
    }
}

void BM_Load(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0), state.range(1) != 0);
    const auto path = fileFor(shape);
    std::int64_t peak = 0;
    std::int64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration loads into a new worksheet, so nothing left from the previous load
        // shortens the time or lowers the memory figures.
        auto sheet = std::make_unique<Worksheet>();
        sheet->Initialise();
        // The peak is reset and the resident size noted after the empty worksheet exists and
        // before the load, so the differences below belong to the load.
        rmanova::bench::resetPeak();
        const std::int64_t before = rmanova::bench::statusBytes("VmRSS");
        state.ResumeTiming();

        loadWorksheet(*sheet, path.string());

        state.PauseTiming();
        peak = rmanova::bench::statusBytes("VmHWM") - before;
        // Read while the worksheet is still alive; after the reset below, its cells would no
        // longer be counted. Peak and kept are those of the last iteration.
        kept = rmanova::bench::statusBytes("VmRSS") - before;
        benchmark::DoNotOptimize(sheet->Cells(1, 1));
        // Destroyed while the timer is paused, so that freeing millions of cells does not count as
        // loading.
        sheet.reset();
        state.ResumeTiming();
    }
    setCounters(state, shape, static_cast<std::int64_t>(fs::file_size(path)), peak, kept);
}

// The load without the file system: the bytes are already in memory.
void BM_LoadFromBytes(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0), state.range(1) != 0);
    const auto path = fileFor(shape);
    // Allocated and filled before the loop, so this buffer is already in each iteration's baseline
    // and the peak shows what the parsing adds to it.
    std::string bytes(fs::file_size(path), '\0');
    {
        std::FILE *f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    std::int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Worksheet>();
        sheet->Initialise();
        rmanova::bench::resetPeak();
        const std::int64_t before = rmanova::bench::statusBytes("VmRSS");
        state.ResumeTiming();
        loadWorksheetFromBytes(*sheet, bytes, path.string());
        peak = rmanova::bench::statusBytes("VmHWM") - before;
        state.PauseTiming();
        benchmark::DoNotOptimize(sheet->Cells(1, 1));
        sheet.reset();
        state.ResumeTiming();
    }
    setCounters(state, shape, static_cast<std::int64_t>(bytes.size()), peak, -1);
}

void BM_Save(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0), state.range(1) != 0);
    const Worksheet sheet = makeSheet(shape);
    // Every iteration writes to this same path, and the size read after the loop is that of the
    // last save.
    const auto path = benchFolder() / "saved.txt";
    std::int64_t peak = 0;
    for (auto _ : state) {
        rmanova::bench::resetPeak();
        const std::int64_t before = rmanova::bench::statusBytes("VmRSS");
        saveWorksheet(sheet, path.string());
        peak = rmanova::bench::statusBytes("VmHWM") - before;
    }
    setCounters(state, shape, static_cast<std::int64_t>(fs::file_size(path)), peak, -1);
}

// {cells, square?}
#define RMANOVA_SHAPES                                                                             \
    Args({100'000, 0})                                                                             \
        ->Args({1'000'000, 0})                                                                     \
        ->Args({10'000'000, 0})                                                                    \
        ->Args({1'000'000, 1})                                                                     \
        ->Args({10'000'000, 1})
// The macro starts with Args and no arrow, so it must follow one here. Real time makes the rates
// include waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_Load)->RMANOVA_SHAPES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromBytes)->RMANOVA_SHAPES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->RMANOVA_SHAPES->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace rmanova

BENCHMARK_MAIN();
