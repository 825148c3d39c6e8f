// Every word the program shows around the numbers of the analysis, decided once: the table
// titles, column headers, row labels, notes and the means plot's words. The window, the
// command line and every saved format take them from here (reasons.h holds the reasons a
// value is not defined).
//
// Headers and notes are written in a small markup for the statistics' symbols: "*F*" is in
// italics and "_{p}" is a subscript, so "η²_{p}" is partial eta squared and "*d*_{z}" is d_z
// (RichText::markup, summary_model.h). Only these fixed texts go through the markup; a label
// from the worksheet never does.
#pragma once

namespace rmanova::words {

// Terms chosen once for the whole program: 変動因 (not 要因), 残差 (not 誤差), 多重比較 (not
// 対比較), χ² (not カイ二乗).
inline constexpr const char *kDocumentTitle = "反復測定分散分析";
inline constexpr const char *kDesign = "被験者 %1 人、条件 %2 つ";
inline constexpr const char *kExcluded = "空欄のため除外した被験者 %1 人";

inline constexpr const char *kUndefined = "未定義";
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

// Descriptives.
inline constexpr const char *kDescriptivesTitle = "記述統計";
inline constexpr const char *kCondition = "条件";
inline constexpr const char *kLabel = "ラベル";
inline constexpr const char *kN = "*n*";
inline constexpr const char *kMean = "平均";
inline constexpr const char *kSd = "*SD*";
inline constexpr const char *kSe = "*SE*";
inline constexpr const char *kCi95 = "95% 信頼区間";
inline constexpr const char *kCiLower = "下限";
inline constexpr const char *kCiUpper = "上限";
inline constexpr const char *kDescriptivesCi = "95% 信頼区間 = 平均 ± *t*(.975, *n* − 1) × *SE*";

// Pairwise comparisons.
inline constexpr const char *kPairwiseTitle = "多重比較 (対応のある t 検定)";
inline constexpr const char *kPair = "条件の対";
inline constexpr const char *kPairSeparator = " - ";
inline constexpr const char *kMeanDifference = "平均差";
inline constexpr const char *kT = "*t*";
inline constexpr const char *kPHolm = "*p* (Holm)";
inline constexpr const char *kPBonferroni = "*p* (Bonferroni)";
inline constexpr const char *kDz = "*d*_{z}";
inline constexpr const char *kPairsAdjusted = "Holm と Bonferroni の *p* は %1 対の比較で調整";
inline constexpr const char *kNoPairs = "条件が 1 つで比較する対がない";
inline constexpr const char *kHolm = "Holm";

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
inline constexpr const char *kMarginalMeansNote =
    "*SE* と *df* は Kenward–Roger。95% 信頼区間 = 平均 ± *t*(.975, *df*) × *SE*";
inline constexpr const char *kMixedPairwiseTitle = "多重比較 (混合モデル)";
inline constexpr const char *kMixedPairsAdjusted =
    "*SE* と *df* は Kenward–Roger。Holm の *p* は %1 対の比較で調整";

// The choice for blank cells (the analysis window; the command line's --missing).
inline constexpr const char *kEmptyCellsChoice = "空欄:";
inline constexpr const char *kEmptyCellsFail = "空欄はエラー";
inline constexpr const char *kEmptyCellsLeaveOut = "空欄のある被験者を除く";
inline constexpr const char *kEmptyCellsMixed = "混合モデルで全被験者を使う";

// The means plot.
inline constexpr const char *kPlotXAxis = "条件";
inline constexpr const char *kPlotYAxis = "平均";
inline constexpr const char *kPlotCi = "点: 各条件の平均。誤差棒: 各平均の 95% 信頼区間。";
inline constexpr const char *kPlotWithinCi =
    "点: 各条件の平均。誤差棒: 被験者内の 95% 信頼区間 (Cousineau の正規化と Morey の補正)。";
inline constexpr const char *kPlotMixedCi =
    "点: 混合モデルの推定周辺平均 (全被験者の値から)。誤差棒: 95% 信頼区間 (Kenward–Roger)。";
inline constexpr const char *kPlotSubjectPoints = "灰色の点: 各被験者の値。";
inline constexpr const char *kPlotSubjectLines = "灰色の線: 各被験者。";
inline constexpr const char *kPlotNoInterval = "誤差棒のない条件は区間が定義されない。";

} // namespace rmanova::words
