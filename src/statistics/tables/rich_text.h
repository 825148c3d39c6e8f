// Styled text: the italics and subscripts of the statistics' symbols in the tables' headers,
// notes and results sentences. Each output writes the styles in its own way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// A run of text in one style (UTF-8).
struct Span {
    enum class Style { Plain, Italic, Subscript };
    std::string text;
    Style style = Style::Plain;
    friend bool operator==(const Span &, const Span &) = default;
};

/// Text with the styles statistics' symbols need: italics (*F*) and subscripts (η²p).
struct RichText {
    std::vector<Span> spans;

    /// The text without styles, as a plain-text output writes it: "η²p", "dz", "p (Holm)".
    std::string plain() const;
    /// Appends `text` in `style`, merging with the last span when it has the same style.
    RichText &append(std::string_view text, Span::Style style = Span::Style::Plain);
    RichText &append(const RichText &other);

    /// Parses the fixed texts' markup: "*...*" italic, "_{...}" subscript, nothing else.
    ///   "*p* (Holm)" -> [p italic][" (Holm)"];  "η²_{p}" -> ["η²"][p subscript]
    static RichText markup(std::string_view text);
    static RichText plainText(std::string_view text);
    friend bool operator==(const RichText &, const RichText &) = default;
};

} // namespace rmanova
