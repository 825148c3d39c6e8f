// `rmanova convert`: a data file into a worksheet file, written as 保存 writes it, with its
// design beside it.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_texts.h"
#include "cli/design_file_use.h"
#include "cli/worksheet_loading.h"
#include "statistics/design/design_texts.h"
#include "statistics/summary/summary_design.h"
#include "statistics/values/analysis_unavailable.h"
#include "text/text_file.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/worksheet_file.h"

#include <new>

namespace rmanova {
namespace {

// After a refusal of the design: the design file whose design it is.
std::string inUse(const std::optional<UsedDesignFile> &used) {
    return used ? design::texts::fill(cli_texts::kDesignFileInUse, {used->path}) : std::string();
}

// The design to keep beside the worksheet file: the data file's, the design file's and the
// options', combined and checked as the summary would analyse it; none when nothing gives one.
std::optional<design::Design> designToKeep(const std::string &inputPath, const InputOptions &input,
                                           const SummaryOptions &options, design::Design fileDesign,
                                           const WorksheetOutline &outline) {
    const std::optional<UsedDesignFile> used = readDesignFileFor(inputPath, input);
    if (used) {
        requireFitsForCommand(*used, outline);
    }
    CombinedDesign combined =
        combineDesigns(std::move(fileDesign), used ? &*used : nullptr, options);
    if (!givesDesign(options, combined.design)) {
        return std::nullopt;
    }
    try {
        design::CheckedDesign checked =
            resolveDesign(options, std::move(combined.design), outline.subjects, outline.conditions,
                          outline.labels);
        printDesignNote(combined.note);
        return std::move(checked.design);
    } catch (const DesignRefusal &e) {
        throw CommandFailure(e.cause() == DesignRefusal::Cause::Options ? kExitUsage
                                                                        : kExitWorksheetUnloaded,
                             inputPath + ": " + e.what() + inUse(used));
    } catch (const AnalysisUnavailable &e) {
        throw CommandFailure(kExitWorksheetUnloaded, inputPath + ": " + e.what() + inUse(used));
    }
}

} // namespace

void runConvert(const std::string &inputPath, const std::string &worksheetPath,
                const InputOptions &input, const SummaryOptions &designOptions) {
    design::Design fileDesign;
    const Worksheet sheet = loadForCommand(inputPath, input, &fileDesign);
    const WorksheetOutline outline = outlineOf(sheet);
    const std::optional<design::Design> design =
        designToKeep(inputPath, input, designOptions, std::move(fileDesign), outline);
    try {
        // Whatever could refuse the design is found before the worksheet file is written.
        const DesignSave save =
            prepareDesignSave(worksheetPath, design ? &*design : nullptr, outline);
        saveWorksheet(sheet, worksheetPath);
        finishDesignSave(save, worksheetPath);
    } catch (const FileError &e) {
        throw CommandFailure(kExitOutputFailed, e.what());
    } catch (const WorksheetFileError &e) {
        throw CommandFailure(kExitOutputFailed, e.what());
    } catch (const DesignFileError &e) {
        throw CommandFailure(kExitOutputFailed, e.what());
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitOutputFailed, "ファイル \"" + worksheetPath +
                                                    "\" に書き込むためのメモリが足りません");
    }
}

} // namespace rmanova
