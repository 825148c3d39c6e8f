// Running out of memory while the report is computed and written: each allocation in turn
// fails, and the calculate command must give up with std::bad_alloc or write the same report as
// without the failure; a cell that is not a number is still reported as that cell.
#include "analysis/calculate.h"

#include "support/allocation_failure.h"
#include "support/scratch_folder.h"
#include "worksheet/sheet_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace rmanova {
namespace {

using test_support::forEachAllocationFailure;
using test_support::ScratchFolder;

TEST(CalculateAllocationFailure, GivesUpWithBadAllocOrWritesTheSameReport) {
    ScratchFolder folder;
    const std::string path = folder.file("report.txt");
    CalculateServices services;
    services.askOutputFile = [&](std::string_view) -> std::optional<std::string> { return path; };
    services.focusExitButton = [] {};
    for (const Worksheet &sheet :
         {test_support::makeSheet({"A", "B", "C"},
                                  {{"1", "2", "4"}, {"3", "5", "5"}, {"2", "2", "9"}}),
          test_support::makeSheet({"A", "B"}, {{"1", "2"}, {"3", "x"}})}) {
        const auto calculateReport = [&]() -> std::string {
            const CalculateOutcome outcome = calculate(sheet, '.', services);
            const test_support::AllocationsPaused paused;
            if (outcome.failure) {
                return conversionMessage(*outcome.failure);
            }
            return ScratchFolder::contents(path);
        };
        forEachAllocationFailure(calculateReport, calculateReport());
    }
}

} // namespace
} // namespace rmanova
