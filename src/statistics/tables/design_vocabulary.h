// The words of a factorial design's tables (design_tables.cpp), in both languages and in the
// vocabulary's form (vocabulary.h: its markup, its placeholders, its terms chosen once). A
// factor of the design is a 要因 (Factor), a source of variation in the ANOVA table a 変動因
// (Source), an error term a 残差 (Residual).
#pragma once

#include "language/bilingual.h"

namespace rmanova::words {

// The design.
inline constexpr Word kWithinFactorsTitle{"被験者内要因", "Within-Subject Factors"};
inline constexpr Word kBetweenFactorsTitle{"被験者間要因", "Between-Subject Factors"};
inline constexpr Word kGroupsTitle{"群 (被験者間要因の水準の組み合わせ)",
                                   "Groups (Combinations of Between-Subject Levels)"};
inline constexpr Word kFactor{"要因", "Factor"};
inline constexpr Word kLevelCount{"水準数", "Number of levels"};
inline constexpr Word kLevels{"水準", "Levels"};
inline constexpr Word kLevelsWithSizes{"水準 (被験者数)", "Levels (*n*)"};
/// A level and its subjects: "統制 (5)".
inline constexpr Word kLevelWithSize{"%1 (%2)", "%1 (%2)"};
inline constexpr Word kFactorKind{"種類", "Kind"};
inline constexpr Word kManipulated{"操作", "manipulated"};
inline constexpr Word kMeasured{"測定", "measured"};
inline constexpr Word kNoBetweenFactors{"被験者間要因なし (全被験者が 1 つの群)",
                                        "No between-subject factors (all subjects are one group)."};
inline constexpr Word kMeasuredNote{
    "操作: 実験者が被験者に割り当てた要因。測定: 割り当てずに測定した要因 (性別など。一般化 "
    "η² ではその変動を個人差として扱う)",
    "Manipulated: a factor the experimenter assigned the subjects to. Measured: a factor "
    "measured, not assigned (such as gender; generalized η² counts its variation as individual "
    "differences)."};
inline constexpr Word kConditionsLevelsNote{
    "条件は水準の組み合わせで、最後の要因が最も速く変わる順",
    "The conditions are the combinations of the levels, the last factor varying fastest."};

// The analysis of variance of the effects.
/// Between the factors of an interaction: "角度 × 騒音", the same in both languages.
inline constexpr const char *kEffectTimes = " × ";
inline constexpr Word kErrorSumOfSquares{"残差の平方和", "Residual *SS*"};
inline constexpr Word kErrorDf{"残差の *df*", "Residual *df*"};
inline constexpr Word kErrorMeanSquare{"残差の平均平方", "Residual *MS*"};
inline constexpr Word kDf1GreenhouseGeisser{"*df*_{1} (GG)", "*df*_{1} (GG)"};
inline constexpr Word kDf2GreenhouseGeisser{"*df*_{2} (GG)", "*df*_{2} (GG)"};
inline constexpr Word kPGreenhouseGeisser{"*p* (GG)", "*p* (GG)"};
inline constexpr Word kGeneralizedEtaSquaredSymbol{"η²_{G}", "η²_{G}"};
/// %1 the level as a percentage.
inline constexpr Word kPartialEtaSquaredCi{"η²_{p} の %1% 信頼区間", "%1% CI of η²_{p}"};
inline constexpr Word kEffectsNote{
    "平方和は Type III。各効果はそれ自身の残差 (効果の被験者内の部分 × 群内の被験者) で検定。GG "
    "は Greenhouse–Geisser の補正 (被験者内の自由度が 2 以上の効果)。η²_{G} は一般化 η² "
    "(Olejnik & Algina, 2003)、η²_{p} は偏 η² で、その信頼区間は非心 *F* 分布から",
    "Type III sums of squares. Each effect is tested against its own residual (the effect's "
    "within-subject part × subjects within groups). GG: Greenhouse–Geisser correction (effects "
    "with 2 or more within-subject *df*). η²_{G} is generalized η² (Olejnik & Algina, 2003); "
    "η²_{p} is partial η², its confidence interval from the noncentral *F* distribution."};
/// %1 the measured factors' names.
inline constexpr Word kMeasuredFactorsNote{
    "η²_{G} は測定した要因 (%1) の変動を個人差に含む",
    "η²_{G} counts the variation of the measured factors (%1) as individual differences."};

// Sphericity and the corrections of each effect.
inline constexpr Word kNoSphericityEffects{
    "被験者内の自由度が 2 以上の効果がない (自由度 1 の効果では球面性は常に成り立つ)",
    "No effect has 2 or more within-subject *df* (sphericity always holds for an effect of 1 "
    "*df*)."};
inline constexpr Word kHuynhFeldtLecoutre{
    "Huynh–Feldt の ε は Lecoutre (1991) の式 (群が 1 つなら通常の式) により、1 を上限とする",
    "The Huynh–Feldt ε is by Lecoutre's (1991) formula (the usual one for one group), capped "
    "at 1."};

// The cells.
inline constexpr Word kCellsTitle{"セルの記述統計", "Descriptive Statistics by Cell"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllDesignWords[] = {
    &kWithinFactorsTitle,
    &kBetweenFactorsTitle,
    &kGroupsTitle,
    &kFactor,
    &kLevelCount,
    &kLevels,
    &kLevelsWithSizes,
    &kLevelWithSize,
    &kFactorKind,
    &kManipulated,
    &kMeasured,
    &kNoBetweenFactors,
    &kMeasuredNote,
    &kConditionsLevelsNote,
    &kErrorSumOfSquares,
    &kErrorDf,
    &kErrorMeanSquare,
    &kDf1GreenhouseGeisser,
    &kDf2GreenhouseGeisser,
    &kPGreenhouseGeisser,
    &kGeneralizedEtaSquaredSymbol,
    &kPartialEtaSquaredCi,
    &kEffectsNote,
    &kMeasuredFactorsNote,
    &kNoSphericityEffects,
    &kHuynhFeldtLecoutre,
    &kCellsTitle,
};

} // namespace rmanova::words
