// The four commands that change the worksheet's shape. Each acts at the current cell,
// read once at the start: the row commands at Selection().Top, the condition commands at
// Selection().Left. New cells hold " " (one space). Afterwards the subject captions number
// the data rows 1, 2, 3, ... and, after a condition command, the condition captions number
// the columns 1, 2, 3, ... in ASCII digits.
//
// Where each command acts follows from the worksheet before it runs; the functions below say
// it, so that the commands and a view announcing their changes agree by construction.
#pragma once

#include <cstdint>
#include <optional>

namespace rmanova {

class Worksheet;

/// The worksheet row that addSubject fills with the blank subject: the row below the current
/// data row, or the new last row (RowCount before the command) when the current cell is in
/// the label row or on the last subject.
std::int32_t insertedSubjectRow(const Worksheet &sheet);
/// The worksheet row that deleteSubject removes: the current row; none in the label row.
std::optional<std::int32_t> removedSubjectRow(const Worksheet &sheet);
/// The worksheet column that addCondition fills with the blank condition: the column right of
/// the current one (ColCount before the command when that is the last).
std::int32_t insertedConditionColumn(const Worksheet &sheet);
/// The worksheet column that deleteCondition removes: the current one; none when it is the
/// only condition.
std::optional<std::int32_t> removedConditionColumn(const Worksheet &sheet);

/// Inserts a blank subject below the current data row, or appends one when the current cell
/// is in the label row.
void addSubject(Worksheet &sheet);
/// Removes the current subject; the last one can go too (no data rows left). Nothing is
/// removed when the current cell is in the label row.
void deleteSubject(Worksheet &sheet);
/// Inserts a blank condition (label and data) right of the current condition column.
void addCondition(Worksheet &sheet);
/// Removes the current condition, except the last remaining one.
void deleteCondition(Worksheet &sheet);

} // namespace rmanova
