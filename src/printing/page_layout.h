// Places the listing's lines on printed pages, as plain-text printer output does:
//
//   - text starts at the top-left corner of the printable area; every printed line starts
//     at the left edge (x = 0);
//   - a line holding text advances the position by the font's height + 2 device units, an
//     empty line by the font's height alone;
//   - after each printed line, when the position lies below printableHeight - 2 * height,
//     the next line starts at the top of a new page (a page that would stay empty at the
//     end is not started);
//   - a line wider than the printable width is cut before the first character that does not
//     fit, never inside a two-byte Shift-JIS character, and the rest continues on the next
//     printed line (which may again be cut). A printed line always takes at least one
//     character, so a page narrower than one character still makes progress.
//
// Example, height 10, printable width 50, every byte 10 units wide: "", "", "Data =", "ab" ->
//   page 0: y 20 "Data ", y 32 "=", y 44 "ab"
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// What the layout needs to know of the output device, in device units.
struct DeviceMetrics {
    int textHeight = 0;      ///< the font's line height
    int printableWidth = 0;  ///< width of the printable area
    int printableHeight = 0; ///< height of the printable area
};

/// Width in device units of one character, given as its Shift-JIS bytes (one byte, or a
/// lead and a trail byte). Widths add up along a line; negative answers count as 0.
using CharWidth = std::function<int(std::string_view sjisChar)>;

/// One printed line: bytes [begin, end) of lines[line], drawn at the left edge with its top
/// at y on page `page` (both from 0).
struct PlacedText {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    int page = 0;
    long long y = 0;
    friend bool operator==(const PlacedText &, const PlacedText &) = default;
};

struct PageLayout {
    std::vector<PlacedText> pieces; ///< in print order; empty lines place nothing
    int pageCount = 1;              ///< pages to print, at least 1
};

/// Lays `lines` (Shift-JIS bytes) out on pages of the given device. Linear in the number of
/// bytes; any metrics are accepted (negative ones count as 0).
PageLayout layOutPages(const std::vector<std::string> &lines, const DeviceMetrics &device,
                       const CharWidth &charWidth);

} // namespace rmanova
