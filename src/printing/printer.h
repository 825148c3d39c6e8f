// The printer back end (Qt Print Support): prints the worksheet's data listing on the
// system's default printer.
#pragma once

namespace rmanova {

class Worksheet;

/// Prints the data listing of `sheet` on the default printer. Throws std::runtime_error with
/// a message for the user (UTF-8) when there is no default printer (nothing is printed) or
/// the printer fails; no job is left half-open.
void printListing(const Worksheet &sheet);

} // namespace rmanova
