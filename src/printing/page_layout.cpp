/*
 * Walks the lines once with a running page and y, cutting each into pieces that refer back to the
 * input by line index and byte range, so no text is copied.
 */
#include "printing/page_layout.h"

#include "text/shift_jis.h"

#include <algorithm>

namespace rmanova {
namespace {

constexpr long long kTextLineGap = 2; // device units below a line that holds text

} // namespace

PageLayout layOutPages(const std::vector<std::string> &lines, const DeviceMetrics &device,
                       const CharWidth &charWidth) {
    // long long throughout: the sums below cannot overflow for any int metrics.
    const long long height = std::max(device.textHeight, 0);
    const long long width = std::max(device.printableWidth, 0);
    // May be negative on a very short page; every advance then turns the page. Height 60 with text
    // height 10 gives 40: tops at 0, 12, 24 and 36, then 48 turns.
    const long long pageBottom =
        static_cast<long long>(std::max(device.printableHeight, 0)) - 2 * height;

    PageLayout layout;
    int page = 0;
    long long y = 0;
    auto advance = [&](long long by) {
        y += by;
        if (y > pageBottom) {
            ++page;
            y = 0;
        }
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            advance(height);
            continue;
        }
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t begin = pos;
            long long x = 0;
            while (pos < line.size()) {
                const std::size_t length = shiftJisCharLength(line, pos);
                const long long w = std::max(charWidth(line.substr(pos, length)), 0);
                // Without pos > begin, a character wider than the page would loop forever.
                if (x + w > width && pos > begin) {
                    break; // cut before the first character that does not fit
                }
                x += w;
                pos += length;
            }
            layout.pieces.push_back({i, begin, pos, page, y});
            advance(height + kTextLineGap);
        }
    }
    // Taken from the last piece, not from page, which may already have moved past it.
    layout.pageCount = layout.pieces.empty() ? 1 : layout.pieces.back().page + 1;
    return layout;
}

} // namespace rmanova
