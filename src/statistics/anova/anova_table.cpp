/*
 * Turns sums of squares and the counts n and k into mean squares, F and p, and can then repeat the
 * F test on scaled degrees of freedom. A value that cannot be had travels as undefined with its
 * reason, so each step tests its inputs before reading them. correctedTest works on a finished
 * table and reuses its F.
 */
#include "statistics/anova/anova_table.h"

#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

namespace rmanova {
namespace {

// MS = SS / df, not defined when df = 0.
Value meanSquare(long double ss, std::int32_t df) {
    if (df == 0) {
        return Value::undefined(reasons::kNoDegreesOfFreedom);
    }
    return finiteValue(ss / static_cast<long double>(df));
}

} // namespace

AnovaTable anovaTable(const ConditionMoments &m) {
    const std::int32_t dfSubjects = m.n - 1;
    const std::int32_t dfConditions = m.k - 1;
    const std::int32_t dfResidual = dfSubjects * dfConditions;
    AnovaTable a;
    a.subjects = {m.ssSubjects, dfSubjects, meanSquare(m.ssSubjects, dfSubjects)};
    a.conditions = {m.ssConditions, dfConditions, meanSquare(m.ssConditions, dfConditions)};
    a.residual = {m.ssResidual, dfResidual, meanSquare(m.ssResidual, dfResidual)};
    // The undefined cases come first because the later branches dereference the residual's value.
    // A zero or negative residual is then turned away before the division.
    if (!a.conditions.ms.defined()) {
        a.F = Value::undefined(a.conditions.ms.reason);
    } else if (!a.residual.ms.defined()) {
        a.F = Value::undefined(a.residual.ms.reason);
    } else if (*a.residual.ms.value == 0) {
        a.F = Value::undefined(reasons::kZeroResidual);
    } else if (*a.residual.ms.value < 0) {
        a.F = Value::undefined(reasons::kNegativeResidual);
    } else {
        a.F = finiteValue(*a.conditions.ms.value / *a.residual.ms.value);
    }
    a.p = a.F.defined()
              ? probabilityValue(distributions::fUpperTail(*a.F.value, dfConditions, dfResidual),
                                 reasons::kNoDegreesOfFreedom)
              : Value::undefined(reasons::kUndefinedF);
    return a;
}

std::optional<Correction> correctedTest(const std::optional<long double> &epsilon,
                                        const AnovaTable &a) {
    if (!epsilon) {
        return std::nullopt;
    }
    Correction c;
    c.epsilon = *epsilon;
    // Both df shrink by the same factor, so F stays as it is and only its tail is read anew:
    // epsilon 0.5 on 3 and 12 df gives 1.5 and 6.
    c.df1 = *epsilon * static_cast<long double>(a.conditions.df);
    c.df2 = *epsilon * static_cast<long double>(a.residual.df);
    c.p = a.F.defined() ? probabilityValue(distributions::fUpperTail(*a.F.value, c.df1, c.df2),
                                           reasons::kNoDegreesOfFreedom)
                        : Value::undefined(reasons::kUndefinedF);
    return c;
}

} // namespace rmanova
