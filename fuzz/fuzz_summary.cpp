// Runs the complete analysis on small worksheets of extreme, repeated and blank values and
// checks what every reader gets:
//   - reading either gives a summary, or names the first cell that is not a number; the only
//     exception is AnalysisUnavailable (nothing left to analyse);
//   - every number in the table model is finite, every p lies in [0, 1], a number that is not
//     there says why, and no displayed number reads "nan" or "inf";
//   - every format renders without throwing, and the JSON parses, with finite numbers and
//     p-values in [0, 1].
//   byte 0: subjects n (1..20);  byte 1: conditions k (1..20);
//   byte 2: blank cells (0 fail, 1 leave the subject out, 2 and 3 the mixed model), and bit 2
//           the decimal separator (',' instead of '.');
//   then two bytes a cell, subject by subject (missing bytes read as 0):
//     a = 0xFF               a blank cell
//     a >= 0xC0              the same text as an earlier cell (a & 0x3F, counted back), for ties
//     else                   the integer (int8) b times 10 to a power picked by a & 0x0F, from
//                            0 to ±4931; bit 4 adds a fraction ",25"; bit 5 makes it 10^15 + b.
#include "statistics/anova/within_subject.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/summary_model.h"
#include "worksheet/captions.h"
#include "worksheet/worksheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace rmanova;

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_summary: %s\n", what);
        std::abort();
    }
}

bool isPKey(std::string_view key) { return key == "p" || key.starts_with("p_"); }

bool readsAsNotANumber(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

void checkJson(const nlohmann::json &j, std::string_view key) {
    if (j.is_object()) {
        for (const auto &[member, value] : j.items()) {
            checkJson(value, member);
        }
    } else if (j.is_array()) {
        for (const auto &value : j) {
            checkJson(value, key);
        }
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        check(std::isfinite(d), "a JSON number that is not finite");
        if (isPKey(key)) {
            check(d >= 0 && d <= 1, "a JSON p outside [0, 1]");
        }
    }
}

void checkModel(const SummaryModel &model) {
    for (const Table &table : model.tables) {
        if (table.absent()) {
            check(table.rows.empty(), "an absent table with rows");
            continue;
        }
        for (const Row &row : table.rows) {
            check(row.cells.size() == table.columns.size(), "a row without a cell per column");
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const Cell &cell = row.cells[c];
                const ColumnKind kind = table.columns[c].kind;
                if (kind == ColumnKind::Label) {
                    continue;
                }
                if (cell.value) {
                    check(std::isfinite(*cell.value), "a number that is not finite");
                    check(!cell.text.empty(), "a number without its text");
                }
                if (cell.upper) {
                    check(std::isfinite(*cell.upper), "an interval's end that is not finite");
                }
                if (kind == ColumnKind::P && cell.value) {
                    check(*cell.value >= 0 && *cell.value <= 1, "a p outside [0, 1]");
                }
                if (!cell.value && !cell.upper && !cell.text.empty() && row.absentReason.empty()) {
                    check(!cell.reason.empty(), "a number not given without a reason");
                }
                check(!readsAsNotANumber(cell.text), "a number shown as nan or inf");
            }
        }
    }
}

std::string cellText(const std::uint8_t *cell, char separator,
                     const std::vector<std::string> &earlier) {
    const std::uint8_t a = cell[0];
    const auto b = static_cast<std::int8_t>(cell[1]);
    if (a == 0xFF) {
        return "";
    }
    if (a >= 0xC0) {
        if (earlier.empty()) {
            return "0";
        }
        const std::size_t back = (a & 0x3Fu) % earlier.size();
        return earlier[earlier.size() - 1 - back];
    }
    if (a & 0x20u) {
        return std::to_string(1'000'000'000'000'000LL + b);
    }
    static constexpr int kPowers[16] = {0,  0,  0,   1,   -1,   2,    -3,    6,
                                        -9, 15, -15, 300, -300, 4000, -4000, 4931};
    std::string text = std::to_string(b);
    if (a & 0x10u) {
        text += separator;
        text += "25";
    }
    return text + "E" + std::to_string(kPowers[a & 0x0Fu]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::int32_t n = 1 + data[0] % 20;
    const std::int32_t k = 1 + data[1] % 20;
    const int blanks = data[2] & 3;
    const char separator = (data[2] & 4) ? ',' : '.';

    Worksheet sheet;
    sheet.Initialise();
    sheet.setColCount(k + 1);
    sheet.setRowCount(n + 2);
    for (std::int32_t c = 1; c <= k; ++c) {
        sheet.setCell(c, 0, conditionCaption(c));
        sheet.setCell(c, 1, std::string(1, static_cast<char>('A' + c - 1)));
    }
    std::vector<std::string> earlier;
    std::size_t at = 3;
    for (std::int32_t r = 2; r < n + 2; ++r) {
        sheet.setCell(0, r, subjectCaption(r));
        for (std::int32_t c = 1; c <= k; ++c) {
            std::uint8_t cell[2] = {0, 0};
            for (std::uint8_t &byte : cell) {
                byte = at < size ? data[at++] : 0;
            }
            const std::string text = cellText(cell, separator, earlier);
            earlier.push_back(text);
            sheet.setCell(c, r, text);
        }
    }

    SummaryOptions options;
    options.decimalSeparator = separator;
    options.blanks = blanks == 0   ? BlankCells::Fail
                     : blanks == 1 ? BlankCells::LeaveOutSubject
                                   : BlankCells::Missing;
    SummaryReading reading;
    try {
        reading = summarise(sheet, options);
    } catch (const AnalysisUnavailable &) {
        return 0;
    }
    if (!reading.summary) {
        check(reading.failure.has_value(), "neither a summary nor the failing cell");
        return 0;
    }
    const SummaryModel model = summaryModel(*reading.summary);
    checkModel(model);
    for (const OutputFormat format :
         {OutputFormat::Text, OutputFormat::Json, OutputFormat::Html, OutputFormat::Markdown,
          OutputFormat::Latex, OutputFormat::Csv}) {
        const std::string out = render(model, format);
        if (format == OutputFormat::Json) {
            nlohmann::json j;
            try {
                j = nlohmann::json::parse(out);
            } catch (const nlohmann::json::exception &) {
                check(false, "JSON that does not parse");
            }
            checkJson(j, "");
        }
    }
    renderSentencesText(model);
    renderSentencesHtml(model);
    if (options.blanks != BlankCells::Missing) {
        if (const auto intervals = withinSubjectIntervals(reading.data)) {
            for (const Interval &interval : *intervals) {
                check(std::isfinite(interval.low) && std::isfinite(interval.high),
                      "a plotted interval that is not finite");
            }
        }
    }
    return 0;
}
