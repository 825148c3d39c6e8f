// The dispatcher of the fixed-point field. Three paths give the same text bit for bit; each
// value takes the first that can give it:
//
//   path                      file                      takes
//   shortcut (one product)    fixed_field_shortcut.h    normal |x| < 10^11 units of the last
//                                                       decimal, 0 <= decimals <= 9, fraction
//                                                       not within 2^-20 of one half; and 0
//   128-bit digits            fixed_field_integer.cpp   0 and normal |x| < 2^67 whose kept
//                                                       digits number fewer than 18 (ties of
//                                                       the shortcut, larger values, up to
//                                                       17 decimals)
//   extended (exact)          fixed_field_extended.cpp  everything else: subnormals, |x| >= 2^67,
//                                                       18 digits or more, the exponent form
//                                                       from 2^120, INF and NAN
//
// Every field of an ordinary report (2 and 3 decimals, values far below 10^9) takes the
// shortcut or, at a tie on the digit string, the 128-bit path. The integer paths end in |x| in
// units of the last decimal, which keptText below writes (step 4); the extended path writes its
// own text.
#include "analysis/fixed_field.h"

#include "analysis/fixed_field_extended.h"
#include "analysis/fixed_field_integer.h"
#include "analysis/fixed_field_shortcut.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rmanova {
namespace {

using namespace fixed_field;

[[gnu::always_inline]] inline std::uint64_t keptInIntegers(const Fields &f, int decimals) {
    const std::uint64_t kept = keptByShortcut(f, decimals);
    return kept != kNotKept ? kept : keptByDigits(f, decimals);
}

// Step 4: the text of `kept` units of the last decimal, written backwards so that it ends at
// `end`; returns its first byte. Needs 22 bytes before `end` (sign, 19 digits and the point).
[[gnu::always_inline]] inline char *keptText(char *end, std::uint64_t kept, int decimals,
                                             bool negative) {
    char *p = end;
    const auto pairBefore = [&p](std::uint64_t &v) {
        const auto pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    };
    int fraction = decimals;
    for (; fraction >= 2; fraction -= 2) {
        pairBefore(kept);
    }
    if (fraction == 1) {
        *--p = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    while (kept >= 100) {
        pairBefore(kept);
    }
    if (kept >= 10) {
        pairBefore(kept);
    } else {
        *--p = static_cast<char>('0' + kept);
    }
    if (negative) {
        *--p = '-';
    }
    return p;
}

constexpr std::size_t kKeptTextBytes = 48; // keptText's 22 bytes, with room to spare

// The number of decimal digits of v >= 1 (1 for 0): floor(log10 2 * bits) from the bit
// length, one more when v reaches the next power.
int decimalDigits(std::uint64_t v) {
    constexpr int kLog10Of2Times4096 = 1233;
    const int bits = kSignificandBits - __builtin_clzll(v | 1);
    const int t = (bits * kLog10Of2Times4096) >> 12;
    return std::max(1, t + (v >= kIntegerPowersOfTen[static_cast<std::size_t>(t)] ? 1 : 0));
}

// The length of keptText's text.
std::size_t keptTextLength(std::uint64_t kept, int decimals, bool negative) {
    const int digits = std::max(decimalDigits(kept), decimals + 1);
    return static_cast<std::size_t>((negative ? 1 : 0) + digits + (decimals > 0 ? 1 : 0));
}

constexpr std::size_t kSpacesBytes = 32;
constexpr auto kSpaces = [] {
    std::array<char, kSpacesBytes> spaces{};
    spaces.fill(' ');
    return spaces;
}();

} // namespace

void appendFixedField(std::string &out, long double x, int width, int decimals) {
    const Fields f = fieldsOf(x);
    if (const std::uint64_t kept = keptInIntegers(f, decimals); kept != kNotKept) {
        char text[kKeptTextBytes];
        char *const end = text + sizeof text;
        const char *start = keptText(end, kept, decimals, f.negative);
        appendAligned(out, start, static_cast<std::size_t>(end - start), width);
        return;
    }
    detail::appendFixedFieldExtended(out, x, width, decimals);
}

char *writeFixedField(char *out, const long double &x, int width, int decimals) {
    const Fields f = fieldsOf(x);
    if (const std::uint64_t kept = keptInIntegers(f, decimals);
        kept != kNotKept && width >= 0 && static_cast<std::size_t>(width) <= kSpacesBytes) {
        // Spaces go first, in one store of a fixed size, then the digits straight to their
        // places; nothing is copied or read back. The spaces past the field lie within the
        // capacity.
        const std::size_t field =
            std::max(keptTextLength(kept, decimals, f.negative), static_cast<std::size_t>(width));
        std::memcpy(out, kSpaces.data(), kSpacesBytes);
        keptText(out + field, kept, decimals, f.negative);
        return out + field;
    }
    std::string text;
    appendFixedField(text, x, width, decimals);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

std::string fixedField(long double x, int width, int decimals) {
    std::string out;
    appendFixedField(out, x, width, decimals);
    return out;
}

} // namespace rmanova
