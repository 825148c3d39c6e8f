// The words of a factorial design's tables (design_tables.cpp), in the vocabulary's form
// (vocabulary.h: its markup, its placeholders, its terms chosen once). A factor of the design
// is a 要因, a source of variation in the ANOVA table a 変動因, an error term a 残差.
#pragma once

namespace rmanova::words {

// The design.
inline constexpr const char *kWithinFactorsTitle = "被験者内要因";
inline constexpr const char *kBetweenFactorsTitle = "被験者間要因";
inline constexpr const char *kGroupsTitle = "群 (被験者間要因の水準の組み合わせ)";
inline constexpr const char *kFactor = "要因";
inline constexpr const char *kLevelCount = "水準数";
inline constexpr const char *kLevels = "水準";
inline constexpr const char *kLevelsWithSizes = "水準 (被験者数)";
/// A level and its subjects: "統制 (5)".
inline constexpr const char *kLevelWithSize = "%1 (%2)";
inline constexpr const char *kFactorKind = "種類";
inline constexpr const char *kManipulated = "操作";
inline constexpr const char *kMeasured = "測定";
inline constexpr const char *kNoBetweenFactors = "被験者間要因なし (全被験者が 1 つの群)";
inline constexpr const char *kMeasuredNote =
    "操作: 実験者が被験者に割り当てた要因。測定: 割り当てずに測定した要因 (性別など。一般化 "
    "η² ではその変動を個人差として扱う)";
inline constexpr const char *kConditionsLevelsNote =
    "条件は水準の組み合わせで、最後の要因が最も速く変わる順";

// The analysis of variance of the effects.
/// Between the factors of an interaction: "角度 × 騒音".
inline constexpr const char *kEffectTimes = " × ";
inline constexpr const char *kErrorSumOfSquares = "残差の平方和";
inline constexpr const char *kErrorDf = "残差の *df*";
inline constexpr const char *kErrorMeanSquare = "残差の平均平方";
inline constexpr const char *kDf1GreenhouseGeisser = "*df*_{1} (GG)";
inline constexpr const char *kDf2GreenhouseGeisser = "*df*_{2} (GG)";
inline constexpr const char *kPGreenhouseGeisser = "*p* (GG)";
inline constexpr const char *kGeneralizedEtaSquaredSymbol = "η²_{G}";
/// %1 the level as a percentage.
inline constexpr const char *kPartialEtaSquaredCi = "η²_{p} の %1% 信頼区間";
inline constexpr const char *kEffectsNote =
    "平方和は Type III。各効果はそれ自身の残差 (効果の被験者内の部分 × 群内の被験者) で検定。GG "
    "は Greenhouse–Geisser の補正 (被験者内の自由度が 2 以上の効果)。η²_{G} は一般化 η² "
    "(Olejnik & Algina, 2003)、η²_{p} は偏 η² で、その信頼区間は非心 *F* 分布から";
/// %1 the measured factors' names.
inline constexpr const char *kMeasuredFactorsNote =
    "η²_{G} は測定した要因 (%1) の変動を個人差に含む";

// Sphericity and the corrections of each effect.
inline constexpr const char *kNoSphericityEffects =
    "被験者内の自由度が 2 以上の効果がない (自由度 1 の効果では球面性は常に成り立つ)";
inline constexpr const char *kHuynhFeldtLecoutre =
    "Huynh–Feldt の ε は Lecoutre (1991) の式 (群が 1 つなら通常の式) により、1 を上限とする";

// The cells.
inline constexpr const char *kCellsTitle = "セルの記述統計";

} // namespace rmanova::words
