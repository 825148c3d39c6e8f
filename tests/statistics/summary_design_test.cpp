// The summary of a factorial design: where its factors come from (--within, a data file's
// group and condition columns), that it replaces the one-way analysis, the subjects left out
// with their groups, and each refusal with its cause and whose it is.
#include "statistics/design/design_reference.h"
#include "statistics/mixed/design_mixed_reference.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "statistics/values/analysis_unavailable.h"
#include "text/shift_jis.h"
#include "worksheet/sheet_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using design::DesignReference;
using test_support::makeSheet;
using ::testing::HasSubstr;

// The labels given to makeSheet() are bytes in Shift_JIS, while the expected names in these tests
// are UTF-8, so Japanese column labels are converted first.
std::string sjis(const std::string &utf8) { return utf8ToShiftJis(utf8).bytes; }

// The worksheet of a reference case, each value as its shortest text, labels c1, c2, ...
std::vector<std::vector<std::string>> rowsOf(const DesignReference &r) {
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(r.n));
    for (int i = 0; i < r.n; ++i) {
        for (int j = 0; j < r.k; ++j) {
            char text[32];
            // Seventeen significant digits are enough for a correct parser to restore the same
            // double. The longest such text, with sign, point and exponent, has 24 characters and
            // fits the buffer.
            std::snprintf(text, sizeof text, "%.17g", r.x[static_cast<std::size_t>(i * r.k + j)]);
            rows[static_cast<std::size_t>(i)].push_back(text);
        }
    }
    return rows;
}

std::vector<std::string> labelsOf(int k) {
    std::vector<std::string> labels;
    for (int j = 1; j <= k; ++j) {
        labels.push_back("c" + std::to_string(j));
    }
    return labels;
}

SummaryOptions withinOptions(const DesignReference &r) {
    SummaryOptions options;
    // Only the within factors are taken over. A reference with groups needs them passed
    // separately, as a file's design.
    options.within = design::designOf(r).within;
    return options;
}

// The effects of `s` are the reference's: names, df, F and generalized eta squared.
void expectEffects(const Summary &s, const DesignReference &r) {
    // A failed assertion returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(s.design);
    const std::vector<design::DesignEffect> &effects = s.design->analysis.effects;
    // Effects are matched by position below, so the sizes must agree first, and the analysis has
    // to list them in the reference's order.
    ASSERT_EQ(effects.size(), r.effects.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        SCOPED_TRACE(r.effects[i].name);
        EXPECT_EQ(effects[i].name, r.effects[i].name);
        EXPECT_EQ(effects[i].df, r.effects[i].df);
        EXPECT_EQ(effects[i].errorDf, r.effects[i].errorDf);
        ASSERT_TRUE(effects[i].F.defined() && effects[i].generalizedEtaSquared.defined());
        // F has no upper limit, so its tolerance is scaled by the expected value. Eta squared lies
        // between 0 and 1 and gets an absolute one.
        EXPECT_NEAR(static_cast<double>(*effects[i].F.value), r.effects[i].F,
                    1e-12 * r.effects[i].F);
        EXPECT_NEAR(static_cast<double>(*effects[i].generalizedEtaSquared.value), r.effects[i].ges,
                    1e-12);
    }
}

TEST(SummaryDesign, WithinFactorsGiveTheDesignsAnalysisInPlaceOfTheOneWay) {
    const DesignReference &r = design::designReference("md_12.1");
    const SummaryOptions options = withinOptions(r);
    const SummaryReading reading = summarise(makeSheet(labelsOf(r.k), rowsOf(r)), options);
    ASSERT_TRUE(reading.summary);
    const Summary &s = *reading.summary;
    expectEffects(s, r);
    EXPECT_EQ(s.subjects, r.n);
    EXPECT_EQ(s.conditions, r.k);
    EXPECT_EQ(s.labels.size(), static_cast<std::size_t>(r.k));
    // the one-way analysis is not run beside it
    EXPECT_TRUE(s.descriptives.empty());
    EXPECT_TRUE(s.pairwise.empty());
    EXPECT_FALSE(s.sphericity);
    // A default summary holds an undefined Friedman statistic, so a defined one would mean that
    // the one-way path had run as well.
    EXPECT_FALSE(s.friedman.chi2.defined());

    SummaryOptions level = options;
    level.ciLevel = 0.9L;
    // The level is handed through without arithmetic, so it must come back as exactly the same
    // long double.
    EXPECT_EQ(summarise(makeSheet(labelsOf(r.k), rowsOf(r)), level).summary->design->analysis.ciLevel,
              0.9L);
}

TEST(SummaryDesign, AFilesGroupColumnsWithAMeasuredFactor) {
    const DesignReference &r = design::designReference("obk.long, gender observed");
    // The reference's design is complete. It is cut down here to what a file's group columns can
    // tell, so that the rest has to come from the options.
    design::Design file = design::designOf(r);
    for (design::BetweenFactor &f : file.between) {
        f.observed = false; // the option says which
    }
    // Leaving them in would give the within factors twice, once from the file and once from the
    // options.
    file.within.clear(); // --within gives them
    SummaryOptions options = withinOptions(r);
    options.observed = {"gender"};
    // This takes two steps: readSummaryInput() joins the worksheet, the options and the file's
    // design, and summarise() analyses the result. Both receive the same options.
    const SummaryReading reading =
        summarise(readSummaryInput(makeSheet(labelsOf(r.k), rowsOf(r)), options, file), options);
    expectEffects(*reading.summary, r);
    // The second group column is gender, so the name in the options has reached the right factor.
    // The effects checked before depend on it through eta squared.
    EXPECT_TRUE(reading.summary->design->design.design.between[1].observed);
}

// Two subjects with a blank cell among obk.long's: one of group A and M, one of a treatment D
// no other subject has, which comes first and so was the first level. Left out, their groups
// go with them: the analysis is obk.long's, its treatment levels in their order.
TEST(SummaryDesign, ListwiseLeavesOutASubjectWithItsGroup) {
    const DesignReference &r = design::designReference("obk.long");
    std::vector<std::vector<std::string>> rows = rowsOf(r);
    design::Design d = design::designOf(r);
    std::vector<std::string> treatment, gender;
    for (int i = 0; i < r.n; ++i) {
        // levelOf holds an index into levels for each subject. Turning it back into names lets
        // rows be inserted before the factors are built anew.
        treatment.push_back(d.between[0].levels[static_cast<std::size_t>(d.between[0].levelOf[static_cast<std::size_t>(i)])]);
        gender.push_back(d.between[1].levels[static_cast<std::size_t>(d.between[1].levelOf[static_cast<std::size_t>(i)])]);
    }
    // The copy is taken before any insertion, while index 3 still refers to the reference's fourth
    // subject.
    std::vector<std::string> blank = rows[3];
    blank[4] = "";
    // The row and both labels go in at the same position. The three lists are parallel, and a
    // different index in one would give the subjects after it the wrong group.
    rows.insert(rows.begin() + 6, blank);
    treatment.insert(treatment.begin() + 6, "A");
    gender.insert(gender.begin() + 6, "M");
    // The same row serves again: its fifth cell is filled and its first blanked, this time with
    // spaces, so both forms of a blank cell are covered.
    blank[4] = "1";
    blank[0] = "  ";
    rows.insert(rows.begin(), blank);
    treatment.insert(treatment.begin(), "D");
    gender.insert(gender.begin(), "F");

    design::Design file;
    file.between = {design::betweenFactorFromLabels("treatment", treatment),
                    design::betweenFactorFromLabels("gender", gender)};
    // This is the premise of the test: levels follow their first appearance, so the subject to be
    // dropped has put its own level in front. Without that, the check of the remaining order would
    // prove little.
    ASSERT_EQ(file.between[0].levels.front(), "D");
    SummaryOptions options = withinOptions(r);
    options.blanks = BlankCells::LeaveOutSubject;
    const SummaryReading reading =
        summarise(readSummaryInput(makeSheet(labelsOf(r.k), rows), options, file), options);
    // The reference knows nothing of treatment D. If the level survived without subjects, the
    // degrees of freedom would no longer match.
    expectEffects(*reading.summary, r);
    EXPECT_EQ(reading.summary->excludedSubjects, 2);
    EXPECT_EQ(reading.summary->subjects, r.n);
    const design::Design &kept = reading.summary->design->design.design;
    EXPECT_EQ(kept.between[0].levels, (std::vector<std::string>{"control", "A", "B"}));
    EXPECT_EQ(kept.between[1].levels, (std::vector<std::string>{"F", "M"}));
    // The design and the analysis each hold the group sizes, and both must describe the subjects
    // that are left.
    EXPECT_EQ(reading.summary->design->design.groupSizes,
              reading.summary->design->analysis.groupSizes);
}

TEST(SummaryDesign, GroupColumnsAloneMakeTheConditionsOneFactor) {
    // Neither the file nor the options name a within factor, so the three columns have to form one
    // by themselves. The groups are unequal, two subjects against three.
    design::Design file;
    file.between = {design::betweenFactorFromLabels("群", {"a", "a", "b", "b", "b"})};
    const SummaryOptions options;
    const SummaryReading reading = summarise(
        readSummaryInput(makeSheet({sjis("前"), "   ", sjis("後")}, {{"1", "2", "4"},
                                                                    {"2", "2", "5"},
                                                                    {"1", "3", "7"},
                                                                    {"3", "3", "6"},
                                                                    {"2", "4", "6"}}),
                         options, file),
        options);
    const design::Design &d = reading.summary->design->design.design;
    ASSERT_EQ(d.within.size(), 1u);
    EXPECT_EQ(d.within[0].name, "条件");
    // The levels are the column labels converted to UTF-8. The blank label in the middle is
    // replaced by its position, 2.
    EXPECT_EQ(d.within[0].levels, (std::vector<std::string>{"前", "2", "後"}));
    std::vector<std::string> names;
    for (const design::DesignEffect &e : reading.summary->design->analysis.effects) {
        names.push_back(e.name);
    }
    // The group factor comes first, then the conditions, then their interaction.
    EXPECT_EQ(names, (std::vector<std::string>{"群", "条件", "群:条件"}));
}

TEST(SummaryDesign, RefusalsNameTheCauseAndWhose) {
    using Cause = DesignRefusal::Cause;
    // The refusal cases share this table of four subjects and four conditions, so the designs
    // below are measured against those two numbers.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "2", "4", "3"}, {"2", "2", "5", "1"}, {"1", "3", "7", "2"}, {"3", "3", "6", "4"}};
    const auto within = [](std::vector<design::WithinFactor> factors) {
        SummaryOptions o;
        o.within = std::move(factors);
        return o;
    };
    const auto groups = [](std::vector<std::vector<std::string>> columns,
                           std::vector<std::string> names) {
        design::Design d;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            d.between.push_back(design::betweenFactorFromLabels(names[c], columns[c]));
        }
        return d;
    };
    SummaryOptions adjusted;
    adjusted.adjust = design::Adjustment::bonferroni;
    // Two choices are set at once, to see which one the message names. The error term is expected,
    // ahead of the correction.
    SummaryOptions pooled;
    pooled.followUpError = design::ErrorTerm::pooled;
    pooled.correction = ShownCorrection::HuynhFeldt;
    SummaryOptions observed;
    observed.observed = {"性別"};
    design::Design twoConditionColumns;
    twoConditionColumns.within = {{"x", {"1", "2"}}, {"y", {"1", "2"}}};
    struct Case {
        const char *name;
        SummaryOptions options;
        design::Design file;
        Cause cause;
        // Only a part of the message is given and is looked for with HasSubstr, so text around it
        // can change freely.
        const char *message;
    };
    // Each design is wrong in one respect. The repeated level has 2 x 2 = 4 cells, so the product
    // check cannot be what refuses it. In the last case the groups are (1, x), (1, y), (2, x) and
    // (2, x), which leaves (2, y) empty. The cause tells whether the options or the file must be
    // changed.
    const Case cases[] = {
        {"product of the levels", within({{"A", {"1", "2", "3"}}, {"B", {"1", "2"}}}), {},
         Cause::Options, "被験者内要因の水準の積 3 × 2 = 6 が条件の数 4 と合いません"},
        {"a level twice", within({{"A", {"x", "x"}}, {"B", {"1", "2"}}}), {}, Cause::Options,
         "要因「A」の水準「x」が 2 回あります"},
        {"a measured factor that is no between factor", observed, {}, Cause::Options,
         "--observed の「性別」は被験者間要因ではありません (被験者間要因: なし)"},
        {"a choice of the follow-up tests without a design", adjusted, {}, Cause::Options,
         "--adjust は要因計画の分析にだけ使えます"},
        {"the first of the choices named", pooled, {}, Cause::Options,
         "--error は要因計画の分析にだけ使えます"},
        {"--within beside two condition columns", within({{"A", {"1", "2", "3", "4"}}}),
         twoConditionColumns, Cause::Options, "--within は条件の列が 2 つ以上ある"},
        {"a within factor named as a group column", within({{"群", {"1", "2", "3", "4"}}}),
         groups({{"a", "a", "b", "b"}}, {"群"}), Cause::Options,
         "要因の名前「群」が 2 回使われています"},
        {"a group column with one group", {}, groups({{"a", "a", "a", "a"}}, {"群"}), Cause::File,
         "被験者間要因「群」の水準が 1 つしかありません"},
        {"a combination of groups without a subject", {},
         groups({{"1", "1", "2", "2"}, {"x", "y", "x", "x"}}, {"a", "b"}), Cause::File,
         "群 (a = 2, b = y) に被験者がいません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reading and analysing both stand inside the block, so the refusal may come from either
        // step.
        try {
            summarise(readSummaryInput(makeSheet({"a", "b", "c", "d"}, rows), c.options, c.file),
                      c.options);
            ADD_FAILURE() << "not refused";
        } catch (const DesignRefusal &e) {
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }

    // Every subject left out: as the one-way summary, no analysis; the design's own checks
    // come first.
    SummaryOptions listwise = within({{"A", {"1", "2"}}, {"B", {"1", "2"}}});
    // The factors fit the four columns, so the design passes and the only trouble is that the
    // single subject has a blank cell.
    listwise.blanks = BlankCells::LeaveOutSubject;
    const Worksheet blanks = makeSheet({"a", "b", "c", "d"}, {{"1", "", "2", "3"}});
    EXPECT_THROW(summarise(blanks, listwise), AnalysisUnavailable);
    // Three levels do not fit four columns. Now both errors apply, and the one about the design
    // must win.
    listwise.within = {{"A", {"1", "2", "3"}}};
    EXPECT_THROW(summarise(blanks, listwise), DesignRefusal);
}

// With the mixed model the design's model is fitted to every value, and the rest is the
// analysis of the subjects without a blank cell, as --missing listwise gives it; when those no
// longer make the design, or there are none, the rest is left out with the reason and the
// model is still given.
TEST(SummaryDesign, TheMixedModelBesideTheAnalysisOfTheCompleteSubjects) {
    const mixed::DesignMixedReference *missing = nullptr;
    for (const mixed::DesignMixedReference &r : mixed::designMixedReferences()) {
        if (std::string(r.name) == "md_12.1, 15 % missing") {
            missing = &r;
        }
    }
    // The case is looked up by name, so renaming it in the reference list stops the test here and
    // not at a null pointer.
    ASSERT_TRUE(missing);
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(missing->n));
    for (int i = 0; i < missing->n; ++i) {
        for (int j = 0; j < missing->k; ++j) {
            const double v = missing->x[static_cast<std::size_t>(i * missing->k + j)];
            // NaN marks a missing value in the reference and becomes an empty cell. std::to_string
            // writes six decimals, so values with finer digits would be rounded.
            rows[static_cast<std::size_t>(i)].push_back(std::isnan(v) ? "" : std::to_string(v));
        }
    }
    SummaryOptions options;
    options.within = mixed::designOf(*missing).within;
    options.blanks = BlankCells::Missing;
    const SummaryReading reading = summarise(makeSheet(labelsOf(missing->k), rows), options);
    ASSERT_TRUE(reading.summary && reading.summary->design);
    const DesignSummary &d = *reading.summary->design;
    ASSERT_TRUE(d.mixedModel);
    ASSERT_EQ(d.mixedModel->tests.size(), missing->effects.size());
    for (std::size_t e = 0; e < missing->effects.size(); ++e) {
        SCOPED_TRACE(missing->effects[e].name);
        ASSERT_TRUE(d.mixedModel->tests[e].FKenwardRoger.defined());
        // The tolerance is relative and much wider than the 1e-12 used for the analysis of
        // variance above.
        EXPECT_NEAR(static_cast<double>(*d.mixedModel->tests[e].FKenwardRoger.value),
                    missing->effects[e].kenwardRogerF, 5e-6 * missing->effects[e].kenwardRogerF);
    }
    // the rest: the subjects without a blank cell, as listwise leaves them
    SummaryOptions listwise = options;
    // The options differ in the treatment of blanks alone, so any difference between the two
    // readings comes from that.
    listwise.blanks = BlankCells::LeaveOutSubject;
    const SummaryReading left = summarise(makeSheet(labelsOf(missing->k), rows), listwise);
    ASSERT_TRUE(d.completeSubjectsReason.empty()) << d.completeSubjectsReason;
    EXPECT_EQ(reading.summary->subjects, left.summary->subjects);
    EXPECT_EQ(reading.summary->excludedSubjects, left.summary->excludedSubjects);
    ASSERT_TRUE(reading.withoutBlanks);
    // The complete subjects' numbers are kept apart from the model's data and must match what the
    // listwise reading analysed, in the same order.
    EXPECT_EQ(reading.withoutBlanks->values, left.data.values);
    ASSERT_EQ(d.analysis.effects.size(), left.summary->design->analysis.effects.size());
    for (std::size_t e = 0; e < d.analysis.effects.size(); ++e) {
        // Both values come from the same analysis of the same numbers, so they are compared
        // exactly.
        EXPECT_EQ(d.analysis.effects[e].F.value, left.summary->design->analysis.effects[e].F.value);
    }
    EXPECT_EQ(d.followUps.postHoc.size(), left.summary->design->followUps.postHoc.size());

    // A group whose every subject has a blank cell: the complete subjects make no design.
    design::Design file;
    // Both subjects of group b have a blank cell in the worksheet below. Without them only group a
    // is left, which is no between factor any more.
    file.between = {design::betweenFactorFromLabels("群", {"a", "a", "b", "b"})};
    SummaryOptions twoByTwo;
    twoByTwo.within = {{"A", {"1", "2"}}, {"B", {"1", "2"}}};
    twoByTwo.blanks = BlankCells::Missing;
    const Worksheet groups = makeSheet({"a", "b", "c", "d"}, {{"1", "2", "4", "3"},
                                                              {"2", "3", "5", "5"},
                                                              {"3", "", "6", "4"},
                                                              {"", "4", "7", "6"}});
    const SummaryReading noGroup =
        summarise(readSummaryInput(groups, twoByTwo, file), twoByTwo);
    ASSERT_TRUE(noGroup.summary->design->mixedModel);
    // The reason quotes the refusal that the complete subjects alone would have met, so the reader
    // learns which factor collapsed. Nothing is thrown, because the mixed model can still be
    // given.
    EXPECT_THAT(noGroup.summary->design->completeSubjectsReason.ja,
                HasSubstr("空欄のない被験者だけでは計画を当てはめられない: "
                          "被験者間要因「群」の水準が 1 つしかありません"));
    EXPECT_TRUE(noGroup.summary->design->analysis.effects.empty());
    // The count refers to the complete subjects, here the two of group a, and not to the four
    // whose values the model used.
    EXPECT_EQ(noGroup.summary->subjects, 2);
    // every subject with a blank cell
    const Worksheet all = makeSheet({"a", "b", "c", "d"}, {{"1", "", "4", "3"},
                                                           {"2", "3", "", "5"},
                                                           {"3", "5", "6", ""},
                                                           {"", "4", "7", "6"}});
    const SummaryReading none = summarise(readSummaryInput(all, twoByTwo, file), twoByTwo);
    // With no complete subject there is no design to refuse, so a plain reason is given. The zero
    // and the four below show that the subjects still count as excluded, although the same blanks
    // under listwise deletion would throw.
    EXPECT_EQ(none.summary->design->completeSubjectsReason, "空欄のない被験者がいない");
    EXPECT_EQ(none.summary->subjects, 0);
    EXPECT_EQ(none.summary->excludedSubjects, 4);
}

} // namespace
} // namespace rmanova
