/*
 * Finds the design file that goes with an input file and merges its design with what the data's
 * columns and the options give. A caller first reads the file with readDesignFileFor, then checks
 * it against the worksheet's outline, and only then combines, since combining checks nothing.
 * Failures in the first two steps become a CommandFailure with kExitWorksheetUnloaded. The note on
 * what was overridden is returned, not printed, so that the caller can hold it back until the
 * design is accepted.
 */
#include "cli/design_file_use.h"

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/design_file_texts.h"
#include "cli/shown_text.h"
#include "platform/file_error.h"
#include "worksheet_file/design_beside.h"
#include "worksheet_file/design_file_texts.h"

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

// A warning on standard error, one line, in `language`.
void printWarning(const Message &text, Language language) {
    const std::string line =
        withControlPictures("rmanova: " + std::string(cli_texts::kWarning.in(language)) +
                            text.in(language)) +
        "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// `read()`, its failures those of a file that cannot be loaded; a design file kept beside the
// worksheet file says how to do without it.
template <typename Read> auto asCommand(bool beside, const std::string &path, Read read) {
    // Only a file that was found, not named, gets the hint, since --no-design is no remedy for a
    // wrong --design.
    const auto withHint = [&](Message message) {
        if (beside) {
            message += Message(cli_texts::kNoDesignHint);
        }
        return message;
    };
    try {
        return read();
    } catch (const std::bad_alloc &) {
        throw CommandFailure(kExitWorksheetUnloaded,
                             fillIn(cli_texts::kNoMemoryForDesignFile, {path}));
    } catch (const FileError &e) {
        throw CommandFailure(kExitWorksheetUnloaded, withHint(e.message()));
    } catch (const DesignFileError &e) {
        throw CommandFailure(kExitWorksheetUnloaded, withHint(e.message()));
    }
}

} // namespace

std::optional<UsedDesignFile> readDesignFileFor(const std::string &path, const InputOptions &input,
                                                Language language) {
    switch (input.designFile) {
    case DesignFileChoice::None:
        return std::nullopt;
    case DesignFileChoice::Named:
        return asCommand(false, input.designFilePath, [&] {
            return UsedDesignFile{input.designFilePath, readDesignFile(input.designFilePath),
                                  false};
        });
    case DesignFileChoice::Beside:
        break;
    }
    const std::string designPath = designFilePath(path);
    FoundDesign found = asCommand(true, designPath, [&] { return findDesignBeside(path); });
    // Said before the test for a file below, so the user hears of it even when no design is used.
    if (!found.otherWorksheetFile.empty()) {
        printWarning(fillIn(design_file_texts::kOtherWorksheetsDesign,
                            {found.path, found.otherWorksheetFile}),
                     language);
    }
    if (!found.file) {
        return std::nullopt;
    }
    return UsedDesignFile{std::move(found.path), std::move(*found.file), true};
}

void requireFitsForCommand(const UsedDesignFile &used, const WorksheetOutline &outline) {
    // A design that does not fit is reported in the same way as one that cannot be read, hint
    // included.
    asCommand(used.beside, used.path, [&] {
        requireDesignFits(used.file, outline, used.path);
        return 0;
    });
}

CombinedDesign combineDesigns(design::Design fileDesign, const UsedDesignFile *used,
                              const SummaryOptions &options) {
    CombinedDesign combined;
    if (used == nullptr) {
        combined.design = std::move(fileDesign);
        return combined;
    }
    const design::Design &kept = used->file.design;
    std::vector<Word> replaced;
    // Within and between factors are settled separately. If the design file has both and the data
    // has only --between columns, the within factors come from the design file, the between
    // factors from the columns, and the note names only the latter.
    if (!kept.within.empty()) {
        if (!options.within.empty()) {
            // The factors of --within are not copied into the design here; they stay in the
            // options, which the caller passes on.
            replaced.push_back(cli_texts::kWithinByOption);
        } else if (!fileDesign.within.empty()) {
            replaced.push_back(cli_texts::kWithinByColumns);
        } else {
            fileDesign.within = kept.within;
        }
    }
    if (!kept.between.empty()) {
        if (!fileDesign.between.empty()) {
            replaced.push_back(cli_texts::kBetweenByColumns);
        } else {
            fileDesign.between = kept.between;
            // --observed replaces the design file's marks instead of adding to them: if the file
            // marks A and the option names B, A's mark is cleared here. Between factors from
            // columns do not come this way.
            if (!options.observed.empty()) {
                for (design::BetweenFactor &f : fileDesign.between) {
                    f.observed = false; // --observed names them all
                }
                replaced.push_back(cli_texts::kObservedByOption);
            }
        }
    }
    combined.design = std::move(fileDesign);
    if (!replaced.empty()) {
        combined.note = fillIn(cli_texts::kCommandLineWins,
                               {used->path, joined(replaced, cli_texts::kPartSeparator)});
    }
    return combined;
}

Message designFileInUse(const std::string &path) {
    // An empty path means that no design file is used, and the empty message can be appended
    // without changing anything.
    return path.empty() ? Message() : fillIn(cli_texts::kDesignFileInUse, {path});
}

void printDesignNote(const Message &note, Language language) {
    if (!note.empty()) {
        printWarning(note, language);
    }
}

} // namespace rmanova
