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

// The means plot.
inline constexpr const char *kPlotXAxis = "条件";
inline constexpr const char *kPlotYAxis = "平均";
inline constexpr const char *kPlotCi = "点: 各条件の平均。誤差棒: 各平均の 95% 信頼区間。";
inline constexpr const char *kPlotWithinCi =
    "点: 各条件の平均。誤差棒: 被験者内の 95% 信頼区間 (Cousineau の正規化と Morey の補正)。";
inline constexpr const char *kPlotSubjectPoints = "灰色の点: 各被験者の値。";
inline constexpr const char *kPlotSubjectLines = "灰色の線: 各被験者。";
inline constexpr const char *kPlotNoInterval = "誤差棒のない条件は区間が定義されない。";

} // namespace rmanova::words
