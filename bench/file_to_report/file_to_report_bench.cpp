// From a worksheet file to its report, for worksheets of 10^5, 10^6 and 10^7 cells with 10
// conditions (cells counted as ColCount x RowCount), each step against a floor:
//   Floor          the least any program can do with the file: stream its bytes, turn the
//                  digits into doubles with a hand-written loop, and compute the three sums of
//                  squares (conditions, subjects, error); no report
//   Load           loadWorksheet: the file into a new worksheet
//   Calculate      the calculate command with its report, on the loaded worksheet
//   LoadCalculate  both, as a whole run from file to report does
//   ReportProcess  `rmanova report FILE REPORT` as a process of its own, started and waited
//                  for (built with the window; left out of a core-only build)
// Counters: cells, file_MB, and peak_MB: the peak resident memory of the step above what the
// process held before it (the loaded worksheet included where the step loads); for
// ReportProcess the whole process's peak, and process_cpu_ms its user and system time.
// budget_MB is 1.5 x the file size + 24 bytes per cell, the most a whole run may take.
// On a busy machine compare the CPU columns: real time includes waiting for a core.
#include "analysis/calculate.h"
#include "support/memory.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kConditions = 10;

struct Shape {
    std::int64_t cells;
    int subjects;
};

Shape shapeOf(std::int64_t cells) {
    const auto subjects = static_cast<int>(cells / (kConditions + 1) - 2);
    return {std::int64_t{kConditions + 1} * (subjects + 2), subjects};
}

// Scratch files, removed at exit.
struct Scratch {
    fs::path folder = fs::temp_directory_path() / ("rmanova-bench-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(folder); }
    ~Scratch() { fs::remove_all(folder); }
};
const Scratch &scratch() {
    static const Scratch s;
    return s;
}

// A worksheet file of `subjects` x 10 values "ddd.dd", written once per size.
fs::path fileFor(const Shape &shape) {
    const fs::path path = scratch().folder / (std::to_string(shape.subjects) + ".txt");
    if (fs::exists(path)) {
        return path;
    }
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::fprintf(out, "%d\r\n%d\r\n", kConditions - 1, shape.subjects);
    std::mt19937 random(static_cast<unsigned>(shape.subjects));
    std::uniform_int_distribution<int> hundredths(0, 99999);
    for (int c = 1; c <= kConditions; ++c) {
        std::fprintf(out, "label %d\r\n", c);
        for (int r = 0; r < shape.subjects; ++r) {
            const int v = hundredths(random);
            std::fprintf(out, "%d.%02d\r\n", v / 100, v % 100);
        }
    }
    std::fclose(out);
    return path;
}

std::string reportPath() { return (scratch().folder / "report.txt").string(); }

void setCounters(benchmark::State &state, const Shape &shape, const fs::path &file,
                 long long peak) {
    const auto fileBytes = static_cast<double>(fs::file_size(file));
    state.counters["cells"] = static_cast<double>(shape.cells);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["budget_MB"] = (1.5 * fileBytes + 24.0 * static_cast<double>(shape.cells)) / 1e6;
}

// The peak resident memory of `step` above what the process held before it.
template <typename Step> long long measurePeak(Step &&step) {
    rmanova::bench::resetPeak();
    const long long before = rmanova::bench::statusBytes("VmRSS");
    step();
    return rmanova::bench::statusBytes("VmHWM") - before;
}

struct SumsOfSquares {
    double conditions;
    double subjects;
    double error;
};

// The floor: the file streamed through a 1 MiB buffer (no block the size of the file), each
// line handed to a small state machine: two counts, then per condition its label and its n
// values, the digits turned into a double by hand.
class FloorParser {
public:
    void line(const char *p, const char *end) {
        if (counts_ < 2) {
            int value = 0;
            for (; p < end && *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + (*p - '0');
            }
            (counts_++ == 0 ? k_ : n_) = counts_ == 1 ? value + 1 : value;
            if (counts_ == 2) {
                subjectSums_.assign(static_cast<std::size_t>(n_), 0.0);
                conditionSums_.assign(static_cast<std::size_t>(k_), 0.0);
            }
            return;
        }
        if (j_ >= k_) {
            return;
        }
        if (i_ < 0) { // the label
            i_ = 0;
            return;
        }
        double value = 0;
        double scale = 1;
        bool fraction = false;
        for (; p < end && *p != '\r'; ++p) {
            if (*p == '.') {
                fraction = true;
            } else {
                value = value * 10 + (*p - '0');
                if (fraction) {
                    scale *= 10;
                }
            }
        }
        value /= scale;
        subjectSums_[static_cast<std::size_t>(i_)] += value;
        conditionSums_[static_cast<std::size_t>(j_)] += value;
        squares_ += value * value;
        if (++i_ == n_) {
            ++j_;
            i_ = -1;
        }
    }

    SumsOfSquares sums() const {
        double total = 0;
        double conditions = 0;
        for (const double s : conditionSums_) {
            total += s;
            conditions += s * s;
        }
        double subjects = 0;
        for (const double s : subjectSums_) {
            subjects += s * s;
        }
        const double correction = total * total / (static_cast<double>(n_) * k_);
        conditions = conditions / n_ - correction;
        subjects = subjects / k_ - correction;
        return {conditions, subjects, squares_ - correction - conditions - subjects};
    }

private:
    int counts_ = 0;
    int k_ = 0;
    int n_ = 0;
    int j_ = 0;
    int i_ = -1;
    double squares_ = 0;
    std::vector<double> subjectSums_;
    std::vector<double> conditionSums_;
};

SumsOfSquares floorPass(const fs::path &path) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    static std::vector<char> buffer(kChunk);
    FloorParser parser;
    std::FILE *in = std::fopen(path.c_str(), "rb");
    std::size_t kept = 0; // an unfinished line carried to the front
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, kChunk - kept, in);
        const char *p = buffer.data();
        const char *end = p + kept + got;
        for (;;) {
            const auto *lf = static_cast<const char *>(std::memchr(p, '\n', end - p));
            if (lf == nullptr) {
                break;
            }
            parser.line(p, lf);
            p = lf + 1;
        }
        kept = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, kept);
        if (got == 0) {
            break;
        }
    }
    std::fclose(in);
    return parser.sums();
}

void calculateOn(const rmanova::Worksheet &sheet, const std::string &report) {
    const rmanova::CalculateServices services{
        [&](std::string_view) -> std::optional<std::string> { return report; }, [] {}};
    if (rmanova::calculate(sheet, '.', services).status !=
        rmanova::CalculateOutcome::Status::Written) {
        std::abort();
    }
}

std::unique_ptr<rmanova::Worksheet> load(const fs::path &path) {
    auto sheet = std::make_unique<rmanova::Worksheet>();
    sheet->Initialise();
    rmanova::loadWorksheet(*sheet, path.string());
    return sheet;
}

void Floor(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0));
    const fs::path path = fileFor(shape);
    long long peak = 0;
    for (auto _ : state) {
        peak = measurePeak([&] { benchmark::DoNotOptimize(floorPass(path)); });
    }
    setCounters(state, shape, path, peak);
}

void Load(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0));
    const fs::path path = fileFor(shape);
    long long peak = 0;
    for (auto _ : state) {
        std::unique_ptr<rmanova::Worksheet> sheet;
        peak = measurePeak([&] { sheet = load(path); });
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    setCounters(state, shape, path, peak);
}

void Calculate(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0));
    const fs::path path = fileFor(shape);
    const auto sheet = load(path);
    long long peak = 0;
    for (auto _ : state) {
        peak = measurePeak([&] { calculateOn(*sheet, reportPath()); });
    }
    setCounters(state, shape, path, peak);
}

void LoadCalculate(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0));
    const fs::path path = fileFor(shape);
    long long peak = 0;
    for (auto _ : state) {
        std::unique_ptr<rmanova::Worksheet> sheet;
        peak = measurePeak([&] {
            sheet = load(path);
            calculateOn(*sheet, reportPath());
        });
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    setCounters(state, shape, path, peak);
}

#ifdef RMANOVA_EXECUTABLE
struct ProcessUse {
    long long peakBytes;
    double cpuSeconds; // user and system
};

// Runs `rmanova report path report` and returns what it used.
ProcessUse runReportProcess(const fs::path &path, const std::string &report) {
    std::string program = RMANOVA_EXECUTABLE;
    std::string command = "report";
    std::string input = path.string();
    std::string output = report;
    char *argv[] = {program.data(), command.data(), input.data(), output.data(), nullptr};
    // The child's peak starts from this process's own at the exec (the kernel carries it over),
    // so bring that down to what this process holds now.
    rmanova::bench::resetPeak();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::abort();
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::abort();
    }
    const auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {static_cast<long long>(usage.ru_maxrss) * 1024,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void ReportProcess(benchmark::State &state) {
    const Shape shape = shapeOf(state.range(0));
    const fs::path path = fileFor(shape);
    ProcessUse use{};
    double cpu = 0;
    for (auto _ : state) {
        use = runReportProcess(path, reportPath());
        cpu += use.cpuSeconds;
    }
    setCounters(state, shape, path, use.peakBytes);
    // The benchmark's own CPU column sees only the waiting parent.
    state.counters["process_cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
}
#endif

#define RMANOVA_SIZES Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)
BENCHMARK(Floor)->RMANOVA_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load)->RMANOVA_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Calculate)->RMANOVA_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadCalculate)->RMANOVA_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef RMANOVA_EXECUTABLE
BENCHMARK(ReportProcess)->RMANOVA_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
