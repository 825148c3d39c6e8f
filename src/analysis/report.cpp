#include "analysis/report.h"

#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "analysis/fixed_field.h"
#include "text/integer_field.h"
#include "text/text_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <string_view>

namespace rmanova {
namespace {

constexpr std::string_view kDataTitle = "\x83\x66\x81\x5B\x83\x5E\x20\x3D"; // データ =
constexpr std::string_view kMeansTitle = "\x95\xBD\x8B\xCF\x92\x6C";        // 平均値
// "       平方和　　自由度　　平均平方和　  　    Ｆ" (ideographic spaces between the words)
constexpr std::string_view kTableHeading =
    "\x20\x20\x20\x20\x20\x20\x20\x95\xBD\x95\xFB\x98\x61\x81\x40\x81\x40\x8E\xA9\x97\x52\x93"
    "\x78\x81\x40\x81\x40\x95\xBD\x8B\xCF\x95\xBD\x95\xFB\x98\x61\x81\x40\x20\x20\x81\x40\x20"
    "\x20\x20\x20\x82\x65";
constexpr int kHeadingIndent = 17;
constexpr std::string_view kSubjectsRow =
    "\x94\xED\x8C\xB1\x8E\xD2\x8A\xD4\x20\x20\x20\x20\x20\x20\x20\x20"; // 被験者間
constexpr std::string_view kConditionsRow =
    "\x97\x76\x88\xF6\x81\x69\x8E\xE5\x8C\xF8\x89\xCA\x81\x6A\x20\x20"; // 要因（主効果）
constexpr std::string_view kResidualRow =
    "\x8E\x63\x8D\xB7\x81\x69\x8C\xF0\x8C\xDD\x8D\xEC\x97\x70\x81\x6A"; // 残差（交互作用）

constexpr int kValueWidth = 10; // data and means
constexpr int kValueDecimals = 2;
constexpr int kTableWidth = 15; // sums of squares, mean squares, F
constexpr int kTableDecimals = 3;
constexpr int kDfWidth = 7;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::int32_t kRowsPerChunk = 8192; // rows the data block formats at a time

void writeRow(TextFileWriter &file, std::string_view name, long double ss, std::int32_t df,
              long double ms, const long double *f) {
    std::string line(name);
    appendFixedField(line, ss, kTableWidth, kTableDecimals);
    line += integerField(df, kDfWidth);
    appendFixedField(line, ms, kTableWidth, kTableDecimals);
    if (f != nullptr) {
        appendFixedField(line, *f, kTableWidth, kTableDecimals);
    }
    file.writeLine(line);
}

// Text written in place: room is made before each row, so the fields go straight into it.
class RowText {
public:
    /// Room for `bytes` more; write there, then hand the end to grow().
    char *room(std::size_t bytes) {
        if (capacity_ - size_ < bytes) {
            const std::size_t capacity = std::max(2 * capacity_, size_ + bytes);
            std::unique_ptr<char[]> data(new char[capacity]); // not cleared: written before read
            if (size_ > 0) {
                std::memcpy(data.get(), data_.get(), size_);
            }
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void grow(const char *end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Rows from..end-1 of the data block, each with its line end.
void appendDataRows(RowText &text, const DataMatrix &x, std::int32_t from, std::int32_t end) {
    const std::size_t rowBytes =
        static_cast<std::size_t>(x.k) * fixedFieldCapacity(kValueWidth, kValueDecimals) +
        kLineEnd.size();
    const auto columns = static_cast<std::size_t>(x.k);
    const long double *row = x.values.data() + static_cast<std::size_t>(from - 1) * columns;
    for (std::int32_t i = from; i < end; ++i, row += columns) {
        char *p = text.room(rowBytes);
        for (std::size_t j = 0; j < columns; ++j) {
            p = writeFixedField(p, row[j], kValueWidth, kValueDecimals);
        }
        std::memcpy(p, kLineEnd.data(), kLineEnd.size());
        text.grow(p + kLineEnd.size());
    }
}

} // namespace

void writeDataBlock(TextFileWriter &file, const DataMatrix &x, const Progress &progress) {
    file.writeLine(kDataTitle);
    const std::int32_t chunks = x.n / kRowsPerChunk + (x.n % kRowsPerChunk != 0 ? 1 : 0);
    const auto rowsOf = [&x](std::int32_t chunk) {
        const std::int32_t from = 1 + chunk * kRowsPerChunk;
        return std::pair{from, std::min(from + kRowsPerChunk, x.n + 1)};
    };
    // After the rows before `end` are written.
    const auto written = [&](std::int32_t end) {
        reportProgress(progress, static_cast<double>(end - 1) / std::max(x.n, 1));
    };
    if (chunks < 2) {
        RowText text;
        appendDataRows(text, x, 1, x.n + 1);
        file.write(text.view());
        written(x.n + 1);
        return;
    }
    // Chunks in pairs: this thread formats and writes the first chunk of each pair, a helper
    // formats the second into one of two buffers. While this thread writes the helper's
    // chunk, the helper already formats the next pair's second chunk into the other buffer,
    // so formatting goes on while the pages of the file are written. Everything is written in
    // order. The futures are declared after the buffers, so they go first: on a failure their
    // destructors wait for the helper still writing into a buffer.
    RowText own;
    std::array<RowText, 2> helped;
    std::array<std::future<void>, 2> helping;
    const auto startHelper = [&](std::int32_t pair) {
        const std::int32_t chunk = 2 * pair + 1;
        if (chunk >= chunks) {
            return;
        }
        RowText &text = helped[static_cast<std::size_t>(pair % 2)];
        const auto [from, end] = rowsOf(chunk);
        helping[static_cast<std::size_t>(pair % 2)] =
            std::async(std::launch::async, [&text, &x, from = from, end = end] {
                text.clear();
                appendDataRows(text, x, from, end);
            });
    };
    startHelper(0);
    for (std::int32_t pair = 0; 2 * pair < chunks; ++pair) {
        const auto [from, end] = rowsOf(2 * pair);
        own.clear();
        appendDataRows(own, x, from, end);
        file.write(own.view());
        written(end);
        if (2 * pair + 1 < chunks) {
            const auto slot = static_cast<std::size_t>(pair % 2);
            helping[slot].get();
            startHelper(pair + 1);
            file.write(helped[slot].view());
            written(rowsOf(2 * pair + 1).second);
        }
    }
}

void writeMeans(TextFileWriter &file, const VarianceTable &t) {
    file.writeLine();
    file.writeLine(kMeansTitle);
    std::string line;
    for (const long double c : t.conditionMeans) {
        appendFixedField(line, c, kValueWidth, kValueDecimals);
    }
    file.write(line);
}

void writeVarianceTable(TextFileWriter &file, const VarianceTable &t) {
    file.writeLine(); // ends the means line
    file.writeLine();
    std::string heading(kHeadingIndent, ' ');
    heading += kTableHeading;
    file.writeLine(heading);
    writeRow(file, kSubjectsRow, t.ssSubjects, t.dfSubjects, t.msSubjects, nullptr);
    writeRow(file, kConditionsRow, t.ssConditions, t.dfConditions, t.msConditions, &t.F);
    writeRow(file, kResidualRow, t.ssResidual, t.dfResidual, t.msResidual, nullptr);
}

} // namespace rmanova
