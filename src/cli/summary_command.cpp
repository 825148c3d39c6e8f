// `rmanova summary`: the complete analysis in one of the summary model's formats.
#include "cli/cli_words.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_use.h"
#include "cli/worksheet_loading.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"

#include <new>

namespace rmanova {
namespace {

// After the message for a blank cell, which only the options below read as a blank.
constexpr Word kBlankCellHint{" (空欄のある被験者は --missing listwise で除くか、"
                              "--missing mixed で混合モデルに含めて分析できます)",
                              " (subjects with empty cells can be left out with --missing "
                              "listwise, or analysed in a mixed model with --missing mixed)"};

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
            const std::string cell = notANumberMessage(request.worksheetPath, *reading.failure);
            Message message(cell, cell); // the window's words, the same in both languages
            if (isBlankCell(reading.failure->text)) {
                message += Message(kBlankCellHint);
            }
            throw CommandFailure(kExitNotANumber, std::move(message));
        }
        output = render(summaryModel(*reading.summary, options.language), request.format);
    } catch (const DesignRefusal &e) {
        // the options' fault is a usage error; a group column's content is the file's
        Message message = fillIn(cli_words::kFileAndMessage, {request.worksheetPath, e.message()});
        message += designFileInUse(designFile);
        throw CommandFailure(e.cause() == DesignRefusal::Cause::Options ? kExitUsage
                                                                        : kExitWorksheetUnloaded,
                             std::move(message));
    } catch (const AnalysisUnavailable &e) {
        throw CommandFailure(kExitNoAnalysis, fillIn(cli_words::kFileAndMessage,
                                                     {request.worksheetPath, e.message()}));
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitNoAnalysis,
                             fillIn(cli_words::kNoMemory, {request.worksheetPath}));
    }
    writeStandardOutput(output);
}

} // namespace rmanova
