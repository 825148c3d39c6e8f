// `rmanova convert`: a data file into a worksheet file, written as 保存 writes it, with its
// design beside it.
#include "cli/cli_words.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_use.h"
#include "cli/worksheet_loading.h"
#include "statistics/summary/summary_design.h"
#include "statistics/values/analysis_unavailable.h"
#include "text/text_file.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/worksheet_file.h"

#include <new>

namespace rmanova {
namespace {

// The design to keep beside the worksheet file: the data file's, the design file's and the
// options', combined and checked as the summary would analyse it; none when nothing gives one.
std::optional<design::Design> designToKeep(const std::string &inputPath, const InputOptions &input,
                                           const SummaryOptions &options, design::Design fileDesign,
                                           const WorksheetOutline &outline, Language language) {
    // Empty when --no-design is given or no design file lies beside the input. A design file that
    // is used must fit the worksheet before it is combined, so a misfit is reported as a fault of
    // that file and not of the combined design.
    const std::optional<UsedDesignFile> used = readDesignFileFor(inputPath, input, language);
    if (used) {
        requireFitsForCommand(*used, outline);
    }
    CombinedDesign combined =
        combineDesigns(std::move(fileDesign), used ? &*used : nullptr, options);
    // The empty result reaches prepareDesignSave as a null pointer, which stands for a worksheet
    // without a design.
    if (!givesDesign(options, combined.design)) {
        return std::nullopt;
    }
    try {
        design::CheckedDesign checked =
            resolveDesign(options, std::move(combined.design), outline.subjects, outline.conditions,
                          outline.labels);
        // Printed only once the design has been accepted, so a refused design gives the error
        // alone, without a note on which part took precedence.
        printDesignNote(combined.note, language);
        return std::move(checked.design);
    } catch (const DesignRefusal &e) {
        Message message = fillIn(cli_words::kFileAndMessage, {inputPath, e.message()});
        message += designFileInUse(used ? used->path : std::string());
        // The cause picks the exit code: 1 when the options are to blame, 2 when the files are.
        throw CommandFailure(e.cause() == DesignRefusal::Cause::Options ? kExitUsage
                                                                        : kExitWorksheetUnloaded,
                             std::move(message));
    } catch (const AnalysisUnavailable &e) {
        // This error carries no cause to choose by, so it is put down to the file.
        Message message = fillIn(cli_words::kFileAndMessage, {inputPath, e.message()});
        message += designFileInUse(used ? used->path : std::string());
        throw CommandFailure(kExitWorksheetUnloaded, std::move(message));
    }
}

} // namespace

void runConvert(const std::string &inputPath, const std::string &worksheetPath,
                const InputOptions &input, const SummaryOptions &designOptions, Language language) {
    design::Design fileDesign;
    // Fills fileDesign with the design that the file's columns give, so it has to run before
    // fileDesign is moved into designToKeep.
    const Worksheet sheet = loadForCommand(inputPath, input, language, &fileDesign);
    const WorksheetOutline outline = outlineOf(sheet);
    // Loading and the design's checks stay outside the try block below, whose handlers call every
    // failure one of writing. Inside it, a FileError from reading the input would end with 5
    // instead of 2.
    const std::optional<design::Design> design =
        designToKeep(inputPath, input, designOptions, std::move(fileDesign), outline, language);
    try {
        // Whatever could refuse the design is found before the worksheet file is written.
        const DesignSave save =
            prepareDesignSave(worksheetPath, design ? &*design : nullptr, outline);
        saveWorksheet(sheet, worksheetPath);
        // Comes last, so that when saveWorksheet throws, the design file beside the old worksheet
        // file is not touched.
        finishDesignSave(save, worksheetPath);
    } catch (const FileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const WorksheetFileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const DesignFileError &e) {
        throw CommandFailure(kExitOutputFailed, e.message());
    } catch (const std::bad_alloc &) {
        // std::bad_alloc has no message that names a file, so one is made here from the path.
        static constexpr Word kNoMemoryToWrite{"ファイル \"%1\" に書き込むためのメモリが足りません",
                                               "not enough memory to write \"%1\""};
        throw CommandFailure(kExitOutputFailed, fillIn(kNoMemoryToWrite, {worksheetPath}));
    }
}

} // namespace rmanova
