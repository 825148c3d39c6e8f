/*
 * Turns styled text into marked-up output. writeSpans is the shared loop: it takes the marks and
 * the escape function from the given SpanMarkup, and the HTML helpers at the end call it with the
 * marks defined here. HTML text passes through htmlEscaped, which calls oneLine first, so control
 * characters are gone before escaping starts.
 */
#include "statistics/render/span_writer.h"

#include "statistics/tables/vocabulary.h"

namespace rmanova {
namespace {

constexpr SpanMarkup kHtml{&htmlEscaped, "<i>", "</i>", "<sub>", "</sub>"};

} // namespace

std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char &c : s) {
        // Bytes of multi-byte UTF-8 characters are 0x80 and above; where char is signed they would
        // compare as negative without the cast and become spaces.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return s;
}

std::string writeSpans(const RichText &text, const SpanMarkup &markup) {
    std::string out;
    for (const Span &span : text.spans) {
        switch (span.style) {
        case Span::Style::Italic:
            out += markup.italicOpen;
            out += markup.escape(span.text);
            out += markup.italicClose;
            break;
        case Span::Style::Subscript:
            out += markup.subscriptOpen;
            out += markup.escape(span.text);
            out += markup.subscriptClose;
            break;
        case Span::Style::Plain:
            out += markup.escape(span.text);
            break;
        }
    }
    return out;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : oneLine(text)) {
        switch (c) {
        // Each input character is looked at once, so the & of an entity just written is not
        // escaped again: "<" gives "&lt;", not "&amp;lt;".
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

std::string htmlSpans(const RichText &text) { return writeSpans(text, kHtml); }

std::string sentenceHtml(const Sentence &sentence) {
    return htmlEscaped(sentence.subject) + ": " + htmlSpans(sentence.text);
}

std::string noteHtml(const RichText &note, Language language) {
    return "<i>" + htmlEscaped(words::kNote.in(language)) + ".</i> " + htmlSpans(note);
}

} // namespace rmanova
