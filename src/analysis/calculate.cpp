#include "analysis/calculate.h"

#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "analysis/report.h"
#include "text/text_file.h"

namespace rmanova {
namespace {

constexpr std::string_view kDialogTitle = "計算結果の出力用ファイル"; // UTF-8: for the window

} // namespace

CalculateOutcome calculate(const Worksheet &sheet, char decimalSeparator,
                           const CalculateServices &services) {
    MatrixReading reading = readDataMatrix(sheet, {decimalSeparator});
    if (reading.failure) {
        return {CalculateOutcome::Status::NotANumber, std::move(reading.failure)};
    }
    const DataMatrix &x = reading.matrix;

    const std::optional<std::string> path = services.askOutputFile(kDialogTitle);
    if (!path) {
        return {CalculateOutcome::Status::Cancelled, {}};
    }

    // On a failure the writer's destructor hands what was written to the file and closes it.
    TextFileWriter file(*path);
    writeDataBlock(file, x);
    VarianceTable table;
    computeMeans(x, table);
    writeMeans(file, table);
    computeSquares(x, table);
    writeVarianceTable(file, table);
    file.close();

    services.focusExitButton();
    return {CalculateOutcome::Status::Written, {}};
}

} // namespace rmanova
