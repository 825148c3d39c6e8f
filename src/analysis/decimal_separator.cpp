/*
 * Narrows one UTF-16 unit to a char, with '.' as the fallback for a locale's point.
 */
#include "analysis/decimal_separator.h"

namespace rmanova {

std::optional<char> decimalSeparatorFrom(std::u16string_view text) {
    if (text.size() != 1 || text[0] <= u' ' || text[0] >= 0x7F) {
        return std::nullopt;
    }
    // Only 0x21 to 0x7E get here, so the cast loses nothing.
    return static_cast<char>(text[0]);
}

char localeDecimalSeparator(std::u16string_view point) {
    return decimalSeparatorFrom(point).value_or('.');
}

} // namespace rmanova
