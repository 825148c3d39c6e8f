// Lays arbitrary Shift-JIS lines out on arbitrary devices. The first 6 bytes give the text
// height, printable width and height; the rest, split at LF, are the lines. Checks that the
// layout ends, covers every byte of every non-empty line once and in order, and never cuts
// a two-byte character.
#include "printing/page_layout.h"
#include "text/shift_jis.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    auto signed16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<std::int16_t>(data[at] | data[at + 1] << 8));
    };
    const rmanova::DeviceMetrics device{signed16(0) % 200, signed16(2), signed16(4)};
    std::vector<std::string> lines(1);
    for (std::size_t i = 6; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    const auto width = [](std::string_view c) {
        return c.size() == 2 ? 20 : (static_cast<unsigned char>(c[0]) % 13) - 1;
    };
    const rmanova::PageLayout layout = rmanova::layOutPages(lines, device, width);

    std::size_t line = 0;
    std::size_t next = 0;
    for (const auto &piece : layout.pieces) {
        while (line < lines.size() && next == lines[line].size()) {
            ++line;
            next = 0;
        }
        if (piece.line != line || piece.begin != next || piece.end <= piece.begin ||
            piece.end > lines[line].size() || piece.page < 0 || piece.page >= layout.pageCount) {
            std::abort();
        }
        // A cut falls on a character boundary: walk the characters from the line's start.
        std::size_t at = 0;
        while (at < piece.end) {
            at += rmanova::shiftJisCharLength(lines[line], at);
        }
        if (at != piece.end) {
            std::abort();
        }
        next = piece.end;
    }
    while (line < lines.size() && next == lines[line].size()) {
        ++line;
        next = 0;
    }
    if (line != lines.size()) {
        std::abort(); // some text was never placed
    }
    return 0;
}
