// The fill-in of a pattern in both languages, the plural of an English count, and the
// exceptions that carry their message in both.
#include "language/bilingual.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rmanova {
namespace {

TEST(Bilingual, FillsEachLanguageWithItsOwnTexts) {
    // The placeholders go by number and not by position, so the English pattern can name the
    // second part first.
    constexpr Word kPattern{"「%1」の %2", "%2 of \"%1\""};
    constexpr Word kReason{"分散が 0", "zero variance"};
    // A plain text goes into both languages unchanged, while a Word gives each language its own
    // side.
    const Message m = fillIn(kPattern, {"角度", kReason});
    EXPECT_EQ(m.ja, "「角度」の 分散が 0");
    EXPECT_EQ(m.en, "zero variance of \"角度\"");
    EXPECT_EQ(m.in(Language::English), m.en);
    EXPECT_EQ(m.in(Language::Japanese), m.ja);
}

// A choice takes its first form only when the part is exactly "1"; "0" and "11" both take the
// second. A number with no part behind it, such as %3 with one part, stays as written.
TEST(Bilingual, PatternsInOneLanguage) {
    const struct {
        const char *pattern;
        // The lists live as long as the array because it is filled as an aggregate; a constructor
        // taking them would leave them dangling.
        std::initializer_list<std::string_view> parts;
        const char *expected;
    } cases[] = {
        {"%1 {1|subject|subjects}, %2 {2|condition|conditions}",
         {"1", "4"},
         "1 subject, 4 conditions"},
        {"%1 {1|subject|subjects}, %2 {2|condition|conditions}",
         {"5", "1"},
         "5 subjects, 1 condition"},
        {"{1|one|other}", {"0"}, "other"},
        {"{1|one|other}", {"11"}, "other"},
        {"{1||s}", {"1"}, ""},
        // what is not a placeholder or a choice stays
        {"100% %x %0 %3", {"a"}, "100% %x %0 %3"},
        {"*df*_{1} {1} {x|a|b} {2|a|b}", {"1"}, "*df*_{1} {1} {x|a|b} {2|a|b}"},
        {"{1|unclosed", {"1"}, "{1|unclosed"},
        // a part is never read as a pattern
        {"%1 and %2", {"%2 {1|a|b}", "x"}, "%2 {1|a|b} and x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(fillIn(c.pattern, c.parts), c.expected);
    }
}

TEST(Bilingual, MessagesCompareWithAJapaneseTextAndJoin) {
    constexpr Word kOne{"被験者が 1 人", "one subject"};
    const Message m = kOne;
    EXPECT_EQ(m, "被験者が 1 人");
    // Against a plain text only the Japanese side counts; two messages must agree in both.
    EXPECT_NE(m, "one subject");
    EXPECT_EQ(m, kOne);
    EXPECT_NE(m, Message("被験者が 1 人", "another"));
    EXPECT_TRUE(Message().empty());
    EXPECT_FALSE(m.empty());

    constexpr Word kSeparator{"、", "; "};
    const std::vector<Message> reasons{kOne, Message("分散が 0", "zero variance")};
    // The separator is chosen per language and stands only between entries.
    const Message list = joined(reasons, kSeparator);
    EXPECT_EQ(list.ja, "被験者が 1 人、分散が 0");
    EXPECT_EQ(list.en, "one subject; zero variance");
}

class TranslatedError : public std::runtime_error, public Translated {
public:
    // The order of the bases matters: m.ja is copied into runtime_error first, and only then is m
    // moved away.
    explicit TranslatedError(Message m) : std::runtime_error(m.ja), Translated(std::move(m)) {}
};

TEST(Bilingual, ExceptionsGiveTheirMessageInEitherLanguage) {
    try {
        throw TranslatedError(Message("読めません", "cannot read"));
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "読めません");
        EXPECT_EQ(messageIn(e, Language::English), "cannot read");
        EXPECT_EQ(messageIn(e, Language::Japanese), "読めません");
        EXPECT_EQ(messageOf(e), Message("読めません", "cannot read"));
    }
    // another exception says what() in both
    const std::runtime_error plain("plain");
    EXPECT_EQ(messageIn(plain, Language::English), "plain");
    EXPECT_EQ(messageOf(plain), Message("plain", "plain"));
}

} // namespace
} // namespace rmanova
