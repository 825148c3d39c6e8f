// The text of the error box that ends a failed command.
#pragma once

class QString;

namespace rmanova {

/// `description` with a full stop appended when its last character sorts after the full
/// stop: after a letter, a digit or a Japanese character, not after ")", "." or a space.
///   "Division by zero"       -> "Division by zero."
///   "... (No such file)"     -> "... (No such file)"
QString withFullStop(const QString &description);

} // namespace rmanova
