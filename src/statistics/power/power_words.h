// Every word the power analysis shows, in Japanese and in English: the conventions' names and
// what each assumes, the labels of its table, the sentence for a preregistration and the
// messages for inputs out of range.
//
// Placeholders are %1, %2, ... in the order each entry's comment gives; numbers are filled in
// as the summary's display rules write them (".80", "0.2294", "33").
#pragma once

#include "language/bilingual.h"

namespace rmanova::power::words {

// The conventions, by the identifier the command line takes (--convention), which is never
// translated.
inline constexpr const char *kPopulationId = "population";
// The identifiers are plain strings, not Words, so they stay out of kAllWords, whose entries are
// checked for both languages.
inline constexpr const char *kPartialId = "partial";
inline constexpr const char *kSpssId = "spss";

// The names set apart conventions that give different answers for the same number, so each says
// which effect size is meant, not only what it is called.
inline constexpr Word kPopulationName{"母集団の効果量 (反復測定の標準の式)",
                                      "population effect size (the standard repeated-measures "
                                      "formula)"};
inline constexpr Word kPartialName{"偏 η² (分散分析が報告する値)",
                                   "partial η² (as an analysis of variance reports it)"};
// This name shares its first part with kPartialName. Only the part in parentheses tells the two
// apart, so it must not be shortened away.
inline constexpr Word kSpssName{"偏 η² (非心度に N − 1 を使う式)",
                                "partial η² (N − 1 in the noncentrality)"};

// The factor is m and not m − 1 because f² is the variance of the m condition means taken with
// divisor m, over σ². The text has to agree with the slope in modelFor.
inline constexpr Word kPopulationFormula{"λ = f² · N · m · ε / (1 − ρ)",
                                         "λ = f² · N · m · ε / (1 − ρ)"};
// No ρ appears, since η²p already holds it. With f²p = .05263, m = 3, ε = 1 and N = 94, λ is
// .05263 · 94 · 2 = 9.89.
inline constexpr Word kPartialFormula{"λ = f²_{p} · N · (m − 1) · ε",
                                      "λ = f²_{p} · N · (m − 1) · ε"};
// N − 1 matches the offset of 1 in modelFor. N = 95 gives the same λ of 9.89 as N = 94 in the
// partial formula, which is why this convention asks for one subject more in that example.
inline constexpr Word kSpssFormula{"λ = f²_{p} · (N − 1) · (m − 1) · ε",
                                   "λ = f²_{p} · (N − 1) · (m − 1) · ε"};
inline constexpr Word kWithinEffectFormula{"λ = N (Cμ)ᵀ (CΣCᵀ)⁻¹ (Cμ)",
                                           "λ = N (Cμ)ᵀ (CΣCᵀ)⁻¹ (Cμ)"};

// What each convention takes its effect size to be.
inline constexpr Word kPopulationMeaning{
    "f = σ_{平均} / σ は母集団における条件平均の標準偏差と測定値の標準偏差の比 (η² = f² / (1 + "
    "f²))。反復測定間の相関 ρ を別に仮定する",
    "f = σ_{means} / σ, the standard deviation of the condition means in the population over "
    "that of a measurement (η² = f² / (1 + f²)); the correlation ρ among the repeated measures "
    "is assumed separately"};
// The last clause gives the reason ρ is refused with this convention, and kRhoNotAnInput says the
// same to a user who supplies it. The two should stay in agreement.
inline constexpr Word kPartialMeaning{
    "偏 η² は分散分析が報告する値で、反復測定間の相関をすでに含む (f²_{p} = η²_{p} / (1 − "
    "η²_{p}))",
    "partial η² as an analysis of variance reports it, which already holds the correlation "
    "among the repeated measures (f²_{p} = η²_{p} / (1 − η²_{p}))"};
// The meaning differs from the partial one only through the noncentrality, so the text spells out
// the formula. It repeats kSpssFormula and has to change with it.
inline constexpr Word kSpssMeaning{
    "偏 η² を非心度 f²_{p} · (N − 1) · (m − 1) · ε で使う",
    "partial η² used with the noncentrality f²_{p} · (N − 1) · (m − 1) · ε"};

// The effect size measures.
inline constexpr Word kCohensF{"*f*", "*f*"};
// Symbols read the same in both languages, yet each Word still needs both texts, so the entry is
// written twice.
inline constexpr Word kEtaSquared{"η²", "η²"};
// The subscript is what separates this measure from kEtaSquared. The same value means different
// things in the two: checkMeasure accepts one only with population and the other only with partial
// or spss.
inline constexpr Word kPartialEtaSquared{"η²_{p}", "η²_{p}"};
inline constexpr Word kCellMeans{"セルの平均", "cell means"};

// The table of the answer and its curve.
inline constexpr Word kTitle{"検定力分析", "Power analysis"};
inline constexpr Word kConvention{"効果量の定義", "Convention"};
inline constexpr Word kConditions{"条件数 *m*", "Conditions *m*"};
inline constexpr Word kSubjects{"被験者数 *N*", "Subjects *N*"};
inline constexpr Word kPower{"検定力", "Power"};
// Applies to a sample size or a detectable effect. PowerResult::targetPower is empty when the
// question is the power itself.
inline constexpr Word kTargetPower{"目標の検定力", "Target power"};
// This is λ for the whole sample with ε applied, unlike lambdaPerSubject in WithinEffectResult,
// which is for one subject before ε.
inline constexpr Word kNoncentrality{"非心度 λ", "Noncentrality λ"};
// Both degrees of freedom carry ε and need not be whole numbers: 3 conditions with ε = .75 give 2
// · .75 = 1.5 here.
inline constexpr Word kDf1{"*df*_{1}", "*df*_{1}"};
inline constexpr Word kDf2{"*df*_{2}", "*df*_{2}"};
inline constexpr Word kAlpha{"有意水準 α", "Significance level α"};
// ε scales λ as well as both degrees of freedom, so a lower value reduces the power through more
// than one quantity.
inline constexpr Word kEpsilon{"ε", "ε"};
// Belongs to the population convention, and to factorial effects, whose results are restated in
// that convention. With partial or spss there is no ρ to show.
inline constexpr Word kRho{"反復測定間の相関 ρ", "Correlation among the repeated measures ρ"};
inline constexpr Word kEffectSize{"効果量", "Effect size"};
inline constexpr Word kSd{"*SD*", "*SD*"};
inline constexpr Word kEffect{"効果", "Effect"};
inline constexpr Word kCurveTitle{"被験者数と検定力", "Power against the number of subjects"};
// The wording marks N as the answer, where kSubjects names it as a plain quantity.
inline constexpr Word kSampleSizeAnswer{"必要な被験者数 *N*", "Subjects needed *N*"};
// N is a whole number, so the power at the N found is normally somewhat above the target. The
// separate label keeps the reached value from being read as the one asked for.
inline constexpr Word kAchievedPower{"その検定力", "Power achieved"};
// Power grows with the effect, so the effect whose power equals the target is also the smallest
// one that reaches it.
inline constexpr Word kDetectableEffect{"検出できる最小の効果量", "Smallest detectable effect"};
inline constexpr Word kWithinDesign{"被験者内計画", "Within-subject design"};
inline constexpr Word kPreregistration{"事前登録のための記述", "For a preregistration"};
inline constexpr Word kObservedPowerNote{
    "検定力は研究を計画するための量である。終わった研究の観測された効果から求めた検定力 "
    "(事後の検定力) はその研究の性質ではなく、p 値を言い換えたものにすぎない",
    "Power is a quantity for planning a study. The power computed from the observed effect of "
    "a finished study (post hoc power) is not a property of that study; it only restates its "
    "p value"};

// The sentence for a preregistration. %1 N, %2 m, %3 the power, %4 α, then per convention:
// population %5 f, %6 η², %7 ρ, %8 ε; partial and spss %5 η²p, %6 ε.
inline constexpr Word kPopulationSentence{
    "被験者 N = %1 人のとき、%2 条件の反復測定分散分析の検定力は %3 (α = %4) である。"
    "条件の母平均の効果 f = %5 (η² = %6)、反復測定間の相関 ρ = %7、ε = %8 を仮定する",
    "With N = %1 subjects, a repeated-measures analysis of variance of %2 conditions has a "
    "power of %3 (α = %4), assuming an effect of the condition means in the population of "
    "f = %5 (η² = %6), a correlation of ρ = %7 among the repeated measures and ε = %8"};
// The placeholders from %5 on differ from the population sentence: %5 is η²p here and f there, and
// no ρ is passed. An argument list built for one sentence would fill the other wrongly.
inline constexpr Word kPartialSentence{
    "被験者 N = %1 人のとき、%2 条件の反復測定分散分析の検定力は %3 (α = %4) である。"
    "分散分析が報告する偏 η² = %5 の効果と ε = %6 を仮定する",
    "With N = %1 subjects, a repeated-measures analysis of variance of %2 conditions has a "
    "power of %3 (α = %4), assuming an effect of partial η² = %5 as an analysis of variance "
    "reports it and ε = %6"};
// Takes the same six arguments in the same order as kPartialSentence. The difference lies in the
// fixed text, which names the noncentrality so that a reader can reproduce N.
inline constexpr Word kSpssSentence{
    "被験者 N = %1 人のとき、%2 条件の反復測定分散分析の検定力は %3 (α = %4) である。"
    "偏 η² = %5 の効果を非心度 λ = f²_{p} · (N − 1) · (m − 1) · ε で使い、ε = %6 を仮定する",
    "With N = %1 subjects, a repeated-measures analysis of variance of %2 conditions has a "
    "power of %3 (α = %4), assuming an effect of partial η² = %5 taken with the noncentrality "
    "λ = f²_{p} · (N − 1) · (m − 1) · ε and ε = %6"};
/// A within effect of a factorial design: %1 N, %2 the effect ("A × B"), %3 the design
/// ("2 × 3"), %4 the power, %5 α, %6 f of the effect, %7 SD, %8 ρ, %9 ε.
inline constexpr Word kWithinEffectSentence{
    "被験者 N = %1 人のとき、%3 の被験者内計画の効果 %2 の検定力は %4 (α = %5) である。"
    "セルの平均 (効果の f = %6)、標準偏差 %7、反復測定間の相関 ρ = %8、ε = %9 を仮定する",
    "With N = %1 subjects, the effect %2 of the %3 within-subject design has a power of %4 "
    "(α = %5), assuming the cell means given (f = %6 for the effect), a standard deviation of "
    "%7, a correlation of ρ = %8 among the repeated measures and ε = %9"};

// Inputs out of range. %1 is the value as given.
inline constexpr Word kBadAlpha{"有意水準 α = %1 は 0 と 1 の間にない",
                                "the significance level α = %1 is not between 0 and 1"};
// Reports a target power of 0, 1 or beyond, or NaN. Both the one-way and the factorial checks use
// it, before they compare the target with α.
inline constexpr Word kBadPower{"検定力 %1 は 0 と 1 の間にない",
                                "the power %1 is not between 0 and 1"};
/// %1 the power, %2 α.
inline constexpr Word kPowerNotAboveAlpha{
    "検定力 %1 が有意水準 α = %2 を超えない (効果がなくても検定力は α)",
    "the power %1 does not exceed the significance level α = %2 (the power with no effect is "
    "α)"};
// One condition would leave m − 1 = 0 degrees of freedom and no lower limit for ε. The factorial
// design reports its own levels through kBadLevels.
inline constexpr Word kBadConditions{"条件数 %1 は 2 未満",
                                     "the number of conditions %1 is below 2"};
// The limit 2 is part of the text, while the checks compare with kMinSubjects. A change to that
// constant has to be made in both languages here as well.
inline constexpr Word kBadSubjects{"被験者数 %1 は 2 未満", "the number of subjects %1 is below 2"};
/// %1 ρ, %2 the lower limit −1/(m − 1).
inline constexpr Word kBadRho{"相関 ρ = %1 は %2 と 1 の間にない",
                              "the correlation ρ = %1 is not between %2 and 1"};
// A missing ρ is an error and not taken as 0, because the λ of this convention depends on it: ρ =
// .5 doubles λ against ρ = 0.
inline constexpr Word kMissingRho{
    "母集団の効果量には反復測定間の相関 ρ が要る",
    "the population convention needs the correlation ρ among the repeated measures"};
// Supplying ρ is refused rather than ignored, so that nobody believes it changed the answer.
inline constexpr Word kRhoNotAnInput{
    "偏 η² は反復測定間の相関をすでに含むので ρ は指定できない",
    "partial η² already holds the correlation among the repeated measures: ρ is not an input"};
/// %1 ε, %2 the lower limit 1/(m − 1).
inline constexpr Word kBadEpsilon{"ε = %1 は %2 と 1 の間にない", "ε = %1 is not between %2 and 1"};
// Zero is allowed, as the power for no effect is well defined. Negative values, infinity and NaN
// are not.
inline constexpr Word kBadF{"効果量 f = %1 は 0 以上の有限の数でない",
                            "the effect size f = %1 is not a finite number of at least 0"};
// Serves both η² and partial η², which have the same range, so the text says "effect size" without
// a symbol.
inline constexpr Word kBadEtaSquared{"効果量 %1 は 0 以上 1 未満でない",
                                     "the effect size %1 is not at least 0 and below 1"};
// Raised only when a sample size is asked for. The power for a given N accepts an effect of 0.
inline constexpr Word kZeroEffect{"効果量が 0 ではどの被験者数でも検出できない",
                                  "an effect of 0 cannot be detected with any number of subjects"};
// Each of the two measure messages names the conventions that do take the rejected measure, using
// the untranslated identifiers. Renaming kPartialId or kSpssId means editing this text too.
inline constexpr Word kWrongMeasurePopulation{
    "母集団の効果量は f か η² で指定する (偏 η² は partial か spss で)",
    "the population convention takes f or η² (partial η² goes with partial or spss)"};
// One message covers partial and spss, hence "this convention" without a name.
inline constexpr Word kWrongMeasurePartial{
    "この定義の効果量は偏 η² で指定する (f と η² は population で)",
    "this convention takes partial η² (f and η² go with population)"};
/// %1 the largest number of subjects tried, %2 the power asked for.
inline constexpr Word kNoSampleSize{"被験者 %1 人までで検定力 %2 に届かない",
                                    "no number of subjects up to %1 reaches a power of %2"};
inline constexpr Word kNoPower{"検定力を求められない (非心 F 分布の計算が収束しない)",
                               "the power cannot be computed (the noncentral F does not "
                               "converge)"};
inline constexpr Word kNoDetectableEffect{"検出できる効果量を求められない",
                                          "the smallest detectable effect cannot be found"};

// The factorial design. %1 the number as given.
inline constexpr Word kBadLevels{"因子の水準数 %1 は 2 未満",
                                 "a factor's number of levels %1 is below 2"};
/// %1 the limit.
inline constexpr Word kTooManyCells{"セル数が上限 %1 を超える",
                                    "the design has more cells than the limit of %1"};
// Covers three cases in contrastMatrix: an index outside the design, a repeated index and an empty
// list. It has no placeholder, so the offending index is not shown.
inline constexpr Word kBadEffectFactors{
    "効果の因子は重複のない、計画にある因子の番号でなければならない",
    "an effect's factors must be distinct factors of the design"};
/// %1 the number of means given, %2 the number of cells.
inline constexpr Word kMeansCount{"平均が %1 個あるがセルは %2 個",
                                  "%1 means are given for %2 cells"};
// Infinity and NaN are the only values refused. Means may be negative or zero, since only their
// differences enter an effect.
inline constexpr Word kBadMean{"平均 %1 は有限の数でない", "the mean %1 is not a finite number"};
// Zero is refused along with negative, infinite and NaN values, because f divides by σ and the
// covariance of the contrasts would vanish.
inline constexpr Word kBadSd{"標準偏差 %1 は正の有限の数でない",
                             "the standard deviation %1 is not a positive finite number"};

/// Every entry above, for the check that each has both languages.
inline constexpr const Word *kAllWords[] = {
    &kPopulationName,
    &kPartialName,
    &kSpssName,
    &kPopulationFormula,
    &kPartialFormula,
    &kSpssFormula,
    &kWithinEffectFormula,
    &kPopulationMeaning,
    &kPartialMeaning,
    &kSpssMeaning,
    &kCohensF,
    &kEtaSquared,
    &kPartialEtaSquared,
    &kCellMeans,
    &kTitle,
    &kConvention,
    &kConditions,
    &kSubjects,
    &kPower,
    &kTargetPower,
    &kNoncentrality,
    &kDf1,
    &kDf2,
    &kAlpha,
    &kEpsilon,
    &kRho,
    &kEffectSize,
    &kSd,
    &kEffect,
    &kCurveTitle,
    &kSampleSizeAnswer,
    &kAchievedPower,
    &kDetectableEffect,
    &kWithinDesign,
    &kPreregistration,
    &kObservedPowerNote,
    &kPopulationSentence,
    &kPartialSentence,
    &kSpssSentence,
    &kWithinEffectSentence,
    &kBadAlpha,
    &kBadPower,
    &kPowerNotAboveAlpha,
    &kBadConditions,
    &kBadSubjects,
    &kBadRho,
    &kMissingRho,
    &kRhoNotAnInput,
    &kBadEpsilon,
    &kBadF,
    &kBadEtaSquared,
    &kZeroEffect,
    &kWrongMeasurePopulation,
    &kWrongMeasurePartial,
    &kNoSampleSize,
    &kNoPower,
    &kNoDetectableEffect,
    &kBadLevels,
    &kTooManyCells,
    &kBadEffectFactors,
    &kMeansCount,
    &kBadMean,
    &kBadSd,
};

} // namespace rmanova::power::words
