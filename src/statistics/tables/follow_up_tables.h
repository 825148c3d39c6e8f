// The tables of a factorial design's follow-up tests and of its mixed model
// (follow_up_tables.cpp), which designTables (design_tables.cpp) places among the design's
// tables, and the helpers both files build their cells with.
//
// The follow-ups, after the cells' descriptives (ids, with their JSON members):
//   marginal_means_E      one table per effect, E its number in the ANOVA table (1, 2, ...):
//                         each of its cells' estimated marginal mean, SE, df, CI
//                         ("marginal_means": one array of every effect's rows)
//   posthoc_E_F           one table per effect E and factor F of it (its number among the
//                         effect's factors): the pairs of the factor's levels at each
//                         combination of the other factors' levels, difference, SE, df, t, p
//                         and adjusted p ("posthoc": one array of every table's rows), the
//                         family, the adjustment and the error term in the notes
//   simple_effects        every two-way interaction's simple effects, both ways: F, df, p (and
//                         adjusted p once --adjust asks), the Greenhouse–Geisser df and p,
//                         generalized and partial eta squared
//   multivariate_effects  every effect with a within part of more than one df: Pillai,
//                         Wilks, Hotelling–Lawley and Roy with their F approximations (on the
//                         window's page of the other tests, as the one-way multivariate test)
// The mixed model (--missing mixed), after the design's own tables and before the analysis of
// variance of the subjects without a blank cell, all inside the JSON member "mixed_model":
//   mixed_model      values and subjects used, subjects without any value, the REML
//                    log-likelihood, whether the fit is singular (members of "mixed_model")
//   mixed_variances  each variance component ("variances")
//   mixed_tests      each effect's Wald F with Satterthwaite's df and p, and Kenward–Roger's
//                    F, df and p ("tests")
//   mixed_means      each condition's marginal mean with its Kenward–Roger SE, df, CI ("means")
#pragma once

#include "language/bilingual.h"
#include "statistics/design/design_texts.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_design.h"
#include "statistics/tables/summary_model.h"
#include "statistics/tables/vocabulary.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// The follow-up tables of `summary`'s design (Summary::design), in the order above; with the
/// mixed model and no analysis of the complete subjects, one of each kind, left out with the
/// reason.
/// Their words are in `language`.
std::vector<Table> followUpTables(const Summary &summary, Language language);

/// The mixed model's tables of `summary`'s design, in the order above, in `language`; none
/// without the model.
std::vector<Table> designMixedTables(const Summary &summary, Language language);

namespace design_cells {

/// A column headed by a user's name (a factor's), which the markup must not read.
inline Column namedColumn(const std::string &name, ColumnKind kind, std::string key = {}) {
    return Column{RichText::plainText(name), kind, std::move(key)};
}

/// A member only JSON writes, before shown column `before`.
inline JsonColumn jsonColumn(std::string key, ColumnKind kind, std::size_t before,
                             bool list = false) {
    return JsonColumn{Column{{}, kind, std::move(key), list}, before};
}

inline std::string joinedBy(const std::vector<std::string> &parts, const char *separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : separator) + parts[i];
    }
    return out;
}

/// A fixed text's markup with `parts` (users' names among them) put in its placeholders
/// afterwards, so that only the fixed text is read as markup.
inline RichText markupFilled(std::string_view pattern,
                             std::initializer_list<std::string_view> parts) {
    RichText text = RichText::markup(pattern);
    for (Span &span : text.spans) {
        span.text = fillIn(span.text, parts);
    }
    return text;
}

/// A factor's name as the tables show it: the user's as given, the summary's own over a file's
/// conditions (DesignSummary::conditionsFactor) in `language`.
inline std::string shownFactorName(const DesignSummary &result, const std::string &name,
                                   Language language) {
    if (result.conditionsFactor && name == design::texts::kConditionsFactor.ja) {
        return design::texts::kConditionsFactor.in(language);
    }
    return name;
}

} // namespace design_cells

} // namespace rmanova
