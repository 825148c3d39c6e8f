#include "analysis/power_of_ten.h"

#include <array>
#include <bitset>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rmanova {

static_assert(sizeof(long double) == 16 && __LDBL_MANT_DIG__ == 64,
              "rmanova computes in the 80-bit x87 extended format");

long double largePowerOfTen(int p) {
    if (p < 0 || p > kMaxPowerOfTen) {
        throw std::out_of_range("power of ten out of the extended range: " + std::to_string(p));
    }
    // Filled on demand: glibc's strtold rounds correctly, so "1e<p>" gives the nearest
    // extended value without a big-number library of our own.
    static std::array<long double, kMaxPowerOfTen + 1> table{};
    static std::bitset<kMaxPowerOfTen + 1> known;
    if (!known[static_cast<std::size_t>(p)]) {
        const std::string text = "1e" + std::to_string(p);
        table[static_cast<std::size_t>(p)] = std::strtold(text.c_str(), nullptr);
        known[static_cast<std::size_t>(p)] = true;
    }
    return table[static_cast<std::size_t>(p)];
}

} // namespace rmanova
