// The mixed model from start to end:
//   1. countCells: values per condition, subjects with and without values, the scale 2^e and
//      the condition centres (one pass);
//   2. the cases with nothing to estimate, each with its reason: a value that is not finite,
//      more than kMaxMixedConditions conditions, no subject with a value, one condition, one
//      subject, no subject with two values (s2s and s2e cannot be told apart), N <= p;
//   3. sumPatterns (one more pass), then the REML estimate of rho (reml.h); no positive
//      residual variance leaves the model not defined;
//   4. at the estimate, in the scaled units: s2e = r2 / (N - p), Phi = s2e A^-1, the
//      Kenward-Roger adjustment (kenward_roger.h) and Satterthwaite's (satterthwaite.h);
//   5. the results, back in the data's units: variances times 2^2e, means 2^e (centre +
//      beta), -2 logLik plus (N - p) 2e ln 2; ratios (ICC, F, t, df, p) need no change.
// Conditions without a value are left out of the fit, as lme4 drops their column; their
// means and differences are not defined.
//
// Example (obk_single_and_empty of the tests): 18 subjects x 3 conditions, 40 values, two
// subjects without any: s2s = 2.2856, s2e = 1.0338, F = 13.785 on (2, 23.53) by
// Satterthwaite, 13.629 on (2, 23.27) by Kenward-Roger.
#include "statistics/mixed_model.h"

#include "statistics/checked_value.h"
#include "statistics/distributions.h"
#include "statistics/holm.h"
#include "statistics/kenward_roger.h"
#include "statistics/pattern_sums.h"
#include "statistics/reasons.h"
#include "statistics/reml.h"
#include "statistics/satterthwaite.h"

#include <Eigen/Cholesky>

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace rmanova {
namespace {

Value undefinedIfNot(const std::optional<long double> &v, const char *why) {
    return v ? finiteValue(*v) : Value::undefined(why);
}

void leaveUndefined(MixedModel &model, const char *why) {
    model.reason = why;
    for (Value *v :
         {&model.subjectVariance, &model.residualVariance, &model.icc, &model.logLikelihood,
          &model.test.satterthwaite.F, &model.test.satterthwaite.df2, &model.test.satterthwaite.p,
          &model.test.kenwardRoger.F, &model.test.kenwardRoger.df2, &model.test.kenwardRoger.p}) {
        *v = Value::undefined(why);
    }
}

// (L b)' (L V L')^-1 (L b), nullopt when L V L' is not positive definite.
std::optional<long double> waldStatistic(const MixedMatrix &l, const MixedVector &beta,
                                         const MixedMatrix &covariance) {
    const Eigen::LLT<MixedMatrix> llt(l * covariance * l.transpose());
    if (llt.info() != Eigen::Success) {
        return std::nullopt;
    }
    const MixedVector lb = l * beta;
    return lb.dot(llt.solve(lb));
}

DenominatorTest fTest(const std::optional<long double> &f, const std::optional<long double> &df2,
                      long double df1, const char *fReason) {
    DenominatorTest t;
    t.F = undefinedIfNot(f, fReason);
    t.df2 = undefinedIfNot(df2, reasons::kNoDenominatorDf);
    if (!t.F.defined()) {
        t.p = Value::undefined(reasons::kUndefinedF);
    } else if (!t.df2.defined()) {
        t.p = Value::undefined(reasons::kNoDenominatorDf);
    } else {
        t.p = probabilityValue(distributions::fUpperTail(*t.F.value, df1, *t.df2.value),
                               reasons::kNoDegreesOfFreedom);
    }
    return t;
}

} // namespace

MixedModel fitMixedModel(const DataMatrix &x, long double confidence) {
    if (!(confidence > 0 && confidence < 1)) {
        throw std::invalid_argument("信頼水準は 0 より大きく 1 より小さくしてください");
    }
    MixedModel out;
    out.conditions = x.k;
    const CellCounts counts = countCells(x);
    out.observedCells = counts.observed;
    out.subjectsUsed = counts.subjectsUsed;
    out.subjectsWithoutData = counts.subjectsWithout;
    if (!counts.finite) {
        leaveUndefined(out, reasons::kOverflow);
        return out;
    }
    if (x.k > kMaxMixedConditions) {
        leaveUndefined(out, reasons::kTooManyConditions);
        return out;
    }
    if (counts.subjectsUsed == 0) {
        leaveUndefined(out, reasons::kNoObservedValues);
        return out;
    }
    if (x.k == 1) {
        leaveUndefined(out, reasons::kOneCondition);
        return out;
    }
    if (counts.subjectsUsed == 1) {
        leaveUndefined(out, reasons::kOneSubject);
        return out;
    }
    const PatternSums sums = sumPatterns(x, counts);
    if (sums.groups.back().m < 2) {
        leaveUndefined(out, reasons::kNoRepeatedValues);
        return out;
    }
    const RemlCriterion reml(sums);
    if (!(reml.residualDf() > 0)) {
        leaveUndefined(out, reasons::kNoDegreesOfFreedom);
        return out;
    }
    const auto rho = estimateRatio(reml);
    if (!rho) {
        leaveUndefined(out, reasons::kZeroResidualVariance);
        return out;
    }
    const RemlPoint point = reml.point(*rho);
    const long double s2 = point.residual / reml.residualDf();
    if (!(s2 > 0) || !std::isfinite(s2)) {
        leaveUndefined(out, reasons::kZeroResidualVariance);
        return out;
    }

    // results
    const int e = counts.exponent;
    out.singular = *rho == 0;
    out.residualVariance = finiteValue(std::ldexp(s2, 2 * e));
    out.subjectVariance = finiteValue(std::ldexp(*rho * s2, 2 * e));
    out.icc = finiteValue(*rho / (1 + *rho));
    out.logLikelihood = finiteValue(-point.criterion / 2 -
                                    reml.residualDf() * e * std::numbers::ln2_v<long double>);

    const MixedMatrix phi = s2 * point.inverse;
    const auto adjustment = adjustCovariance(sums, *rho, s2, phi);
    const Satterthwaite satterthwaite(point, reml.curvature(point), reml.residualDf(), phi);
    const MixedVector beta = sums.centre + point.beta; // scaled, no longer centred
    const auto p = static_cast<std::int32_t>(sums.kept.size());

    // p >= 2: a subject with two values has them in two kept conditions
    out.test.df1 = p - 1;
    const MixedMatrix l = conditionHypothesis(sums.counts);
    const long double q = p - 1;
    const auto wald = waldStatistic(l, beta, phi);
    out.test.satterthwaite = fTest(wald ? std::optional<long double>(*wald / q) : std::nullopt,
                                   satterthwaite.df(l), q, reasons::kSingularCovariance);
    // Kenward-Roger's F needs its df for the scale lambda
    std::optional<long double> krF;
    std::optional<KenwardRogerDf> krDf;
    const char *krReason = reasons::kNoAdjustedCovariance;
    if (adjustment) {
        krDf = kenwardRogerDf(*adjustment, phi, l);
        const auto adjustedWald = waldStatistic(l, beta, adjustment->adjusted);
        krReason = !krDf ? reasons::kNoDenominatorDf : reasons::kSingularCovariance;
        if (krDf && adjustedWald) {
            krF = krDf->scale * *adjustedWald / q;
        }
    }
    out.test.kenwardRoger =
        fTest(krF, krDf ? std::optional<long double>(krDf->df) : std::nullopt, q, krReason);

    // marginal means
    const long double tail = (1 - confidence) / 2;
    std::vector<std::optional<Eigen::Index>> position(static_cast<std::size_t>(x.k));
    for (Eigen::Index a = 0; a < p; ++a) {
        position[static_cast<std::size_t>(sums.kept[static_cast<std::size_t>(a)])] = a;
    }
    // SE and Kenward-Roger df of l' beta, in the scaled units
    auto contrast = [&](const SimpleContrast &l, Value &se,
                        Value &df) -> std::optional<long double> {
        if (!adjustment) {
            se = df = Value::undefined(reasons::kNoAdjustedCovariance);
            return std::nullopt;
        }
        const long double variance = l.form(adjustment->adjusted);
        if (!(variance > 0)) {
            se = df = Value::undefined(reasons::kNoAdjustedCovariance);
            return std::nullopt;
        }
        const long double scaled = std::sqrt(variance);
        se = finiteValue(std::ldexp(scaled, e));
        df = undefinedIfNot(kenwardRogerDf(*adjustment, phi, l), reasons::kNoDenominatorDf);
        return scaled;
    };
    for (std::int32_t j = 0; j < x.k; ++j) {
        MarginalMean m;
        m.condition = j + 1;
        const auto a = position[static_cast<std::size_t>(j)];
        if (!a) {
            m.mean = m.se = m.df = m.ciLow = m.ciHigh =
                Value::undefined(reasons::kConditionWithoutValues);
            out.means.push_back(std::move(m));
            continue;
        }
        m.mean = finiteValue(std::ldexp(beta(*a), e));
        const auto se = contrast(SimpleContrast{*a}, m.se, m.df);
        const auto t =
            m.df.defined() ? distributions::tUpperQuantile(tail, *m.df.value) : std::nullopt;
        if (!se) {
            m.ciLow = m.ciHigh = Value::undefined(m.se.reason);
        } else if (!t) {
            m.ciLow = m.ciHigh = Value::undefined(reasons::kNoDenominatorDf);
        } else {
            m.ciLow = finiteValue(std::ldexp(beta(*a) - *t * *se, e));
            m.ciHigh = finiteValue(std::ldexp(beta(*a) + *t * *se, e));
        }
        out.means.push_back(std::move(m));
    }

    // pairwise differences
    std::vector<std::optional<long double>> pValues;
    for (std::int32_t a = 0; a < x.k; ++a) {
        for (std::int32_t b = a + 1; b < x.k; ++b) {
            MeanDifference d;
            d.a = a + 1;
            d.b = b + 1;
            const auto ia = position[static_cast<std::size_t>(a)];
            const auto ib = position[static_cast<std::size_t>(b)];
            if (!ia || !ib) {
                d.difference = d.se = d.t = d.df = d.p =
                    Value::undefined(reasons::kConditionWithoutValues);
                pValues.emplace_back();
                out.pairwise.push_back(std::move(d));
                continue;
            }
            // the centres first: the estimates' small corrections keep their digits
            const long double difference =
                (sums.centre(*ia) - sums.centre(*ib)) + (point.beta(*ia) - point.beta(*ib));
            d.difference = finiteValue(std::ldexp(difference, e));
            const auto se = contrast(SimpleContrast{*ia, *ib}, d.se, d.df);
            if (!se) {
                d.t = d.p = Value::undefined(d.se.reason);
            } else {
                d.t = finiteValue(difference / *se);
                d.p = d.df.defined() && d.t.defined()
                          ? probabilityValue(distributions::tTwoSided(*d.t.value, *d.df.value),
                                             reasons::kNoDegreesOfFreedom)
                          : Value::undefined(reasons::kNoDenominatorDf);
            }
            pValues.push_back(d.p.value);
            out.pairwise.push_back(std::move(d));
        }
    }
    const auto holm = holmAdjusted(pValues);
    for (std::size_t q = 0; q < holm.size(); ++q) {
        out.pairwise[q].pHolm = undefinedIfNot(holm[q], reasons::kUndefinedP);
    }
    return out;
}

} // namespace rmanova
