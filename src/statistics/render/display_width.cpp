/*
 * Adds up the columns of a UTF-8 text by decoding it one code point at a time and classifying each
 * through ICU's character properties.
 */
#include "statistics/render/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace rmanova {
namespace {

int columnsOf(UChar32 c) {
    if (c < 0) {
        return 1; // malformed UTF-8: one replacement character
    }
    if (u_iscntrl(c)) {
        return 0;
    }
    switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
        return 0;
    default:
        break;
    }
    // Decomposed 한 is U+1112, U+1161, U+11AB: 2 + 0 + 0 columns, the same as the single wide
    // syllable.
    if (c >= 0x1160 && c <= 0x11FF) {
        return 0; // Hangul medial vowels and final consonants join the syllable before them
    }
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
        return 2;
    default:
        return 1;
    }
}

} // namespace

std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    const auto *s = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves i past the bytes it decodes, so the loop header has no step, and sets c
        // negative for malformed input.
        U8_NEXT(s, i, length, c);
        width += static_cast<std::size_t>(columnsOf(c));
    }
    return width;
}

} // namespace rmanova
