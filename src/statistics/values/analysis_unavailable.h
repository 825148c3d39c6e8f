// The one failure of the analysis itself: nothing is left to analyse. Its messages are in both
// languages.
#pragma once

#include "language/bilingual.h"

#include <stdexcept>

namespace rmanova {

/// Thrown when not even the ANOVA table exists (n = 0 or k = 0 after exclusions, or sums of
/// squares beyond the range), with one of the messages below.
class AnalysisUnavailable : public TranslatedError<std::runtime_error> {
public:
    using TranslatedError::TranslatedError;
};

namespace failures {

inline constexpr Word kNoSubjects{"被験者がいないため分析できません",
                                  "there are no subjects to analyse"};
inline constexpr Word kNoConditions{"条件がないため分析できません",
                                    "there are no conditions to analyse"};
inline constexpr Word kNoValues{"値のある被験者がいないため分析できません",
                                "no subject has a value to analyse"};
inline constexpr Word kSumsOverflow{
    "値が大きすぎるため平方和を計算できません (浮動小数点のオーバーフロー)",
    "the values are too large for their sums of squares (floating-point overflow)"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {&kNoSubjects, &kNoConditions, &kNoValues,
                                            &kSumsOverflow};

} // namespace failures

} // namespace rmanova
