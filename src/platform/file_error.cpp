/*
 * Builds the one-line message for a failed file operation and throws it together with the error
 * number and action, so that a catcher can test or reword them.
 */
#include "platform/file_error.h"

#include <cstring>
#include <utility>

namespace rmanova {

FileError::FileError(const std::string &what, int osError, std::string action)
    : std::runtime_error(what), osError_(osError), action_(std::move(action)) {}

std::string fileErrorMessage(std::string_view path, std::string_view action,
                             std::string_view reason) {
    std::string message = "ファイル \"";
    message.append(path);
    message.append("\" ");
    message.append(action);
    message.append(": ");
    message.append(reason);
    return message;
}

// Takes the error number by value, so building the strings cannot disturb it. ENOENT on "a.csv"
// with "を開けません" gives: ファイル "a.csv" を開けません: No such file or directory.
void throwFileError(std::string_view path, std::string_view action, int osError) {
    throw FileError(fileErrorMessage(path, action, std::strerror(osError)), osError,
                    std::string(action));
}

} // namespace rmanova
