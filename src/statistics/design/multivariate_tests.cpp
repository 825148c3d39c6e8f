/*
 * Gives the four multivariate statistics for the effects that have a within part and more than one
 * df. For each, the hypothesis and error matrices are cut down to the effect's within coordinates,
 * a Cholesky factor of the error matrix turns their ratio into a symmetric eigenproblem, and
 * fromEigenvalues makes the statistics and their F approximations from the result. Everything
 * comes from the finished analysis; the data are not read. An effect that cannot be tested keeps
 * its entry, with the reason in each statistic.
 */
#include "statistics/design/design_follow_up.h"
#include "statistics/design/design_texts.h"
#include "statistics/design/factorial_basis.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace rmanova::design {
namespace {

Value finite(long double v) {
    return std::isfinite(v) ? Value::of(v) : Value::undefined(reasons::kOverflow);
}

// A statistic with its F approximation (F, df1, df2) and p where F >= 0 and both df > 0.
MultivariateStatistic statistic(long double value, long double F, long double df1,
                                long double df2) {
    MultivariateStatistic s;
    s.value = finite(value);
    // The value stays given even when the approximation has no df. With p = q = 2 and 2 error df,
    // Hotelling-Lawley's df2 is 2 (2 (-0.5) + 1) = 0, so only its F, df and p are undefined.
    const bool usable = std::isfinite(df1) && std::isfinite(df2) && df1 > 0 && df2 > 0;
    s.df1 = usable ? Value::of(df1) : Value::undefined(texts::kNoApproximationDf);
    s.df2 = usable ? Value::of(df2) : Value::undefined(texts::kNoApproximationDf);
    if (!usable) {
        s.F = s.p = Value::undefined(texts::kNoApproximationDf);
        return s;
    }
    s.F = finite(F);
    if (!s.F.defined()) {
        s.p = s.F;
    } else if (*s.F.value < 0) {
        s.p = Value::undefined(reasons::kUndefinedF);
    } else {
        const auto p = distributions::fUpperTail(*s.F.value, df1, df2);
        s.p = p ? Value::of(*p) : Value::undefined(reasons::kUndefinedF);
    }
    return s;
}

// The effect's names, responses and df are left as set, so a reader still sees what was asked.
void undefinedAll(MultivariateEffect &m, const Message &why) {
    m.reason = why;
    for (MultivariateStatistic *s : {&m.pillai, &m.wilks, &m.hotellingLawley, &m.roy}) {
        s->value = s->F = s->df1 = s->df2 = s->p = Value::undefined(why);
    }
}

// The four statistics from the eigenvalues (p of them), as car computes them.
void fromEigenvalues(MultivariateEffect &m, const std::vector<long double> &lambda) {
    const auto p = static_cast<long double>(m.responses);
    const auto q = static_cast<long double>(m.hypothesisDf);
    const auto nu = static_cast<long double>(m.errorDf);
    // At most s of the eigenvalues can differ from zero. For p = 3, q = 2 and nu = 20: s = 2, mm =
    // 0 and n = 8, the numbers used in the examples below.
    const long double s = std::min(p, q);
    const long double mm = (std::fabs(p - q) - 1) / 2;
    const long double n = (nu - p - 1) / 2;

    long double pillai = 0, logWilks = 0, trace = 0, largest = 0;
    for (const long double l : lambda) {
        pillai += l / (1 + l);
        // Wilks' lambda is the product of 1 / (1 + l); summing logs keeps the digits of small
        // eigenvalues and avoids underflow on the way.
        logWilks -= std::log1p(l);
        trace += l;
        largest = std::max(largest, l);
    }
    // Each term is below 1, so the sum cannot exceed s except by rounding, which would turn F
    // negative. At s itself the division gives infinity, which finite marks as undefined.
    pillai = std::clamp(pillai, 0.0L, s);
    {
        // In the example a = 3 and b = 19, so F has 6 and 38 df.
        const long double a = 2 * mm + s + 1;
        const long double b = 2 * n + s + 1;
        m.pillai = statistic(pillai, (b / a * pillai) / (s - pillai), s * a, s * b);
    }
    {
        const long double wilks = std::exp(logWilks);
        const long double r = nu - (p - q + 1) / 2;
        const long double u = (p * q - 2) / 4;
        const long double d = p * p + q * q - 5;
        // For p = 1 and q = 2, or the reverse, the fraction would be 0 / 0, and for p = q = 1 the
        // divisor is negative; t is 1 there.
        const long double t = d > 0 ? std::sqrt((p * p * q * q - 4) / d) : 1;
        // In the example r = 19, u = 1 and t = 2, so df2 = 36. It need not be a whole number in
        // general.
        const long double df2 = r * t - 2 * u;
        // L^(-1/t) - 1 as expm1 of -log(L) / t
        m.wilks = statistic(wilks, std::expm1(-logWilks / t) * df2 / (p * q), p * q, df2);
    }
    {
        const long double a = 2 * mm + s + 1;
        // In the example b = 34, giving 6 and 34 df.
        const long double b = 2 * (s * n + 1);
        m.hotellingLawley = statistic(trace, b * trace / (s * s * a), s * a, b);
    }
    {
        const long double big = std::max(p, q);
        // 3 and 19 df in the example. With more than one nonzero eigenvalue possible this F is an
        // upper bound, so its p is a lower bound.
        const long double df2 = nu - big + q;
        m.roy = statistic(largest, df2 * largest / big, big, df2);
    }
}

} // namespace

std::vector<MultivariateEffect> multivariateTests(const DesignAnalysis &analysis,
                                                  const CheckedDesign &design) {
    const Design &d = design.design;
    std::vector<std::int32_t> wl, bl;
    for (const WithinFactor &f : d.within) {
        wl.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    for (const BetweenFactor &f : d.between) {
        bl.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    const FactorialBasis withinBasis(wl);
    const FactorialBasis betweenBasis(bl);
    const GroupMoments &moments = analysis.moments;

    std::vector<MultivariateEffect> out;
    for (const DesignEffect &e : analysis.effects) {
        // Skipped effects get no entry, so results must be matched by effect and not by position
        // in analysis.effects.
        if (e.within == 0 || e.df <= 1) {
            continue;
        }
        MultivariateEffect m;
        m.effect = e.name;
        m.between = e.between;
        m.within = e.within;
        const std::vector<std::int32_t> coords = withinBasis.coordinates(e.within);
        m.responses = static_cast<std::int64_t>(coords.size());
        m.hypothesisDf = betweenBasis.degreesOfFreedom(e.between);
        m.errorDf = std::int64_t{analysis.subjects} - analysis.groups;
        // Effects with the same between term share one solved hypothesis; their within parts only
        // pick different columns of it.
        const auto hypothesis =
            std::find_if(analysis.hypotheses.begin(), analysis.hypotheses.end(),
                         [&](const BetweenHypothesis &h) { return h.between == e.between; });
        if (hypothesis == analysis.hypotheses.end() || hypothesis->singular) {
            undefinedAll(m, texts::kSingularHypothesis);
        } else if (!moments.scatter) {
            undefinedAll(m, moments.scatterReason);
        } else if (m.errorDf < m.responses) {
            undefinedAll(m, texts::kTooFewErrorDf);
        } else {
            const auto p = static_cast<Eigen::Index>(coords.size());
            const Eigen::Index r = hypothesis->solved.rows();
            ConditionMatrix error(p, p);
            ConditionMatrix y(r, p); // L_V^-1 Theta, the hypothesis SSCP being y' y
            for (Eigen::Index a = 0; a < p; ++a) {
                const auto ca = coords[static_cast<std::size_t>(a)];
                y.col(a) = hypothesis->solved.col(ca);
                for (Eigen::Index b = 0; b < p; ++b) {
                    error(a, b) = (*moments.scatter)(ca, coords[static_cast<std::size_t>(b)]);
                }
            }
            // Averaging with the transpose evens out rounding differences between the two
            // triangles. The factor is used only after the checks below, the finite one first, so
            // that an overflow is not reported as a singular covariance.
            const Eigen::LLT<ConditionMatrix> factor((error + error.transpose()) / 2);
            if (!error.allFinite() || !y.allFinite()) {
                undefinedAll(m, reasons::kOverflow);
            } else if (factor.info() != Eigen::Success) {
                undefinedAll(m, reasons::kSingularCovariance);
            } else {
                // the eigenvalues of E^-1 H are those of z z' (or z' z), z = y L_E^-T
                const ConditionMatrix z =
                    factor.matrixL().solve(y.transpose()).transpose(); // r x p
                // Both products have the same nonzero eigenvalues, so the smaller is solved: with
                // r = 1 and p = 5 it is 1 x 1 and not 5 x 5.
                const ConditionMatrix gram =
                    r < p ? ConditionMatrix(z * z.transpose()) : ConditionMatrix(z.transpose() * z);
                const Eigen::SelfAdjointEigenSolver<ConditionMatrix> solver(gram,
                                                                            Eigen::EigenvaluesOnly);
                if (solver.info() != Eigen::Success || !gram.allFinite()) {
                    undefinedAll(m, reasons::kNoEigenvalues);
                } else {
                    // When r < p the solver returns r values and the rest stay 0, which add
                    // nothing to the sums.
                    std::vector<long double> lambda(static_cast<std::size_t>(p), 0);
                    for (Eigen::Index i = 0; i < solver.eigenvalues().size(); ++i) {
                        // A Gram matrix has no negative eigenvalues; the max removes those that
                        // rounding makes.
                        lambda[static_cast<std::size_t>(i)] =
                            std::max(solver.eigenvalues()(i), 0.0L);
                    }
                    fromEigenvalues(m, lambda);
                }
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace rmanova::design
