// A between factor's groups from a pattern such as "1-8: A, 9-16: B".
#include "statistics/design/group_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmanova::design {
namespace {

using Labels = std::vector<std::string>;

TEST(GroupPattern, GivesEachSubjectNamedItsLabel) {
    struct Case {
        const char *pattern;
        std::int32_t subjects;
        Labels labels;
    };
    // The result has one entry per subject, empty where no part names it. Semicolons and line ends
    // separate parts as commas do, full-width signs and other dashes count like the plain ones,
    // and a part of blanks only is passed over.
    const Case cases[] = {
        {"1-2: A, 3-4: B", 4, {"A", "A", "B", "B"}},
        {"1–2：統制、3〜4： 訓練 ", 4, {"統制", "統制", "訓練", "訓練"}},
        {"3: y; 1-2: x", 3, {"x", "x", "y"}},
        {"1-2: A\n4: B\n", 5, {"A", "A", "", "B", ""}}, // subjects 3 and 5 keep no label
        {" , ", 2, {"", ""}},
        {"1-1: 群 a", 1, {"群 a"}}, // a label's inner blank is its own
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseGroupPattern(c.pattern, c.subjects), c.labels) << c.pattern;
    }
}

TEST(GroupPattern, RefusesWhatItCannotReadNamingThePart) {
    struct Case {
        const char *pattern;
        const char *message;
    };
    // Each pattern is read for 8 subjects, so 1-9 goes one too far. The last number does not fit
    // in 64 bits and has to be refused, not wrapped round to some valid subject.
    const Case cases[] = {
        {"1-8 A", "「1-8 A」に「:」がありません (例: 1-8: A)"},
        {"1-8:", "「1-8:」に群の名前がありません"},
        {"x-8: A", "「x-8: A」の「x」は被験者の番号ではありません"},
        {"0: A", "「0: A」の「0」は被験者の番号ではありません"},
        {"8-1: A", "「8-1: A」の範囲は終わりが始めより前です"},
        {"1-9: A", "「1-9: A」の被験者 9 はいません (被験者は 8 人)"},
        {"1-4: A, 4-8: B", "被験者 4 が 2 回指定されています (「4-8: B」)"},
        {"99999999999999999999: A", "「99999999999999999999: A」の「99999999999999999999」は"
                                    "被験者の番号ではありません"},
    };
    for (const Case &c : cases) {
        try {
            parseGroupPattern(c.pattern, 8);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here, and GoogleTest reports it as a failure.
            ADD_FAILURE() << c.pattern;
        } catch (const GroupPatternError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace rmanova::design
