// One pass over the file's bytes, straight into a new worksheet:
//   1. two counts, each: [bytes <= 0x20 but Ctrl-Z]* (token of bytes > 0x20 | Ctrl-Z | end),
//      then the rest of the line up to and including LF (stopping before Ctrl-Z or at the end);
//   2. the counts are checked (at least one condition, no negative number of subjects, at most
//      kMaxWorksheetCells cells) before the worksheet is given its size;
//   3. (ColCount - 1) x (RowCount - 1) cell lines, column by column, each set into its cell as
//      a view of the file's bytes. Only a line holding a lone CR (dropped from the text) is
//      pieced together in a scratch buffer. Once the file ends the remaining cells stay empty.
#include "worksheet_file/worksheet_reader.h"

#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <cstddef>

namespace rmanova {
namespace {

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
    Reader(std::string_view bytes, std::string_view path)
        : p_(reinterpret_cast<const unsigned char *>(bytes.data())), size_(bytes.size()),
          path_(path) {}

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

    bool atEnd() const { return pos_ == size_; }

    // Reads one cell line; the text is valid until the next call.
    std::string_view readCell() {
        std::size_t start = pos_;
        bool pieced = false; // the text is being put together in scratch_
        for (;;) {
            while (pos_ < size_ && !endsRun(p_[pos_])) {
                ++pos_;
            }
            const std::string_view run(reinterpret_cast<const char *>(p_ + start), pos_ - start);
            if (pos_ < size_ && p_[pos_] == kCr && !(pos_ + 1 < size_ && p_[pos_ + 1] == kLf)) {
                if (!pieced) { // a lone CR is dropped and the text goes on after it
                    scratch_.clear();
                    pieced = true;
                }
                scratch_.append(run);
                start = ++pos_;
                continue;
            }
            if (pos_ < size_) {
                const unsigned char end = p_[pos_];
                pos_ += end == kCr ? 2 : 1; // LF, CR LF or Ctrl-Z
                if (end == kCtrlZ) {
                    skipRestOfLine();
                }
            }
            if (!pieced) {
                return run;
            }
            scratch_.append(run);
            return scratch_;
        }
    }

    // Checks the worksheet's size against the limits and returns it as {ColCount, RowCount}.
    WorksheetShape readShape() {
        if (size_ > kMaxWorksheetFileBytes) {
            fail("ファイルが大きすぎます: " + integerField(static_cast<std::int64_t>(size_)) +
                 " バイト (上限 " +
                 integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes)) + " バイト)");
        }
        const Count d = readCount();
        const Count e = readCount();
        if (d.value < 0) {
            fail(integerField(static_cast<std::int64_t>(d.line)) + " 行目の " +
                 integerField(d.value) + " では条件の数が 1 未満になります");
        }
        if (e.value < 0) {
            fail(integerField(static_cast<std::int64_t>(e.line)) + " 行目の " +
                 integerField(e.value) + " では被験者の数が負になります");
        }
        const std::int64_t cols = std::int64_t{d.value} + 2;
        const std::int64_t rows = std::int64_t{e.value} + 2;
        if (cols * rows > kMaxWorksheetCells) { // both below 2^32: the product fits in 64 bits
            fail("表が大きすぎます: " + integerField(cols) + " 列 × " + integerField(rows) +
                 " 行 = " + integerField(cols * rows) + " セル (上限 " +
                 integerField(kMaxWorksheetCells) + " セル)");
        }
        return {static_cast<std::int32_t>(cols), static_cast<std::int32_t>(rows)};
    }

    [[noreturn]] void fail(std::string_view reason) const { refuse(path_, reason); }

private:
    static bool endsRun(unsigned char b) {
        return b <= kCtrlZ && (b == kLf || b == kCr || b == kCtrlZ);
    }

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

    const unsigned char *p_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::string_view path_;
    std::string scratch_;
};

} // namespace

WorksheetShape readWorksheetShape(std::string_view bytes, std::string_view path) {
    return Reader(bytes, path).readShape();
}

Worksheet readWorksheetFile(std::string_view bytes, std::string_view path) {
    Reader reader(bytes, path);
    const WorksheetShape shape = reader.readShape();
    Worksheet sheet;
    sheet.setColCount(shape.cols);
    sheet.setRowCount(shape.rows);
    for (std::int32_t c = 1; c < shape.cols && !reader.atEnd(); ++c) {
        for (std::int32_t r = 1; r < shape.rows && !reader.atEnd(); ++r) {
            sheet.setCell(c, r, reader.readCell());
        }
    }
    return sheet;
}

} // namespace rmanova
