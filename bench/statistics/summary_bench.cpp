// The complete analysis (reading the cells, the summary and its text or JSON) next to the
// calculate command on the same worksheets of n subjects x 10 conditions, in the same run.
//
// Counters: cells/s, and the peak resident memory beyond the worksheet's own cells, per cell.
#include "analysis/calculate.h"
#include "statistics/statistics.h"
#include "support/memory.h"
#include "support/sample_sheet.h"
#include "worksheet/worksheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using rmanova::bench::kConditions;
using rmanova::bench::sampleSheet;
using rmanova::bench::setCellCounters;

void Calculate(benchmark::State &state) {
    rmanova::bench::calculateSample(state,
                                    "/tmp/rmanova-bench-summary-" + std::to_string(getpid()));
}

template <bool Json> void Summary(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::Worksheet &sheet = sampleSheet(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        const rmanova::SummaryReading reading = rmanova::summarise(sheet, {'.', false});
        if (!reading.summary) {
            state.SkipWithError("a cell was not read as a number");
            break;
        }
        std::string text =
            Json ? rmanova::summaryJson(*reading.summary) : rmanova::summaryText(*reading.summary);
        benchmark::DoNotOptimize(text);
    }
    setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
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
