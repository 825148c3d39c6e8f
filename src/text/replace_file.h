// Replacing a file so that it is, at every moment, either the old file or the complete new one.
#pragma once

#include <functional>
#include <string>

namespace rmanova {

class TextFileWriter;

/// Writes a new file in place of `path`: `write` fills a temporary file created next to the
/// target (same folder, a name no other file has), which is flushed to the disk and renamed
/// over the target only when everything is written.
///   - A symbolic link at `path` is followed: the file it points to is replaced, the link stays.
///     A link pointing nowhere is refused rather than creating a file where it points.
///   - A replaced file keeps its permission bits (read, write, execute) and, where the OS allows,
///   its owner and group.
///   - A folder, anything else but a regular file, or a file the user may not write is refused
///     before anything is created.
/// On any failure (including an exception from `write`) the temporary file is removed and the
/// old file is untouched. OS failures throw FileError naming `path` (never the temporary
/// file) and the reason. A FileError thrown by `write` (such as the writer's own, naming the
/// temporary file) becomes such a FileError for `path` with the same OS reason; any other
/// exception from `write` passes through unchanged.
void replaceFile(const std::string &path, const std::function<void(TextFileWriter &)> &write);

} // namespace rmanova
