// What the three paths of the fixed-point field share (fixed_field.h describes the field,
// fixed_field.cpp says which path takes which values): the fields of the x87 extended format,
// the result of step 2, and the digit pairs and powers of ten the integer paths write and
// divide with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace rmanova {

namespace detail {

/// Step 2 for a finite a >= 0: N = round(a' * 10^17), with a' = a / 10^e scaled below 16,
/// and e. N below 10^18 has 18 digits; from 10^18 on it carries the leading 1.
///   scaledDigits(2.675L) -> {267500000000000000, 0}
///   scaledDigits(1e20L)  -> {1000000000000000000, 19}   (1e20 / 10^19 = 10: the leading 1)
struct ScaledDigits {
    std::uint64_t n = 0;
    int exponent = 0;
};

} // namespace detail

namespace fixed_field {

inline constexpr int kDigits = 18;                                   // digits of N
inline constexpr std::uint64_t kCarryLimit = 1000000000000000000ULL; // 10^18
inline constexpr int kLog2Of10Times65536 = 19728;                    // floor(log10(2) * 65536)

// The x87 format on x86: the 64-bit significand with its explicit leading bit in bytes 0..7,
// the biased exponent in bytes 8 and 9 below the sign bit.
inline constexpr int kExponentBias = 16383;
inline constexpr int kSignificandBits = 64;

__extension__ typedef unsigned __int128 Uint128;

struct Fields {
    std::uint64_t m = 0;
    int biased = 0;
    bool negative = false;
};

// x by reference: its bits are read where it lies, not copied through the x87 stack.
inline Fields fieldsOf(const long double &x) {
    unsigned char bytes[10]; // the 80 bits of the format; the rest is padding
    std::memcpy(bytes, &x, sizeof bytes);
    Fields f;
    std::memcpy(&f.m, bytes, sizeof f.m);
    f.biased = (bytes[9] & 0x7F) << 8 | bytes[8];
    f.negative = (bytes[9] & 0x80) != 0;
    return f;
}

// 10^0 .. 10^19, the powers of ten below 2^64.
inline constexpr auto kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t p = 1;
    for (auto &power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "6869707172737475767778798081828384858687888990919293949596979899";

// Results of the integer paths: |x| in units of the last decimal, or this for a value they
// leave to a slower path. (A plain integer rather than an optional: the optional, returned
// through memory, cost more than the shortcut itself.)
inline constexpr std::uint64_t kNotKept = ~std::uint64_t{0};

// Step 5. A width below 0 is no width, as for the extended path's text.
inline void appendAligned(std::string &out, const char *text, std::size_t length, int width) {
    if (width > 0 && static_cast<std::size_t>(width) > length) {
        out.append(static_cast<std::size_t>(width) - length, ' ');
    }
    out.append(text, length);
}

} // namespace fixed_field
} // namespace rmanova
