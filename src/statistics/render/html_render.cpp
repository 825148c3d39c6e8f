// The summary as one HTML5 document that is also well-formed XML (void elements closed with
// "/>", only numeric character references, every attribute quoted), so that an XML reader can
// check it and a word processor can paste it. Tables follow APA style: a title line above,
// rules only above and below the header row and under the last row, symbols in italics,
// numbers right-aligned, notes and results sentences under the table. The styles are inline on
// each element, since word processors keep those when they take a pasted table.
#include "statistics/render/render_support.h"
#include "statistics/render/span_writer.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

using render_support::isNumeric;

constexpr const char *kRule = "1px solid #000";
constexpr const char *kCellPadding = "padding:0.15em 0.6em";

std::string cellStyle(ColumnKind kind, bool top, bool bottom) {
    std::string style = std::string(kCellPadding) +
                        ";text-align:" + (isNumeric(kind) ? "right" : "left") +
                        ";vertical-align:top";
    if (top) {
        style += ";border-top:" + std::string(kRule);
    }
    if (bottom) {
        style += ";border-bottom:" + std::string(kRule);
    }
    return style;
}

std::string sentenceParagraph(const Sentence &s) {
    return "<p style=\"margin:0.1em 0\">" + sentenceHtml(s) + "</p>\n";
}

std::string table(const Table &t, Language language) {
    std::string out =
        "<p style=\"margin:1.4em 0 0.4em 0\"><b>" + htmlEscaped(t.title) + "</b></p>\n";
    if (t.absent()) {
        return out + "<p style=\"margin:0.2em 0\">" +
               htmlEscaped(fillIn(words::kUndefinedWithReason.in(language), {t.absentReason})) +
               "</p>\n";
    }
    out +=
        "<table id=\"" + htmlEscaped(t.id) + "\" style=\"border-collapse:collapse\">\n<thead><tr>";
    for (const Column &c : t.columns) {
        out += "<th style=\"" + cellStyle(c.kind, true, true) + ";font-weight:normal\">" +
               htmlSpans(c.header) + "</th>";
    }
    out += "</tr></thead>\n";
    if (!t.rows.empty()) {
        out += "<tbody>\n";
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            out += "<tr>";
            const bool last = r + 1 == t.rows.size();
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const Cell &cell = t.rows[r].cells[c];
                out += "<td style=\"" + cellStyle(t.columns[c].kind, false, last) + "\"";
                if (!cell.reason.empty()) {
                    out += " title=\"" + htmlEscaped(cell.reason) + "\"";
                }
                out += ">" + htmlEscaped(cell.text) + "</td>";
            }
            out += "</tr>\n";
        }
        out += "</tbody>\n";
    }
    out += "</table>\n";
    for (const RichText &note : t.notes) {
        out += "<p style=\"margin:0.3em 0;font-size:0.9em\">" + noteHtml(note, language) + "</p>\n";
    }
    for (const Sentence &s : t.sentences) {
        out += sentenceParagraph(s);
    }
    return out;
}

} // namespace

std::string renderHtml(const SummaryModel &model) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + std::string(languageCode(model.language)) +
                      "\">\n<head>\n<meta charset=\"utf-8\" />\n<title>" +
                      htmlEscaped(model.title) + "</title>\n</head>\n<body>\n";
    out += "<p style=\"margin:0 0 0.4em 0\"><b>" + htmlEscaped(model.title) + "</b></p>\n";
    for (const std::string &line : model.lines) {
        out += "<p style=\"margin:0.1em 0\">" + htmlEscaped(line) + "</p>\n";
    }
    for (const Table &t : model.tables) {
        out += table(t, model.language);
    }
    return out + "</body>\n</html>\n";
}

std::string renderSentencesHtml(const SummaryModel &model) {
    std::string out;
    for (const Table &t : model.tables) {
        for (const Sentence &s : t.sentences) {
            out += sentenceParagraph(s);
        }
    }
    return out;
}

} // namespace rmanova
