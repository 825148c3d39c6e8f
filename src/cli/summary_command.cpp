// `rmanova summary`: the complete analysis in one of the summary model's formats.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/worksheet_loading.h"
#include "statistics/statistics.h"
#include "statistics/summary_model.h"
#include "statistics/summary_render.h"

#include <new>

namespace rmanova {

void runSummary(const SummaryRequest &request) {
    const Worksheet sheet = loadForCommand(request.worksheetPath, request.input);
    std::string output;
    try {
        const SummaryReading reading =
            summarise(sheet, {request.decimalSeparator, request.excludeIncomplete});
        if (reading.failure) {
            throw CommandFailure(kExitNotANumber,
                                 notANumberMessage(request.worksheetPath, *reading.failure));
        }
        output = render(summaryModel(*reading.summary), request.format);
    } catch (const AnalysisUnavailable &e) {
        throw CommandFailure(kExitNoAnalysis, request.worksheetPath + ": " + e.what());
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitNoAnalysis, request.worksheetPath + ": メモリが足りません");
    }
    writeStandardOutput(output);
}

} // namespace rmanova
