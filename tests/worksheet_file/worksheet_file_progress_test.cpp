// Loading and saving while telling a progress: the same worksheet and the same bytes as without
// it, a share that only grows and ends at 1, and a stop at any point that leaves nothing behind.
#include "worksheet_file/worksheet_file.h"

#include "platform/read_whole_file.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmanova {
namespace {

using test_support::ScratchFolder;

// 2 conditions x 1,100,000 subjects, every thousandth value longer than a cell holds: more than
// one piece of the file read (kProgressReadBytes), both filling threads, many reports.
const std::string &largeFile() {
    static const std::string file = [] {
        constexpr int kSubjects = 1'100'000;
        std::string bytes = "1\r\n" + std::to_string(kSubjects) + "\r\nA\r\n";
        for (int c = 0; c < 2; ++c) {
            if (c == 1) {
                bytes += "a label longer than fifteen bytes\r\n";
            }
            for (int i = 0; i < kSubjects; ++i) {
                bytes += (i % 1000 == 7 ? "a value longer than fifteen bytes " : "") +
                         std::to_string(i * 3 + c) + ".25\r\n";
            }
        }
        return bytes;
    }();
    return file;
}

// Every share told, in order; stops (answers false) from the first share of at least `stopAt`.
struct Recorder {
    double stopAt = 2; // never
    std::vector<double> shares;

    Progress progress() {
        return [this](double done) {
            shares.push_back(done);
            return done < stopAt;
        };
    }
    void expectGrowingToOne() const {
        ASSERT_GE(shares.size(), 3u);
        EXPECT_LE(shares.size(), 1000u);
        for (std::size_t i = 1; i < shares.size(); ++i) {
            ASSERT_LE(shares[i - 1], shares[i]) << "share " << i;
        }
        EXPECT_GE(shares.front(), 0.0);
        EXPECT_EQ(shares.back(), 1.0);
    }
    // Nothing was told after the first false answer.
    void expectStoppedAtOnce() const {
        ASSERT_FALSE(shares.empty());
        for (std::size_t i = 0; i + 1 < shares.size(); ++i) {
            ASSERT_LT(shares[i], stopAt) << "share " << i;
        }
        EXPECT_GE(shares.back(), stopAt);
    }
};

void expectSameWorksheet(const Worksheet &actual, const Worksheet &expected) {
    ASSERT_EQ(actual.ColCount(), expected.ColCount());
    ASSERT_EQ(actual.RowCount(), expected.RowCount());
    for (std::int32_t r = 0; r < expected.RowCount(); ++r) {
        for (std::int32_t c = 0; c < expected.ColCount(); ++c) {
            ASSERT_EQ(actual.Cells(c, r), expected.Cells(c, r)) << "cell (" << c << "," << r << ")";
        }
    }
    EXPECT_EQ(actual.Selection(), expected.Selection());
}

TEST(WorksheetFileProgress, ALoadToldItsProgressGivesTheSameWorksheet) {
    ScratchFolder folder;
    const std::string path = folder.write("large.txt", largeFile());
    ASSERT_GT(largeFile().size(), kProgressReadBytes);
    Worksheet expected = test_support::makeSheet({"x"}, {{"1"}});
    expected.setSelection(1, 2);
    Worksheet sheet = expected;
    loadWorksheet(expected, path);

    Recorder recorder;
    takeLoadedWorksheet(sheet, readWorksheetForLoading(path, recorder.progress()));
    expectSameWorksheet(sheet, expected);
    recorder.expectGrowingToOne();
}

TEST(WorksheetFileProgress, ALoadStopsWithCancelledWhereverItIsAsked) {
    ScratchFolder folder;
    const std::string path = folder.write("large.txt", largeFile());
    // At the first report (reading the file), filling the cells, writing the captions.
    for (const double stopAt : {0.0, 0.5, 0.97}) {
        SCOPED_TRACE(stopAt);
        Recorder recorder{stopAt, {}};
        EXPECT_THROW(readWorksheetForLoading(path, recorder.progress()), Cancelled);
        recorder.expectStoppedAtOnce();
    }
}

TEST(WorksheetFileProgress, ASaveToldItsProgressWritesTheSameBytes) {
    ScratchFolder folder;
    Worksheet sheet;
    sheet.Initialise();
    loadWorksheetFromBytes(sheet, largeFile(), "large.txt");
    Recorder recorder;
    saveWorksheet(sheet, folder.file("saved.txt"), recorder.progress());
    EXPECT_EQ(ScratchFolder::contents(folder.file("saved.txt")), largeFile());
    recorder.expectGrowingToOne();
}

TEST(WorksheetFileProgress, AStoppedSaveLeavesThePreviousFileAndNoOther) {
    ScratchFolder folder;
    const std::string path = folder.write("saved.txt", "0\r\n1\r\nold\r\n1\r\n");
    Worksheet sheet;
    sheet.Initialise();
    loadWorksheetFromBytes(sheet, largeFile(), "large.txt");
    for (const double stopAt : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(stopAt);
        Recorder recorder{stopAt, {}};
        EXPECT_THROW(saveWorksheet(sheet, path, recorder.progress()), Cancelled);
        recorder.expectStoppedAtOnce();
        EXPECT_EQ(ScratchFolder::contents(path), "0\r\n1\r\nold\r\n1\r\n");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"saved.txt"});
    }
}

} // namespace
} // namespace rmanova
