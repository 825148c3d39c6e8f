// The worksheet data file: saving the worksheet's labels and values and loading them back.
//
// The file is Shift-JIS text (bytes as the cells hold them, never converted), every line
// ending with CR LF. Row 0 and column 0 of the worksheet (the captions) are not stored; they
// are regenerated on loading.
//
//   LINE                          CONTENT
//   1                             k - 1 = ColCount - 2, decimal, no padding ("0" for one condition)
//   2                             n = RowCount - 2, decimal, no padding
//   then for each condition column c = 1 .. k, in order:
//     1 line                      the label Cells(c, 1), exactly as held
//     n lines                     the values Cells(c, r), r = 2 .. RowCount - 1, with every byte
//                                 up to 0x20 removed from both ends (the ideographic space stays)
//
// So a file has 2 + k * (n + 1) lines. Two conditions "A", "B" with subjects (12, 15), (9.5, 11)
// and ("", 7) are written as
//   1 / 3 / A / 12 / 9.5 / (empty) / B / 15 / 11 / 7      (each followed by CR LF).
//
// Reading is byte-based and forgiving, so that files written by hand or by other tools load:
//   count      bytes up to 0x20 are skipped across line ends (blank lines before a count are
//              passed over); end of file or a Ctrl-Z byte (0x1A) there gives 0, no error.
//              Otherwise the run of bytes above 0x20 (at most kMaxCountBytes; a longer run
//              is refused rather than cut) must be
//                [+-]decimal-digits            fitting in a 32-bit signed integer, or
//                ($|x|X|0x|0X)hex-digits       1 to 8 digits, a 32-bit two's-complement value
//              ("$FFFFFFFF" -> -1); anything else is an error. Then the rest of the line is
//              skipped up to and including the next LF; the skip stops before a Ctrl-Z byte and
//              at the end of the file.
//   cell line  the bytes up to LF or CR LF, copied unchanged and of any length; a CR not
//              followed by LF is dropped and does not end the line. A Ctrl-Z byte ends the
//              text, is consumed, and the rest of its line is skipped as after a count. After
//              the end of the file every further cell is empty.
// A file shorter than its counts announce is not an error; lines beyond them are ignored.
//
// Loading is all or nothing: the whole file is read into memory and a new worksheet is built
// from it beside the old one, which it replaces only when complete. Counts that would leave fewer
// than one condition or a negative number of subjects, a table of more than kMaxWorksheetCells
// cells, or a file of more than kMaxWorksheetFileBytes bytes are refused with a message naming the
// file and the reason.
//
// Saving never destroys the previous file: the worksheet is written to a new temporary file in
// the same folder, flushed to the disk, and renamed over the target only when complete.
#pragma once

#include "platform/progress.h"
#include "worksheet_file/file_limits.h"

#include <string>
#include <string_view>

namespace rmanova {

class Worksheet;

/// Writes `sheet` to the worksheet file at `path`: to a temporary file in the same folder,
/// flushed to the disk, then renamed over `path`. A symbolic link at `path` is followed and
/// stays a link; a file replaced keeps its permission bits (and owner, where allowed).
/// Throws FileError or WorksheetFileError naming `path` and the reason; the previous file at
/// `path` is then untouched and no temporary file is left behind. An empty path, a folder,
/// anything but a regular file at `path`, and a file the user may not write are refused.
/// With a `progress`, it is told the share of the cells written every so many cells; a false
/// answer stops the saving with Cancelled, and then too the previous file is untouched.
void saveWorksheet(const Worksheet &sheet, const std::string &path, const Progress &progress = {});

/// Replaces the counts and cells of `sheet` with the worksheet file at `path` and regenerates
/// the captions; cells (0,0) and (0,1) keep their texts and the current cell stays unless the
/// worksheet shrank past it. All or nothing: on any failure it throws (FileError or
/// WorksheetFileError, the message naming the file and the reason) and `sheet` is unchanged.
/// On success the whole worksheet was replaced in one step (a view of it should reset).
void loadWorksheet(Worksheet &sheet, const std::string &path);

/// loadWorksheet in two steps, for a window that reads on another thread and must not keep
/// its own thread busy: readWorksheetForLoading reads the file at `path` into a new worksheet,
/// captions included, touching no other worksheet; takeLoadedWorksheet then puts it in place
/// of `sheet`, which hands it cells (0,0) and (0,1) and its current cell, without copying the
/// cells. readWorksheetForLoading throws as loadWorksheet does; with a `progress`, it is told
/// the share of the loading done now and then, and a false answer stops it with Cancelled.
Worksheet readWorksheetForLoading(const std::string &path, const Progress &progress = {});
void takeLoadedWorksheet(Worksheet &sheet, Worksheet loaded);

/// loadWorksheet on the file's bytes already in memory; `path` only names the file in
/// messages.
void loadWorksheetFromBytes(Worksheet &sheet, std::string_view bytes, std::string_view path);

/// The bytes saveWorksheet writes for `sheet`. Throws WorksheetFileError (naming `path`) for a
/// cell that cannot be written faithfully.
std::string formatWorksheet(const Worksheet &sheet, std::string_view path);

} // namespace rmanova
