// Writing text files: bytes as given, CR LF line ends, every failure reported at once
// (FileError, platform/file_error.h).
#pragma once

#include "platform/file_error.h"

#include <functional>
#include <string>
#include <string_view>

namespace rmanova {

/// A text file open for writing. The constructor creates the file, or empties an existing one
/// (Truncate), or creates it only when nothing is at the path yet (CreateNew). Writes are
/// buffered; a failure of any operation throws FileError. The destructor closes the file on
/// every path; call close() to learn whether the last writes reached the file.
class TextFileWriter {
public:
    enum class Mode { Truncate, CreateNew };

    explicit TextFileWriter(std::string path, Mode mode = Mode::Truncate);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    void write(std::string_view bytes);
    /// Writes `bytes` followed by CR LF.
    void writeLine(std::string_view bytes = {});
    /// Hands everything written so far to the OS and waits until it is on the disk.
    void sync();
    /// Flushes and closes; further writes are errors.
    void close();

private:
    void flush();
    void writeAll(std::string_view bytes);

    std::string path_;
    int fd_ = -1;
    std::string buffer_;
};

/// Writes a text file in place of `path` without ever leaving it half written: `write` fills
/// a new temporary file next to it, which is flushed to the disk and renamed over `path` only
/// when complete (platform/replace_file.h says what happens to links, permissions and
/// failures). A FileError names `path`.
void replaceTextFile(const std::string &path, const std::function<void(TextFileWriter &)> &write);

} // namespace rmanova
