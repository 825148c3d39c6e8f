// The words of a factorial design's follow-up tables and of its mixed model's tables
// (follow_up_tables.cpp), and of the ANOVA table with a correction chosen (design_tables.cpp),
// in both languages and in the vocabulary's form (vocabulary.h: its markup, its placeholders,
// its terms chosen once). The notes of the post hoc tables and the simple effects' adjustment
// come with the tests themselves (design_texts.h).
#pragma once

#include "language/bilingual.h"

namespace rmanova::words {

// The ANOVA table of a design with its df and p corrected (--correction gg|hf); %1 "GG" or
// "HF".
inline constexpr Word kGreenhouseGeisserShort{"GG", "GG"};
inline constexpr Word kHuynhFeldtShort{"HF", "HF"};
inline constexpr Word kDfCorrected{"*df* (%1)", "*df* (%1)"};
inline constexpr Word kErrorDfCorrected{"残差の *df* (%1)", "Residual *df* (%1)"};
inline constexpr Word kPCorrected{"*p* (%1)", "*p* (%1)"};
/// %1 the correction's name.
inline constexpr Word kEffectsCorrectedNote{
    "平方和は Type III。各効果はそれ自身の残差 (効果の被験者内の部分 × 群内の被験者) で検定。"
    "*df* と *p* は被験者内の自由度が 2 以上の効果では %1 の補正による (ε はその係数、ほかの効果"
    "は補正なし)。η²_{G} は一般化 η² (Olejnik & Algina, 2003)、η²_{p} は偏 η² で、その信頼区間は"
    "非心 *F* 分布から",
    "Type III sums of squares. Each effect is tested against its own residual (the effect's "
    "within-subject part × subjects within groups). For effects with 2 or more within-subject "
    "*df*, *df* and *p* are %1-corrected (ε is the correction's factor; the other effects are "
    "not corrected). η²_{G} is generalized η² (Olejnik & Algina, 2003); η²_{p} is partial η², "
    "its confidence interval from the noncentral *F* distribution."};

// The estimated marginal means of every effect. %1 the effect (角度 × 騒音).
inline constexpr Word kEffectMeansAllTitle{"推定周辺平均", "Estimated Marginal Means"};
inline constexpr Word kEffectMeansTitle{"推定周辺平均 (%1)", "Estimated Marginal Means (%1)"};
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr Word kEffectMeansNote{
    "群は等しい重み。*SE* は群でプールした条件の共分散から、*df* = *N* − 群の数。%1% 信頼区間 = "
    "平均 ± *t*(%2, *df*) × *SE*",
    "The groups are weighted equally. *SE* is from the conditions' covariances pooled over the "
    "groups, *df* = *N* − the number of groups. %1% CI = *M* ± *t*(%2, *df*) × *SE*."};

// The post hoc comparisons of every effect and factor: %1 the effect, %2 the compared factor.
inline constexpr Word kPostHocAllTitle{"多重比較", "Post Hoc Comparisons"};
inline constexpr Word kPostHocMainTitle{"多重比較 (%1)", "Post Hoc Comparisons (%1)"};
inline constexpr Word kPostHocTitle{"多重比較 (%1: %2 の対)",
                                    "Post Hoc Comparisons (%1: Pairs of %2)"};
/// The column of the pairs: %1 the compared factor.
inline constexpr Word kPairsOf{"%1 の対", "Pairs of %1"};
/// The adjusted p: %1 the adjustment (Holm, Bonferroni, Tukey).
inline constexpr Word kPAdjusted{"*p* (%1)", "%1-adjusted *p*"};
/// A pair's results sentence's subject: %1 the effect, %2 the pair, %3 the other factors'
/// levels.
inline constexpr Word kPairSubject{"%1: %2", "%1: %2"};
inline constexpr Word kPairAtSubject{"%1: %2 (%3)", "%1: %2 (%3)"};
/// A factor's level: "騒音 = なし".
inline constexpr Word kFactorAtLevel{"%1 = %2", "%1 = %2"};
inline constexpr Word kLevelSeparator{", ", ", "};

// The simple effects.
inline constexpr Word kSimpleEffectsTitle{"単純効果", "Simple Effects"};
inline constexpr Word kSimpleEffectFactor{"要因", "Factor"};
inline constexpr Word kSimpleEffectAt{"ほかの要因の水準", "Level of the other factor"};
inline constexpr Word kSimpleEffectsNote{
    "各単純効果はその水準のデータの分散分析 (ほかの要因はすべて含む) で、それ自身の残差、"
    "Greenhouse–Geisser の補正 (GG) と効果量をもつ",
    "Each simple effect is the analysis of variance of the data at that level (with every other "
    "factor), with its own residual, Greenhouse–Geisser correction (GG) and effect sizes."};
inline constexpr Word kNoSimpleEffects{"2 つの要因の交互作用がないため単純効果はない",
                                       "No two-way interaction, so no simple effects."};
/// A simple effect's results sentence's subject: %1 the factor, %2 its other factor's level.
inline constexpr Word kSimpleEffectSubject{"%1 (%2)", "%1 (%2)"};

// The multivariate tests of the within effects.
inline constexpr Word kMultivariateEffectsTitle{"多変量検定", "Multivariate Tests"};
inline constexpr Word kPillaiShort{"Pillai", "Pillai's trace"};
inline constexpr Word kWilksShort{"Wilks", "Wilks' Λ"};
inline constexpr Word kHotellingLawleyShort{"Hotelling–Lawley", "Hotelling–Lawley trace"};
inline constexpr Word kRoyShort{"Roy", "Roy's largest root"};
inline constexpr Word kMultivariateEffectsNote{
    "被験者内の部分の自由度が 2 以上の効果ごとに、その直交対比についての多変量検定 (球面性を仮定"
    "しない)。各統計量 (Pillai のトレース、Wilks の Λ、Hotelling–Lawley のトレース、Roy の最大根) "
    "の後の *F*、*df*_{1}、*df*_{2}、*p* はその *F* 近似 (Roy の *F* は上限)",
    "For each effect whose within-subject part has 2 or more *df*, the multivariate tests of its "
    "orthogonal contrasts (sphericity not assumed). The *F*, *df*_{1}, *df*_{2} and *p* after "
    "each statistic (Pillai's trace, Wilks' Λ, the Hotelling–Lawley trace, Roy's largest root) "
    "are its *F* approximation (Roy's *F* is an upper bound)."};
inline constexpr Word kNoMultivariateEffects{
    "被験者内の部分の自由度が 2 以上の効果がない",
    "No effect has a within-subject part of 2 or more *df*."};
/// A multivariate test's results sentence: %1 the effect.
inline constexpr Word kMultivariateSubject{"%1 (Pillai)", "%1 (Pillai)"};
inline constexpr Word kPillaiSymbol{"*V*", "*V*"};

// The mixed model of a design.
inline constexpr Word kDesignMixedNote{
    "値 = セルの平均 (固定効果、被験者内と被験者間の要因のすべての組み合わせ) + 被験者の効果 + "
    "被験者と被験者内要因の水準の組み合わせごとの効果 (被験者内要因のすべての組み合わせを除く) + "
    "残差 を観測された値だけに REML で当てはめた",
    "Value = cell mean (fixed effects, every combination of the within- and between-subject "
    "factors) + subject effect + an effect per subject and combination of within-subject levels "
    "(but the combination of all within-subject factors) + residual, fitted by REML to the "
    "observed values only."};
inline constexpr Word kVarianceComponentsTitle{"分散成分 (混合モデル)",
                                               "Variance Components (Mixed Model)"};
inline constexpr Word kVarianceComponent{"成分", "Component"};
inline constexpr Word kVariance{"分散", "Variance"};
inline constexpr Word kDesignMixedTestsTitle{"効果の検定 (混合モデル)",
                                             "Tests of the Effects (Mixed Model)"};
inline constexpr Word kDesignMixedTestsNote{
    "各効果の Type III の仮説の検定。*F* は Wald の *F* で Satterthwaite の自由度と組み、"
    "Kenward–Roger の *F* は調整した共分散による尺度付きの *F*。完全でつり合ったデータでは"
    "どちらも分散分析の *F* と等しい",
    "Each effect's Type III hypothesis test. *F* is Wald's *F*, which goes with Satterthwaite's "
    "degrees of freedom; the Kenward–Roger *F* is scaled, from the adjusted covariance. On "
    "complete balanced data both equal the analysis of variance's *F*."};
/// A test's results sentence's subject: %1 the effect.
inline constexpr Word kMixedEffect{"%1 (混合モデル)", "%1 (mixed model)"};
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr Word kDesignMixedMeansNote{
    "各条件の平均は群の平均を等しい重みで。*SE* と *df* は Kenward–Roger。%1% 信頼区間 = 平均 ± "
    "*t*(%2, *df*) × *SE*",
    "Each condition's mean weights the groups' means equally. *SE* and *df* are "
    "Kenward–Roger's. %1% CI = *M* ± *t*(%2, *df*) × *SE*."};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllFollowUpWords[] = {
    &kGreenhouseGeisserShort,
    &kHuynhFeldtShort,
    &kDfCorrected,
    &kErrorDfCorrected,
    &kPCorrected,
    &kEffectsCorrectedNote,
    &kEffectMeansAllTitle,
    &kEffectMeansTitle,
    &kEffectMeansNote,
    &kPostHocAllTitle,
    &kPostHocMainTitle,
    &kPostHocTitle,
    &kPairsOf,
    &kPAdjusted,
    &kPairSubject,
    &kPairAtSubject,
    &kFactorAtLevel,
    &kLevelSeparator,
    &kSimpleEffectsTitle,
    &kSimpleEffectFactor,
    &kSimpleEffectAt,
    &kSimpleEffectsNote,
    &kNoSimpleEffects,
    &kSimpleEffectSubject,
    &kMultivariateEffectsTitle,
    &kPillaiShort,
    &kWilksShort,
    &kHotellingLawleyShort,
    &kRoyShort,
    &kMultivariateEffectsNote,
    &kNoMultivariateEffects,
    &kMultivariateSubject,
    &kPillaiSymbol,
    &kDesignMixedNote,
    &kVarianceComponentsTitle,
    &kVarianceComponent,
    &kVariance,
    &kDesignMixedTestsTitle,
    &kDesignMixedTestsNote,
    &kMixedEffect,
    &kDesignMixedMeansNote,
};

} // namespace rmanova::words
