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
#include "statistics/mixed/mixed_model.h"

#include "statistics/mixed/kenward_roger.h"
#include "statistics/mixed/pattern_sums.h"
#include "statistics/mixed/reml.h"
#include "statistics/mixed/satterthwaite.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/distributions.h"
#include "statistics/values/holm.h"
#include "statistics/values/reasons.h"

#include <Eigen/Cholesky>

#include <cmath>
#include <numbers>
#include <optional>

namespace rmanova {
namespace {

Value undefinedIfNot(const std::optional<long double> &v, const Word &why) {
    return v ? finiteValue(*v) : Value::undefined(why);
}

void leaveUndefined(MixedModel &model, const Word &why) {
    model.reason = why;
    for (Value *v :
         {&model.subjectVariance, &model.residualVariance, &model.icc, &model.logLikelihood,
          &model.test.satterthwaite.F, &model.test.satterthwaite.df2, &model.test.satterthwaite.p,
          &model.test.kenwardRoger.F, &model.test.kenwardRoger.df2, &model.test.kenwardRoger.p}) {
        *v = Value::undefined(why);
    }
}

// The fit at the estimate, in the scaled units, with what the results are computed from.
struct Fit {
    const PatternSums &sums;
    RemlPoint point;
    long double residualVariance; // s2e
    MixedMatrix phi;              // s2e A^-1
    std::optional<KenwardRogerAdjustment> adjustment;
    MixedVector beta; // the condition means, no longer centred
    int exponent;     // the data are these times 2^exponent
    /// Per condition (0-based), its place among the kept ones.
    std::vector<std::optional<Eigen::Index>> position;
};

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
                      long double df1, const Word &fReason) {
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

// The k' - 1 differences of the k' kept conditions (k' >= 2: a subject with two values has
// them in two kept conditions).
MixedFTest testConditions(const Fit &fit, const Satterthwaite &satterthwaite) {
    MixedFTest out;
    const auto p = static_cast<std::int32_t>(fit.sums.kept.size());
    out.df1 = p - 1;
    const long double q = p - 1;
    const MixedMatrix l = conditionHypothesis(fit.sums.counts);
    const auto wald = waldStatistic(l, fit.beta, fit.phi);
    out.satterthwaite = fTest(wald ? std::optional<long double>(*wald / q) : std::nullopt,
                              satterthwaite.df(l), q, reasons::kSingularCovariance);
    // Kenward-Roger's F needs its df for the scale lambda
    std::optional<long double> f;
    std::optional<KenwardRogerDf> df;
    const Word *why = &reasons::kNoAdjustedCovariance;
    if (fit.adjustment) {
        df = kenwardRogerDf(*fit.adjustment, fit.phi, l);
        const auto adjustedWald = waldStatistic(l, fit.beta, fit.adjustment->adjusted);
        why = !df ? &reasons::kNoDenominatorDf : &reasons::kSingularCovariance;
        if (df && adjustedWald) {
            f = df->scale * *adjustedWald / q;
        }
    }
    out.kenwardRoger = fTest(f, df ? std::optional<long double>(df->df) : std::nullopt, q, *why);
    return out;
}

// The Kenward-Roger SE and df of a contrast; its SE in the scaled units when defined.
std::optional<long double> contrastError(const Fit &fit, const SimpleContrast &contrast, Value &se,
                                         Value &df) {
    const long double variance = fit.adjustment ? contrast.form(fit.adjustment->adjusted) : 0.0L;
    if (!(variance > 0)) {
        se = df = Value::undefined(reasons::kNoAdjustedCovariance);
        return std::nullopt;
    }
    const long double scaled = std::sqrt(variance);
    se = finiteValue(std::ldexp(scaled, fit.exponent));
    df = undefinedIfNot(kenwardRogerDf(*fit.adjustment, fit.phi, contrast),
                        reasons::kNoDenominatorDf);
    return scaled;
}

std::vector<MarginalMean> marginalMeans(const Fit &fit, long double confidence) {
    const long double tail = (1 - confidence) / 2;
    std::vector<MarginalMean> out;
    for (std::size_t j = 0; j < fit.position.size(); ++j) {
        MarginalMean m;
        m.condition = static_cast<std::int32_t>(j + 1);
        const auto a = fit.position[j];
        if (!a) {
            m.mean = m.se = m.df = m.ciLow = m.ciHigh =
                Value::undefined(reasons::kConditionWithoutValues);
            out.push_back(std::move(m));
            continue;
        }
        const long double mean = fit.beta(*a);
        m.mean = finiteValue(std::ldexp(mean, fit.exponent));
        const auto se = contrastError(fit, SimpleContrast{*a}, m.se, m.df);
        const auto t =
            m.df.defined() ? distributions::tUpperQuantile(tail, *m.df.value) : std::nullopt;
        if (!se) {
            m.ciLow = m.ciHigh = Value::undefined(m.se.reason);
        } else if (!t) {
            m.ciLow = m.ciHigh = Value::undefined(reasons::kNoDenominatorDf);
        } else {
            m.ciLow = finiteValue(std::ldexp(mean - *t * *se, fit.exponent));
            m.ciHigh = finiteValue(std::ldexp(mean + *t * *se, fit.exponent));
        }
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<MeanDifference> meanDifferences(const Fit &fit) {
    std::vector<MeanDifference> out;
    std::vector<std::optional<long double>> p;
    const auto k = static_cast<std::int32_t>(fit.position.size());
    for (std::int32_t a = 0; a < k; ++a) {
        for (std::int32_t b = a + 1; b < k; ++b) {
            MeanDifference d;
            d.a = a + 1;
            d.b = b + 1;
            const auto ia = fit.position[static_cast<std::size_t>(a)];
            const auto ib = fit.position[static_cast<std::size_t>(b)];
            if (!ia || !ib) {
                d.difference = d.se = d.t = d.df = d.p =
                    Value::undefined(reasons::kConditionWithoutValues);
            } else {
                // the centres first: the estimates' small corrections keep their digits
                const long double difference = (fit.sums.centre(*ia) - fit.sums.centre(*ib)) +
                                               (fit.point.beta(*ia) - fit.point.beta(*ib));
                d.difference = finiteValue(std::ldexp(difference, fit.exponent));
                const auto se = contrastError(fit, SimpleContrast{*ia, *ib}, d.se, d.df);
                if (!se) {
                    d.t = d.p = Value::undefined(d.se.reason);
                } else {
                    d.t = finiteValue(difference / *se);
                    d.p = d.df.defined() ? probabilityValue(distributions::tTwoSided(
                                                                difference / *se, *d.df.value),
                                                            reasons::kNoDegreesOfFreedom)
                                         : Value::undefined(reasons::kNoDenominatorDf);
                }
            }
            p.push_back(d.p.value);
            out.push_back(std::move(d));
        }
    }
    const auto holm = holmAdjusted(p);
    for (std::size_t q = 0; q < holm.size(); ++q) {
        out[q].pHolm = undefinedIfNot(holm[q], reasons::kUndefinedP);
    }
    return out;
}

// How far the fit has got after each pass: the two passes over the cells take about the same
// time, the search for rho little once the sums are made.
constexpr double kCountedShare = 0.45;
constexpr double kSummedShare = 0.9;

void beginFitStep(SharedProgress *progress, double to, double units) {
    if (progress != nullptr) {
        progress->beginStep(to, units);
    }
}

} // namespace

MixedModel fitMixedModel(const DataMatrix &x, long double confidence, SharedProgress *progress) {
    requireCiLevel(confidence);
    MixedModel out;
    out.conditions = x.k;
    const double cells = static_cast<double>(x.n) * x.k;
    beginFitStep(progress, kCountedShare, cells);
    const CellCounts counts = countCells(x, progress);
    out.observedCells = counts.observed;
    out.subjectsUsed = counts.subjectsUsed;
    out.subjectsWithoutData = counts.subjectsWithout;
    const Word *nothing = !counts.finite              ? &reasons::kOverflow
                          : x.k > kMaxMixedConditions ? &reasons::kTooManyConditions
                          : counts.subjectsUsed == 0  ? &reasons::kNoObservedValues
                          : x.k == 1                  ? &reasons::kOneCondition
                          : counts.subjectsUsed == 1  ? &reasons::kOneSubject
                                                      : nullptr;
    if (nothing) {
        leaveUndefined(out, *nothing);
        return out;
    }
    beginFitStep(progress, kSummedShare, cells);
    const PatternSums sums = sumPatterns(x, counts, progress);
    if (sums.groups.back().m < 2) {
        leaveUndefined(out, reasons::kNoRepeatedValues);
        return out;
    }
    const RemlCriterion reml(sums);
    if (!(reml.residualDf() > 0)) {
        leaveUndefined(out, reasons::kNoDegreesOfFreedom);
        return out;
    }
    beginFitStep(progress, 1, kRatioEvaluations);
    const auto rho = estimateRatio(reml, progress);
    if (!rho) {
        leaveUndefined(out, reasons::kZeroResidualVariance);
        return out;
    }
    Fit fit{sums, reml.point(*rho), 0, {}, std::nullopt, {}, counts.exponent, {}};
    fit.residualVariance = fit.point.residual / reml.residualDf();
    if (!(fit.residualVariance > 0) || !std::isfinite(fit.residualVariance)) {
        leaveUndefined(out, reasons::kZeroResidualVariance);
        return out;
    }
    fit.phi = fit.residualVariance * fit.point.inverse;
    fit.adjustment = adjustCovariance(sums, *rho, fit.residualVariance, fit.phi);
    fit.beta = sums.centre + fit.point.beta;
    fit.position.resize(static_cast<std::size_t>(x.k));
    for (std::size_t a = 0; a < sums.kept.size(); ++a) {
        fit.position[static_cast<std::size_t>(sums.kept[a])] = static_cast<Eigen::Index>(a);
    }

    const int e = counts.exponent;
    out.singular = *rho == 0;
    out.residualVariance = finiteValue(std::ldexp(fit.residualVariance, 2 * e));
    out.subjectVariance = finiteValue(std::ldexp(*rho * fit.residualVariance, 2 * e));
    out.icc = finiteValue(*rho / (1 + *rho));
    out.logLikelihood = finiteValue(-fit.point.criterion / 2 -
                                    reml.residualDf() * e * std::numbers::ln2_v<long double>);
    out.test = testConditions(
        fit, Satterthwaite(fit.point, reml.curvature(fit.point), reml.residualDf(), fit.phi));
    out.means = marginalMeans(fit, confidence);
    out.pairwise = meanDifferences(fit);
    return out;
}

} // namespace rmanova
