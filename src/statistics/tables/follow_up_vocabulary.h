// The words of a factorial design's follow-up tables and of its mixed model's tables
// (follow_up_tables.cpp), and of the ANOVA table with a correction chosen (design_tables.cpp),
// in the vocabulary's form (vocabulary.h: its markup, its placeholders, its terms chosen once).
// The notes of the post hoc tables and the simple effects' adjustment come with the tests
// themselves (design_texts.h).
#pragma once

namespace rmanova::words {

// The ANOVA table of a design with its df and p corrected (--correction gg|hf); %1 "GG" or
// "HF".
inline constexpr const char *kGreenhouseGeisserShort = "GG";
inline constexpr const char *kHuynhFeldtShort = "HF";
inline constexpr const char *kDfCorrected = "*df* (%1)";
inline constexpr const char *kErrorDfCorrected = "残差の *df* (%1)";
inline constexpr const char *kPCorrected = "*p* (%1)";
/// %1 the correction's name.
inline constexpr const char *kEffectsCorrectedNote =
    "平方和は Type III。各効果はそれ自身の残差 (効果の被験者内の部分 × 群内の被験者) で検定。"
    "*df* と *p* は被験者内の自由度が 2 以上の効果では %1 の補正による (ε はその係数、ほかの効果"
    "は補正なし)。η²_{G} は一般化 η² (Olejnik & Algina, 2003)、η²_{p} は偏 η² で、その信頼区間は"
    "非心 *F* 分布から";

// The estimated marginal means of every effect. %1 the effect (角度 × 騒音).
inline constexpr const char *kEffectMeansAllTitle = "推定周辺平均";
inline constexpr const char *kEffectMeansTitle = "推定周辺平均 (%1)";
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr const char *kEffectMeansNote =
    "群は等しい重み。*SE* は群でプールした条件の共分散から、*df* = *N* − 群の数。%1% 信頼区間 = "
    "平均 ± *t*(%2, *df*) × *SE*";

// The post hoc comparisons of every effect and factor: %1 the effect, %2 the compared factor.
inline constexpr const char *kPostHocAllTitle = "多重比較";
inline constexpr const char *kPostHocMainTitle = "多重比較 (%1)";
inline constexpr const char *kPostHocTitle = "多重比較 (%1: %2 の対)";
/// The column of the pairs: %1 the compared factor.
inline constexpr const char *kPairsOf = "%1 の対";
/// The adjusted p: %1 the adjustment (Holm, Bonferroni, Tukey).
inline constexpr const char *kPAdjusted = "*p* (%1)";
/// A pair's results sentence's subject: %1 the effect, %2 the pair, %3 the other factors'
/// levels.
inline constexpr const char *kPairSubject = "%1: %2";
inline constexpr const char *kPairAtSubject = "%1: %2 (%3)";
/// A factor's level: "騒音 = なし".
inline constexpr const char *kFactorAtLevel = "%1 = %2";
inline constexpr const char *kLevelSeparator = ", ";

// The simple effects.
inline constexpr const char *kSimpleEffectsTitle = "単純効果";
inline constexpr const char *kSimpleEffectFactor = "要因";
inline constexpr const char *kSimpleEffectAt = "ほかの要因の水準";
inline constexpr const char *kSimpleEffectsNote =
    "各単純効果はその水準のデータの分散分析 (ほかの要因はすべて含む) で、それ自身の残差、"
    "Greenhouse–Geisser の補正 (GG) と効果量をもつ";
inline constexpr const char *kNoSimpleEffects = "2 つの要因の交互作用がないため単純効果はない";
/// A simple effect's results sentence's subject: %1 the factor, %2 its other factor's level.
inline constexpr const char *kSimpleEffectSubject = "%1 (%2)";

// The multivariate tests of the within effects.
inline constexpr const char *kMultivariateEffectsTitle = "多変量検定";
inline constexpr const char *kPillaiShort = "Pillai";
inline constexpr const char *kWilksShort = "Wilks";
inline constexpr const char *kHotellingLawleyShort = "Hotelling–Lawley";
inline constexpr const char *kRoyShort = "Roy";
inline constexpr const char *kMultivariateEffectsNote =
    "被験者内の部分の自由度が 2 以上の効果ごとに、その直交対比についての多変量検定 (球面性を仮定"
    "しない)。各統計量 (Pillai のトレース、Wilks の Λ、Hotelling–Lawley のトレース、Roy の最大根) "
    "の後の *F*、*df*_{1}、*df*_{2}、*p* はその *F* 近似 (Roy の *F* は上限)";
inline constexpr const char *kNoMultivariateEffects = "被験者内の部分の自由度が 2 以上の効果がない";
/// A multivariate test's results sentence: %1 the effect.
inline constexpr const char *kMultivariateSubject = "%1 (Pillai)";
inline constexpr const char *kPillaiSymbol = "*V*";

// The mixed model of a design.
inline constexpr const char *kDesignMixedNote =
    "値 = セルの平均 (固定効果、被験者内と被験者間の要因のすべての組み合わせ) + 被験者の効果 + "
    "被験者と被験者内要因の水準の組み合わせごとの効果 (被験者内要因のすべての組み合わせを除く) + "
    "残差 を観測された値だけに REML で当てはめた";
inline constexpr const char *kVarianceComponentsTitle = "分散成分 (混合モデル)";
inline constexpr const char *kVarianceComponent = "成分";
inline constexpr const char *kVariance = "分散";
inline constexpr const char *kDesignMixedTestsTitle = "効果の検定 (混合モデル)";
inline constexpr const char *kDesignMixedTestsNote =
    "各効果の Type III の仮説の検定。*F* は Wald の *F* で Satterthwaite の自由度と組み、"
    "Kenward–Roger の *F* は調整した共分散による尺度付きの *F*。完全でつり合ったデータでは"
    "どちらも分散分析の *F* と等しい";
/// A test's results sentence's subject: %1 the effect.
inline constexpr const char *kMixedEffect = "%1 (混合モデル)";
inline constexpr const char *kDesignMixedMeansNote =
    "各条件の平均は群の平均を等しい重みで。*SE* と *df* は Kenward–Roger。%1% 信頼区間 = 平均 ± "
    "*t*(%2, *df*) × *SE*";

} // namespace rmanova::words
