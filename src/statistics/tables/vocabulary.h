// Every word the program shows around the numbers of the analysis, decided once: the table
// titles, column headers, row labels, notes and the means plot's words. The window, the
// command line and every saved format take them from here (reasons.h holds the reasons a
// value is not defined).
//
// Headers and notes are written in a small markup for the statistics' symbols: "*F*" is in
// italics and "_{p}" is a subscript, so "η²_{p}" is partial eta squared and "*d*_{z}" is d_z
// (RichText::markup, rich_text.h). Only these fixed texts go through the markup; a label
// from the worksheet never does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// `pattern` with "%1", "%2", ... replaced by `arguments` (the vocabulary's placeholders).
std::string fillIn(std::string_view pattern, const std::vector<std::string> &arguments);

} // namespace rmanova

namespace rmanova::words {

// Terms chosen once for the whole program: 変動因 (not 要因), 残差 (not 誤差), 多重比較 (not
// 対比較), χ² (not カイ二乗).
inline constexpr const char *kDocumentTitle = "反復測定分散分析";
inline constexpr const char *kDesign = "被験者 %1 人、条件数 %2";
inline constexpr const char *kExcluded = "空欄のため除外した被験者 %1 人";

inline constexpr const char *kUndefined = "未定義";
/// A table or a number that is not defined, with why (%1): in place of the table, in a tooltip.
inline constexpr const char *kUndefinedWithReason = "未定義: %1";
inline constexpr const char *kUndefinedBecause = "未定義の理由: ";
inline constexpr const char *kNote = "注";
inline constexpr const char *kSentences = "結果の記述";
inline constexpr const char *kListSeparator = "、";

// The analysis of variance.
inline constexpr const char *kAnovaTitle = "分散分析表";
inline constexpr const char *kSource = "変動因";
inline constexpr const char *kSumOfSquares = "平方和";
inline constexpr const char *kDf = "*df*";
inline constexpr const char *kMeanSquare = "平均平方";
inline constexpr const char *kF = "*F*";
inline constexpr const char *kP = "*p*";
inline constexpr const char *kSubjects = "被験者";
inline constexpr const char *kConditions = "条件";
inline constexpr const char *kResidual = "残差";

// Mauchly's test.
inline constexpr const char *kSphericityTitle = "球面性の検定 (Mauchly)";
inline constexpr const char *kMauchlyW = "Mauchly の *W*";
inline constexpr const char *kChiSquared = "χ²";

// The corrections.
inline constexpr const char *kCorrectionsTitle = "自由度の補正";
inline constexpr const char *kCorrection = "補正";
inline constexpr const char *kEpsilon = "ε";
inline constexpr const char *kDf1 = "*df*_{1}";
inline constexpr const char *kDf2 = "*df*_{2}";
inline constexpr const char *kGreenhouseGeisser = "Greenhouse–Geisser";
inline constexpr const char *kHuynhFeldt = "Huynh–Feldt";
inline constexpr const char *kHuynhFeldtCapped = "Huynh–Feldt の ε は 1 を上限とする";

// Effect sizes.
inline constexpr const char *kEffectSizesTitle = "効果量";
inline constexpr const char *kEffectSize = "効果量";
inline constexpr const char *kValue = "値";
inline constexpr const char *kPartialEtaSquared = "偏 η²";
inline constexpr const char *kGeneralizedEtaSquared = "一般化 η²";
inline constexpr const char *kPartialEtaSquaredSymbol = "η²_{p}";
inline constexpr const char *kOmegaSquared = "ω²";
inline constexpr const char *kEffectSizesNote =
    "偏 η² の信頼区間は非心 *F* 分布から (Steiger, 2004)。ω² は 0 を下限とする";

// Descriptives.
inline constexpr const char *kDescriptivesTitle = "記述統計";
inline constexpr const char *kCondition = "条件";
inline constexpr const char *kLabel = "ラベル";
inline constexpr const char *kN = "*n*";
inline constexpr const char *kMean = "平均";
inline constexpr const char *kSd = "*SD*";
inline constexpr const char *kSe = "*SE*";
/// The level of an interval as a percentage ("95", "90", "97.5"): formatPercent.
inline constexpr const char *kCi = "%1% 信頼区間";
inline constexpr const char *kCiLower = "下限";
inline constexpr const char *kCiUpper = "上限";
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr const char *kDescriptivesCi = "%1% 信頼区間 = 平均 ± *t*(%2, *n* − 1) × *SE*";

// Pairwise comparisons.
inline constexpr const char *kPairwiseTitle = "多重比較 (対応のある t 検定)";
inline constexpr const char *kPair = "条件の対";
/// Between the two conditions of a pair: a word, since a dash between numeric labels reads as
/// a subtraction ("0 - 2").
inline constexpr const char *kPairSeparator = " vs ";
inline constexpr const char *kMeanDifference = "平均差";
inline constexpr const char *kT = "*t*";
inline constexpr const char *kPHolm = "*p* (Holm)";
inline constexpr const char *kPBonferroni = "*p* (Bonferroni)";
inline constexpr const char *kDz = "*d*_{z}";
inline constexpr const char *kDzCi = "*d*_{z} の %1% 信頼区間";
inline constexpr const char *kPairsAdjusted = "Holm と Bonferroni の *p* は %1 対の比較で調整";
inline constexpr const char *kNoPairs = "条件が 1 つで比較する対がない";
inline constexpr const char *kHolm = "Holm";
inline constexpr const char *kDzCiNote = "*d*_{z} の信頼区間は非心 *t* 分布から";
/// In a results sentence after an effect size: %1 the percentage, then the interval.
inline constexpr const char *kSentenceCi = "%1% CI";

// Friedman's test.
inline constexpr const char *kFriedmanTitle = "Friedman の検定 (順位)";
inline constexpr const char *kKendallsW = "Kendall の *W*";
inline constexpr const char *kImanDavenportF = "*F* (Iman–Davenport)";
inline constexpr const char *kImanDavenportP = "*p* (Iman–Davenport)";
inline constexpr const char *kFriedman = "Friedman";
inline constexpr const char *kImanDavenport = "Iman–Davenport";
inline constexpr const char *kFriedmanNote =
    "各被験者の中で順位をつけ、同順位は平均順位 (χ² は同順位を補正)。Kendall の *W* = χ² / "
    "(*n* (*k* − 1))";

// Conover's pairwise test after Friedman's.
inline constexpr const char *kConoverTitle = "多重比較 (Conover の順位による t 検定)";
inline constexpr const char *kConover = "Conover";
inline constexpr const char *kRankPairsAdjusted = "Holm の *p* は %1 対の比較で調整";

// Wilcoxon's signed-rank test per pair.
inline constexpr const char *kWilcoxonTitle = "多重比較 (Wilcoxon の符号付き順位検定)";
inline constexpr const char *kWilcoxonV = "*V*";
inline constexpr const char *kPMethod = "*p* の求め方";
inline constexpr const char *kExact = "正確な分布";
inline constexpr const char *kNormalApproximation = "正規近似";
inline constexpr const char *kRankBiserial = "*r*_{rb}";
inline constexpr const char *kWilcoxonNote =
    "*V* は正の差の順位和。差が 0 の被験者は除く。*p* は差に 0 も同順位もなく被験者が 50 "
    "人未満のとき"
    "正確な分布から、ほかは正規近似 (連続性と同順位の補正)。*r*_{rb} は対応のある順位双列相関";

// The multivariate test.
inline constexpr const char *kMultivariateTitle = "多変量検定 (Hotelling の T²)";
inline constexpr const char *kHotellingT2 = "*T*²";
inline constexpr const char *kPillai = "Pillai のトレース";
inline constexpr const char *kWilks = "Wilks の Λ";
inline constexpr const char *kWilksSymbol = "Λ";
inline constexpr const char *kMultivariate = "多変量検定";
inline constexpr const char *kMultivariateNote =
    "隣り合う条件の差 *k* − 1 個についての検定で、球面性を仮定しない。Pillai のトレースと Wilks の "
    "Λ "
    "も同じ *F* を与える";

// The polynomial contrasts.
inline constexpr const char *kContrastsTitle = "多項式対比 (傾向)";
inline constexpr const char *kDegree = "次数";
inline constexpr const char *kEstimate = "推定値";
inline constexpr const char *kDegreeName = "%1 次";
inline constexpr const char *kNoContrasts = "条件が 1 つで対比がない";
inline constexpr const char *kContrastsNote =
    "条件を等間隔とする直交多項式対比。推定値は正規化した対比の係数による平均の重み付き和。各対比は"
    "それ自身の誤差項で検定";

// The linear mixed model.
inline constexpr const char *kMixedDesign =
    "混合モデル: 被験者 %1 人の値 %2 個 (空欄のある被験者を含む)";
inline constexpr const char *kMixedWithoutData = "値が 1 つもない被験者 %1 人";
inline constexpr const char *kCompleteSubjectsOnly =
    "混合モデル以外の表は空欄のない被験者 %1 人で計算";
inline constexpr const char *kMixedFitTitle = "線形混合モデル (REML)";
inline constexpr const char *kMethod = "推定法";
inline constexpr const char *kObservedCells = "観測値";
inline constexpr const char *kSubjectsUsed = "値のある被験者";
inline constexpr const char *kSubjectsWithoutData = "値のない被験者";
inline constexpr const char *kSubjectVariance = "被験者の分散";
inline constexpr const char *kResidualVariance = "残差の分散";
inline constexpr const char *kIcc = "ICC";
inline constexpr const char *kLogLikelihood = "対数尤度";
inline constexpr const char *kSingular = "特異";
inline constexpr const char *kYes = "はい";
inline constexpr const char *kNo = "いいえ";
inline constexpr const char *kMixedModelNote =
    "値 = 条件の平均 + 被験者の効果 + 残差 (被験者内は複合対称) を観測された値だけに REML で"
    "当てはめた。ICC = 被験者の分散 / (被験者の分散 + 残差の分散)";
inline constexpr const char *kSingularFit =
    "特異な当てはめ: 被験者の分散の推定値が 0 で、被験者の効果は残差と区別できない。"
    "結果はこの当てはめのもの (被験者と残差の誤差をまとめた検定)";
inline constexpr const char *kMixedTestTitle = "条件の検定 (混合モデル)";
inline constexpr const char *kMixedF = "*F*";
inline constexpr const char *kDf2Satterthwaite = "*df*_{2} (Satterthwaite)";
inline constexpr const char *kPSatterthwaite = "*p* (Satterthwaite)";
inline constexpr const char *kFKenwardRoger = "*F* (Kenward–Roger)";
inline constexpr const char *kDf2KenwardRoger = "*df*_{2} (Kenward–Roger)";
inline constexpr const char *kPKenwardRoger = "*p* (Kenward–Roger)";
inline constexpr const char *kMixedTestNote =
    "*F* は Wald の *F* で Satterthwaite の自由度と組み、Kenward–Roger の *F* は調整した"
    "共分散による尺度付きの *F*。完全なデータでは両者は等しい";
inline constexpr const char *kSatterthwaite = "Satterthwaite";
inline constexpr const char *kKenwardRoger = "Kenward–Roger";
inline constexpr const char *kMixedConditions = "条件 (混合モデル)";
inline constexpr const char *kMarginalMeansTitle = "推定周辺平均 (混合モデル)";
/// %1 the level as a percentage, %2 the t quantile's probability (".975").
inline constexpr const char *kMarginalMeansNote =
    "*SE* と *df* は Kenward–Roger。%1% 信頼区間 = 平均 ± *t*(%2, *df*) × *SE*";
inline constexpr const char *kMixedPairwiseTitle = "多重比較 (混合モデル)";
inline constexpr const char *kMixedPairsAdjusted =
    "*SE* と *df* は Kenward–Roger。Holm の *p* は %1 対の比較で調整";

// The choice for blank cells in the analysis window (SummaryOptions::blanks; --missing on the
// command line).
inline constexpr const char *kEmptyCellsChoice = "空欄:";
inline constexpr const char *kEmptyCellsFail = "空欄はエラー";
inline constexpr const char *kEmptyCellsLeaveOut = "空欄のある被験者を除く";
inline constexpr const char *kEmptyCellsMixed = "混合モデルで全被験者を使う";

// The means plot.
inline constexpr const char *kPlotXAxis = "条件";
inline constexpr const char *kPlotYAxis = "平均";
inline constexpr const char *kPlotCi = "点: 各条件の平均。誤差棒: 各平均の %1% 信頼区間。";
inline constexpr const char *kPlotWithinCi =
    "点: 各条件の平均。誤差棒: 被験者内の %1% 信頼区間 (Cousineau の正規化と Morey の補正)。";
inline constexpr const char *kPlotMixedCi =
    "点: 混合モデルの推定周辺平均 (全被験者の値から)。誤差棒: %1% 信頼区間 (Kenward–Roger)。";
inline constexpr const char *kPlotSubjectPoints = "灰色の点: 各被験者の値。";
inline constexpr const char *kPlotSubjectLines = "灰色の線: 各被験者。";
inline constexpr const char *kPlotNoInterval = "誤差棒のない条件は区間が定義されない。";

// The residuals' normal Q-Q plot.
inline constexpr const char *kQqXAxis = "標準正規分布の分位点";
inline constexpr const char *kQqYAxis = "残差";
inline constexpr const char *kQqCaption =
    "加法モデル (被験者 + 条件) の残差の正規 Q–Q 図。直線は第 1 四分位点と第 3 四分位点を通る。";
inline constexpr const char *kQqSampled = "残差 %1 個のうち %2 個から。";
inline constexpr const char *kQqThinned = "点は %1 個に間引いて表示。";

} // namespace rmanova::words
