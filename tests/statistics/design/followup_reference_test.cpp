// The follow-up tests of factorial designs against R: emmeans' marginal means and pairs on
// afex's multivariate and univariate models with each adjustment, aov_ez on each part of the
// data for the simple effects, car's multivariate tests, and R's ptukey;
// make_followup_reference.R regenerates followup_reference_cases.inc.
//
// Tolerances: R computes in doubles, this in extended precision. Means, SEs, df, t, F and the
// multivariate statistics agree to a relative 1e-11 and p-values from t and F to 1e-10 (the
// relative error of a small p grows with its statistic's). Tukey's p against R's ptukey to an
// absolute 1e-8: R's ptukey errs by a few 1e-9 at these df (below); an independent quadrature
// in R agrees with this one to 1e-12.
#include "design_reference.h"
#include "followup_reference.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/design/studentized_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace rmanova::design {
namespace {

// The designs' own data, one entry per design, which caseOf finds by name. The rows of the
// follow-up arrays below carry only that name, so a design renamed here without its rows there is
// no longer found.
const std::vector<DesignReference> kDesigns = {
#include "design_reference_cases.inc"
};

#define FOLLOWUP_DESIGNS
// The same .inc is included once for this array and once for each of the six after it, and the
// macro defined just before picks the section whose rows fit the array's type. Each macro is
// undefined again at once, since one left defined would bring its rows into the next array too.
// This array also drives the tests: they loop over its designs and pick out the matching rows of
// the others.
const FollowUpDesignReference kFollowUpDesigns[] = {
#include "followup_reference_cases.inc"
};
#undef FOLLOWUP_DESIGNS

#define FOLLOWUP_MEANS
const MeanReference kMeans[] = {
#include "followup_reference_cases.inc"
};
#undef FOLLOWUP_MEANS

#define FOLLOWUP_PAIRS
// Holds the rows of both error terms side by side; the flag `separate` tells them apart, and the
// test filters on it as well as on the design.
const PairReference kPairs[] = {
#include "followup_reference_cases.inc"
};
#undef FOLLOWUP_PAIRS

#define FOLLOWUP_SIMPLE
// The order of these rows matters within a design: the simple effects are compared by position,
// not by key.
const SimpleReference kSimple[] = {
#include "followup_reference_cases.inc"
};
#undef FOLLOWUP_SIMPLE

#define FOLLOWUP_MULTIVARIATE
const MultivariateReference kMultivariate[] = {
#include "followup_reference_cases.inc"
};
#undef FOLLOWUP_MULTIVARIATE

#define PTUKEY_CASES
// Two arrays of the same row type, from two sources: these rows are R's ptukey, held to loosely,
// and those of kRangeIntegral come from the quadrature and are held to 1e-12.
const PtukeyReference kPtukey[] = {
#include "followup_reference_cases.inc"
};
#undef PTUKEY_CASES

#define INTEGRAL_CASES
const PtukeyReference kRangeIntegral[] = {
#include "followup_reference_cases.inc"
};
#undef INTEGRAL_CASES

constexpr double kValues = 1e-11;
constexpr double kP = 1e-10;

// Within `relative` of the expected value, or of `scale` where that is larger (a difference
// or t that is 0 in exact arithmetic is R's rounding error at the data's scale).
void expectNear(long double actual, double expected, double relative, const std::string &what,
                double scale = 0) {
    // The actual value is rounded to double first, as the reference has no more digits than that.
    // With a scale of 50, a difference expected as 2e-15 may be off by 5e-10; without a scale it
    // would have to agree to 2e-26. The 1e-300 keeps the bound above zero when both are 0. A NaN
    // on either side fails, since no comparison with it is true.
    EXPECT_LE(std::fabs(static_cast<double>(actual) - expected),
              relative * std::max({std::fabs(expected), scale, 1e-300}))
        << what << ": " << static_cast<double>(actual) << " vs " << expected;
}

void expectValue(const Value &actual, double expected, double relative, const std::string &what,
                 double scale = 0) {
    // The reason is printed when there is no value, and the value is read only after this check.
    // ASSERT leaves only this helper, so the calling test still goes on to its next number.
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    expectNear(*actual.value, expected, relative, what, scale);
}

bool of(const char *design, const FollowUpDesignReference &f) {
    // Compares the text: the names are pointers into different arrays, and equal literals need not
    // share an address.
    return std::string(design) == f.design;
}

// The largest marginal mean: the scale of the data's differences.
double scaleOf(const FollowUpDesignReference &f) {
    // Stays 0 for a design without rows in kMeans, which leaves expectNear purely relative.
    double scale = 0;
    for (const MeanReference &m : kMeans) {
        if (of(m.design, f)) {
            scale = std::max(scale, std::fabs(m.mean));
        }
    }
    return scale;
}

// The design travels with its analysis because the follow-up functions take both.
struct Case {
    CheckedDesign design;
    DesignAnalysis analysis;
};

Case caseOf(const FollowUpDesignReference &f) {
    const auto r = std::find_if(kDesigns.begin(), kDesigns.end(), [&](const DesignReference &d) {
        return std::string(d.name) == f.design;
    });
    // Throwing fails the test with the name that was not found, where going on would read past the
    // last design.
    if (r == kDesigns.end()) {
        throw std::logic_error(std::string("no design ") + f.design);
    }
    // the same data as the design's fixture
    EXPECT_EQ(r->n * r->k, f.observations);
    // Passes within 4 units in the last place, so that rounding in the sum does not count as
    // different data. This and the check above are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_DOUBLE_EQ(std::accumulate(r->x.begin(), r->x.end(), 0.0), f.sum);
    CheckedDesign design = checkDesign(designOf(*r), r->n, r->k);
    DesignAnalysis analysis = analyseDesign(matrixOf(*r), design);
    return {std::move(design), std::move(analysis)};
}

// Writes the levels in their order, as "A=a1;B=b2;". The overload for the reference's plain array
// must build the very same text, or no row would be found in the maps keyed by it.
std::string levelsKey(const std::vector<FactorLevel> &levels) {
    std::string key;
    for (const FactorLevel &l : levels) {
        key += l.factor + "=" + l.level + ";";
    }
    return key;
}

std::string levelsKey(const LevelsReference &levels) {
    std::string key;
    // The index is tested before the entry is read: four factors fill all eight places and leave
    // no null to stop at.
    for (std::size_t i = 0; i < 8 && levels[i] != nullptr; i += 2) {
        key += std::string(levels[i]) + "=" + levels[i + 1] + ";";
    }
    return key;
}

TEST(FollowUpReference, MarginalMeansAgreeWithEmmeans) {
    for (const FollowUpDesignReference &f : kFollowUpDesigns) {
        SCOPED_TRACE(f.design);
        const Case c = caseOf(f);
        const std::vector<MarginalMeansTable> tables = marginalMeans(c.analysis, c.design);
        // The map points into `tables`, which therefore has to outlive it and stay unchanged while
        // the rows are compared.
        std::map<std::string, const MarginalMean *> byKey;
        for (const MarginalMeansTable &t : tables) {
            EXPECT_TRUE(t.reason.empty()) << t.reason;
            for (const MarginalMean &m : t.means) {
                byKey[t.effect + "|" + levelsKey(m.levels)] = &m;
            }
        }
        std::size_t expected = 0;
        for (const MeanReference &want : kMeans) {
            if (!of(want.design, f)) {
                continue;
            }
            ++expected;
            const std::string key = std::string(want.effect) + "|" + levelsKey(want.levels);
            SCOPED_TRACE(key);
            // Must come before the lookup: operator[] would insert a null pointer for a missing
            // key, and the next line would dereference it.
            ASSERT_TRUE(byKey.count(key));
            const MarginalMean &m = *byKey[key];
            expectValue(m.mean, want.mean, kValues, "mean");
            expectValue(m.se, want.se, kValues, "SE");
            EXPECT_EQ(m.df, static_cast<std::int64_t>(want.df));
            expectValue(m.ciLow, want.low, kValues, "CI low");
            expectValue(m.ciHigh, want.high, kValues, "CI high");
        }
        // Each reference row was found above, so equal counts mean that the analysis gives no mean
        // that R does not. Two means under one key would collapse into one entry and show up here
        // as well.
        EXPECT_EQ(byKey.size(), expected);
    }
}

void expectTukey(const Value &actual, double expected, const std::string &what) {
    ASSERT_TRUE(actual.defined()) << what << ": " << actual.reason;
    // The absolute part carries the bound for small p, where a relative one would ask more of R's
    // ptukey than it delivers. As p is at most 1, the bound lies between 1e-8 and 2e-8; at p = 0.5
    // it is 1.5e-8.
    EXPECT_LE(std::fabs(static_cast<double>(*actual.value) - expected),
              1e-8 + 1e-8 * std::fabs(expected))
        << what << ": " << static_cast<double>(*actual.value) << " vs " << expected;
}

TEST(FollowUpReference, PostHocComparisonsAgreeWithEmmeansForEveryErrorAndAdjustment) {
    for (const FollowUpDesignReference &f : kFollowUpDesigns) {
        SCOPED_TRACE(f.design);
        const Case c = caseOf(f);
        const double scale = scaleOf(f);
        // Two error terms by four adjustments give eight runs per design. The reference rows hold
        // the four p-values side by side, so each row is used once per adjustment.
        for (const ErrorTerm error : {ErrorTerm::separate, ErrorTerm::pooled}) {
            for (const Adjustment adjust :
                 {Adjustment::none, Adjustment::holm, Adjustment::bonferroni, Adjustment::tukey}) {
                SCOPED_TRACE(std::string(errorTermWord(error)) + ", " + adjustmentWord(adjust));
                const std::vector<PostHocTable> tables =
                    postHocComparisons(c.analysis, c.design, error, adjust);
                std::map<std::string, const PostHocComparison *> byKey;
                std::size_t rows = 0;
                for (const PostHocTable &t : tables) {
                    EXPECT_TRUE(t.reason.empty()) << t.reason;
                    for (const PostHocComparison &p : t.comparisons) {
                        // The two levels enter the key in their order, so a pair given the other
                        // way round is not found and the sign of its difference is fixed too. The
                        // factor and the levels held fixed are needed because an interaction
                        // compares the same two levels at several places.
                        byKey[t.effect + "|" + t.factor + "|" + levelsKey(p.at) + "|" + p.a + "|" +
                              p.b] = &p;
                        // Counted apart from the map, where two comparisons with the same key
                        // would leave one entry and hide the duplicate from the check at the end.
                        ++rows;
                    }
                }
                std::size_t expected = 0;
                for (const PairReference &want : kPairs) {
                    if (!of(want.design, f) || want.separate != (error == ErrorTerm::separate)) {
                        continue;
                    }
                    ++expected;
                    const std::string key = std::string(want.effect) + "|" + want.factor + "|" +
                                            levelsKey(want.at) + "|" + want.a + "|" + want.b;
                    SCOPED_TRACE(key);
                    ASSERT_TRUE(byKey.count(key));
                    const PostHocComparison &p = *byKey[key];
                    // A difference is judged at the size of the design's means, as one that should
                    // be 0 is only rounding error in R. For t the scale is 1: a t of 0.001 may be
                    // off by 1e-11, not 1e-14.
                    expectValue(p.difference, want.difference, kValues, "difference", scale);
                    expectValue(p.se, want.se, kValues, "SE");
                    expectValue(p.df, want.df, kValues, "df");
                    expectValue(p.t, want.t, kValues, "t", 1);
                    // The unadjusted p is compared under each adjustment, so an adjustment that
                    // overwrote it would be noticed.
                    expectValue(p.p, want.p, kP, "p");
                    switch (adjust) {
                    case Adjustment::none:
                        expectValue(p.pAdjusted, want.p, kP, "p");
                        break;
                    case Adjustment::holm:
                        expectValue(p.pAdjusted, want.holm, kP, "Holm's p");
                        break;
                    case Adjustment::bonferroni:
                        expectValue(p.pAdjusted, want.bonferroni, kP, "Bonferroni's p");
                        break;
                    // Tukey is the one adjustment left. It has its own check because R's ptukey is
                    // less accurate than its t and F tails.
                    default:
                        expectTukey(p.pAdjusted, want.tukey, "Tukey's p");
                    }
                }
                EXPECT_EQ(rows, expected);
            }
        }
    }
}

TEST(FollowUpReference, SimpleEffectsAgreeWithAovEzOnEachPartOfTheData) {
    for (const FollowUpDesignReference &f : kFollowUpDesigns) {
        SCOPED_TRACE(f.design);
        const Case c = caseOf(f);
        const std::vector<SimpleEffect> effects = simpleEffects(c.analysis, c.design);
        std::vector<const SimpleReference *> wanted;
        for (const SimpleReference &r : kSimple) {
            if (of(r.design, f)) {
                wanted.push_back(&r);
            }
        }
        // Guards the indexing of `wanted` below and, with the comparison by position, makes the
        // order of the simple effects part of what is tested.
        ASSERT_EQ(effects.size(), wanted.size());
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const SimpleReference &want = *wanted[i];
            const SimpleEffect &s = effects[i];
            SCOPED_TRACE(std::string(want.interaction) + ": " + want.effect + " at " +
                         want.atFactor + " = " + want.atLevel);
            EXPECT_EQ(s.interaction, want.interaction);
            EXPECT_EQ(s.effect, want.effect);
            EXPECT_EQ(s.at.factor, want.atFactor);
            EXPECT_EQ(s.at.level, want.atLevel);
            ASSERT_TRUE(s.test) << s.reason;
            const DesignEffect &e = *s.test;
            expectValue(e.F, want.F, kValues, "F");
            EXPECT_EQ(e.df, static_cast<std::int64_t>(want.df1));
            EXPECT_EQ(e.errorDf, static_cast<std::int64_t>(want.df2));
            expectValue(e.p, want.p, kP, "p");
            expectValue(e.generalizedEtaSquared, want.ges, kValues, "ges");
            expectValue(e.partialEtaSquared, want.pes, kValues, "pes");
            expectValue(s.pAdjusted, want.p, kP, "p, not adjusted");
            // NaN is the reference's mark for no correction.
            if (std::isnan(want.gg)) {
                // one df: epsilon 1; fewer error df than the effect's (car gives none), or a
                // between effect: none, with the reason
                if (e.within != 0 && e.df == 1) {
                    ASSERT_TRUE(e.greenhouseGeisser);
                    EXPECT_EQ(e.greenhouseGeisser->epsilon, 1);
                } else {
                    EXPECT_FALSE(e.greenhouseGeisser);
                    EXPECT_FALSE(e.correctionReason.empty());
                }
                // The remaining expected values of such a row are not numbers, and comparing with
                // them would fail whatever the analysis gave.
                continue;
            }
            ASSERT_TRUE(e.greenhouseGeisser && e.huynhFeldt) << e.correctionReason;
            expectNear(e.greenhouseGeisser->epsilon, want.gg, kValues, "GG epsilon");
            expectValue(e.greenhouseGeisser->p, want.ggP, kP, "GG p");
            // The reference keeps the Huynh-Feldt epsilon uncapped, while the analysis reports at
            // most 1: a reference of 1.08 is compared as 1.
            expectNear(e.huynhFeldt->epsilon, std::min(1.0, want.hf), kValues, "HF epsilon");
            expectValue(e.huynhFeldt->p, want.hfP, kP, "HF p");
        }
    }
}

TEST(FollowUpReference, MultivariateTestsAgreeWithCar) {
    for (const FollowUpDesignReference &f : kFollowUpDesigns) {
        SCOPED_TRACE(f.design);
        const Case c = caseOf(f);
        const std::vector<MultivariateEffect> tests = multivariateTests(c.analysis, c.design);
        std::map<std::string, const MultivariateReference *> byTerm;
        for (const MultivariateReference &r : kMultivariate) {
            if (of(r.design, f)) {
                byTerm[r.term] = &r;
            }
        }
        // every effect with a within part and more than one df, and only those
        std::size_t expected = 0;
        for (const DesignEffect &e : c.analysis.effects) {
            // An effect of one df is a single contrast, on which the four multivariate statistics
            // reduce to the univariate F. A within factor of two levels is thus not counted, while
            // its interaction with a between factor of three levels has 2 df and is.
            expected += e.within != 0 && e.df > 1 ? 1 : 0;
        }
        ASSERT_EQ(tests.size(), expected);
        for (const MultivariateEffect &m : tests) {
            SCOPED_TRACE(m.effect);
            ASSERT_TRUE(byTerm.count(m.effect));
            const MultivariateReference &want = *byTerm[m.effect];
            EXPECT_EQ(m.responses, want.responses);
            EXPECT_EQ(m.hypothesisDf, want.hypothesisDf);
            ASSERT_TRUE(m.reason.empty()) << m.reason;
            // The order here must be that of the blocks in MultivariateReference::statistics, as
            // the index s serves both.
            const MultivariateStatistic *got[] = {&m.pillai, &m.wilks, &m.hotellingLawley, &m.roy};
            const char *names[] = {"Pillai", "Wilks", "Hotelling-Lawley", "Roy"};
            for (std::size_t s = 0; s < 4; ++s) {
                SCOPED_TRACE(names[s]);
                // Each statistic takes five numbers in a row, so Roy, with s = 3, reads entries 15
                // to 19.
                const double *r = want.statistics + 5 * s;
                expectValue(got[s]->value, r[0], kValues, "statistic");
                expectValue(got[s]->F, r[1], kValues, "F");
                expectValue(got[s]->df1, r[2], kValues, "df1");
                expectValue(got[s]->df2, r[3], kValues, "df2");
                expectValue(got[s]->p, r[4], kP, "p");
            }
        }
    }
}

// R's ptukey is accurate to about 1e-8 from 10 to 5,000 df with up to 10 means; beyond, its
// error grows (4e-3 at 2 df and 100 means, 3e-5 at 7 df, 1.6e-6 at 24,000 df), and this is
// held to what R gives there only as loosely. The independent quadrature below holds it to
// 1e-12 everywhere.
double ptukeyTolerance(const PtukeyReference &r) {
    // All the conditions have to hold for the narrow bound: 5 means at 20 df are held to 5e-8, 5
    // means at 7 df only to 5e-3.
    return r.df >= 10 && r.df <= 5000 && r.means <= 10 ? 5e-8 : 5e-3;
}

TEST(FollowUpReference, StudentizedRangeAgreesWithRsPtukeyWithinItsAccuracy) {
    std::map<int, StudentizedRange> ranges;
    for (const PtukeyReference &r : kPtukey) {
        SCOPED_TRACE("q " + std::to_string(r.q) + ", " + std::to_string(r.means) + " means, df " +
                     std::to_string(r.df));
        // One StudentizedRange is built per number of means and serves all rows with that number;
        // try_emplace constructs it only when the key is new.
        auto range = ranges.try_emplace(r.means, r.means).first;
        const auto p = range->second.upperTail(r.q, r.df);
        ASSERT_TRUE(p);
        EXPECT_LE(std::fabs(static_cast<double>(*p) - r.p), ptukeyTolerance(r))
            << static_cast<double>(*p) << " vs " << r.p;
    }
}

TEST(FollowUpReference, StudentizedRangeAgreesWithAnIndependentQuadrature) {
    std::map<int, StudentizedRange> ranges;
    for (const PtukeyReference &r : kRangeIntegral) {
        SCOPED_TRACE("q " + std::to_string(r.q) + ", " + std::to_string(r.means) + " means, df " +
                     std::to_string(r.df));
        auto range = ranges.try_emplace(r.means, r.means).first;
        const auto p = range->second.upperTail(r.q, r.df);
        ASSERT_TRUE(p);
        // The bound is relative even far out in the tail: a probability of 1e-6 has to agree to
        // 1e-18, which an absolute bound would not ask.
        expectNear(*p, r.p, 1e-12, "P(Q > q)");
    }
}

} // namespace
} // namespace rmanova::design
