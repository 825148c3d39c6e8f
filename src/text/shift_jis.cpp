#include "text/shift_jis.h"

#include "platform/system_calls.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace rmanova {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// One iconv descriptor per direction and thread, opened on first use: a descriptor holds the
// state of the conversion under way, and the analysis converts labels on a worker thread while
// the window converts cells.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(systemCalls().iconvOpen(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            std::string message = "iconv cannot convert from ";
            message.append(from).append(" to ").append(to);
            throw std::runtime_error(message);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much of [in, in + inLeft) as it can, appending to out. Returns the errno
    // that stopped it (0 when all input was used); in and inLeft point past what was used.
    int convert(const char *&in, std::size_t &inLeft, std::string &out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char buffer[4096];
            char *outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            char *inPtr = const_cast<char *>(in);
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
            in = inPtr;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (error != 0 && error != E2BIG) {
                return error;
            }
        }
        return 0;
    }

private:
    iconv_t cd_;
};

// Decodes the UTF-8 sequence at s (at least one byte); returns U+FFFD for a malformed one.
char32_t firstCodePoint(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    int length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0 || static_cast<std::size_t>(length) > s.size()) {
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

} // namespace

ShiftJisEncoding utf8ToShiftJis(std::string_view utf8) {
    thread_local Converter encoder("CP932", "UTF-8");
    ShiftJisEncoding result;
    result.bytes.reserve(utf8.size());
    const char *in = utf8.data();
    std::size_t left = utf8.size();
    if (encoder.convert(in, left, result.bytes) != 0) {
        result.unencodable = firstCodePoint(std::string_view(in, left));
    }
    return result;
}

std::string shiftJisToUtf8(std::string_view shiftJis) {
    thread_local Converter decoder("UTF-8", "CP932");
    std::string out;
    out.reserve(shiftJis.size() + shiftJis.size() / 2);
    const char *in = shiftJis.data();
    std::size_t left = shiftJis.size();
    while (decoder.convert(in, left, out) != 0) {
        out.append(kReplacement); // EILSEQ, or EINVAL for a lead byte cut off at the end
        ++in;
        --left;
    }
    return out;
}

namespace {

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

} // namespace rmanova
