// The printer back end (Qt Print Support): prints the worksheet's data listing on the
// system's default printer.
#pragma once

#include "platform/progress.h"

namespace rmanova {

class Worksheet;

/// Prints the data listing of `sheet` on the default printer. Throws std::runtime_error with
/// a message for the user (UTF-8) when there is no default printer (nothing is printed) or
/// the printer fails; no job is left half-open. The document is drawn whole into a spool file
/// before any of it goes to the print system. With a `progress`, it is told the share drawn
/// now and then, and a false answer stops the printing with Cancelled with nothing sent; its
/// last call, with 1, comes just before the document is handed to the print system, which
/// cannot be stopped (a job half handed over may be printed in part or not at all).
void printListing(const Worksheet &sheet, const Progress &progress = {});

} // namespace rmanova
