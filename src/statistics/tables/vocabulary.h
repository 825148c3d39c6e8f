// Every word the program shows around the numbers of the analysis, decided once and in both
// languages: the table titles, column headers, row labels, notes and the means plot's words.
// The window, the command line and every saved format take them from here, in the language
// the tables are made for (summaryModel); reasons.h holds the reasons a value is not defined.
//
// Headers and notes are written in a small markup for the statistics' symbols: "*F*" is in
// italics and "_{p}" is a subscript, so "η²_{p}" is partial eta squared and "*d*_{z}" is d_z
// (RichText::markup, rich_text.h). Only these fixed texts go through the markup; a label
// from the worksheet never does. Placeholders and the plural of an English count are those of
// language/bilingual.h ("%1 {1|subject|subjects}").
//
// English follows APA style: the statistics' symbols (*SS*, *df*, *MS*, *F*, *p*, *M*, *SD*),
// table titles in title case, notes as sentences.
#pragma once

#include "language/bilingual.h"

namespace rmanova::words {

// Terms chosen once for the whole program: 変動因 (not 要因), 残差 (not 誤差), 多重比較 (not
// 対比較), χ² (not カイ二乗); in English Source, Residual, Pairwise Comparisons.
inline constexpr Word kDocumentTitle{"反復測定分散分析", "Repeated-Measures Analysis of Variance"};
inline constexpr Word kDesign{"被験者 %1 人、条件数 %2",
                              "%1 {1|subject|subjects}, %2 {2|condition|conditions}"};
inline constexpr Word kExcluded{"空欄のため除外した被験者 %1 人",
                                "%1 {1|subject|subjects} left out for empty cells"};

inline constexpr Word kUndefined{"未定義", "undefined"};
/// A table or a number that is not defined, with why (%1): in place of the table, in a tooltip.
inline constexpr Word kUndefinedWithReason{"未定義: %1", "Undefined: %1"};
inline constexpr Word kUndefinedBecause{"未定義の理由: ", "Undefined: "};
/// The word before a table's notes, which the outputs follow with a full stop ("Note.").
inline constexpr Word kNote{"注", "Note"};
inline constexpr Word kSentences{"結果の記述", "Results in text"};
inline constexpr Word kListSeparator{"、", "; "};

// The analysis of variance.
inline constexpr Word kAnovaTitle{"分散分析表", "Analysis of Variance"};
inline constexpr Word kSource{"変動因", "Source"};
inline constexpr Word kSumOfSquares{"平方和", "*SS*"};
inline constexpr Word kDf{"*df*", "*df*"};
inline constexpr Word kMeanSquare{"平均平方", "*MS*"};
inline constexpr Word kF{"*F*", "*F*"};
inline constexpr Word kP{"*p*", "*p*"};
inline constexpr Word kSubjects{"被験者", "Subjects"};
inline constexpr Word kConditions{"条件", "Conditions"};
inline constexpr Word kResidual{"残差", "Residual"};

// Mauchly's test.
inline constexpr Word kSphericityTitle{"球面性の検定 (Mauchly)", "Mauchly's Test of Sphericity"};
inline constexpr Word kMauchlyW{"Mauchly の *W*", "Mauchly's *W*"};
inline constexpr Word kChiSquared{"χ²", "χ²"};

// The corrections.
inline constexpr Word kCorrectionsTitle{"自由度の補正", "Corrections for Sphericity"};
inline constexpr Word kCorrection{"補正", "Correction"};
inline constexpr Word kEpsilon{"ε", "ε"};
inline constexpr Word kDf1{"*df*_{1}", "*df*_{1}"};
inline constexpr Word kDf2{"*df*_{2}", "*df*_{2}"};
inline constexpr Word kGreenhouseGeisser{"Greenhouse–Geisser", "Greenhouse–Geisser"};
inline constexpr Word kHuynhFeldt{"Huynh–Feldt", "Huynh–Feldt"};
inline constexpr Word kHuynhFeldtCapped{"Huynh–Feldt の ε は 1 を上限とする",
                                        "The Huynh–Feldt ε is capped at 1."};

// Effect sizes.
inline constexpr Word kEffectSizesTitle{"効果量", "Effect Sizes"};
inline constexpr Word kEffectSize{"効果量", "Effect size"};
inline constexpr Word kValue{"値", "Value"};
inline constexpr Word kPartialEtaSquared{"偏 η²", "Partial η²"};
inline constexpr Word kGeneralizedEtaSquared{"一般化 η²", "Generalized η²"};
inline constexpr Word kPartialEtaSquaredSymbol{"η²_{p}", "η²_{p}"};
inline constexpr Word kOmegaSquared{"ω²", "ω²"};
inline constexpr Word kEffectSizesNote{
    "偏 η² の信頼区間は非心 *F* 分布から (Steiger, 2004)。ω² は 0 を下限とする",
    "The confidence interval of partial η² is from the noncentral *F* distribution (Steiger, "
    "2004). ω² is floored at 0."};

// Descriptives.
inline constexpr Word kDescriptivesTitle{"記述統計", "Descriptive Statistics"};
inline constexpr Word kCondition{"条件", "Condition"};
inline constexpr Word kLabel{"ラベル", "Label"};
inline constexpr Word kN{"*n*", "*n*"};
inline constexpr Word kMean{"平均", "*M*"};
inline constexpr Word kSd{"*SD*", "*SD*"};
inline constexpr Word kSe{"*SE*", "*SE*"};
/// The level of an interval as a percentage ("95", "90", "97.5"): formatPercent.
inline constexpr Word kCi{"%1% 信頼区間", "%1% CI"};
/// The two ends of an interval, after its header where an output gives each its own column.
inline constexpr Word kCiLower{"下限", "lower"};
inline constexpr Word kCiUpper{"上限", "upper"};
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr Word kDescriptivesCi{"%1% 信頼区間 = 平均 ± *t*(%2, *n* − 1) × *SE*",
                                      "%1% CI = *M* ± *t*(%2, *n* − 1) × *SE*."};

// Pairwise comparisons.
inline constexpr Word kPairwiseTitle{"多重比較 (対応のある t 検定)",
                                     "Pairwise Comparisons (Paired t Tests)"};
inline constexpr Word kPair{"条件の対", "Pair"};
/// Between the two conditions of a pair: a word, since a dash between numeric labels reads as
/// a subtraction ("0 - 2").
inline constexpr Word kPairSeparator{" vs ", " vs "};
inline constexpr Word kMeanDifference{"平均差", "Mean difference"};
inline constexpr Word kT{"*t*", "*t*"};
inline constexpr Word kPHolm{"*p* (Holm)", "Holm-adjusted *p*"};
inline constexpr Word kPBonferroni{"*p* (Bonferroni)", "Bonferroni-adjusted *p*"};
inline constexpr Word kDz{"*d*_{z}", "*d*_{z}"};
inline constexpr Word kDzCi{"*d*_{z} の %1% 信頼区間", "%1% CI of *d*_{z}"};
inline constexpr Word kPairsAdjusted{
    "Holm と Bonferroni の *p* は %1 対の比較で調整",
    "*p* values are Holm- and Bonferroni-adjusted for %1 {1|comparison|comparisons}."};
inline constexpr Word kNoPairs{"条件が 1 つで比較する対がない",
                               "With one condition there is no pair to compare."};
inline constexpr Word kHolm{"Holm", "Holm"};
inline constexpr Word kDzCiNote{"*d*_{z} の信頼区間は非心 *t* 分布から",
                                "Confidence intervals of *d*_{z} are from the noncentral *t* "
                                "distribution."};
/// In a results sentence after an effect size: %1 the percentage, then the interval.
inline constexpr Word kSentenceCi{"%1% CI", "%1% CI"};

// Friedman's test.
inline constexpr Word kFriedmanTitle{"Friedman の検定 (順位)", "Friedman's Test (Ranks)"};
inline constexpr Word kKendallsW{"Kendall の *W*", "Kendall's *W*"};
inline constexpr Word kImanDavenportF{"*F* (Iman–Davenport)", "*F* (Iman–Davenport)"};
inline constexpr Word kImanDavenportP{"*p* (Iman–Davenport)", "*p* (Iman–Davenport)"};
inline constexpr Word kFriedman{"Friedman", "Friedman"};
inline constexpr Word kImanDavenport{"Iman–Davenport", "Iman–Davenport"};
inline constexpr Word kFriedmanNote{
    "各被験者の中で順位をつけ、同順位は平均順位 (χ² は同順位を補正)。Kendall の *W* = χ² / "
    "(*n* (*k* − 1))",
    "Ranks are taken within each subject, tied values given their mean rank (χ² corrected for "
    "ties). Kendall's *W* = χ² / (*n* (*k* − 1))."};

// Conover's pairwise test after Friedman's.
inline constexpr Word kConoverTitle{"多重比較 (Conover の順位による t 検定)",
                                    "Pairwise Comparisons (Conover's t Tests on Ranks)"};
inline constexpr Word kConover{"Conover", "Conover"};
inline constexpr Word kRankPairsAdjusted{
    "Holm の *p* は %1 対の比較で調整",
    "*p* values are Holm-adjusted for %1 {1|comparison|comparisons}."};

// Wilcoxon's signed-rank test per pair.
inline constexpr Word kWilcoxonTitle{"多重比較 (Wilcoxon の符号付き順位検定)",
                                     "Pairwise Comparisons (Wilcoxon Signed-Rank Tests)"};
inline constexpr Word kWilcoxonV{"*V*", "*V*"};
inline constexpr Word kPMethod{"*p* の求め方", "*p* from"};
inline constexpr Word kExact{"正確な分布", "exact distribution"};
inline constexpr Word kNormalApproximation{"正規近似", "normal approximation"};
inline constexpr Word kRankBiserial{"*r*_{rb}", "*r*_{rb}"};
inline constexpr Word kWilcoxonNote{
    "*V* は正の差の順位和。差が 0 の被験者は除く。*p* は差に 0 も同順位もなく被験者が 50 "
    "人未満のとき"
    "正確な分布から、ほかは正規近似 (連続性と同順位の補正)。*r*_{rb} は対応のある順位双列相関",
    "*V* is the sum of the ranks of the positive differences; subjects with a difference of 0 "
    "are left out. *p* is from the exact distribution when no difference is 0 or tied and there "
    "are fewer than 50 subjects, otherwise from the normal approximation (with the continuity "
    "and tie corrections). *r*_{rb} is the matched-pairs rank-biserial correlation."};

// The multivariate test.
inline constexpr Word kMultivariateTitle{"多変量検定 (Hotelling の T²)",
                                         "Multivariate Test (Hotelling's T²)"};
inline constexpr Word kHotellingT2{"*T*²", "*T*²"};
inline constexpr Word kPillai{"Pillai のトレース", "Pillai's trace"};
inline constexpr Word kWilks{"Wilks の Λ", "Wilks' Λ"};
inline constexpr Word kWilksSymbol{"Λ", "Λ"};
inline constexpr Word kMultivariate{"多変量検定", "Multivariate test"};
inline constexpr Word kMultivariateNote{
    "隣り合う条件の差 *k* − 1 個についての検定で、球面性を仮定しない。Pillai のトレースと Wilks の "
    "Λ "
    "も同じ *F* を与える",
    "A test of the *k* − 1 differences of adjacent conditions, which does not assume sphericity. "
    "Pillai's trace and Wilks' Λ give the same *F*."};

// The polynomial contrasts.
inline constexpr Word kContrastsTitle{"多項式対比 (傾向)", "Polynomial Contrasts (Trends)"};
inline constexpr Word kDegree{"次数", "Degree"};
inline constexpr Word kEstimate{"推定値", "Estimate"};
inline constexpr Word kDegreeName{"%1 次", "Degree %1"};
inline constexpr Word kNoContrasts{"条件が 1 つで対比がない",
                                   "With one condition there is no contrast."};
inline constexpr Word kContrastsNote{
    "条件を等間隔とする直交多項式対比。推定値は正規化した対比の係数による平均の重み付き和。各対比は"
    "それ自身の誤差項で検定",
    "Orthogonal polynomial contrasts for equally spaced conditions. The estimate is the sum of "
    "the means weighted by the normalized contrast coefficients. Each contrast is tested against "
    "its own error term."};

// The linear mixed model.
inline constexpr Word kMixedDesign{
    "混合モデル: 被験者 %1 人の値 %2 個 (空欄のある被験者を含む)",
    "Mixed model: %2 {2|value|values} of %1 {1|subject|subjects} (subjects with empty cells "
    "included)"};
inline constexpr Word kMixedWithoutData{"値が 1 つもない被験者 %1 人",
                                        "%1 {1|subject|subjects} without any value"};
inline constexpr Word kCompleteSubjectsOnly{
    "混合モデル以外の表は空欄のない被験者 %1 人で計算",
    "The tables other than the mixed model's are computed from %1 {1|subject|subjects} without "
    "empty cells"};
inline constexpr Word kMixedFitTitle{"線形混合モデル (REML)", "Linear Mixed Model (REML)"};
inline constexpr Word kMethod{"推定法", "Method"};
inline constexpr Word kObservedCells{"観測値", "Observations"};
inline constexpr Word kSubjectsUsed{"値のある被験者", "Subjects with values"};
inline constexpr Word kSubjectsWithoutData{"値のない被験者", "Subjects without values"};
inline constexpr Word kSubjectVariance{"被験者の分散", "Subject variance"};
inline constexpr Word kResidualVariance{"残差の分散", "Residual variance"};
inline constexpr Word kIcc{"ICC", "ICC"};
inline constexpr Word kLogLikelihood{"対数尤度", "Log-likelihood"};
inline constexpr Word kSingular{"特異", "Singular"};
inline constexpr Word kYes{"はい", "yes"};
inline constexpr Word kNo{"いいえ", "no"};
inline constexpr Word kMixedModelNote{
    "値 = 条件の平均 + 被験者の効果 + 残差 (被験者内は複合対称) を観測された値だけに REML で"
    "当てはめた。ICC = 被験者の分散 / (被験者の分散 + 残差の分散)",
    "Value = condition mean + subject effect + residual (compound symmetry within a subject), "
    "fitted by REML to the observed values only. ICC = subject variance / (subject variance + "
    "residual variance)."};
inline constexpr Word kSingularFit{
    "特異な当てはめ: 被験者の分散の推定値が 0 で、被験者の効果は残差と区別できない。"
    "結果はこの当てはめのもの (被験者と残差の誤差をまとめた検定)",
    "Singular fit: the subject variance is estimated as 0, so the subject effect cannot be told "
    "from the residual. The results are those of this fit (tests that pool the subject and "
    "residual error)."};
inline constexpr Word kMixedTestTitle{"条件の検定 (混合モデル)",
                                      "Test of the Conditions (Mixed Model)"};
inline constexpr Word kMixedF{"*F*", "*F*"};
inline constexpr Word kDf2Satterthwaite{"*df*_{2} (Satterthwaite)", "*df*_{2} (Satterthwaite)"};
inline constexpr Word kPSatterthwaite{"*p* (Satterthwaite)", "*p* (Satterthwaite)"};
inline constexpr Word kFKenwardRoger{"*F* (Kenward–Roger)", "*F* (Kenward–Roger)"};
inline constexpr Word kDf2KenwardRoger{"*df*_{2} (Kenward–Roger)", "*df*_{2} (Kenward–Roger)"};
inline constexpr Word kPKenwardRoger{"*p* (Kenward–Roger)", "*p* (Kenward–Roger)"};
inline constexpr Word kMixedTestNote{
    "*F* は Wald の *F* で Satterthwaite の自由度と組み、Kenward–Roger の *F* は調整した"
    "共分散による尺度付きの *F*。完全なデータでは両者は等しい",
    "*F* is Wald's *F*, which goes with Satterthwaite's degrees of freedom; the Kenward–Roger "
    "*F* is scaled, from the adjusted covariance. On complete data the two are equal."};
inline constexpr Word kSatterthwaite{"Satterthwaite", "Satterthwaite"};
inline constexpr Word kKenwardRoger{"Kenward–Roger", "Kenward–Roger"};
inline constexpr Word kMixedConditions{"条件 (混合モデル)", "Conditions (mixed model)"};
inline constexpr Word kMarginalMeansTitle{"推定周辺平均 (混合モデル)",
                                          "Estimated Marginal Means (Mixed Model)"};
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr Word kMarginalMeansNote{
    "*SE* と *df* は Kenward–Roger。%1% 信頼区間 = 平均 ± *t*(%2, *df*) × *SE*",
    "*SE* and *df* are Kenward–Roger's. %1% CI = *M* ± *t*(%2, *df*) × *SE*."};
inline constexpr Word kMixedPairwiseTitle{"多重比較 (混合モデル)",
                                          "Pairwise Comparisons (Mixed Model)"};
inline constexpr Word kMixedPairsAdjusted{
    "*SE* と *df* は Kenward–Roger。Holm の *p* は %1 対の比較で調整",
    "*SE* and *df* are Kenward–Roger's. *p* values are Holm-adjusted for %1 "
    "{1|comparison|comparisons}."};

// The choice for blank cells in the analysis window (SummaryOptions::blanks; --missing on the
// command line).
inline constexpr Word kEmptyCellsChoice{"空欄:", "Empty cells:"};
inline constexpr Word kEmptyCellsFail{"空欄はエラー", "are an error"};
inline constexpr Word kEmptyCellsLeaveOut{"空欄のある被験者を除く",
                                          "leave out subjects with empty cells"};
inline constexpr Word kEmptyCellsMixed{"混合モデルで全被験者を使う",
                                       "use every subject in a mixed model"};

// The means plot. Its caption is these sentences one after another: in English each that
// follows another begins with its space, as Japanese needs none.
inline constexpr Word kPlotXAxis{"条件", "Condition"};
inline constexpr Word kPlotYAxis{"平均", "Mean"};
inline constexpr Word kPlotCi{"点: 各条件の平均。誤差棒: 各平均の %1% 信頼区間。",
                              "Points: each condition's mean. Error bars: each mean's %1% CI."};
inline constexpr Word kPlotWithinCi{
    "点: 各条件の平均。誤差棒: 被験者内の %1% 信頼区間 (Cousineau の正規化と Morey の補正)。",
    "Points: each condition's mean. Error bars: within-subject %1% CIs (Cousineau's "
    "normalization with Morey's correction)."};
inline constexpr Word kPlotMixedCi{
    "点: 混合モデルの推定周辺平均 (全被験者の値から)。誤差棒: %1% 信頼区間 (Kenward–Roger)。",
    "Points: the mixed model's estimated marginal means (from every subject's values). Error "
    "bars: %1% CIs (Kenward–Roger)."};
inline constexpr Word kPlotSubjectPoints{"灰色の点: 各被験者の値。",
                                         " Grey points: each subject's values."};
inline constexpr Word kPlotSubjectLines{"灰色の線: 各被験者。", " Grey lines: each subject."};
inline constexpr Word kPlotNoInterval{"誤差棒のない条件は区間が定義されない。",
                                      " A condition without an error bar has no defined interval."};

// The residuals' normal Q-Q plot, its caption made as the means plot's.
inline constexpr Word kQqXAxis{"標準正規分布の分位点", "Standard normal quantiles"};
inline constexpr Word kQqYAxis{"残差", "Residuals"};
inline constexpr Word kQqCaption{
    "加法モデル (被験者 + 条件) の残差の正規 Q–Q 図。直線は第 1 四分位点と第 3 四分位点を通る。",
    "Normal Q–Q plot of the residuals of the additive model (subject + condition). The line "
    "passes through the first and third quartiles."};
inline constexpr Word kQqSampled{"残差 %1 個のうち %2 個から。",
                                 " From %2 of the %1 {1|residual|residuals}."};
inline constexpr Word kQqThinned{"点は %1 個に間引いて表示。",
                                 " Thinned to %1 {1|point|points} for display."};

// The outputs' own words (summary_render.h).
inline constexpr Word kLatexPreamble{
    "プリアンブルに \\usepackage{booktabs} が必要。日本語は LuaLaTeX (luatexja) などで組版する。",
    "Needs \\usepackage{booktabs} in the preamble. Japanese text needs an engine that typesets "
    "it, such as LuaLaTeX with luatexja."};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kDocumentTitle,
    &kDesign,
    &kExcluded,
    &kUndefined,
    &kUndefinedWithReason,
    &kUndefinedBecause,
    &kNote,
    &kSentences,
    &kListSeparator,
    &kAnovaTitle,
    &kSource,
    &kSumOfSquares,
    &kDf,
    &kMeanSquare,
    &kF,
    &kP,
    &kSubjects,
    &kConditions,
    &kResidual,
    &kSphericityTitle,
    &kMauchlyW,
    &kChiSquared,
    &kCorrectionsTitle,
    &kCorrection,
    &kEpsilon,
    &kDf1,
    &kDf2,
    &kGreenhouseGeisser,
    &kHuynhFeldt,
    &kHuynhFeldtCapped,
    &kEffectSizesTitle,
    &kEffectSize,
    &kValue,
    &kPartialEtaSquared,
    &kGeneralizedEtaSquared,
    &kPartialEtaSquaredSymbol,
    &kOmegaSquared,
    &kEffectSizesNote,
    &kDescriptivesTitle,
    &kCondition,
    &kLabel,
    &kN,
    &kMean,
    &kSd,
    &kSe,
    &kCi,
    &kCiLower,
    &kCiUpper,
    &kDescriptivesCi,
    &kPairwiseTitle,
    &kPair,
    &kPairSeparator,
    &kMeanDifference,
    &kT,
    &kPHolm,
    &kPBonferroni,
    &kDz,
    &kDzCi,
    &kPairsAdjusted,
    &kNoPairs,
    &kHolm,
    &kDzCiNote,
    &kSentenceCi,
    &kFriedmanTitle,
    &kKendallsW,
    &kImanDavenportF,
    &kImanDavenportP,
    &kFriedman,
    &kImanDavenport,
    &kFriedmanNote,
    &kConoverTitle,
    &kConover,
    &kRankPairsAdjusted,
    &kWilcoxonTitle,
    &kWilcoxonV,
    &kPMethod,
    &kExact,
    &kNormalApproximation,
    &kRankBiserial,
    &kWilcoxonNote,
    &kMultivariateTitle,
    &kHotellingT2,
    &kPillai,
    &kWilks,
    &kWilksSymbol,
    &kMultivariate,
    &kMultivariateNote,
    &kContrastsTitle,
    &kDegree,
    &kEstimate,
    &kDegreeName,
    &kNoContrasts,
    &kContrastsNote,
    &kMixedDesign,
    &kMixedWithoutData,
    &kCompleteSubjectsOnly,
    &kMixedFitTitle,
    &kMethod,
    &kObservedCells,
    &kSubjectsUsed,
    &kSubjectsWithoutData,
    &kSubjectVariance,
    &kResidualVariance,
    &kIcc,
    &kLogLikelihood,
    &kSingular,
    &kYes,
    &kNo,
    &kMixedModelNote,
    &kSingularFit,
    &kMixedTestTitle,
    &kMixedF,
    &kDf2Satterthwaite,
    &kPSatterthwaite,
    &kFKenwardRoger,
    &kDf2KenwardRoger,
    &kPKenwardRoger,
    &kMixedTestNote,
    &kSatterthwaite,
    &kKenwardRoger,
    &kMixedConditions,
    &kMarginalMeansTitle,
    &kMarginalMeansNote,
    &kMixedPairwiseTitle,
    &kMixedPairsAdjusted,
    &kEmptyCellsChoice,
    &kEmptyCellsFail,
    &kEmptyCellsLeaveOut,
    &kEmptyCellsMixed,
    &kPlotXAxis,
    &kPlotYAxis,
    &kPlotCi,
    &kPlotWithinCi,
    &kPlotMixedCi,
    &kPlotSubjectPoints,
    &kPlotSubjectLines,
    &kPlotNoInterval,
    &kQqXAxis,
    &kQqYAxis,
    &kQqCaption,
    &kQqSampled,
    &kQqThinned,
    &kLatexPreamble,
};

} // namespace rmanova::words
