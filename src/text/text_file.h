// Writing text files: bytes as given, CR LF line ends, every failure reported at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rmanova {

/// A failed file operation. The message names the operation, the file and the OS reason:
///   ファイル "/home/a/out.txt" に書き込めません: No space left on device
class FileError : public std::runtime_error {
public:
    FileError(const std::string &what, int osError);
    int osError() const { return osError_; }

private:
    int osError_;
};

/// The message of a failed file operation: ファイル "<path>" <action>: <reason>.
std::string fileErrorMessage(std::string_view path, std::string_view action,
                             std::string_view reason);

/// Throws a FileError for `action` ("を作成できません", ...) on `path`, with the OS reason.
[[noreturn]] void throwFileError(std::string_view path, std::string_view action, int osError);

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

} // namespace rmanova
