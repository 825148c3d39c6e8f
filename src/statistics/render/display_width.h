// How many columns of a terminal or a fixed-width font a text takes, for aligning the text
// output's columns. Unicode's East Asian Width property (UAX #11, from ICU) decides:
//   Wide (W) and Fullwidth (F)                       2 columns   "漢", "あ", "Ａ", "😀"
//   combining marks (Mn, Me), format characters (Cf),
//   Hangul medial and final jamo, control characters 0 columns
//   everything else, Ambiguous (A) included          1 column    "a", "ｱ", "η", "²", "–"
// Ambiguous characters count one column, as terminals outside an East Asian legacy setting
// (and most today) draw them. A byte that does not begin valid UTF-8 counts as one
// replacement character.
#pragma once

#include <cstddef>
#include <string_view>

namespace rmanova {

/// The columns `utf8` takes.
std::size_t displayWidth(std::string_view utf8);

} // namespace rmanova
