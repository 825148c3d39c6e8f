/*
 * Builds and throws the errors of failed file operations. throwFileError joins the path, the
 * action and osReason's text through fileErrorMessage, and the FileError also keeps the error
 * number and a pointer to the action's Word. An action given in Japanese words goes through
 * actionNamed first, so that a known one gets its English text.
 */
#include "platform/file_error.h"

#include <cstring>
#include <utility>

namespace rmanova {
namespace {

// The action whose Japanese words are `japanese`, or nullptr.
const Word *actionNamed(std::string_view japanese) {
    // These Words are constants that live as long as the program, so a FileError can keep the
    // pointer.
    for (const Word *action :
         {&file_words::kCannotOpen, &file_words::kCannotRead, &file_words::kCannotCreate,
          &file_words::kCannotWrite, &file_words::kCannotClose, &file_words::kCannotSave,
          &file_words::kCannotDelete}) {
        if (japanese == action->ja) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

FileError::FileError(Message what, int osError, const Word *action)
    : TranslatedError(std::move(what)), osError_(osError), action_(action) {}

FileError::FileError(const std::string &what, int osError, std::string_view action)
    : FileError(Message(what, what), osError, actionNamed(action)) {}

Message fileErrorMessage(std::string_view path, const Word &action, const Message &reason) {
    std::string ja = "ファイル \"";
    ja.append(path);
    ja.append("\" ");
    ja.append(action.ja);
    ja.append(": ");
    ja.append(reason.ja);
    std::string en = action.en;
    en.append(" \"");
    en.append(path);
    en.append("\": ");
    en.append(reason.en);
    return Message(std::move(ja), std::move(en));
}

Message osReason(int osError) {
    std::string local = std::strerror(osError);
    // Null for an unknown error number; strerror's words then serve as the English too.
    const char *english = ::strerrordesc_np(osError);
    return Message(std::move(local), english != nullptr ? english : std::strerror(osError));
}

void throwFileError(std::string_view path, const Word &action, int osError) {
    throw FileError(fileErrorMessage(path, action, osReason(osError)), osError, &action);
}

void throwFileError(std::string_view path, std::string_view action, int osError) {
    if (const Word *known = actionNamed(action)) {
        throwFileError(path, *known, osError);
    }
    // The temporary Word only points into this string, so the FileError is given no action to
    // keep.
    const std::string words(action); // the same words in both languages
    throw FileError(fileErrorMessage(path, Word(words.c_str(), words.c_str()), osReason(osError)),
                    osError);
}

} // namespace rmanova
