#include "cli/worksheet_loading.h"

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_use.h"
#include "cli/shown_text.h"
#include "data_file/import.h"
#include "platform/read_whole_file.h"
#include "statistics/summary/summary_design.h"
#include "text/shift_jis.h"
#include "worksheet_file/design_file.h"
#include "worksheet_file/worksheet_file.h"
#include "worksheet_file/worksheet_reader.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace rmanova {

namespace {

// A warning of the reading on standard error, one line each, before the command's output.
void printWarning(const std::string &path, const DataFileWarning &warning, Language language) {
    static constexpr Word kWarning{"rmanova: 警告: ファイル \"%1\" の %2",
                                   "rmanova: warning: \"%1\": %2"};
    const std::string line =
        withControlPictures(fillIn(kWarning, {path, warning.text}).in(language)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// `load()`, its failures as the command's: the file could not be loaded.
template <typename Load> auto asCommand(const std::string &path, Load load) {
    try {
        return load();
    } catch (const std::bad_alloc &) {
        static constexpr Word kNoMemoryToRead{"ファイル \"%1\" を読み込むためのメモリが足りません",
                                              "not enough memory to read \"%1\""};
        throw CommandFailure(kExitWorksheetUnloaded, fillIn(kNoMemoryToRead, {path}));
    } catch (const std::exception &e) {
        throw CommandFailure(kExitWorksheetUnloaded, messageOf(e));
    }
}

// The data file at `path` with its design, its warnings on standard error.
ImportedWorksheet importForCommand(const std::string &path, const InputOptions &input,
                                   Language language) {
    return asCommand(path, [&] {
        ImportedWorksheet imported = importDataFileWithWarnings(path, input.data);
        for (const DataFileWarning &warning : imported.warnings) {
            printWarning(path, warning, language);
        }
        return imported;
    });
}

// The design a data file holds, as the summary takes it: the same factors, levels and each
// subject's level, without the columns they came from.
design::Design summaryDesignOf(FileDesign file) {
    design::Design d;
    for (FileWithinFactor &f : file.within) {
        d.within.push_back({std::move(f.name), std::move(f.levels)});
    }
    for (FileBetweenFactor &f : file.between) {
        d.between.push_back({std::move(f.name), std::move(f.levels), std::move(f.levelOf), false});
    }
    return d;
}

} // namespace

Worksheet loadForCommand(const std::string &path, const InputOptions &input, Language language,
                         design::Design *fileDesign) {
    if (input.format != DataFileFormat::Worksheet) {
        ImportedWorksheet imported = importForCommand(path, input, language);
        if (fileDesign != nullptr) {
            *fileDesign = summaryDesignOf(std::move(imported.design));
        }
        return std::move(imported.worksheet);
    }
    return asCommand(path, [&] {
        Worksheet sheet;
        sheet.Initialise();
        loadWorksheet(sheet, path);
        return sheet;
    });
}

SummaryInput loadSummaryInput(const std::string &path, const InputOptions &input,
                              const SummaryOptions &options, std::string *designFile) {
    // What the options alone refuse, before any file is read.
    (void)summaryReadOptions(options, {});
    const std::optional<UsedDesignFile> used = readDesignFileFor(path, input, options.language);
    const UsedDesignFile *const usedFile = used ? &*used : nullptr;
    if (designFile != nullptr) {
        *designFile = used ? used->path : std::string();
    }
    if (input.format != DataFileFormat::Worksheet) {
        ImportedWorksheet imported = importForCommand(path, input, options.language);
        if (used) {
            requireFitsForCommand(*used, outlineOf(imported.worksheet));
        }
        CombinedDesign combined =
            combineDesigns(summaryDesignOf(std::move(imported.design)), usedFile, options);
        printDesignNote(combined.note, options.language);
        return readSummaryInput(imported.worksheet, options, std::move(combined.design));
    }
    // a worksheet file holds no design of its own: the design file's is all there is
    CombinedDesign combined = combineDesigns({}, usedFile, options);
    const MatrixReadOptions reading = summaryReadOptions(options, combined.design);
    // a choice that needs a design is refused before the file is read
    refuseDesignChoicesWithoutDesign(options, combined.design);
    // The file is read and refused as loading reads and refuses it, and a table too large for
    // the memory is a file that cannot be loaded, as its worksheet would be.
    WorksheetOutline outline;
    WorksheetNumbers numbers = asCommand(path, [&] {
        const FileBytes file = readWholeFile(path, kMaxWorksheetFileBytes);
        WorksheetNumbers read = readWorksheetNumbers(file, path, reading);
        outline.subjects = readWorksheetShape(file, path).rows - 2;
        return read;
    });
    if (used) {
        outline.conditions = static_cast<std::int32_t>(numbers.labels.size());
        outline.labels = std::move(numbers.labels);
        requireFitsForCommand(*used, outline);
        numbers.labels = std::move(outline.labels);
    }
    printDesignNote(combined.note, options.language);
    return summaryInput(std::move(numbers.reading), std::move(numbers.labels), options,
                        std::move(combined.design));
}

std::string notANumberMessage(const std::string &path, const ConversionFailure &failure) {
    // The window's text with the cell's own text shown on one line: conversionMessage ends with
    // the cell's text, which here takes the form shownText gives it.
    ConversionFailure withoutText{failure.subject, failure.condition, {}};
    return path + ": " + conversionMessage(withoutText) + shownText(shiftJisToUtf8(failure.text));
}

} // namespace rmanova
