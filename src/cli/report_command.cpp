// `rmanova report`: the calculate command with services that answer the report path and have
// no focus to move, so the report's bytes are the window's by construction.
#include "analysis/anova.h"
#include "analysis/calculate.h"
#include "cli/cli_words.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/worksheet_loading.h"
#include "text/text_file.h"

#include <new>

namespace rmanova {

void runReport(const std::string &worksheetPath, const std::string &reportPath,
               char decimalSeparator, const InputOptions &input, Language language) {
    const Worksheet sheet = loadForCommand(worksheetPath, input, language);
    CalculateServices services;
    services.askOutputFile = [&reportPath](std::string_view) { return reportPath; };
    services.focusExitButton = [] {};
    try {
        const CalculateOutcome outcome = calculate(sheet, decimalSeparator, services);
        if (outcome.status == CalculateOutcome::Status::NotANumber) {
            // the window's words, the same in both languages
            const std::string cell = notANumberMessage(worksheetPath, *outcome.failure);
            throw CommandFailure(kExitNotANumber, Message(cell, cell));
        }
    } catch (const ArithmeticError &e) {
        throw CommandFailure(kExitNoAnalysis,
                             fillIn(cli_words::kFileAndMessage, {worksheetPath, e.message()}));
    } catch (const FileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitNoAnalysis, fillIn(cli_words::kNoMemory, {worksheetPath}));
    }
}

} // namespace rmanova
