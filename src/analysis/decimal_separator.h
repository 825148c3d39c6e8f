// The decimal separator the number reader takes, from a locale's decimal point or a text the
// user gave.
//
// The window and the command line both read numbers with the separator of the user's locale;
// the rule that turns the locale's decimal point into a separator is stated here once, beside
// the reader whose grammar it serves, rather than in either of them (their Qt parts only ask
// the locale for its point).
#pragma once

#include <optional>
#include <string_view>

namespace rmanova {

/// The separator `text` names (UTF-16, as Qt hands over a locale's point or an argument): its
/// one character when that is printable ASCII other than the space, else nullopt.
///   decimalSeparatorFrom(u",") -> ','      decimalSeparatorFrom(u"\u066B") -> nullopt (Arabic)
///   decimalSeparatorFrom(u" ") -> nullopt  decimalSeparatorFrom(u",,")     -> nullopt
std::optional<char> decimalSeparatorFrom(std::u16string_view text);

/// The separator for a locale whose decimal point is `point`: decimalSeparatorFrom(point), or
/// '.' when the point is no such character.
char localeDecimalSeparator(std::u16string_view point);

} // namespace rmanova
