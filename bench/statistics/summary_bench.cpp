// The complete analysis (reading the cells, the summary and its text or JSON) next to the
// calculate command on the same worksheets of n subjects x 10 conditions, in the same run.
//
// Counters: cells/s, and the peak resident memory beyond the worksheet's own cells, per cell.
#include "analysis/calculate.h"
#include "statistics/statistics.h"
#include "support/memory.h"
#include "worksheet/worksheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int kConditions = 10;

const rmanova::Worksheet &sheetOf(std::int32_t subjects) {
    static std::int32_t built = -1;
    static rmanova::Worksheet sheet;
    if (built != subjects) {
        sheet = rmanova::Worksheet();
        sheet.Initialise();
        sheet.setColCount(kConditions + 1);
        sheet.setRowCount(subjects + 2);
        std::mt19937 random(subjects);
        std::uniform_int_distribution<int> hundredths(0, 99999);
        for (std::int32_t r = 2; r < subjects + 2; ++r) {
            for (std::int32_t c = 1; c <= kConditions; ++c) {
                const int v = hundredths(random);
                sheet.setCell(c, r, std::to_string(v / 100) + "." + std::to_string(10 + v % 90));
            }
        }
        built = subjects;
    }
    return sheet;
}

void setCounters(benchmark::State &state, std::int64_t cells, long long baseline) {
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["extra B/cell"] =
        static_cast<double>(rmanova::bench::statusBytes("VmHWM") - baseline) /
        static_cast<double>(cells);
}

void Calculate(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::Worksheet &sheet = sheetOf(subjects);
    const std::string path = "/tmp/rmanova-bench-summary-" + std::to_string(getpid());
    rmanova::CalculateServices services{
        [&](std::string_view) -> std::optional<std::string> { return path; }, [] {}};
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        const auto outcome = rmanova::calculate(sheet, '.', services);
        if (outcome.status != rmanova::CalculateOutcome::Status::Written) {
            state.SkipWithError("calculate did not write the report");
        }
    }
    setCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
    std::remove(path.c_str());
}

template <bool Json> void Summary(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::Worksheet &sheet = sheetOf(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        const rmanova::SummaryReading reading = rmanova::summarise(sheet, {'.', false});
        if (!reading.summary) {
            state.SkipWithError("a cell was not read as a number");
            break;
        }
        std::string text = Json ? rmanova::summaryJson(*reading.summary)
                                : rmanova::summaryText(*reading.summary);
        benchmark::DoNotOptimize(text);
    }
    setCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
}

} // namespace

BENCHMARK(Calculate)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Summary, false)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Summary, true)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
