// Replacing a file so that it is, at every moment, either the old file or the complete new one.
#pragma once

#include <functional>
#include <string>

namespace rmanova {

/// Writes a new file in place of `path`: `create` makes a temporary file next to the target
/// (same folder, a name no other file has) and renames it over the target only when the file
/// is complete.
///   - `create(temporaryPath)` must create the file at `temporaryPath` only if nothing is
///     there (O_EXCL; a FileError with EEXIST makes replaceFile try another name), write all of
///     it, flush it to the disk (fsync) and close it, throwing FileError on any failure.
///     text/text_file.h has replaceTextFile, which does this with a TextFileWriter.
///   - A symbolic link at `path` is followed: the file it points to is replaced, the link stays.
///     A link pointing nowhere is refused rather than creating a file where it points.
///   - A replaced file keeps its permission bits (read, write, execute) and, where the OS allows,
///   its owner and group.
///   - A folder, anything else but a regular file, or a file the user may not write is refused
///     before anything is created.
/// On any failure (including an exception from `create`) the temporary file is removed and the
/// old file is untouched. OS failures throw FileError naming `path` (never the temporary
/// file) and the reason. A FileError thrown by `create` (such as a writer's own, naming the
/// temporary file) becomes such a FileError for `path` with the same action and OS reason; any
/// other exception from `create` passes through unchanged.
///
/// Which to use: every file the program writes over a file the user chose goes through
/// replaceFile (the worksheet, and any text the window exports). Only where Qt itself writes
/// the file (a picture saved by QImage or QSvgGenerator) does the window use QSaveFile, Qt's
/// form of the same rename; it too writes through a symbolic link and keeps the permissions.
void replaceFile(const std::string &path,
                 const std::function<void(const std::string &temporaryPath)> &create);

} // namespace rmanova
