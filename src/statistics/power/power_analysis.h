// Power and sample size of the one-way repeated-measures F test under the three conventions
// for the effect size.
//
// Each convention has its own inputs, so that one cannot be taken for another:
//
//   convention   effect size            noncentrality λ                  also
//   population   f or η² of the means   f² · N · m · ε / (1 − ρ)         ρ among the measures
//   partial      η²p (as reported)      f²p · N · (m − 1) · ε            (ρ is held in η²p)
//   spss         η²p (as reported)      f²p · (N − 1) · (m − 1) · ε
//
// with f² = η² / (1 − η²) and f²p = η²p / (1 − η²p), m conditions, N subjects, and in every
// convention df1 = (m − 1) ε, df2 = (N − 1)(m − 1) ε and power = P(F'(df1, df2, λ) > F_{1−α}).
// "An effect of .05" with 3 conditions, ρ = .5, α = .05 and power .80 needs N = 33
// (population, η² = .05), 94 (partial) or 95 (spss).
//
// The three questions:
//   power(N)              the power with N subjects;
//   sampleSize(power)     the smallest integer N >= 2 whose power reaches the target (power
//                         grows with N: doubling to a bracket, then bisection; no N up to
//                         kMaxSubjects is an error, never a hang);
//   detectableEffect(N, power)  the effect size whose power with N subjects is the target:
//                         λ solved by TOMS 748 to a relative width of 2^-52, then turned back
//                         into the convention's measure.
// Every input out of range throws InvalidPlan (noncentral_power.h) with a message in both
// languages.
#pragma once

#include "statistics/power/noncentral_power.h"

#include <optional>
#include <vector>

namespace rmanova::power {

enum class Convention { Population, Partial, Spss };

/// How the effect size is given: f or η² of the condition means (population), or partial η²
/// as an analysis of variance reports it (partial, spss).
enum class Measure { F, EtaSquared, PartialEtaSquared };

struct EffectSize {
    Measure measure = Measure::EtaSquared;
    long double value = 0;
};

/// Everything but the effect size and the number of subjects.
struct Assumptions {
    Convention convention = Convention::Population;
    int conditions = 2;             ///< m >= 2
    std::optional<long double> rho; ///< population only: −1/(m − 1) < ρ < 1; absent otherwise
    long double epsilon = 1;        ///< 1/(m − 1) <= ε <= 1
    long double alpha = 0.05;       ///< 0 < α < 1
};

/// The question the result answers.
enum class Question { Power, SampleSize, DetectableEffect };

/// The answer with every input restated and every number the outputs show.
struct PowerResult {
    Question question = Question::Power;
    Assumptions assumptions;
    EffectSize effect;                      ///< as given, or as solved for
    long double f = 0;                      ///< f (population) or f_p (partial, spss)
    std::optional<long double> targetPower; ///< for SampleSize and DetectableEffect
    int n = 0;
    long double power = 0; ///< the power with n subjects (reached, for SampleSize)
    long double lambda = 0;
    long double df1 = 0;
    long double df2 = 0;
    std::vector<PowerPoint> curve; ///< powerCurve (noncentral_power.h)
};

PowerResult powerFor(const Assumptions &assumptions, const EffectSize &effect, int n);
PowerResult sampleSizeFor(const Assumptions &assumptions, const EffectSize &effect,
                          long double targetPower);
/// The result's effect is in `measure` (which must suit the convention).
PowerResult detectableEffectFor(const Assumptions &assumptions, Measure measure, int n,
                                long double targetPower);

/// η² from f and back: η² = f² / (1 + f²) (the same for partial η² and f_p).
long double etaSquaredFromF(long double f);
long double fFromEtaSquared(long double eta2);

} // namespace rmanova::power
