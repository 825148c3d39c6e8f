// Running out of memory while a worksheet is saved or loaded: each allocation in turn fails, and
// the command must give up with std::bad_alloc, leaving the file and the worksheet as they
// were, or do exactly what it does without the failure.
#include "worksheet_file/worksheet_file.h"
#include "worksheet_file/worksheet_reader.h"

#include "support/allocation_failure.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace rmanova {
namespace {

using test_support::forEachAllocationFailure;
using test_support::ScratchFolder;

// Runs saving, loading and number reading through forEachAllocationFailure, handing it an action
// that returns its outcome as one string, the string expected of an undisturbed run and, where a
// file or worksheet could be left half changed, a check of the state left behind. Preparing and
// reading back inside an action happen under AllocationsPaused, so that the failures fall on the
// code under test and not on the scaffolding. Worksheets are flattened to text, tabs after cells
// and line ends after rows, so that one comparison covers a whole sheet.
std::string contentOf(const Worksheet &sheet) {
    std::string all;
    for (const auto &row : test_support::body(sheet)) {
        for (const std::string &cell : row) {
            all += cell + '\t';
        }
        all += '\n';
    }
    return all;
}

// Built on the first call and shared. Both tests using it make that call before any failure is set
// up, one of them as an argument of forEachAllocationFailure, so the building itself is not
// disturbed.
const Worksheet &sampleSheet() {
    static const Worksheet sheet =
        test_support::makeSheet({"before", "after"}, {{"1.5", "2"}, {"3", ""}, {"-4e2", "5"}});
    return sheet;
}

TEST(WorksheetFileAllocationFailure, SavingGivesUpLeavingThePreviousFile) {
    ScratchFolder folder;
    const std::string path = folder.file("sheet.txt");
    forEachAllocationFailure(
        [&] {
            {
                // The action runs many times, and a run that succeeds replaces the file, so each
                // run first puts the old content back. The inner block ends the pause before
                // saveWorksheet.
                const test_support::AllocationsPaused paused;
                folder.write("sheet.txt", "previous");
            }
            saveWorksheet(sampleSheet(), path);
            // Lasts to the end of the action, so reading the file back cannot fail.
            const test_support::AllocationsPaused paused;
            return ScratchFolder::contents(path);
        },
        formatWorksheet(sampleSheet(), path),
        [&] {
            EXPECT_EQ(ScratchFolder::contents(path), "previous");
            // A temporary file left by an abandoned save would show up here.
            EXPECT_EQ(folder.names(), std::vector<std::string>{"sheet.txt"});
        });
}

TEST(WorksheetFileAllocationFailure, ACellThatCannotBeSavedIsRefusedWithTheSameMessage) {
    ScratchFolder folder;
    const std::string path = folder.file("sheet.txt");
    for (const auto &[labels, data] :
         {std::pair<std::vector<std::string>, std::vector<std::vector<std::string>>>{{"a\nb"},
                                                                                     {{"1"}}},
          {{"a"}, {{"1"}, {"2\x1A"}}}}) {
        const Worksheet sheet = test_support::makeSheet(labels, data);
        // Only WorksheetFileError becomes a result; std::bad_alloc passes through to
        // forEachAllocationFailure.
        const auto save = [&]() -> std::string {
            try {
                saveWorksheet(sheet, path);
            } catch (const WorksheetFileError &e) {
                return e.what();
            }
            return "saved";
        };
        // The argument save() runs first, undisturbed, and gives the message to expect.
        forEachAllocationFailure(save, save());
    }
}

TEST(WorksheetFileAllocationFailure, LoadingGivesUpLeavingTheWorksheet) {
    ScratchFolder folder;
    const std::string path = folder.file("sheet.txt");
    saveWorksheet(sampleSheet(), path);
    const Worksheet previous = test_support::makeSheet({"x"}, {{"9"}});
    Worksheet sheet = previous;
    forEachAllocationFailure(
        [&] {
            {
                const test_support::AllocationsPaused paused;
                // An earlier run may have loaded the file into the sheet.
                sheet = previous;
            }
            loadWorksheet(sheet, path);
            const test_support::AllocationsPaused paused;
            return contentOf(sheet);
        },
        contentOf(sampleSheet()), [&] { EXPECT_EQ(contentOf(sheet), contentOf(previous)); });
}

TEST(WorksheetFileAllocationFailure, ReadingTheNumbersGivesUpWithBadAllocOrReadsTheSame) {
    // A blank left out, and a file with a text in it: the numbers, or the failing cell.
    for (const char *file : {"1\r\n3\r\nbefore\r\n1.5\r\n3\r\n-4e2\r\nafter\r\n2\r\n\r\n5\r\n",
                             "1\r\n2\r\nbefore\r\n1.5\r\nx\r\nafter\r\n2\r\n5\r\n"}) {
        SCOPED_TRACE(file);
        const auto read = [&] {
            // In the first file the second subject's "after" is blank, so that subject is left
            // out; in the second, the "x" under "before" is reported in reading.failure, not
            // thrown.
            const WorksheetNumbers numbers =
                readWorksheetNumbers(file, "sheet.txt", {'.', BlankCells::LeaveOutSubject});
            const test_support::AllocationsPaused paused;
            std::string all;
            for (const std::string &label : numbers.labels) {
                all += label + '\t';
            }
            for (const long double v : numbers.reading.matrix.values) {
                all += std::to_string(static_cast<double>(v)) + '\t';
            }
            if (numbers.reading.failure) {
                all += numbers.reading.failure->text;
            }
            return all + std::to_string(numbers.reading.leftOut);
        };
        forEachAllocationFailure(read, read());
    }
}

} // namespace
} // namespace rmanova
