// The summary as a LaTeX fragment to \input into a paper: one `table` float per table, with
// its title as the caption, a label "tab:rmanova-<id>", a booktabs tabular (\toprule,
// \midrule, \bottomrule; labels left, numbers right) and its notes under it in small type.
// The document needs \usepackage{booktabs}; the text is UTF-8, so Japanese needs an engine
// that typesets it (lualatex with luatexja, for instance).
//
// Escaping, in every text that goes out (labels from the worksheet included):
//   \ -> \textbackslash{}   { } $ & # _ % -> \{ \} \$ \& \# \_ \%
//   ~ -> \textasciitilde{}  ^ -> \textasciicircum{}  < > | -> \textless{} \textgreater{} \textbar{}
//   a hyphen before a hyphen -> -{} (no dash ligature)   control characters -> a space
//   η ω Λ ε χ ± × − -> \ensuremath{\eta} ... (the text fonts may lack them)
//   ² and the other superscript digits, ⁻ -> \textsuperscript{2}, \textsuperscript{\ensuremath{-}}
//   – — -> -- ---
// In numbers, "-" is a minus sign ($-$) and "<" the relation ($<$).
#include "statistics/render/render_support.h"
#include "statistics/render/span_writer.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rmanova {
namespace {

using render_support::isNumeric;

constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kNonAscii{{
    {"η", "\\ensuremath{\\eta}"},
    {"ω", "\\ensuremath{\\omega}"},
    {"Λ", "\\ensuremath{\\Lambda}"},
    {"ε", "\\ensuremath{\\varepsilon}"},
    {"χ", "\\ensuremath{\\chi}"},
    {"±", "\\ensuremath{\\pm}"},
    {"×", "\\ensuremath{\\times}"},
    {"−", "\\ensuremath{-}"},
    {"²", "\\textsuperscript{2}"},
    // the exponent of a number in scientific notation (number_format.h)
    {"⁰", "\\textsuperscript{0}"},
    {"¹", "\\textsuperscript{1}"},
    {"³", "\\textsuperscript{3}"},
    {"⁴", "\\textsuperscript{4}"},
    {"⁵", "\\textsuperscript{5}"},
    {"⁶", "\\textsuperscript{6}"},
    {"⁷", "\\textsuperscript{7}"},
    {"⁸", "\\textsuperscript{8}"},
    {"⁹", "\\textsuperscript{9}"},
    {"⁻", "\\textsuperscript{\\ensuremath{-}}"},
    {"–", "--"},
    {"—", "---"},
}};

std::string escaped(std::string_view input, bool number = false) {
    const std::string text = oneLine(input);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            bool replaced = false;
            for (const auto &[from, to] : kNonAscii) {
                if (std::string_view(text).substr(i).starts_with(from)) {
                    out += to;
                    i += from.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                out += c;
            }
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\textbackslash{}";
            break;
        case '{':
        case '}':
        case '$':
        case '&':
        case '#':
        case '_':
        case '%':
            out += '\\';
            out += c;
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '<':
            out += number ? "$<$" : "\\textless{}";
            break;
        case '>':
            out += "\\textgreater{}";
            break;
        case '|':
            out += "\\textbar{}";
            break;
        case '-':
            if (number) {
                out += "$-$";
            } else {
                out += i + 1 < text.size() && text[i + 1] == '-' ? "-{}" : "-";
            }
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string escapedText(std::string_view text) { return escaped(text); }

constexpr SpanMarkup kLatex{&escapedText, "\\textit{", "}", "\\textsubscript{", "}"};

std::string latex(const RichText &text) { return writeSpans(text, kLatex); }

// "tab:rmanova-effect-sizes": a \label takes no escapes, so the id's underscores become
// hyphens (ids are ASCII letters and underscores).
std::string labelOf(const Table &t) {
    std::string name = t.id;
    std::replace(name.begin(), name.end(), '_', '-');
    return "tab:rmanova-" + name;
}

std::string table(const Table &t, Language language) {
    std::string out = "\\begin{table}[htbp]\n\\centering\n\\caption{" + escaped(t.title) +
                      "}\n\\label{" + labelOf(t) + "}\n";
    if (t.absent()) {
        return out + escaped(fillIn(words::kUndefinedWithReason.in(language), {t.absentReason})) +
               "\n\\end{table}\n";
    }
    std::string alignments;
    std::string header;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        alignments += isNumeric(t.columns[c].kind) ? 'r' : 'l';
        header += (c > 0 ? " & " : "") + latex(t.columns[c].header);
    }
    out += "\\begin{tabular}{" + alignments + "}\n\\toprule\n" + header + " \\\\\n\\midrule\n";
    for (const Row &row : t.rows) {
        std::string line;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            line += (c > 0 ? " & " : "") + escaped(row.cells[c].text, isNumeric(t.columns[c].kind));
        }
        out += line + " \\\\\n";
    }
    out += "\\bottomrule\n\\end{tabular}\n";
    if (!t.notes.empty()) {
        out += "\\par\\medskip\n\\begin{minipage}{\\linewidth}\\footnotesize\n";
        for (std::size_t n = 0; n < t.notes.size(); ++n) {
            if (n == 0) {
                out += "\\textit{" + escaped(words::kNote.in(language)) + ".} ";
            }
            out += latex(t.notes[n]) + "\\par\n";
        }
        out += "\\end{minipage}\n";
    }
    return out + "\\end{table}\n";
}

} // namespace

std::string renderLatex(const SummaryModel &model) {
    std::string out = "% " + oneLine(model.title) + "\n";
    for (const std::string &line : model.lines) {
        out += "% " + oneLine(line) + "\n";
    }
    out += "% " + std::string(words::kLatexPreamble.in(model.language)) + "\n";
    for (const Table &t : model.tables) {
        out += "\n" + table(t, model.language);
    }
    return out;
}

} // namespace rmanova
