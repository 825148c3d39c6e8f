// Styled text written out: one writer of RichText's spans for every output that has styles,
// each output giving the marks of its styles and the escaping of its characters. The window
// shows headers, notes and sentences as Qt rich text, which is the HTML form below.
//
//   style      HTML (the window too)   Markdown         LaTeX
//   italic     <i>…</i>                *…*              \textit{…}
//   subscript  <sub>…</sub>            <sub>…</sub>     \textsubscript{…}
//
// Every text is written on one line (oneLine): a label typed with a line break stays on its
// row of a table.
#pragma once

#include "statistics/tables/rich_text.h"
#include "statistics/tables/summary_model.h"

#include <string>
#include <string_view>

namespace rmanova {

/// `text` with every control character (C0, DEL; line breaks and tabs included) replaced by
/// a space.
///   oneLine("前\n後") -> "前 後"
std::string oneLine(std::string_view text);

/// How an output writes styled text.
struct SpanMarkup {
    /// The text of one span as the output writes it: escaped, on one line.
    std::string (*escape)(std::string_view text);
    std::string_view italicOpen, italicClose;
    std::string_view subscriptOpen, subscriptClose;
};

/// `text` span by span: each span escaped, an italic or subscript span between its marks.
///   "*p* (Holm)" in HTML -> "<i>p</i> (Holm)"
std::string writeSpans(const RichText &text, const SpanMarkup &markup);

/// `text` escaped for HTML that is also well-formed XML, on one line: & < > " as XML's own
/// entities, ' as &#39; (no entity that an XML reader would need a DTD for).
///   htmlEscaped("a < b & 'c'") -> "a &lt; b &amp; &#39;c&#39;"
std::string htmlEscaped(std::string_view text);

/// `text` in HTML: <i> for italics, <sub> for subscripts, the rest htmlEscaped.
std::string htmlSpans(const RichText &text);

/// A results sentence in HTML, "subject: sentence", for a paragraph of its own.
///   "条件: <i>F</i>(3, 12) = 24.76, <i>p</i> &lt; .001, η²<sub>p</sub> = .86"
std::string sentenceHtml(const Sentence &sentence);

/// A table's note in HTML, after the word for a note in `language` in italics: "<i>注.</i> …",
/// "<i>Note.</i> …".
std::string noteHtml(const RichText &note, Language language = Language::Japanese);

} // namespace rmanova
