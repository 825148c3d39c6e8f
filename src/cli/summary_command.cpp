// `rmanova summary`: the complete analysis in one of the summary model's formats.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_texts.h"
#include "cli/worksheet_loading.h"
#include "statistics/design/design_texts.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"

#include <new>

namespace rmanova {
namespace {

// After the message for a blank cell, which only the options below read as a blank.
constexpr const char *kBlankCellHint = " (空欄のある被験者は --missing listwise で除くか、"
                                       "--missing mixed で混合モデルに含めて分析できます)";

} // namespace

void runSummary(const SummaryRequest &request) {
    const SummaryOptions &options = request.options;
    std::string output;
    std::string designFile; // the design file used, if any
    try {
        // The analysis needs only the numbers: a worksheet file is read straight into them,
        // and a data file's worksheet goes once they are read.
        SummaryInput input =
            loadSummaryInput(request.worksheetPath, request.input, options, &designFile);
        const SummaryReading reading = summarise(std::move(input), options);
        if (reading.failure) {
            std::string message = notANumberMessage(request.worksheetPath, *reading.failure);
            if (isBlankCell(reading.failure->text)) {
                message += kBlankCellHint;
            }
            throw CommandFailure(kExitNotANumber, message);
        }
        output = render(summaryModel(*reading.summary), request.format);
    } catch (const DesignRefusal &e) {
        // the options' fault is a usage error; a group column's content is the file's
        throw CommandFailure(
            e.cause() == DesignRefusal::Cause::Options ? kExitUsage : kExitWorksheetUnloaded,
            request.worksheetPath + ": " + e.what() +
                (designFile.empty()
                     ? std::string()
                     : design::texts::fill(cli_texts::kDesignFileInUse, {designFile})));
    } catch (const AnalysisUnavailable &e) {
        throw CommandFailure(kExitNoAnalysis, request.worksheetPath + ": " + e.what());
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitNoAnalysis, request.worksheetPath + ": メモリが足りません");
    }
    writeStandardOutput(output);
}

} // namespace rmanova
