// The worksheet the analysis benchmarks share, and their per-cell counters.
#pragma once

#include "analysis/calculate.h"
#include "support/memory.h"
#include "worksheet/worksheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace rmanova::bench {

inline constexpr int kConditions = 10;

/// `subjects` x `conditions` values with two decimals ("123.45"), the same for the same shape;
/// the last one built is kept, so a benchmark's repetitions share it.
inline const Worksheet &sampleSheet(std::int32_t subjects, std::int32_t conditions = kConditions) {
    static std::int32_t builtSubjects = -1;
    static std::int32_t builtConditions = -1;
    static Worksheet sheet;
    if (builtSubjects != subjects || builtConditions != conditions) {
        sheet = Worksheet();
        sheet.Initialise();
        sheet.setColCount(conditions + 1);
        sheet.setRowCount(subjects + 2);
        std::mt19937 random(static_cast<std::mt19937::result_type>(subjects));
        std::uniform_int_distribution<int> hundredths(0, 99999);
        for (std::int32_t r = 2; r < subjects + 2; ++r) {
            for (std::int32_t c = 1; c <= conditions; ++c) {
                const int v = hundredths(random);
                sheet.setCell(c, r, std::to_string(v / 100) + "." + std::to_string(10 + v % 90));
            }
        }
        builtSubjects = subjects;
        builtConditions = conditions;
    }
    return sheet;
}

/// Cells per second, and the peak memory beyond `baseline` per cell.
inline void setCellCounters(benchmark::State &state, std::int64_t cells, long long baseline) {
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["extra B/cell"] =
        static_cast<double>(statusBytes("VmHWM") - baseline) / static_cast<double>(cells);
}

/// The calculate command on sampleSheet(state.range(0)), its report written to `reportPath`
/// (removed afterwards).
inline void calculateSample(benchmark::State &state, const std::string &reportPath) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const Worksheet &sheet = sampleSheet(subjects);
    CalculateServices services{
        [&](std::string_view) -> std::optional<std::string> { return reportPath; }, [] {}};
    resetPeak();
    const long long baseline = statusBytes("VmRSS");
    for (auto _ : state) {
        const auto outcome = calculate(sheet, '.', services);
        if (outcome.status != CalculateOutcome::Status::Written) {
            state.SkipWithError("calculate did not write the report");
        }
    }
    setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
    std::remove(reportPath.c_str());
}

} // namespace rmanova::bench
