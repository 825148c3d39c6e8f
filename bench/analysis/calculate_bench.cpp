// The calculate command on n subjects x 10 conditions, against a floor that does the least
// such a command can do: std::from_chars on the same cell texts, the sums in double, and
// every value written back with std::to_chars (fixed, 2 decimals) into a file of the same size.
//
// Counters: cells/s, and the peak resident memory beyond the worksheet's own cells, per cell.
#include "analysis/calculate.h"
#include "support/memory.h"
#include "support/sample_sheet.h"
#include "worksheet/worksheet.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using rmanova::bench::kConditions;
using rmanova::bench::sampleSheet;
using rmanova::bench::setCellCounters;

std::string reportPath() { return "/tmp/rmanova-bench-report-" + std::to_string(getpid()); }

void Calculate(benchmark::State &state) { rmanova::bench::calculateSample(state, reportPath()); }

void Floor(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::Worksheet &sheet = sampleSheet(subjects);
    const std::string path = reportPath();
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        std::vector<double> values(static_cast<std::size_t>(subjects) * kConditions);
        std::vector<double> columns(kConditions, 0.0);
        double total = 0;
        std::size_t at = 0;
        for (std::int32_t r = 2; r < subjects + 2; ++r) {
            double row = 0;
            for (std::int32_t c = 1; c <= kConditions; ++c) {
                const std::string_view text = sheet.Cells(c, r);
                double v = 0;
                std::from_chars(text.data(), text.data() + text.size(), v);
                values[at++] = v;
                row += v;
                columns[static_cast<std::size_t>(c - 1)] += v;
            }
            total += row / kConditions;
        }
        benchmark::DoNotOptimize(total);
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
        char line[kConditions * 10 + 2];
        at = 0;
        for (std::int32_t r = 0; r < subjects; ++r) {
            char *p = line;
            for (int c = 0; c < kConditions; ++c) {
                char field[32];
                const auto end = std::to_chars(field, field + sizeof field, values[at++],
                                               std::chars_format::fixed, 2)
                                     .ptr;
                const auto length = static_cast<int>(end - field);
                for (int i = length; i < 10; ++i) {
                    *p++ = ' ';
                }
                for (int i = 0; i < length; ++i) {
                    *p++ = field[i];
                }
            }
            *p++ = '\r';
            *p++ = '\n';
            std::fwrite(line, 1, static_cast<std::size_t>(p - line), out);
        }
        std::fclose(out);
    }
    setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions, baseline);
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(Calculate)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
