#include "printing/printer.h"

#include <stdexcept>

namespace rmanova {

void printListing(const Worksheet &) { throw std::logic_error("printListing: not built yet"); }

} // namespace rmanova
