// Where a worksheet file's design is kept, and whose a design file is.
//
// The name. A worksheet file's design file is in the same folder, named by the worksheet
// file's name without its extension (from its last dot, where that dot is not the name's first
// character) and ".rmanova-design.json":
//   data.txt        -> data.rmanova-design.json
//   exp.2024.txt    -> exp.2024.rmanova-design.json     (only the last extension goes)
//   data            -> data.rmanova-design.json         (no extension: the whole name)
//   .data           -> .data.rmanova-design.json        (a leading dot starts no extension)
//   data.           -> data.rmanova-design.json
//   a/b/data.txt    -> a/b/data.rmanova-design.json     (a symbolic link's own folder and name)
//
// Whose it is. Worksheet files of one stem (data.txt and data.bak) share that name. A design
// file records the name of the worksheet file it was saved beside (DesignFile::worksheetFile),
// and belongs to it; to another worksheet file of the stem only when the one it names is no
// longer in the folder (the pair was renamed or copied together) or it names none. A design
// file that belongs to another worksheet file is not used for this one, not removed when this
// one is saved without a design, and not overwritten by this one's design (that save is
// refused: DesignFileError::Kind::Occupied), so that saving data.bak never changes data.txt's
// design and data.txt is never analysed with data.bak's groups. A file at the name that is no
// design file at all (not JSON, or another format) is likewise left alone and not overwritten.
//
// Saving writes the worksheet file first (its data matter most), then its design beside it:
// prepareDesignSave checks everything that could refuse the design before the worksheet file is
// written, finishDesignSave then writes or removes the design file.
//
// As a window uses it (plain C++, no Qt; failures in both languages, as design_file.h's):
//   loading  loadWorksheet(sheet, path), then loadDesignBeside(path, outlineOf(sheet)); a
//            FileError or DesignFileError there is reported (its message names the design file
//            and the reason), and the worksheet stays loaded without a design
//   saving   save = prepareDesignSave(path, design or nullptr, outlineOf(sheet)) (a refusal:
//            nothing written), saveWorksheet(sheet, path), finishDesignSave(save, path); saved
//            without a design, the worksheet file's old design file is removed
#pragma once

#include "statistics/design/design.h"
#include "worksheet_file/design_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace rmanova {

/// The path of the design file of the worksheet file at `worksheetPath` (the rule above).
std::string designFilePath(std::string_view worksheetPath);

/// What is found beside a worksheet file.
struct FoundDesign {
    std::string path;               ///< designFilePath of the worksheet file
    std::optional<DesignFile> file; ///< the worksheet file's own design file, when there is one
    std::string otherWorksheetFile; ///< not empty: the design file there is this other
                                    ///< worksheet file's (its name), and `file` is empty
};

/// The design file kept beside the worksheet file at `worksheetPath`, read and checked in
/// itself, not yet against the worksheet (requireDesignFits). No file there is no design; one
/// of another worksheet file says so. Throws FileError or DesignFileError (Damaged) for a
/// design file there that cannot be read.
FoundDesign findDesignBeside(const std::string &worksheetPath);

/// findDesignBeside, and the design checked against the worksheet loaded from that file, which
/// `outline` describes: the worksheet file's design, or none. Throws FileError or
/// DesignFileError (Damaged, Stale), naming the design file and the reason; a caller that
/// loads the worksheet then still loads it, without a design. `otherWorksheetFile`, when
/// given, is told the name of the worksheet file whose design file was found instead.
std::optional<design::Design> loadDesignBeside(const std::string &worksheetPath,
                                               const WorksheetOutline &outline,
                                               std::string *otherWorksheetFile = nullptr);

/// A save of a worksheet file's design, checked and ready: the design file's new bytes, or its
/// removal, or nothing to do.
struct DesignSave {
    enum class Action { Write, Remove, Nothing };
    Action action = Action::Nothing;
    std::string path;  ///< the design file
    std::string bytes; ///< for Write
};

/// What saving `design` (null: no design) beside the worksheet file at `worksheetPath`, for a
/// worksheet of `outline`, will do, found before anything is written: Write its bytes; without
/// a design, Remove the worksheet file's design file left from before, or Nothing when there is
/// none (or only another worksheet file's, or a file that is no design file). Throws
/// DesignFileError: Unsaved for a design that does not fit `outline`, Occupied when the name is
/// another worksheet file's design file or a file that is no design file; FileError when what
/// is there cannot be read.
DesignSave prepareDesignSave(const std::string &worksheetPath, const design::Design *design,
                             const WorksheetOutline &outline);

/// Carries out `save` once the worksheet file at `worksheetPath` is saved: writes the design
/// file (a new one with the worksheet file's permission bits) or removes it. Throws FileError
/// naming the design file: the previous design file is then untouched (a failed removal leaves
/// it in place, and says so).
void finishDesignSave(const DesignSave &save, const std::string &worksheetPath);

/// prepareDesignSave and finishDesignSave at once, for a worksheet file already saved.
void saveDesignBeside(const std::string &worksheetPath, const design::Design *design,
                      const WorksheetOutline &outline);

} // namespace rmanova
