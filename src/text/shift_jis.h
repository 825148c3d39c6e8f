// Conversion between Unicode (UTF-8) and Shift-JIS as Windows writes it (code page 932).
// Cell texts live in the program as Shift-JIS bytes; only the window and the printer convert.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rmanova {

struct ShiftJisEncoding {
    std::string bytes;                   ///< the Shift-JIS bytes (complete only on success)
    std::optional<char32_t> unencodable; ///< the first character with no Shift-JIS form
    bool ok() const { return !unencodable; }
};

/// Encodes UTF-8 text as Shift-JIS. The JIS/Microsoft variant pairs (wave dash U+301C,
/// double vertical line U+2016, minus sign U+2212, cent, pound, not sign) take their CP932
/// codes. A character with no Shift-JIS form is reported, never replaced; malformed UTF-8
/// reports U+FFFD.
ShiftJisEncoding utf8ToShiftJis(std::string_view utf8);

/// Decodes Shift-JIS bytes as UTF-8. A byte that does not start a valid Shift-JIS sequence
/// becomes U+FFFD and decoding goes on with the next byte, so any bytes can be shown.
std::string shiftJisToUtf8(std::string_view shiftJis);

/// The length in bytes (1 or 2) of the Shift-JIS character starting at text[pos]: 2 for a
/// lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E, 0x80-0xFC), else 1.
std::size_t shiftJisCharLength(std::string_view text, std::size_t pos);

} // namespace rmanova
