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
    const SummaryOptions options{
        request.decimalSeparator, request.excludeIncomplete, {}, request.ciLevel};
    std::string output;
    try {
        // The worksheet goes once its numbers are read: the analysis needs only those, and a
        // large worksheet takes as much memory as they do again.
        SummaryInput input =
            readSummaryInput(loadForCommand(request.worksheetPath, request.input), options);
        const SummaryReading reading = summarise(std::move(input), options);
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
