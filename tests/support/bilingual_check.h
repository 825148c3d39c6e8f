// Checks of texts in two languages: that an English text holds no Japanese character, and that
// every Word of a vocabulary has both its texts, with the same placeholders.
#pragma once

#include "language/bilingual.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace rmanova::test_support {

/// Whether `c` is a Japanese character: kana, CJK ideographs and punctuation (「」 included),
/// full-width and half-width forms.
inline bool isJapanese(char32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

/// The first Japanese character of the UTF-8 `text` with a few characters around it, or "" when
/// there is none.
inline std::string japaneseIn(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (isJapanese(c)) {
            const std::size_t from = i < 40 ? 0 : i - 40;
            return std::string(text.substr(from, 80));
        }
        i += length;
    }
    return {};
}

/// The placeholders of a pattern: "%1 and %2" -> {1, 2}.
inline std::multiset<int> placeholdersOf(std::string_view pattern) {
    std::multiset<int> found;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            found.insert(pattern[i + 1] - '0');
        }
    }
    return found;
}

/// Every entry of `words` has a Japanese and an English text, the same placeholders in both
/// (each at least once: a count's plural refers to one that is there), and no Japanese
/// character in the English.
inline void expectBothLanguages(std::span<const Word *const> words) {
    for (const Word *word : words) {
        ASSERT_NE(word->ja, nullptr);
        ASSERT_NE(word->en, nullptr);
        SCOPED_TRACE(word->ja);
        EXPECT_STRNE(word->ja, "");
        EXPECT_STRNE(word->en, "");
        const std::multiset<int> ja = placeholdersOf(word->ja);
        const std::multiset<int> en = placeholdersOf(word->en);
        EXPECT_EQ(std::set<int>(ja.begin(), ja.end()), std::set<int>(en.begin(), en.end()));
        EXPECT_EQ(japaneseIn(word->en), "");
    }
}

} // namespace rmanova::test_support
