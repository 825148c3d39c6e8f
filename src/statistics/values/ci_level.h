// The level of the intervals: every confidence interval of the analysis is at one level, 95 %
// unless another is asked for.
#pragma once

namespace rmanova {

/// The level of the intervals unless another is asked for.
inline constexpr long double kDefaultCiLevel = 0.95L;

/// Whether `level` can be the level of an interval: 0 < level < 1.
inline bool validCiLevel(long double level) { return level > 0 && level < 1; }

/// Throws std::invalid_argument unless validCiLevel(level), with the one message of every
/// function that takes a level, in both languages (Translated): 信頼水準は 0 より大きく 1 より
/// 小さくしてください
void requireCiLevel(long double level);

} // namespace rmanova
