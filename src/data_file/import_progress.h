// How far an import has got: its steps, each ending at a share of the whole, told through the
// SharedProgress the import's grid carries (CellGrid::progress), by every thread of each step.
//
//   step       what is done at its end                       text file   spreadsheet
//   FileRead   the file's bytes are in memory                  0.05        0
//   Parsed     its fields are in the grid, or its records      0.5         0.9
//              are read (a long text)
//   Arranged   every value has its place (a long table)        0.7         0.94
//   Filled     the worksheet's cells are filled                1           1
//
// A reading that has no step of its own goes from where the last one ended to the next: the
// wide layout from Parsed straight to Filled, the reading of blocks from FileRead to Arranged.
// A spreadsheet's XML takes nearly all of its import's time (and is handed on at least every
// MiB read, some 50 ms of reading); a text's bytes are parsed about as fast as its
// worksheet is filled.
#pragma once

#include "data_file/cell_grid.h"
#include "platform/progress.h"

namespace rmanova {

enum class ImportStep { FileRead, Parsed, Arranged, Filled };

/// The share of the whole import done once `step` is (the table above).
double importShare(ImportStep step, bool spreadsheet);

/// Begins `step` of the import `progress` follows, of `units` units; nothing for nullptr.
void beginImportStep(SharedProgress *progress, ImportStep step, bool spreadsheet, double units);

/// Begins `step` of the import `grid` is read for (a text file's grid counts its fields, a
/// spreadsheet's does not), of `units` units; nothing when the grid carries no progress.
void beginImportStep(const CellGrid &grid, ImportStep step, double units);

} // namespace rmanova
