/*
 * Compares the levels of each factor of each effect pair by pair and builds one table per effect
 * and factor. Cell moments and averages over the effect's between and within terms give a pair's
 * difference; its variance and df come either from the comparison's own covariance or from the
 * pooled error strata. test() turns these into se, t and p, and adjust() then corrects p within a
 * family, the pairs that share one cell of the effect's other factors. A quantity that can't be
 * computed travels on as an undefined Value with its reason, so a table can hold gaps.
 */
#include "statistics/design/cell_moments.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/design/design_texts.h"
#include "statistics/design/studentized_range.h"
#include "statistics/design/term_averages.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace rmanova::design {
namespace {

// Turns an infinite or NaN result into an undefined Value, so that overflow in a sum or quotient
// reaches the caller as a reason.
Value finite(long double v) {
    return std::isfinite(v) ? Value::of(v) : Value::undefined(reasons::kOverflow);
}

// One error stratum of the univariate model: its mean square and df.
struct Stratum {
    Value ms;
    std::int64_t df = 0;
};

// Keys each mean square by the stratum's within term, the bit mask pooledSpread walks through. A
// stratum without a usable mean square stays in the map with its reason, since pooledSpread looks
// it up with at(), which throws on an absent key.
std::map<Term, Stratum> strataOf(const DesignAnalysis &analysis) {
    std::map<Term, Stratum> out;
    for (const ErrorStratum &s : analysis.strata) {
        Stratum st;
        st.df = s.df;
        if (s.df == 0) {
            st.ms = Value::undefined(reasons::kNoDegreesOfFreedom);
        } else if (!s.ss.defined()) {
            st.ms = s.ss;
        } else {
            st.ms = finite(*s.ss.value / static_cast<long double>(s.df));
        }
        out[s.within] = st;
    }
    return out;
}

// |z_S|^2 of a comparison's condition weights in the within basis (design_follow_up.h):
// `compared` the within factor compared (-1 for a between factor).
long double stratumWeight(const std::vector<std::int32_t> &levels, Term stratum, int compared) {
    // The weight is a product over all within factors. With levels {3, 4} and factor 0 compared,
    // stratum {0} gets 2 * 1/4 = 0.5 and stratum {0, 1} gets 2 * 3/4 = 1.5. Together they make 2,
    // the squared length of a difference between two single conditions.
    long double w = 1;
    for (std::size_t f = 0; f < levels.size(); ++f) {
        const auto l = static_cast<long double>(levels[f]);
        if (!(stratum & (Term{1} << f))) {
            w /= l;
        } else if (static_cast<int>(f) == compared) {
            w *= 2;
        } else {
            // A factor with one level gives 0 here, which makes pooledSpread pass over the
            // stratum.
            w *= 1 - 1 / l;
        }
    }
    return w;
}

// The variance and df of a comparison: the difference's variance `variance` (separate) or
// the strata's parts (pooled).
struct Spread {
    Value variance;
    Value df;
};

// Sums groupFactor * MS * weight over the strata that feed the comparison and combines their df by
// Satterthwaite's formula. `effectWithin` is the within part of the effect, `groupFactor` the
// share that comes from averaging over groups. `strata` must hold each term visited.
Spread pooledSpread(const std::map<Term, Stratum> &strata, const std::vector<std::int32_t> &levels,
                    Term effectWithin, int compared, long double groupFactor) {
    long double sum = 0;
    long double denominator = 0;
    std::int64_t onlyDf = 0;
    int parts = 0;
    // every within term inside the effect's within part (and holding the compared factor)
    for (Term s = effectWithin;; s = (s - 1) & effectWithin) {
        if (compared < 0 || (s & (Term{1} << compared))) {
            const Stratum &stratum = strata.at(s);
            const long double weight = stratumWeight(levels, s, compared);
            if (weight > 0) {
                // One undefined mean square with a positive weight makes the whole variance
                // unknown; its reason stands for both variance and df.
                if (!stratum.ms.defined()) {
                    return {stratum.ms, stratum.ms};
                }
                const long double v = groupFactor * *stratum.ms.value * weight;
                // A stratum with zero mean square adds nothing to the variance, so it doesn't
                // count as a part either. If one other stratum remains, its exact df is used.
                if (v > 0) {
                    sum += v;
                    denominator += v * v / static_cast<long double>(stratum.df);
                    onlyDf = stratum.df;
                    ++parts;
                }
            }
        }
        if (s == 0) {
            break;
        }
    }
    // A variance of 0 is a defined value here; test() then reports t and p as undefined for zero
    // variance.
    if (parts == 0) {
        return {Value::of(0), Value::undefined(reasons::kZeroVariance)};
    }
    if (parts == 1) {
        return {finite(sum), Value::of(static_cast<long double>(onlyDf))};
    }
    // Parts of 4 on 10 df and 1 on 20 df give 5 * 5 / (16/10 + 1/20) = 25 / 1.65, about 15.2 df.
    // Overflowing or vanishing squares can spoil the quotient, hence the check below.
    const long double df = sum * sum / denominator;
    return {finite(sum), std::isfinite(df) && df > 0 ? Value::of(df)
                                                     : Value::undefined(texts::kNoSatterthwaiteDf)};
}

// Fills difference, df, se, t and p in order of dependence. The first undefined input passes its
// reason to what is derived from it, while values already known, such as the difference, are kept.
// As a result p is defined only if t and df are, which adjust() relies on.
void test(PostHocComparison &c, long double difference, const Spread &spread) {
    c.difference = finite(difference);
    c.df = spread.df;
    if (!spread.variance.defined()) {
        c.se = c.t = c.p = spread.variance;
        return;
    }
    // Rounding in the variance of a difference can leave a tiny negative number, which the square
    // root would turn into NaN.
    c.se = finite(std::sqrt(std::max(*spread.variance.value, 0.0L)));
    if (!c.se.defined() || !c.difference.defined()) {
        c.t = c.p = c.se.defined() ? c.difference : c.se;
        return;
    }
    // A zero se leaves t without a value even when the difference is not zero.
    if (!(*c.se.value > 0)) {
        c.t = c.p = Value::undefined(reasons::kZeroVariance);
        return;
    }
    c.t = finite(*c.difference.value / *c.se.value);
    if (!c.t.defined()) {
        c.p = c.t;
    } else if (!c.df.defined()) {
        c.p = c.df;
    } else {
        const auto p = distributions::tTwoSided(*c.t.value, *c.df.value);
        c.p = p ? Value::of(*p) : Value::undefined(reasons::kNoDegreesOfFreedom);
    }
}

// p adjusted in one family of `pairs` comparisons of `levels` levels.
void adjust(PostHocComparison *family, std::size_t pairs, std::int32_t levels, Adjustment how,
            std::map<std::int32_t, StudentizedRange> &ranges) {
    // One comparison needs no correction, whatever the method; postHocNote words this case to
    // match.
    if (how == Adjustment::none || pairs == 1) {
        for (std::size_t i = 0; i < pairs; ++i) {
            family[i].pAdjusted = family[i].p;
        }
        return;
    }
    // Comparisons with an undefined p still count in n, so a gap in the family doesn't weaken the
    // correction of the others.
    const auto n = static_cast<long double>(pairs);
    if (how == Adjustment::holm) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < pairs; ++i) {
            if (family[i].p.defined()) {
                order.push_back(i);
            } else {
                family[i].pAdjusted = family[i].p;
            }
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return *family[a].p.value < *family[b].p.value;
        });
        // Holm's step-down: the smallest p is multiplied by n, the next by n - 1, and the running
        // maximum keeps the adjusted values in the order of the raw ones. For 0.01, 0.03, 0.04 the
        // products are 0.03, 0.06, 0.04, and the last is raised to 0.06.
        long double running = 0;
        for (std::size_t r = 0; r < order.size(); ++r) {
            const long double scaled =
                (n - static_cast<long double>(r)) * *family[order[r]].p.value;
            running = std::max(running, std::min(1.0L, scaled));
            family[order[r]].pAdjusted = Value::of(running);
        }
        return;
    }
    for (std::size_t i = 0; i < pairs; ++i) {
        PostHocComparison &c = family[i];
        if (!c.p.defined()) {
            c.pAdjusted = c.p;
            continue;
        }
        const long double p = *c.p.value;
        switch (how) {
        case Adjustment::bonferroni:
            c.pAdjusted = Value::of(std::min(1.0L, n * p));
            break;
        case Adjustment::sidak:
            // This is 1 - (1 - p)^n, written with log1p and expm1 so that a very small p isn't
            // lost in rounding. For p = 0.01 and n = 3 it gives 0.029701. The lower bound p guards
            // against rounding.
            c.pAdjusted = Value::of(std::clamp(-std::expm1(n * std::log1p(-p)), p, 1.0L));
            break;
        case Adjustment::tukey: {
            // Building the distribution's table costs many integrals, so one object per number of
            // levels is kept in `ranges` and serves all families and tables of the call.
            auto range = ranges.find(levels);
            if (range == ranges.end()) {
                range = ranges.emplace(levels, StudentizedRange(levels)).first;
            }
            // The studentized range divides by the standard error of one mean, t by that of a
            // difference, hence q = sqrt(2) |t|: t = 2 becomes q = 2.83. Both t and df are defined
            // here because p is.
            const auto q =
                range->second.upperTail(std::sqrt(2.0L) * std::fabs(*c.t.value), *c.df.value);
            // never below p: the range of more than two means exceeds that of two
            c.pAdjusted = q ? Value::of(std::max(*q, p)) : Value::undefined(reasons::kUndefinedP);
            break;
        }
        default:
            c.pAdjusted = c.p;
        }
    }
}

const char *adjustmentName(Adjustment how) {
    switch (how) {
    case Adjustment::holm:
        return texts::kHolmName;
    case Adjustment::bonferroni:
        return texts::kBonferroniName;
    case Adjustment::tukey:
        return texts::kTukeyName;
    case Adjustment::sidak:
        return texts::kSidakName;
    case Adjustment::none:
        break;
    }
    return "";
}

// Reads familySize, adjust, by and error, so the caller must set these four before asking for the
// note.
Message postHocNote(const PostHocTable &t) {
    // Widened to 64 bits before multiplying; 4 levels give 4 * 3 / 2 = 6 pairs.
    const std::int64_t pairs = std::int64_t{t.familySize} * (t.familySize - 1) / 2;
    Message family;
    if (t.adjust == Adjustment::none) {
        family = texts::kPairsNotAdjusted;
    } else if (pairs == 1) {
        family = texts::kOnePairNotAdjusted;
    } else if (t.by.empty()) {
        family =
            fillIn(texts::kPairsAdjustedAll, {std::to_string(pairs), adjustmentName(t.adjust)});
    } else {
        std::vector<Message> names;
        for (const std::string &b : t.by) {
            names.push_back(fillIn(texts::kQuotedName, {b}));
        }
        family =
            fillIn(t.by.size() == 1 ? texts::kPairsAdjustedBy : texts::kPairsAdjustedByCombination,
                   {joined(names, texts::kNameSeparator), std::to_string(pairs),
                    adjustmentName(t.adjust)});
    }
    family += Message(texts::kSentenceSeparator);
    family += Message(t.error == ErrorTerm::separate ? texts::kSeparateErrorNote
                                                     : texts::kPooledErrorNote);
    return family;
}

} // namespace

// Returns a table for each factor of each effect, in the order of analysis.effects. A table over a
// size limit is still returned, with its reason and no comparisons.
std::vector<PostHocTable> postHocComparisons(const DesignAnalysis &analysis,
                                             const CheckedDesign &design, ErrorTerm error,
                                             Adjustment adjustment) {
    const Design &d = design.design;
    std::vector<std::int32_t> wl, bl;
    for (const WithinFactor &f : d.within) {
        wl.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    for (const BetweenFactor &f : d.between) {
        bl.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    const CellMoments cells = cellMoments(analysis, FactorialBasis(wl));
    const std::map<Term, Stratum> strata = strataOf(analysis);
    // Used by the separate error term for between and within factors alike. With no error df, se
    // and t can still be shown and p alone takes the reason.
    const Value separateDf = cells.errorDf > 0 ? Value::of(static_cast<long double>(cells.errorDf))
                                               : Value::undefined(reasons::kNoDegreesOfFreedom);
    // Several effects share a within or between part, so the averages are kept by term. Inserting
    // into a std::map leaves references to its other elements valid.
    std::map<Term, WithinAverages> withinTerms;
    std::map<Term, BetweenAverages> betweenTerms;
    std::map<std::int32_t, StudentizedRange> ranges;

    std::vector<PostHocTable> out;
    std::int64_t given = 0; // pairs in the tables so far
    for (const DesignEffect &e : analysis.effects) {
        auto wt = withinTerms.find(e.within);
        if (wt == withinTerms.end()) {
            wt = withinTerms.emplace(e.within, withinAverages(cells, wl, e.within)).first;
        }
        auto bt = betweenTerms.find(e.between);
        if (bt == betweenTerms.end()) {
            bt =
                betweenTerms.emplace(e.between, betweenAverages(bl, cells.counts, e.between)).first;
        }
        const WithinAverages &within = wt->second;
        const BetweenAverages &between = bt->second;
        const std::size_t betweenCount = between.cells.factors.size();
        const std::size_t factorCount = betweenCount + within.cells.factors.size();
        // the effect's cells: between cell t, within cell a -> t * |within| + a
        const std::int64_t cellCount = std::int64_t{between.cells.size} * within.cells.size;
        for (std::size_t position = 0; position < factorCount; ++position) {
            const bool betweenFactor = position < betweenCount;
            // Positions count the between factors first and then the within ones. e.factors must
            // list its names in that same order, since the same position indexes both.
            const std::size_t inTerm = betweenFactor ? position : position - betweenCount;
            const TermCells &termCells = betweenFactor ? between.cells : within.cells;
            const std::int32_t levels = termCells.levels[inTerm];
            const std::int32_t stride = termCells.strides[inTerm];
            const int factor = termCells.factors[inTerm];
            const std::vector<std::string> &levelNames =
                betweenFactor ? d.between[static_cast<std::size_t>(factor)].levels
                              : d.within[static_cast<std::size_t>(factor)].levels;

            PostHocTable table;
            table.effect = e.name;
            table.factor = e.factors[position];
            table.error = error;
            table.adjust = adjustment;
            table.familySize = levels;
            for (std::size_t i = 0; i < factorCount; ++i) {
                if (i != position) {
                    table.by.push_back(e.factors[i]);
                }
            }
            table.note = postHocNote(table);
            const std::int64_t pairs = std::int64_t{levels} * (levels - 1) / 2;
            // A 3 x 4 effect has 12 cells. Comparing the 3-level factor gives 4 families of 3
            // pairs, 12 comparisons; comparing the 4-level one gives 3 families of 6, 18
            // comparisons.
            const std::int64_t families = cellCount / levels;
            if (levels > kMaxFamilyLevels) {
                table.reason =
                    fillIn(texts::kTooManyFamilyLevels, {std::to_string(kMaxFamilyLevels)});
                out.push_back(std::move(table));
                continue;
            }
            // A refused table adds nothing to `given`, so a smaller one later on may still fit.
            if (given + pairs * families > kMaxPostHocComparisons) {
                table.reason =
                    fillIn(texts::kTooManyComparisons, {std::to_string(kMaxPostHocComparisons)});
                out.push_back(std::move(table));
                continue;
            }
            given += pairs * families;
            table.comparisons.reserve(static_cast<std::size_t>(pairs * families));
            for (std::int64_t cell = 0; cell < cellCount; ++cell) {
                const auto t = static_cast<std::int32_t>(cell / within.cells.size);
                const auto a = static_cast<std::int32_t>(cell % within.cells.size);
                if (levelIn(termCells, betweenFactor ? t : a, inTerm) != 0) {
                    continue; // each family once, from its cell at the first level
                }
                // What the family's comparisons have in common: the levels at which the other
                // factors are held.
                PostHocComparison base;
                for (std::size_t i = 0; i < factorCount; ++i) {
                    if (i == position) {
                        continue;
                    }
                    const bool b = i < betweenCount;
                    const std::size_t at = b ? i : i - betweenCount;
                    const TermCells &tc = b ? between.cells : within.cells;
                    const int f = tc.factors[at];
                    const std::vector<std::string> &names =
                        b ? d.between[static_cast<std::size_t>(f)].levels
                          : d.within[static_cast<std::size_t>(f)].levels;
                    base.at.push_back(
                        {e.factors[i],
                         names[static_cast<std::size_t>(levelIn(tc, b ? t : a, at))]});
                }
                const std::size_t first = table.comparisons.size();
                for (std::int32_t x = 0; x < levels; ++x) {
                    for (std::int32_t y = x + 1; y < levels; ++y) {
                        PostHocComparison c = base;
                        c.a = levelNames[static_cast<std::size_t>(x)];
                        c.b = levelNames[static_cast<std::size_t>(y)];
                        long double difference = 0;
                        Spread spread;
                        if (betweenFactor) {
                            const auto ta = static_cast<std::size_t>(t + x * stride);
                            const auto tb = static_cast<std::size_t>(t + y * stride);
                            // Groups in the cell weigh equally, whatever their sizes. The group's
                            // level mean is added because contrastMeans alone leaves it out, and
                            // it differs between the two cells compared.
                            const auto mean = [&](std::size_t cellT) {
                                long double sum = 0;
                                for (const std::int32_t g : between.groups[cellT]) {
                                    sum += within.contrastMeans(g, a) +
                                           cells.levelMeans[static_cast<std::size_t>(g)];
                                }
                                return sum / static_cast<long double>(between.groups[cellT].size());
                            };
                            difference = mean(ta) - mean(tb);
                            // The two cells hold different groups, so their variance factors add.
                            const long double groupFactor =
                                between.varianceFactor[ta] + between.varianceFactor[tb];
                            if (error == ErrorTerm::pooled) {
                                spread = pooledSpread(strata, wl, e.within, -1, groupFactor);
                            } else if (within.variances.empty()) {
                                spread = {Value::undefined(cells.covarianceReason), separateDf};
                            } else {
                                spread = {Value::of(groupFactor *
                                                    within.variances[static_cast<std::size_t>(a)]),
                                          separateDf};
                            }
                        } else {
                            // Adding x * stride moves to level x of the compared factor and leaves
                            // the other within factors where they are; this needs `a` to be at
                            // level 0.
                            const std::int32_t wa = a + x * stride;
                            const std::int32_t wb = a + y * stride;
                            const std::vector<std::int32_t> &groups =
                                between.groups[static_cast<std::size_t>(t)];
                            // Both means come from the same group, so its level mean would cancel
                            // and is not added.
                            for (const std::int32_t g : groups) {
                                difference +=
                                    within.contrastMeans(g, wa) - within.contrastMeans(g, wb);
                            }
                            difference /= static_cast<long double>(groups.size());
                            const long double groupFactor =
                                between.varianceFactor[static_cast<std::size_t>(t)];
                            if (error == ErrorTerm::pooled) {
                                spread = pooledSpread(strata, wl, e.within, factor, groupFactor);
                            } else if (!within.centredCovariance) {
                                spread = {Value::undefined(cells.covarianceReason), separateDf};
                            } else {
                                const ConditionMatrix &s = *within.centredCovariance;
                                // Var(a) + Var(b) - 2 Cov(a, b): variances 4 and 5 with covariance
                                // 3 give 3, less than the 9 of independent means.
                                spread = {Value::of(groupFactor *
                                                    (s(wa, wa) + s(wb, wb) - 2 * s(wa, wb))),
                                          separateDf};
                            }
                        }
                        test(c, difference, spread);
                        table.comparisons.push_back(std::move(c));
                    }
                }
                // Runs once the whole family is in place, since Holm needs all its p values
                // together. `first` is an index, so the pointer is taken after the last push_back.
                adjust(table.comparisons.data() + first, table.comparisons.size() - first, levels,
                       adjustment, ranges);
            }
            out.push_back(std::move(table));
        }
    }
    return out;
}

} // namespace rmanova::design
