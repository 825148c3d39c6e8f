// The mixed model of a factorial design next to the design's analysis of variance and the
// one-way summary on the same numbers: the sample worksheets' n subjects x 10 conditions
// (values with two decimals) as a 2 x 5 within design, the subjects in 3 groups of unequal sizes
// (40, 35 and 25 %) in no order. The mixed model is fitted with 10 % of the cells missing at
// random (and, in DesignMixedModelHalf, half of them: the most distinct patterns); the analysis
// of variance and the summary take the matrix complete. Each matrix is built before the timing.
//
// Counters: cells/s, and the peak resident memory beyond the matrix, per cell.
#include "analysis/data_matrix.h"
#include "statistics/design/design_anova.h"
#include "statistics/mixed/design_mixed_model.h"
#include "statistics/summary/summary.h"
#include "support/memory.h"
#include "support/sample_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

using rmanova::bench::kConditions;
using namespace rmanova::design;

const rmanova::DataMatrix &completeMatrix(std::int32_t subjects) {
    static std::int32_t read = -1;
    static rmanova::DataMatrix matrix;
    if (read != subjects) {
        matrix = rmanova::readDataMatrix(rmanova::bench::sampleSheet(subjects), {'.'}).matrix;
        read = subjects;
    }
    return matrix;
}

// The complete matrix with each cell missing with probability `share`; the last one kept.
const rmanova::DataMatrix &thinnedMatrix(std::int32_t subjects, double share) {
    static std::int32_t built = -1;
    static double builtShare = -1;
    static rmanova::DataMatrix matrix;
    if (built != subjects || builtShare != share) {
        matrix = completeMatrix(subjects);
        std::mt19937 random(static_cast<std::mt19937::result_type>(subjects) + 1);
        std::bernoulli_distribution gap(share);
        for (long double &v : matrix.values) {
            if (gap(random)) {
                v = std::numeric_limits<long double>::quiet_NaN();
            }
        }
        built = subjects;
        builtShare = share;
    }
    return matrix;
}

// 角度 (2) x 騒音 (5) within, 群 (3) between.
CheckedDesign sampleDesign(std::int32_t subjects) {
    BetweenFactor group{"群", {"a", "b", "c"}, {}, false};
    std::mt19937 random(static_cast<std::mt19937::result_type>(subjects));
    std::uniform_int_distribution<int> percent(0, 99);
    group.levelOf.reserve(static_cast<std::size_t>(subjects));
    for (std::int32_t i = 0; i < subjects; ++i) {
        const int p = percent(random);
        group.levelOf.push_back(p < 40 ? 0 : p < 75 ? 1 : 2);
    }
    Design d{{{"角度", {"0", "4"}}, {"騒音", {"1", "2", "3", "4", "5"}}}, {std::move(group)}};
    return checkDesign(std::move(d), subjects, kConditions);
}

template <typename Work>
void measure(benchmark::State &state, const rmanova::DataMatrix &x, Work work) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const CheckedDesign design = sampleDesign(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        work(x, design, state);
    }
    rmanova::bench::setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions,
                                    baseline);
}

void fit(const rmanova::DataMatrix &x, const CheckedDesign &design, benchmark::State &state) {
    const rmanova::mixed::DesignMixedModel model = rmanova::mixed::fitDesignMixedModel(x, design);
    if (!model.reason.empty()) {
        state.SkipWithError("the mixed model was not fitted");
    }
    benchmark::DoNotOptimize(model);
}

void DesignMixedModel(benchmark::State &state) {
    measure(state, thinnedMatrix(static_cast<std::int32_t>(state.range(0)), 0.1), fit);
}

void DesignMixedModelHalf(benchmark::State &state) {
    measure(state, thinnedMatrix(static_cast<std::int32_t>(state.range(0)), 0.5), fit);
}

void DesignKernel(benchmark::State &state) {
    measure(state, completeMatrix(static_cast<std::int32_t>(state.range(0))),
            [](const rmanova::DataMatrix &x, const CheckedDesign &design, benchmark::State &) {
                benchmark::DoNotOptimize(analyseDesign(x, design));
            });
}

void OneWaySummary(benchmark::State &state) {
    measure(state, completeMatrix(static_cast<std::int32_t>(state.range(0))),
            [](const rmanova::DataMatrix &x, const CheckedDesign &, benchmark::State &) {
                benchmark::DoNotOptimize(rmanova::summarise(x));
            });
}

} // namespace

BENCHMARK(DesignMixedModel)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignMixedModelHalf)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignKernel)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OneWaySummary)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
