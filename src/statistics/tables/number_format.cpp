// The display rules of number_format.h. Each rule formats with printf and then trims: the
// exponent of the value rounded to kStatisticDigits significant digits ("%.3Le") decides the
// decimals of the fixed form, so that 9999.7 (rounding up to 1.000e+04) shows "10000".
#include "statistics/tables/number_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rmanova {
namespace {

/// The smallest p shown with its digits.
constexpr long double kSmallestShownP = 0.001L;
/// Whole degrees of freedom up to here are written as integers (exact in 64 bits).
constexpr long double kLargestWholeDf = 1e18L;

std::string printed(const char *format, int precision, long double v) {
    char text[128];
    std::snprintf(text, sizeof text, format, precision, v);
    return text;
}

// The exponent of printf's "%.*Le" text ("1.235e-05" -> -5).
int exponentOf(const std::string &scientific) {
    return std::atoi(scientific.c_str() + scientific.find('e') + 1);
}

// printf's "1.235e-05" as APA style writes it: "1.235 × 10⁻⁵" (the exponent without its plus
// and its leading zeros, in superscript digits).
std::string apaScientific(const std::string &scientific) {
    static constexpr std::array<std::string_view, 10> kSuperscriptDigits{"⁰", "¹", "²", "³", "⁴",
                                                                         "⁵", "⁶", "⁷", "⁸", "⁹"};
    const std::size_t e = scientific.find('e');
    const int exponent = exponentOf(scientific);
    std::string out = scientific.substr(0, e) + " × 10";
    if (exponent < 0) {
        out += "⁻";
    }
    for (const char digit : std::to_string(std::abs(exponent))) {
        out += kSuperscriptDigits[static_cast<std::size_t>(digit - '0')];
    }
    return out;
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
    const int exponent = exponentOf(scientific);
    if (exponent < kLowestFixedExponent || exponent >= kFirstScientificExponent) {
        return apaScientific(scientific);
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
    if (const std::string scientific = printed("%.*Le", 2, v);
        exponentOf(scientific) >= kFirstScientificExponent) {
        return apaScientific(scientific);
    }
    std::string s = printed("%.*Lf", 2, v);
    if (s == "-0.00") {
        s.erase(0, 1);
    }
    return s;
}

std::string formatSentenceProportion(long double v) {
    return withoutLeadingZero(formatSentenceStatistic(v));
}

std::string formatSentenceBayesFactor(long double v) {
    if (v == 0) {
        return "0";
    }
    const std::string scientific = printed("%.*Le", 2, v);
    const int exponent = exponentOf(scientific);
    if (exponent < kLowestFixedExponent || exponent >= kFirstScientificExponent) {
        return apaScientific(scientific);
    }
    return printed("%.*Lf", exponent >= 2 ? 0 : 2 - exponent, v);
}

} // namespace rmanova
