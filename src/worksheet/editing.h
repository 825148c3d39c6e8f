// The four commands that change the worksheet's shape. Each acts at the current cell,
// read once at the start: the row commands at Selection().Top, the condition commands at
// Selection().Left. New cells hold " " (one space). Afterwards the subject captions number
// the data rows 1, 2, 3, ... and, after a condition command, the condition captions number
// the columns 1, 2, 3, ... in ASCII digits.
#pragma once

namespace rmanova {

class Worksheet;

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
