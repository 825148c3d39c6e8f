// The worksheet data file: saving the worksheet's labels and values and loading them back.
#pragma once

#include <string>

namespace rmanova {

class Worksheet;

/// Writes `sheet` to the worksheet file at `path`. Throws FileError (text/text_file.h) with a
/// message naming the file and the reason; the previous file at `path` is then untouched.
void saveWorksheet(const Worksheet &sheet, const std::string &path);

/// Replaces the counts and cells of `sheet` with the worksheet file at `path` and regenerates
/// the captions; the current cell stays unless the worksheet shrank past it. All or nothing:
/// on any failure it throws (message naming the file and the reason) and `sheet` is unchanged.
void loadWorksheet(Worksheet &sheet, const std::string &path);

} // namespace rmanova
