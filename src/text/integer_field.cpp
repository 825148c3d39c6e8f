/*
 * Writes the digits to a stack buffer first, because the padding depends on their count.
 */
#include "text/integer_field.h"

#include <charconv>

namespace rmanova {

std::string integerField(std::int64_t value, int width) {
    // The longest 64-bit value takes 20 characters with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<int>(end - digits);
    std::string text;
    if (width > length) {
        text.assign(static_cast<std::size_t>(width - length), ' ');
    }
    text.append(digits, end);
    return text;
}

} // namespace rmanova
