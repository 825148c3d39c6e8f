// Reads arbitrary cell texts as numbers and writes every number read back as report fields.
// The first byte picks the decimal separator. Checks that nothing crashes, hangs or reads out
// of bounds, and that the fields keep their shape.
#include "analysis/fixed_field.h"
#include "analysis/number_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char separator = data[0] % 2 == 0 ? '.' : ',';
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    const auto value = rmanova::readNumber(text, separator);
    if (!value) {
        return 0;
    }
    if (!std::isfinite(*value)) {
        std::abort(); // the reader never lets a non-finite value through
    }
    for (const auto &[width, decimals] : {std::pair{10, 2}, std::pair{15, 3}}) {
        const std::string field = rmanova::fixedField(*value, width, decimals);
        if (field.size() < static_cast<std::size_t>(width) ||
            (field.find('E') == std::string::npos &&
             field[field.size() - static_cast<std::size_t>(decimals) - 1] != '.')) {
            std::abort();
        }
    }
    return 0;
}
