#include "analysis/report.h"

#include "analysis/anova.h"
#include "analysis/data_matrix.h"
#include "analysis/fixed_field.h"
#include "text/integer_field.h"
#include "text/text_file.h"

#include <algorithm>
#include <future>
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

// Rows from..end-1 of the data block, each with its line end.
void appendDataRows(std::string &text, const DataMatrix &x, std::int32_t from, std::int32_t end) {
    for (std::int32_t i = from; i < end; ++i) {
        for (std::int32_t j = 1; j <= x.k; ++j) {
            appendFixedField(text, x(i, j), kValueWidth, kValueDecimals);
        }
        text += kLineEnd;
    }
}

} // namespace

void writeDataBlock(TextFileWriter &file, const DataMatrix &x) {
    file.writeLine(kDataTitle);
    if (x.n < 2 * kRowsPerChunk) {
        std::string text;
        appendDataRows(text, x, 1, x.n + 1);
        file.write(text);
        return;
    }
    // Chunks in pairs: a second thread formats the second chunk of each pair while this one
    // formats the first; both are written in order. Should this thread fail, the future's
    // destructor waits for the helper before the strings go.
    std::string first;
    std::string second;
    for (std::int32_t from = 1; from <= x.n; from += 2 * kRowsPerChunk) {
        const std::int32_t middle = std::min(from + kRowsPerChunk, x.n + 1);
        const std::int32_t end = std::min(middle + kRowsPerChunk, x.n + 1);
        auto helper = std::async(std::launch::async, [&second, &x, middle, end] {
            second.clear();
            appendDataRows(second, x, middle, end);
        });
        first.clear();
        appendDataRows(first, x, from, middle);
        helper.get();
        file.write(first);
        file.write(second);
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
