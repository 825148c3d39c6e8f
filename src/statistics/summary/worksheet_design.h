// A factorial design kept beside a worksheet while it is edited (the window's 計画…): whether
// it still fits the worksheet, how the row commands move each subject's groups, and the summary
// of the worksheet under it.
//
// The design's within factors are over the conditions, its between factors give each subject a
// level, in the worksheet's order (design/design.h). Adding a subject gives it no level of any
// between factor (kNoLevel) until one is given; deleting one takes its levels with it; adding or
// deleting a condition leaves the within factors as they are. The design then fits the worksheet
// again, or does not, and designMisfit says why: the product of the within levels against the
// conditions, a subject without a level, a group left without a subject, and every other
// refusal of checkDesign.
#pragma once

#include "language/bilingual.h"
#include "statistics/design/design.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_options.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {

class Worksheet;

/// A subject's level of a between factor before one is given.
inline constexpr std::int32_t kNoLevel = -1;

/// Why `design` does not fit data of `subjects` x `conditions` (the reason in both languages),
/// or nothing when it fits.
std::optional<Message> designMisfit(const design::Design &design, std::int32_t subjects,
                                    std::int32_t conditions);

/// `design` with its within factors made explicit: none gives the one the summary makes of the
/// conditions (named 条件, its levels the conditions' names from `labels`, Shift-JIS, one per
/// condition: conditionNameOf), which a design file holds in their place.
design::Design explicitDesign(const design::Design &design, const std::vector<std::string> &labels);

/// designMisfit for `sheet`: its subjects and conditions, and its labels for the conditions'
/// factor of a design without within factors (two labels alike are then a level twice).
std::optional<Message> designMisfit(const design::Design &design, const Worksheet &sheet);

/// `design` after a subject was put at `at` (from 0), the ones from there on moving down: it has
/// no level of any between factor.
void insertSubject(design::Design &design, std::size_t at);
/// `design` after subject `at` (from 0) was deleted, the ones after it moving up.
void eraseSubject(design::Design &design, std::size_t at);

/// Whether `a` and `b` are the same design: the same factors, levels, groups and measured ones.
bool sameDesign(const design::Design &a, const design::Design &b);

/// What SummaryOptions and a data file's design say for `design`, as summarise takes them: its
/// within factors as --within, its measured between factors as --observed, and its between
/// factors as a data file's group columns. No within factors: the conditions as one.
void applyDesign(const design::Design &design, SummaryOptions &options, design::Design &fileDesign);

/// The summary of `sheet` under `design`, the rest as `options` say: the tables `rmanova
/// summary` gives of the same worksheet with that design. Throws as summarise does.
SummaryReading summariseWithDesign(const Worksheet &sheet, SummaryOptions options,
                                   const design::Design &design);

namespace worksheet_design_words {

inline constexpr Word kSubjectWithoutLevel{
    "被験者 %1 には被験者間要因「%2」の水準がありません",
    "subject %1 has no level of the between-subject factor “%2”"};

inline constexpr const Word *kAllWords[] = {&kSubjectWithoutLevel};

} // namespace worksheet_design_words

} // namespace rmanova
