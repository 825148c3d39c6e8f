// The results report, written while the analysis proceeds. Shift-JIS, CR LF after every line:
//
//   line         content
//   1            データ =
//   2 .. n+1     X[i][1] .. X[i][k], each fixedField(10, 2), nothing between
//   n+2          (empty)
//   n+3          平均値
//   n+4          C[1] .. C[k], each fixedField(10, 2)
//   n+5          (empty)
//   n+6          17 spaces, then "       平方和　　自由度　　平均平方和　  　    Ｆ" (66 bytes)
//   n+7          被験者間 + 8 spaces, SS (15, 3), df (integer, 7), MS (15, 3)
//   n+8          要因（主効果）+ 2 spaces, SS (15, 3), df (7), MS (15, 3), F (15, 3)
//   n+9          残差（交互作用）, SS (15, 3), df (7), MS (15, 3)
//
// The data block is written before any mean is computed and the means line before any sum of
// squares, so a report cut short by an arithmetic failure shows how far the analysis got.
#pragma once

#include "platform/progress.h"

namespace rmanova {

class TextFileWriter;
struct DataMatrix;
struct VarianceTable;

/// Line 1 and the data block. With a `progress`, it is told the share of the rows written every
/// so many rows; a false answer stops the writing with Cancelled.
void writeDataBlock(TextFileWriter &file, const DataMatrix &x, const Progress &progress = {});
/// The empty line, 平均値 and the condition means, leaving the means line open.
void writeMeans(TextFileWriter &file, const VarianceTable &table);
/// Ends the means line; the empty line, the header and the three rows of the table.
void writeVarianceTable(TextFileWriter &file, const VarianceTable &table);

} // namespace rmanova
