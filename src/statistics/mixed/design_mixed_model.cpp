// The mixed model of a design from start to end:
//   1. the cases with nothing to estimate, each with its reason: no within factor, more than
//      kMaxMixedConditions conditions or kMaxDesignMixedCells cells;
//   2. the pattern sums (design_patterns.h; two passes), and the cases they leave without an
//      estimate: a value that is not finite, no subject or one subject with a value, the
//      limits of the patterns' work, no subject with two values, N <= p;
//   3. the REML estimate (design_reml.h) from the better (lower criterion) of the complete
//      subjects' moment estimates and lme4's start theta = 1;
//   4. at the estimate, in the scaled units: s2_e = r2 / nu, Phi, Kenward and Roger's
//      adjustment and Satterthwaite's covariance (design_inference.h);
//   5. the results in the data's units: variances times 2^2e, means r_j + 2^e (centre +
//      beta), -2 logLik plus nu 2e ln 2 and, for lme4's sum-to-zero coding, the log of its
//      determinant: logLik(sum) = logLik(cell means) - sum over the factors of (cells / l_f)
//      ln l_f; ratios (F, df, p) need no change.
// Example (md_12.1, Maxwell and Delaney's angle x noise data, complete): s2 = 3600 (subject),
// 1200 (subject:angle), 2433.3 (subject:noise), 1160 (residual); angle F(2, 18) = 40.72,
// noise F(1, 9) = 33.77, angle:noise F(2, 18) = 45.31 by either method, as the analysis of
// variance has them.
#include "statistics/mixed/design_mixed_model.h"

#include "statistics/design/design_texts.h"
#include "statistics/mixed/design_inference.h"
#include "statistics/mixed/design_mixed_texts.h"
#include "statistics/mixed/design_patterns.h"
#include "statistics/mixed/design_reml.h"
#include "statistics/mixed/kenward_roger.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/mixed/satterthwaite.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/distributions.h"
#include "statistics/values/reasons.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace rmanova::mixed {
namespace {

using design::Term;

// At most this many empty cells are named in a reason.
constexpr std::size_t kNamedCells = 3;

// `why` is used only when v is empty; a number that is present goes through finiteValue instead,
// so an overflow there does not pick up this reason.
Value undefinedIfNot(const std::optional<long double> &v, const Message &why) {
    return v ? finiteValue(*v) : Value::undefined(why);
}

// The counts keep the factors' order in the design, so entry f belongs to bit f of a Term, the bit
// that nameEverything tests. The two lists go on to DesignReml and designHypothesis, and
// reordering one would pair a term with another factor's levels.
std::vector<std::int32_t> levelCounts(const design::Design &d, bool within) {
    std::vector<std::int32_t> out;
    if (within) {
        for (const design::WithinFactor &f : d.within) {
            out.push_back(static_cast<std::int32_t>(f.levels.size()));
        }
    } else {
        for (const design::BetweenFactor &f : d.between) {
            out.push_back(static_cast<std::int32_t>(f.levels.size()));
        }
    }
    return out;
}

// The separator goes before each part except the first, so one part comes back unchanged and an
// empty list gives an empty string.
std::string joinedBy(const std::vector<std::string> &parts, const char *separator) {
    std::string out;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        out += (p == 0 ? "" : separator) + parts[p];
    }
    return out;
}

// Every effect without its tests, in the analysis of variance's order; every component
// without its variance.
void nameEverything(DesignMixedModel &out, const design::Design &d) {
    const std::vector<Term> within = design::factorialTerms(static_cast<int>(d.within.size()));
    const std::vector<Term> between = design::factorialTerms(static_cast<int>(d.between.size()));
    // The within terms vary slowest. fitDesignMixedModel relies on this order when it writes to
    // tests[0]: with one within factor and no groups, that entry is the condition effect.
    for (const Term w : within) {
        for (const Term b : between) {
            // Both sets empty is the grand mean, which has no hypothesis to test.
            if (w == 0 && b == 0) {
                continue;
            }
            DesignMixedTest t;
            t.between = b;
            t.within = w;
            std::vector<std::string> factors;
            // The product of (levels - 1) over the effect's factors: 3 angles by 2 noise levels
            // give (3 - 1)(2 - 1) = 2. A factor with a single level makes it 0, which the test
            // loop later turns into a reason instead of a test.
            std::int64_t df = 1;
            for (std::size_t f = 0; f < d.between.size(); ++f) {
                if (b & (Term{1} << f)) {
                    factors.push_back(d.between[f].name);
                    df *= static_cast<std::int64_t>(d.between[f].levels.size()) - 1;
                }
            }
            for (std::size_t f = 0; f < d.within.size(); ++f) {
                if (w & (Term{1} << f)) {
                    factors.push_back(d.within[f].name);
                    df *= static_cast<std::int64_t>(d.within[f].levels.size()) - 1;
                }
            }
            t.effect = joinedBy(factors, ":");
            t.df1 = df;
            out.tests.push_back(std::move(t));
        }
    }
    // Without a within factor there is no component to list. The caller returns early for such a
    // design, so its later use of variances.back() does not meet an empty list.
    if (d.within.empty()) {
        return;
    }
    for (const Term w : within) {
        VarianceComponent v;
        v.within = w;
        // The full set has every bit on: with two within factors it is w = 3, and 3 + 1 = 1 << 2.
        // A subject has at most one value per condition, so the subject by full-set term cannot be
        // told from the error and takes its place.
        const bool residual = w + 1 == Term{1} << d.within.size();
        if (residual) {
            v.name = texts::kResidualTerm;
        } else {
            // The empty set leaves the subject term alone; each factor in w is then appended to
            // it, as in subject:angle.
            v.name = texts::kSubjectTerm;
            for (std::size_t f = 0; f < d.within.size(); ++f) {
                if (w & (Term{1} << f)) {
                    // A factor's name comes from the data and has no translation, so the same text
                    // fills both halves of the message.
                    const std::string part = texts::kTermJoin + d.within[f].name;
                    v.name += Message(part, part);
                }
            }
        }
        out.variances.push_back(std::move(v));
    }
}

// Overwrites the results but keeps the names, the numerator df and any counts already stored, so
// an early return still lists every effect and component along with the reason. It needs
// nameEverything to have run first, since it loops over the entries made there.
void leaveUndefined(DesignMixedModel &out, const Message &why) {
    out.reason = why;
    out.logLikelihood = Value::undefined(why);
    for (VarianceComponent &v : out.variances) {
        v.variance = Value::undefined(why);
    }
    for (DesignMixedTest &t : out.tests) {
        t.F = t.df2Satterthwaite = t.pSatterthwaite = t.FKenwardRoger = t.df2KenwardRoger =
            t.pKenwardRoger = Value::undefined(why);
    }
}

// An undefined F is reported ahead of an undefined df2, so p carries the first cause when both are
// missing. The two checks also guard the dereferences below.
Value upperTail(const Value &f, long double df1, const Value &df2) {
    if (!f.defined()) {
        return Value::undefined(reasons::kUndefinedF);
    }
    if (!df2.defined()) {
        return Value::undefined(reasons::kNoDenominatorDf);
    }
    return probabilityValue(distributions::fUpperTail(*f.value, df1, *df2.value),
                            reasons::kNoDegreesOfFreedom);
}

// "群 = a, 条件 3" for the first few empty cells, and how many more.
Message emptyCellsText(const design::CheckedDesign &design,
                       const std::vector<std::int32_t> &cells) {
    // Cells are numbered group * k + condition, from 0. With k = 6, cell 8 is group 8 / 6 = 1 and
    // condition 8 % 6 = 2.
    const std::int32_t k = design.conditions;
    std::vector<Message> names;
    for (std::size_t e = 0; e < cells.size() && e < kNamedCells; ++e) {
        const std::int32_t group = cells[e] / k;
        const std::int32_t condition = cells[e] % k;
        std::vector<std::string> levels;
        // Splits the condition into one level index per within factor, in the design's factor
        // order, so f indexes both lists.
        const std::vector<std::int32_t> within = design::conditionLevels(design.design, condition);
        for (std::size_t f = 0; f < within.size(); ++f) {
            levels.push_back(
                fillIn(design::texts::kGroupLevel,
                       {design.design.within[f].name,
                        design.design.within[f].levels[static_cast<std::size_t>(within[f])]}));
        }
        const std::string cell = joinedBy(levels, design::texts::kGroupSeparator);
        // A design without between factors has no group worth naming, so the cell is described by
        // its condition alone.
        names.push_back(
            design.design.between.empty()
                ? Message(cell, cell)
                : fillIn(texts::kCellName, {design::groupName(design.design, group), cell}));
    }
    Message out = joined(names, texts::kComponentSeparator);
    // With 5 empty cells, 3 are named and the text adds that 2 more exist.
    if (cells.size() > kNamedCells) {
        out += fillIn(texts::kCellsMore, {std::to_string(cells.size() - kNamedCells)});
    }
    return out;
}

} // namespace

DesignMixedModel fitDesignMixedModel(const DataMatrix &x, const design::CheckedDesign &design,
                                     long double confidence, const CancelCheck &cancelled) {
    requireCiLevel(confidence);
    // groupOf is read per subject and the design's conditions are the columns of x, so a mismatch
    // would index past the data or assign values to the wrong cells. It is a caller's error and
    // throws, unlike data that merely cannot be estimated.
    if (x.n != design.subjects || x.k != design.conditions ||
        design.groupOf.size() != static_cast<std::size_t>(x.n)) {
        throw TranslatedError<std::invalid_argument>(
            fillIn(design::texts::kDesignNotForData,
                   {std::to_string(design.subjects), std::to_string(design.conditions),
                    std::to_string(x.n), std::to_string(x.k)}));
    }
    const design::Design &d = design.design;
    DesignMixedModel out;
    out.conditions = x.k;
    out.groups = design.groups;
    // Runs before the first possible return, because leaveUndefined fills only entries that
    // already exist.
    nameEverything(out, d);
    const std::vector<std::int32_t> withinLevels = levelCounts(d, true);
    const std::vector<std::int32_t> betweenLevels = levelCounts(d, false);
    // The first match wins. The product is taken in 64 bits so that a large design cannot overflow
    // before it is compared; past this check, groups * k is within the cell limit and the 32-bit
    // cell loops below can use it.
    const Word *before = d.within.empty()            ? &texts::kNoWithinFactor
                         : x.k > kMaxMixedConditions ? &reasons::kTooManyConditions
                         : std::int64_t{design.groups} * x.k > kMaxDesignMixedCells
                             ? &texts::kTooManyCells
                             : nullptr;
    if (before) {
        leaveUndefined(out, *before);
        return out;
    }
    // The same call and order as in nameEverything, so randomTerms[t] and out.variances[t] are the
    // same component, and the residual dropped here is variances.back().
    std::vector<Term> randomTerms = design::factorialTerms(static_cast<int>(d.within.size()));
    randomTerms.pop_back(); // the full set: the residual

    PatternLimits limits;
    limits.randomTerms = static_cast<int>(randomTerms.size());
    const DesignPatternSums sums =
        sumDesignPatterns(x, design.groupOf, design.groups, limits, cancelled);
    out.observedCells = sums.observed;
    out.subjectsUsed = sums.subjectsUsed;
    out.subjectsWithoutData = sums.subjectsWithout;
    out.patterns = static_cast<std::int32_t>(sums.patterns.size());
    for (std::int32_t cell = 0; cell < design.groups * x.k; ++cell) {
        if (sums.counts[static_cast<std::size_t>(cell)] == 0) {
            out.emptyCells.push_back(cell);
        }
    }
    // If no subject has two values, the variance between subjects and the residual variance appear
    // only as their sum and cannot be separated.
    bool repeated = false;
    for (const ObservedPattern &p : sums.patterns) {
        repeated = repeated || p.cells.size() >= 2;
    }
    // The order sets which reason is shown. A reason from the pattern sums yields nullptr here on
    // purpose: the chain stops before the check for repeated values, and the lines below then use
    // sums.reason.
    const Word *nothing = !sums.finite             ? &reasons::kOverflow
                          : sums.subjectsUsed == 0 ? &reasons::kNoObservedValues
                          : sums.subjectsUsed == 1 ? &reasons::kOneSubject
                          : !sums.reason.empty()   ? nullptr
                          : !repeated              ? &reasons::kNoRepeatedValues
                                                   : nullptr;
    if (nothing || !sums.reason.empty()) {
        leaveUndefined(out, nothing ? Message(*nothing) : sums.reason);
        return out;
    }
    throwIfCancelled(cancelled);
    const DesignReml reml(sums, withinLevels, randomTerms);
    // Written as a negation so that a NaN is refused as well as zero and negative df. The residual
    // variance is later divided by this number.
    if (!(reml.residualDf() > 0)) {
        leaveUndefined(out, reasons::kNoDegreesOfFreedom);
        return out;
    }
    // theta is a random term's standard deviation relative to the residual's, so 1 starts every
    // component at the residual variance. The moment estimates replace it only if their deviance
    // is strictly lower; a NaN deviance fails the comparison and keeps the 1s.
    std::vector<long double> start(randomTerms.size(), 1.0L);
    if (const auto moments = momentStart(reml);
        moments && reml.deviance(*moments) < reml.deviance(start)) {
        start = *moments;
    }
    RemlEstimate estimate = estimateComponents(reml, start, cancelled);
    throwIfCancelled(cancelled);
    // This has to come before *estimate.point is read for the fit.
    if (estimate.reason) {
        leaveUndefined(out, *estimate.reason);
        return out;
    }
    out.iterations = estimate.iterations;

    // The fields are filled by position: variance, phi and turned start empty and are completed
    // below, in that order, since each needs the one before. fit holds a reference to reml, so it
    // must not outlive it.
    DesignFit fit{reml, estimate.theta, std::move(*estimate.point), 0, {}, {}};
    const long double nu = reml.residualDf();
    fit.variance = fit.point.residual / nu;
    // Sigma^-1 carries a division by s2_e, so a zero, NaN or infinite variance would spoil every
    // quantity after this point.
    if (!(fit.variance > 0) || !std::isfinite(fit.variance)) {
        leaveUndefined(out, reasons::kZeroResidualVariance);
        return out;
    }
    const auto g = static_cast<std::size_t>(design.groups);
    // point.information[c] is used as A_c^-1, so multiplying it by s2_e gives the covariance of
    // group c's cell means.
    for (std::size_t c = 0; c < g; ++c) {
        fit.phi.push_back(fit.variance * fit.point.information[c]);
    }
    // Here point.between[t][c] is the B_W of random term t in group c, not something about between
    // factors. The products do not depend on a hypothesis, so they are formed once and shared by
    // all the tests.
    for (std::size_t t = 0; t < randomTerms.size(); ++t) {
        std::vector<MixedMatrix> blocks;
        for (std::size_t c = 0; c < g; ++c) {
            blocks.push_back(fit.phi[c] * fit.point.between[t][c] * fit.phi[c]);
        }
        fit.turned.push_back(std::move(blocks));
    }
    // Both depend on the fit alone and serve every hypothesis. kr may be empty; the Satterthwaite
    // results still go ahead in that case.
    const std::optional<DesignAdjustment> kr = adjustDesignCovariance(fit);
    const MixedMatrix covariance = satterthwaiteCovariance(fit);

    // the variances and the likelihood, in the data's units
    const int e = sums.exponent;
    std::vector<Message> zero;
    for (std::size_t t = 0; t < randomTerms.size(); ++t) {
        const long double theta = fit.theta[t];
        // The fit works on data divided by 2^e, so a variance grows by 2^2e on the way back: with
        // e = 3, a scaled 0.5 becomes 0.5 * 64 = 32.
        out.variances[t].variance = finiteValue(std::ldexp(theta * theta * fit.variance, 2 * e));
        // An exact comparison: only an estimate on the boundary itself counts as singular, however
        // small a positive theta may be.
        if (theta == 0) {
            zero.push_back(out.variances[t].name);
        }
    }
    out.variances.back().variance = finiteValue(std::ldexp(fit.variance, 2 * e));
    out.singular = !zero.empty();
    if (out.singular) {
        out.note = fillIn(texts::kSingularNote, {joined(zero, texts::kComponentSeparator)});
    }
    // The determinant below covers the full factorial coding, which needs a mean in every cell.
    if (out.emptyCells.empty()) {
        long double coding = 0; // log |det| of the sum-to-zero coding over the cell means
        const long double cells = static_cast<long double>(design.groups) * x.k;
        for (const std::vector<std::int32_t> *levels : {&withinLevels, &betweenLevels}) {
            for (const std::int32_t l : *levels) {
                // For 3 by 2 conditions in one group, cells = 6 and the sum is 6/3 ln 3 + 6/2 ln 2
                // = 2.197 + 2.079 = 4.277.
                coding += cells / l * std::log(static_cast<long double>(l));
            }
        }
        // Half of the deviance's correction nu 2e ln 2 is nu e ln 2, hence no factor 2 here.
        out.logLikelihood = finiteValue(-fit.point.deviance / 2 -
                                        nu * e * std::numbers::ln2_v<long double> - coding);
    } else {
        out.logLikelihood = Value::undefined(texts::kEmptyCellLikelihood);
    }

    // the estimates as differences from the first observed cell's reference, so that every contrast
    // keeps its digits (every hypothesis's rows sum to 0, so the common part cancels)
    const long double factor = std::ldexp(1.0L, -e);
    long double base = 0;
    // Walks from the last cell to the first, so the value that remains is the reference of the
    // first observed cell.
    for (std::int32_t cell = design.groups * x.k; cell-- > 0;) {
        if (sums.counts[static_cast<std::size_t>(cell)] > 0) {
            base = sums.reference(cell / x.k, cell % x.k);
        }
    }
    std::vector<MixedVector> beta(g);
    for (std::size_t c = 0; c < g; ++c) {
        const auto cc = static_cast<Eigen::Index>(c);
        beta[c] = fit.point.beta[c];
        for (Eigen::Index j = 0; j < x.k; ++j) {
            // The references are subtracted while still in the data's units, and only their
            // difference is scaled. Large values with small differences would otherwise lose
            // digits before the contrasts are taken.
            beta[c](j) += sums.centre(cc, j) + (sums.reference(cc, j) - base) * factor;
        }
    }
    // With one factor and no groups lmerTest's Type III is its Type I (the one-way model's
    // rows, conditionHypothesis), over the conditions with a value; otherwise every
    // hypothesis needs every cell.
    const bool oneTerm = d.between.empty() && d.within.size() == 1;
    std::optional<DesignHypothesis> single;
    if (oneTerm) {
        // Maps the columns of the reduced hypothesis back to conditions. If condition 2 of 0..3 is
        // empty, kept = {0, 1, 3}, column 2 of `rows` lands in column 3 of `embedded`, and column
        // 2 there stays zero, so the empty condition has no weight.
        std::vector<Eigen::Index> kept;
        for (Eigen::Index j = 0; j < x.k; ++j) {
            if (sums.count(0, static_cast<std::int32_t>(j)) > 0) {
                kept.push_back(j);
            }
        }
        MixedVector counts(static_cast<Eigen::Index>(kept.size()));
        for (std::size_t a = 0; a < kept.size(); ++a) {
            counts(static_cast<Eigen::Index>(a)) =
                static_cast<long double>(sums.count(0, static_cast<std::int32_t>(kept[a])));
        }
        const MixedMatrix rows = conditionHypothesis(counts);
        MixedMatrix embedded = MixedMatrix::Zero(rows.rows(), x.k);
        for (std::size_t a = 0; a < kept.size(); ++a) {
            embedded.col(kept[a]) = rows.col(static_cast<Eigen::Index>(a));
        }
        // There is one group, so the between part is the 1 x 1 matrix of 1.
        single = DesignHypothesis{MixedMatrix::Ones(1, 1), std::move(embedded)};
        // Replaces the df from nameEverything, which counted all levels, with the number of rows
        // actually tested. tests[0] is the only test in this case.
        out.tests[0].df1 = rows.rows();
    }
    // An empty message means that empty cells do not prevent testing; the loop checks for exactly
    // that.
    const Message emptyReason =
        out.emptyCells.empty() || oneTerm
            ? Message()
            : fillIn(texts::kEmptyCell, {emptyCellsText(design, out.emptyCells)});
    for (DesignMixedTest &t : out.tests) {
        throwIfCancelled(cancelled);
        // An effect with a one-level factor has no contrast whatever the data, so this reason
        // comes before the one about empty cells.
        const Message untestable = t.df1 == 0 ? Message(reasons::kOneCondition) : emptyReason;
        if (!untestable.empty()) {
            t.F = t.df2Satterthwaite = t.pSatterthwaite = t.FKenwardRoger = t.df2KenwardRoger =
                t.pKenwardRoger = Value::undefined(untestable);
            continue;
        }
        const DesignHypothesis h =
            single ? *single : designHypothesis(betweenLevels, t.between, withinLevels, t.within);
        const MixedVector estimate = applyHypothesis(h, beta);
        const auto df1 = static_cast<long double>(t.df1);
        if (!estimate.allFinite()) {
            t.F = t.df2Satterthwaite = t.pSatterthwaite = t.FKenwardRoger = t.df2KenwardRoger =
                t.pKenwardRoger = Value::undefined(reasons::kOverflow);
            continue;
        }
        // F must be stored before upperTail is called, which reads it. Satterthwaite's p uses this
        // plain Wald F with its own df2, while Kenward and Roger's uses a rescaled F, so the two F
        // values can differ.
        const HypothesisTest test = testHypothesis(fit, kr, covariance, h, estimate);
        t.F = undefinedIfNot(test.wald, reasons::kSingularCovariance);
        t.df2Satterthwaite = undefinedIfNot(test.satterthwaiteDf, reasons::kNoDenominatorDf);
        t.pSatterthwaite = upperTail(t.F, df1, t.df2Satterthwaite);
        // Tells a failed adjustment, which affects every effect, from a failure for this
        // hypothesis alone.
        const Word &why = !kr ? reasons::kNoAdjustedCovariance : reasons::kNoDenominatorDf;
        t.FKenwardRoger = undefinedIfNot(test.kenwardRogerF, why);
        t.df2KenwardRoger = undefinedIfNot(test.kenwardRogerDf, why);
        t.pKenwardRoger = upperTail(t.FKenwardRoger, df1, t.df2KenwardRoger);
    }

    // each condition's marginal mean: the groups' cell means with equal weights
    const long double tail = (1 - confidence) / 2;
    const auto groups = static_cast<long double>(g);
    for (std::int32_t j = 0; j < x.k; ++j) {
        DesignMixedMean m;
        m.condition = j;
        bool observed = true;
        long double centred = 0; // in the scaled units, from group 1's reference
        long double variance = 0;
        long double adjusted = 0;
        // One sum per variance parameter, the random terms first and the residual last, to match
        // the rows of kr->w.
        std::vector<long double> traces(static_cast<std::size_t>(randomTerms.size() + 1), 0);
        for (std::size_t c = 0; c < g; ++c) {
            observed = observed && sums.count(static_cast<std::int32_t>(c), j) > 0;
            const auto cc = static_cast<Eigen::Index>(c);
            // Differences from group 1's reference again keep the digits. With references 100 and
            // 104, e = 2 and scaled offsets 0.5 and -0.5, centred = 0.5 + (-0.5 + 4 * 0.25) = 1,
            // and the mean is 100 + (1 / 2) * 4 = 102.
            centred += sums.centre(cc, j) + fit.point.beta[c](j) +
                       (sums.reference(cc, j) - sums.reference(0, j)) * factor;
            // The groups are independent, so their variances add. The division by groups squared
            // is left out here: it cancels in the ratios for the df and is applied to the standard
            // error below.
            variance += fit.phi[c](j, j);
            if (kr) {
                adjusted += kr->adjusted[c](j, j);
                for (std::size_t r = 0; r < traces.size(); ++r) {
                    traces[r] += kr->spread[r][c](j, j);
                }
            }
        }
        // A single empty cell in any group leaves the equally weighted mean without one of its
        // terms, so the whole condition is undefined.
        if (!observed) {
            m.mean = m.se = m.df = m.ciLow = m.ciHigh = Value::undefined(texts::kEmptyCellMean);
            out.means.push_back(std::move(m));
            continue;
        }
        const long double mean = sums.reference(0, j) + std::ldexp(centred / groups, e);
        m.mean = finiteValue(mean);
        // The mean itself needs no adjusted covariance and stays; what depends on it does not. The
        // negated test also keeps a NaN or a negative sum away from the square root.
        if (!kr || !(adjusted > 0)) {
            m.se = m.df = m.ciLow = m.ciHigh = Value::undefined(reasons::kNoAdjustedCovariance);
            out.means.push_back(std::move(m));
            continue;
        }
        // The square root of adjusted / groups^2, brought to the data's units by 2^e rather than
        // 2^2e because it is a standard deviation.
        const long double se = std::ldexp(std::sqrt(adjusted) / groups, e);
        m.se = finiteValue(se);
        // A single contrast l reduces each trace tr(Theta S_r) to l' S_r l / l' Phi l, which is
        // traces[r] / variance. The denominator is the unadjusted Phi, not Phi_A. A1 and A2 then
        // coincide, so the same sum is passed twice below, with rank 1.
        long double a2 = 0;
        for (std::size_t r = 0; r < traces.size(); ++r) {
            for (std::size_t s = 0; s < traces.size(); ++s) {
                a2 += kr->w(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(s)) *
                      (traces[r] / variance) * (traces[s] / variance);
            }
        }
        const auto df = kenwardRogerFromTraces(a2, a2, 1);
        m.df = df ? finiteValue(df->df) : Value::undefined(reasons::kNoDenominatorDf);
        // The quantile is requested only for a defined df. If either is missing, the limits are
        // undefined while the mean and standard error remain.
        const auto t =
            m.df.defined() ? distributions::tUpperQuantile(tail, *m.df.value) : std::nullopt;
        if (!t) {
            m.ciLow = m.ciHigh = Value::undefined(reasons::kNoDenominatorDf);
        } else {
            m.ciLow = finiteValue(mean - *t * se);
            m.ciHigh = finiteValue(mean + *t * se);
        }
        out.means.push_back(std::move(m));
    }
    return out;
}

} // namespace rmanova::mixed
