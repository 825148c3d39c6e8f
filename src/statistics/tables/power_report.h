// What a power analysis shows a reader, in Japanese or English: the answer, the convention
// named with every input restated, what the convention takes the effect size to be, and a
// sentence for a preregistration. The command line (`rmanova power`) and the window's
// 検定力分析 dialog show the same lines; JSON is render/power_json.h.
//
//   検定力分析
//   必要な被験者数 N   33
//   その検定力         .8100
//   効果量の定義       母集団の効果量 (反復測定の標準の式)
//   ...
//   事前登録のための記述:
//     被験者 N = 33 人のとき、3 条件の反復測定分散分析の検定力は .81 (α = .05) である。…
//
// Numbers follow the summary's display rules (number_format.h): a power and an effect size
// solved for with four significant digits (".8913", "0.2294"), the inputs as given (".05",
// ".5"), N as an integer, λ and df as statistics and degrees of freedom.
#pragma once

#include "language/bilingual.h"
#include "statistics/power/power_analysis.h"
#include "statistics/tables/rich_text.h"

#include <optional>
#include <string>
#include <vector>

namespace rmanova {

/// A within effect of a factorial design, as the outputs name it.
struct WithinEffectShown {
    std::string effect;             ///< its factors joined by " × ": "A × B"
    std::string design;             ///< the levels of every within factor: "3 × 2"
    long double sd = 1;             ///< σ
    std::vector<long double> means; ///< the expected cell means, last factor fastest
};

/// What was asked and answered.
struct PowerReport {
    power::PowerResult result;
    /// For a within effect of a factorial design (within_effect_power.h); the result is then
    /// the population convention over its cells.
    std::optional<WithinEffectShown> withinEffect;
};

/// A line of the answer and its inputs: a label and the value shown beside it.
struct PowerLine {
    RichText label;
    RichText value;
};

struct PowerLines {
    std::string title;             ///< 検定力分析
    std::vector<PowerLine> answer; ///< what was solved for, first
    std::vector<PowerLine> inputs; ///< the convention and everything it assumed
    RichText meaning;              ///< what the convention takes the effect size to be
    std::string sentenceHeading;   ///< 事前登録のための記述
    RichText sentence;             ///< "With N = 33 subjects, …, assuming …"
};

PowerLines powerLines(const PowerReport &report, Language language);

/// The name a program reads for the effect size's measure: "f", "eta2", "eta2p" (the command
/// line's option names).
const char *measureKey(power::Measure measure);

/// The convention's command-line name: "population", "partial", "spss".
const char *conventionKey(power::Convention convention);

} // namespace rmanova
