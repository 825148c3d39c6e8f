// The design value: the --within option's reading, the checks that refuse a design with the
// cause named, and the groups a checked design gives its subjects.
#include "statistics/design/design.h"
#include "statistics/design/within_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmanova::design {
namespace {

// Flattens the parsed factors to one string each, so a whole parse can be compared with a plain
// list and a mismatch prints readably. Levels are joined by a bar, which keeps "A=3,4" (two
// levels, "A=3|4") apart from "A=3" (three levels, "A=1|2|3").
std::vector<std::string> names(const std::vector<WithinFactor> &factors) {
    std::vector<std::string> out;
    for (const WithinFactor &f : factors) {
        std::string text = f.name + "=";
        for (std::size_t l = 0; l < f.levels.size(); ++l) {
            text += (l == 0 ? "" : "|") + f.levels[l];
        }
        out.push_back(text);
    }
    return out;
}

TEST(WithinOption, ReadsNamedAndNumberedLevels) {
    struct Case {
        const char *text;
        std::vector<std::string> factors; // name=level|level|...
    };
    // A single whole number after = is a count and gives the levels 1 to that number, leading
    // zeros ignored. Two or more items, or one item that is not a number, are taken as level
    // names, so "A=x" has the one level x.
    const Case cases[] = {
        {"角度=0,4,8;騒音=なし,あり", {"角度=0|4|8", "騒音=なし|あり"}},
        {"A=3;B=2", {"A=1|2|3", "B=1|2"}},
        {"A=3,4", {"A=3|4"}},                      // two levels named 3 and 4
        {" A = 0, 4 ;\tB=2 ", {"A=0|4", "B=1|2"}}, // blanks around names and levels
        {"A=003", {"A=1|2|3"}},
        {"A=1", {"A=1"}}, // one level: checkDesign refuses it
        {"A=x", {"A=x"}},
        {"条件 A=前 半,後 半", {"条件 A=前 半|後 半"}}, // inner blanks belong to the name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(names(parseWithinOption(c.text)), c.factors);
    }
}

// The messages are compared whole, since the position and the quoted text in them are what tells
// the user which part of the option to correct.
TEST(WithinOption, RefusesTextOutsideTheGrammarNamingThePlace) {
    struct Case {
        const char *text;
        const char *message;
    };
    // Positions count from 1 and include empty pieces: "A=2;" has an empty second factor, and
    // "A=1,2," an empty third level. The last count does not fit in 64 bits, yet its digits must
    // come back unchanged in the message, not wrapped to a small number that would pass the limit.
    const Case cases[] = {
        {"", "--within に要因がありません (例: --within \"角度=0,4,8;騒音=なし,あり\")"},
        {"  ", "--within に要因がありません (例: --within \"角度=0,4,8;騒音=なし,あり\")"},
        {"A=2;;B=2", "--within の 2 番目の要因が空です"},
        {"A=2;", "--within の 2 番目の要因が空です"},
        {"角度", "--within の「角度」に = がありません (要因名=水準,水準,… か 要因名=水準の数 "
                 "で指定します)"},
        {"A=2=3", "--within の「A=2=3」に = が 2 つ以上あります"},
        {"A=2; =3", "--within の 2 番目の要因の名前が空です"},
        {"A,B=2", "--within の要因名「A,B」に , があります (要因名と水準名に = , ; は使えません)"},
        {"A=1,,2", "--within の要因「A」の 2 番目の水準名が空です"},
        {"A=1,2,", "--within の要因「A」の 3 番目の水準名が空です"},
        {"A=", "--within の要因「A」の 1 番目の水準名が空です"},
        {"A=100001", "要因「A」の水準が多すぎます (100001 個、100000 個まで)"},
        {"A=99999999999999999999", "要因「A」の水準が多すぎます (99999999999999999999 個、100000 "
                                   "個まで)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseWithinOption(c.text);
            // Reached when nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const DesignError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// 6 subjects in a treatment (3) x gender (2) design, one subject in each group.
BetweenFactor treatment() {
    return {"treatment", {"control", "A", "B"}, {0, 0, 1, 1, 2, 2}, false};
}
// Crossed with treatment(), subject i falls in group 2 × treatment + gender = i, so the six
// subjects fill the six groups once each.
BetweenFactor gender() { return {"gender", {"F", "M"}, {0, 1, 0, 1, 0, 1}, true}; }
WithinFactor angle() { return {"角度", {"0", "4", "8"}}; }
WithinFactor noise() { return {"騒音", {"なし", "あり"}}; }

TEST(Design, GivesEachSubjectItsGroupTheLastFactorFastest) {
    // The levelOf lists are replaced by seven unordered subjects, so group numbers cannot agree
    // with subject numbers by accident.
    Design d{{angle(), noise()}, {treatment(), gender()}};
    d.between[0].levelOf = {2, 0, 1, 1, 0, 2, 2};
    d.between[1].levelOf = {1, 0, 1, 0, 1, 0, 0};
    const CheckedDesign c = checkDesign(d, 7, 6);
    EXPECT_EQ(c.groups, 6);
    // With the last factor fastest, a group's number is treatment × 2 + gender. Subject 0 has
    // levels 2 and 1, giving 5; subject 2 has 1 and 1, giving 3. The last two subjects both have 2
    // and 0, so group 4 has size 2.
    EXPECT_EQ(c.groupOf, (std::vector<std::int32_t>{5, 0, 3, 2, 1, 4, 4}));
    EXPECT_EQ(c.groupSizes, (std::vector<std::int32_t>{1, 1, 1, 1, 2, 1}));
    // The way back from a number to its levels: 3 / 2 = 1 and 3 % 2 = 1, hence treatment A and
    // gender M. Conditions are numbered by the same rule over the within factors, here angle (3)
    // by noise (2).
    EXPECT_EQ(groupLevels(c.design, 3), (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(groupName(c.design, 3), "treatment = A, gender = M");
    EXPECT_EQ(conditionLevels(c.design, 3), (std::vector<std::int32_t>{1, 1}));

    // Without between factors there is still one group, number 0, which holds all the subjects.
    const CheckedDesign within = checkDesign({{angle(), noise()}, {}}, 4, 6);
    EXPECT_EQ(within.groups, 1);
    EXPECT_EQ(within.groupOf, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(within.groupSizes, (std::vector<std::int32_t>{4}));
}

TEST(Design, BetweenFactorFromLabelsKeepsTheOrderOfFirstAppearance) {
    // A label gets the next free number when it is first met, so 男 is 0 and 女 is 1. Sorting the
    // labels could change which level comes first in the results.
    const BetweenFactor f = betweenFactorFromLabels("性別", {"男", "女", "男", "女", "女"}, true);
    EXPECT_EQ(f.name, "性別");
    EXPECT_EQ(f.levels, (std::vector<std::string>{"男", "女"}));
    EXPECT_EQ(f.levelOf, (std::vector<std::int32_t>{0, 1, 0, 1, 1}));
    EXPECT_TRUE(f.observed);
}

TEST(Design, RefusesADesignThatDoesNotFitNamingTheCause) {
    struct Case {
        const char *what;
        Design design;
        std::int32_t subjects, conditions;
        const char *message;
    };
    // Takes the factor by value and replaces just the subjects' levels, so a case can spoil the
    // assignment while the name and level names stay valid.
    const auto withLevelOf = [](BetweenFactor f, std::vector<std::int32_t> levelOf) {
        f.levelOf = std::move(levelOf);
        return f;
    };
    // Several cases would break more than one rule, so their messages also fix the order of the
    // checks. The eleven factors share the name A, but their number is reported first; their 2^11
    // = 2048 levels match the conditions. The 40 × 30 = 1200 groups are refused before the empty
    // levelOf lists. Level numbers run from 0 while subjects are reported from 1, so the 3 at
    // index 3 belongs to subject 4.
    const std::vector<Case> cases = {
        {"product is not k",
         {{angle(), noise()}, {}},
         6,
         5,
         "被験者内要因の水準の積 3 × 2 = 6 が条件の数 5 と合いません"},
        {"one factor's levels are not k",
         {{angle()}, {}},
         6,
         4,
         "被験者内要因の水準の積 3 が条件の数 4 と合いません"},
        {"no within factor for several conditions",
         {{}, {treatment()}},
         6,
         3,
         "被験者内要因の水準の積 1 が条件の数 3 と合いません"},
        {"no subjects", {{angle()}, {}}, 0, 3, "被験者がいないため計画を当てはめられません"},
        {"a group column with one group",
         {{angle()}, {{"group", {"a"}, {0, 0, 0}, false}}},
         3,
         3,
         "被験者間要因「group」の水準が 1 つしかありません (群が 1 つでは比べられません)"},
        {"a within factor with one level",
         {{{"A", {"1"}}}, {}},
         3,
         1,
         "要因「A」には 2 つ以上の水準が必要です (水準 1 個)"},
        {"a within factor without levels",
         {{{"A", {}}}, {}},
         3,
         1,
         "要因「A」には 2 つ以上の水準が必要です (水準 0 個)"},
        {"an empty between cell",
         {{angle()}, {treatment(), withLevelOf(gender(), {0, 1, 0, 1, 1, 1})}},
         6,
         3,
         "群 (treatment = B, gender = F) に被験者がいません。被験者間要因の水準の組み合わせごと"
         "に 1 人以上必要です"},
        {"a level no subject has",
         {{angle()}, {withLevelOf(treatment(), {0, 0, 0, 2, 2, 2})}},
         6,
         3,
         "群 (treatment = A) に被験者がいません。被験者間要因の水準の組み合わせごとに 1 人以上"
         "必要です"},
        {"a repeated within level",
         {{{"角度", {"0", "4", "0"}}}, {}},
         6,
         3,
         "要因「角度」の水準「0」が 2 回あります"},
        {"a repeated between level",
         {{angle()}, {{"gender", {"F", "F"}, {0, 1, 0, 1, 0, 1}, false}}},
         6,
         3,
         "要因「gender」の水準「F」が 2 回あります"},
        {"an empty level name",
         {{{"A", {"x", ""}}}, {}},
         6,
         2,
         "要因「A」の 2 番目の水準名が空です"},
        {"a name used twice",
         {{angle(), {"gender", {"a", "b"}}}, {gender()}},
         6,
         6,
         "要因の名前「gender」が 2 回使われています"},
        {"an empty factor name", {{{"", {"a", "b"}}}, {}}, 6, 2, "名前が空の要因があります"},
        {"a line break in a name",
         {{{"A\nB", {"a", "b"}}}, {}},
         6,
         2,
         "要因「A\nB」の名前に制御文字があります"},
        {"a tab in a level",
         {{{"A", {"a", "b\t"}}}, {}},
         6,
         2,
         "要因「A」の 2 番目の水準名に制御文字があります"},
        {"a level for too few subjects",
         {{angle()}, {treatment()}},
         7,
         3,
         "被験者間要因「treatment」の水準は被験者 6 人分ありますが、データの被験者は 7 人です"},
        {"a level number out of range",
         {{angle()}, {withLevelOf(treatment(), {0, 1, 2, 3, 0, 1})}},
         6,
         3,
         "被験者間要因「treatment」で被験者 4 の水準の番号 3 が範囲外です"},
        {"too many factors",
         {std::vector<WithinFactor>(11, WithinFactor{"A", {"1", "2"}}), {}},
         6,
         2048,
         "要因が多すぎます (11 個、10 個まで)"},
        {"too many groups",
         {{angle()},
          {{"a", std::vector<std::string>(40), {}, false},
           {"b", std::vector<std::string>(30), {}, false}}},
         6,
         3,
         "被験者間要因の水準の組み合わせが多すぎます (1200 群、1000 群まで)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Design design = c.design;
        // the groups' level names only have to be distinct
        for (BetweenFactor &f : design.between) {
            // Among these cases, more than three levels occur just in the 40 × 30 one, whose names
            // start out empty. Renaming the shorter lists too would remove the repeated "F" that
            // another case needs.
            if (f.levels.size() > 3) {
                for (std::size_t l = 0; l < f.levels.size(); ++l) {
                    f.levels[l] = std::to_string(l);
                }
            }
        }
        try {
            checkDesign(design, c.subjects, c.conditions);
            ADD_FAILURE() << "accepted";
        } catch (const DesignError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Design, RefusesTooManyGroupsForTheConditions) {
    // Each size passes its own limit: 800 groups are below 1000, and the 2000 conditions match the
    // factor. The product 800 × 800 × 2000 = 1,280,000,000 is what exceeds 1,000,000,000. levelOf
    // stays empty because this limit is checked before the subjects' levels.
    Design d{{{"A", std::vector<std::string>(2000)}},
             {{"g", std::vector<std::string>(800), {}, false}}};
    for (std::size_t l = 0; l < 2000; ++l) {
        // The names are created empty, and empty or repeated names are themselves refused, so each
        // level gets its number as a name.
        d.within[0].levels[l] = std::to_string(l);
    }
    for (std::size_t l = 0; l < 800; ++l) {
        d.between[0].levels[l] = std::to_string(l);
    }
    try {
        checkDesign(d, 800, 2000);
        ADD_FAILURE() << "accepted";
    } catch (const DesignError &e) {
        EXPECT_STREQ(e.what(), "群と条件が多すぎます (群の数 × 群の数 × 条件の数 が 1280000000、"
                               "1000000000 まで)");
    }
}

} // namespace
} // namespace rmanova::design
