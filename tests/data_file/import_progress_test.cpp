// Whole files imported while a progress listens, through the entry point and every format: the
// same worksheet as without it, shares that grow from 0 to 1 and move inside the reading of a
// sheet's XML, and a stop anywhere that ends the import with Cancelled at once, telling nothing
// after (the text readings are tried the same way in reading_progress_test.cpp).
#include "data_file/import.h"

#include "support/progress_recorder.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace rmanova {
namespace {

using test_support::body;
using test_support::ProgressRecorder;
using test_support::ScratchFolder;

std::string fixture(const std::string &name) {
    return std::string(RMANOVA_DATA_FIXTURES) + "/" + name;
}

DataFileOptions options(DataFileFormat format, DataLayout layout) {
    DataFileOptions o;
    o.format = format;
    o.layout = layout;
    return o;
}

TEST(ImportProgress, MovesInsideEveryFormatAndStopsWhereverItIsAsked) {
    ScratchFolder folder;
    std::string wide = "a,b,c\r\n";
    for (int s = 0; s < 20'000; ++s) {
        wide += std::to_string(s % 10) + "," + std::to_string(s % 7) + ",1.5\r\n";
    }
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
        {"CSV, wide", folder.write("wide.csv", wide),
         options(DataFileFormat::Csv, DataLayout::Wide), 100},
        {"xlsx, wide", fixture("spreadsheet_chick_weight.xlsx"),
         options(DataFileFormat::Xlsx, DataLayout::Wide), 30},
        {"ods, wide", fixture("spreadsheet_chick_weight.ods"),
         options(DataFileFormat::Ods, DataLayout::Wide), 30},
        {"xlsx, long with two condition columns", fixture("obk_long.xlsx"), obkLong, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgressRecorder heard;
        const Worksheet sheet = importDataFile(c.path, c.options, heard.progress());
        EXPECT_EQ(body(sheet), body(importDataFile(c.path, c.options)));
        heard.expectGrowingToOne(c.moves);
        // A sheet: in its XML twice, then in the filling.
        for (const double stopAt : {0.25, 0.6, 0.97}) {
            SCOPED_TRACE(stopAt);
            ProgressRecorder stopping{stopAt, {}};
            EXPECT_THROW(importDataFile(c.path, c.options, stopping.progress()), Cancelled);
            stopping.expectStoppedAtOnce();
        }
    }
}

TEST(ImportProgress, AWorksheetFileTellsTheProgressOfItsLoad) {
    // 2 x 10^6 cells: the load's share after each piece of cells filled.
    ScratchFolder folder;
    std::string worksheet = "1\r\n1000000\r\n";
    for (int c = 0; c < 2; ++c) {
        worksheet += "L" + std::to_string(c) + "\r\n";
        for (int s = 0; s < 1'000'000; ++s) {
            worksheet += std::to_string((s * 7 + c) % 100) + "\r\n";
        }
    }
    const std::string path = folder.write("sheet.txt", worksheet);
    ProgressRecorder heard;
    const Worksheet sheet = importDataFile(
        path, options(DataFileFormat::Worksheet, DataLayout::Wide), heard.progress());
    EXPECT_EQ(sheet.RowCount(), 1'000'002);
    heard.expectGrowingToOne(5);
}

} // namespace
} // namespace rmanova
