#include "analysis/calculate.h"

#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "analysis/report.h"
#include "platform/file_error.h"
#include "text/text_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace rmanova {
namespace {

constexpr std::string_view kDialogTitle = "計算結果の出力用ファイル"; // UTF-8: for the window

// Writes the report of `x` to `path`. On a failure the writer's destructor hands what was
// written to the file and closes it.
void writeReport(const std::string &path, const DataMatrix &x, const Progress &progress) {
    TextFileWriter file(path);
    writeDataBlock(file, x, progress);
    VarianceTable table;
    computeMeans(x, table);
    writeMeans(file, table);
    computeSquares(x, table);
    writeVarianceTable(file, table);
    file.close();
}

// Removes the report begun at `path`: the file itself, which is the file a symbolic link at
// `path` points to (the writer wrote through the link), not the link.
void removeReport(const std::string &path) {
    char resolved[PATH_MAX];
    const char *file = ::realpath(path.c_str(), resolved) != nullptr ? resolved : path.c_str();
    if (::unlink(file) != 0 && errno != ENOENT) {
        throwFileError(path, file_words::kCannotDelete, errno);
    }
}

} // namespace

CalculateOutcome calculate(const Worksheet &sheet, char decimalSeparator,
                           const CalculateServices &services) {
    MatrixReadOptions options{decimalSeparator};
    options.progress = services.progress;
    MatrixReading reading;
    try {
        reading = readDataMatrix(sheet, options);
    } catch (const Cancelled &) {
        return {CalculateOutcome::Status::Stopped, {}, {}};
    }
    if (reading.failure) {
        return {CalculateOutcome::Status::NotANumber, std::move(reading.failure), {}};
    }
    const DataMatrix &x = reading.matrix;

    const std::optional<std::string> path = services.askOutputFile(kDialogTitle);
    if (!path) {
        return {CalculateOutcome::Status::Cancelled, {}, {}};
    }

    try {
        writeReport(*path, x, services.progress);
    } catch (const Cancelled &) {
        removeReport(*path);
        return {CalculateOutcome::Status::Stopped, {}, *path};
    }

    services.focusExitButton();
    return {CalculateOutcome::Status::Written, {}, {}};
}

} // namespace rmanova
