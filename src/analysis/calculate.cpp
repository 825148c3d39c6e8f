#include "analysis/calculate.h"

#include <stdexcept>

namespace rmanova {

CalculateOutcome calculate(const Worksheet &, char, const CalculateServices &) {
    throw std::logic_error("calculate: not built yet");
}

} // namespace rmanova
