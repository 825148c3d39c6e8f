// The design file on the command line (summary and convert): which one is read, and how its
// design meets the one the command line and the data file give.
//
// Which file (InputOptions::designFile): for a worksheet file, the design file kept beside it
// (worksheet_file/design_beside.h), unless --no-design or --design FILE says otherwise; for a
// data file only the one --design names (a data file holds its design in its columns, as
// 取り込み reads it, and data.csv would share data.txt's design file's name). A design file
// beside a worksheet file that is another worksheet file's is not used, and a warning on
// standard error says so. One that cannot be read, or that does not fit the worksheet (other
// conditions, subjects or labels), is a file that cannot be loaded: exit 2 with its name and the
// reason.
//
// Whose part wins. What the command line gives wins over the design file, part by part, and one
// line on standard error says which parts the design file's gave way:
//   within factors    --within, else a long file's several --condition columns, else the
//                     design file's
//   between factors   a data file's --between columns, else the design file's (with their
//                     observed flags)
//   observed          --observed, for whichever between factors are used; the design file's
//                     flags only with its own between factors and without --observed
// A design file's part that nothing replaces is used; the file is checked against the
// worksheet whichever of its parts is used.
#pragma once

#include "cli/input_options.h"
#include "language/bilingual.h"
#include "statistics/design/design.h"
#include "statistics/summary/summary_options.h"
#include "worksheet_file/design_file.h"

#include <optional>
#include <string>

namespace rmanova {

/// A design file a command uses.
struct UsedDesignFile {
    std::string path;
    DesignFile file;
    bool beside = false; ///< kept beside the worksheet file, not named by --design
};

/// The design file the command reading `path` as `input` says uses, read and checked in itself
/// (a warning on standard error in `language` when the one beside is another worksheet file's).
/// Throws CommandFailure (kExitWorksheetUnloaded) naming it and the reason.
std::optional<UsedDesignFile> readDesignFileFor(const std::string &path, const InputOptions &input,
                                                Language language);

/// Throws CommandFailure (kExitWorksheetUnloaded) unless `used` was made for a worksheet of
/// `outline`.
void requireFitsForCommand(const UsedDesignFile &used, const WorksheetOutline &outline);

/// The design of the data file's own `fileDesign` and the design file `used` (may be null), as
/// above, and the line saying what the command line replaced of the design file ("" when
/// nothing), for printDesignNote once the design file is known to fit.
struct CombinedDesign {
    design::Design design;
    Message note;
};
CombinedDesign combineDesigns(design::Design fileDesign, const UsedDesignFile *used,
                              const SummaryOptions &options);

/// What follows a design's refusal while the design file at `path` is used (says whose design
/// it is, and how to do without it); empty for "" (none used).
Message designFileInUse(const std::string &path);

/// Prints `note` (combineDesigns's) on standard error as a warning in `language`, unless it is
/// empty.
void printDesignNote(const Message &note, Language language);

} // namespace rmanova
