// Reshapes long tables made from arbitrary bytes and checks the result against a plain
// reshaping written here. Each byte pair after the first byte is one row: the first picks a
// subject (of 7) and a condition (of 5), the second its value (blank, an integer, a decimal
// with a point or a comma, or a text that is no number). The first byte picks the trials'
// handling, the conditions' order and the worksheet's decimal symbol, and whether the rows are
// made in blocks instead (subject by subject or condition by condition, then a few changed),
// and whether the conditions are two columns of levels (a x b, the five conditions of six
// combinations) with a group column beside them, each subject's group from its name or, to be
// changed or blank, from its value's byte.
// Checks that:
//   - subjects come in order of first appearance, conditions too or sorted, every pair ever
//     seen has its row and column, a pair never given a value is an empty cell;
//   - with trials refused, the table is refused exactly when a pair has two values, and the
//     message names the second row; averaged, each cell reads as the mean of its values;
//   - a value that is no number is refused exactly when it would be used;
//   - with two condition columns, the conditions are the product of their levels (each in order
//     of first appearance or sorted), labelled "a_b", a combination on no row an empty
//     condition; a group that is blank or not its subject's first row's is refused naming the
//     earliest such row (or the earliest trial's, when that comes first); the design gives the
//     levels and each subject's group;
//   - reading straight from the bytes, in one part and in two, its records in one partition and
//     in four, gives the same worksheet, design and warnings, or the same message.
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
    std::string group; // with factors
};

// The two condition columns' levels of condition `condition` (0-4).
std::string levelA(int condition) { return std::to_string(condition / 3 * 5 + 2); }
std::string levelB(int condition) { return std::to_string(10 - condition % 3); }

// Everything a reading gives, as one text to compare.
std::string readingText(const ImportedWorksheet &read) {
    std::string text;
    for (std::int32_t r = 0; r < read.worksheet.RowCount(); ++r) {
        for (std::int32_t c = 0; c < read.worksheet.ColCount(); ++c) {
            text += std::string(read.worksheet.Cells(c, r)) + '\0';
        }
    }
    for (const DataFileWarning &warning : read.warnings) {
        text += "warning: " + warning.text.ja + '\0' + warning.text.en + '\0';
    }
    for (const FileWithinFactor &factor : read.design.within) {
        text += "within " + factor.name + '\0';
        for (const std::string &level : factor.levels) {
            text += level + '\0';
        }
    }
    for (const FileBetweenFactor &factor : read.design.between) {
        text += "between " + factor.name + '\0';
        for (std::size_t s = 0; s < factor.levelOf.size(); ++s) {
            text += factor.label(s) + '\0';
        }
    }
    return text;
}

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
    const bool factors = (data[0] & 32) != 0;
    const bool changingGroups = (data[0] & 64) != 0;
    if (factors) {
        const auto column = [](const char *name) {
            return ColumnChoice{ColumnChoice::By::Name, name, 0};
        };
        options.subject = column("s");
        options.condition = column("a");
        options.moreConditions = {column("b")};
        options.between = {column("g")};
        options.value = column("v");
    }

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
                rows.push_back({subjectName(bySubject ? o : in),
                                conditionName(bySubject ? in : o),
                                valueText(i < size ? data[i++] : 5),
                                {}});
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
            rows.push_back({subjectName(data[i] % 7),
                            conditionName(data[i] / 7 % 5),
                            valueText(data[i + 1]),
                            {}});
        }
    }
    // The group of each row: its subject's, from the digits of its name, or from its value.
    for (Row &row : rows) {
        if (changingGroups) {
            const std::uint8_t b = static_cast<std::uint8_t>(row.value.empty() ? 0 : row.value[0]);
            row.group = b % 3 == 0 ? " " : "G" + std::to_string(b % 3);
        } else {
            row.group =
                "G" +
                std::to_string(
                    std::stoi(row.subject.substr(row.subject.find_first_of("0123456789"))) % 2);
        }
    }
    std::string csv = factors ? "v;b;s;g;a\n" : "s;c;v\n";
    for (const Row &row : rows) {
        if (factors) {
            const int c = (std::stoi(row.condition) - 1) / 3;
            csv += row.value + ";" + levelB(c) + ";" + row.subject + ";" + row.group + ";" +
                   levelA(c) + "\n";
        } else {
            csv += row.subject + ";" + row.condition + ";" + row.value + "\n";
        }
    }

    // The plain reshaping. With factors a row's condition is "a_b", and the conditions the
    // product of the levels.
    const auto conditionOf = [&](const Row &row) {
        const int c = (std::stoi(row.condition) - 1) / 3;
        return factors ? levelA(c) + "_" + levelB(c) : row.condition;
    };
    std::vector<std::string> subjects;
    std::vector<std::string> conditions;
    std::vector<std::string> levelsA;
    std::vector<std::string> levelsB;
    std::map<std::string, std::string> groupOf; // by subject: its first row's
    std::size_t groupLine = 0;                  // the first row of a group that is blank or changes
    std::map<std::pair<std::string, std::string>, std::vector<long double>> cells;
    bool notANumber = false;
    bool trials = false;
    std::size_t trialLine = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        if (std::find(subjects.begin(), subjects.end(), row.subject) == subjects.end()) {
            subjects.push_back(row.subject);
            groupOf[row.subject] = row.group;
        }
        if (groupLine == 0 && (row.group == " " || row.group != groupOf[row.subject])) {
            groupLine = i + 2;
        }
        const int c = (std::stoi(row.condition) - 1) / 3;
        for (auto &[levels, level] :
             {std::pair{&levelsA, levelA(c)}, std::pair{&levelsB, levelB(c)},
              std::pair{&conditions, factors ? std::string() : row.condition}}) {
            if (std::find(levels->begin(), levels->end(), level) == levels->end()) {
                levels->push_back(level);
            }
        }
        if (row.value.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        const auto key = std::pair{row.subject, conditionOf(row)};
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
        for (std::vector<std::string> *levels : {&conditions, &levelsA, &levelsB}) {
            std::sort(levels->begin(), levels->end(),
                      [](const std::string &a, const std::string &b) {
                          return std::stoi(a) < std::stoi(b);
                      });
        }
    }
    if (factors) {
        conditions.clear();
        for (const std::string &a : levelsA) {
            for (const std::string &b : levelsB) {
                conditions.push_back(a + "_" + b);
            }
        }
    } else {
        groupLine = 0;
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
            straight.push_back(readingText(long_text_detail::readLongText(
                bytes, format, "fuzz", options, twoParts, kMaxWorksheetCells, partitionBits)));
        } catch (const DataFileError &e) {
            straight.push_back(std::string("failed: ") + e.what());
        }
    }
    check(std::all_of(straight.begin(), straight.end(),
                      [&](const std::string &s) { return s == straight[0]; }));
    ImportedWorksheet imported;
    const Worksheet &sheet = imported.worksheet;
    const bool refusedTrials = trials && options.trials == TrialHandling::Refuse;
    try {
        imported = arrangeWithWarnings(readDelimitedText(bytes, format, "fuzz"), options);
    } catch (const DataFileError &e) {
        check(straight[0] == std::string("failed: ") + e.what());
        const std::string message = e.what();
        if (subjects.empty()) {
            return 0; // a header only
        }
        const std::string valueColumn = factors ? " 行目 1 列目: 被験者" : " 行目 3 列目: 被験者";
        const auto names = [&](std::size_t line, const std::string &what) {
            return message.find(": " + std::to_string(line) + what) != std::string::npos;
        };
        if (groupLine != 0 && (!refusedTrials || groupLine <= trialLine)) {
            // With averaged trials, one that is no number may be met first.
            check(names(groupLine, " 行目 4 列目: ") ||
                  (!refusedTrials && notANumber &&
                   message.find("数値ではありません") != std::string::npos));
            return 0;
        }
        if (refusedTrials) {
            check(names(trialLine, valueColumn));
            return 0;
        }
        check(notANumber);
        return 0;
    }
    check(!subjects.empty() && !refusedTrials && groupLine == 0);
    check(!notANumber);
    check(straight[0] == readingText(imported));
    if (factors) {
        check(imported.design.within.size() == 2 && imported.design.within[0].levels == levelsA &&
              imported.design.within[1].levels == levelsB);
        check(imported.design.between.size() == 1);
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            check(imported.design.between[0].label(s) == groupOf[subjects[s]]);
        }
        const bool combinationOnNoRow =
            std::any_of(conditions.begin(), conditions.end(), [&](const std::string &c) {
                return std::none_of(rows.begin(), rows.end(),
                                    [&](const Row &row) { return conditionOf(row) == c; });
            });
        check(imported.warnings.size() == (combinationOnNoRow ? 1U : 0U));
    } else {
        check(imported.design.empty() && imported.warnings.empty());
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
