/*
 * Fills the placeholders of patterns and gets the two-language text out of an exception. Both
 * fillIn overloads end in fill, which goes through a pattern once, left to right, and asks
 * partIndex whether a character names a part or is plain text. The Word overload runs fill once
 * per language, over parallel arrays of the parts' texts.
 */
#include "language/bilingual.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace rmanova {
namespace {

// The part a placeholder names: "%1" -> 0; npos when `c` names none of `count` parts.
std::size_t partIndex(char c, std::size_t count) {
    if (c < '1' || c > '9') {
        return std::string_view::npos;
    }
    const auto index = static_cast<std::size_t>(c - '1');
    return index < count ? index : std::string_view::npos;
}

// `pattern` filled with `parts` (count of them), by the rules of bilingual.h.
std::string fill(std::string_view pattern, const std::string_view *parts, std::size_t count) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            // With two parts, "%3" names none, so the "%" is copied as text and the "3" follows in
            // its own turn.
            if (const std::size_t part = partIndex(pattern[i + 1], count);
                part != std::string_view::npos) {
                out += parts[part];
                ++i;
                continue;
            }
        }
        // "{N|one|other}": the form for part N's count
        if (c == '{' && i + 2 < pattern.size() && pattern[i + 2] == '|') {
            const std::size_t part = partIndex(pattern[i + 1], count);
            const std::size_t bar = pattern.find('|', i + 3);
            const std::size_t close = pattern.find('}', i + 3);
            // The bar must come before the first "}", or the "{" stays text. The chosen form is
            // copied as it stands, so a "%1" inside it is not filled.
            if (part != std::string_view::npos && bar != std::string_view::npos &&
                close != std::string_view::npos && bar < close) {
                // In "{1|subject|subjects}" at i = 0, bar is 10 and close 19: "1" takes the 7
                // characters from 3, any other part the 8 from 11.
                out += parts[part] == "1" ? pattern.substr(i + 3, bar - i - 3)
                                          : pattern.substr(bar + 1, close - bar - 1);
                i = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

Message &Message::operator+=(const Message &other) {
    ja += other.ja;
    en += other.en;
    return *this;
}

std::ostream &operator<<(std::ostream &out, const Message &message) { return out << message.ja; }

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> parts) {
    return fill(pattern, parts.begin(), parts.size());
}

Message fillIn(const Word &pattern, std::initializer_list<FillPart> parts) {
    // a pattern names at most nine parts
    std::array<std::string_view, 9> ja;
    std::array<std::string_view, 9> en;
    // Parts after the ninth are dropped; count also keeps fill from the unset entries.
    const std::size_t count = std::min(parts.size(), ja.size());
    for (std::size_t p = 0; p < count; ++p) {
        ja[p] = parts.begin()[p].in(Language::Japanese);
        en[p] = parts.begin()[p].in(Language::English);
    }
    return Message(fill(pattern.ja, ja.data(), count), fill(pattern.en, en.data(), count));
}

std::string messageIn(const std::exception &e, Language language) {
    // Translated does not derive from std::exception, so this casts across to the other base of
    // the thrown object.
    if (const auto *translated = dynamic_cast<const Translated *>(&e)) {
        return translated->message().in(language);
    }
    return e.what();
}

Message messageOf(const std::exception &e) {
    if (const auto *translated = dynamic_cast<const Translated *>(&e)) {
        return translated->message();
    }
    return Message(e.what(), e.what());
}

} // namespace rmanova
