// Importing while a progress listens, through every reading: the same worksheet as without it,
// shares that grow from 0 to 1 and move inside each reading (not only between its steps), and
// a stop anywhere (while the text is parsed, the values placed, the worksheet filled; on
// whichever thread) that ends the import with Cancelled at once, telling nothing after.
#include "data_file/import.h"

#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::body;
using test_support::ScratchFolder;

constexpr int kSubjects = 30'000; // 4 conditions: a long text of 2 MB, read in two parts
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
    std::vector<std::string> rows;
    for (int outer = 1; outer <= (order == Order::ByCondition ? kConditions : kSubjects); ++outer) {
        for (int inner = 1; inner <= (order == Order::ByCondition ? kSubjects : kConditions);
             ++inner) {
            const int s = order == Order::ByCondition ? inner : outer;
            const int c = order == Order::ByCondition ? outer : inner;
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

std::string fixture(const std::string &name) {
    return std::string(RMANOVA_DATA_FIXTURES) + "/" + name;
}

DataFileOptions options(DataFileFormat format, DataLayout layout) {
    DataFileOptions o;
    o.format = format;
    o.layout = layout;
    return o;
}

// Every share told, in order; answers false from the first share of at least `stopAt` on.
struct Recorder {
    double stopAt = 2; // never
    std::vector<double> shares;

    Progress progress() {
        return [this](double done) {
            shares.push_back(done);
            return done < stopAt;
        };
    }
};

TEST(ImportProgress, MovesInsideEveryReadingAndStopsWhereverItIsAsked) {
    ScratchFolder folder;
    DataFileOptions obkLong = options(DataFileFormat::Xlsx, DataLayout::Long);
    obkLong.subject = {ColumnChoice::By::Name, "id", 0};
    obkLong.condition = {ColumnChoice::By::Name, "phase", 0};
    obkLong.moreConditions = {{ColumnChoice::By::Name, "hour", 0}};
    obkLong.value = {ColumnChoice::By::Name, "value", 0};
    struct Case {
        const char *name;
        std::string path;
        DataFileOptions options;
        std::size_t moves; // distinct shares strictly between 0 and 1, at least
    };
    const Case cases[] = {
        {"CSV, wide", folder.write("wide.csv", wideText(',')),
         options(DataFileFormat::Csv, DataLayout::Wide), 100},
        {"TSV, wide", folder.write("wide.tsv", wideText('\t')),
         options(DataFileFormat::Tsv, DataLayout::Wide), 100},
        {"CSV, long by subject (blocks)",
         folder.write("by-subject.csv", longText(Order::BySubject)),
         options(DataFileFormat::Csv, DataLayout::Long), 100},
        {"CSV, long by condition (blocks)",
         folder.write("by-condition.csv", longText(Order::ByCondition)),
         options(DataFileFormat::Csv, DataLayout::Long), 100},
        {"CSV, long in no order (partitions)", folder.write("shuffled.csv", longText(Order::None)),
         options(DataFileFormat::Csv, DataLayout::Long), 100},
        {"xlsx, wide", fixture("spreadsheet_chick_weight.xlsx"),
         options(DataFileFormat::Xlsx, DataLayout::Wide), 30},
        {"ods, wide", fixture("spreadsheet_chick_weight.ods"),
         options(DataFileFormat::Ods, DataLayout::Wide), 30},
        {"xlsx, long with two condition columns", fixture("obk_long.xlsx"), obkLong, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder heard;
        const Worksheet sheet = importDataFile(c.path, c.options, heard.progress());
        EXPECT_EQ(body(sheet), body(importDataFile(c.path, c.options)));
        ASSERT_FALSE(heard.shares.empty());
        EXPECT_EQ(heard.shares.front(), 0.0);
        EXPECT_EQ(heard.shares.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(heard.shares.begin(), heard.shares.end()));
        EXPECT_LE(heard.shares.size(), 1000u);
        const std::set<double> moves(
            std::upper_bound(heard.shares.begin(), heard.shares.end(), 0.0),
            std::lower_bound(heard.shares.begin(), heard.shares.end(), 1.0));
        EXPECT_GE(moves.size(), c.moves);

        // In the parsing, in the placing (or a spreadsheet's XML), in the filling.
        for (const double stopAt : {0.25, 0.6, 0.97}) {
            SCOPED_TRACE(stopAt);
            Recorder stopping{stopAt};
            EXPECT_THROW(importDataFile(c.path, c.options, stopping.progress()), Cancelled);
            ASSERT_FALSE(stopping.shares.empty());
            EXPECT_GE(stopping.shares.back(), stopAt);
            EXPECT_LT(stopping.shares.back(), stopAt + 0.05); // at once, not at a later step
            EXPECT_EQ(std::count_if(stopping.shares.begin(), stopping.shares.end(),
                                    [&](double s) { return s >= stopAt; }),
                      1); // nothing told after the false answer
        }
    }
}

} // namespace
} // namespace rmanova
