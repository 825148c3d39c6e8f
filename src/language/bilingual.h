// Texts in two languages. Every word and message the program shows is made in Japanese and in
// English at once, where it arises, and the language is chosen only where it is shown, so that
// the same results or the same failure can be shown in either:
//
//   Word      a fixed text of each language (the vocabularies are tables of constant Words)
//   Message   a text of each language made at run time: a Word filled in, a reason, a failure
//   Language  the choice, per call: word.in(language), message.in(language)
//
// Patterns. "%1" .. "%9" stand for the parts fillIn puts in, in the order of its list, so that
// each language places them where its grammar wants them; a "%" before anything else stays as
// it is. An English count takes its plural by "{N|one|other}": `one` when part N is "1",
// `other` for any other part:
//   fillIn(Word{"被験者 %1 人", "%1 {1|subject|subjects}"}, {"1"}) -> {"被験者 1 人", "1 subject"}
//                                                          {"5"} -> {"被験者 5 人", "5 subjects"}
// A "{" not followed by a digit and "|" is text ("_{p}" of the statistics' markup stays). The
// parts are put in as they are and never read as a pattern: a label may hold "%1" or "{".
//
// Exceptions that carry a Message (Translated) keep what() as the Japanese text, which every
// existing caller shows; a caller that shows another language asks messageIn(e, language).
#pragma once

#include <exception>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace rmanova {

enum class Language { Japanese, English };

/// The language's code (BCP 47, as HTML's lang and the command line's --language take it):
/// "ja" or "en".
constexpr const char *languageCode(Language language) {
    return language == Language::English ? "en" : "ja";
}

/// A fixed text in both languages, UTF-8. Both texts are needed to make one.
struct Word {
    const char *ja;
    const char *en;

    constexpr Word(const char *japanese, const char *english) : ja(japanese), en(english) {}
    constexpr const char *in(Language language) const {
        return language == Language::English ? en : ja;
    }
};

/// A text made at run time in both languages, UTF-8. Empty in both when there is nothing to
/// say (a Value that is defined has no reason).
struct Message {
    std::string ja;
    std::string en;

    Message() = default;
    Message(std::string japanese, std::string english)
        : ja(std::move(japanese)), en(std::move(english)) {}
    /// A Word as it stands (a reason without a part to fill in).
    Message(const Word &word) : ja(word.ja), en(word.en) {}

    const std::string &in(Language language) const {
        return language == Language::English ? en : ja;
    }
    bool empty() const { return ja.empty() && en.empty(); }

    /// `this` followed by `other` in each language.
    Message &operator+=(const Message &other);
    friend bool operator==(const Message &, const Message &) = default;
};

/// A message compared with one text compares its Japanese text, the program's default
/// language: `value.reason == "自由度が 0"`.
inline bool operator==(const Message &message, std::string_view japanese) {
    return message.ja == japanese;
}

/// The Japanese text, for diagnostics.
std::ostream &operator<<(std::ostream &out, const Message &message);

/// One part for fillIn to put in: the same text in both languages (a number, a name from the
/// data), or a text of each (a Word, a Message). It refers to its text, which must outlive the
/// call: use it only as an argument of fillIn.
class FillPart {
public:
    FillPart(const char *both) : ja_(both), en_(both) {}
    FillPart(std::string_view both) : ja_(both), en_(both) {}
    FillPart(const std::string &both) : ja_(both), en_(both) {}
    FillPart(const Word &word) : ja_(word.ja), en_(word.en) {}
    FillPart(const Message &message) : ja_(message.ja), en_(message.en) {}

    std::string_view in(Language language) const {
        return language == Language::English ? en_ : ja_;
    }

private:
    std::string_view ja_;
    std::string_view en_;
};

/// `pattern` in one language with its placeholders replaced by `parts` (see above).
///   fillIn("%1 {1|pair|pairs}", {"2"}) -> "2 pairs"
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> parts);

/// `pattern` filled in both languages, each with the parts' texts of that language.
Message fillIn(const Word &pattern, std::initializer_list<FillPart> parts);

/// `items` joined by `separator` in each language: "a、b" and "a; b". An item is a Word, a
/// Message, or a text the same in both (a name from the data).
template <typename Items> Message joined(const Items &items, const Word &separator) {
    Message out;
    bool first = true;
    for (const auto &item : items) {
        if (!first) {
            out += Message(separator);
        }
        if constexpr (std::is_convertible_v<decltype(item), std::string_view>) {
            const std::string both(item);
            out += Message(both, both);
        } else {
            out += Message(item);
        }
        first = false;
    }
    return out;
}

/// Mixed into an exception whose message is in both languages; the exception's what() is the
/// Japanese text. The message is shared, so that copying the exception never throws.
class Translated {
public:
    explicit Translated(Message message)
        : message_(std::make_shared<const Message>(std::move(message))) {}
    virtual ~Translated() = default;

    const Message &message() const noexcept { return *message_; }

private:
    std::shared_ptr<const Message> message_;
};

/// An exception of the standard kind `Base` (std::runtime_error, std::invalid_argument) with
/// its message in both languages: what() is the Japanese text.
///   class DataFileError : public TranslatedError<std::runtime_error> { using ...; };
template <typename Base> class TranslatedError : public Base, public Translated {
public:
    explicit TranslatedError(Message message) : Base(message.ja), Translated(std::move(message)) {}
};

/// What `e` says in `language`: its text of that language when it is Translated, else what().
std::string messageIn(const std::exception &e, Language language);

/// The Message of `e`: its own when it is Translated, else what() in both languages.
Message messageOf(const std::exception &e);

} // namespace rmanova
