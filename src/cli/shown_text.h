// Texts from outside (a cell, an argument) inside the command line's one-line messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rmanova {

/// The most characters of a cell's text or an argument that a message shows; a longer text
/// is cut there and ends with "…".
inline constexpr std::size_t kShownCharacters = 80;

/// `utf8` as one line: every control character (U+0000..U+001F, U+007F) becomes its visible
/// picture (U+2400..U+241F, U+2421), so a NUL, a line end or an escape sequence neither cuts
/// nor breaks the line nor reaches the terminal; and after `maxCharacters` characters the rest
/// becomes "…". Shift-JIS has no control pictures, so a shown picture always stands for a
/// control byte. Bytes that are not UTF-8 pass unchanged and count one character each.
///   shownText("1\0 2")            -> "1␀ 2"
///   shownText("a\tb")             -> "a␉b"
///   shownText(100 x "x")          -> 80 x "x" + "…"
std::string shownText(std::string_view utf8, std::size_t maxCharacters = kShownCharacters);

/// `message` with its control characters shown as shownText shows them, never cut: for a
/// whole message that must stay one line (not oneLine of span_writer.h, which makes them
/// spaces in a table).
///   withControlPictures("a\nb") -> "a␊b"
std::string withControlPictures(std::string_view message);

} // namespace rmanova
