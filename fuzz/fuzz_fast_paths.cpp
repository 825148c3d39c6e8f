// Checks the fast paths of number reading and of the fixed-point field against the extended
// paths they stand in for: the same value bit for bit (readNumber and the inline
// readNumberInto), the same digits, the same text (appended or written in place).
//   byte 0: the decimal separator (any byte);  byte 1: the field's decimals (0..19);
//   the rest: a cell text to read, and, when it has 10 bytes or more, its first 10 bytes as
//   the bits of an extended value for the field.
#include "analysis/fixed_field.h"
#include "analysis/fixed_field_extended.h"
#include "analysis/fixed_field_integer.h"
#include "analysis/number_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void checkField(long double x, int decimals) {
    for (const int width : {0, 10, 15, 40}) {
        std::string fast;
        std::string extended;
        rmanova::appendFixedField(fast, x, width, decimals);
        rmanova::detail::appendFixedFieldExtended(extended, x, width, decimals);
        if (fast != extended) {
            std::abort();
        }
        std::string written(rmanova::fixedFieldCapacity(width, decimals), '\0');
        const char *end = rmanova::writeFixedField(written.data(), x, width, decimals);
        if (std::string_view(written.data(), static_cast<std::size_t>(end - written.data())) !=
            extended) {
            std::abort();
        }
    }
    const long double a = std::fabs(x);
    if (std::isfinite(a)) {
        const auto fast = rmanova::detail::scaledDigits(a);
        const auto extended = rmanova::detail::scaledDigitsExtended(a);
        if (fast.n != extended.n || fast.exponent != extended.exponent) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto separator = static_cast<char>(data[0]);
    const int decimals = data[1] % 20;
    const std::string_view text(reinterpret_cast<const char *>(data + 2), size - 2);

    const auto fast = rmanova::readNumber(text, separator);
    const auto extended = rmanova::detail::readNumberExtended(text, separator);
    if (fast.has_value() != extended.has_value() ||
        (fast && std::memcmp(&*fast, &*extended, 10) != 0)) { // the 80 bits, sign included
        std::abort();
    }
    long double into = 0;
    if (rmanova::readNumberInto(text, separator, into) != fast.has_value() ||
        (fast && std::memcmp(&into, &*fast, 10) != 0)) {
        std::abort();
    }
    if (fast) {
        checkField(*fast, decimals);
    }
    if (text.size() >= 10) {
        long double bits = 0;
        std::memcpy(&bits, text.data(), 10);
        checkField(bits, decimals);
    }
    return 0;
}
