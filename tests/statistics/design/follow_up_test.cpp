// The follow-up tests of a design where R has no answer to compare with: the options' words,
// the numbers that cannot be computed and their reasons, the limits of the post hoc tables,
// data far from zero, the adjustment of the simple effects and the notes.
// (followup_reference_test.cpp compares the numbers with emmeans, afex and car.)
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/design/follow_up_options.h"
#include "statistics/sample_tables.h"
#include "statistics/values/reasons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rmanova::design {
namespace {

using test_support::generatedTable;

// angle (3) x noise (2) within, and with `levelOf` a between factor group (a, b).
CheckedDesign angleNoise(std::int32_t subjects, std::vector<std::int32_t> levelOf = {}) {
    Design d{{{"angle", {"0", "4", "8"}}, {"noise", {"absent", "present"}}}, {}};
    // An empty list means no between factor at all, which leaves the subjects in a single group.
    if (!levelOf.empty()) {
        d.between.push_back({"group", {"a", "b"}, std::move(levelOf), false});
    }
    // The 6 is 3 × 2, the conditions of the two within factors; checkDesign throws if they differ,
    // so data for this design needs six columns.
    return checkDesign(std::move(d), subjects, 6);
}

// Gives 0, 1, 0, 1, …, so an even number of subjects makes two groups of equal size, and from two
// subjects on neither group is empty.
std::vector<std::int32_t> alternating(std::int32_t subjects) {
    std::vector<std::int32_t> levelOf;
    for (std::int32_t i = 0; i < subjects; ++i) {
        levelOf.push_back(i % 2);
    }
    return levelOf;
}

// Finds the table that compares the levels of one factor within one effect. The result refers into
// the vector passed in, so callers keep that vector in a variable. A missing table throws, which
// fails the test instead of letting it read a wrong table.
const PostHocTable &table(const std::vector<PostHocTable> &tables, const std::string &effect,
                          const std::string &factor) {
    for (const PostHocTable &t : tables) {
        if (t.effect == effect && t.factor == factor) {
            return t;
        }
    }
    throw std::logic_error("no table " + effect + " / " + factor);
}

TEST(FollowUpOptions, ReadsTheCommandLinesWordsAndRefusesOthersNamingThem) {
    EXPECT_EQ(parseErrorTerm("separate"), ErrorTerm::separate);
    EXPECT_EQ(parseErrorTerm("pooled"), ErrorTerm::pooled);
    const std::pair<const char *, Adjustment> adjustments[] = {
        {"holm", Adjustment::holm},
        {"bonferroni", Adjustment::bonferroni},
        {"tukey", Adjustment::tukey},
        {"none", Adjustment::none}};
    // Checks both directions, so a word printed in the output can be given again on the command
    // line.
    for (const auto &[word, adjustment] : adjustments) {
        EXPECT_EQ(parseAdjustment(word), adjustment);
        EXPECT_STREQ(adjustmentWord(adjustment), word);
    }
    // sidak has a word for output but is refused as input below: it is applied to simple effects
    // when tukey was asked for.
    EXPECT_STREQ(adjustmentWord(Adjustment::sidak), "sidak");
    EXPECT_STREQ(errorTermWord(ErrorTerm::pooled), "pooled");
    try {
        parseErrorTerm("Pooled");
        FAIL();
    } catch (const DesignError &e) {
        EXPECT_STREQ(e.what(),
                     "--error は separate か pooled で指定してください (「Pooled」は使えません)");
    }
    // Words must match exactly; neither case nor blanks are forgiven.
    for (const char *word : {"", "sidak", "Holm", "tukey "}) {
        EXPECT_THROW(parseAdjustment(word), DesignError) << word;
    }
}

TEST(FollowUps, WithoutErrorDfNothingIsTestedAndEachSaysWhy) {
    // one subject in each group: N - g = 0
    const DataMatrix x = test_support::table({{1, 2, 4, 3, 5, 9}, {2, 2, 5, 1, 7, 8}});
    // Two subjects in two groups leave 2 − 2 = 0 degrees of freedom for error. Means and
    // differences can still be computed, but nothing that divides by an error variance can.
    const CheckedDesign design = angleNoise(2, {0, 1});
    const DesignAnalysis a = analyseDesign(x, design);
    // Both error terms are tried, since each takes its variance from a different place and both
    // must end in an undefined value with a reason.
    for (const ErrorTerm error : {ErrorTerm::separate, ErrorTerm::pooled}) {
        const FollowUps f = followUps(a, design, {error, Adjustment::tukey, true});
        for (const MarginalMeansTable &t : f.marginalMeans) {
            for (const MarginalMean &m : t.means) {
                EXPECT_TRUE(m.mean.defined());
                EXPECT_EQ(m.se.reason, reasons::kNoDegreesOfFreedom);
                EXPECT_FALSE(m.ciLow.defined());
            }
        }
        for (const PostHocTable &t : f.postHoc) {
            for (const PostHocComparison &c : t.comparisons) {
                EXPECT_TRUE(c.difference.defined());
                EXPECT_FALSE(c.p.defined());
                // The reason's wording is left open here, because it may depend on the error term;
                // it just must not be empty.
                EXPECT_FALSE(c.p.reason.empty());
                EXPECT_FALSE(c.pAdjusted.defined());
            }
        }
        for (const SimpleEffect &s : f.simpleEffects) {
            // A simple effect either carries a test or says why it has none. When a test is
            // present, its p must still be undefined.
            ASSERT_TRUE(s.test || !s.reason.empty());
            if (s.test) {
                EXPECT_FALSE(s.test->p.defined());
            }
            EXPECT_FALSE(s.pAdjusted.defined());
        }
        for (const MultivariateEffect &m : f.multivariate) {
            EXPECT_EQ(m.reason, "残差の自由度が効果の自由度より小さく共分散行列が特異");
            // The statistics repeat the reason of the whole effect, so a reader of pillai alone
            // also learns why p is absent.
            EXPECT_EQ(m.pillai.p.reason, m.reason);
        }
    }
}

TEST(FollowUps, BeyondTheCovarianceLimitsOnlyWhatNeedsNoCovarianceIsGiven) {
    const DataMatrix x = generatedTable(10, 6, 5);
    const CheckedDesign design = angleNoise(10, alternating(10));
    MomentLimits limits;
    // One below the six conditions of this design, so the covariance matrix is left out without
    // needing a large table.
    limits.maxConditions = 5;
    const DesignAnalysis a = analyseDesign(x, design, 0.95L, {}, limits);
    const std::string why = "条件が多すぎるため共分散行列を省略 (5 条件まで)";

    for (const MarginalMeansTable &t : marginalMeans(a, design)) {
        // a cell of every within factor is a condition, whose variance needs no covariance
        const bool cell = t.effect == "angle:noise" || t.effect == "group:angle:noise";
        // A mean over several conditions has a variance that depends on the covariances between
        // them, so its standard error is undefined. A mean of one condition, for all subjects or
        // within a group, needs just that condition's variance.
        for (const MarginalMean &m : t.means) {
            EXPECT_EQ(m.se.defined(), cell) << t.effect;
            if (!cell) {
                EXPECT_EQ(m.se.reason, why);
            }
        }
    }
    const std::vector<PostHocTable> separate =
        postHocComparisons(a, design, ErrorTerm::separate, Adjustment::holm);
    // Comparing two angles for the same subjects needs the covariances between conditions.
    // Comparing the groups at one condition, as on the next line, needs just the variances of that
    // condition.
    EXPECT_EQ(table(separate, "angle", "angle").comparisons[0].se.reason, why);
    EXPECT_TRUE(table(separate, "group:angle:noise", "group").comparisons[0].p.defined());
    // The pooled error terms come from the effects' own error terms in the analysis, so the limit
    // costs none of these comparisons.
    for (const PostHocTable &t :
         postHocComparisons(a, design, ErrorTerm::pooled, Adjustment::holm)) {
        for (const PostHocComparison &c : t.comparisons) {
            EXPECT_TRUE(c.p.defined()) << t.effect;
        }
    }
    for (const SimpleEffect &s : simpleEffects(a, design)) {
        if (s.at.factor == "group") { // the groups' own sums: F, but no sphericity
            ASSERT_TRUE(s.test);
            EXPECT_TRUE(s.test->F.defined());
            // angle has three levels and would need a sphericity correction, which rests on the
            // covariances, so its absence is explained. noise has two levels, where sphericity
            // always holds, so no such reason is expected for it.
            if (s.effect == "angle") {
                EXPECT_EQ(s.test->correctionReason, why);
            }
        } else {
            EXPECT_FALSE(s.test);
            EXPECT_EQ(s.reason, why);
        }
    }
    // The multivariate tests work on the covariance matrix itself, so none of them survives the
    // limit.
    for (const MultivariateEffect &m : multivariateTests(a, design)) {
        EXPECT_EQ(m.reason, why);
    }
}

TEST(FollowUps, PostHocTablesAreBoundedAndSayWhy) {
    // 101 levels of one factor; 100 x 21 levels: 21 families of 4,950 pairs
    struct Case {
        std::vector<std::int32_t> levels;
        const char *reason;
    };
    // The first case exceeds the levels allowed for one factor by one. The second stays at that
    // limit of 100 but has 21 × (100 × 99 / 2) = 103,950 pairs in one table, above 100,000; 20
    // families would make 99,000.
    const Case cases[] = {
        {{101}, "水準が多すぎるため対比較を省略 (100 水準まで)"},
        {{100, 21}, "比較が多すぎるため対比較を省略 (全体で 100000 対まで)"},
    };
    for (const Case &c : cases) {
        Design d;
        std::int32_t k = 1;
        for (std::size_t f = 0; f < c.levels.size(); ++f) {
            WithinFactor w{"W" + std::to_string(f), {}};
            for (std::int32_t l = 0; l < c.levels[f]; ++l) {
                w.levels.push_back(std::to_string(l));
            }
            // k grows to the product of the levels, 101 or 2100, which checkDesign requires and
            // which is also the number of columns to generate.
            k *= c.levels[f];
            d.within.push_back(std::move(w));
        }
        const CheckedDesign design = checkDesign(std::move(d), 3, k);
        const DesignAnalysis a = analyseDesign(generatedTable(3, k, 2), design);
        const std::vector<PostHocTable> tables =
            postHocComparisons(a, design, ErrorTerm::pooled, Adjustment::holm);
        // With two factors the large table is that of the interaction, where the levels of W0 are
        // compared at each level of W1.
        const PostHocTable &t = table(tables, c.levels.size() == 1 ? "W0" : "W0:W1", "W0");
        EXPECT_EQ(t.reason, c.reason);
        // The table is left out whole, not cut at the limit, since a partial family would make the
        // adjustment wrong.
        EXPECT_TRUE(t.comparisons.empty());
    }
}

TEST(FollowUps, MarginalMeansAreBoundedInAllAndSayWhy) {
    // 400 x 251 conditions: the main effects' 651 means, not the interaction's 100,400 more
    Design d{{{"A", {}}, {"B", {}}}, {}};
    for (int l = 0; l < 400; ++l) {
        d.within[0].levels.push_back(std::to_string(l));
    }
    for (int l = 0; l < 251; ++l) {
        d.within[1].levels.push_back(std::to_string(l));
    }
    // Two subjects keep the data small; the test looks at how many means are given, not at their
    // values.
    const CheckedDesign design = checkDesign(std::move(d), 2, 400 * 251);
    const std::vector<MarginalMeansTable> tables =
        marginalMeans(analyseDesign(generatedTable(2, 400 * 251, 1), design), design);
    // Fatal on purpose, since the lines below index the three tables: A, B and their interaction.
    ASSERT_EQ(tables.size(), 3u);
    // The main effects stay although the interaction is left out: 400 + 251 = 651 means are within
    // the limit, while 400 × 251 = 100,400 alone exceed it.
    EXPECT_EQ(tables[0].means.size(), 400u);
    EXPECT_EQ(tables[1].means.size(), 251u);
    EXPECT_TRUE(tables[2].means.empty());
    EXPECT_EQ(tables[2].reason, "セルが多すぎるため周辺平均を省略 (全体で 100000 個まで)");
}

// Subjects 10^9 apart change no digit of the within comparisons and of the simple effects at
// a within level: their differences between conditions never hold the subjects' levels.
TEST(FollowUps, SubjectsFarApartLeaveTheWithinComparisonsAsTheyAre) {
    const DataMatrix x = generatedTable(12, 6, 9, 0); // integers: x + 10^9 m is exact
    const CheckedDesign design = angleNoise(12, alternating(12));
    DataMatrix far = x;
    // Every value of a subject moves by the same amount: subject 1 by +10^9, subject 2 by −2 ×
    // 10^9, subject 4 by −4 × 10^9. Differences between a subject's conditions therefore stay
    // exact, while an algorithm that squares the raw values would lose their digits.
    for (std::int32_t i = 0; i < far.n; ++i) {
        for (std::int32_t j = 0; j < far.k; ++j) {
            far.values[static_cast<std::size_t>(i * far.k + j)] +=
                1e9L * (i % 5) * (i % 2 ? 1 : -1);
        }
    }
    const DesignAnalysis plain = analyseDesign(x, design);
    const DesignAnalysis shifted = analyseDesign(far, design);
    // The tolerance is relative for values above 1 and absolute below: 2.5e-10 for a value of 250,
    // 1e-12 for a p of 0.03. The assertion comes first because undefined values cannot be
    // dereferenced; being fatal inside a lambda, it leaves just the lambda.
    const auto same = [](const Value &a, const Value &b, const std::string &what) {
        ASSERT_TRUE(a.defined() && b.defined()) << what;
        EXPECT_LE(std::fabs(*a.value - *b.value), 1e-12L * std::max(std::fabs(*b.value), 1.0L))
            << what << ": " << static_cast<double>(*a.value) << " vs "
            << static_cast<double>(*b.value);
    };
    for (const ErrorTerm error : {ErrorTerm::separate, ErrorTerm::pooled}) {
        const std::vector<PostHocTable> a =
            postHocComparisons(shifted, design, error, Adjustment::none);
        const std::vector<PostHocTable> b =
            postHocComparisons(plain, design, error, Adjustment::none);
        // Both results come from the same design, so tables and comparisons stand in the same
        // order and can be paired by index.
        for (std::size_t t = 0; t < b.size(); ++t) {
            // Group comparisons do contain the subjects' levels. Odd subjects were moved up and
            // even ones down, which is exactly the split into groups, so these results must
            // change.
            if (b[t].factor == "group") {
                continue;
            }
            for (std::size_t c = 0; c < b[t].comparisons.size(); ++c) {
                const std::string what = b[t].effect + " / " + b[t].factor;
                same(a[t].comparisons[c].difference, b[t].comparisons[c].difference, what);
                same(a[t].comparisons[c].se, b[t].comparisons[c].se, what);
                same(a[t].comparisons[c].p, b[t].comparisons[c].p, what);
            }
        }
    }
    const std::vector<SimpleEffect> a = simpleEffects(shifted, design);
    const std::vector<SimpleEffect> b = simpleEffects(plain, design);
    for (std::size_t s = 0; s < b.size(); ++s) {
        // Skipped for the same reason: the effect of group at a condition compares different
        // subjects. The effects of angle and noise remain, including those taken within a group.
        if (b[s].effect == "group") {
            continue;
        }
        ASSERT_TRUE(a[s].test && b[s].test);
        same(a[s].test->F, b[s].test->F, b[s].effect + " at " + b[s].at.level);
        same(a[s].test->p, b[s].test->p, b[s].effect + " at " + b[s].at.level);
    }
}

TEST(FollowUps, SimpleEffectsAreAdjustedAcrossTheLevelsTheyAreTakenAtWhenAsked) {
    const DataMatrix x = generatedTable(14, 6, 4, 1);
    const CheckedDesign design = angleNoise(14, alternating(14));
    const DesignAnalysis a = analyseDesign(x, design);
    const FollowUps plain = followUps(a, design);
    EXPECT_EQ(plain.simpleAdjust, Adjustment::none);
    EXPECT_EQ(plain.simpleNote, "*p* は水準間で調整していない");
    for (const SimpleEffect &s : plain.simpleEffects) {
        ASSERT_TRUE(s.test);
        // Without adjustment pAdjusted is still filled, with p itself, so a reader of the results
        // can use that field whatever was asked.
        EXPECT_EQ(*s.pAdjusted.value, *s.test->p.value);
    }
    struct Case {
        Adjustment asked, applied;
        const char *note;
        const char *english;
    };
    // Asked and applied differ for Tukey alone, which is replaced by Šidák; the note then has to
    // say so in both languages.
    const Case cases[] = {
        {Adjustment::holm, Adjustment::holm, "*p* は単純効果ごとにその水準間で Holm により調整",
         "*p* values of each simple effect are Holm-adjusted across its levels."},
        {Adjustment::bonferroni, Adjustment::bonferroni,
         "*p* は単純効果ごとにその水準間で Bonferroni により調整",
         "*p* values of each simple effect are Bonferroni-adjusted across its levels."},
        {Adjustment::tukey, Adjustment::sidak,
         "*p* は単純効果ごとにその水準間で Šidák により調整 (Tukey の方法は対比較のためのもの)",
         "*p* values of each simple effect are Šidák-adjusted across its levels (Tukey's method "
         "is for pairwise comparisons)."},
        {Adjustment::none, Adjustment::none, "*p* は水準間で調整していない",
         "*p* values are not adjusted across levels."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(adjustmentWord(c.asked));
        const FollowUps f = followUps(a, design, {ErrorTerm::separate, c.asked, true});
        EXPECT_EQ(f.simpleAdjust, c.applied);
        EXPECT_EQ(f.simpleNote, c.note);
        EXPECT_EQ(f.simpleNote.en, c.english);
        // each family: one tested factor of one interaction at every level of the other
        for (std::size_t first = 0; first < f.simpleEffects.size();) {
            // The family is the half-open range from first to end. This relies on the effects of
            // one family standing next to each other; if they were scattered, m would be too small
            // and the expected values wrong.
            std::size_t end = first;
            while (end < f.simpleEffects.size() &&
                   f.simpleEffects[end].interaction == f.simpleEffects[first].interaction &&
                   f.simpleEffects[end].effect == f.simpleEffects[first].effect) {
                ++end;
            }
            const auto m = static_cast<long double>(end - first);
            std::vector<long double> p;
            for (std::size_t s = first; s < end; ++s) {
                p.push_back(*f.simpleEffects[s].test->p.value);
            }
            for (std::size_t s = first; s < end; ++s) {
                const long double own = p[s - first];
                // Starting from the unadjusted p covers the case of no adjustment, for which no
                // branch below applies.
                long double want = own;
                if (c.applied == Adjustment::bonferroni) {
                    want = std::min(1.0L, m * own);
                } else if (c.applied == Adjustment::sidak) {
                    // The chance of at least one p this small among m independent tests. With m =
                    // 3 and p = 0.02 it is 1 − 0.98^3 = 0.058808, slightly below Bonferroni's
                    // 0.06.
                    want = 1 - std::pow(1 - own, m);
                } else if (c.applied == Adjustment::holm) {
                    // Holm's step-down: rank r (0-based) among the family, running maximum
                    std::vector<long double> sorted = p;
                    std::sort(sorted.begin(), sorted.end());
                    want = 0;
                    // Running up to and including the effect's own p gives the maximum over all
                    // smaller ranks. For p values 0.01, 0.03 and 0.04, the largest gets max(0.03,
                    // 0.06, 0.04) = 0.06, not 0.04. Equal p values are all included, so ties get
                    // the same result.
                    for (std::size_t r = 0; r < sorted.size() && sorted[r] <= own; ++r) {
                        want = std::max(want, std::min(1.0L, (m - r) * sorted[r]));
                    }
                }
                EXPECT_NEAR(static_cast<double>(*f.simpleEffects[s].pAdjusted.value),
                            static_cast<double>(want), 1e-15);
            }
            // end is at least first + 1, because the first effect matches itself, so the loop
            // always advances.
            first = end;
        }
    }
}

TEST(FollowUps, PostHocNotesSayTheFamilyTheAdjustmentAndTheErrorTerm) {
    const DataMatrix x = generatedTable(10, 6, 8, 1);
    const CheckedDesign design = angleNoise(10, alternating(10));
    const DesignAnalysis a = analyseDesign(x, design);
    const std::vector<PostHocTable> holm =
        postHocComparisons(a, design, ErrorTerm::separate, Adjustment::holm);
    // Three angles make 3 × 2 / 2 = 3 pairs, the number the note must give for the family.
    EXPECT_EQ(
        table(holm, "angle", "angle").note,
        "*p* は 3 対の比較で Holm により調整。誤差項は比較ごと (群でプールした条件の共分散から、"
        "*df* = *N* − 群の数)");
    const std::string separate =
        "。誤差項は比較ごと (群でプールした条件の共分散から、*df* = *N* − 群の数)";
    // In an interaction the family is the set of pairs at one level of the other factors, so the
    // count stays 3 and the note names the factors held fixed: group here, group and noise in the
    // next table.
    EXPECT_EQ(table(holm, "group:angle", "angle").note,
              "*p* は「group」の水準ごとに 3 対の比較で Holm により調整" + separate);
    EXPECT_EQ(table(holm, "group:angle:noise", "angle").note,
              "*p* は「group」、「noise」の水準の組み合わせごとに 3 対の比較で Holm により調整" +
                  separate);
    // noise has two levels and so a single pair. Holm was asked for, but the note must say that
    // nothing was adjusted.
    EXPECT_EQ(table(holm, "noise", "noise").note,
              "比較が 1 対のため *p* は調整していない" + separate);
    const std::vector<PostHocTable> none =
        postHocComparisons(a, design, ErrorTerm::pooled, Adjustment::none);
    EXPECT_EQ(table(none, "angle", "angle").note,
              "*p* は調整していない。誤差項は効果の誤差項 (誤差層にまたがる比較は Satterthwaite の "
              "*df*)");
    // the same notes in English, as sentences
    const std::string separateEn = " Each comparison has its own error term (from the "
                                   "conditions' covariances pooled over the groups, *df* = *N* − "
                                   "the number of groups).";
    EXPECT_EQ(table(holm, "angle", "angle").note.en,
              "*p* values are Holm-adjusted for 3 comparisons." + separateEn);
    EXPECT_EQ(table(holm, "group:angle:noise", "angle").note.en,
              "*p* values are Holm-adjusted for 3 comparisons within each combination of levels "
              "of “group”, “noise”." +
                  separateEn);
    EXPECT_EQ(table(holm, "noise", "noise").note.en,
              "With one comparison, *p* is not adjusted." + separateEn);
    EXPECT_EQ(table(none, "angle", "angle").note.en,
              "*p* values are not adjusted. The error term is the effect's (Satterthwaite's *df* "
              "for a comparison across error strata).");
    // a family of one pair is not adjusted; Tukey's p is never below p
    for (const PostHocTable &t :
         postHocComparisons(a, design, ErrorTerm::pooled, Adjustment::tukey)) {
        for (const PostHocComparison &c : t.comparisons) {
            ASSERT_TRUE(c.p.defined() && c.pAdjusted.defined());
            // familySize counts the levels compared, not the pairs: 2 is the single pair of a
            // two-level factor. Tukey's method changes nothing there, so the two values must be
            // exactly equal, not just close.
            if (t.familySize == 2) {
                EXPECT_EQ(*c.pAdjusted.value, *c.p.value);
            } else {
                EXPECT_GE(*c.pAdjusted.value, *c.p.value);
            }
        }
    }
}

} // namespace
} // namespace rmanova::design
