// Loading the worksheet a command names, and the messages of its failures.
#pragma once

#include "analysis/data_matrix.h"
#include "cli/input_options.h"
#include "statistics/summary/summary.h"
#include "worksheet/worksheet.h"

#include <string>

namespace rmanova {

/// The worksheet file at `path`, or the data file read as `input` says, whose warnings go to
/// standard error in `language`, one line each ("rmanova: 警告: ファイル "data.csv" の 1 列目
/// ..."); throws CommandFailure (kExitWorksheetUnloaded) naming the file and the reason. With
/// `fileDesign`, it is given the design a data file holds (as SummaryInput::fileDesign; none for
/// a worksheet file).
Worksheet loadForCommand(const std::string &path, const InputOptions &input = {},
                         Language language = Language::Japanese,
                         design::Design *fileDesign = nullptr);

/// What the summary reads of the file at `path` (readSummaryInput of loadForCommand's
/// worksheet, with the design a data file holds: its group columns and a long file's condition
/// columns, and the design file's: cli/design_file_use.h): a worksheet file is read straight
/// into its numbers, without the worksheet, which would take as much memory again and the time
/// to fill it. Throws as loadForCommand (and so for a design file that cannot be used), and
/// DesignRefusal (statistics/summary/summary_design.h) for a choice of a design's tables
/// (--error, --adjust, --correction) with a worksheet file and no design.
/// `designFile`, when given, is told the path of the design file used ("" for none).
SummaryInput loadSummaryInput(const std::string &path, const InputOptions &input,
                              const SummaryOptions &options, std::string *designFile = nullptr);

/// A cell that is not a number as the window shows it, in UTF-8 and naming the file, with the
/// cell's text on one line as shownText (cli/shown_text.h) shows it:
///   data.txt: Error ===>  Cells[1,3] = abc
///   data.txt: Error ===>  Cells[1,3] = 1␀ 2        (a NUL byte in the cell)
std::string notANumberMessage(const std::string &path, const ConversionFailure &failure);

} // namespace rmanova
