// The readings of CSV and TSV text while an import's progress listens: the same worksheet as
// without it, shares that move inside each reading (not only between its steps), and a stop
// anywhere (while the text is parsed, the values placed, the worksheet filled; on whichever of
// the threads) that ends the reading with Cancelled at once, telling nothing after.
#include "data_file/delimited_import.h"

#include "support/progress_recorder.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::body;
using test_support::ProgressRecorder;
using test_support::ScratchFolder;

constexpr int kSubjects = 30'000; // 4 conditions: a long text of 2 MB, read by two threads
constexpr int kConditions = 4;

std::string value(int s, int c) { return std::to_string((s * 37 + c * 11) % 1000) + ".5"; }

std::string wideText(char delimiter) {
    std::string text = "id";
    for (int c = 1; c <= kConditions; ++c) {
        text += delimiter + ("c" + std::to_string(c));
    }
    text += "\r\n";
    for (int s = 1; s <= kSubjects; ++s) {
        text += "s" + std::to_string(s);
        for (int c = 1; c <= kConditions; ++c) {
            text += delimiter + value(s, c);
        }
        text += "\r\n";
    }
    return text;
}

enum class Order { BySubject, ByCondition, None };

std::string longText(Order order) {
    const bool byCondition = order == Order::ByCondition;
    std::vector<std::string> rows;
    for (int outer = 1; outer <= (byCondition ? kConditions : kSubjects); ++outer) {
        for (int inner = 1; inner <= (byCondition ? kSubjects : kConditions); ++inner) {
            const int s = byCondition ? inner : outer;
            const int c = byCondition ? outer : inner;
            rows.push_back("s" + std::to_string(s) + ",c" + std::to_string(c) + "," + value(s, c) +
                           "\r\n");
        }
    }
    if (order == Order::None) {
        std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    }
    std::string text = "subject,condition,value\r\n";
    for (const std::string &row : rows) {
        text += row;
    }
    return text;
}

DataFileOptions options(DataFileFormat format, DataLayout layout) {
    DataFileOptions o;
    o.format = format;
    o.layout = layout;
    return o;
}

// The reading as an import runs it: its shares from 0 to 1.
Worksheet readTold(const std::string &path, const DataFileOptions &options, const Progress &told) {
    SharedProgress progress(told);
    progress.reach(0);
    Worksheet sheet = importDelimitedTextFile(path, options, &progress).worksheet;
    progress.reach(1);
    return sheet;
}

TEST(ReadingProgress, MovesInsideEveryReadingOfTextAndStopsWhereverItIsAsked) {
    ScratchFolder folder;
    DataFileOptions factors = options(DataFileFormat::Csv, DataLayout::Long);
    factors.condition = {ColumnChoice::By::Position, "", 2};
    factors.moreConditions = {{ColumnChoice::By::Position, "", 4}};
    factors.value = {ColumnChoice::By::Position, "", 3};
    std::string twoColumns = "subject,a,value,b\r\n";
    for (int s = 1; s <= kSubjects; ++s) {
        for (int c = 1; c <= kConditions; ++c) {
            twoColumns += "s" + std::to_string(s) + ",a" + std::to_string(c % 2) + "," +
                          value(s, c) + ",b" + std::to_string(c / 2) + "\r\n";
        }
    }
    struct Case {
        const char *name;
        std::string path;
        DataFileOptions options;
    };
    const Case cases[] = {
        {"CSV, wide", folder.write("wide.csv", wideText(',')),
         options(DataFileFormat::Csv, DataLayout::Wide)},
        {"TSV, wide", folder.write("wide.tsv", wideText('\t')),
         options(DataFileFormat::Tsv, DataLayout::Wide)},
        {"long by subject (blocks)", folder.write("by-subject.csv", longText(Order::BySubject)),
         options(DataFileFormat::Csv, DataLayout::Long)},
        {"long by condition (blocks)",
         folder.write("by-condition.csv", longText(Order::ByCondition)),
         options(DataFileFormat::Csv, DataLayout::Long)},
        {"long in no order (partitions)", folder.write("shuffled.csv", longText(Order::None)),
         options(DataFileFormat::Csv, DataLayout::Long)},
        {"long with two condition columns", folder.write("factors.csv", twoColumns), factors},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgressRecorder heard;
        const Worksheet sheet = readTold(c.path, c.options, heard.progress());
        EXPECT_EQ(body(sheet), body(importDelimitedTextFile(c.path, c.options).worksheet));
        heard.expectGrowingToOne(100);
        // In the parsing, in the placing, in the filling.
        for (const double stopAt : {0.25, 0.6, 0.97}) {
            SCOPED_TRACE(stopAt);
            ProgressRecorder stopping{stopAt, {}};
            EXPECT_THROW(readTold(c.path, c.options, stopping.progress()), Cancelled);
            stopping.expectStoppedAtOnce();
        }
    }
}

} // namespace
} // namespace rmanova
