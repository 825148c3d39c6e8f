// The display rules of number_format.h. Each rule formats with printf and then trims: the
// exponent of the value rounded to kStatisticDigits significant digits ("%.3Le") decides the
// decimals of the fixed form, so that 9999.7 (rounding up to 1.000e+04) shows "10000".
#include "statistics/tables/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace rmanova {
namespace {

/// The smallest p shown with its digits.
constexpr long double kSmallestShownP = 0.001L;
/// Statistics are written in scientific notation below 10^kLowestFixedExponent and from
/// 10^kFirstScientificExponent on.
constexpr int kLowestFixedExponent = -4;
constexpr int kFirstScientificExponent = 15;
/// Whole degrees of freedom up to here are written as integers (exact in 64 bits).
constexpr long double kLargestWholeDf = 1e18L;

std::string printed(const char *format, int precision, long double v) {
    char text[128];
    std::snprintf(text, sizeof text, format, precision, v);
    return text;
}

// "0.86" -> ".86", "-0.86" -> "-.86"; anything else unchanged.
std::string withoutLeadingZero(std::string s) {
    const std::size_t digit = s.starts_with('-') ? 1 : 0;
    if (std::string_view(s).substr(digit).starts_with("0.")) {
        s.erase(digit, 1);
    }
    return s;
}

} // namespace

std::string formatP(long double p) {
    if (p < kSmallestShownP) {
        return "< .001";
    }
    return withoutLeadingZero(printed("%.*Lf", 3, p));
}

std::string formatStatistic(long double v) {
    if (v == 0) {
        return "0"; // -0 too
    }
    const std::string scientific = printed("%.*Le", kStatisticDigits - 1, v);
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    if (exponent < kLowestFixedExponent || exponent >= kFirstScientificExponent) {
        return scientific;
    }
    const int decimals = exponent >= kStatisticDigits - 1 ? 0 : kStatisticDigits - 1 - exponent;
    return printed("%.*Lf", decimals, v);
}

std::string formatProportion(long double v) { return withoutLeadingZero(formatStatistic(v)); }

std::string formatDf(long double df) {
    if (df == std::rint(df) && std::fabs(df) < kLargestWholeDf) {
        return formatCount(static_cast<std::int64_t>(df));
    }
    std::string s = printed("%.*Lf", 2, df);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.ends_with('.')) {
        s.pop_back();
    }
    return s;
}

std::string formatCount(std::int64_t n) { return std::to_string(n); }

std::string formatPercent(long double level) { return printed("%.*Lg", kLevelDigits, 100 * level); }

std::string formatLevel(long double p) {
    return withoutLeadingZero(printed("%.*Lg", kLevelDigits, p));
}

std::string formatSentenceStatistic(long double v) {
    std::string s = printed("%.*Lf", 2, v);
    if (s == "-0.00") {
        s.erase(0, 1);
    }
    return s;
}

std::string formatSentenceProportion(long double v) {
    return withoutLeadingZero(formatSentenceStatistic(v));
}

} // namespace rmanova
