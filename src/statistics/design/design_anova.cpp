/*
 * Tests the effects of a design from moments gathered in one pass over the data. analyseDesign
 * checks its input, collects the moments by group, and passes their reduced form to testEffects,
 * which also accepts moments obtained otherwise and can be limited to one effect. There the
 * between hypotheses are solved once for all within coordinates, and each effect's sum of squares
 * is then read off the columns its within term covers. A result that cannot be computed becomes an
 * undefined Value with a reason, which the later steps test before using the number.
 */
#include "statistics/design/design_anova.h"

#include "statistics/anova/effect_size_intervals.h"
#include "statistics/design/design_texts.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <Eigen/Cholesky>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rmanova::design {
namespace {

// NaN as well as infinity is turned into an undefined Value, so whatever passes through here
// defined is a finite number.
Value finite(long double v) {
    return std::isfinite(v) ? Value::of(v) : Value::undefined(reasons::kOverflow);
}

Value probability(const std::optional<long double> &p, const Word &why) {
    return p ? Value::of(*p) : Value::undefined(why);
}

Value meanSquare(const Value &ss, std::int64_t df) {
    // Tested before the sum of squares, so that a lack of degrees of freedom is the reason given
    // even when both are missing.
    if (df == 0) {
        return Value::undefined(reasons::kNoDegreesOfFreedom);
    }
    if (!ss.defined()) {
        return ss;
    }
    return finite(*ss.value / static_cast<long double>(df));
}

// part / whole, not defined when the whole is 0 or either is not defined.
Value share(const Value &part, const Value &whole) {
    if (!part.defined()) {
        return part;
    }
    if (!whole.defined()) {
        return whole;
    }
    // Negated rather than written as <= 0, so that a NaN is refused together with zero and
    // negative wholes.
    if (!(*whole.value > 0)) {
        return Value::undefined(reasons::kNoVariation);
    }
    return finite(*part.value / *whole.value);
}

// The F ratio. An undefined numerator gives its reason first, then an undefined error; a zero and
// a negative error mean square are told apart by their reasons, and neither is divided by.
Value ratio(const Value &ms, const Value &errorMs) {
    if (!ms.defined()) {
        return ms;
    }
    if (!errorMs.defined()) {
        return errorMs;
    }
    if (*errorMs.value == 0) {
        return Value::undefined(reasons::kZeroResidual);
    }
    if (*errorMs.value < 0) {
        return Value::undefined(reasons::kNegativeResidual);
    }
    return finite(*ms.value / *errorMs.value);
}

// An undefined F gives p the general reason that F is undefined, not F's own. The degrees of
// freedom are not whole numbers when corrected() calls this.
Value upperTail(const Value &F, long double df1, long double df2) {
    if (!F.defined()) {
        return Value::undefined(reasons::kUndefinedF);
    }
    return probability(distributions::fUpperTail(*F.value, df1, df2), reasons::kNoDegreesOfFreedom);
}

std::vector<std::int32_t> levelCounts(const std::vector<WithinFactor> &factors) {
    std::vector<std::int32_t> counts;
    for (const WithinFactor &f : factors) {
        counts.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    return counts;
}

std::vector<std::int32_t> levelCounts(const std::vector<BetweenFactor> &factors) {
    std::vector<std::int32_t> counts;
    for (const BetweenFactor &f : factors) {
        counts.push_back(static_cast<std::int32_t>(f.levels.size()));
    }
    return counts;
}

// The hypotheses of every between term on every within coordinate (design_anova.h).
std::vector<BetweenHypothesis> hypotheses(const EffectMoments &m, const FactorialBasis &between,
                                          const std::vector<Term> &terms,
                                          const CancelCheck &cancelled) {
    const auto g = static_cast<Eigen::Index>(m.counts.size());
    const Eigen::Index k = m.conditions;
    ConditionMatrix contrasts = m.basisMeans; // P zbar, g x k
    // Each within coordinate is one column of g adjacent values, so the between transform is
    // applied column by column; this relies on the matrix being stored by columns.
    for (Eigen::Index j = 0; j < k; ++j) {
        between.transform(contrasts.data() + j * g);
    }
    ConditionMatrix v = ConditionMatrix::Zero(g, g); // P diag(1 / n) P'
    for (Eigen::Index c = 0; c < g; ++c) {
        // Needs every group to have a subject, which checkDesign guarantees for the designs it
        // accepts.
        v(c, c) = 1 / static_cast<long double>(m.counts[static_cast<std::size_t>(c)]);
    }
    // The two-sided product takes two passes: this one over the columns multiplies by P from the
    // left, the next, stepping g values at a time along the rows, by P' from the right.
    for (Eigen::Index c = 0; c < g; ++c) {
        between.transform(v.data() + c * g);
    }
    for (Eigen::Index c = 0; c < g; ++c) {
        between.transform(v.data() + c, g);
    }

    std::vector<BetweenHypothesis> out;
    out.reserve(terms.size());
    // For each term, theta holds its rows of the contrasts and vt their covariance up to the error
    // variance; the sum of squares is theta' vt^-1 theta. For groups of 2 and 3 subjects whose
    // means differ by 5, the contrast (1, -1) / sqrt(2) gives theta^2 = 12.5 and vt = (1/2 + 1/3)
    // / 2 = 5/12, hence 30, the same as 2 * 3 / 5 * 25.
    for (const Term term : terms) {
        throwIfCancelled(cancelled);
        const std::vector<std::int32_t> rows = between.coordinates(term);
        const auto r = static_cast<Eigen::Index>(rows.size());
        ConditionMatrix vt(r, r);
        ConditionMatrix theta(r, k);
        for (Eigen::Index a = 0; a < r; ++a) {
            theta.row(a) = contrasts.row(rows[static_cast<std::size_t>(a)]);
            for (Eigen::Index b = 0; b < r; ++b) {
                vt(a, b) = v(rows[static_cast<std::size_t>(a)], rows[static_cast<std::size_t>(b)]);
            }
        }
        BetweenHypothesis h;
        h.between = term;
        // Rounding in the two passes can leave the halves of vt slightly different, and the
        // factorization reads only one triangle; averaging with the transpose uses both.
        const Eigen::LLT<ConditionMatrix> factor((vt + vt.transpose()) / 2);
        // On failure the solution is filled with zeros to keep its shape, so callers must look at
        // this flag before trusting a sum of squares of 0.
        h.singular = factor.info() != Eigen::Success;
        // theta' (L L')^-1 theta as the products of L^-1 theta: its diagonal never below 0
        h.solved = h.singular ? ConditionMatrix::Zero(r, k)
                              : ConditionMatrix(factor.matrixL().solve(theta));
        out.push_back(std::move(h));
    }
    return out;
}

// The order of the cases matters: a single coordinate is settled without error df or scatter, and
// only the last case reads the scatter.
EffectSphericity withinSphericity(const EffectMoments &m, const std::vector<std::int32_t> &coords,
                                  std::int64_t errorDf) {
    const auto p = static_cast<std::int64_t>(coords.size());
    EffectSphericity s;
    if (p < 2) {
        s.mauchlyReason = texts::kOneDfEffect;
        // One coordinate has a single variance and so nothing to be unequal: both epsilons are
        // exactly 1, and the corrected tests repeat the uncorrected one.
        s.greenhouseGeisser = s.huynhFeldt = 1;
    } else if (errorDf < p) {
        // With fewer error df than coordinates the block of the scatter is singular. A factor with
        // 4 levels has p = 3 and needs at least 3.
        s.mauchlyReason = s.epsilonReason = texts::kTooFewErrorDf;
    } else if (!m.scatter) {
        s.mauchlyReason = s.epsilonReason = m.scatterReason;
    } else {
        const auto size = static_cast<Eigen::Index>(p);
        ConditionMatrix block(size, size);
        for (Eigen::Index a = 0; a < size; ++a) {
            for (Eigen::Index b = 0; b < size; ++b) {
                // `coords` indexes the scatter of all k coordinates; the block keeps only the rows
                // and columns of this within term.
                block(a, b) = (*m.scatter)(coords[static_cast<std::size_t>(a)],
                                           coords[static_cast<std::size_t>(b)]);
            }
        }
        s = effectSphericity(block, errorDf, m.conditions);
    }
    return s;
}

// Scales both degrees of freedom by epsilon and leaves F as it is: epsilon 0.75 with 2 and 18 df
// gives 1.5 and 13.5. F, df and errorDf of `e` must already be set.
std::optional<CorrectedTest> corrected(const std::optional<long double> &epsilon,
                                       const DesignEffect &e) {
    if (!epsilon) {
        return std::nullopt;
    }
    CorrectedTest c;
    c.epsilon = *epsilon;
    c.df1 = *epsilon * static_cast<long double>(e.df);
    c.df2 = *epsilon * static_cast<long double>(e.errorDf);
    c.p = upperTail(e.F, c.df1, c.df2);
    return c;
}

// Generalized eta squared of every effect, as afex's ges (design_anova.h).
void generalizedEtaSquared(std::vector<DesignEffect> &effects, const Value &errorStrata,
                           Term observed) {
    // The denominator is the error of all strata, the effect's own sum of squares and those of the
    // other effects involving an observed factor. With errors 55, A 30, an observed G 10 and A:G
    // 5, A gets 30 / (55 + 30 + 10 + 5) = 0.3. This is why `effects` must still hold every effect
    // of the design.
    for (DesignEffect &e : effects) {
        if (e.errorDf == 0) {
            e.generalizedEtaSquared = Value::undefined(reasons::kNoDegreesOfFreedom);
            continue;
        }
        Value whole = errorStrata;
        for (const DesignEffect &other : effects) {
            // Stops at the first undefined term, whose reason then becomes the result's.
            if (!whole.defined()) {
                break;
            }
            // A single condition for both cases, so an effect that itself involves an observed
            // factor is added once: G above gets 10 / (55 + 10 + 5).
            if (&other == &e || (other.between & observed) != 0) {
                whole = other.ss.defined() ? Value::of(*whole.value + *other.ss.value) : other.ss;
            }
        }
        e.generalizedEtaSquared = share(e.ss, whole);
    }
}

// Returns the cells group by group with the conditions in order, followed, when there are several
// groups, by one row per condition over all subjects, marked kAllGroups.
std::vector<CellDescriptive> describeCells(const GroupMoments &m, long double level) {
    const auto k = static_cast<Eigen::Index>(m.conditions);
    const auto g = static_cast<Eigen::Index>(m.groups);
    std::vector<CellDescriptive> cells;
    cells.reserve(static_cast<std::size_t>((g + 1) * k));
    // `squares` is the sum of squared deviations about `mean`, not yet divided. For n = 4 and
    // squares 12, sd = sqrt(12 / 3) = 2 and se = 2 / sqrt(4) = 1, and the interval uses t with 3
    // df.
    const auto describe = [&](std::int32_t group, Eigen::Index j, std::int32_t n, long double mean,
                              long double squares) {
        CellDescriptive d;
        d.group = group;
        d.condition = static_cast<std::int32_t>(j);
        d.n = n;
        d.mean = finite(mean);
        // A single subject still has a mean, but the spread would divide by n - 1 = 0.
        if (n < 2) {
            d.sd = d.se = d.ciLow = d.ciHigh = Value::undefined(reasons::kOneSubject);
        } else {
            const auto count = static_cast<long double>(n);
            const long double sd = std::sqrt(squares / (count - 1));
            const long double se = sd / std::sqrt(count);
            d.sd = finite(sd);
            d.se = finite(se);
            const auto t = distributions::tUpperQuantile((1 - level) / 2, count - 1);
            if (!t) {
                d.ciLow = d.ciHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
            } else {
                d.ciLow = finite(mean - *t * se);
                d.ciHigh = finite(mean + *t * se);
            }
        }
        cells.push_back(std::move(d));
    };
    for (Eigen::Index c = 0; c < g; ++c) {
        for (Eigen::Index j = 0; j < k; ++j) {
            describe(static_cast<std::int32_t>(c), j, m.counts[static_cast<std::size_t>(c)],
                     m.means(c, j), m.squares(c, j));
        }
    }
    // each condition over all subjects: the groups' sums merged about the overall mean
    if (g == 1) {
        // With one group the overall rows would only repeat its cells.
        return cells;
    }
    const auto total = static_cast<long double>(m.subjects);
    for (Eigen::Index j = 0; j < k; ++j) {
        // The weighted mean is formed from the centred means, and the reference is added back only
        // for the reported mean, so a large common level costs the spread no digits.
        long double centred = 0;
        for (Eigen::Index c = 0; c < g; ++c) {
            centred += static_cast<long double>(m.counts[static_cast<std::size_t>(c)]) *
                       m.centredMeans(c, j);
        }
        centred /= total;
        long double squares = 0;
        for (Eigen::Index c = 0; c < g; ++c) {
            const long double d = m.centredMeans(c, j) - centred;
            // Each group adds its own spread and that of its mean about the overall one. Groups of
            // 1 and 3 with centred means 4 and 0 have the overall mean 1, so the second part is 1
            // * 9 + 3 * 1 = 12.
            squares += m.squares(c, j) +
                       static_cast<long double>(m.counts[static_cast<std::size_t>(c)]) * d * d;
        }
        describe(kAllGroups, j, m.subjects, m.reference[static_cast<std::size_t>(j)] + centred,
                 squares);
    }
    return cells;
}

std::string effectName(const std::vector<std::string> &factors) {
    std::string name;
    for (std::size_t f = 0; f < factors.size(); ++f) {
        name += (f == 0 ? "" : ":") + factors[f];
    }
    return name;
}

} // namespace

EffectMoments effectMoments(const GroupMoments &moments) {
    EffectMoments m;
    m.subjects = moments.subjects;
    m.conditions = moments.conditions;
    m.counts = moments.counts;
    m.basisMeans = moments.basisMeans;
    m.errorSquares.resize(static_cast<std::size_t>(moments.conditions));
    // Pools the groups' squares into one error sum per coordinate. Being separate from the
    // scatter, these sums give the F tests even when the scatter is absent.
    for (Eigen::Index j = 0; j < moments.basisSquares.cols(); ++j) {
        m.errorSquares[static_cast<std::size_t>(j)] = moments.basisSquares.col(j).sum();
    }
    m.scatter = moments.scatter;
    m.scatterReason = moments.scatterReason;
    return m;
}

// The moments must match `d`: counts in its group order, one for each combination of between
// levels, and means in the coordinates of its within basis. With `only` set just that effect is
// returned, but the sums of squares of all the others are still computed, since generalized eta
// squared may need them.
EffectTests testEffects(const Design &d, const EffectMoments &m, long double ciLevel,
                        const CancelCheck &cancelled, const std::optional<EffectTerms> &only) {
    const FactorialBasis withinBasis(levelCounts(d.within));
    const FactorialBasis betweenBasis(levelCounts(d.between));
    const std::vector<Term> withinTerms = factorialTerms(static_cast<int>(d.within.size()));
    const std::vector<Term> betweenTerms = factorialTerms(static_cast<int>(d.between.size()));
    const auto groups = static_cast<std::int32_t>(m.counts.size());

    EffectTests out;
    // Solved once for all coordinates and kept in the order of betweenTerms, so that the loop
    // below can pick a hypothesis by the index t.
    out.hypotheses = hypotheses(m, betweenBasis, betweenTerms, cancelled);
    // N - g, which each within coordinate contributes to the error df: 20 subjects in 2 groups
    // give 18, and a within factor of 3 levels, with its 2 coordinates, 36. It is 0 when each
    // group has one subject.
    const std::int64_t errorDfPerCoordinate = std::int64_t{m.subjects} - groups;
    Term observed = 0;
    for (std::size_t f = 0; f < d.between.size(); ++f) {
        // Bit f stands for between factor f, as in the between terms, so a bitwise and tells
        // whether an effect involves an observed factor.
        observed |= d.between[f].observed ? Term{1} << f : 0;
    }

    long double errorStrata = 0;
    for (const Term w : withinTerms) {
        throwIfCancelled(cancelled);
        const std::vector<std::int32_t> coords = withinBasis.coordinates(w);
        const auto p = static_cast<std::int64_t>(coords.size());
        long double errorSs = 0;
        for (const std::int32_t j : coords) {
            errorSs += m.errorSquares[static_cast<std::size_t>(j)];
        }
        // Added for every within term, the between stratum (w = 0) included and whatever `only`
        // asks for, as generalized eta squared divides by the total.
        errorStrata += errorSs;
        out.strata.push_back({w, finite(errorSs), p * errorDfPerCoordinate});
        EffectSphericity sphericity;
        // The between stratum has no sphericity to test; the epsilons stay unset, so corrected()
        // gives no corrected tests.
        if (w == 0) {
            sphericity.mauchlyReason = sphericity.epsilonReason = texts::kBetweenEffect;
        } else if (!only || only->within == w) {
            sphericity = withinSphericity(m, coords, errorDfPerCoordinate);
        }
        for (std::size_t t = 0; t < betweenTerms.size(); ++t) {
            const Term b = betweenTerms[t];
            if (w == 0 && b == 0) {
                continue; // the intercept
            }
            DesignEffect e;
            e.between = b;
            e.within = w;
            // Between factors are listed before within factors, each in the design's order, and
            // the effect's name follows that order.
            for (std::size_t f = 0; f < d.between.size(); ++f) {
                if (b & (Term{1} << f)) {
                    e.factors.push_back(d.between[f].name);
                }
            }
            for (std::size_t f = 0; f < d.within.size(); ++f) {
                if (w & (Term{1} << f)) {
                    e.factors.push_back(d.within[f].name);
                }
            }
            e.name = effectName(e.factors);
            const BetweenHypothesis &h = out.hypotheses[t];
            long double ss = 0;
            // Summing the squared columns of L^-1 theta over the term's coordinates gives its sum
            // of squares without a new factorization for each effect.
            for (const std::int32_t j : coords) {
                ss += h.solved.col(j).squaredNorm();
            }
            e.ss = h.singular ? Value::undefined(texts::kSingularHypothesis) : finite(ss);
            // A within factor of 3 levels crossed with 2 groups has 2 * 1 = 2 df.
            e.df = p * betweenBasis.degreesOfFreedom(b);
            e.ms = meanSquare(e.ss, e.df);
            e.errorSs = finite(errorSs);
            e.errorDf = p * errorDfPerCoordinate;
            e.errorMs = meanSquare(e.errorSs, e.errorDf);
            e.F = ratio(e.ms, e.errorMs);
            e.p =
                upperTail(e.F, static_cast<long double>(e.df), static_cast<long double>(e.errorDf));
            if (only && (only->between != b || only->within != w)) {
                out.effects.push_back(std::move(e)); // its SS for generalized eta squared
                continue;
            }
            e.mauchly = sphericity.mauchly;
            e.mauchlyReason = sphericity.mauchlyReason;
            e.greenhouseGeisser = corrected(sphericity.greenhouseGeisser, e);
            e.huynhFeldt = corrected(sphericity.huynhFeldt, e);
            e.correctionReason = sphericity.epsilonReason;
            // Without error df the error sum of squares is empty too, and the share would come out
            // as 1 for any effect with some variation.
            if (e.errorDf == 0) {
                e.partialEtaSquared = e.partialEtaSquaredLow = e.partialEtaSquaredHigh =
                    Value::undefined(reasons::kNoDegreesOfFreedom);
            } else {
                // The effect and its own error only: 30 with an error of 70 gives 30 / 100 = 0.3.
                // The interval is derived from F and its df instead.
                const Value whole = !e.ss.defined()        ? e.ss
                                    : !e.errorSs.defined() ? e.errorSs
                                                           : finite(*e.ss.value + *e.errorSs.value);
                e.partialEtaSquared = share(e.ss, whole);
                const EffectSizeInterval interval =
                    partialEtaSquaredInterval(e.F, static_cast<long double>(e.df),
                                              static_cast<long double>(e.errorDf), ciLevel);
                e.partialEtaSquaredLow = interval.low;
                e.partialEtaSquaredHigh = interval.high;
            }
            out.effects.push_back(std::move(e));
        }
    }
    // Has to wait until the loop is over, when all strata are summed and every effect has its sum
    // of squares.
    generalizedEtaSquared(out.effects, finite(errorStrata), observed);
    if (only) {
        // The effects kept only for their sums of squares go now; erasing them before the call
        // above would shrink its denominators.
        std::erase_if(out.effects, [&](const DesignEffect &e) {
            return e.between != only->between || e.within != only->within;
        });
    }
    return out;
}

DesignAnalysis analyseDesign(const DataMatrix &x, const CheckedDesign &design, long double ciLevel,
                             const CancelCheck &cancelled, const MomentLimits &limits) {
    requireCiLevel(ciLevel);
    // The group numbers and the within basis are laid out for the design's own size, so data of
    // another shape would be indexed wrongly.
    if (x.n != design.subjects || x.k != design.conditions) {
        throw TranslatedError<std::invalid_argument>(
            fillIn(texts::kDesignNotForData,
                   {std::to_string(design.subjects), std::to_string(design.conditions),
                    std::to_string(x.n), std::to_string(x.k)}));
    }
    // testEffects builds its own basis from the same levels; the two must agree, as the moments
    // are stored in these coordinates.
    const FactorialBasis withinBasis(levelCounts(design.design.within));

    DesignAnalysis out;
    out.subjects = x.n;
    out.conditions = x.k;
    out.groups = design.groups;
    out.groupSizes = design.groupSizes;
    out.ciLevel = ciLevel;
    out.moments = groupMoments(x, design.groupOf, design.groups, withinBasis, limits, cancelled);
    throwIfCancelled(cancelled);
    // Works on a reduced copy, so out.moments stays whole for the cell descriptions below and for
    // whoever receives the analysis.
    EffectTests tests = testEffects(design.design, effectMoments(out.moments), ciLevel, cancelled);
    out.effects = std::move(tests.effects);
    out.strata = std::move(tests.strata);
    out.hypotheses = std::move(tests.hypotheses);
    out.cells = describeCells(out.moments, ciLevel);
    return out;
}

} // namespace rmanova::design
