#include "statistics/bayes/one_way_bayes_factor.h"

#include "statistics/bayes/log_quadrature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

namespace rmanova::bayes {

namespace {

// Each level's quadrature is asked for this much, so that the nested sum of their errors
// stays well inside kRelativeTolerance.
constexpr long double kQuadratureTolerance = 1e-10L;

// log(1 + e^x) without overflow.
long double softplus(long double x) {
    return x > 0 ? x + std::log1p(std::exp(-x)) : std::log1p(std::exp(x));
}

// 1 / (1 + e^x) without overflow.
long double logistic(long double x) {
    if (x > 0) {
        const long double t = std::exp(-x);
        return t / (1 + t);
    }
    return 1 / (1 + std::exp(x));
}

// The logarithm of the prior of u = log g for g ~ InvGamma(1/2, r²/2), times the Jacobian g:
// log r − log √(2π) − u/2 − r² / (2g).
class LogPrior {
public:
    explicit LogPrior(long double r)
        : half_r2_(r * r / 2),
          constant_(std::log(r) - std::log(2 * std::numbers::pi_v<long double>) / 2) {}

    long double operator()(long double u) const {
        if (!std::isfinite(u))
            return -std::numeric_limits<long double>::infinity();
        return constant_ - u / 2 - half_r2_ * std::exp(-u);
    }

private:
    long double half_r2_;
    long double constant_;
};

// The log-integrands over u_c = log g_c and u_s = log g_s, with the sums over their total.
struct Integrands {
    long double subjects;       // SS_s / SS_total
    long double conditions;     // SS_c / SS_total
    long double residual;       // SS_e / SS_total
    long double logN;           // log n
    long double logK;           // log k
    long double subjectPower;   // (n − 1) / 2
    long double conditionPower; // (k − 1) / 2
    long double totalPower;     // (nk − 1) / 2
    LogPrior conditionPrior;
    LogPrior subjectPrior;

    // What the subjects leave of the sum: SS_s / (1 + k g_s) + SS_e, between SS_e (g_s → ∞)
    // and SS_s + SS_e (g_s → 0).
    long double rest(long double us) const { return subjects * logistic(logK + us) + residual; }
    // The terms of u_s alone.
    long double subjectTerms(long double us) const {
        return subjectPrior(us) - subjectPower * softplus(logK + us);
    }
    // The terms of u_c alone, and the part of the sum that the conditions leave.
    long double conditionTerms(long double uc) const {
        return conditionPrior(uc) - conditionPower * softplus(logN + uc);
    }
    long double conditionShare(long double uc) const { return conditions * logistic(logN + uc); }

    // The model with conditions and subjects, for u_s through its rest.
    long double slice(long double uc, long double rest) const {
        return conditionTerms(uc) - totalPower * std::log(rest + conditionShare(uc));
    }
    // The model with subjects only.
    long double subjectsOnly(long double us) const {
        return subjectTerms(us) - totalPower * std::log(rest(us) + conditions);
    }
};

// The inner integral over u_c for every u_s, by the trapezoidal rule on one grid that holds
// the mass of every slice: u_s enters a slice only through its rest, which lies between SS_e
// and SS_s + SS_e, and a slice's peak moves monotonically with the rest, so the grid spans
// the two extreme slices' ends. The grid is uniform in t with u_c = c + w sinh(t), c the
// peaks' midpoint: steps of at most half the narrower slice's scale (and at most
// kLargestGridStep) out to kCore scales beyond either peak, then steps growing exponentially
// along the long tails, where the slices decay smoothly (at least like e^−u_c to the right). Each
// point's terms of u_c and its weight are computed once; a slice then costs one logarithm and
// one exponential per point. The error estimate is the difference from the rule on every
// other point, which the finer rule's error lies far below.
class ConditionGrid {
public:
    ConditionGrid(const Integrands &h, long double lo, long double hi) : h_(h) {
        long double left = std::numeric_limits<long double>::infinity();
        long double right = -left;
        long double scale = left;
        long double first = 0;
        long double last = 0;
        bool one = true;
        for (const long double rest : {h.residual, h.subjects + h.residual}) {
            const Peak peak = findPeak([&](long double uc) { return h.slice(uc, rest); }, lo, hi);
            left = std::min(left, peak.left);
            right = std::max(right, peak.right);
            scale = std::min(scale, peak.scale);
            (one ? first : last) = peak.at;
            one = false;
        }
        const long double centre = (first + last) / 2;
        const long double half = std::abs(first - last) / 2;
        // The step in u_c, w τ cosh(t) = τ √(w² + (u_c − c)²), stays below the finest step out
        // to w = kCore scales beyond either peak, where a slice has fallen by about kCore²/2.
        const long double width = half + kCore * scale;
        const long double step = std::min(scale / 2, kLargestGridStep) / (std::sqrt(2.0L) * width);
        const long double tLeft = std::asinh((left - centre) / width);
        const long double tRight = std::asinh((right - centre) / width);
        const long double intervals = std::ceil((tRight - tLeft) / step);
        const int points = static_cast<int>(std::min(intervals, kMaxGridPoints - 1.0L)) + 1;
        const long double tStep = (tRight - tLeft) / (points - 1);
        terms_.resize(points);
        shares_.resize(points);
        exponents_.resize(points);
        for (int i = 0; i < points; ++i) {
            const long double t = tLeft + i * tStep;
            const long double uc = centre + width * std::sinh(t);
            terms_[i] = h.conditionTerms(uc) + std::log(width * std::cosh(t) * tStep);
            shares_[i] = h.conditionShare(uc);
        }
    }

    // log ∫ exp(slice(u_c, rest(u_s))) du_c
    LogIntegral at(long double us) {
        const long double rest = h_.rest(us);
        long double top = -std::numeric_limits<long double>::infinity();
        for (std::size_t i = 0; i < terms_.size(); ++i) {
            exponents_[i] = terms_[i] - h_.totalPower * std::log(rest + shares_[i]);
            top = std::max(top, exponents_[i]);
        }
        long double all = 0;
        long double even = 0;
        for (std::size_t i = 0; i < terms_.size(); ++i) {
            const long double term = std::exp(exponents_[i] - top);
            all += term;
            if (i % 2 == 0)
                even += term;
        }
        return {top + std::log(all), std::abs(all - 2 * even) / all};
    }

private:
    static constexpr long double kLargestGridStep = 0.2L;
    static constexpr long double kCore = 6;
    static constexpr long double kMaxGridPoints = 1 << 16;

    const Integrands &h_;
    std::vector<long double> terms_;
    std::vector<long double> shares_;
    std::vector<long double> exponents_;
};

// A range of u that holds every maximum of an integrand over u = log g whose prior has scale
// r, whose likelihood has the factor (1 + size g)^(−power), and whose part of the sum is
// `share` against a floor of `residual`: left of it the prior's rise outweighs every fall of
// the likelihood, right of it the fall of g^(−1/2) outweighs every gain of the sum.
struct ScanRange {
    long double lo;
    long double hi;
};

ScanRange scanRange(long double r, long double power, long double logSize, long double share,
                    long double residual, long double totalPower) {
    const long double lo = std::log(r * r / (2 * power + 1)) - 4;
    // log(r² + 2 ν share / (residual size)) without overflow
    const long double pull =
        share > 0 ? std::log(2 * totalPower) + std::log(share) - std::log(residual) - logSize
                  : -std::numeric_limits<long double>::infinity();
    const long double prior = std::log(r * r);
    const long double hi = std::max(prior, pull) + softplus(-std::abs(prior - pull)) + 1;
    return {lo, hi};
}

Value undefined(const Word &why) { return Value::undefined(why); }

BayesFactor notDefined(const Word &why, long double r) {
    BayesFactor out;
    out.bf10 = out.bf01 = out.logBf10 = out.relativeError = undefined(why);
    out.rScale = r;
    return out;
}

std::string number(long double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6Lg", x);
    return buffer;
}

} // namespace

InvalidPrior::InvalidPrior(Message message) : TranslatedError(std::move(message)) {}

BayesFactor oneWayBayesFactor(const OneWaySums &sums, long double rScale) {
    if (!(rScale > 0 && std::isfinite(rScale)))
        throw InvalidPrior(fillIn(words::kBadRScale, {number(rScale)}));
    if (sums.subjects < 2)
        return notDefined(words::kTooFewSubjects, rScale);
    if (sums.conditions < 2)
        return notDefined(words::kTooFewConditions, rScale);
    const long double ss[] = {sums.conditionSS, sums.subjectSS, sums.residualSS};
    for (const long double s : ss)
        if (!std::isfinite(s) || s < 0)
            return notDefined(words::kBadSums, rScale);
    if (!(sums.residualSS > 0))
        return notDefined(words::kZeroResidual, rScale);

    const auto n = static_cast<long double>(sums.subjects);
    const auto k = static_cast<long double>(sums.conditions);
    const long double total = sums.conditionSS + sums.subjectSS + sums.residualSS;
    const Integrands h{sums.subjectSS / total,
                       sums.conditionSS / total,
                       sums.residualSS / total,
                       std::log(n),
                       std::log(k),
                       (n - 1) / 2,
                       (k - 1) / 2,
                       (n * k - 1) / 2,
                       LogPrior(rScale),
                       LogPrior(kSubjectScale)};
    const ScanRange conditionRange =
        scanRange(rScale, h.conditionPower, h.logN, h.conditions, h.residual, h.totalPower);
    const ScanRange subjectRange =
        scanRange(kSubjectScale, h.subjectPower, h.logK, h.subjects, h.residual, h.totalPower);

    ConditionGrid grid(h, conditionRange.lo, conditionRange.hi);
    long double innerError = 0;
    const auto overConditions = [&](long double us) {
        const LogIntegral inner = grid.at(us);
        innerError = std::max(innerError, inner.relativeError);
        return inner.logValue + h.subjectTerms(us);
    };
    const LogIntegral full =
        logIntegral(overConditions, subjectRange.lo, subjectRange.hi, kQuadratureTolerance);
    const LogIntegral subjectsOnly =
        logIntegral([&](long double us) { return h.subjectsOnly(us); }, subjectRange.lo,
                    subjectRange.hi, kQuadratureTolerance);

    const long double logBf = full.logValue - subjectsOnly.logValue;
    if (!std::isfinite(logBf))
        return notDefined(words::kNoIntegral, rScale);
    BayesFactor out;
    out.rScale = rScale;
    out.logBf10 = Value::of(logBf);
    const long double largest = std::log(std::numeric_limits<long double>::max());
    const long double smallest = std::log(std::numeric_limits<long double>::min());
    out.bf10 = logBf > largest    ? undefined(words::kTooLarge)
               : logBf < smallest ? undefined(words::kTooSmall)
                                  : Value::of(std::exp(logBf));
    out.bf01 = -logBf > largest    ? undefined(words::kTooLarge)
               : -logBf < smallest ? undefined(words::kTooSmall)
                                   : Value::of(std::exp(-logBf));
    out.relativeError = Value::of(full.relativeError + innerError + subjectsOnly.relativeError);
    return out;
}

} // namespace rmanova::bayes
