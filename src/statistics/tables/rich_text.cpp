/*
 * Builds runs of styled text and flattens them. Both parsers go through append, which drops empty
 * text and merges neighbours of one style, so texts built this way have no empty spans.
 */
#include "statistics/tables/rich_text.h"

namespace rmanova {

std::string RichText::plain() const {
    std::string s;
    for (const Span &span : spans) {
        s += span.text;
    }
    return s;
}

RichText &RichText::append(std::string_view text, Span::Style style) {
    if (text.empty()) {
        return *this;
    }
    if (!spans.empty() && spans.back().style == style) {
        spans.back().text += text;
    } else {
        spans.push_back(Span{std::string(text), style});
    }
    return *this;
}

RichText &RichText::append(const RichText &other) {
    for (const Span &span : other.spans) {
        append(span.text, span.style);
    }
    return *this;
}

RichText RichText::markup(std::string_view text) {
    RichText r;
    bool italic = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*') {
            // For "*p*" the run before the first asterisk is empty and append skips it; the second
            // one closes "p" as italic.
            r.append(text.substr(start, i - start),
                     italic ? Span::Style::Italic : Span::Style::Plain);
            italic = !italic;
            start = i + 1;
        } else if (text.substr(i).starts_with("_{")) {
            r.append(text.substr(start, i - start),
                     italic ? Span::Style::Italic : Span::Style::Plain);
            // A "_{" that is never closed takes the rest as subscript: end is then text.size(),
            // start lands beyond it, and the tail below is not appended twice.
            const std::size_t close = text.find('}', i + 2);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            r.append(text.substr(i + 2, end - i - 2), Span::Style::Subscript);
            i = end;
            start = end + 1;
        }
    }
    if (start < text.size()) {
        r.append(text.substr(start), italic ? Span::Style::Italic : Span::Style::Plain);
    }
    return r;
}

RichText RichText::plainText(std::string_view text) {
    RichText r;
    r.append(text);
    return r;
}

} // namespace rmanova
