// Number reading and the fixed-point field, each with its fast exact path against the
// extended-precision path it replaces (the "before"), on the same values.
//
//   ReadNumber/<kind>:   readNumber on cell texts; kind 0 = two decimals as typed ("123.45"),
//                        1 = 7 significant digits with an exponent, 2 = 19 digits
//   FixedField:          the whole field, width 10 with 2 decimals, on report-like values
//                        (typed data, means, sums of squares)
//   WriteFixedField:     the field written in place, as the data block writes it, on typed
//                        values ("123.45")
#include "analysis/fixed_field.h"
#include "analysis/fixed_field_extended.h"
#include "analysis/number_reader.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kValues = 4096;

const std::vector<std::string> &textsOf(int kind) {
    static std::vector<std::string> texts[3];
    std::vector<std::string> &out = texts[kind];
    if (out.empty()) {
        std::mt19937_64 random(static_cast<unsigned>(kind));
        for (std::size_t i = 0; i < kValues; ++i) {
            switch (kind) {
            case 0: {
                const auto v = random() % 10000000;
                out.push_back(std::to_string(v / 100) + "." + std::to_string(10 + v % 90));
                break;
            }
            case 1:
                out.push_back(std::to_string(random() % 10000000) + "e-" +
                              std::to_string(random() % 30));
                break;
            default:
                out.push_back("0." + std::to_string(1000000000000000000ULL +
                                                    random() % 8999999999999999999ULL));
            }
        }
    }
    return out;
}

const std::vector<long double> &reportValues() {
    static std::vector<long double> values;
    if (values.empty()) {
        std::mt19937_64 random(7);
        for (std::size_t i = 0; i < kValues; ++i) {
            const auto hundredths = static_cast<long double>(random() % 10000000);
            // a typed value, a mean of three and a sum of squares
            values.push_back(i % 3 == 0   ? hundredths / 100
                             : i % 3 == 1 ? hundredths / 300
                                          : hundredths * hundredths / 7);
        }
    }
    return values;
}

template <std::optional<long double> (*read)(std::string_view, char)>
void ReadNumber(benchmark::State &state) {
    const auto &texts = textsOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const std::string &text : texts) {
            benchmark::DoNotOptimize(read(text, '.'));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}

template <void (*append)(std::string &, long double, int, int)>
void FixedField(benchmark::State &state) {
    const auto &values = reportValues();
    std::string line;
    for (auto _ : state) {
        line.clear();
        for (const long double v : values) {
            append(line, v, 10, 2);
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}

const std::vector<long double> &typedValues() {
    static std::vector<long double> values;
    if (values.empty()) {
        for (const std::string &text : textsOf(0)) {
            values.push_back(*rmanova::readNumber(text, '.'));
        }
    }
    return values;
}

void WriteFixedField(benchmark::State &state) {
    const auto &values = typedValues();
    std::vector<char> line(values.size() * rmanova::fixedFieldCapacity(10, 2));
    for (auto _ : state) {
        char *p = line.data();
        for (const long double v : values) {
            p = rmanova::writeFixedField(p, v, 10, 2);
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}

} // namespace

BENCHMARK(ReadNumber<rmanova::readNumber>)->Name("ReadNumber/fast")->DenseRange(0, 2);
BENCHMARK(ReadNumber<rmanova::detail::readNumberExtended>)
    ->Name("ReadNumber/extended")
    ->DenseRange(0, 2);
BENCHMARK(FixedField<rmanova::appendFixedField>)->Name("FixedField/fast");
BENCHMARK(FixedField<rmanova::detail::appendFixedFieldExtended>)->Name("FixedField/extended");
BENCHMARK(WriteFixedField);
