// Runs the analysis of random factorial designs (up to 4 within factors of 2 or 3 levels and 3
// between factors of 2 or 3 levels, groups of unequal sizes or all alike) on extreme, repeated
// and far-from-zero values, and checks what holds whatever the data:
//   - every number is finite, or not defined with a reason;
//   - every p lies in [0, 1], both eta squared in [0, 1];
//   - every epsilon lies in [1/p, 1], p the df of the effect's within part (at most its df);
//   - with equal groups the effects' and the error strata's sums of squares add up to the
//     total sum of squares about the grand mean (Type III is then Type I).
//   byte 0: within factors (0..4, none only with one condition), bits 4-5 between factors
//           (0..3), bit 6 equal groups, bit 7 the covariance limited to 3 conditions;
//   byte 1: bits 0-3 each within factor's levels (2 + bit), bits 4-6 each between factor's;
//   byte 2: subjects beyond one per group (0..31), or per group with equal groups (1..4);
//   byte 3: measured between factors (a bit each);
//   then one byte per subject beyond the first of each group (its group), then two bytes a
//   cell, subject by subject (missing bytes read as 0):
//     a >= 0xC0  the value of an earlier cell (a & 0x3F counted back), for ties
//     else       the integer (int8) b times 10 to a power picked by a & 0x0F, from 0 to
//                +-4931; bit 4 adds 0.25 times it; bit 5 makes it 10^15 + b;
//   then one byte of the follow-ups' options: bit 0 the pooled error term, bits 1-2 the
//   adjustment (holm, bonferroni, tukey, none), bit 3 the simple effects adjusted.
// The follow-ups (marginal means, post hoc comparisons, simple effects, multivariate tests)
// run on every analysis, checked for numbers that are finite or not defined with a reason,
// every p and adjusted p in [0, 1] with the adjusted never below the p, Pillai's trace in
// [0, min(p, q)] and Wilks' lambda in [0, 1].
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace rmanova;
using namespace rmanova::design;

void check(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_design: %s\n", what);
        std::abort();
    }
}

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

long double cellValue(std::uint8_t a, std::uint8_t byte, const std::vector<long double> &earlier) {
    const auto b = static_cast<std::int8_t>(byte);
    if (a >= 0xC0) {
        return earlier.empty() ? 0 : earlier[earlier.size() - 1 - (a & 0x3Fu) % earlier.size()];
    }
    if (a & 0x20u) {
        return 1e15L + b;
    }
    static constexpr int kPowers[16] = {0,  0,  0,   1,   -1,   2,    -3,    6,
                                        -9, 15, -15, 300, -300, 4000, -4000, 4931};
    const long double v = b * std::pow(10.0L, kPowers[a & 0x0Fu]);
    return (a & 0x10u) ? v + v / 4 : v;
}

void checkValue(const Value &v, const char *what) {
    if (v.defined()) {
        check(std::isfinite(*v.value), what);
    } else {
        check(!v.reason.empty(), "a number not given without a reason");
    }
}

void checkShare(const Value &v, const char *what) {
    checkValue(v, what);
    if (v.defined()) {
        check(*v.value >= 0 && *v.value <= 1, what);
    }
}

// p and its adjusted value: each in [0, 1] or not defined, the adjusted never below p.
void checkAdjusted(const Value &p, const Value &adjusted) {
    checkShare(p, "a p outside [0, 1]");
    checkShare(adjusted, "an adjusted p outside [0, 1]");
    if (p.defined() && adjusted.defined()) {
        check(*adjusted.value >= *p.value, "an adjusted p below its p");
    }
}

void checkCorrection(const std::optional<CorrectedTest> &c, std::int64_t p) {
    if (!c) {
        return;
    }
    const long double low = 1 / static_cast<long double>(p);
    check(c->epsilon >= low * (1 - 1e-15L) && c->epsilon <= 1, "an epsilon outside [1/p, 1]");
    check(std::isfinite(c->df1) && std::isfinite(c->df2), "corrected df that are not finite");
    checkShare(c->p, "a corrected p outside [0, 1]");
}

void checkEffect(const DesignEffect &e) {
    checkValue(e.F, "an F that is not finite");
    checkShare(e.p, "a p outside [0, 1]");
    checkShare(e.partialEtaSquared, "a partial eta squared outside [0, 1]");
    checkShare(e.generalizedEtaSquared, "a generalized eta squared outside [0, 1]");
}

void checkFollowUps(const DesignAnalysis &a, const CheckedDesign &design, std::uint8_t choice) {
    FollowUpOptions options;
    options.error = (choice & 1u) ? ErrorTerm::pooled : ErrorTerm::separate;
    static constexpr Adjustment kAdjustments[] = {Adjustment::holm, Adjustment::bonferroni,
                                                  Adjustment::tukey, Adjustment::none};
    options.adjust = kAdjustments[(choice >> 1) & 3u];
    options.adjustSimpleEffects = (choice & 8u) != 0;
    const FollowUps f = followUps(a, design, options);
    for (const MarginalMeansTable &t : f.marginalMeans) {
        check(!t.means.empty() || !t.reason.empty(), "marginal means neither given nor left out");
        for (const MarginalMean &m : t.means) {
            for (const Value *v : {&m.mean, &m.se, &m.ciLow, &m.ciHigh}) {
                checkValue(*v, "a marginal mean that is not finite");
            }
            check(!m.se.defined() || *m.se.value >= 0, "a negative SE");
        }
    }
    for (const PostHocTable &t : f.postHoc) {
        check(t.comparisons.empty() == !t.reason.empty() || t.familySize < 2,
              "a table of pairs neither given nor left out with a reason");
        for (const PostHocComparison &c : t.comparisons) {
            for (const Value *v : {&c.difference, &c.se, &c.df, &c.t}) {
                checkValue(*v, "a comparison that is not finite");
            }
            checkAdjusted(c.p, c.pAdjusted);
        }
    }
    for (const SimpleEffect &s : f.simpleEffects) {
        check(s.test.has_value() || !s.reason.empty(), "a simple effect without a reason");
        if (s.test) {
            checkEffect(*s.test);
            checkAdjusted(s.test->p, s.pAdjusted);
        }
    }
    for (const MultivariateEffect &m : f.multivariate) {
        for (const MultivariateStatistic *s : {&m.pillai, &m.wilks, &m.hotellingLawley, &m.roy}) {
            for (const Value *v : {&s->value, &s->F, &s->df1, &s->df2}) {
                checkValue(*v, "a multivariate statistic that is not finite");
            }
            checkShare(s->p, "a multivariate p outside [0, 1]");
        }
        const auto bound = static_cast<long double>(std::min(m.responses, m.hypothesisDf));
        if (m.pillai.value.defined()) {
            check(*m.pillai.value.value >= 0 && *m.pillai.value.value <= bound,
                  "Pillai's trace outside [0, min(p, q)]");
        }
        checkShare(m.wilks.value, "Wilks' lambda outside [0, 1]");
        for (const MultivariateStatistic *s : {&m.hotellingLawley, &m.roy}) {
            check(!s->value.defined() || *s->value.value >= 0, "a negative trace or root");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t shape = in.next();
    const std::uint8_t levels = in.next();
    const std::uint8_t subjectsByte = in.next();
    const std::uint8_t observed = in.next();
    const int withinCount = shape % 5;
    const int betweenCount = (shape >> 4) & 3;
    const bool equalGroups = (shape & 0x40u) != 0;
    const bool limited = (shape & 0x80u) != 0;

    Design design;
    std::int32_t k = 1;
    for (int f = 0; f < withinCount; ++f) {
        WithinFactor factor{"W" + std::to_string(f), {}};
        const int count = 2 + ((levels >> f) & 1);
        for (int l = 0; l < count; ++l) {
            factor.levels.push_back(std::to_string(l));
        }
        k *= count;
        design.within.push_back(std::move(factor));
    }
    std::int32_t groups = 1;
    for (int f = 0; f < betweenCount; ++f) {
        BetweenFactor factor{"B" + std::to_string(f), {}, {}, ((observed >> f) & 1) != 0};
        const int count = 2 + ((levels >> (4 + f)) & 1);
        for (int l = 0; l < count; ++l) {
            factor.levels.push_back(std::to_string(l));
        }
        groups *= count;
        design.between.push_back(std::move(factor));
    }

    // each subject's group: every group once, then the rest from the input (or all alike)
    std::vector<std::int32_t> groupOf;
    if (equalGroups) {
        const int perGroup = 1 + subjectsByte % 4;
        for (int i = 0; i < perGroup * groups; ++i) {
            groupOf.push_back((i * 7 + i / groups) % groups);
        }
    } else {
        for (std::int32_t c = 0; c < groups; ++c) {
            groupOf.push_back(groups - 1 - c);
        }
        for (int i = 0; i < subjectsByte % 32; ++i) {
            groupOf.push_back(in.next() % groups);
        }
    }
    const auto n = static_cast<std::int32_t>(groupOf.size());
    for (BetweenFactor &factor : design.between) {
        factor.levelOf.assign(groupOf.size(), 0);
    }
    for (std::size_t i = 0; i < groupOf.size(); ++i) {
        std::int32_t group = groupOf[i];
        for (std::size_t f = design.between.size(); f-- > 0;) {
            const auto count = static_cast<std::int32_t>(design.between[f].levels.size());
            design.between[f].levelOf[i] = group % count;
            group /= count;
        }
    }

    DataMatrix x;
    x.n = n;
    x.k = k;
    std::vector<long double> earlier;
    for (std::int64_t cell = 0; cell < std::int64_t{n} * k; ++cell) {
        const std::uint8_t a = in.next();
        const long double v = cellValue(a, in.next(), earlier);
        earlier.push_back(v);
        x.values.push_back(v);
    }

    MomentLimits limits;
    if (limited) {
        limits.maxConditions = 3;
    }
    const CheckedDesign checked = checkDesign(design, n, k);
    check(checked.groups == groups, "the groups counted wrong");
    const DesignAnalysis a = analyseDesign(x, checked, 0.95L, {}, limits);

    checkFollowUps(a, checked, in.next());

    bool allDefined = true;
    long double parts = 0;
    for (const DesignEffect &e : a.effects) {
        checkValue(e.ss, "an SS that is not finite");
        checkValue(e.ms, "an MS that is not finite");
        checkValue(e.errorSs, "an error SS that is not finite");
        checkValue(e.errorMs, "an error MS that is not finite");
        checkValue(e.F, "an F that is not finite");
        checkShare(e.p, "a p outside [0, 1]");
        checkShare(e.generalizedEtaSquared, "a generalized eta squared outside [0, 1]");
        checkShare(e.partialEtaSquared, "a partial eta squared outside [0, 1]");
        checkShare(e.partialEtaSquaredLow, "an interval's end outside [0, 1]");
        checkShare(e.partialEtaSquaredHigh, "an interval's end outside [0, 1]");
        if (e.mauchly) {
            check(std::isfinite(e.mauchly->W) && e.mauchly->W >= 0 && e.mauchly->W <= 1,
                  "Mauchly's W outside [0, 1]");
            check(std::isfinite(e.mauchly->chi2) && e.mauchly->chi2 >= 0, "a negative chi2");
            check(e.mauchly->p >= 0 && e.mauchly->p <= 1, "Mauchly's p outside [0, 1]");
        } else {
            check(!e.mauchlyReason.empty(), "no Mauchly's test and no reason");
        }
        check(e.greenhouseGeisser.has_value() || !e.correctionReason.empty(),
              "no correction and no reason");
        std::int64_t p = 1;
        for (std::size_t f = 0; f < design.within.size(); ++f) {
            if (e.within & (Term{1} << f)) {
                p *= static_cast<std::int64_t>(design.within[f].levels.size()) - 1;
            }
        }
        checkCorrection(e.greenhouseGeisser, p);
        checkCorrection(e.huynhFeldt, p);
        allDefined = allDefined && e.ss.defined();
        parts += e.ss.defined() ? *e.ss.value : 0;
    }
    for (const ErrorStratum &s : a.strata) {
        checkValue(s.ss, "an error stratum that is not finite");
        allDefined = allDefined && s.ss.defined();
        parts += s.ss.defined() ? *s.ss.value : 0;
    }
    for (const CellDescriptive &c : a.cells) {
        for (const Value *v : {&c.mean, &c.sd, &c.se, &c.ciLow, &c.ciHigh}) {
            checkValue(*v, "a descriptive that is not finite");
        }
    }

    if (equalGroups && allDefined) {
        long double mean = 0;
        for (const long double v : x.values) {
            mean += v;
        }
        mean /= static_cast<long double>(x.values.size());
        long double total = 0;
        for (const long double v : x.values) {
            total += (v - mean) * (v - mean);
        }
        // the plain sums lose what the analysis keeps far from zero and near the ends of the
        // range: compared only where they hold their digits
        if (std::isfinite(total) && total > 1e-4000L && std::fabs(mean) * mean < 1e12L * total) {
            check(std::fabs(parts - total) <= 1e-9L * total,
                  "the sums of squares do not add up to the total");
        }
    }
    return 0;
}
