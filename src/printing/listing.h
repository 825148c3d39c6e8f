// The data listing that the print command sends to the printer: the worksheet's labels and
// measurements, condition by condition, one text line each.
//
//   line            content (Shift-JIS bytes, no line end)
//   1, 2            empty
//   3               "Data =" (ASCII)
//   per condition c "第" c "条件 ==> " label         c without padding, label = Cells(c, 1)
//   per data row r  r as an integer field of width 5, three spaces, Cells(c, r) as held
//
// The number on a value line is the grid row r, one more than the subject's number: the
// first subject prints as 2.
#pragma once

#include <string>
#include <vector>

namespace rmanova {

class Worksheet;

/// The lines of the data listing of `sheet`, in print order.
///   conditions A and B, subjects (12, 15) and (9.5, 11) ->
///   "", "", "Data =", "第1条件 ==> A", "    2   12", "    3   9.5", "第2条件 ==> B", ...
std::vector<std::string> listingLines(const Worksheet &sheet);

} // namespace rmanova
