// How the program writes a number for a reader: one rule per kind of quantity, used by every
// table, sentence and window that shows rounded numbers. The exact value always stays beside
// the text (in the table model's cell, JSON and CSV).
//
// Statistics (sums of squares, mean squares, F, t, means, SDs, W, chi^2, d_z): 4 significant
// digits in fixed notation, trailing zeros kept (they tell the precision), whole-number digits
// never dropped.
//   24.761904 -> "24.76"      3.125 -> "3.125"      12.5 -> "12.50"      -1.5 -> "-1.500"
//   0.857142  -> "0.8571"     1234.56 -> "1235"     123456.7 -> "123457"  0 -> "0"
//   9999.7    -> "10000"      0.000123456 -> "0.0001235"
// Tiny and huge numbers (below 10^kLowestFixedExponent, from 10^kFirstScientificExponent on,
// as the value rounds) in scientific notation as APA style writes it: the digits, "×", and the
// power of ten with its exponent in superscript digits (U+207B for its minus), never "e-17"
// among numbers formatted for a reader. One rule for every table, sentence, format and window.
//   0.0000123456 -> "1.235 × 10⁻⁵"    1.497e-17 -> "1.497 × 10⁻¹⁷"    1.5e15 -> "1.500 × 10¹⁵"
// Proportions (epsilon, eta squared: never above 1): the same without the zero before the
// point, as APA style writes quantities that cannot exceed 1.
//   0.857142 -> ".8571"       1 -> "1.000"          -0.0123 -> "-.01230"
// p: formatP: ".023", "< .001", "1.000".
// Degrees of freedom: whole numbers as integers, others with at most two decimals.
//   12 -> "12"    7.2571 -> "7.26"    7.3 -> "7.3"    2.999 -> "3"
// Levels of intervals, as a percentage in headers and as a probability in notes: at most
// kLevelDigits significant digits, without trailing zeros.
//   0.95 -> "95" and ".95"    0.975 -> "97.5" and ".975"    0.999 -> "99.9" and ".999"
// In results sentences (APA): two decimals; proportions without the leading zero; from
// 10^kFirstScientificExponent on the scientific notation above with two decimals (a tiny
// statistic is 0.00 at a sentence's precision).
//   24.7619 -> "24.76"    -4.186 -> "-4.19"    -0.001 -> "0.00"    proportion 0.6043 -> ".60"
//   2.5e17 -> "2.50 × 10¹⁷"
//
// A Bayes factor in a results sentence: three significant digits, whole-number digits never
// dropped, scientific with two decimals below 10^kLowestFixedExponent and from
// 10^kFirstScientificExponent on.
//   756.99 -> "757"    3.254 -> "3.25"    0.1234 -> "0.123"    12345.6 -> "12346"
//   2.5e-6 -> "2.50 × 10⁻⁶"
//
// Rounding is glibc's printf of the extended-precision value: correctly rounded, a binary
// value exactly halfway going to the even digit. Arguments must be finite (the analysis never
// holds anything else: what overflows is "not defined").
#pragma once

#include <cstdint>
#include <string>

namespace rmanova {

/// A p-value as a researcher writes it: ".023", "< .001", "1.000".
std::string formatP(long double p);

/// Significant digits of a statistic in a table.
inline constexpr int kStatisticDigits = 4;
/// Numbers below 10^kLowestFixedExponent in magnitude (0 aside) and from
/// 10^kFirstScientificExponent on are written in scientific notation.
inline constexpr int kLowestFixedExponent = -4;
inline constexpr int kFirstScientificExponent = 15;

/// A statistic in a table: kStatisticDigits significant digits.
std::string formatStatistic(long double v);

/// A proportion in a table: formatStatistic without the zero before the point.
std::string formatProportion(long double v);

/// Degrees of freedom: an integer when whole, else at most two decimals.
std::string formatDf(long double df);

/// A count or whole degrees of freedom.
std::string formatCount(std::int64_t n);

/// Significant digits of a level.
inline constexpr int kLevelDigits = 10;

/// A level (0 < level < 1) as a percentage: "95".
std::string formatPercent(long double level);

/// A probability (0 < p < 1) without the zero before the point: ".975".
std::string formatLevel(long double p);

/// A statistic in a results sentence: two decimals.
std::string formatSentenceStatistic(long double v);

/// A proportion in a results sentence: two decimals without the leading zero.
std::string formatSentenceProportion(long double v);

/// A Bayes factor in a results sentence: three significant digits.
std::string formatSentenceBayesFactor(long double v);

} // namespace rmanova
