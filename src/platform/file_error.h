// A failed file operation, with a message a user can act on, in both languages: what was being
// done, the file and the operating system's reason.
//   ファイル "/home/a/out.txt" に書き込めません: No space left on device
//   Cannot write to "/home/a/out.txt": No space left on device
#pragma once

#include "language/bilingual.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace rmanova {

namespace file_words {

// What could not be done: Japanese after the file's name, English before it.
inline constexpr Word kCannotOpen{"を開けません", "Cannot open"};
inline constexpr Word kCannotRead{"を読み込めません", "Cannot read"};
inline constexpr Word kCannotCreate{"を作成できません", "Cannot create"};
inline constexpr Word kCannotWrite{"に書き込めません", "Cannot write to"};
inline constexpr Word kCannotClose{"を閉じられません", "Cannot close"};
inline constexpr Word kCannotSave{"に保存できません", "Cannot save to"};
inline constexpr Word kCannotDelete{"を削除できません", "Cannot delete"};

// Why, besides the operating system's reasons.
inline constexpr Word kNotARegularFile{"通常のファイルではありません", "not a regular file"};
/// %1 the file's size, %2 the limit, in bytes.
inline constexpr Word kFileTooLarge{"ファイルが大きすぎます: %1 バイト (上限 %2 バイト)",
                                    "the file is too large: %1 bytes (at most %2 bytes)"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kCannotOpen, &kCannotRead,   &kCannotCreate,    &kCannotWrite,  &kCannotClose,
    &kCannotSave, &kCannotDelete, &kNotARegularFile, &kFileTooLarge,
};

} // namespace file_words

/// A failed file operation. The message names the operation, the file and the OS reason:
///   ファイル "/home/a/out.txt" に書き込めません: No space left on device
class FileError : public TranslatedError<std::runtime_error> {
public:
    /// `action` is what failed (file_words::kCannotCreate, ...), when the message is of that form.
    FileError(Message what, int osError, const Word *action = nullptr);
    /// The same with a message of one text and the action by its Japanese words
    /// ("を作成できません"), for a caller that has no Word for them.
    FileError(const std::string &what, int osError, std::string_view action = {});
    int osError() const { return osError_; }
    const Word *action() const { return action_; }

private:
    int osError_;
    const Word *action_;
};

/// The message of a failed file operation: ファイル "<path>" <action>: <reason>, and
/// <action> "<path>": <reason>.
Message fileErrorMessage(std::string_view path, const Word &action, const Message &reason);

/// The operating system's reason for `osError` in both languages: strerror's words (in the
/// locale's language) and its English description.
Message osReason(int osError);

/// Throws a FileError for `action` (file_words::kCannotCreate, ...) on `path`, with the OS
/// reason.
[[noreturn]] void throwFileError(std::string_view path, const Word &action, int osError);
/// The same with the action by its Japanese words, one of file_words' ("を作成できません").
[[noreturn]] void throwFileError(std::string_view path, std::string_view action, int osError);

} // namespace rmanova
