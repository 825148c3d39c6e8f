// The summary as plain text (UTF-8, LF): the title and design lines, then each table under its
// title with its columns aligned by display width (labels to the left, numbers to the right,
// two spaces between columns, no trailing spaces), its notes and its sentences indented:
//
//   分散分析表
//   変動因  平方和  df  平均平方      F       p
//   被験者   12.50   4     3.125
//   条件     ...
//     未定義の理由: ...
//     結果の記述:
//       条件: F(3, 12) = 24.76, p < .001, η²p = .86
#include "statistics/render/display_width.h"
#include "statistics/render/render_support.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

#include <algorithm>
#include <vector>

namespace rmanova {
namespace {

using render_support::isNumeric;

constexpr std::size_t kColumnGap = 2;
constexpr const char *kIndent = "  ";

std::string aligned(const Table &t) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(t.rows.size() + 1);
    std::vector<std::string> header;
    for (const Column &c : t.columns) {
        header.push_back(oneLine(c.header.plain()));
    }
    rows.push_back(std::move(header));
    for (const Row &row : t.rows) {
        std::vector<std::string> cells;
        for (const Cell &cell : row.cells) {
            cells.push_back(oneLine(cell.text));
        }
        rows.push_back(std::move(cells));
    }

    std::vector<std::size_t> widths(t.columns.size(), 0);
    std::vector<std::vector<std::size_t>> cellWidths;
    cellWidths.reserve(rows.size());
    for (const auto &row : rows) {
        std::vector<std::size_t> w;
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            w.push_back(displayWidth(row[c]));
            widths[c] = std::max(widths[c], w.back());
        }
        cellWidths.push_back(std::move(w));
    }

    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < cellWidths[r].size(); ++c) {
            const std::string pad(widths[c] - cellWidths[r][c], ' ');
            if (c > 0) {
                line += std::string(kColumnGap, ' ');
            }
            line += isNumeric(t.columns[c].kind) ? pad + rows[r][c] : rows[r][c] + pad;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

} // namespace

std::string renderText(const SummaryModel &model) {
    std::string out = model.title + "\n";
    for (const std::string &line : model.lines) {
        out += line + "\n";
    }
    for (const Table &t : model.tables) {
        out += "\n" + t.title + "\n";
        if (t.absent()) {
            out +=
                kIndent +
                oneLine(fillIn(words::kUndefinedWithReason.in(model.language), {t.absentReason})) +
                "\n";
            continue;
        }
        out += aligned(t);
        for (const RichText &note : t.notes) {
            out += kIndent + oneLine(note.plain()) + "\n";
        }
        if (!t.sentences.empty()) {
            out += kIndent + std::string(words::kSentences.in(model.language)) + ":\n";
            for (const Sentence &s : t.sentences) {
                out += kIndent + std::string(kIndent) + render_support::sentenceLine(s) + "\n";
            }
        }
    }
    return out;
}

std::string renderSentencesText(const SummaryModel &model) {
    std::string out;
    for (const Table &t : model.tables) {
        for (const Sentence &s : t.sentences) {
            out += render_support::sentenceLine(s) + "\n";
        }
    }
    return out;
}

} // namespace rmanova
