// The summary model: its tables and words, cells with exact values beside their texts,
// reasons for what is not defined, and the APA results sentences.
#include "statistics/number_format.h"
#include "statistics/results_sentences.h"
#include "statistics/summary_model.h"
#include "text/shift_jis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rmanova {
namespace {

using ::testing::ElementsAre;
using Style = Span::Style;

// Values go in row after row, so subject s under condition c lands at s * k + c. k comes from the
// first row alone, so the rows must all have one length: {{1, 2, 4}} gives n = 1, k = 3. No rows
// give n = 0 and k = 0.
DataMatrix matrix(const std::vector<std::vector<long double>> &rows) {
    DataMatrix m;
    m.n = static_cast<std::int32_t>(rows.size());
    m.k = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const auto &row : rows) {
        m.values.insert(m.values.end(), row.begin(), row.end());
    }
    return m;
}

// Five subjects under four conditions.
const DataMatrix kFiveByFour =
    matrix({{10, 12, 15, 17}, {8, 11, 11, 15}, {9, 9, 13, 16}, {7, 10, 14, 13}, {11, 13, 14, 19}});

std::vector<std::string> ids(const SummaryModel &m) {
    std::vector<std::string> out;
    for (const Table &t : m.tables) {
        out.push_back(t.id);
    }
    return out;
}

// Each row must have a cell at index c, as the access is unchecked. It returns the shown texts,
// not the values behind them.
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
    // Asterisks enclose italics and _{...} encloses a subscript; the marks themselves reach no
    // span. Text between marks stays in one plain span, spaces included. Empty markup gives no
    // spans at all, not one empty span.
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(RichText::markup(c.markup).spans, c.spans);
    }
    // plain() joins the span texts and drops their styles, so a subscript reads on as an ordinary
    // letter.
    EXPECT_EQ(RichText::markup("*d*_{z}").plain(), "dz");
}

TEST(SummaryModel, HasItsTablesInOrderWithOneSetOfWords) {
    // The first label goes in as Shift-JIS bytes while the model's own words are UTF-8, so labels
    // are converted on their way into the model.
    const SummaryModel m =
        summaryModel(summarise(kFiveByFour, {utf8ToShiftJis("安静時").bytes, "B", "C", "D"}));
    // ElementsAre checks order as well as content, so moving a table fails here just as removing
    // one does.
    EXPECT_THAT(ids(m), ElementsAre("anova", "sphericity", "corrections", "effect_sizes",
                                    "descriptives", "pairwise"));
    EXPECT_EQ(m.title, "反復測定分散分析");
    EXPECT_THAT(m.lines, ElementsAre("被験者 5 人、条件 4 つ"));

    const Table &anova = *m.find("anova");
    EXPECT_EQ(anova.columns[0].header.plain(), "変動因");
    EXPECT_THAT(column(anova, 0), ElementsAre("被験者", "条件", "残差"));
    EXPECT_EQ(m.find("sphericity")->columns[1].header.plain(), "χ²");
    EXPECT_THAT(column(*m.find("corrections"), 0),
                ElementsAre("Greenhouse–Geisser", "Huynh–Feldt"));
    EXPECT_EQ(m.find("pairwise")->title, "多重比較 (対応のある t 検定)");
    EXPECT_EQ(m.find("pairwise")->columns.back().header.spans,
              (std::vector<Span>{{"d", Style::Italic}, {"z", Style::Subscript}}));
    // An unknown id gives a null pointer, so a caller that is not sure of the id must test the
    // result before using it.
    EXPECT_EQ(m.find("no such table"), nullptr);
}

TEST(SummaryModel, CellsKeepTheExactValueBesideTheirText) {
    const Summary s = summarise(kFiveByFour);
    const SummaryModel m = summaryModel(s);
    // Row 1 is the conditions' row, between subjects and residual, and its cell 4 holds F.
    const Cell &F = m.find("anova")->rows[1].cells[4];
    // The comparison is exact: the value must be carried over from the summary untouched, and
    // rounding may happen in the text alone.
    EXPECT_EQ(F.value, s.anova.F.value);
    EXPECT_EQ(F.text, formatStatistic(*s.anova.F.value));
    // An interval shares one cell: value is the lower end, upper the upper end, and the text is
    // built from both.
    const Cell &ci = m.find("descriptives")->rows[2].cells[6];
    EXPECT_EQ(ci.value, s.descriptives[2].ciLow.value);
    EXPECT_EQ(ci.upper, s.descriptives[2].ciHigh.value);
    EXPECT_EQ(ci.text, "[" + formatStatistic(*ci.value) + ", " + formatStatistic(*ci.upper) + "]");
    // Four conditions make 4 * 3 / 2 = 6 pairs, so row 5 is the last one.
    const Cell &holm = m.find("pairwise")->rows[5].cells[6];
    EXPECT_EQ(holm.value, s.pairwise[5].pHolm.value);
    EXPECT_EQ(holm.text, formatP(*holm.value));
    EXPECT_EQ(m.find("corrections")->rows[0].cells[1].text,
              formatProportion(s.greenhouseGeisser->epsilon));
    EXPECT_EQ(m.find("corrections")->rows[0].cells[2].text, formatDf(s.greenhouseGeisser->df1));

    // Every number's text is its column's rule applied to its exact value.
    for (const Table &t : m.tables) {
        for (const Row &row : t.rows) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const Cell &cell = row.cells[c];
                SCOPED_TRACE(t.id + " " + cell.text);
                // Statistic and P columns may hold cells with no value, such as F on the subjects'
                // row, and those must show empty text. Proportion and Count cells are dereferenced
                // without a test, so they need a value throughout. This works because all is
                // defined for this data; an undefined cell would read 未定義 instead of being empty.
                switch (t.columns[c].kind) {
                case ColumnKind::Statistic:
                    EXPECT_EQ(cell.text, cell.value ? formatStatistic(*cell.value) : "");
                    break;
                case ColumnKind::Proportion:
                    EXPECT_EQ(cell.text, formatProportion(*cell.value));
                    break;
                case ColumnKind::P:
                    EXPECT_EQ(cell.text, cell.value ? formatP(*cell.value) : "");
                    break;
                case ColumnKind::Count:
                    EXPECT_EQ(cell.text, formatCount(static_cast<std::int64_t>(*cell.value)));
                    break;
                default:
                    break;
                }
            }
        }
    }
}

TEST(SummaryModel, WhatIsNotDefinedSaysWhyInItsCellAndOnceInTheNotes) {
    // One subject under three conditions leaves (1 - 1) * (3 - 1) = 0 residual degrees of freedom,
    // so the residual mean square has nothing to divide by, and F and p fall with it.
    const SummaryModel m = summaryModel(summarise(matrix({{1, 2, 4}})));
    const Table &anova = *m.find("anova");
    const Cell &residualMs = anova.rows[2].cells[3];
    EXPECT_FALSE(residualMs.value);
    EXPECT_EQ(residualMs.text, "未定義");
    EXPECT_EQ(residualMs.reason, "自由度が 0");
    // A blank cell is not an undefined one: nothing belongs there, so it gets neither the word 未定義
    // nor a reason.
    EXPECT_TRUE(anova.rows[0].cells[4].blank()); // no F on the subjects' row
    // The last note joins the distinct reasons with 、 and gives each of them once, even if several
    // cells share it.
    EXPECT_EQ(anova.notes.back().plain(), "未定義の理由: 自由度が 0、F 値が定義されない");

    const Table &sphericity = *m.find("sphericity");
    // An absent table is still found by its id; it has a reason in place of rows. Here 1 subject
    // is not more than 3 conditions.
    EXPECT_TRUE(sphericity.absent());
    EXPECT_EQ(sphericity.absentReason, "被験者数が条件数以下で共分散行列が特異");
    EXPECT_TRUE(sphericity.rows.empty());

    // Here the table stays and its rows carry the reason one by one, unlike sphericity, which is
    // absent as a whole.
    for (const Row &row : m.find("corrections")->rows) {
        EXPECT_EQ(row.absentReason, "被験者数が条件数以下で共分散行列が特異");
        EXPECT_EQ(row.cells[1].text, "未定義");
    }
    EXPECT_TRUE(m.find("anova")->sentences.empty()); // no F, no sentence

    // One condition: no pairs, and the table says so.
    const SummaryModel single = summaryModel(summarise(matrix({{1}, {2}})));
    const Table &pairs = *single.find("pairwise");
    // Having nothing to compare differs from being undefined: the table is present but empty, and
    // a note explains it.
    EXPECT_FALSE(pairs.absent());
    EXPECT_TRUE(pairs.rows.empty());
    EXPECT_EQ(pairs.notes.back().plain(), "条件が 1 つで比較する対がない");
}

TEST(SummaryModel, PairsAreNamedByTheirLabelsOrNumbers) {
    // An empty label and one of spaces alone both fall back to the condition's number, counted
    // from 1, so the second and third conditions become "2" and "3".
    const SummaryModel m = summaryModel(summarise(matrix({{1, 2, 4}, {2, 2, 5}, {3, 5, 5}}),
                                                  {utf8ToShiftJis("安静時").bytes, "", "  "}));
    const Table &pairs = *m.find("pairwise");
    EXPECT_THAT(column(pairs, 0), ElementsAre("安静時 - 2", "安静時 - 3", "2 - 3"));
    // The ids hold condition numbers from 1 whether or not the conditions have labels, so a pair
    // can be identified without reading its name.
    EXPECT_EQ(pairs.rows[2].ids,
              (std::vector<std::pair<std::string, std::int64_t>>{{"a", 2}, {"b", 3}}));
    // The size must stop the test if wrong, because the next check indexes into the list.
    ASSERT_EQ(pairs.sentences.size(), 3U);
    EXPECT_EQ(pairs.sentences[1].subject, "安静時 - 3");
    EXPECT_EQ(m.find("anova")->sentences.size(), 1U);
    EXPECT_EQ(m.find("corrections")->sentences.size(), 2U);
}

// The forms a paper uses, from hand-set numbers.
TEST(ResultsSentences, FollowTheApaForms) {
    AnovaTable anova;
    anova.conditions.df = 3;
    anova.residual.df = 12;
    anova.F = Value::of(24.7619L);
    anova.p = Value::of(0.00002L);
    const Value eta = Value::of(0.861L);
    // The fields are epsilon, df1, df2 and p. The degrees of freedom are the uncorrected 3 and 12
    // times epsilon, about 1.814 and 7.257.
    Correction gg{0.6048L, 1.8143L, 7.2571L, Value::of(0.00041L)};
    PairwiseComparison pair;
    pair.t = Value::of(4.1903L);
    pair.df = 4;
    pair.pHolm = Value::of(0.0469L);
    pair.cohensDz = Value::of(1.874L);

    // p = 0.00002 is under .001 and so is given as a bound. Values that cannot pass 1 lose their
    // leading zero: 0.861 becomes .86.
    EXPECT_EQ(anovaSentence(anova, eta)->plain(), "F(3, 12) = 24.76, p < .001, η²p = .86");
    // Neighbouring plain pieces are merged: the end of the p value and the "η²" after it form one
    // span.
    EXPECT_EQ(anovaSentence(anova, eta)->spans,
              (std::vector<Span>{{"F", Style::Italic},
                                 {"(3, 12) = 24.76, ", Style::Plain},
                                 {"p", Style::Italic},
                                 {" < .001, η²", Style::Plain},
                                 {"p", Style::Subscript},
                                 {" = .86", Style::Plain}}));
    EXPECT_EQ(correctedSentence(anova.F, gg, "Greenhouse–Geisser")->plain(),
              "F(1.81, 7.26) = 24.76, p < .001, ε = .60 (Greenhouse–Geisser)");
    // p keeps three decimals (0.0469 gives .047), while t and the effect size keep two.
    EXPECT_EQ(pairSentence(pair)->plain(), "t(4) = 4.19, p = .047 (Holm), dz = 1.87");

    // What is not defined: an effect size is left out; without the test there is no sentence.
    EXPECT_EQ(anovaSentence(anova, Value::undefined("x"))->plain(), "F(3, 12) = 24.76, p < .001");
    pair.cohensDz = Value::undefined("x");
    EXPECT_EQ(pairSentence(pair)->plain(), "t(4) = 4.19, p = .047 (Holm)");
    // The steps below undo one value at a time and do not restore it. F goes last because
    // correctedSentence also takes it: while F is still defined, the missing sentence there can
    // come from gg.p alone.
    pair.t = Value::undefined("x");
    EXPECT_FALSE(pairSentence(pair));
    gg.p = Value::undefined("x");
    EXPECT_FALSE(correctedSentence(anova.F, gg, "Greenhouse–Geisser"));
    anova.F = Value::undefined("x");
    EXPECT_FALSE(anovaSentence(anova, eta));
}

} // namespace
} // namespace rmanova
