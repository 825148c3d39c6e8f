#include "printing/page_layout.h"

#include <algorithm>

namespace rmanova {
namespace {

constexpr long long kTextLineGap = 2; // device units below a line that holds text

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

} // namespace

std::size_t shiftJisCharLength(std::string_view text, std::size_t pos) {
    if (pos + 1 < text.size() && isLeadByte(static_cast<unsigned char>(text[pos])) &&
        isTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

PageLayout layOutPages(const std::vector<std::string> &lines, const DeviceMetrics &device,
                       const CharWidth &charWidth) {
    // long long throughout: the sums below cannot overflow for any int metrics.
    const long long height = std::max(device.textHeight, 0);
    const long long width = std::max(device.printableWidth, 0);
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
    layout.pageCount = layout.pieces.empty() ? 1 : layout.pieces.back().page + 1;
    return layout;
}

} // namespace rmanova
