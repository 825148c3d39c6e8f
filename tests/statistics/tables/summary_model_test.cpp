// The summary model: its tables and words, cells with exact values beside their texts,
// reasons for what is not defined, and the APA results sentences.
#include "statistics/tables/number_format.h"
#include "statistics/tables/results_sentences.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"
#include "support/matrix.h"
#include "text/shift_jis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {
namespace {

using ::testing::ElementsAre;
using Style = Span::Style;

using test_support::matrix;

// Five subjects under four conditions.
const DataMatrix kFiveByFour =
    matrix({{10, 12, 15, 17}, {8, 11, 11, 15}, {9, 9, 13, 16}, {7, 10, 14, 13}, {11, 13, 14, 19}});

// Keeps the model's own order, so a match with ElementsAre checks the sequence of the tables as
// well as their presence.
std::vector<std::string> ids(const SummaryModel &m) {
    std::vector<std::string> out;
    for (const Table &t : m.tables) {
        out.push_back(t.id);
    }
    return out;
}

// The index is not checked, so c must be below the number of cells in every row of the table.
std::vector<std::string> column(const Table &t, std::size_t c) {
    std::vector<std::string> out;
    for (const Row &row : t.rows) {
        out.push_back(row.cells[c].text);
    }
    return out;
}

TEST(RichText, MarkupGivesItalicsAndSubscripts) {
    struct Case {
        const char *markup;
        std::vector<Span> spans;
    };
    // An asterisk switches italics on and off, and _{ } encloses a subscript. A subscript inside
    // italics replaces the style for its own length, after which italics resume, as in *a_{b}c*.
    // Empty markup gives no spans at all, not one empty span.
    const Case cases[] = {
        {"*F*", {{"F", Style::Italic}}},
        {"*p* (Holm)", {{"p", Style::Italic}, {" (Holm)", Style::Plain}}},
        {"η²_{p}", {{"η²", Style::Plain}, {"p", Style::Subscript}}},
        {"*d*_{z}", {{"d", Style::Italic}, {"z", Style::Subscript}}},
        {"*df*_{1}", {{"df", Style::Italic}, {"1", Style::Subscript}}},
        {"平均 ± *t*(.975)",
         {{"平均 ± ", Style::Plain}, {"t", Style::Italic}, {"(.975)", Style::Plain}}},
        {"平方和", {{"平方和", Style::Plain}}},
        {"", {}},
        {"_{p}", {{"p", Style::Subscript}}},
        {"ε_{HF", {{"ε", Style::Plain}, {"HF", Style::Subscript}}}, // unclosed: to the end
        {"*a_{b}c*", {{"a", Style::Italic}, {"b", Style::Subscript}, {"c", Style::Italic}}},
        {"*x", {{"x", Style::Italic}}}, // unclosed: to the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(RichText::markup(c.markup).spans, c.spans);
    }
    // Plain text joins the spans without marking the subscript, which is why later expectations
    // read "dz", "η²p" and "rrb".
    EXPECT_EQ(RichText::markup("*d*_{z}").plain(), "dz");
}

// Placeholders count from 1 and may come in any order. With the single argument "a", %0 and %3
// match nothing and stay as written, while %1% becomes "a%" because the last percent sign belongs
// to no placeholder. A missing argument is therefore visible in the text and raises no error.
TEST(SummaryModel, FillInReplacesOnlyThePlaceholdersItHasArgumentsFor) {
    EXPECT_EQ(fillIn("被験者 %1 人、条件数 %2", {"5", "4"}), "被験者 5 人、条件数 4");
    EXPECT_EQ(fillIn("%2 と %1", {"a", "b"}), "b と a");
    EXPECT_EQ(fillIn("100% 信頼", {"x"}), "100% 信頼");
    EXPECT_EQ(fillIn("%0 %3 %1%", {"a"}), "%0 %3 a%");
    EXPECT_EQ(fillIn("%x %1", {"a"}), "%x a");
}

TEST(SummaryModel, HasItsTablesInOrderWithOneSetOfWords) {
    // Labels go into the summary as Shift_JIS bytes and come out of the model as UTF-8, so the
    // Japanese label is converted first; the ASCII letters have the same bytes in both encodings.
    const SummaryModel m =
        summaryModel(summarise(kFiveByFour, {utf8ToShiftJis("安静時").bytes, "B", "C", "D"}));
    EXPECT_THAT(ids(m), ElementsAre("anova", "sphericity", "corrections", "effect_sizes",
                                    "descriptives", "pairwise", "friedman", "friedman_pairwise",
                                    "wilcoxon_pairwise", "multivariate", "contrasts"));
    EXPECT_EQ(m.title, "反復測定分散分析");
    EXPECT_THAT(m.lines, ElementsAre("被験者 5 人、条件数 4"));

    const Table &anova = *m.find("anova");
    EXPECT_EQ(anova.columns[0].header.plain(), "変動因");
    EXPECT_THAT(column(anova, 0), ElementsAre("被験者", "条件", "残差"));
    EXPECT_EQ(m.find("sphericity")->columns[1].header.plain(), "χ²");
    EXPECT_THAT(column(*m.find("corrections"), 0),
                ElementsAre("Greenhouse–Geisser", "Huynh–Feldt"));
    EXPECT_EQ(m.find("pairwise")->title, "多重比較 (対応のある t 検定)");
    // These two columns are counted from the end: dz comes just before its own interval, which
    // closes the table. A column added at the end would break both checks.
    const std::vector<Column> &pairColumns = m.find("pairwise")->columns;
    EXPECT_EQ(pairColumns[pairColumns.size() - 2].header.spans,
              (std::vector<Span>{{"d", Style::Italic}, {"z", Style::Subscript}}));
    EXPECT_EQ(pairColumns.back().header.plain(), "dz の 95% 信頼区間");
    EXPECT_THAT(column(*m.find("effect_sizes"), 0), ElementsAre("偏 η²", "一般化 η²", "ω²"));
    EXPECT_EQ(m.find("friedman")->columns[3].header.plain(), "Kendall の W");
    EXPECT_EQ(m.find("wilcoxon_pairwise")->columns[4].header.spans,
              (std::vector<Span>{{"r", Style::Italic}, {"rb", Style::Subscript}}));
    EXPECT_EQ(m.find("multivariate")->columns[6].header.plain(), "Wilks の Λ");
    EXPECT_EQ(m.find("contrasts")->title, "多項式対比 (傾向)");
    // An id that isn't in the model gives nullptr, so a caller may dereference the result only for
    // a table it knows to be there.
    EXPECT_EQ(m.find("no such table"), nullptr);
}

// Every interval is at the one level asked for, and every header and note says which.
TEST(SummaryModel, TheLevelIsInEveryIntervalsHeader) {
    // With no level given, the summary uses 0.95; this one is the wider reference for the 90%
    // intervals checked below.
    const Summary at95 = summarise(kFiveByFour);
    const Summary at90 = summarise(kFiveByFour, {}, {}, 0.9L);
    const SummaryModel m = summaryModel(at90);
    EXPECT_EQ(m.ciLevel, 0.9L);
    EXPECT_EQ(m.find("effect_sizes")->columns[2].header.plain(), "90% 信頼区間");
    EXPECT_EQ(m.find("descriptives")->columns[6].header.plain(), "90% 信頼区間");
    // The .95 here is a quantile, not the interval's level: 90% two-sided leaves 5% in each tail,
    // so (1 + 0.9) / 2 = .95.
    EXPECT_EQ(m.find("descriptives")->notes[0].plain(), "90% 信頼区間 = 平均 ± t(.95, n − 1) × SE");
    EXPECT_EQ(m.find("pairwise")->columns[8].header.plain(), "90% 信頼区間");
    EXPECT_EQ(m.find("pairwise")->columns[10].header.plain(), "dz の 90% 信頼区間");
    EXPECT_THAT(m.find("anova")->sentences[0].text.plain(), ::testing::HasSubstr(", 90% CI ["));

    // t(.95, 4) = 2.131847: the descriptives' half width is that many SEs
    const Descriptive &d = at90.descriptives[0];
    // Dividing the half width by the standard error cancels the spread of the data, so the
    // expected number depends only on the level and on 5 − 1 = 4 degrees of freedom. The cast is
    // there because EXPECT_NEAR compares doubles.
    EXPECT_NEAR(static_cast<double>((*d.ciHigh.value - *d.mean.value) / *d.se.value), 2.1318467863,
                1e-9);
    // each interval lies inside the wider one at 95 %, and holds its estimate
    const auto inside = [](const Value &low, const Value &high, const Value &wideLow,
                           const Value &wideHigh) {
        // Both comparisons are strict, so limits that ignored the level and came out equal would
        // fail. All four values must be defined, as they are dereferenced unchecked.
        return *wideLow.value < *low.value && *high.value < *wideHigh.value;
    };
    EXPECT_TRUE(inside(at90.partialEtaSquaredLow, at90.partialEtaSquaredHigh,
                       at95.partialEtaSquaredLow, at95.partialEtaSquaredHigh));
    // Both summaries come from the same data and list their pairs in the same order, so one index
    // picks the same pair in each.
    for (std::size_t q = 0; q < at90.pairwise.size(); ++q) {
        const PairwiseComparison &c = at90.pairwise[q];
        const PairwiseComparison &w = at95.pairwise[q];
        SCOPED_TRACE(q);
        EXPECT_TRUE(inside(c.ciLow, c.ciHigh, w.ciLow, w.ciHigh));
        EXPECT_TRUE(inside(c.dzLow, c.dzHigh, w.dzLow, w.dzHigh));
        // The estimate only has to lie between the limits; nothing here asks for it to be midway.
        EXPECT_LT(*c.dzLow.value, *c.cohensDz.value);
        EXPECT_LT(*c.cohensDz.value, *c.dzHigh.value);
    }
    // The level must lie strictly between 0 and 1. The last value, 95.0, is a percentage given
    // where a fraction is expected, and it is refused instead of being rescaled.
    for (const long double level : {0.0L, 1.0L, -0.5L, 95.0L}) {
        EXPECT_THROW(summarise(kFiveByFour, {}, {}, level), std::invalid_argument) << level;
    }
}

// The tables beside the ANOVA take the summary's numbers cell by cell; what cannot be given
// says why.
TEST(SummaryModel, RankMultivariateAndContrastTablesShowTheSummarysNumbers) {
    // The expected values are read from the same summary the model is built from, so this test
    // checks that numbers reach the right cells, not that the statistics themselves are correct.
    const Summary s = summarise(kFiveByFour);
    const SummaryModel m = summaryModel(s);
    const Table &friedman = *m.find("friedman");
    // ASSERT ends the test here if the row is missing, before rows[0] is read.
    ASSERT_EQ(friedman.rows.size(), 1U);
    EXPECT_EQ(friedman.rows[0].cells[0].value, s.friedman.chi2.value);
    EXPECT_EQ(friedman.rows[0].cells[4].value, s.friedman.imanDavenportF.value);
    EXPECT_EQ(friedman.sentences[0].text.plain(),
              "χ²(3) = " + formatSentenceStatistic(*s.friedman.chi2.value) +
                  ", p = " + formatP(*s.friedman.p.value) +
                  ", W = " + formatSentenceProportion(*s.friedman.kendallsW.value));

    const Table &wilcoxon = *m.find("wilcoxon_pairwise");
    // Four conditions make 4 × 3 / 2 = 6 pairs, so index 5 below is the last of them.
    ASSERT_EQ(wilcoxon.rows.size(), 6U);
    EXPECT_EQ(wilcoxon.rows[5].cells[1].value, s.wilcoxonPairwise[5].V.value);
    // The expected word follows the flag in the summary, so the check holds whichever distribution
    // was used for this pair.
    EXPECT_EQ(wilcoxon.rows[5].cells[5].text, s.wilcoxonPairwise[5].exact ? "正確な分布" : "正規近似");
    // Pairs run 1–2, 1–3, 1–4, 2–3 and so on, which puts "1 vs 4" at index 2. No labels were
    // given, so the conditions go by their numbers.
    EXPECT_EQ(m.find("friedman_pairwise")->rows[2].cells[0].text, "1 vs 4");

    // Four conditions allow 4 − 1 = 3 polynomial contrasts, starting with the linear one, whose
    // subject is "1 次".
    ASSERT_EQ(m.find("contrasts")->rows.size(), 3U);
    EXPECT_EQ(m.find("contrasts")->rows[0].cells[1].value, s.contrasts[0].estimate.value);
    EXPECT_EQ(m.find("contrasts")->sentences[0].subject, "1 次");

    // Five subjects, four conditions: the multivariate test has (3, 2) df.
    const Table &multivariate = *m.find("multivariate");
    // The second degrees of freedom are subjects − conditions + 1, here 5 − 4 + 1 = 2.
    EXPECT_EQ(multivariate.rows[0].cells[3].text, "2");
    // Fewer subjects than conditions: no test, and its degrees of freedom go with it.
    const SummaryModel few = summaryModel(summarise(matrix({{1, 2, 4}, {2, 2, 5}})));
    // Two subjects and three conditions would give 2 − 3 + 1 = 0 degrees of freedom. The row stays
    // in the table, and the cell carries the reason in place of a number.
    const Cell &df2 = few.find("multivariate")->rows[0].cells[3];
    EXPECT_FALSE(df2.value);
    EXPECT_EQ(df2.reason, "被験者数が条件数より少ない");
    EXPECT_TRUE(few.find("multivariate")->sentences.empty());
    // One subject: no covariance, so neither the multivariate test nor the contrasts.
    const SummaryModel one = summaryModel(summarise(matrix({{1, 2, 4}})));
    // Here the reason belongs to the table as a whole and not to a cell as above: a single subject
    // leaves 1 − 1 = 0 degrees of freedom for estimating any covariance.
    EXPECT_EQ(one.find("multivariate")->absentReason, "被験者が 1 人");
    EXPECT_EQ(one.find("contrasts")->absentReason, "被験者が 1 人");
    // One condition: nothing to compare or contrast.
    const SummaryModel single = summaryModel(summarise(matrix({{1}, {2}})));
    // With one condition the explanation is the table's last note, not its absentReason.
    EXPECT_EQ(single.find("wilcoxon_pairwise")->notes.back().plain(),
              "条件が 1 つで比較する対がない");
    EXPECT_EQ(single.find("contrasts")->notes.back().plain(), "条件が 1 つで対比がない");
}

TEST(SummaryModel, CellsKeepTheExactValueBesideTheirText) {
    const Summary s = summarise(kFiveByFour);
    const SummaryModel m = summaryModel(s);
    // Row 1 is the conditions' row, between subjects and residual, and column 4 holds F.
    const Cell &F = m.find("anova")->rows[1].cells[4];
    EXPECT_EQ(F.value, s.anova.F.value);
    EXPECT_EQ(F.text, formatStatistic(*s.anova.F.value));
    // An interval takes a single cell: value holds the lower limit, upper the upper one, and the
    // text joins both in brackets.
    const Cell &ci = m.find("descriptives")->rows[2].cells[6];
    EXPECT_EQ(ci.value, s.descriptives[2].ciLow.value);
    EXPECT_EQ(ci.upper, s.descriptives[2].ciHigh.value);
    EXPECT_EQ(ci.text, "[" + formatStatistic(*ci.value) + ", " + formatStatistic(*ci.upper) + "]");
    const Cell &holm = m.find("pairwise")->rows[5].cells[6];
    EXPECT_EQ(holm.value, s.pairwise[5].pHolm.value);
    EXPECT_EQ(holm.text, formatP(*holm.value));
    // Epsilon is a plain number rather than a Value, so it goes to the formatter without a
    // dereference; the correction around it is what may be missing.
    EXPECT_EQ(m.find("corrections")->rows[0].cells[1].text,
              formatProportion(s.greenhouseGeisser->epsilon));
    EXPECT_EQ(m.find("corrections")->rows[0].cells[2].text, formatDf(s.greenhouseGeisser->df1));

    // Every number's text is its column's rule applied to its exact value.
    for (const Table &t : m.tables) {
        for (const Row &row : t.rows) {
            // The loop runs over the columns but indexes the row's cells, so it relies on each row
            // having a cell for every column.
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const Cell &cell = row.cells[c];
                SCOPED_TRACE(t.id + " " + cell.text);
                switch (t.columns[c].kind) {
                case ColumnKind::Statistic:
                    // A cell without a value must be blank here, like F on the subjects' row. An
                    // undefined one would read "未定義" and fail, so this also shows that the
                    // five-by-four data leaves no statistic undefined.
                    EXPECT_EQ(cell.text, cell.value ? formatStatistic(*cell.value) : "");
                    break;
                case ColumnKind::Proportion:
                    // Proportions and counts are dereferenced unchecked: with this data each of
                    // them has to have a value.
                    EXPECT_EQ(cell.text, formatProportion(*cell.value));
                    break;
                case ColumnKind::P:
                    EXPECT_EQ(cell.text, cell.value ? formatP(*cell.value) : "");
                    break;
                case ColumnKind::Count:
                    EXPECT_EQ(cell.text, formatCount(static_cast<std::int64_t>(*cell.value)));
                    break;
                // Other kinds pass through unchecked, so a new kind of number column needs its own
                // case here to be covered.
                default:
                    break;
                }
            }
        }
    }
}

TEST(SummaryModel, WhatIsNotDefinedSaysWhyInItsCellAndOnceInTheNotes) {
    // One subject under three conditions gives (1 − 1) × (3 − 1) = 0 residual degrees of freedom,
    // so there is no residual mean square and no F built on it.
    const SummaryModel m = summaryModel(summarise(matrix({{1, 2, 4}})));
    const Table &anova = *m.find("anova");
    const Cell &residualMs = anova.rows[2].cells[3];
    EXPECT_FALSE(residualMs.value);
    // The cell's text only says that the value is undefined; the reason is kept in a separate
    // field and repeated for the reader in the table's notes.
    EXPECT_EQ(residualMs.text, "未定義");
    EXPECT_EQ(residualMs.reason, "自由度が 0");
    // Blank and undefined are different states: blank means the column doesn't apply to this row,
    // and it needs no reason.
    EXPECT_TRUE(anova.rows[0].cells[4].blank()); // no F on the subjects' row
    // The last note collects the reasons of the whole table, each listed once and joined by "、",
    // however many cells share it.
    EXPECT_EQ(anova.notes.back().plain(), "未定義の理由: 自由度が 0、F 値が定義されない");

    const Table &sphericity = *m.find("sphericity");
    // An absent table has a reason and no rows, so code that displays it must look at absent()
    // before expecting any.
    EXPECT_TRUE(sphericity.absent());
    EXPECT_EQ(sphericity.absentReason, "被験者数が条件数以下で共分散行列が特異");
    EXPECT_TRUE(sphericity.rows.empty());

    // Unlike the sphericity table, this one keeps its rows: each method is still listed, with the
    // reason on the row and the undefined word in its cells.
    for (const Row &row : m.find("corrections")->rows) {
        EXPECT_EQ(row.absentReason, "被験者数が条件数以下で共分散行列が特異");
        EXPECT_EQ(row.cells[1].text, "未定義");
    }
    EXPECT_TRUE(m.find("anova")->sentences.empty()); // no F, no sentence

    // One condition: no pairs, and the table says so.
    const SummaryModel single = summaryModel(summarise(matrix({{1}, {2}})));
    const Table &pairs = *single.find("pairwise");
    // Empty is not the same as absent: the table applies, but one condition yields no pair to fill
    // it.
    EXPECT_FALSE(pairs.absent());
    EXPECT_TRUE(pairs.rows.empty());
    EXPECT_EQ(pairs.notes.back().plain(), "条件が 1 つで比較する対がない");
}

TEST(SummaryModel, PairsAreNamedByTheirLabelsOrNumbers) {
    // The second label is empty and the third only spaces; both fall back to the condition's
    // number, counted from 1.
    const SummaryModel m = summaryModel(summarise(matrix({{1, 2, 4}, {2, 2, 5}, {3, 5, 5}}),
                                                  {utf8ToShiftJis("安静時").bytes, "", "  "}));
    const Table &pairs = *m.find("pairwise");
    EXPECT_THAT(column(pairs, 0), ElementsAre("安静時 vs 2", "安静時 vs 3", "2 vs 3"));
    // The ids hold the condition numbers whatever the labels say, so a pair can still be
    // identified when its labels are blank or alike.
    EXPECT_EQ(pairs.rows[2].ids,
              (std::vector<std::pair<std::string, std::int64_t>>{{"a", 2}, {"b", 3}}));
    // Three conditions make three pairs with a sentence each, and a sentence's subject is the same
    // name its row shows.
    ASSERT_EQ(pairs.sentences.size(), 3U);
    EXPECT_EQ(pairs.sentences[1].subject, "安静時 vs 3");
    EXPECT_EQ(m.find("anova")->sentences.size(), 1U);
    // One sentence for each correction, Greenhouse–Geisser and Huynh–Feldt.
    EXPECT_EQ(m.find("corrections")->sentences.size(), 2U);
}

// The forms a paper uses, from hand-set numbers.
TEST(ResultsSentences, FollowTheApaForms) {
    // Only the fields that the sentences print are set; the remaining ones keep their defaults.
    AnovaTable anova;
    anova.conditions.df = 3;
    anova.residual.df = 12;
    anova.F = Value::of(24.7619L);
    anova.p = Value::of(0.00002L);
    const Value eta = Value::of(0.861L);
    // The order is epsilon, df1, df2, p. The degrees of freedom are the uncorrected ones times
    // epsilon: 0.6048 × 3 ≈ 1.81 and 0.6048 × 12 ≈ 7.26.
    Correction gg{0.6048L, 1.8143L, 7.2571L, Value::of(0.00041L)};
    PairwiseComparison pair;
    pair.t = Value::of(4.1903L);
    pair.df = 4;
    // The sentence prints the Holm-adjusted p, so the unadjusted one needn't be set.
    pair.pHolm = Value::of(0.0469L);
    pair.cohensDz = Value::of(1.874L);

    EXPECT_EQ(anovaSentence(anova, eta)->plain(), "F(3, 12) = 24.76, p < .001, η²p = .86");
    // Neighbouring pieces of the same style are merged: the value of p, the comma and the η² form
    // a single plain span.
    EXPECT_EQ(anovaSentence(anova, eta)->spans,
              (std::vector<Span>{{"F", Style::Italic},
                                 {"(3, 12) = 24.76, ", Style::Plain},
                                 {"p", Style::Italic},
                                 {" < .001, η²", Style::Plain},
                                 {"p", Style::Subscript},
                                 {" = .86", Style::Plain}}));
    // F is the uncorrected one from the ANOVA, since the correction changes only the degrees of
    // freedom and p.
    EXPECT_EQ(correctedSentence(anova.F, gg, "Greenhouse–Geisser")->plain(),
              "F(1.81, 7.26) = 24.76, p < .001, ε = .60 (Greenhouse–Geisser)");
    EXPECT_EQ(pairSentence(pair)->plain(), "t(4) = 4.19, p = .047 (Holm), dz = 1.87");
    // The interval carries its own level, so the text says 90% here. Its limits are proportions
    // and lose their leading zero.
    const SentenceInterval etaInterval{0.9L, Value::of(0.5512L), Value::of(0.9123L)};
    EXPECT_EQ(anovaSentence(anova, eta, etaInterval)->plain(),
              "F(3, 12) = 24.76, p < .001, η²p = .86, 90% CI [.55, .91]");
    // Until now the limits were unset, and the sentence above had no interval. A dz can exceed 1,
    // so its limits keep the zero, as in 0.40.
    pair.dzLow = Value::of(0.3962L);
    pair.dzHigh = Value::of(3.2871L);
    EXPECT_EQ(pairSentence(pair)->plain(),
              "t(4) = 4.19, p = .047 (Holm), dz = 1.87, 95% CI [0.40, 3.29]");

    FriedmanTest friedman;
    friedman.chi2 = Value::of(12.3L);
    friedman.df = 3;
    friedman.p = Value::of(0.0064L);
    friedman.kendallsW = Value::of(0.41L);
    friedman.imanDavenportF = Value::of(5.123L);
    friedman.df1 = 3;
    friedman.df2 = 45;
    friedman.imanDavenportP = Value::of(0.0039L);
    EXPECT_EQ(friedmanSentence(friedman)->plain(), "χ²(3) = 12.30, p = .006, W = .41");
    EXPECT_EQ(imanDavenportSentence(friedman)->plain(),
              "F(3, 45) = 5.12, p = .004 (Iman–Davenport)");
    // Two p values stand side by side, the unadjusted 0.002 and then the Holm-adjusted 0.012; only
    // the second is printed.
    ConoverComparison conover{1, 2, Value::of(3.214L), 45, Value::of(0.002L), Value::of(0.012L)};
    EXPECT_EQ(conoverSentence(conover)->plain(), "t(45) = 3.21, p = .012 (Conover, Holm)");
    // V may end in .5, since tied differences share averaged ranks, and it appears as 27.5 without
    // being padded to two decimals. The p printed is again the adjusted one, 0.128 and not 0.04.
    WilcoxonComparison wilcoxon{
        1, 2, 7, Value::of(27.5L), false, Value::of(0.04L), Value::of(0.128L), Value::of(-0.5L)};
    EXPECT_EQ(wilcoxonSentence(wilcoxon)->plain(), "V = 27.5, p = .128 (Holm), rrb = -.50");
    // The first and second values are easy to swap: 28.6 is not printed, and F is the 8.21 after
    // it. Of the last two, only the .31 appears, as Λ.
    MultivariateTest multivariate{Value::of(28.6L), Value::of(8.21L), 3, 11, Value::of(0.0038L),
                                  Value::of(0.69L), Value::of(0.31L)};
    EXPECT_EQ(multivariateSentence(multivariate)->plain(), "F(3, 11) = 8.21, p = .004, Λ = .31");
    PolynomialContrast contrast;
    contrast.degree = 1;
    contrast.F = Value::of(16.5L);
    contrast.df2 = 13;
    // 0.0013 is above the .001 limit, so it is written as "p = .001" and not as "p < .001".
    contrast.p = Value::of(0.0013L);
    contrast.partialEtaSquared = Value::of(0.559L);
    EXPECT_EQ(contrastSentence(contrast)->plain(), "F(1, 13) = 16.50, p = .001, η²p = .56");

    // What is not defined: an effect size is left out; without the test there is no sentence.
    EXPECT_EQ(anovaSentence(anova, Value::undefined("x"))->plain(), "F(3, 12) = 24.76, p < .001");
    // One undefined limit removes the whole interval, even though dzLow is still set. The steps
    // from here on strip the same objects bit by bit, so their order matters.
    pair.dzHigh = Value::undefined("x");
    EXPECT_EQ(pairSentence(pair)->plain(), "t(4) = 4.19, p = .047 (Holm), dz = 1.87");
    // Without dz its whole clause goes, comma included, and the test with its p still makes a
    // sentence.
    pair.cohensDz = Value::undefined("x");
    EXPECT_EQ(pairSentence(pair)->plain(), "t(4) = 4.19, p = .047 (Holm)");
    friedman.imanDavenportF = Value::undefined("x");
    EXPECT_FALSE(imanDavenportSentence(friedman));
    wilcoxon.pHolm = Value::undefined("x");
    EXPECT_FALSE(wilcoxonSentence(wilcoxon));
    pair.t = Value::undefined("x");
    EXPECT_FALSE(pairSentence(pair));
    // This has to come before anova.F is made undefined below; otherwise the missing F would
    // explain the empty result and the p would go untested.
    gg.p = Value::undefined("x");
    EXPECT_FALSE(correctedSentence(anova.F, gg, "Greenhouse–Geisser"));
    anova.F = Value::undefined("x");
    EXPECT_FALSE(anovaSentence(anova, eta));
}

TEST(ResultsSentences, NeedTheirStatisticAndTheirP) {
    // Each sentence from a complete test, then with its p left undefined, then with its
    // statistic (or the degrees of freedom it prints) left undefined.
    const Value defined = Value::of(2.5L);
    const Value undefined = Value::undefined("x");
    // The common signature lets builders that take quite different structs share one loop; each
    // lambda puts the two values where its own struct holds them.
    struct Case {
        const char *name;
        std::function<std::optional<RichText>(const Value &statistic, const Value &p)> sentence;
    };
    const Case cases[] = {
        {"anova",
         [](const Value &F, const Value &p) {
             AnovaTable a;
             a.F = F;
             a.p = p;
             return anovaSentence(a, Value::of(0.5L));
         }},
        {"corrected",
         [](const Value &F, const Value &p) {
             return correctedSentence(F, Correction{1, 1, 2, p}, "Huynh–Feldt");
         }},
        {"pair",
         [](const Value &t, const Value &p) {
             PairwiseComparison c;
             c.t = t;
             c.pHolm = p;
             return pairSentence(c);
         }},
        {"friedman",
         [](const Value &chi2, const Value &p) {
             FriedmanTest f;
             f.chi2 = chi2;
             f.p = p;
             return friedmanSentence(f);
         }},
        {"iman-davenport",
         [](const Value &F, const Value &p) {
             FriedmanTest f;
             f.imanDavenportF = F;
             f.imanDavenportP = p;
             return imanDavenportSentence(f);
         }},
        {"conover",
         [](const Value &t, const Value &p) {
             // The same p fills both the unadjusted and the adjusted field, so leaving it
             // undefined removes both at once.
             return conoverSentence(ConoverComparison{1, 2, t, 4, p, p});
         }},
        {"wilcoxon",
         [](const Value &V, const Value &p) {
             return wilcoxonSentence(WilcoxonComparison{1, 2, 5, V, false, p, p, Value::of(0.1L)});
         }},
        {"multivariate",
         [](const Value &F, const Value &p) {
             // The first two fields both receive the statistic, which means the case doesn't tell
             // which of them the sentence depends on.
             return multivariateSentence(MultivariateTest{F, F, 2, 3, p, p, p});
         }},
        {"contrast",
         [](const Value &F, const Value &p) {
             PolynomialContrast c;
             c.F = F;
             c.p = p;
             return contrastSentence(c);
         }},
        {"mixed test, F",
         [&defined](const Value &F, const Value &p) {
             // In the mixed tests the degrees of freedom are a Value too and may be undefined. So
             // F and df2 get a case each, with the other held at a defined value captured from the
             // enclosing test.
             return mixedTestSentence(DenominatorTest{F, defined, p}, 2, "Satterthwaite");
         }},
        {"mixed test, df2",
         [&defined](const Value &df2, const Value &p) {
             return mixedTestSentence(DenominatorTest{defined, df2, p}, 2, "Satterthwaite");
         }},
        {"mixed pair, t",
         [&defined](const Value &t, const Value &p) {
             // The mixed pairs are split in the same way, t here and df in the next case.
             MeanDifference d;
             d.t = t;
             d.df = defined;
             d.pHolm = p;
             return mixedPairSentence(d);
         }},
        {"mixed pair, df",
         [&defined](const Value &df, const Value &p) {
             MeanDifference d;
             d.t = defined;
             d.df = df;
             d.pHolm = p;
             return mixedPairSentence(d);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The complete call comes first to show that the struct suffices for a sentence; without
        // it, the two empty results below could come from some other unset field.
        EXPECT_TRUE(c.sentence(defined, Value::of(0.25L)));
        EXPECT_FALSE(c.sentence(defined, undefined));
        EXPECT_FALSE(c.sentence(undefined, Value::of(0.25L)));
    }
}

} // namespace
} // namespace rmanova
