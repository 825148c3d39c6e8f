// How soon a long job stops once it is cancelled, at 10^7 cells (10 conditions of 10^6
// subjects, values of two decimals): a CSV in wide layout, in long layout subject by subject
// (the reading of blocks) and with its rows in no order (the general reading), an .xlsx sheet,
// a worksheet file, and the analysis with the mixed model on 10^6 x 10 numbers with 10 % of
// them blank. Each job runs on a thread of its own with a Progress (or, for the analysis, a
// cancel check) that answers as the window's does; after a moment (kCancelShare of the time the
// job takes uncancelled, measured once first) it is cancelled, and the time from then until the
// job has stopped (thrown Cancelled, or returned) is the iteration's time.
//
// Counters: job_ms, the job's time uncancelled; longest_ms, the longest delay of the iterations;
// stopped, 1 when the job ended with Cancelled (0: it ran to its end first).
#include "data_file/import.h"
#include "platform/progress.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/summary/summary.h"
#include "support/sample_sheet.h"
#include "worksheet_file/worksheet_file.h"

#include <QString>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace rmanova {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::kConditions;

constexpr std::int32_t kSubjects = 1'000'000;
constexpr double kCancelShare = 0.4;

enum class Job { WideCsv, LongCsvBySubject, LongCsvShuffled, Xlsx, WorksheetFile, MixedModel };

const fs::path &benchFolder() {
    static const struct Folder {
        fs::path path =
            fs::temp_directory_path() / ("rmanova-cancel-bench-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder() { fs::remove_all(path); }
    } folder;
    return folder.path;
}

std::string_view valueOf(std::int32_t c, std::int32_t s) {
    return bench::sampleSheet(kSubjects).Cells(c, s + 1);
}

std::string wideCsv() {
    std::string text = "c1,c2,c3,c4,c5,c6,c7,c8,c9,c10\r\n";
    for (std::int32_t s = 1; s <= kSubjects; ++s) {
        for (std::int32_t c = 1; c <= kConditions; ++c) {
            text += c > 1 ? "," : "";
            text += valueOf(c, s);
        }
        text += "\r\n";
    }
    return text;
}

std::string longCsv(bool shuffled) {
    std::vector<std::string> rows;
    rows.reserve(std::size_t{kSubjects} * kConditions);
    for (std::int32_t s = 1; s <= kSubjects; ++s) {
        for (std::int32_t c = 1; c <= kConditions; ++c) {
            rows.push_back("s" + std::to_string(s) + ",c" + std::to_string(c) + "," +
                           std::string(valueOf(c, s)) + "\r\n");
        }
    }
    if (shuffled) {
        std::shuffle(rows.begin(), rows.end(), std::mt19937_64(20261218));
    }
    std::string text = "subject,condition,value\r\n";
    for (const std::string &row : rows) {
        text += row;
    }
    return text;
}

void put(QuaZipFile &file, std::string_view text) { file.write(text.data(), qint64(text.size())); }

// A workbook of one sheet: labels as inline strings, values as number cells.
void writeXlsx(const fs::path &path) {
    QuaZip zip(QString::fromStdString(path.string()));
    if (!zip.open(QuaZip::mdCreate)) {
        throw std::runtime_error("cannot create " + path.string());
    }
    const auto part = [&](const char *name, const std::function<void(QuaZipFile &)> &write) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0,
                       Z_DEFLATED, Z_BEST_SPEED)) {
            throw std::runtime_error(std::string("cannot write ") + name);
        }
        write(file);
        file.close();
    };
    const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string office =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    part("_rels/.rels", [&](QuaZipFile &f) {
        put(f, "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" + office +
                   "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    });
    part("xl/_rels/workbook.xml.rels", [&](QuaZipFile &f) {
        put(f, "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" + office +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    });
    part("xl/workbook.xml", [&](QuaZipFile &f) {
        put(f, "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + office +
                   "\"><sheets><sheet name=\"data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                   "</workbook>");
    });
    part("xl/worksheets/sheet1.xml", [&](QuaZipFile &f) {
        std::string text = "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">";
        for (int c = 1; c <= kConditions; ++c) {
            text += "<c t=\"inlineStr\"><is><t>c" + std::to_string(c) + "</t></is></c>";
        }
        text += "</row>";
        for (std::int32_t s = 1; s <= kSubjects; ++s) {
            text += "<row r=\"" + std::to_string(s + 1) + "\">";
            for (int c = 1; c <= kConditions; ++c) {
                text += "<c><v>";
                text += valueOf(c, s);
                text += "</v></c>";
            }
            text += "</row>";
            if (text.size() > (1 << 20)) {
                put(f, text);
                text.clear();
            }
        }
        put(f, text + "</sheetData></worksheet>");
    });
    zip.close();
}

// The file of a job, written once.
fs::path fileFor(Job job) {
    static std::map<Job, fs::path> written;
    if (const auto found = written.find(job); found != written.end()) {
        return found->second;
    }
    fs::path path = benchFolder();
    switch (job) {
    case Job::WideCsv:
        path /= "wide.csv";
        std::ofstream(path, std::ios::binary) << wideCsv();
        break;
    case Job::LongCsvBySubject:
    case Job::LongCsvShuffled:
        path /= job == Job::LongCsvShuffled ? "long-r.csv" : "long-s.csv";
        std::ofstream(path, std::ios::binary) << longCsv(job == Job::LongCsvShuffled);
        break;
    case Job::Xlsx:
        path /= "sheet.xlsx";
        writeXlsx(path);
        break;
    case Job::WorksheetFile: {
        path /= "worksheet.txt";
        Worksheet sheet = bench::sampleSheet(kSubjects);
        for (std::int32_t c = 1; c <= kConditions; ++c) {
            sheet.setCell(c, 1, "c" + std::to_string(c));
        }
        saveWorksheet(sheet, path.string());
        break;
    }
    case Job::MixedModel:
        break;
    }
    return written[job] = path;
}

// Values like the sample worksheet's, each blank with probability 0.1.
const DataMatrix &mixedMatrix() {
    static const DataMatrix matrix = [] {
        DataMatrix x;
        x.n = kSubjects;
        x.k = kConditions;
        x.values.resize(std::size_t{kSubjects} * kConditions);
        std::mt19937 random(kSubjects);
        std::uniform_int_distribution<int> hundredths(0, 99999);
        std::bernoulli_distribution gap(0.1);
        for (long double &v : x.values) {
            v = gap(random) ? std::numeric_limits<long double>::quiet_NaN()
                            : hundredths(random) / 100.0L;
        }
        return x;
    }();
    return matrix;
}

// Runs `job` until it ends or `cancel` is set; true when it ended with Cancelled. `ready` is
// called once what the job reads is in memory (the analysis's copy of the numbers).
bool run(Job job, const std::atomic<bool> &cancel, const std::function<void()> &ready) {
    const Progress progress = [&cancel](double) { return !cancel.load(); };
    try {
        if (job == Job::MixedModel) {
            SummaryInput input;
            input.data = mixedMatrix();
            SummaryOptions options;
            options.blanks = BlankCells::Missing;
            options.cancelled = [&cancel] { return cancel.load(); };
            ready();
            benchmark::DoNotOptimize(summarise(std::move(input), options));
            return false;
        }
        const fs::path path = fileFor(job);
        ready();
        if (job == Job::WorksheetFile) {
            benchmark::DoNotOptimize(readWorksheetForLoading(path.string(), progress));
            return false;
        }
        DataFileOptions options;
        options.format = job == Job::Xlsx ? DataFileFormat::Xlsx : DataFileFormat::Csv;
        options.layout = job == Job::LongCsvBySubject || job == Job::LongCsvShuffled
                             ? DataLayout::Long
                             : DataLayout::Wide;
        benchmark::DoNotOptimize(importDataFileWithWarnings(path.string(), options, progress));
    } catch (const Cancelled &) {
        return true;
    }
    return false;
}

// The job's time uncancelled, the shorter of two runs (the first meets cold memory): the mixed
// model's fit alone for the analysis (a moment within it is where its cancel is to land), the
// whole import for the others.
double uncancelledSeconds(Job job) {
    const std::atomic<bool> never = false;
    double shortest = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 2; ++round) {
        Clock::time_point start;
        if (job == Job::MixedModel) {
            const DataMatrix &x = mixedMatrix();
            start = Clock::now();
            benchmark::DoNotOptimize(fitMixedModel(x));
        } else {
            run(job, never, [&] { start = Clock::now(); });
        }
        shortest = std::min(shortest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return shortest;
}

void BM_Cancel(benchmark::State &state, Job job) {
    const double whole = uncancelledSeconds(job);
    const auto moment = std::chrono::duration<double>(whole * kCancelShare);
    double stopped = 0;
    double longest = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel = false;
        std::atomic<bool> started = false;
        bool cancelled = false;
        Clock::time_point end;
        std::thread worker([&] {
            cancelled = run(job, cancel, [&] { started = true; });
            end = Clock::now();
        });
        while (!started) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(moment);
        const Clock::time_point asked = Clock::now();
        cancel = true;
        worker.join();
        const double delay = std::max(0.0, std::chrono::duration<double>(end - asked).count());
        state.SetIterationTime(delay);
        longest = std::max(longest, delay);
        stopped += cancelled ? 1 : 0;
    }
    state.counters["job_ms"] = whole * 1000;
    state.counters["longest_ms"] = longest * 1000;
    state.counters["stopped"] = benchmark::Counter(stopped, benchmark::Counter::kAvgIterations);
}

#define RMANOVA_CANCEL(name, job, iterations)                                                      \
    BENCHMARK_CAPTURE(BM_Cancel, name, job)                                                        \
        ->Iterations(iterations)                                                                   \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)
RMANOVA_CANCEL(wide_csv, Job::WideCsv, 5);
RMANOVA_CANCEL(long_csv_by_subject, Job::LongCsvBySubject, 5);
RMANOVA_CANCEL(long_csv_shuffled, Job::LongCsvShuffled, 5);
RMANOVA_CANCEL(xlsx_sheet, Job::Xlsx, 2);
RMANOVA_CANCEL(worksheet_file, Job::WorksheetFile, 5);
RMANOVA_CANCEL(mixed_model, Job::MixedModel, 5);

} // namespace
} // namespace rmanova

BENCHMARK_MAIN();
