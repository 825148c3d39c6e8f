// The complete analysis: reading the worksheet (optionally leaving out incomplete subjects),
// the one pass over the numbers (condition_moments.h), then every table from its moments.
// Nothing here divides by zero unchecked: what cannot be computed becomes a Value without a
// number and with the reason.
#include "analysis/data_matrix.h"
#include "statistics/checked_value.h"
#include "statistics/condition_moments.h"
#include "statistics/descriptives.h"
#include "statistics/distributions.h"
#include "statistics/pairwise.h"
#include "statistics/reasons.h"
#include "statistics/sphericity.h"
#include "statistics/statistics.h"
#include "worksheet/worksheet.h"

namespace rmanova {
namespace {

// MS = SS / df, not defined when df = 0.
Value meanSquare(long double ss, std::int32_t df) {
    if (df == 0) {
        return Value::undefined(reasons::kNoDegreesOfFreedom);
    }
    return finiteValue(ss / static_cast<long double>(df));
}

// The ratio of two sums of squares, not defined when the denominator is 0.
Value share(long double part, long double whole) {
    if (!(whole > 0)) {
        return Value::undefined(reasons::kNoVariation);
    }
    return finiteValue(part / whole);
}

AnovaTable anovaTable(const ConditionMoments &m) {
    const std::int32_t dfSubjects = m.n - 1;
    const std::int32_t dfConditions = m.k - 1;
    const std::int32_t dfResidual = dfSubjects * dfConditions;
    AnovaTable a;
    a.subjects = {m.ssSubjects, dfSubjects, meanSquare(m.ssSubjects, dfSubjects)};
    a.conditions = {m.ssConditions, dfConditions, meanSquare(m.ssConditions, dfConditions)};
    a.residual = {m.ssResidual, dfResidual, meanSquare(m.ssResidual, dfResidual)};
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

std::optional<Correction> correction(const std::optional<long double> &epsilon,
                                     const AnovaTable &a) {
    if (!epsilon) {
        return std::nullopt;
    }
    Correction c;
    c.epsilon = *epsilon;
    c.df1 = *epsilon * static_cast<long double>(a.conditions.df);
    c.df2 = *epsilon * static_cast<long double>(a.residual.df);
    c.p = a.F.defined() ? probabilityValue(distributions::fUpperTail(*a.F.value, c.df1, c.df2),
                                           reasons::kNoDegreesOfFreedom)
                        : Value::undefined(reasons::kUndefinedF);
    return c;
}

} // namespace

Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels,
                  const CancelCheck &cancelled) {
    if (x.n < 1 || x.k < 1) {
        throw AnalysisUnavailable(x.n < 1 ? "被験者がいないため分析できません"
                                          : "条件がないため分析できません");
    }
    const ConditionMoments m = conditionMoments(x, {}, cancelled);

    Summary s;
    s.subjects = x.n;
    s.conditions = x.k;
    s.anova = anovaTable(m);

    throwIfCancelled(cancelled);
    SphericityAnalysis sphericity = analyseSphericity(m);
    s.sphericity = sphericity.mauchly;
    s.sphericityReason = s.sphericity ? std::string() : sphericity.mauchlyReason;
    s.greenhouseGeisser = correction(sphericity.greenhouseGeisser, s.anova);
    s.huynhFeldt = correction(sphericity.huynhFeldt, s.anova);
    s.correctionReason = s.greenhouseGeisser ? std::string() : sphericity.epsilonReason;

    if (s.anova.residual.df == 0) {
        // One subject or one condition: there is no residual to measure the effect against
        // (the ratios would come out as 1 or 0 whatever the data).
        s.partialEtaSquared = s.generalizedEtaSquared =
            Value::undefined(reasons::kNoDegreesOfFreedom);
    } else {
        s.partialEtaSquared = share(m.ssConditions, m.ssConditions + m.ssResidual);
        s.generalizedEtaSquared =
            share(m.ssConditions, m.ssConditions + m.ssSubjects + m.ssResidual);
    }

    s.descriptives = describeConditions(m, labels);
    throwIfCancelled(cancelled);
    PairwiseAnalysis pairwise = comparePairs(m);
    s.pairwise = std::move(pairwise.pairs);
    s.pairwiseReason = std::move(pairwise.reason);
    return s;
}

SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options) {
    SummaryReading reading;
    MatrixReading matrix = readDataMatrix(
        sheet, {options.decimalSeparator,
                options.excludeIncomplete ? BlankCells::LeaveOutSubject : BlankCells::Fail,
                options.cancelled});
    if (matrix.failure) {
        reading.failure = std::move(matrix.failure);
        return reading;
    }

    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(matrix.matrix.k));
    for (std::int32_t j = 1; j <= matrix.matrix.k; ++j) {
        labels.emplace_back(sheet.Cells(j, 1));
    }
    Summary s = summarise(matrix.matrix, labels, options.cancelled);
    s.excludedSubjects = matrix.leftOut;
    reading.summary = std::move(s);
    reading.data = std::move(matrix.matrix);
    return reading;
}

} // namespace rmanova
