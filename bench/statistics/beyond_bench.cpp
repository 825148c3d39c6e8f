// The statistics beyond the ANOVA, each part alone, on the data of the sample worksheets
// (n subjects x 10 conditions, values with two decimals: many tied ranks), next to the
// calculate command of summary_bench.cpp in the same run; Wilcoxon's ranks also on numbers
// that are not decimals, which take the sort.
//
// Counters: cells/s, and the peak resident memory beyond the matrix, per cell.
#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "statistics/anova/effect_size_intervals.h"
#include "statistics/anova/multivariate.h"
#include "statistics/anova/pairwise.h"
#include "statistics/anova/polynomial_contrasts.h"
#include "statistics/anova/residuals.h"
#include "statistics/ranks/friedman.h"
#include "statistics/ranks/wilcoxon.h"
#include "statistics/sums/condition_covariance.h"
#include "statistics/sums/condition_moments.h"
#include "support/memory.h"
#include "support/sample_sheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using rmanova::bench::kConditions;

// The sample worksheet's numbers, the last one read kept.
const rmanova::DataMatrix &sampleMatrix(std::int32_t subjects) {
    static std::int32_t read = -1;
    static rmanova::DataMatrix matrix;
    if (read != subjects) {
        matrix = rmanova::readDataMatrix(rmanova::bench::sampleSheet(subjects), {'.'}).matrix;
        read = subjects;
    }
    return matrix;
}

template <typename Work> void measure(benchmark::State &state, Work work) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const rmanova::DataMatrix &x = sampleMatrix(subjects);
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        work(x);
    }
    rmanova::bench::setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions,
                                    baseline);
}

void Friedman(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x) {
        const rmanova::FriedmanTest test = rmanova::friedmanTest(x);
        benchmark::DoNotOptimize(rmanova::conoverComparisons(test));
    });
}

void Wilcoxon(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(rmanova::wilcoxonComparisons(x));
    });
}

// The same numbers divided by 3: no longer decimals, so the differences are sorted.
void WilcoxonNotDecimals(benchmark::State &state) {
    static std::int32_t made = -1;
    static rmanova::DataMatrix thirds;
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    if (made != subjects) {
        thirds = sampleMatrix(subjects);
        for (long double &v : thirds.values) {
            v /= 3;
        }
        made = subjects;
    }
    rmanova::bench::resetPeak();
    const long long baseline = rmanova::bench::statusBytes("VmRSS");
    for (auto _ : state) {
        benchmark::DoNotOptimize(rmanova::wilcoxonComparisons(thirds));
    }
    rmanova::bench::setCellCounters(state, static_cast<std::int64_t>(subjects) * kConditions,
                                    baseline);
}

// The summary's one pass: the moments and both covariance matrices.
void Moments(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(rmanova::conditionMoments(x));
    });
}

// The helper the tests use; the summary computes the matrix in its own pass.
void ConditionCovariance(benchmark::State &state) {
    measure(state, [](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(rmanova::conditionCovariance(x));
    });
}

// Given the means and covariance matrix, as the summary passes them.
void MultivariateAndContrasts(benchmark::State &state) {
    const rmanova::ConditionCovariance m =
        rmanova::conditionCovariance(sampleMatrix(static_cast<std::int32_t>(state.range(0))));
    measure(state, [&m](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(rmanova::hotellingTest(x.n, m.means, m.covariance));
        benchmark::DoNotOptimize(rmanova::polynomialContrastTests(x.n, m.means, m.covariance));
    });
}

// Partial eta squared's interval and the 45 pairs' d_z intervals, given F and the t values.
void EffectSizeIntervals(benchmark::State &state) {
    const rmanova::DataMatrix &data = sampleMatrix(static_cast<std::int32_t>(state.range(0)));
    const rmanova::VarianceTable t = rmanova::analyse(data);
    const std::vector<rmanova::PairwiseComparison> pairs =
        rmanova::comparePairs(rmanova::conditionMoments(data)).pairs;
    measure(state, [&](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(rmanova::partialEtaSquaredInterval(
            rmanova::Value::of(t.F), t.dfConditions, t.dfResidual));
        for (const rmanova::PairwiseComparison &c : pairs) {
            benchmark::DoNotOptimize(rmanova::cohensDzInterval(c.t, x.n));
        }
    });
}

// Given the means, as the summary has them.
void ResidualPlot(benchmark::State &state) {
    rmanova::VarianceTable t;
    rmanova::computeMeans(sampleMatrix(static_cast<std::int32_t>(state.range(0))), t);
    measure(state, [&t](const rmanova::DataMatrix &x) {
        benchmark::DoNotOptimize(
            rmanova::residualPlot(x, t.subjectMeans, t.conditionMeans, t.grandMean));
    });
}

} // namespace

BENCHMARK(Friedman)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(Wilcoxon)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(WilcoxonNotDecimals)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Moments)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionCovariance)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MultivariateAndContrasts)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EffectSizeIntervals)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ResidualPlot)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
