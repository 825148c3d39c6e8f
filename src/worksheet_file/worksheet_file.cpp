#include "worksheet_file/worksheet_file.h"

#include <stdexcept>

namespace rmanova {

void saveWorksheet(const Worksheet &, const std::string &) {
    throw std::logic_error("saveWorksheet: not built yet");
}

void loadWorksheet(Worksheet &, const std::string &) {
    throw std::logic_error("loadWorksheet: not built yet");
}

} // namespace rmanova
