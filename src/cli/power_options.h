// The options of `rmanova power`, parsed once into the question the power analysis answers
// (statistics/power/power_analysis.h, within_effect_power.h):
//
//   --conditions M            the one-way design's conditions (m >= 2)
//   --convention C            population (default) | partial | spss
//   --f F | --eta2 E          population: the condition means' effect in the population
//   --eta2p E                 partial, spss: partial η² as an analysis of variance reports it
//   --rho R                   population (and a within effect): the correlation among the
//                             repeated measures; refused with partial and spss, which hold it
//   --epsilon E               default 1
//   --alpha A                 default 0.05
//   --power P                 the power wanted: the smallest N and the power it reaches
//   --n N                     the subjects: the power; with --power, the smallest effect size
//                             detectable (no effect size is then given)
//   --within "A=3;B=2"        a factorial within design in place of --conditions, with
//   --effect A:B              the effect (its factors joined by ":"), --means m1,m2,... (the
//   --means, --sd S           expected cell means, the last factor fastest) and the common SD;
//                             the population convention only, --power or --n
//   --format text|json, --json, --language ja|en  as for summary
//
// Every wrong or contradictory value is a UsageError, with its message in both languages.
#pragma once

#include "language/bilingual.h"
#include "statistics/power/within_effect_power.h"
#include "statistics/render/summary_render.h"
#include "statistics/tables/power_report.h"

#include <optional>
#include <string>

class QCommandLineParser;

namespace rmanova {

struct PowerRequest {
    OutputFormat format = OutputFormat::Text;
    Language language = Language::Japanese;
    std::optional<int> n;
    std::optional<long double> power;

    // The one-way design.
    power::Assumptions assumptions;
    /// As given; absent when it is what is solved for (both --n and --power).
    std::optional<power::EffectSize> effect;
    /// The measure the solved effect is given in.
    power::Measure solvedMeasure = power::Measure::EtaSquared;

    // A within effect of a factorial design, in place of the one-way design.
    std::optional<power::WithinEffectAssumptions> within;
    WithinEffectShown withinShown;
};

void addPowerOptions(QCommandLineParser &parser);

/// The first power option given ("--conditions"), for refusing it to another command.
std::optional<std::string> givenPowerOption(const QCommandLineParser &parser);

/// The first option given that power does not take ("--layout", "--decimal-separator"), for
/// refusing it; nullopt when there is none.
std::optional<std::string> optionNotForPower(const QCommandLineParser &parser);

/// Throws UsageError.
PowerRequest powerRequestFor(const QCommandLineParser &parser, Language language);

/// The lines of --help for the options above.
extern const Word kPowerOptionsHelp;

} // namespace rmanova
