// The analysis of a factorial design next to the one-way summary on the same numbers: the
// sample worksheets' n subjects x 10 conditions (values with two decimals) as a 2 x 5 within
// design, the subjects in 3 groups of unequal sizes (40, 35 and 25 %) in no order. The design's
// kernel (the one pass by group and every table of the analysis of variance) and its pass
// alone; the kernel with every follow-up (marginal means, post hoc comparisons, simple effects,
// multivariate tests) with the default options and with the pooled error term and Tukey's
// adjustment, and the follow-ups alone on a finished analysis; the one-way summary of the
// same matrix (every table: its ranks too) and its pass.
//
// Counters: cells/s, and the peak resident memory beyond the matrix, per cell.
#include "analysis/data_matrix.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/summary/summary.h"
#include "statistics/sums/condition_moments.h"
#include "support/memory.h"
#include "support/sample_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

using rmanova::bench::kConditions;
using namespace rmanova::design;

const rmanova::DataMatrix &sampleMatrix(std::int32_t subjects) {
    static std::int32_t read = -1;
    static rmanova::DataMatrix matrix;
    if (read != subjects) {
        matrix = rmanova::readDataMatrix(rmanova::bench::sampleSheet(subjects), {'.'}).matrix;
        read = subjects;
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

template <typename Work> void measure(benchmark::State &state, Work work) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::DataMatrix &x = sampleMatrix(subjects);
    const CheckedDesign design = sampleDesign(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        work(x, design);
    }
    rmanova::bench::setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions,
                                    baseline);
}

void DesignKernel(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &design) {
        benchmark::DoNotOptimize(analyseDesign(x, design));
    });
}

void DesignOnePass(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &design) {
        const FactorialBasis basis({2, 5});
        benchmark::DoNotOptimize(groupMoments(x, design.groupOf, design.groups, basis));
    });
}

void DesignKernelAndFollowUps(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &design) {
        const DesignAnalysis a = analyseDesign(x, design);
        benchmark::DoNotOptimize(followUps(a, design));
    });
}

void DesignKernelAndFollowUpsPooledTukey(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &design) {
        const DesignAnalysis a = analyseDesign(x, design);
        benchmark::DoNotOptimize(
            followUps(a, design, {ErrorTerm::pooled, Adjustment::tukey, true}));
    });
}

void DesignFollowUpsAlone(benchmark::State &state) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const CheckedDesign design = sampleDesign(subjects);
    const DesignAnalysis a = analyseDesign(sampleMatrix(subjects), design);
    for (auto _ : state) {
        benchmark::DoNotOptimize(followUps(a, design));
    }
}

void OneWaySummary(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &) {
        benchmark::DoNotOptimize(rmanova::summarise(x));
    });
}

void OneWayOnePass(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x, const CheckedDesign &) {
        benchmark::DoNotOptimize(rmanova::conditionMoments(x));
    });
}

} // namespace

BENCHMARK(DesignKernel)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignOnePass)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignKernelAndFollowUps)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignKernelAndFollowUpsPooledTukey)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DesignFollowUpsAlone)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneWaySummary)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OneWayOnePass)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
