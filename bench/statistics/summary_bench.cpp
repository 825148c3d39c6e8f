// The complete analysis (reading the cells, the summary and its text or JSON) next to the
// calculate command on the same worksheets of n subjects x 10 conditions, in the same run; and
// the summary alone on the shapes that stress its limits: many conditions and few subjects
// (a transposed paste), the window's largest automatic sheet, and sheets near the covariance
// matrices' limits of 500 conditions and 5 x 10^8 products.
//
// Counters: cells/s, and the peak resident memory beyond the worksheet's own cells, per cell;
// for the shapes also per condition^2.
#include "analysis/calculate.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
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

// The summary of `sheet` with its text or JSON, once per iteration.
template <bool Json> void summariseEach(benchmark::State &state, const rmanova::Worksheet &sheet) {
    for (auto _ : state) {
        const rmanova::SummaryReading reading = rmanova::summarise(sheet, {});
        if (!reading.summary) {
            state.SkipWithError("a cell was not read as a number");
            break;
        }
        std::string text =
            Json ? rmanova::summaryJson(*reading.summary) : rmanova::summaryText(*reading.summary);
        benchmark::DoNotOptimize(text);
    }
}

template <bool Json> void Summary(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::Worksheet &sheet = sampleSheet(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    summariseEach<Json>(state, sheet);
    setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
}

void SummaryShape(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const auto conditions = static_cast<std::int32_t>(state.range(1));
    const rmanova::Worksheet &sheet = sampleSheet(subjects, conditions);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    summariseEach<false>(state, sheet);
    const auto cells = static_cast<std::int64_t>(subjects) * conditions;
    setCellCounters(state, cells, baseline);
    state.counters["extra B/condition^2"] =
        static_cast<double>(rmanova::bench::statusBytes("VmHWM") - baseline) /
        (static_cast<double>(conditions) * conditions);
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
BENCHMARK(SummaryShape)
    ->Args({8, 3000})       // a transposed paste: no matrices, no pairs
    ->Args({98, 998})       // the window's largest automatic sheet: no matrices, no pairs
    ->Args({1000, 100})     // pairs at their limit: 4,950
    ->Args({600, 500})      // matrices at their condition limit, Mauchly's eigenvalues
    ->Args({1'000'000, 31}) // matrices near their product limit
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
