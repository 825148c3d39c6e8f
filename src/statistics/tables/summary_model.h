// The complete analysis as data for readers: an ordered list of tables, each with a stable
// id, a title, column headers, rows of cells, notes and APA-style results sentences. Every
// output is a renderer over this model (summary_render.h: text, HTML, Markdown, LaTeX, CSV,
// JSON), and the analysis window shows its tables in views, so a label, a rounding rule or a
// new table is decided here once.
//
// The tables, in order (id: content):
//   anova         the ANOVA table: 被験者, 条件, 残差 with SS, df, MS, and F, p on 条件
//   sphericity    Mauchly's W, chi^2, df, p; absent (with the reason) when there is no test
//   corrections   Greenhouse–Geisser and Huynh–Feldt: epsilon, df1, df2, p; a row whose
//                 epsilon does not exist has the reason (JSON null)
//   effect_sizes  partial eta squared with its CI, generalized eta squared, omega squared
//   descriptives  per condition: number, label, n, mean, SD, SE, CI
//   pairwise      every pair a < b: mean difference, SE, t, df, p, Holm and Bonferroni p,
//                 CI, d_z with its CI
//   friedman      Friedman's chi^2, df, p, Kendall's W, the Iman–Davenport F, df1, df2, p
//   friedman_pairwise  Conover's t per pair: t, df, p, Holm's p
//   wilcoxon_pairwise  Wilcoxon's signed-rank test per pair: V, p, Holm's p, rank-biserial r
//   multivariate  Hotelling's T^2, F, df1, df2, p, Pillai's trace, Wilks' lambda; absent
//                 (with the reason) beyond the covariance's limits
//   contrasts     the polynomial contrasts of degree 1 .. k - 1: estimate, F, df1, df2, p,
//                 partial eta squared; absent like the multivariate test
// With the mixed model (Summary::mixedModel) its tables come first, all inside the JSON member
// "mixed_model", and the tables above are those of the subjects without an empty cell (each
// absent, with the reason, when there is none):
//   mixed_model     method, cells and subjects used, the two variances, ICC, REML
//                   log-likelihood, whether the fit is singular (the members of "mixed_model")
//   mixed_test      the Wald F with Satterthwaite's df and p, Kenward-Roger's F, df and p
//                   ("test")
//   mixed_means     per condition: number, label, marginal mean, SE, df, CI ("means")
//   mixed_pairwise  every pair a < b: difference, SE, t, df, p, Holm's p ("pairwise")
// Every interval is at the summary's level, which the headers say ("90% 信頼区間").
// A new table is one builder function in summary_model.cpp, added to the list in
// summaryModel, with its words in vocabulary.h and its line above. No renderer and no part of
// the window changes for it: they show every table of the list in order, the window each on
// the page its Table::page names, and JSON places it by its JsonShape and jsonParent.
#pragma once

#include "language/bilingual.h"
#include "statistics/summary/summary.h"
#include "statistics/tables/rich_text.h"
#include "statistics/values/ci_level.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rmanova {

/// What a column holds, which decides how its cells are written and aligned.
enum class ColumnKind {
    Label,      ///< text (left-aligned); no number
    Count,      ///< an integer: n, a whole df, a condition's number
    Statistic,  ///< formatStatistic
    Proportion, ///< formatProportion (epsilon, eta squared)
    P,          ///< formatP
    Df,         ///< degrees of freedom that may be fractional: formatDf
    Interval,   ///< [low, high], each a statistic
    Flag,       ///< yes or no: the value 1 or 0, shown はい or いいえ (JSON true or false)
};

struct Column {
    RichText header;
    ColumnKind kind = ColumnKind::Statistic;
    /// The member name in JSON ("" when the column has none, like a row's label); "a/b" is
    /// member b of the row's object a.
    std::string key;
    /// JSON writes the cells' items as an array instead of the cell itself.
    bool list = false;
};

/// A member only JSON writes, for a program's form of what the shown columns say (an effect's
/// name joined with ":", its factors as a list, the sphericity and corrections of each effect,
/// which readers see in tables of their own): `column` placed before the shown column
/// `before` (columns.size(): after the last), its cells in each row's jsonCells.
struct JsonColumn {
    Column column;
    std::size_t before = 0;
};

/// One cell. A number that exists has its exact value and its display text; one that cannot
/// be computed has the text 未定義 (undefined) and the reason, in the model's language; a blank
/// cell (nothing belongs there, like F
/// on the residual row) has neither value nor reason and an empty text.
struct Cell {
    std::optional<long double> value; ///< exact; an interval's low end
    std::optional<long double> upper; ///< an interval's high end
    std::string text;                 ///< as shown (a label: the text as held, in UTF-8)
    std::string reason;               ///< why a number is not defined; "" otherwise
    /// The members of a list (a column with Column::list): JSON writes them as an array, each
    /// by the column's kind (a factor's levels, their sizes).
    std::vector<Cell> items = {};

    bool blank() const {
        return !value && !upper && reason.empty() && text.empty() && items.empty();
    }
};

struct Row {
    /// The row's member name where a table's JSON is an object of rows ("conditions").
    std::string key;
    /// Members that identify the row to a program, written first in its JSON object (a
    /// pair's "a" and "b").
    std::vector<std::pair<std::string, std::int64_t>> ids;
    std::vector<Cell> cells; ///< one per column
    /// Set when what the row stands for does not exist for these data (a correction without
    /// an epsilon): its cells say 未定義 and JSON has null in place of the row.
    std::string absentReason;
    std::vector<Cell> jsonCells = {}; ///< one per Table::jsonColumns
};

/// How a table appears in the JSON object (one member named by the table's id).
enum class JsonShape {
    ArrayOfRows,  ///< [ {row}, ... ]
    ObjectOfRows, ///< { row key: {row} | null, ... }
    OneRow,       ///< {the first row}
    ValuePerRow,  ///< { row key: the first keyed cell's value, "<row key>_<column key>": the
                  ///< value of a later keyed cell that is not blank, ... }
    Members,      ///< the first row's members written into the enclosing object itself
    None,         ///< not written: its numbers are members of another table's rows
};

/// Which page of the analysis window shows a table (the outputs show every table in order).
enum class TablePage {
    /// 表: the analysis of variance, its effect sizes, descriptives and pairs, the mixed model
    Main,
    /// 順位検定・多変量・傾向: the rank tests, the multivariate test, the contrasts
    OtherTests,
};

/// A results sentence and what it is about ("条件", "Greenhouse–Geisser", a pair).
struct Sentence {
    std::string subject;
    RichText text; ///< e.g. F(3, 12) = 24.76, p < .001, η²p = .86
};

struct Table {
    std::string id; ///< stable, ASCII: "anova", "pairwise", ...
    std::string title;
    TablePage page = TablePage::Main;
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::vector<RichText> notes; ///< under the table, the reasons for 未定義 included
    std::vector<Sentence> sentences;
    /// Set when the table cannot be given for these data: it has no rows, and every output
    /// shows this reason in its place (JSON: null and a member "<id>_reason").
    std::string absentReason;
    JsonShape json = JsonShape::ArrayOfRows;
    /// Where the table is in JSON: a member of the top-level object (jsonParent empty) or of
    /// the object named jsonParent there (made where its first table comes); the member is
    /// named jsonMember, or the id when that is empty.
    std::string jsonParent;
    std::string jsonMember;
    std::vector<JsonColumn> jsonColumns; ///< members beside the shown columns', JSON alone

    bool absent() const { return !absentReason.empty(); }
};

struct SummaryModel {
    std::string title;              ///< 反復測定分散分析
    std::vector<std::string> lines; ///< the design: subjects, conditions, subjects left out
    std::int32_t subjects = 0;
    std::int32_t conditions = 0;
    std::int32_t excludedSubjects = 0;
    std::vector<Table> tables;
    long double ciLevel = kDefaultCiLevel; ///< the level of every interval
    /// The language of every text above but the data's labels; the renderers write their own
    /// few words in it too.
    Language language = Language::Japanese;

    /// The table with `id`, or nullptr.
    const Table *find(std::string_view id) const;
};

/// The tables of `summary`, in the order above, with every word, note and reason in
/// `language`. The numbers and their texts are the same in both languages, so that the window
/// can show the same results in another language by making their model again.
SummaryModel summaryModel(const Summary &summary, Language language = Language::Japanese);

/// How the tables (a pair, a sentence) and the window's plots name condition j (1-based): its
/// label in UTF-8, or its number when the label is blank as a data cell is (empty, or nothing
/// but ASCII spaces: isBlankCell).
///   labels {"前", "   ", ""} -> "前", "2", "3"
std::string conditionName(const Summary &summary, std::int32_t j);

/// The tables of a factorial design (Summary::design), in their order (design_tables.cpp):
///   design_within       each within factor: its name, number of levels, levels
///   design_between      each between factor: its name, levels with their subjects, whether
///                       it was measured; no rows without between factors
///   design_groups       with two between factors or more: each group (combination of
///                       levels) and its subjects
///   effects             the ANOVA table: a row per effect in afex's order with its SS, df,
///                       MS, its error term's SS, df and MS, F, p, the Greenhouse–Geisser
///                       df and p, generalized and partial eta squared with its CI
///   effect_sphericity   Mauchly's test of each effect with a within part of 2 df or more
///   effect_corrections  the Greenhouse–Geisser and Huynh–Feldt epsilons, df and p of those
///   cells               each group's and condition's n, mean, SD, SE, CI
/// In JSON: "design": {"within": [...], "between": [...]}, "effects": [...] (with each effect's
/// "mauchly", "greenhouse_geisser" and "huynh_feldt"), "cells": [...]. They replace the tables
/// above: the analysis of the cells as one factor is not the analysis of the design. Their
/// words are in `language`, and so is the name of the one factor over a file's conditions
/// (DesignSummary::conditionsFactor).
std::vector<Table> designTables(const Summary &summary, Language language = Language::Japanese);

/// The cells every table's builder makes, by the rules of summary_model.cpp (a number by its
/// column's kind, 未定義 (undefined) with the reason, an interval in brackets; in `language`),
/// for the builders of other files (design_tables.cpp).
namespace table_cells {
Column column(std::string_view header, ColumnKind kind, std::string key = {});
/// `pattern` ("%1% 信頼区間") with the level as a percentage.
std::string atLevel(const char *pattern, long double level);
Cell label(std::string text);
Cell count(std::int64_t n);
Cell number(Language language, const Value &v, ColumnKind kind);
Cell number(Language language, long double v, ColumnKind kind);
Cell interval(Language language, const Value &low, const Value &high,
              ColumnKind kind = ColumnKind::Statistic);
Cell undefined(Language language, const Message &reason);
Cell flag(Language language, bool flag);
} // namespace table_cells

} // namespace rmanova
