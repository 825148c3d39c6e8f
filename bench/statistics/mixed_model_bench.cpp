// The mixed model on n subjects x 10 conditions with 10 % of the cells missing at random
// (fitted and tested: the REML estimate, both F tests, the means and the pairs), beside the
// summary of the complete worksheet in statistics_bench's other file, in the same run. The
// matrix is built before the timing; what the mixed model reads is already numbers.
//
// MixedModelWide holds the cells at 10^7 and lets k grow to the limit, with 10 % and with
// half of the cells missing (the most pairs of cells per subject).
//
// Counters: cells/s, and the peak resident memory beyond the matrix, per cell.
#include "statistics/mixed/mixed_model.h"
#include "support/memory.h"
#include "support/sample_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

// Values like the sample worksheet's (two decimals below 1000), each missing with probability
// `missing`; the same matrix for the same arguments, the last one kept.
const rmanova::DataMatrix &sampleMatrix(std::int32_t subjects, std::int32_t conditions,
                                        double missing) {
    static rmanova::DataMatrix matrix;
    static double built = -1;
    if (matrix.n != subjects || matrix.k != conditions || built != missing) {
        matrix = rmanova::DataMatrix();
        matrix.n = subjects;
        matrix.k = conditions;
        matrix.values.resize(static_cast<std::size_t>(subjects) *
                             static_cast<std::size_t>(conditions));
        std::mt19937 random(static_cast<std::mt19937::result_type>(subjects));
        std::uniform_int_distribution<int> hundredths(0, 99999);
        std::bernoulli_distribution gap(missing);
        for (long double &v : matrix.values) {
            v = gap(random) ? std::numeric_limits<long double>::quiet_NaN()
                            : hundredths(random) / 100.0L;
        }
        built = missing;
    }
    return matrix;
}

void fit(benchmark::State &state, const rmanova::DataMatrix &x) {
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        const rmanova::MixedModel model = rmanova::fitMixedModel(x);
        if (!model.reason.empty()) {
            state.SkipWithError("the mixed model was not fitted");
            break;
        }
        benchmark::DoNotOptimize(model);
    }
    rmanova::bench::setCellCounters(state, static_cast<std::int64_t>(x.n) * x.k, baseline);
}

void MixedModel(benchmark::State &state) {
    fit(state,
        sampleMatrix(static_cast<std::int32_t>(state.range(0)), rmanova::bench::kConditions, 0.1));
}

void MixedModelWide(benchmark::State &state) {
    const auto k = static_cast<std::int32_t>(state.range(0));
    fit(state, sampleMatrix(10000000 / k, k, static_cast<double>(state.range(1)) / 100));
}

} // namespace

BENCHMARK(MixedModel)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedModelWide)
    ->ArgsProduct({{10, 30, 100}, {10, 50}})
    ->ArgNames({"k", "missing%"})
    ->Unit(benchmark::kMillisecond);
