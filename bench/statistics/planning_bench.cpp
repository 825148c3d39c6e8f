// The Bayes factor of the one-way design from its sums, beside the summary it is added to:
// at 10^6 subjects × 10 conditions the summary takes about 100 ms (Summary<false>/1000000 in
// summary_bench.cpp), and the Bayes factor must add at most 10 % to it. Also small designs,
// whose integrands are the widest, and the power analysis's three questions.
#include "statistics/bayes/one_way_bayes_factor.h"
#include "statistics/power/power_analysis.h"

#include <benchmark/benchmark.h>

namespace {

using rmanova::bayes::OneWaySums;

// {n, k, SS conditions, SS subjects, SS residual} with F = 1, 111 and 1.1 × 10^6 at 10^6 × 10,
// then the worked 5 × 4 example and a two-condition design.
const OneWaySums kShapes[] = {
    {1'000'000, 10, 9, 1e6L, 9e6L},    {1'000'000, 10, 1000, 1e6L, 9e6L},
    {1'000'000, 10, 1e7L, 1e6L, 9e6L}, {5, 4, 698.2L, 680.8L, 112.8L},
    {10, 2, 1.46L, 31.5L, 3.64L},
};

void BayesFactor(benchmark::State &state) {
    const OneWaySums &sums = kShapes[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(rmanova::bayes::oneWayBayesFactor(sums));
}
BENCHMARK(BayesFactor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void SampleSize(benchmark::State &state) {
    rmanova::power::Assumptions a;
    a.conditions = 3;
    a.rho = 0.5L;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rmanova::power::sampleSizeFor(a, {rmanova::power::Measure::EtaSquared, 0.05L}, 0.8L));
}
BENCHMARK(SampleSize)->Unit(benchmark::kMillisecond);

void DetectableEffect(benchmark::State &state) {
    rmanova::power::Assumptions a;
    a.conditions = 3;
    a.rho = 0.5L;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rmanova::power::detectableEffectFor(a, rmanova::power::Measure::EtaSquared, 33, 0.8L));
}
BENCHMARK(DetectableEffect)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
