// One pass over the file's bytes, straight into a new worksheet:
//   1. two counts, each: [bytes <= 0x20 but Ctrl-Z]* (token of bytes > 0x20 | Ctrl-Z | end),
//      then the rest of the line up to and including LF (stopping before Ctrl-Z or at the end);
//   2. the counts are checked (at least one condition, no negative number of subjects, at most
//      kMaxWorksheetCells cells) before the worksheet is given its size;
//   3. (ColCount - 1) x (RowCount - 1) cell lines, column by column, each set into its cell as
//      a view of the file's bytes. Only a line holding a lone CR (dropped from the text) is
//      pieced together in a scratch buffer. Once the file ends the remaining cells stay empty.
//
// Speed: the file holds the table column by column, the worksheet row by row, so filling
// the cells in the file's order would write each row's cells far apart, column after column,
// and pull the whole table through the cache once per column. Instead the start of every
// column (and of the second half of its rows) is found first, by counting line ends 64 bytes
// at a time, and the cells are then filled row by row from one cursor per column: for a
// group of columns at a time, and the two halves of the rows by two threads. The result is
// the same worksheet; readWorksheetFileInOrder keeps the plain order to check it against.
#include "worksheet_file/worksheet_reader.h"

#include "analysis/matrix_reading.h"
#include "platform/file_error.h"
#include "text/integer_field.h"
#include "text/shift_jis.h"
#include "text/text_file.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/file_limits.h"
#include "worksheet_file/worksheet_file_words.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <future>
#include <string>
#include <vector>

namespace rmanova {
namespace {

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kBlank = 0x20; // this byte and all below it are blanks around a count
constexpr int kMaxHexDigits = 8;

[[noreturn]] void refuse(std::string_view path, const Message &reason) {
    throw WorksheetFileError(fileErrorMessage(path, file_words::kCannotRead, reason));
}

namespace words = worksheet_file_words;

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
    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }

    /// Whether a Ctrl-Z lies anywhere from here on; without one, every cell line ends just
    /// after its LF (or at the end of the file).
    bool ctrlZAhead() const { return std::memchr(p_ + pos_, kCtrlZ, size_ - pos_) != nullptr; }

    /// Moves past `count` cell lines, or to the end, as that many readCell calls would.
    void skipCells(std::size_t count, bool ctrlZ) {
        if (ctrlZ) {
            for (; count > 0 && !atEnd(); --count) {
                readCell();
            }
            return;
        }
        pos_ = afterLineFeeds(count);
    }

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
            fail(fillIn(file_words::kFileTooLarge,
                        {integerField(static_cast<std::int64_t>(size_)),
                         integerField(static_cast<std::int64_t>(kMaxWorksheetFileBytes))}));
        }
        const Count d = readCount();
        const Count e = readCount();
        if (d.value < 0) {
            fail(fillIn(words::kTooFewConditions,
                        {integerField(static_cast<std::int64_t>(d.line)), integerField(d.value)}));
        }
        if (e.value < 0) {
            fail(fillIn(words::kNegativeSubjects,
                        {integerField(static_cast<std::int64_t>(e.line)), integerField(e.value)}));
        }
        const std::int64_t cols = std::int64_t{d.value} + 2;
        const std::int64_t rows = std::int64_t{e.value} + 2;
        if (cols * rows > kMaxWorksheetCells) { // both below 2^32: the product fits in 64 bits
            fail(fillIn(words::kTableTooLarge,
                        {integerField(cols), integerField(rows), integerField(cols * rows),
                         integerField(kMaxWorksheetCells)}));
        }
        return {static_cast<std::int32_t>(cols), static_cast<std::int32_t>(rows)};
    }

    [[noreturn]] void fail(const Message &reason) const { refuse(path_, reason); }

private:
    static bool endsRun(unsigned char b) {
        return b <= kCtrlZ && (b == kLf || b == kCr || b == kCtrlZ);
    }

    // The position just after the count-th LF from here, or the end. The LFs of 64 bytes at a
    // time are counted from a bit mask of them.
    std::size_t afterLineFeeds(std::size_t count) const {
        std::size_t pos = pos_;
        if (count == 0) {
            return pos;
        }
        constexpr std::size_t kBlock = 64;
        const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
        while (size_ - pos >= kBlock) {
            std::uint64_t mask = 0;
            for (std::size_t i = 0; i < kBlock; i += 16) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_ + pos + i));
                mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
                        << i;
            }
            const auto found = static_cast<std::size_t>(__builtin_popcountll(mask));
            if (found >= count) {
                for (; count > 1; --count) {
                    mask &= mask - 1; // drops the lowest LF
                }
                return pos + static_cast<std::size_t>(__builtin_ctzll(mask)) + 1;
            }
            count -= found;
            pos += kBlock;
        }
        for (; pos < size_; ++pos) {
            if (p_[pos] == kLf && --count == 0) {
                return pos + 1;
            }
        }
        return size_;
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
        const std::string lineNumber = integerField(static_cast<std::int64_t>(line));
        if (token.size() > kMaxCountBytes) {
            fail(fillIn(words::kCountTooLong,
                        {lineNumber, shiftJisToUtf8(token.substr(0, kMaxCountBytes)),
                         integerField(static_cast<std::int64_t>(kMaxCountBytes))}));
        }
        const ParsedCount parsed = parseCount(token);
        switch (parsed.status) {
        case CountStatus::Ok:
            return parsed.value;
        case CountStatus::NotInteger:
            fail(fillIn(words::kNotAnInteger, {lineNumber, shiftJisToUtf8(token)}));
        case CountStatus::OutOfRange:
            fail(fillIn(words::kCountOutOfRange, {lineNumber, shiftJisToUtf8(token)}));
        }
        fail(fillIn(words::kNoCount, {lineNumber}));
    }

    const unsigned char *p_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::string_view path_;
    std::string scratch_;
};

// Which texts a filling sets: all of them; only those that fit inside their cell (the second
// thread, which leaves the others to the first, as CellStore's threads rule asks); or only
// those that do not (the first thread, after the second is done).
enum class Texts { All, Inline, Longer };

// How the longer texts of a filling go into the worksheet: the room for all of them is
// reserved when the first comes (`bytes`, the bytes of every cell line, bound them), so that
// setting them never moves those already set; `skipped` says whether a filling of inline
// texts only met one.
struct LongerTexts {
    std::size_t bytes = 0;
    bool reserved = false;
    bool skipped = false;
};

// Columns filled together, one cursor each: few enough that every cursor's bytes and the
// row being written stay in the cache and the prefetcher follows them all.
constexpr std::int32_t kColumnsPerGroup = 16;
// From this many cells on, a second thread fills the second half of the rows.
constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 16;
// About this many cells are filled between two reports of progress.
constexpr std::int64_t kCellsPerReport = std::int64_t{1} << 18;

// Reports the progress of the filling and stops it on request: the first thread tells the
// caller's Progress (the threads' halves are alike, so its share stands for the whole), and a
// stop it is asked for reaches the second thread through `stop`.
class FillProgress {
public:
    explicit FillProgress(const Progress &progress) : progress_(progress) {}

    /// From the thread that reports: `done` of its own cells are filled.
    void report(double done) {
        if (progress_ && !progress_(done)) {
            stop_ = true;
            throw Cancelled();
        }
    }
    /// From the other thread: whether to give up (the reporting thread throws Cancelled).
    bool stopped() const { return stop_; }
    bool reporting() const { return static_cast<bool>(progress_); }

private:
    const Progress &progress_;
    std::atomic<bool> stop_ = false;
};

// Fills rows [from, end) of columns [1, cols) from the cursors at `starts` (one per column,
// at the column's row `from`), setting the texts `which` says. The thread that reports
// progress passes `reports`; the other one only watches for a stop.
void fillRows(Worksheet &sheet, const Reader &prototype, const std::vector<std::size_t> &starts,
              std::int32_t from, std::int32_t end, Texts which, LongerTexts &longer,
              FillProgress &control, bool reports) {
    const std::int32_t cols = static_cast<std::int32_t>(starts.size()) + 1;
    const bool checks = control.reporting();
    const double cells = static_cast<double>(cols - 1) * static_cast<double>(end - from);
    std::int64_t filled = 0; // cells of the groups before this one
    std::vector<Reader> cursors;
    for (std::int32_t first = 1; first < cols; first += kColumnsPerGroup) {
        const std::int32_t last = std::min(cols, first + kColumnsPerGroup);
        const std::int32_t rowsPerCheck =
            static_cast<std::int32_t>(std::max<std::int64_t>(1, kCellsPerReport / (last - first)));
        cursors.assign(static_cast<std::size_t>(last - first), prototype);
        for (std::int32_t c = first; c < last; ++c) {
            cursors[static_cast<std::size_t>(c - first)].seek(
                starts[static_cast<std::size_t>(c - 1)]);
        }
        for (std::int32_t r = from; r < end; ++r) {
            if (checks && (r - from) % rowsPerCheck == 0) {
                if (reports) {
                    control.report(
                        static_cast<double>(filled + std::int64_t{r - from} * (last - first)) /
                        cells);
                } else if (control.stopped()) {
                    return;
                }
            }
            for (std::int32_t c = first; c < last; ++c) {
                Reader &cursor = cursors[static_cast<std::size_t>(c - first)];
                if (cursor.atEnd()) {
                    continue;
                }
                const std::string_view text = cursor.readCell();
                if (CellStore::fitsInline(text)) {
                    if (which != Texts::Longer) {
                        sheet.setCell(c, r, text);
                    }
                } else if (which == Texts::Inline) {
                    longer.skipped = true;
                } else {
                    if (!longer.reserved) {
                        sheet.reserveTextBytes(longer.bytes);
                        longer.reserved = true;
                    }
                    sheet.setCell(c, r, text);
                }
            }
        }
        filled += std::int64_t{end - from} * (last - first);
    }
}

// A worksheet of `shape` with every cell empty, `progress` asked again after each slice of
// its cells.
Worksheet emptySheetOf(const WorksheetShape &shape, const Progress &progress = {}) {
    Worksheet sheet;
    sheet.setColCount(shape.cols);
    sheet.growRowsInSlices(shape.rows, [&progress] { reportProgress(progress, 0); });
    return sheet;
}

} // namespace

WorksheetShape readWorksheetShape(std::string_view bytes, std::string_view path) {
    return Reader(bytes, path).readShape();
}

Worksheet readWorksheetFile(std::string_view bytes, std::string_view path,
                            const Progress &progress) {
    Reader reader(bytes, path);
    const WorksheetShape shape = reader.readShape();
    Worksheet sheet = emptySheetOf(shape, progress);

    // Where each column starts, and where its second half of rows does.
    const std::int32_t lines = shape.rows - 1; // the label and the values
    const bool twoThreads =
        std::int64_t{shape.cols} * shape.rows >= kCellsForTwoThreads && lines >= 2;
    const std::int32_t middle = twoThreads ? 1 + lines / 2 : shape.rows;
    const bool ctrlZ = reader.ctrlZAhead();
    std::vector<std::size_t> starts;
    std::vector<std::size_t> middles;
    const Reader prototype = reader;
    std::int64_t scanned = 0; // cells since the progress was last asked
    for (std::int32_t c = 1; c < shape.cols; ++c) {
        starts.push_back(reader.position());
        reader.skipCells(static_cast<std::size_t>(middle - 1), ctrlZ);
        middles.push_back(reader.position());
        reader.skipCells(static_cast<std::size_t>(shape.rows - middle), ctrlZ);
        scanned += shape.rows - 1;
        if (scanned >= kCellsPerReport) {
            reportProgress(progress, 0); // a stop asked while the columns are found
            scanned = 0;
        }
    }

    FillProgress control(progress);
    LongerTexts first{reader.position() - starts.front()};
    if (!twoThreads) {
        fillRows(sheet, prototype, starts, 1, shape.rows, Texts::All, first, control, true);
        return sheet;
    }
    // Each thread sets its own cells, as CellStore's threads rule allows: the second only
    // texts that fit inside their cell, and the longer ones it met are set here once it is
    // done, by reading its half again. Declared after what it uses, the future waits for the
    // second thread in its destructor when this one stops with an exception.
    LongerTexts second;
    auto other = std::async(std::launch::async, [&] {
        fillRows(sheet, prototype, middles, middle, shape.rows, Texts::Inline, second, control,
                 false);
    });
    fillRows(sheet, prototype, starts, 1, middle, Texts::All, first, control, true);
    other.get();
    if (second.skipped) {
        const Progress none;
        FillProgress quiet(none);
        fillRows(sheet, prototype, middles, middle, shape.rows, Texts::Longer, first, quiet, false);
    }
    return sheet;
}

WorksheetNumbers readWorksheetNumbers(std::string_view bytes, std::string_view path,
                                      const MatrixReadOptions &options) {
    Reader reader(bytes, path);
    const WorksheetShape shape = reader.readShape();
    const std::int32_t k = shape.cols - 1;
    const std::int32_t n = shape.rows - 2;
    // Where each column's label is, and where the second half's first subject is (row
    // middle + 1), found as readWorksheetFile finds them.
    const std::int32_t middle = matrix_reading::secondHalf(n, k);
    const bool ctrlZ = reader.ctrlZAhead();
    std::vector<std::size_t> labels;
    std::vector<std::size_t> middles;
    for (std::int32_t c = 1; c <= k; ++c) {
        labels.push_back(reader.position());
        reader.skipCells(static_cast<std::size_t>(std::min(middle, n + 1)), ctrlZ);
        middles.push_back(reader.position());
        reader.skipCells(static_cast<std::size_t>(n + 1 - std::min(middle, n + 1)), ctrlZ);
    }
    WorksheetNumbers numbers;
    numbers.labels.reserve(static_cast<std::size_t>(k));
    for (const std::size_t at : labels) {
        Reader label = reader;
        label.seek(at);
        numbers.labels.emplace_back(label.atEnd() ? std::string_view() : label.readCell());
    }

    // A source of one range of subjects: a cursor per column, each reading its lines in
    // order; a column the file ends in has empty cells from there, as in the worksheet.
    struct Cells {
        std::vector<Reader> cursors;
        std::string_view text(std::int32_t, std::int32_t j) {
            Reader &cursor = cursors[static_cast<std::size_t>(j - 1)];
            return cursor.atEnd() ? std::string_view() : cursor.readCell();
        }
    };
    const auto cellsFrom = [&](std::int32_t first) {
        Cells cells{std::vector<Reader>(static_cast<std::size_t>(k), reader)};
        for (std::size_t c = 0; c < cells.cursors.size(); ++c) {
            Reader &cursor = cells.cursors[c];
            cursor.seek(first == 1 ? labels[c] : middles[c]);
            if (first == 1 && !cursor.atEnd()) {
                cursor.readCell(); // past the label
            }
        }
        return cells;
    };
    numbers.reading = matrix_reading::readMatrix(n, k, options, cellsFrom);
    return numbers;
}

namespace detail {

Worksheet readWorksheetFileInOrder(std::string_view bytes, std::string_view path) {
    Reader reader(bytes, path);
    const WorksheetShape shape = reader.readShape();
    Worksheet sheet = emptySheetOf(shape);
    for (std::int32_t c = 1; c < shape.cols && !reader.atEnd(); ++c) {
        for (std::int32_t r = 1; r < shape.rows && !reader.atEnd(); ++r) {
            sheet.setCell(c, r, reader.readCell());
        }
    }
    return sheet;
}

} // namespace detail
} // namespace rmanova
