#include "data_file/import_progress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace rmanova {

double importShare(ImportStep step, bool spreadsheet) {
    constexpr std::array<double, 4> kText = {0.05, 0.5, 0.7, 1};
    constexpr std::array<double, 4> kSpreadsheet = {0, 0.9, 0.94, 1};
    return (spreadsheet ? kSpreadsheet : kText)[static_cast<std::size_t>(step)];
}

void beginImportStep(SharedProgress *progress, ImportStep step, bool spreadsheet, double units) {
    // XML is read at some 20 MB a second: a hand-on at most every MiB of it keeps a cancel
    // within about 50 ms however large the sheet.
    constexpr std::int64_t kXmlBytesPerHandOn = std::int64_t{1} << 20;
    if (progress != nullptr) {
        progress->beginStep(importShare(step, spreadsheet), units,
                            spreadsheet && step == ImportStep::Parsed
                                ? kXmlBytesPerHandOn
                                : std::numeric_limits<std::int64_t>::max());
    }
}

void beginImportStep(const CellGrid &grid, ImportStep step, double units) {
    beginImportStep(grid.progress(), step, !grid.countsFields(), units);
}

} // namespace rmanova
