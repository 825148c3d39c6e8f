// Reshapes long tables made from arbitrary bytes and checks the result against a plain
// reshaping written here. Each byte pair after the first byte is one row: the first picks a
// subject (of 7) and a condition (of 5), the second its value (blank, an integer, a decimal
// with a point or a comma, or a text that is no number). The first byte picks the trials'
// handling, the conditions' order and the worksheet's decimal symbol, and whether the rows are
// made in blocks instead (subject by subject or condition by condition, then a few changed).
// Checks that:
//   - subjects come in order of first appearance, conditions too or sorted, every pair ever
//     seen has its row and column, a pair never given a value is an empty cell;
//   - with trials refused, the table is refused exactly when a pair has two values, and the
//     message names the second row; averaged, each cell reads as the mean of its values;
//   - a value that is no number is refused exactly when it would be used;
//   - reading straight from the bytes, in one part and in two, its records in one partition and
//     in four, gives the same worksheet or the same message.
#include "analysis/number_reader.h"
#include "data_file/delimited_text.h"
#include "data_file/layout.h"
#include "data_file/long_text.h"
#include "worksheet/worksheet.h"
#include "worksheet_file/worksheet_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace rmanova;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Row {
    std::string subject;
    std::string condition;
    std::string value;
};

std::string valueText(std::uint8_t b) {
    switch (b % 5) {
    case 0:
        return b & 0x80 ? "" : " ";
    case 1:
        return std::to_string(b / 5);
    case 2:
        return std::to_string(b / 5) + ".5";
    case 3:
        return std::to_string(b / 5) + ",25"; // a decimal comma: the file is ';'-separated
    default:
        return b & 0x80 ? "x" : "1.2.3";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    DataFileOptions options;
    options.layout = DataLayout::Long;
    options.trials = data[0] & 1 ? TrialHandling::Mean : TrialHandling::Refuse;
    options.conditionOrder = data[0] & 2 ? ConditionOrder::Sorted : ConditionOrder::FirstAppearance;
    options.decimalSeparator = data[0] & 4 ? ',' : '.';

    // Subjects 3 and 5 have names alike in their first 8 bytes.
    const auto subjectName = [](int subject) {
        return (subject == 3 || subject == 5 ? "participant-" : "s") + std::to_string(subject);
    };
    const auto conditionName = [](int condition) { return std::to_string(condition * 3 + 1); };
    std::vector<Row> rows;
    if ((data[0] & 8) != 0 && size >= 3) {
        // Rows in blocks, subject by subject or condition by condition, as most files list
        // them; each byte pair after the values changes one row: dropped, repeated, swapped
        // with the next, or given another subject.
        const int subjects = data[1] % 7 + 1;
        const int conditionCount = data[2] % 5 + 1;
        const bool bySubject = (data[0] & 16) != 0;
        std::size_t i = 3;
        for (int o = 0; o < (bySubject ? subjects : conditionCount); ++o) {
            for (int in = 0; in < (bySubject ? conditionCount : subjects); ++in) {
                rows.push_back({subjectName(bySubject ? o : in), conditionName(bySubject ? in : o),
                                valueText(i < size ? data[i++] : 5)});
            }
        }
        for (; i + 1 < size && !rows.empty(); i += 2) {
            const std::size_t at = data[i] % rows.size();
            const auto iterator = rows.begin() + static_cast<std::ptrdiff_t>(at);
            switch (data[i + 1] % 4) {
            case 0:
                rows.erase(iterator);
                break;
            case 1:
                rows.insert(iterator, rows[at]);
                break;
            case 2:
                std::swap(rows[at], rows[(at + 1) % rows.size()]);
                break;
            default:
                rows[at].subject = subjectName(data[i + 1] / 4 % 7);
            }
        }
    } else {
        for (std::size_t i = 1; i + 1 < size; i += 2) {
            rows.push_back(
                {subjectName(data[i] % 7), conditionName(data[i] / 7 % 5), valueText(data[i + 1])});
        }
    }
    std::string csv = "s;c;v\n";
    for (const Row &row : rows) {
        csv += row.subject + ";" + row.condition + ";" + row.value + "\n";
    }

    // The plain reshaping.
    std::vector<std::string> subjects;
    std::vector<std::string> conditions;
    std::map<std::pair<std::string, std::string>, std::vector<long double>> cells;
    std::map<std::pair<std::string, std::string>, std::size_t> firstLine;
    bool notANumber = false;
    bool trials = false;
    std::size_t trialLine = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        if (std::find(subjects.begin(), subjects.end(), row.subject) == subjects.end()) {
            subjects.push_back(row.subject);
        }
        if (std::find(conditions.begin(), conditions.end(), row.condition) == conditions.end()) {
            conditions.push_back(row.condition);
        }
        if (row.value.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        const auto key = std::pair{row.subject, row.condition};
        auto value = readNumber(row.value, '.');
        value = value ? value : readNumber(row.value, ',');
        notANumber = notANumber || !value;
        if (!cells[key].empty() && !trials) {
            trials = true;
            trialLine = i + 2;
        }
        cells[key].push_back(value.value_or(0));
    }
    if (options.conditionOrder == ConditionOrder::Sorted) {
        std::sort(
            conditions.begin(), conditions.end(),
            [](const std::string &a, const std::string &b) { return std::stoi(a) < std::stoi(b); });
    }

    const std::string bytes = csv;
    DelimitedTextFormat format;
    format.delimiter = ';';
    // The same table read straight from the bytes, in one part and in two, its records in one
    // partition and in four.
    std::vector<std::string> straight;
    for (const auto &[twoParts, partitionBits] :
         {std::pair{kBytesForTwoParts, 0U}, std::pair{std::size_t{1}, 0U},
          std::pair{kBytesForTwoParts, 2U}, std::pair{std::size_t{1}, 2U}}) {
        try {
            const Worksheet read =
                long_text_detail::readLongText(bytes, format, "fuzz", options, twoParts,
                                               kMaxWorksheetCells, partitionBits)
                    .worksheet;
            std::string cells;
            for (std::int32_t r = 0; r < read.RowCount(); ++r) {
                for (std::int32_t c = 0; c < read.ColCount(); ++c) {
                    cells += std::string(read.Cells(c, r)) + '\0';
                }
            }
            straight.push_back(cells);
        } catch (const DataFileError &e) {
            straight.push_back(std::string("failed: ") + e.what());
        }
    }
    check(std::all_of(straight.begin(), straight.end(),
                      [&](const std::string &s) { return s == straight[0]; }));
    Worksheet sheet;
    try {
        sheet = arrangeWorksheet(readDelimitedText(bytes, format, "fuzz"), options);
    } catch (const DataFileError &e) {
        check(straight[0] == std::string("failed: ") + e.what());
        const std::string message = e.what();
        if (subjects.empty()) {
            return 0; // a header only
        }
        if (trials && options.trials == TrialHandling::Refuse) {
            check(message.find(": " + std::to_string(trialLine) + " 行目 3 列目: 被験者") !=
                  std::string::npos);
            return 0;
        }
        check(notANumber);
        return 0;
    }
    check(!subjects.empty() && !(trials && options.trials == TrialHandling::Refuse));
    check(!notANumber);
    {
        std::string cells;
        for (std::int32_t r = 0; r < sheet.RowCount(); ++r) {
            for (std::int32_t c = 0; c < sheet.ColCount(); ++c) {
                cells += std::string(sheet.Cells(c, r)) + '\0';
            }
        }
        check(straight[0] == cells);
    }
    check(sheet.ColCount() == static_cast<std::int32_t>(conditions.size()) + 1);
    check(sheet.RowCount() == static_cast<std::int32_t>(subjects.size()) + 2);
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        check(sheet.Cells(static_cast<std::int32_t>(c + 1), 1) == conditions[c]);
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            const std::string_view text =
                sheet.Cells(static_cast<std::int32_t>(c + 1), static_cast<std::int32_t>(s + 2));
            const auto found = cells.find({subjects[s], conditions[c]});
            if (found == cells.end()) {
                check(text.empty());
                continue;
            }
            long double sum = 0;
            for (const long double v : found->second) {
                sum += v;
            }
            const long double mean = sum / static_cast<long double>(found->second.size());
            const auto read = readNumber(text, options.decimalSeparator);
            check(read.has_value());
            check(std::fabs(static_cast<double>(*read - mean)) <=
                  1e-12 * std::max(1.0, std::fabs(static_cast<double>(mean))));
        }
    }
    return 0;
}
