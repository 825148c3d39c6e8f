// The summary model and each of its renderers on many conditions, where the pairwise table
// is long: k conditions give k (k - 1) / 2 rows. Counter: table rows per second.
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

// Fixed while the conditions vary, so the matrix grows only linearly with k while the pairwise
// rows grow with its square.
constexpr std::int32_t kSubjects = 20;

// Keeps only the last summary built, since the library may call a benchmark function several times
// for one size while settling its iteration count. The reference stays valid, but a call with
// another condition count overwrites what it refers to.
const rmanova::Summary &sampleSummary(std::int32_t conditions) {
    static std::int32_t built = -1;
    static rmanova::Summary summary;
    if (built != conditions) {
        rmanova::DataMatrix x;
        x.n = kSubjects;
        x.k = conditions;
        // Seeding with the condition count gives the model and every renderer the same numbers at
        // a given size.
        std::mt19937 random(static_cast<std::mt19937::result_type>(conditions));
        std::normal_distribution<double> normal(100, 15);
        for (std::int32_t v = 0; v < x.n * x.k; ++v) {
            x.values.push_back(normal(random));
        }
        summary = rmanova::summarise(x);
        built = conditions;
    }
    return summary;
}

// Counts the rows of all the model's tables, not just the pairwise one, so the rate covers more
// than k (k - 1) / 2 rows.
std::int64_t rows(const rmanova::SummaryModel &model) {
    std::int64_t n = 0;
    for (const rmanova::Table &t : model.tables) {
        n += static_cast<std::int64_t>(t.rows.size());
    }
    return n;
}

void Model(benchmark::State &state) {
    const rmanova::Summary &summary = sampleSummary(static_cast<std::int32_t>(state.range(0)));
    std::int64_t n = 0;
    for (auto _ : state) {
        rmanova::SummaryModel model = rmanova::summaryModel(summary);
        // Overwritten, not summed: the counter needs the rows of one iteration.
        n = rows(model);
        benchmark::DoNotOptimize(model);
    }
    // kIsIterationInvariantRate multiplies the value by the iterations before dividing by the
    // time.
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

template <rmanova::OutputFormat Format> void Render(benchmark::State &state) {
    // Built before the loop, so the time is the rendering's alone.
    const rmanova::SummaryModel model =
        rmanova::summaryModel(sampleSummary(static_cast<std::int32_t>(state.range(0))));
    for (auto _ : state) {
        std::string out = rmanova::render(model, Format);
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows(model)),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Runs k = 10 and k = 100, which give 45 and 4,950 pairs.
BENCHMARK(Model)->RangeMultiplier(10)->Range(10, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Text)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Html)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Markdown)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Latex)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Csv)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Render, rmanova::OutputFormat::Json)
    ->RangeMultiplier(10)
    ->Range(10, 100)
    ->Unit(benchmark::kMillisecond);
