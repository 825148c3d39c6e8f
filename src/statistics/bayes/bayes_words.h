// Every word the Bayes factor shows, in Japanese and in English: its table, its note and
// sentence, the reasons a number is not defined and the messages for inputs out of range.
//
// Placeholders are %1, %2, ... in the order each entry's comment gives.
#pragma once

#include "language/bilingual.h"

namespace rmanova::bayes::words {

inline constexpr Word kTitle{"ベイズファクター", "Bayes factor"};
inline constexpr Word kBf10{"BF_{10}", "BF_{10}"};
inline constexpr Word kBf01{"BF_{01}", "BF_{01}"};
inline constexpr Word kLogBf10{"log BF_{10}", "log BF_{10}"};
inline constexpr Word kRScale{"事前分布の尺度 *r*", "Prior scale *r*"};
inline constexpr Word kRelativeError{"相対誤差", "Relative error"};
inline constexpr Word kModelsCompared{"比べるモデル", "Models compared"};
inline constexpr Word kModels{"条件 + 被験者 対 被験者のみ",
                              "condition + subject vs. subject only"};
/// %1 r, %2 the relative error achieved.
inline constexpr Word kNote{
    "条件の効果の有無を比べるベイズファクター (Rouder ら, 2012)。JZS 事前分布: "
    "条件の効果 (固定効果) の尺度 *r* = %1、被験者の効果 (局外の変量効果) の尺度 1。"
    "g についての数値積分による値で、相対誤差 %2 以下。BF_{01} = 1 / BF_{10}",
    "The Bayes factor of the condition effect (Rouder et al., 2012). JZS priors: the condition "
    "effect (fixed) with scale *r* = %1, the subject effect (a nuisance random effect) with "
    "scale 1. Computed by numerical integration over g, relative error at most %2. BF_{01} = "
    "1 / BF_{10}"};
/// %1 BF10 as the display rules write it.
inline constexpr Word kSentence{"BF_{10} = %1", "BF_{10} = %1"};

// Why a number is not defined.
inline constexpr Word kTooFewSubjects{"被験者が 2 人未満", "fewer than 2 subjects"};
inline constexpr Word kTooFewConditions{"条件が 2 つ未満", "fewer than 2 conditions"};
inline constexpr Word kZeroResidual{"残差の平方和が 0 以下",
                                    "the residual sum of squares is not above 0"};
inline constexpr Word kBadSums{"平方和が負か有限の数でない",
                               "a sum of squares is negative or not a finite number"};
inline constexpr Word kTooLarge{"大きすぎて表せない (log BF_{10} を見る)",
                                "too large to represent (see log BF_{10})"};
inline constexpr Word kTooSmall{"小さすぎて表せない (log BF_{10} を見る)",
                                "too small to represent (see log BF_{10})"};
inline constexpr Word kNoIntegral{"積分を求められない", "the integral cannot be computed"};

// Inputs out of range. %1 is the value as given.
inline constexpr Word kBadRScale{"事前分布の尺度 r = %1 は正の有限の数でない",
                                 "the prior scale r = %1 is not a positive finite number"};

/// The Bayes factor asked for with a factorial design.
inline constexpr Word kWithDesign{
    "ベイズファクターは 1 要因の分析でだけ求められます "
    "(要因計画のベイズファクターはまだありません)",
    "the Bayes factor is given for the one-way analysis only (a factorial design's Bayes factor "
    "is not available yet)"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kTitle,          &kBf10,     &kBf01,     &kLogBf10,        &kRScale,           &kRelativeError,
    &kModels,         &kNote,     &kSentence, &kTooFewSubjects, &kTooFewConditions, &kZeroResidual,
    &kBadSums,        &kTooLarge, &kTooSmall, &kNoIntegral,     &kBadRScale,        &kWithDesign,
    &kModelsCompared,
};

} // namespace rmanova::bayes::words
