// The summary in Markdown (GitHub's dialect, which most wikis share): the title as a heading,
// each table as a level-2 heading and a pipe table (labels left-aligned, numbers right-
// aligned), its notes as paragraphs and its sentences as a list. Symbols are in italics
// ("*F*") and subscripts use <sub>, which these dialects keep. In every text, the characters
// Markdown reads as markup ("\ ` * _ [ ] < > | & ~ #") are escaped with a backslash, and line
// breaks become spaces, so a label cannot break its table.
#include "statistics/render/render_support.h"
#include "statistics/render/span_writer.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

using render_support::isNumeric;

constexpr std::string_view kEscaped = "\\`*_[]<>|&~#";

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : oneLine(text)) {
        if (kEscaped.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

constexpr SpanMarkup kMarkdown{&escaped, "*", "*", "<sub>", "</sub>"};

std::string markdown(const RichText &text) { return writeSpans(text, kMarkdown); }

std::string table(const Table &t, Language language) {
    std::string out = "## " + escaped(t.title) + "\n\n";
    if (t.absent()) {
        return out + escaped(fillIn(words::kUndefinedWithReason.in(language), {t.absentReason})) +
               "\n\n";
    }
    std::string header = "|";
    std::string rule = "|";
    for (const Column &c : t.columns) {
        header += " " + markdown(c.header) + " |";
        rule += isNumeric(c.kind) ? " ---: |" : " :--- |";
    }
    out += header + "\n" + rule + "\n";
    for (const Row &row : t.rows) {
        std::string line = "|";
        for (const Cell &cell : row.cells) {
            line += " " + escaped(cell.text) + " |";
        }
        out += line + "\n";
    }
    out += "\n";
    for (const RichText &note : t.notes) {
        out += "*" + escaped(words::kNote.in(language)) + ".* " + markdown(note) + "\n\n";
    }
    if (!t.sentences.empty()) {
        for (const Sentence &s : t.sentences) {
            out += "- " + escaped(s.subject) + ": " + markdown(s.text) + "\n";
        }
        out += "\n";
    }
    return out;
}

} // namespace

std::string renderMarkdown(const SummaryModel &model) {
    std::string out = "# " + escaped(model.title) + "\n\n";
    for (const std::string &line : model.lines) {
        out += escaped(line) + "  \n";
    }
    out += "\n";
    for (const Table &t : model.tables) {
        out += table(t, model.language);
    }
    while (out.ends_with("\n\n")) {
        out.pop_back();
    }
    return out;
}

} // namespace rmanova
