/*
 * Builds one table of means per effect, in the order of the analysis' effects, with a row for each
 * pair of a between cell and a within cell. The averages over the within conditions and the
 * grouping of the between cells are worked out per term and kept in two maps; the innermost loop
 * joins them into a mean, a standard error and an interval. All rows share one error df and one t
 * quantile. What cannot be given carries its reason instead, down to a single value.
 */
#include "statistics/design/cell_moments.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/design/design_texts.h"
#include "statistics/design/term_averages.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <cmath>
#include <map>

namespace rmanova::design {
namespace {

// The order must stay the design's, since bit f of a Term selects entry f.
std::vector<std::int32_t> withinLevels(const Design &d) {
    std::vector<std::int32_t> out;
    for (const WithinFactor &f : d.within) {
        out.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    return out;
}

std::vector<std::int32_t> betweenLevels(const Design &d) {
    std::vector<std::int32_t> out;
    for (const BetweenFactor &f : d.between) {
        out.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    return out;
}

// The number of cells of `term` in a factorial of these levels.
std::int64_t cellCount(const std::vector<std::int32_t> &levels, Term term) {
    // Starting from 1 gives the empty term one cell. With levels {2, 3}, term 1 has 2 cells, term
    // 2 has 3 and term 3 has 6.
    std::int64_t cells = 1;
    for (std::size_t f = 0; f < levels.size(); ++f) {
        if (term & (Term{1} << f)) {
            cells *= levels[f];
        }
    }
    return cells;
}

// NaN is caught here as well as infinity, and both get the overflow reason.
Value finite(long double v) {
    return std::isfinite(v) ? Value::of(v) : Value::undefined(reasons::kOverflow);
}

} // namespace

std::vector<MarginalMeansTable> marginalMeans(const DesignAnalysis &analysis,
                                              const CheckedDesign &design) {
    const Design &d = design.design;
    const std::vector<std::int32_t> wl = withinLevels(d);
    const std::vector<std::int32_t> bl = betweenLevels(d);
    const CellMoments cells = cellMoments(analysis, FactorialBasis(wl));
    const std::int64_t df = cells.errorDf;
    // Half of what the level leaves goes in each tail: a ciLevel of 0.95 asks for the upper 0.025
    // point. It stays empty without error df.
    std::optional<long double> quantile;
    if (df > 0) {
        quantile =
            distributions::tUpperQuantile((1 - analysis.ciLevel) / 2, static_cast<long double>(df));
    }
    // Effects share terms: a within factor's main effect and its interaction with a between factor
    // use the same within averages. References into a std::map outlive later insertions, so those
    // taken below stay valid.
    std::map<Term, WithinAverages> withinTerms;
    std::map<Term, BetweenAverages> betweenTerms;

    std::vector<MarginalMeansTable> out;
    std::int64_t given = 0;
    for (const DesignEffect &e : analysis.effects) {
        MarginalMeansTable table;
        table.effect = e.name;
        table.factors = e.factors;
        const std::int64_t count = cellCount(bl, e.between) * cellCount(wl, e.within);
        // The limit is on the rows of all tables together. A refused table adds nothing to
        // `given`, so a smaller one after it may still fit.
        if (given + count > kMaxMarginalMeans) {
            table.reason =
                fillIn(texts::kTooManyMarginalMeans, {std::to_string(kMaxMarginalMeans)});
            out.push_back(std::move(table));
            continue;
        }
        given += count;
        table.means.reserve(static_cast<std::size_t>(count));
        auto w = withinTerms.find(e.within);
        if (w == withinTerms.end()) {
            w = withinTerms.emplace(e.within, withinAverages(cells, wl, e.within)).first;
        }
        auto b = betweenTerms.find(e.between);
        if (b == betweenTerms.end()) {
            b = betweenTerms.emplace(e.between, betweenAverages(bl, cells.counts, e.between)).first;
        }
        const WithinAverages &within = w->second;
        const BetweenAverages &between = b->second;
        for (std::int32_t t = 0; t < between.cells.size; ++t) {
            const std::vector<std::int32_t> &groups = between.groups[static_cast<std::size_t>(t)];
            // Groups count equally whatever their size: group means of 2 and 4 give 3, even with
            // 10 and 30 subjects.
            const auto members = static_cast<long double>(groups.size());
            for (std::int32_t a = 0; a < within.cells.size; ++a) {
                MarginalMean mm;
                // Between levels are listed first, then within levels; factors[i] is the factor's
                // place in the design, while levelIn takes its place i within the term.
                for (std::size_t i = 0; i < between.cells.factors.size(); ++i) {
                    const BetweenFactor &f =
                        d.between[static_cast<std::size_t>(between.cells.factors[i])];
                    mm.levels.push_back(
                        {f.name, f.levels[static_cast<std::size_t>(levelIn(between.cells, t, i))]});
                }
                for (std::size_t i = 0; i < within.cells.factors.size(); ++i) {
                    const WithinFactor &f =
                        d.within[static_cast<std::size_t>(within.cells.factors[i])];
                    mm.levels.push_back(
                        {f.name, f.levels[static_cast<std::size_t>(levelIn(within.cells, a, i))]});
                }
                long double sum = 0;
                for (const std::int32_t c : groups) {
                    sum += within.means(c, a);
                }
                mm.mean = finite(sum / members);
                mm.df = df;
                // The mean stands in each of these cases; only the error and the interval depend
                // on df and covariance.
                if (df <= 0) {
                    mm.se = mm.ciLow = mm.ciHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
                } else if (within.variances.empty()) {
                    mm.se = mm.ciLow = mm.ciHigh = Value::undefined(cells.covarianceReason);
                } else {
                    const long double variance =
                        within.variances[static_cast<std::size_t>(a)] *
                        between.varianceFactor[static_cast<std::size_t>(t)];
                    // The max keeps a variance that rounding left just below zero from becoming
                    // NaN in the root. A variance that is NaN already passes through it and is
                    // marked by finite.
                    mm.se = finite(std::sqrt(std::max(variance, 0.0L)));
                    if (!mm.se.defined() || !mm.mean.defined()) {
                        // The limits take the reason of whichever is undefined, the standard
                        // error's first.
                        mm.ciLow = mm.ciHigh = mm.se.defined() ? mm.mean : mm.se;
                    } else if (!quantile) {
                        mm.ciLow = mm.ciHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
                    } else {
                        // With mean 10, standard error 2 and quantile 2.5 the interval is 5 to 15.
                        // Each limit is checked by itself, since it can overflow where the mean
                        // does not.
                        mm.ciLow = finite(*mm.mean.value - *quantile * *mm.se.value);
                        mm.ciHigh = finite(*mm.mean.value + *quantile * *mm.se.value);
                    }
                }
                table.means.push_back(std::move(mm));
            }
        }
        out.push_back(std::move(table));
    }
    return out;
}

} // namespace rmanova::design
