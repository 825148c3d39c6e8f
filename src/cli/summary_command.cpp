// `rmanova summary`: the complete analysis in one of the summary model's formats.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/worksheet_loading.h"
#include "statistics/statistics.h"
#include "statistics/summary_model.h"
#include "statistics/summary_render.h"

#include <new>

namespace rmanova {
namespace {

// After the message for a blank cell, which only the options below read as a blank.
constexpr const char *kBlankCellHint = " (空欄のある被験者は --missing listwise で除くか、"
                                       "--missing mixed で混合モデルに含めて分析できます)";

} // namespace

void runSummary(const SummaryRequest &request) {
    const Worksheet sheet = loadForCommand(request.worksheetPath, request.input);
    std::string output;
    try {
        SummaryOptions options;
        options.decimalSeparator = request.decimalSeparator;
        options.excludeIncomplete = request.excludeIncomplete;
        options.mixedModel = request.mixedModel;
        const SummaryReading reading = summarise(sheet, options);
        if (reading.failure) {
            std::string message = notANumberMessage(request.worksheetPath, *reading.failure);
            if (isBlankCell(reading.failure->text)) {
                message += kBlankCellHint;
            }
            throw CommandFailure(kExitNotANumber, message);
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
