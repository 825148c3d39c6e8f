// The complete analysis: reading the worksheet (optionally leaving out incomplete subjects),
// the one pass over the numbers (condition_moments.h), then every table from its moments.
// Nothing here divides by zero unchecked: what cannot be computed becomes a Value without a
// number and with the reason.
//
// With the mixed model, blank cells are read as NaN; the model is fitted to that matrix, and
// the subjects without a NaN are copied into a matrix of their own for the rest (the one pass
// must never see a NaN). With no blank cell at all the same matrix serves both.
#include "analysis/data_matrix.h"
#include "statistics/checked_value.h"
#include "statistics/condition_moments.h"
#include "statistics/descriptives.h"
#include "statistics/distributions.h"
#include "statistics/mixed_model.h"
#include "statistics/pairwise.h"
#include "statistics/reasons.h"
#include "statistics/sphericity.h"
#include "statistics/statistics.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <cmath>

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

void requireSubjectsAndConditions(const DataMatrix &x) {
    if (x.n < 1 || x.k < 1) {
        throw AnalysisUnavailable(x.n < 1 ? "被験者がいないため分析できません"
                                          : "条件がないため分析できません");
    }
}

bool hasMissing(const long double *row, std::size_t k) {
    return std::any_of(row, row + k, [](long double v) { return std::isnan(v); });
}

// The subjects of `x` without a NaN, in their order: counted first, so that the copy takes
// only the memory it needs.
DataMatrix completeSubjects(const DataMatrix &x) {
    const auto k = static_cast<std::size_t>(x.k);
    const long double *const end = x.values.data() + x.values.size();
    DataMatrix complete;
    complete.k = x.k;
    for (const long double *row = x.values.data(); row != end; row += k) {
        complete.n += hasMissing(row, k) ? 0 : 1;
    }
    complete.values.reserve(static_cast<std::size_t>(complete.n) * k);
    for (const long double *row = x.values.data(); row != end; row += k) {
        if (!hasMissing(row, k)) {
            complete.values.insert(complete.values.end(), row, row + k);
        }
    }
    return complete;
}

} // namespace

Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels,
                  const CancelCheck &cancelled) {
    requireSubjectsAndConditions(x);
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
    s.labels = labels;
    return s;
}

Summary summariseWithMixedModel(const DataMatrix &x, const std::vector<std::string> &labels,
                                const CancelCheck &cancelled) {
    requireSubjectsAndConditions(x);
    throwIfCancelled(cancelled);
    auto model = std::make_shared<const MixedModel>(fitMixedModel(x, kMixedModelConfidence));
    if (model->subjectsUsed == 0) {
        throw AnalysisUnavailable("値のある被験者がいないため分析できません");
    }
    throwIfCancelled(cancelled);

    Summary s;
    const bool anyMissing = hasMissing(x.values.data(), x.values.size());
    const DataMatrix copied = anyMissing ? completeSubjects(x) : DataMatrix{};
    const DataMatrix &complete = anyMissing ? copied : x;
    if (complete.n > 0) {
        s = summarise(complete, labels, cancelled);
    } else {
        s.conditions = x.k;
        s.labels = labels;
        s.completeSubjectsReason = reasons::kNoCompleteSubject;
    }
    s.excludedSubjects = x.n - complete.n;
    s.mixedModel = std::move(model);
    return s;
}

SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options) {
    SummaryReading reading;
    const BlankCells blanks = options.mixedModel          ? BlankCells::Missing
                              : options.excludeIncomplete ? BlankCells::LeaveOutSubject
                                                          : BlankCells::Fail;
    MatrixReading matrix =
        readDataMatrix(sheet, {options.decimalSeparator, blanks, options.cancelled});
    if (matrix.failure) {
        reading.failure = std::move(matrix.failure);
        return reading;
    }

    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(matrix.matrix.k));
    for (std::int32_t j = 1; j <= matrix.matrix.k; ++j) {
        labels.emplace_back(sheet.Cells(j, 1));
    }
    Summary s;
    if (options.mixedModel) {
        s = summariseWithMixedModel(matrix.matrix, labels, options.cancelled);
    } else {
        s = summarise(matrix.matrix, labels, options.cancelled);
        s.excludedSubjects = matrix.leftOut;
    }
    reading.summary = std::move(s);
    reading.data = std::move(matrix.matrix);
    return reading;
}

} // namespace rmanova
