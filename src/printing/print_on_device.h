// Drawing the data listing on a QPrinter that the caller has set up: the printer command
// uses it for the default printer, and it can equally print to a PDF file.
#pragma once

#include "platform/progress.h"

class QPrinter;

namespace rmanova {

class Worksheet;

/// The printer font at 16 points; IPA Mincho stands in where "ＭＳ 明朝" is not installed.
inline constexpr const char *kPrinterFontFamily = "ＭＳ 明朝"; // full-width ＭＳ, one space
inline constexpr const char *kFallbackFontFamily = "IPAMincho";
inline constexpr int kPrinterFontPoints = 16;

/// Prints the listing of `sheet` on `printer` in its own page settings: the printer font at a
/// character height of 16/72 inch in the printer's vertical resolution, the lines laid out as
/// plain-text printer output places them. Cell bytes that are not Shift-JIS print as U+FFFD.
/// Throws std::runtime_error with a message for the user (UTF-8) when the printer cannot
/// start, turn a page or finish; a started document is then aborted, never left open.
/// With a `progress`, it is told the share of the lines drawn every so many lines; a false
/// answer stops the printing with Cancelled, the document aborted as after a failure.
/// Needs a QGuiApplication; may run on any thread (Qt paints on a QPrinter off the GUI thread).
void printListingOn(const Worksheet &sheet, QPrinter &printer, const Progress &progress = {});

} // namespace rmanova
