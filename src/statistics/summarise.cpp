// The complete analysis: reading the worksheet (optionally leaving out incomplete subjects),
// the ANOVA table computed exactly as the results report computes it, then the rest from the
// same numbers. Nothing here divides by zero unchecked: what cannot be computed becomes a
// Value without a number and with the reason.
#include "analysis/anova.h"
#include "analysis/number_reader.h"
#include "statistics/checked_value.h"
#include "statistics/descriptives.h"
#include "statistics/distributions.h"
#include "statistics/pairwise.h"
#include "statistics/reasons.h"
#include "statistics/sphericity.h"
#include "statistics/statistics.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <string_view>

namespace rmanova {
namespace {

// Empty, or nothing but ASCII spaces (the only blank the number reader knows).
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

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

AnovaTable anovaTable(const VarianceTable &t) {
    AnovaTable a;
    a.subjects = {t.ssSubjects, t.dfSubjects, meanSquare(t.ssSubjects, t.dfSubjects)};
    a.conditions = {t.ssConditions, t.dfConditions, meanSquare(t.ssConditions, t.dfConditions)};
    a.residual = {t.ssResidual, t.dfResidual, meanSquare(t.ssResidual, t.dfResidual)};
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
    a.p =
        a.F.defined()
            ? probabilityValue(distributions::fUpperTail(*a.F.value, t.dfConditions, t.dfResidual),
                               reasons::kNoDegreesOfFreedom)
            : Value::undefined(reasons::kUndefinedF);
    return a;
}

std::optional<Correction> correction(const std::optional<long double> &epsilon,
                                     const VarianceTable &t, const AnovaTable &a) {
    if (!epsilon) {
        return std::nullopt;
    }
    Correction c;
    c.epsilon = *epsilon;
    c.df1 = *epsilon * static_cast<long double>(t.dfConditions);
    c.df2 = *epsilon * static_cast<long double>(t.dfResidual);
    c.p = a.F.defined() ? probabilityValue(distributions::fUpperTail(*a.F.value, c.df1, c.df2),
                                           reasons::kNoDegreesOfFreedom)
                        : Value::undefined(reasons::kUndefinedF);
    return c;
}

} // namespace

Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels) {
    if (x.n < 1 || x.k < 1) {
        throw AnalysisUnavailable(x.n < 1 ? "被験者がいないため分析できません"
                                          : "条件がないため分析できません");
    }
    VarianceTable t;
    try {
        computeMeans(x, t);
        computeSums(x, t);
    } catch (const ArithmeticError &e) {
        throw AnalysisUnavailable(e.what());
    }

    Summary s;
    s.subjects = x.n;
    s.conditions = x.k;
    s.anova = anovaTable(t);

    SphericityAnalysis sphericity = analyseSphericity(x, t.conditionMeans);
    s.sphericity = sphericity.mauchly;
    s.sphericityReason = s.sphericity ? std::string() : sphericity.mauchlyReason;
    s.greenhouseGeisser = correction(sphericity.greenhouseGeisser, t, s.anova);
    s.huynhFeldt = correction(sphericity.huynhFeldt, t, s.anova);
    s.correctionReason = s.greenhouseGeisser ? std::string() : sphericity.epsilonReason;

    if (t.dfResidual == 0) {
        // One subject or one condition: there is no residual to measure the effect against
        // (the ratios would come out as 1 or 0 whatever the data).
        s.partialEtaSquared = s.generalizedEtaSquared =
            Value::undefined(reasons::kNoDegreesOfFreedom);
    } else {
        s.partialEtaSquared = share(t.ssConditions, t.ssConditions + t.ssResidual);
        s.generalizedEtaSquared =
            share(t.ssConditions, t.ssConditions + t.ssSubjects + t.ssResidual);
    }

    s.descriptives = describeConditions(x, t.conditionMeans, labels);
    s.pairwise = comparePairs(x);
    return s;
}

SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options) {
    SummaryReading reading;
    DataMatrix m;
    m.k = sheet.conditionCount();
    const std::int32_t rows = sheet.subjectCount();
    m.values.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m.k));
    std::vector<long double> row(static_cast<std::size_t>(m.k));
    std::int32_t excluded = 0;
    for (std::int32_t i = 1; i <= rows; ++i) {
        bool incomplete = false;
        for (std::int32_t j = 1; j <= m.k; ++j) {
            const std::string_view text = sheet.Cells(j, i + 1);
            if (options.excludeIncomplete && isBlank(text)) {
                incomplete = true;
                continue;
            }
            if (!readNumberInto(text, options.decimalSeparator,
                                row[static_cast<std::size_t>(j - 1)])) {
                reading.failure = ConversionFailure{i, j, std::string(text)};
                return reading;
            }
        }
        if (incomplete) {
            ++excluded;
            continue;
        }
        m.values.insert(m.values.end(), row.begin(), row.end());
        ++m.n;
    }

    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(m.k));
    for (std::int32_t j = 1; j <= m.k; ++j) {
        labels.emplace_back(sheet.Cells(j, 1));
    }
    Summary s = summarise(m, labels);
    s.excludedSubjects = excluded;
    reading.summary = std::move(s);
    reading.data = std::move(m);
    return reading;
}

} // namespace rmanova
