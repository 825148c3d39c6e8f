// The format a data file's name implies.
#include "data_file/data_file.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

// The last ending decides and the folder part is left out. Without a known ending the answer is
// Worksheet, not an error: "data.csv.bak" ends in ".bak", and "old.xls" or "data.csv2" come close
// to a known ending without being one.
TEST(DataFileFormat, IsToldByTheNamesEndingInAnyCase) {
    struct Case {
        const char *path;
        DataFileFormat format;
    };
    const Case cases[] = {
        {"data.csv", DataFileFormat::Csv},
        {"/home/a/DATA.CSV", DataFileFormat::Csv},
        {"results/s1.Tsv", DataFileFormat::Tsv},
        {"s1.tab", DataFileFormat::Tsv},
        {"book.xlsx", DataFileFormat::Xlsx},
        {"Book1.XLSX", DataFileFormat::Xlsx},
        {"table.ods", DataFileFormat::Ods},
        {"worksheet.txt", DataFileFormat::Worksheet},
        {"worksheet", DataFileFormat::Worksheet},
        {"exports.csv/worksheet", DataFileFormat::Worksheet}, // a folder's name is no file's
        {"data.csv.bak", DataFileFormat::Worksheet},
        {"old.xls", DataFileFormat::Worksheet},
        {"data.csv2", DataFileFormat::Worksheet},
    };
    for (const Case &c : cases) {
        // Several cases expect the same format, so the trace names the path that failed.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dataFileFormatOf(c.path), c.format);
    }
}

} // namespace
} // namespace rmanova
