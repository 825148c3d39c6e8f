// `rmanova report`: the calculate command with services that answer the report path and have
// no focus to move, so the report's bytes are the window's by construction.
#include "analysis/anova.h"
#include "analysis/calculate.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/worksheet_loading.h"
#include "text/text_file.h"

#include <new>

namespace rmanova {

void runReport(const std::string &worksheetPath, const std::string &reportPath,
               char decimalSeparator, const InputOptions &input) {
    const Worksheet sheet = loadForCommand(worksheetPath, input);
    CalculateServices services;
    services.askOutputFile = [&reportPath](std::string_view) { return reportPath; };
    services.focusExitButton = [] {};
    try {
        const CalculateOutcome outcome = calculate(sheet, decimalSeparator, services);
        if (outcome.status == CalculateOutcome::Status::NotANumber) {
            throw CommandFailure(kExitNotANumber,
                                 notANumberMessage(worksheetPath, *outcome.failure));
        }
    } catch (const ArithmeticError &e) {
        throw CommandFailure(kExitNoAnalysis, worksheetPath + ": " + e.what());
    } catch (const FileError &e) {
        throw CommandFailure(kExitOutputFailed, e.what());
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitNoAnalysis, worksheetPath + ": メモリが足りません");
    }
}

} // namespace rmanova
