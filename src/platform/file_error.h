// A failed file operation, with a message a user can act on: what was being done, the file
// and the operating system's reason.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rmanova {

/// A failed file operation. The message names the operation, the file and the OS reason:
///   ファイル "/home/a/out.txt" に書き込めません: No space left on device
class FileError : public std::runtime_error {
public:
    /// `action` is what failed ("を作成できません", ...), when the message is of that form.
    FileError(const std::string &what, int osError, std::string action = {});
    int osError() const { return osError_; }
    const std::string &action() const { return action_; }

private:
    int osError_;
    std::string action_;
};

/// The message of a failed file operation: ファイル "<path>" <action>: <reason>.
std::string fileErrorMessage(std::string_view path, std::string_view action,
                             std::string_view reason);

/// Throws a FileError for `action` ("を作成できません", ...) on `path`, with the OS reason.
[[noreturn]] void throwFileError(std::string_view path, std::string_view action, int osError);

} // namespace rmanova
