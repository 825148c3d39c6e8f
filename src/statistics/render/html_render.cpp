// The summary as one HTML5 document that is also well-formed XML (void elements closed with
// "/>", only numeric character references, every attribute quoted), so that an XML reader can
// check it and a word processor can paste it. Tables follow APA style: a title line above,
// rules only above and below the header row and under the last row, symbols in italics,
// numbers right-aligned, notes and results sentences under the table. The styles are inline on
// each element, since word processors keep those when they take a pasted table.
#include "statistics/render/render_support.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

using render_support::isNumeric;
using render_support::oneLine;

constexpr const char *kRule = "1px solid #000";
constexpr const char *kCellPadding = "padding:0.15em 0.6em";

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : oneLine(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string html(const RichText &text) {
    std::string out;
    for (const Span &span : text.spans) {
        switch (span.style) {
        case Span::Style::Italic:
            out += "<i>" + escaped(span.text) + "</i>";
            break;
        case Span::Style::Subscript:
            out += "<sub>" + escaped(span.text) + "</sub>";
            break;
        case Span::Style::Plain:
            out += escaped(span.text);
            break;
        }
    }
    return out;
}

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
    return "<p style=\"margin:0.1em 0\">" + escaped(s.subject) + ": " + html(s.text) + "</p>\n";
}

std::string table(const Table &t) {
    std::string out = "<p style=\"margin:1.4em 0 0.4em 0\"><b>" + escaped(t.title) + "</b></p>\n";
    if (t.absent()) {
        return out + "<p style=\"margin:0.2em 0\">" + escaped(words::kUndefined) + ": " +
               escaped(t.absentReason) + "</p>\n";
    }
    out += "<table id=\"" + escaped(t.id) + "\" style=\"border-collapse:collapse\">\n<thead><tr>";
    for (const Column &c : t.columns) {
        out += "<th style=\"" + cellStyle(c.kind, true, true) + ";font-weight:normal\">" +
               html(c.header) + "</th>";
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
                    out += " title=\"" + escaped(cell.reason) + "\"";
                }
                out += ">" + escaped(cell.text) + "</td>";
            }
            out += "</tr>\n";
        }
        out += "</tbody>\n";
    }
    out += "</table>\n";
    for (const RichText &note : t.notes) {
        out += "<p style=\"margin:0.3em 0;font-size:0.9em\"><i>" + escaped(words::kNote) +
               ".</i> " + html(note) + "</p>\n";
    }
    for (const Sentence &s : t.sentences) {
        out += sentenceParagraph(s);
    }
    return out;
}

} // namespace

std::string renderHtml(const SummaryModel &model) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\" />\n"
                      "<title>" +
                      escaped(model.title) + "</title>\n</head>\n<body>\n";
    out += "<p style=\"margin:0 0 0.4em 0\"><b>" + escaped(model.title) + "</b></p>\n";
    for (const std::string &line : model.lines) {
        out += "<p style=\"margin:0.1em 0\">" + escaped(line) + "</p>\n";
    }
    for (const Table &t : model.tables) {
        out += table(t);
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
