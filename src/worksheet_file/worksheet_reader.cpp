// One pass over the file's bytes:
//   1. two counts, each: [bytes <= 0x20 but Ctrl-Z]* (token of bytes > 0x20 | Ctrl-Z | end),
//      then the rest of the line up to and including LF (stopping before Ctrl-Z or at the end);
//   2. the counts are checked (at least one condition, no negative number of subjects, at most
//      kMaxWorksheetCells cells) before the table of cell ends is allocated;
//   3. (ColCount - 1) x (RowCount - 1) cell lines, column by column. Each cell's bytes are moved
//      down to the end of the previous cell's, so the texts end up back to back at the start of
//      the same buffer: a cell never takes more bytes than it consumed from the file, so the
//      write position never passes the read position.
#include "worksheet_file/worksheet_reader.h"

#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace rmanova {
namespace {

static_assert(kMaxWorksheetFileBytes <= std::numeric_limits<std::uint32_t>::max(),
              "cell ends are 32-bit offsets into the file's bytes");

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kBlank = 0x20; // this byte and all below it are blanks around a count
constexpr int kMaxHexDigits = 8;

[[noreturn]] void refuse(std::string_view path, std::string_view reason) {
    throw WorksheetFileError(fileErrorMessage(path, "を読み込めません", reason));
}

int hexDigit(unsigned char b) {
    if (b >= '0' && b <= '9') {
        return b - '0';
    }
    if (b >= 'a' && b <= 'f') {
        return b - 'a' + 10;
    }
    if (b >= 'A' && b <= 'F') {
        return b - 'A' + 10;
    }
    return -1;
}

enum class CountStatus { Ok, NotInteger, OutOfRange };

struct ParsedCount {
    CountStatus status;
    std::int32_t value;
};

// "123", "-7", "+0042" -> decimal; "$1F", "x1f", "0X1F" -> hexadecimal, 1 to 8 digits, taken as
// 32-bit two's complement ("$FFFFFFFF" -> -1). No sign before a hexadecimal number.
ParsedCount parseCount(std::string_view token) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(token[i]); };
    std::size_t hexStart = 0;
    if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X')) {
        hexStart = 1;
    } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        hexStart = 2;
    }
    if (hexStart > 0) {
        const std::size_t digits = token.size() - hexStart;
        if (digits == 0 || digits > kMaxHexDigits) {
            return {CountStatus::NotInteger, 0};
        }
        std::uint32_t value = 0;
        for (std::size_t i = hexStart; i < token.size(); ++i) {
            const int d = hexDigit(byte(i));
            if (d < 0) {
                return {CountStatus::NotInteger, 0};
            }
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        return {CountStatus::Ok, static_cast<std::int32_t>(value)}; // modular since C++20
    }

    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
        i = 1;
    }
    if (i == token.size()) {
        return {CountStatus::NotInteger, 0};
    }
    constexpr std::int64_t kLimit = std::int64_t{1} << 31; // |INT32_MIN|
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    for (; i < token.size(); ++i) {
        if (byte(i) < '0' || byte(i) > '9') {
            return {CountStatus::NotInteger, 0};
        }
        if (!tooLarge) {
            magnitude = magnitude * 10 + (byte(i) - '0');
            tooLarge = magnitude > kLimit; // stays small enough for int64 to hold the next step
        }
    }
    if (tooLarge || (!negative && magnitude == kLimit)) {
        return {CountStatus::OutOfRange, 0};
    }
    return {CountStatus::Ok, static_cast<std::int32_t>(negative ? -magnitude : magnitude)};
}

class Reader {
public:
    Reader(std::string &bytes, std::string_view path)
        : p_(reinterpret_cast<unsigned char *>(bytes.data())), size_(bytes.size()), path_(path) {}

    struct Count {
        std::int32_t value;
        std::size_t line; // 1-based line of its text; 0 when none was there
    };

    Count readCount() {
        while (pos_ < size_ && p_[pos_] <= kBlank && p_[pos_] != kCtrlZ) {
            ++pos_;
        }
        Count count{0, 0};
        if (pos_ < size_ && p_[pos_] != kCtrlZ) {
            const std::size_t start = pos_;
            while (pos_ < size_ && p_[pos_] > kBlank) {
                ++pos_;
            }
            count.line = lineOf(start);
            count.value = checkedCount(
                std::string_view(reinterpret_cast<const char *>(p_ + start), pos_ - start),
                count.line);
        }
        skipRestOfLine();
        return count;
    }

    // Reads one cell line, moving its text to `out`; returns the new end of the texts.
    std::size_t readCell(std::size_t out) {
        while (pos_ < size_) {
            const unsigned char b = p_[pos_++];
            if (b > kCtrlZ) { // the common case: an ordinary byte (LF, CR and Ctrl-Z are below)
                p_[out++] = b;
            } else if (b == kLf) {
                return out;
            } else if (b == kCr) {
                if (pos_ < size_ && p_[pos_] == kLf) {
                    ++pos_;
                    return out;
                } // a lone CR is dropped
            } else if (b == kCtrlZ) {
                skipRestOfLine();
                return out;
            } else {
                p_[out++] = b;
            }
        }
        return out;
    }

    [[noreturn]] void fail(std::string_view reason) const { refuse(path_, reason); }

private:
    void skipRestOfLine() {
        while (pos_ < size_ && p_[pos_] != kCtrlZ) {
            if (p_[pos_++] == kLf) {
                return;
            }
        }
    }

    std::size_t lineOf(std::size_t offset) const {
        return 1 + static_cast<std::size_t>(std::count(p_, p_ + offset, kLf));
    }

    std::int32_t checkedCount(std::string_view token, std::size_t line) const {
        const std::string where = integerField(static_cast<std::int64_t>(line)) + " 行目の \"";
        if (token.size() > kMaxCountBytes) {
            fail(where + shiftJisToUtf8(token.substr(0, kMaxCountBytes)) +
                 "…\" は長すぎて整数として読めません (" +
                 integerField(static_cast<std::int64_t>(kMaxCountBytes)) + " バイトまで)");
        }
        const ParsedCount parsed = parseCount(token);
        switch (parsed.status) {
        case CountStatus::Ok:
            return parsed.value;
        case CountStatus::NotInteger:
            fail(where + shiftJisToUtf8(token) + "\" は整数ではありません");
        case CountStatus::OutOfRange:
            fail(where + shiftJisToUtf8(token) + "\" は 32 ビットの整数に収まりません");
        }
        fail(where + "\" は読めません");
    }

    unsigned char *p_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::string_view path_;
};

} // namespace

std::string_view WorksheetFileContent::cell(std::int32_t col, std::int32_t row) const {
    const std::size_t i =
        static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(rowCount_ - 1) +
        static_cast<std::size_t>(row - 1);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

WorksheetFileContent readWorksheetFile(std::string bytes, std::string_view path) {
    Reader reader(bytes, path);
    if (bytes.size() > kMaxWorksheetFileBytes) {
        reader.fail("ファイルが大きすぎます: " +
                    integerField(static_cast<std::int64_t>(bytes.size())) + " バイト (上限 " +
                    integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes)) + " バイト)");
    }

    const Reader::Count d = reader.readCount();
    const Reader::Count e = reader.readCount();
    if (d.value < 0) {
        reader.fail(integerField(static_cast<std::int64_t>(d.line)) + " 行目の " +
                    integerField(d.value) + " では条件の数が 1 未満になります");
    }
    if (e.value < 0) {
        reader.fail(integerField(static_cast<std::int64_t>(e.line)) + " 行目の " +
                    integerField(e.value) + " では被験者の数が負になります");
    }
    const std::int64_t cols = std::int64_t{d.value} + 2;
    const std::int64_t rows = std::int64_t{e.value} + 2;
    if (cols * rows > kMaxWorksheetCells) { // both below 2^32: the product fits in 64 bits
        reader.fail("表が大きすぎます: " + integerField(cols) + " 列 × " + integerField(rows) +
                    " 行 = " + integerField(cols * rows) + " セル (上限 " +
                    integerField(kMaxWorksheetCells) + " セル)");
    }

    WorksheetFileContent content;
    content.colCount_ = static_cast<std::int32_t>(cols);
    content.rowCount_ = static_cast<std::int32_t>(rows);
    const auto cells = static_cast<std::size_t>((cols - 1) * (rows - 1));
    content.ends_.resize(cells);
    std::size_t out = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        out = reader.readCell(out);
        content.ends_[i] = static_cast<std::uint32_t>(out);
    }
    bytes.resize(out);
    content.text_ = std::move(bytes);
    return content;
}

} // namespace rmanova
