/*
 * Splits each two-factor effect into simple effects: one factor is tested at each level of the
 * other, then the roles are swapped. For each level the moments and the design are both cut down
 * to that part, and testEffects runs the remaining factor's main effect on them. The p values are
 * then adjusted across the levels of the factor held fixed. A 2 x 3 interaction thus gives 3 + 2 =
 * 5 simple effects in two families.
 */
#include "statistics/design/cell_moments.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>

namespace rmanova::design {
namespace {

// One of the effect's two factors: within or between, and its index among those.
struct FactorRef {
    bool between = false;
    int index = 0;
};

// Lists the between factors first, then the within ones, each kind by index.
std::vector<FactorRef> factorsOf(const DesignEffect &e, const Design &d) {
    std::vector<FactorRef> out;
    for (std::size_t f = 0; f < d.between.size(); ++f) {
        if (e.between & (Term{1} << f)) {
            out.push_back({true, static_cast<int>(f)});
        }
    }
    for (std::size_t f = 0; f < d.within.size(); ++f) {
        if (e.within & (Term{1} << f)) {
            out.push_back({false, static_cast<int>(f)});
        }
    }
    return out;
}

const std::string &nameOf(const Design &d, FactorRef f) {
    return f.between ? d.between[static_cast<std::size_t>(f.index)].name
                     : d.within[static_cast<std::size_t>(f.index)].name;
}

const std::vector<std::string> &levelsOf(const Design &d, FactorRef f) {
    return f.between ? d.between[static_cast<std::size_t>(f.index)].levels
                     : d.within[static_cast<std::size_t>(f.index)].levels;
}

// p adjusted across one simple effect's levels, as post_hoc.cpp adjusts a family (Tukey's
// becoming Sidak's).
void adjustAcross(std::vector<SimpleEffect>::iterator first,
                  std::vector<SimpleEffect>::iterator last, Adjustment how) {
    // Counts all levels, also those without a p, so a missing test doesn't soften the correction.
    // With one level the formulas leave p unchanged, apart from rounding.
    const auto n = static_cast<long double>(last - first);
    std::vector<std::vector<SimpleEffect>::iterator> order;
    for (auto it = first; it != last; ++it) {
        // An entry without a test takes its stored reason as an undefined p.
        const Value p = it->test ? it->test->p : Value::undefined(it->reason);
        if (how == Adjustment::none || !p.defined()) {
            it->pAdjusted = p;
            continue;
        }
        const long double v = *p.value;
        if (how == Adjustment::bonferroni) {
            it->pAdjusted = Value::of(std::min(1.0L, n * v));
        } else if (how == Adjustment::tukey || how == Adjustment::sidak) {
            // 1 - (1 - v)^n, so p = 0.02 across 4 levels becomes 1 - 0.98^4 = 0.0776.
            it->pAdjusted = Value::of(std::clamp(-std::expm1(n * std::log1p(-v)), v, 1.0L));
        } else {
            // Holm has to wait until all p values are known. The iterators stay valid because
            // nothing is added to the vector here.
            order.push_back(it);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](auto a, auto b) { return *a->test->p.value < *b->test->p.value; });
    // With p values 0.02 and 0.025 and a third undefined, n is 3: the products are 0.06 and 0.05,
    // and the running maximum lifts the second to 0.06.
    long double running = 0;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const long double scaled = (n - static_cast<long double>(r)) * *order[r]->test->p.value;
        running = std::max(running, std::min(1.0L, scaled));
        order[r]->pAdjusted = Value::of(running);
    }
}

} // namespace

std::vector<SimpleEffect> simpleEffects(const DesignAnalysis &analysis, const CheckedDesign &design,
                                        Adjustment adjust, const CancelCheck &cancelled) {
    const Design &d = design.design;
    std::vector<std::int32_t> wl;
    for (const WithinFactor &f : d.within) {
        wl.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    const CellMoments cells = cellMoments(analysis, FactorialBasis(wl));

    std::vector<SimpleEffect> out;
    for (const DesignEffect &e : analysis.effects) {
        if (e.factors.size() != 2) {
            continue;
        }
        const std::vector<FactorRef> pair = factorsOf(e, d);
        for (int tested = 0; tested < 2; ++tested) {
            const FactorRef effect = pair[static_cast<std::size_t>(tested)];
            const FactorRef at = pair[static_cast<std::size_t>(1 - tested)];
            const std::vector<std::string> &atLevels = levelsOf(d, at);
            // An index, since push_back may move the elements and invalidate iterators.
            const std::size_t first = out.size();
            for (std::size_t level = 0; level < atLevels.size(); ++level) {
                throwIfCancelled(cancelled);
                SimpleEffect s;
                s.interaction = e.name;
                s.effect = nameOf(d, effect);
                s.at = {nameOf(d, at), atLevels[level]};
                const auto l = static_cast<std::int32_t>(level);
                std::optional<EffectMoments> part;
                Design partDesign;
                // The moments and the design must lose the same factor, or the term bits tested
                // below would point at the wrong one.
                if (at.between) {
                    part = groupPartMoments(analysis.moments, d, at.index, l);
                    partDesign = withoutBetweenFactor(d, at.index);
                } else {
                    part = conditionPartMoments(cells, wl, at.index, l);
                    partDesign = withoutWithinFactor(d, at.index);
                }
                if (!part) {
                    s.reason = cells.scatterReason;
                    s.pAdjusted = Value::undefined(s.reason);
                    out.push_back(std::move(s));
                    continue;
                }
                // the tested factor's main effect in the part's design
                EffectTerms tested;
                // Removing a factor moves later ones of the same kind down by one. With between
                // factors 0 and 2, testing 2 at a level of 0 uses index 1, while testing 0 at a
                // level of 2 keeps 0. Factors of the other kind don't shift.
                const int index =
                    effect.index - (effect.between == at.between && at.index < effect.index);
                (effect.between ? tested.between : tested.within) = Term{1} << index;
                EffectTests tests =
                    testEffects(partDesign, *part, analysis.ciLevel, cancelled, tested);
                // One term was asked for, so its result is the first.
                if (!tests.effects.empty()) {
                    s.test = std::move(tests.effects.front());
                }
                out.push_back(std::move(s));
            }
            // The family is what this pass of the loop added: one factor's tests at the other's
            // levels.
            adjustAcross(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), adjust);
        }
    }
    return out;
}

} // namespace rmanova::design
