/*
 * Copies a text byte by byte into its one-line form, with one loop behind both public functions:
 * shownText passes it a limit in characters, withControlPictures one too large for a message to
 * reach.
 */
#include "cli/shown_text.h"

namespace rmanova {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr char32_t kControlPictures = 0x2400;         // U+2400 ␀ .. U+241F ␟
constexpr std::string_view kDeletePicture = "\u2421"; // ␡

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A UTF-8 continuation byte belongs to the character before it.
bool startsCharacter(unsigned char c) { return (c & 0xC0) != 0x80; }

void appendVisible(std::string &out, unsigned char c) {
    // DEL needs its own case: 0x2400 + 0x7F would give U+247F, which is not its picture.
    if (c == 0x7F) {
        out += kDeletePicture;
        return;
    }
    // U+2400 + c is three bytes in UTF-8: E2 90 80+c.
    const char32_t picture = kControlPictures + c;
    // For a line feed, c = 0x0A, the code point is 0x240A and the bytes are E2 90 8A.
    out += static_cast<char>(0xE0 | (picture >> 12));
    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (picture & 0x3F));
}

std::string shown(std::string_view utf8, std::size_t maxCharacters) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t characters = 0;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        // The limit is tested only where a character starts, so a multi-byte character is not
        // split. A text of exactly maxCharacters gets no ellipsis: with 2, "ab" stays whole and
        // "abc" becomes "ab…".
        if (startsCharacter(c) && characters++ == maxCharacters) {
            out += kEllipsis;
            break;
        }
        if (isControl(c)) {
            appendVisible(out, c);
        } else {
            out += byte;
        }
    }
    return out;
}

} // namespace

std::string shownText(std::string_view utf8, std::size_t maxCharacters) {
    return shown(utf8, maxCharacters);
}

std::string withControlPictures(std::string_view message) {
    return shown(message, std::string_view::npos);
}

} // namespace rmanova
