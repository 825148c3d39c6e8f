#include "analysis/power_of_ten.h"

#include <array>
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
    // Filled once, on first use, by glibc's strtold, which rounds correctly: "1e<p>" gives the
    // nearest extended value without a big-number library of our own (about 10 ms). A
    // function-local static is initialised exactly once even when the calculate command's two
    // threads ask for it at the same moment.
    static const auto table = [] {
        std::array<long double, kMaxPowerOfTen + 1> powers{};
        for (int q = 0; q <= kMaxPowerOfTen; ++q) {
            const std::string text = "1e" + std::to_string(q);
            powers[static_cast<std::size_t>(q)] = std::strtold(text.c_str(), nullptr);
        }
        return powers;
    }();
    return table[static_cast<std::size_t>(p)];
}

} // namespace rmanova
