// Reading the same data as a worksheet file, a wide CSV and a long CSV (subject by subject,
// condition by condition, subject by subject with each subject's conditions in a random order,
// and all rows in an order of no pattern, which the reading of blocks leaves to the general
// one), in one run: 10 conditions of 10^5, 10^6 and 10^7 / 10 subjects,
// and the long CSV with its 10 conditions in two condition columns (2 x 5 levels) and with a
// group column besides (3 groups), subject by subject and in no order, which the general reading
// takes (`..._factors`: --condition a --condition b; `..._groups`: and --between g),
// values of two decimals. The CSV files are read as `rmanova report data.csv` reads them
// (importDelimitedTextFile: the long layout straight from the bytes, the wide one through the
// grid; importDataFile does no more for a CSV). Reports the cells per second, the file's size
// and the peak resident memory per cell above what the process held before.
#include "data_file/delimited_import.h"
#include "support/memory.h"
#include "support/sample_sheet.h"
#include "worksheet_file/worksheet_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using bench::kConditions;

enum class Form {
    Worksheet,
    Wide,
    LongBySubject,
    LongByCondition,
    LongRandomWithin,
    LongShuffled,
    FactorsBySubject,
    GroupsBySubject,
    GroupsShuffled,
};

bool hasFactors(Form form) { return form >= Form::FactorsBySubject; }
bool hasGroups(Form form) { return form >= Form::GroupsBySubject; }

// A scratch folder for the files, removed at exit.
const fs::path &benchFolder() {
    static const struct Folder {
        fs::path path =
            fs::temp_directory_path() / ("rmanova-data-bench-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    return folder.path;
}

// The file of `form` holding bench::sampleSheet(subjects), written once.
fs::path fileFor(Form form, std::int32_t subjects) {
    static const char *const kNames[] = {"worksheet.txt", "wide.csv",     "long-s.csv",
                                         "long-c.csv",    "long-w.csv",   "long-r.csv",
                                         "factors-s.csv", "groups-s.csv", "groups-r.csv"};
    const fs::path path =
        benchFolder() / (std::to_string(subjects) + "-" + kNames[static_cast<int>(form)]);
    if (fs::exists(path)) {
        return path;
    }
    const Worksheet &sheet = bench::sampleSheet(subjects);
    for (std::int32_t c = 1; c <= kConditions; ++c) { // the sample has no labels of its own
        const_cast<Worksheet &>(sheet).setCell(c, 1, "c" + std::to_string(c));
    }
    if (form == Form::Worksheet) {
        saveWorksheet(sheet, path.string());
        return path;
    }
    std::string text;
    const auto value = [&](std::int32_t c, std::int32_t s) { return sheet.Cells(c, s + 1); };
    if (form == Form::Wide) {
        for (std::int32_t c = 1; c <= kConditions; ++c) {
            text += (c > 1 ? "," : "") + std::string(sheet.Cells(c, 1));
        }
        text += "\r\n";
        for (std::int32_t s = 1; s <= subjects; ++s) {
            for (std::int32_t c = 1; c <= kConditions; ++c) {
                text += (c > 1 ? "," : "");
                text += value(c, s);
            }
            text += "\r\n";
        }
    } else {
        // Subject by subject (each subject's conditions in a random order for LongRandomWithin),
        // or condition by condition; LongShuffled puts all the rows in an order of no pattern.
        // With factors, condition c is the levels a<1 + (c - 1) / 5> and b<1 + (c - 1) % 5>
        // of two columns; the subjects are in 3 groups.
        const bool byCondition = form == Form::LongByCondition;
        const auto keys = [&](std::int32_t s, std::int32_t c) {
            std::string subject = "s" + std::to_string(s);
            if (!hasFactors(form)) {
                return subject + "," + std::string(sheet.Cells(c, 1));
            }
            std::string levels = subject + ",a" + std::to_string(1 + (c - 1) / 5) + ",b" +
                                 std::to_string(1 + (c - 1) % 5);
            return hasGroups(form) ? levels + ",g" + std::to_string(s % 3) : levels;
        };
        const std::int32_t outer = byCondition ? kConditions : subjects;
        const std::int32_t inner = byCondition ? subjects : kConditions;
        std::vector<std::string> rows;
        rows.reserve(static_cast<std::size_t>(subjects) * kConditions);
        std::mt19937_64 random(20261218);
        for (std::int32_t o = 1; o <= outer; ++o) {
            for (std::int32_t i = 1; i <= inner; ++i) {
                const std::int32_t s = byCondition ? i : o;
                const std::int32_t c = byCondition ? o : i;
                rows.push_back(keys(s, c) + "," + std::string(value(c, s)) + "\r\n");
            }
            if (form == Form::LongRandomWithin) {
                std::shuffle(rows.end() - inner, rows.end(), random);
            }
        }
        if (form == Form::LongShuffled || form == Form::GroupsShuffled) {
            std::shuffle(rows.begin(), rows.end(), random);
        }
        text = !hasFactors(form) ? "subject,condition,value\r\n"
               : hasGroups(form) ? "subject,a,b,g,value\r\n"
                                 : "subject,a,b,value\r\n";
        for (const std::string &row : rows) {
            text += row;
        }
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_Read(benchmark::State &state, Form form) {
    const auto subjects = static_cast<std::int32_t>(state.range(0));
    const fs::path path = fileFor(form, subjects);
    DataFileOptions options;
    options.layout = form == Form::Wide ? DataLayout::Wide : DataLayout::Long;
    if (hasFactors(form)) {
        options.condition = {ColumnChoice::By::Name, "a", 0};
        options.moreConditions = {{ColumnChoice::By::Name, "b", 0}};
        options.value = {ColumnChoice::By::Name, "value", 0};
    }
    if (hasGroups(form)) {
        options.between = {{ColumnChoice::By::Name, "g", 0}};
    }
    std::int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Worksheet>();
        sheet->Initialise();
        bench::resetPeak();
        const std::int64_t before = bench::statusBytes("VmRSS");
        state.ResumeTiming();

        if (form == Form::Worksheet) {
            loadWorksheet(*sheet, path.string());
        } else {
            *sheet = importDelimitedTextFile(path.string(), options).worksheet;
        }

        state.PauseTiming();
        peak = bench::statusBytes("VmHWM") - before;
        if (sheet->ColCount() != kConditions + 1 || sheet->RowCount() != subjects + 2) {
            state.SkipWithError("the worksheet has the wrong size");
        }
        sheet.reset();
        state.ResumeTiming();
    }
    const double cells = static_cast<double>(subjects) * kConditions;
    state.counters["cells/s"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["peak_B/cell"] = static_cast<double>(peak) / cells;
}

#define RMANOVA_READ(name, form)                                                                   \
    BENCHMARK_CAPTURE(BM_Read, name, form)                                                         \
        ->Arg(10'000)                                                                              \
        ->Arg(100'000)                                                                             \
        ->Arg(1'000'000)                                                                           \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()
RMANOVA_READ(worksheet_file, Form::Worksheet);
RMANOVA_READ(wide_csv, Form::Wide);
RMANOVA_READ(long_csv_by_subject, Form::LongBySubject);
RMANOVA_READ(long_csv_by_condition, Form::LongByCondition);
RMANOVA_READ(long_csv_random_within, Form::LongRandomWithin);
RMANOVA_READ(long_csv_shuffled, Form::LongShuffled);
RMANOVA_READ(long_csv_by_subject_factors, Form::FactorsBySubject);
RMANOVA_READ(long_csv_by_subject_groups, Form::GroupsBySubject);
RMANOVA_READ(long_csv_shuffled_groups, Form::GroupsShuffled);

} // namespace
} // namespace rmanova

BENCHMARK_MAIN();
