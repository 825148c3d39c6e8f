/*
 * Fixes the behaviour of the conversions between UTF-8 and Shift-JIS in both directions, and of
 * the length function that splits Shift-JIS bytes into characters. The two directions treat bad
 * input differently: encoding stops with the offending character in unencodable, while decoding
 * carries on and puts U+FFFD in place of the bad bytes. Expected Shift-JIS is spelled as byte
 * escapes, so it doesn't depend on the encoding of the source. Other tests make opening a
 * converter fail and run conversions on several threads at once, since converters belong to the
 * thread that first uses them.
 */
#include "text/shift_jis.h"

#include "support/fault_injection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rmanova {
namespace {

struct EncodeCase {
    const char *name;
    std::string_view utf8;
    std::string_view shiftJis;
};

TEST(ShiftJis, EncodesJapaneseAndTheMicrosoftVariants) {
    // Several characters may share one code: U+301C and U+FF5E both become 81 60. Encoding is
    // therefore not reversible for all of them; 81 60 decodes to U+FF5E, as the decoding test
    // checks.
    const EncodeCase cases[] = {
        {"ascii", "A 1.5", "A 1.5"},
        {"katakana", "ラベル", "\x83\x89\x83\x78\x83\x8B"},
        {"ideographic space", "\u3000", "\x81\x40"},
        {"full-width F", "Ｆ", "\x82\x65"},
        {"wave dash", "\u301C", "\x81\x60"},
        {"full-width tilde", "\uFF5E", "\x81\x60"},
        {"double vertical line", "\u2016", "\x81\x61"},
        {"minus sign", "\u2212", "\x81\x7C"},
        {"cent", "\u00A2", "\x81\x91"},
        {"pound", "\u00A3", "\x81\x92"},
        {"not sign", "\u00AC", "\x81\xCA"},
        {"half-width katakana", "ｱ", "\xB1"},
        {"NEC special", "①", "\x87\x40"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = utf8ToShiftJis(c.utf8);
        ASSERT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.bytes, c.shiftJis);
    }
}

TEST(ShiftJis, ReportsTheFirstCharacterWithNoShiftJisForm) {
    const struct {
        const char *name;
        std::string_view utf8;
        char32_t unencodable;
    } cases[] = {
        {"emoji", "ab\U0001F600cd", U'\U0001F600'},
        {"hangul after kana", "ア한", U'한'},
        {"euro sign", "\u20AC", U'\u20AC'},
        {"malformed utf-8", "a\xFF", U'\uFFFD'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = utf8ToShiftJis(c.utf8);
        // The next line dereferences unencodable, so the test has to stop here if the encoding
        // succeeded.
        ASSERT_FALSE(encoded.ok());
        EXPECT_EQ(*encoded.unencodable, c.unencodable);
    }
}

TEST(ShiftJis, DecodesValidTextAndMarksInvalidBytes) {
    EXPECT_EQ(shiftJisToUtf8("\x83\x89\x83\x78\x83\x8B\x82\x50"), "ラベル１");
    EXPECT_EQ(shiftJisToUtf8("\x81\x60"), "\uFF5E");
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would
    // be read as one escape, b included.
    EXPECT_EQ(shiftJisToUtf8("a\xFF" "b"), "a\uFFFDb");
    EXPECT_EQ(shiftJisToUtf8("x\x83"), "x\uFFFD"); // lead byte cut off at the end
    // The length is given because a view made from the bare literal would end at the leading zero
    // byte and be empty.
    EXPECT_EQ(shiftJisToUtf8(std::string_view("\0z", 2)), std::string("\0z", 2));
}

TEST(ShiftJis, EveryValidDoubleByteCodeRoundTrips) {
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
            // The array has no terminating zero, so the view needs its length.
            const std::string_view sjis(bytes, 2);
            const std::string utf8 = shiftJisToUtf8(sjis);
            if (utf8.find("\uFFFD") != std::string::npos) {
                continue; // not a character of code page 932
            }
            const auto back = utf8ToShiftJis(utf8);
            ASSERT_TRUE(back.ok()) << std::hex << lead << ' ' << trail;
            // Code page 932 has a few duplicate codes (NEC and IBM extensions); they decode to
            // one character that encodes to its preferred code, which decodes the same.
            EXPECT_EQ(shiftJisToUtf8(back.bytes), utf8);
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
}

TEST(ShiftJis, ASystemWithoutTheConverterIsReportedByName) {
    // Each thread opens its own converters on first use: a new thread meets the failure.
    test_support::FaultInjection faults;
    // With no onPath(), the rule matches both directions, whichever encoding is converted from.
    faults.fail(test_support::Call::IconvOpen, EINVAL);
    for (const bool encoding : {true, false}) {
        std::string message;
        // The join lets this thread read message without a race and keeps the injected calls to
        // one thread at a time. An exception of another type would leave the thread's function and
        // end the whole program.
        std::thread([&] {
            try {
                if (encoding) {
                    utf8ToShiftJis("a");
                } else {
                    shiftJisToUtf8("a");
                }
            } catch (const std::runtime_error &e) {
                message = e.what();
            }
        }).join();
        EXPECT_EQ(message, encoding ? "iconv cannot convert from UTF-8 to CP932"
                                    : "iconv cannot convert from CP932 to UTF-8");
    }
}

TEST(ShiftJisCharLength, PairsALeadByteOnlyWithAValidTrailByte) {
    EXPECT_EQ(shiftJisCharLength("\x82\xA0", 0), 2u); // あ
    EXPECT_EQ(shiftJisCharLength("\xE0\x40", 0), 2u); // lead from the upper range
    EXPECT_EQ(shiftJisCharLength("\x82\x7F", 0), 1u); // 0x7F is never a trail byte
    EXPECT_EQ(shiftJisCharLength("\x82\x20", 0), 1u); // a space is not a trail byte
    EXPECT_EQ(shiftJisCharLength("\x82", 0), 1u);     // cut off at the end
    // B1 is a whole character by itself, so the 82 after it is not taken as its trail byte.
    EXPECT_EQ(shiftJisCharLength("\xB1\x82", 0), 1u); // half-width katakana
    // The second argument is a byte position, here just past the a.
    EXPECT_EQ(shiftJisCharLength("a\x82\xA0", 1), 2u);
}

// Tells apart two failures: U+00E9 is well formed but has no Shift-JIS code, so it is reported
// itself, while broken sequences are reported as U+FFFD. In the last case E3 announces three
// bytes, but 41 cannot continue it.
TEST(ShiftJis, NamesTheUnencodableCharacterOrMarksMalformedUtf8) {
    const struct {
        const char *name;
        std::string_view utf8;
        char32_t reported;
    } cases[] = {
        {"two bytes with no Shift-JIS form", "a\u00E9", U'\u00E9'},
        {"a continuation byte first", "a\x80", U'\uFFFD'},
        {"a three-byte sequence cut off", "a\xE3\x81", U'\uFFFD'},
        {"a lead byte before ASCII", "a\xE3\x41\x41", U'\uFFFD'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = utf8ToShiftJis(c.utf8);
        ASSERT_FALSE(encoded.ok());
        EXPECT_EQ(*encoded.unencodable, c.reported);
    }
}

TEST(ShiftJis, LongTextsConvertWholeBothWays) {
    std::string utf8;
    for (int i = 0; i < 3000; ++i) {
        utf8 += "ラベル";
    }
    const auto encoded = utf8ToShiftJis(utf8);
    ASSERT_TRUE(encoded.ok());
    // 3000 repeats of three characters at two bytes each; the UTF-8 side is 27000 bytes, three per
    // character.
    EXPECT_EQ(encoded.bytes.size(), 18000U);
    EXPECT_EQ(shiftJisToUtf8(encoded.bytes), utf8);
}

// The window converts cells while the analysis converts its labels on a worker thread: each
// thread's conversions must be whole, with no state shared between them.
TEST(ShiftJis, ThreadsConvertAtTheSameTimeWithoutMixingTheirTexts) {
    const std::string utf8s[] = {"ラベル条件", "被験者の値 1.5", "ａｂｃ　全角"};
    std::vector<std::string> shiftJis;
    for (const std::string &utf8 : utf8s) {
        // The expected bytes are made before any worker starts; after that the threads only read
        // both lists.
        shiftJis.push_back(utf8ToShiftJis(utf8).bytes);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        // t is captured by value, since the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            // Four threads over three texts: threads 0 and 3 convert the same one, the others
            // different ones.
            const std::size_t which = t % 3;
            for (int i = 0; i < 20000; ++i) {
                if (shiftJisToUtf8(shiftJis[which]) != utf8s[which] ||
                    utf8ToShiftJis(utf8s[which]).bytes != shiftJis[which]) {
                    ++wrong;
                }
            }
        });
    }
    // Every thread must be joined before the count is read, and before the vector goes, as
    // destroying a joinable std::thread terminates the program.
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// The cases sit on both sides of each boundary: leads are 81 to 9F and E0 to FC, trails 40 to 7E
// and 80 to FC. For example 9F 40 is one character of two bytes, while A0 40 starts with a
// character of one.
TEST(ShiftJisCharLength, TheLeadAndTrailRangesEndWhereCodePage932Says) {
    const struct {
        const char *bytes;
        std::size_t length;
    } cases[] = {
        {"\x80\x40", 1}, {"\x81\x40", 2}, {"\x9F\x40", 2}, {"\xA0\x40", 1},
        {"\xDF\x40", 1}, {"\xE0\x40", 2}, {"\xFC\x40", 2}, {"\xFD\x40", 1},
        {"\x81\x3F", 1}, {"\x81\x7E", 2}, {"\x81\x80", 2}, {"\x81\xFC", 2},
        {"\x81\xFD", 1},
    };
    for (const auto &c : cases) {
        // PrintToString escapes the bytes, which are not readable text by themselves.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(shiftJisCharLength(c.bytes, 0), c.length);
    }
}

} // namespace
} // namespace rmanova
