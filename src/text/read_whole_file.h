// Reading a whole file into memory with one read where the file allows it.
#pragma once

#include <cstddef>
#include <string>

namespace rmanova {

/// The bytes of the regular file at `path`. The file is opened, read and closed before this
/// returns, on every path. Throws FileError naming `path` and the reason when the file cannot
/// be opened or read, is a folder or anything else but a regular file (a pipe or a device could
/// block or never end), or holds more than `maxBytes` bytes.
std::string readWholeFile(const std::string &path, std::size_t maxBytes);

} // namespace rmanova
