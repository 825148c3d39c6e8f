// Whether the first rows of a table look like long data (one row per observation), so that a
// dialog can propose the long layout with its columns rather than read three columns as three
// conditions. A guess to be shown with its reasons, never a choice made for the user.
//
// The rule, over the rows after the header (the first row that is not empty), rows that are
// empty left out: the table looks long when some columns S, C and V (all different) hold
//   1. a table of 3 to kMaxGuessColumns columns and at least kMinGuessRows rows;
//   2. S and C repeating: each with at least 2 values, one of them twice or more (ids that
//      come back, conditions that come back);
//   3. the rows in blocks of S or of C: each value of one of them in consecutive rows, two or
//      more rows a block on average, as R's pivot_longer, pandas' melt and experiment software
//      write them;
//   4. every combination of an S and a C at most once, and at least kMinCoverage of all
//      combinations present in the blocks before the last (a few subjects that dropped out; the
//      last block may be cut short by the end of the rows read);
//   5. V holding numbers: each cell a number or blank, at least one a number.
// Of the columns that fit, the guess takes, in this order: S whose header reads like a subject's
// (looksLikeSubjectHeader) and C whose header reads like a condition's (time, condition, trial,
// variable, 条件, ...) rather than the other way round; S in blocks rather than C; V with the most
// values, as a measure has more than a group's code; the first S and C, the last V.
//   weight,Time,Chick,Diet          -> S Chick, C Time, V weight (Diet: a group's code)
//   subject,condition,score         -> S subject, C condition, V score
//   id,前,中,後 (wide)              -> nothing: no column repeats
#pragma once

#include "data_file/cell_grid.h"

#include <cstddef>
#include <optional>

namespace rmanova {

/// The widest table guessed to be long.
inline constexpr std::size_t kMaxGuessColumns = 8;
/// The fewest rows after the header.
inline constexpr std::size_t kMinGuessRows = 4;
/// The share of the combinations of S and C that must be present.
inline constexpr double kMinCoverage = 0.75;

/// What the guess found: the columns (from 1) and what makes them look long.
struct LongLayoutGuess {
    std::size_t subject = 0;
    std::size_t condition = 0;
    std::size_t value = 0;
    std::size_t rows = 0;       ///< the rows looked at, after the header
    std::size_t subjects = 0;   ///< the values of the subject column among them
    std::size_t conditions = 0; ///< and of the condition column
};

/// The long layout that `grid` (the first rows of a file) looks like, by the rule above, or
/// nullopt; numbers are read with the worksheet's decimal symbol `decimalSeparator` and the
/// file's own reading, as the layouts read them.
std::optional<LongLayoutGuess> guessLongLayout(const CellGrid &grid, char decimalSeparator);

namespace layout_detail {

/// Whether a column's header reads like a condition's: "time", "condition", "trial",
/// "session", "variable" (pandas' melt), "name" (R's pivot_longer), "条件", "時点", ... (ASCII
/// case, spaces, '_' and '-' ignored).
bool looksLikeConditionHeader(std::string_view utf8);

} // namespace layout_detail
} // namespace rmanova
