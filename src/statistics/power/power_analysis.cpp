/*
 * Answers the three planning questions for a one-way repeated-measures design by turning the
 * assumptions and an effect size into one PowerModel and reading everything else from it. Control
 * runs the same way in each entry point: check the inputs, reduce the effect to f, then let
 * resultFor compute λ, the dfs, the power and the curve. The sample size search and the solution
 * for λ come before that last step and only supply N or f. The checks must run first, because
 * modelFor dereferences ρ and divides by 1 − ρ without testing either.
 */
#include "statistics/power/power_analysis.h"

#include <cmath>

namespace rmanova::power {

namespace {

void checkAlpha(long double alpha) {
    // The range is tested in negated form so that NaN, which fails both comparisons, is rejected
    // too.
    if (!(alpha > 0 && alpha < 1))
        throw InvalidPlan(words::kBadAlpha, {messageNumber(alpha)});
}

void checkTargetPower(long double target, long double alpha) {
    if (!(target > 0 && target < 1))
        throw InvalidPlan(words::kBadPower, {messageNumber(target)});
    // With no effect the power is already α, so a target at or below α would not determine a
    // sample size or an effect. The caller checks α first.
    if (target <= alpha)
        throw InvalidPlan(words::kPowerNotAboveAlpha,
                          {messageNumber(target), messageNumber(alpha)});
}

void checkSubjects(int n) {
    if (n < kMinSubjects)
        throw InvalidPlan(words::kBadSubjects, {std::to_string(n)});
}

void checkAssumptions(const Assumptions &a) {
    if (a.conditions < 2)
        throw InvalidPlan(words::kBadConditions, {std::to_string(a.conditions)});
    checkAlpha(a.alpha);
    // The test for at least 2 conditions has to come before this division. With 4 conditions the
    // limit is 1/3: ε may equal it, while ρ must lie strictly above −1/3.
    const long double lowest = 1.0L / static_cast<long double>(a.conditions - 1);
    if (!(a.epsilon >= lowest && a.epsilon <= 1))
        throw InvalidPlan(words::kBadEpsilon, {messageNumber(a.epsilon), messageNumber(lowest)});
    // ρ must be present for the population convention and absent for the other two. Presence is
    // what counts, so even ρ = 0 is refused with a partial η².
    if (a.convention == Convention::Population) {
        if (!a.rho)
            throw InvalidPlan(words::kMissingRho, {});
        if (!(*a.rho > -lowest && *a.rho < 1))
            throw InvalidPlan(words::kBadRho, {messageNumber(*a.rho), messageNumber(-lowest)});
    } else if (a.rho) {
        throw InvalidPlan(words::kRhoNotAnInput, {});
    }
}

void checkMeasure(Convention convention, Measure measure) {
    if (convention == Convention::Population) {
        if (measure == Measure::PartialEtaSquared)
            throw InvalidPlan(words::kWrongMeasurePopulation, {});
    } else if (measure != Measure::PartialEtaSquared) {
        throw InvalidPlan(words::kWrongMeasurePartial, {});
    }
}

// f (or f_p) of a checked effect size.
long double fOf(const EffectSize &effect) {
    if (effect.measure == Measure::F) {
        if (!(effect.value >= 0 && std::isfinite(effect.value)))
            throw InvalidPlan(words::kBadF, {messageNumber(effect.value)});
        return effect.value;
    }
    // The upper limit is strict because f = √(η² / (1 − η²)) has a zero denominator at 1. An η² of
    // .05 gives f = √(.05 / .95) = .2294.
    if (!(effect.value >= 0 && effect.value < 1))
        throw InvalidPlan(words::kBadEtaSquared, {messageNumber(effect.value)});
    return fFromEtaSquared(effect.value);
}

// λ per subject (before ε) for f² = 1, and the offset of N.
PowerModel modelFor(const Assumptions &a, long double f) {
    const auto m = static_cast<long double>(a.conditions);
    PowerModel model;
    model.effectDf = m - 1;
    model.epsilon = a.epsilon;
    model.alpha = a.alpha;
    switch (a.convention) {
    case Convention::Population:
        // With f² = .05263, m = 3 and ρ = .5 the slope is .05263 · 3 / .5 = .3158 per subject, so
        // 33 subjects give λ = 10.42 when ε = 1.
        model.slope = f * f * m / (1 - *a.rho);
        break;
    case Convention::Partial:
        model.slope = f * f * (m - 1);
        break;
    case Convention::Spss:
        model.slope = f * f * (m - 1);
        // λ counts N − 1 subjects here. The other two conventions leave the offset at its default.
        model.offset = 1;
        break;
    }
    return model;
}

// The model is built again from the final f and the power computed from it, so a solved answer
// reports the power it actually has, not a copy of the target.
PowerResult resultFor(Question question, const Assumptions &a, const EffectSize &effect,
                      long double f, int n, std::optional<long double> target) {
    const PowerModel model = modelFor(a, f);
    PowerResult r;
    r.question = question;
    r.assumptions = a;
    r.effect = effect;
    r.f = f;
    r.targetPower = target;
    r.n = n;
    r.lambda = model.lambda(n);
    r.df1 = model.df1();
    r.df2 = model.df2(n);
    r.power = model.power(n);
    r.curve = powerCurve(model, n);
    return r;
}

} // namespace

long double etaSquaredFromF(long double f) { return f * f / (1 + f * f); }

long double fFromEtaSquared(long double eta2) { return std::sqrt(eta2 / (1 - eta2)); }

PowerResult powerFor(const Assumptions &assumptions, const EffectSize &effect, int n) {
    checkAssumptions(assumptions);
    checkMeasure(assumptions.convention, effect.measure);
    const long double f = fOf(effect);
    checkSubjects(n);
    return resultFor(Question::Power, assumptions, effect, f, n, std::nullopt);
}

PowerResult sampleSizeFor(const Assumptions &assumptions, const EffectSize &effect,
                          long double targetPower) {
    checkAssumptions(assumptions);
    checkMeasure(assumptions.convention, effect.measure);
    const long double f = fOf(effect);
    checkTargetPower(targetPower, assumptions.alpha);
    // At f = 0, λ is 0 for every N and the power stays at α, below the target, so the search could
    // not succeed.
    if (f == 0)
        throw InvalidPlan(words::kZeroEffect, {});
    const int n = smallestSampleSize(modelFor(assumptions, f), targetPower);
    return resultFor(Question::SampleSize, assumptions, effect, f, n, targetPower);
}

PowerResult detectableEffectFor(const Assumptions &assumptions, Measure measure, int n,
                                long double targetPower) {
    checkAssumptions(assumptions);
    checkMeasure(assumptions.convention, measure);
    checkSubjects(n);
    checkTargetPower(targetPower, assumptions.alpha);
    // λ for f = 1 gives the scale: λ is proportional to f².
    const PowerModel unit = modelFor(assumptions, 1);
    const long double lambda =
        lambdaForPower(unit.df1(), unit.df2(n), assumptions.alpha, targetPower);
    // For m = 3, ρ = .5, ε = 1 and N = 33 the unit model has λ = 6 · 33 = 198. A required λ of
    // 10.42 then gives f = √(10.42 / 198) = .2294, which is η² = .05.
    const long double f = std::sqrt(lambda / unit.lambda(n));
    const EffectSize effect{measure, measure == Measure::F ? f : etaSquaredFromF(f)};
    return resultFor(Question::DetectableEffect, assumptions, effect, f, n, targetPower);
}

} // namespace rmanova::power
