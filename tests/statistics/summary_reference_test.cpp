// The analyses beyond the ANOVA as the summary gives them, read back from its JSON, against
// the reference values from R (beyond_reference_cases.inc), and the summary's intervals at
// another level than 95 % (level_reference_cases.inc); both written by
// make_beyond_reference.R. Tolerances as for each part alone (beyond_reference_test.cpp):
// values 1e-10 relative, p 1e-12 absolute or 1e-8 relative, interval ends 1e-6 relative.
#include "beyond_reference.h"
#include "statistics/anova/within_subject.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary.h"
#include "statistics/values/ci_level.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace rmanova {
namespace {

using test_support::BeyondReference;
using test_support::kNone;
using test_support::matrixOf;
using Json = nlohmann::json;

// A JSON number near `expected`, or null where the reference has none.
void expectNumber(const Json &actual, double expected, double relative, double absolute = 0) {
    // NaN marks a value the reference does not have. It is handled first because EXPECT_NEAR
    // against NaN always fails, and it demands null: a number in that place is an error too.
    if (std::isnan(expected)) {
        EXPECT_TRUE(actual.is_null()) << actual;
        return;
    }
    // ASSERT leaves this helper only; the calling test goes on with its next check.
    ASSERT_TRUE(actual.is_number()) << actual;
    // The larger tolerance wins. A purely relative one shrinks to 0 when the expected value is 0,
    // so values that may be 0 up to rounding need an absolute one as well.
    EXPECT_NEAR(actual.get<double>(), expected, std::max(absolute, relative * std::fabs(expected)));
}

void expectValue(const Json &actual, double expected) { expectNumber(actual, expected, 1e-10); }
// For p = 0.05 the relative part, 5e-10, decides; for p = 1e-6 it would be 1e-14, so the absolute
// 1e-12 takes over.
void expectP(const Json &actual, double expected) { expectNumber(actual, expected, 1e-8, 1e-12); }
void expectEnd(const Json &actual, double expected) { expectNumber(actual, expected, 1e-6); }

// Going through the JSON text checks the written numbers and member names together with the
// calculation.
Json summaryOf(const DataMatrix &x, long double level = kDefaultCiLevel) {
    return Json::parse(summaryJson(summarise(x, {}, {}, level)));
}

std::string pairName(double a, double b) {
    return "pair " + std::to_string(static_cast<int>(a)) + "-" +
           std::to_string(static_cast<int>(b));
}

TEST(SummaryReference, TheAnalysesBeyondTheAnovaAgreeWithR) {
    for (const BeyondReference &r : test_support::beyondReferences()) {
        SCOPED_TRACE(r.name);
        const Json j = summaryOf(matrixOf(r));

        // The reference array holds chi-squared, its p, Kendall's W, the Iman-Davenport F and its
        // p, in that order.
        const Json &friedman = j["friedman"];
        expectValue(friedman["chi2"], r.friedman[0]);
        EXPECT_EQ(friedman["df"], r.k - 1);
        expectP(friedman["p"], r.friedman[1]);
        expectValue(friedman["kendalls_w"], r.friedman[2]);
        expectValue(friedman["iman_davenport"]["F"], r.friedman[3]);
        // The F form has k - 1 and (n - 1)(k - 1) degrees of freedom; with 5 subjects and 4
        // conditions the second is 12.
        EXPECT_EQ(friedman["iman_davenport"]["df2"], (r.n - 1) * (r.k - 1));
        expectP(friedman["iman_davenport"]["p"], r.friedman[4]);

        // One index q walks all three pairwise lists below, so their sizes must match the
        // reference before the loop starts.
        ASSERT_EQ(j["friedman_pairwise"].size(), r.conover.size());
        ASSERT_EQ(j["wilcoxon_pairwise"].size(), r.wilcoxon.size());
        ASSERT_EQ(j["pairwise"].size(), r.dz.size());
        for (std::size_t q = 0; q < r.conover.size(); ++q) {
            // Columns are a, b, t, p and Holm's p. The pair numbers are compared first, which
            // shows that both sides list the pairs in the same order.
            const auto &c = r.conover[q];
            SCOPED_TRACE(pairName(c[0], c[1]));
            const Json &conover = j["friedman_pairwise"][q];
            EXPECT_EQ(conover["a"], c[0]);
            EXPECT_EQ(conover["b"], c[1]);
            expectValue(conover["t"], c[2]);
            expectP(conover["p"], c[3]);
            expectP(conover["p_holm"], c[4]);

            const auto &w = r.wilcoxon[q];
            const Json &wilcoxon = j["wilcoxon_pairwise"][q];
            // V is a sum of ranks, whole or half numbers that a double holds exactly, so no
            // tolerance is needed.
            EXPECT_EQ(wilcoxon["V"], w[2]);
            expectP(wilcoxon["p"], w[4]);
            expectP(wilcoxon["p_holm"], w[5]);
            expectValue(wilcoxon["rank_biserial"], w[6]);

            const auto &d = r.dz[q];
            const Json &pair = j["pairwise"][q];
            // From the moments: a pair whose means agree gives 0 to their rounding (1e-19).
            expectNumber(pair["cohens_dz"], d[3], 1e-10, 1e-15);
            expectEnd(pair["cohens_dz_ci"][0], d[4]);
            expectEnd(pair["cohens_dz_ci"][1], d[5]);
        }

        const Json &effects = j["effect_sizes"];
        expectValue(effects["partial_eta_squared"], r.partialEta[1]);
        expectEnd(effects["partial_eta_squared_ci"][0], r.partialEta[2]);
        expectEnd(effects["partial_eta_squared_ci"][1], r.partialEta[3]);
        expectNumber(effects["omega_squared"], r.omega, 1e-10, 1e-15); // 0 where floored

        // null as a whole, with the reason, when none of its values is defined
        const Json &multivariate = j["multivariate"];
        if (multivariate.is_null()) {
            EXPECT_TRUE(j.contains("multivariate_reason"));
        }
        // The object is const, and indexing a const null by key is not allowed in this library, so
        // a null result yields a null for each member. The checks below then pass only where the
        // reference has NaN.
        const auto member = [&multivariate](const char *key) {
            return multivariate.is_null() ? Json() : multivariate[key];
        };
        expectValue(member("T2"), r.multivariate[0]);
        expectValue(member("F"), r.multivariate[1]);
        // With both tolerances 0 the number must match exactly, yet expectNumber still accepts
        // null for NaN, which a plain equality check would not.
        expectNumber(member("df1"), r.multivariate[2], 0);
        expectNumber(member("df2"), r.multivariate[3], 0);
        expectP(member("p"), r.multivariate[4]);
        expectValue(member("pillai"), r.multivariate[5]);
        expectValue(member("wilks"), r.multivariate[6]);

        // Estimates that can be 0 to 1e-12 of the data's scale, as for the part alone.
        double scale = 0;
        // The largest absolute value in the data sets the unit for rounding error. With a maximum
        // of 20, an estimate may be off by 2e-11 even when the reference is 0.
        for (const double v : r.x) {
            scale = std::max(scale, std::fabs(v));
        }
        ASSERT_EQ(j["contrasts"].size(), r.contrasts.size());
        for (std::size_t q = 0; q < r.contrasts.size(); ++q) {
            // Of each reference row, column 0 is the degree, 1 the estimate, 3 F, 4 p and 5
            // partial eta squared. The contrasts are listed by degree from 1, matching the trace
            // text.
            const auto &c = r.contrasts[q];
            SCOPED_TRACE("degree " + std::to_string(q + 1));
            const Json &contrast = j["contrasts"][q];
            EXPECT_EQ(contrast["degree"], c[0]);
            expectNumber(contrast["estimate"], c[1], 1e-10, 1e-12 * scale);
            expectValue(contrast["F"], c[3]);
            EXPECT_EQ(contrast["df2"], r.n - 1);
            expectP(contrast["p"], c[4]);
            expectValue(contrast["partial_eta_squared"], c[5]);
        }
    }
}

// The included cases fill this struct by position, so the order of its members must stay in step
// with the generated file.
struct LevelReference {
    const char *name;
    int n, k;
    double level;
    std::vector<double> x;                            // subject by subject
    std::vector<std::array<double, 2>> descriptives;  // each mean's interval
    std::vector<std::array<double, 6>> pairs;         // a, b, difference's, d_z's interval
    std::array<double, 2> partialEta;                 // its interval
    std::vector<std::array<double, 2>> withinSubject; // the means plot's intervals
};

const std::vector<LevelReference> kLevels = {
#include "level_reference_cases.inc"
};

TEST(SummaryReference, EveryIntervalAtAnotherLevelAgreesWithR) {
    for (const LevelReference &r : kLevels) {
        SCOPED_TRACE(r.name);
        DataMatrix x;
        x.n = r.n;
        x.k = r.k;
        // Both sides store the data subject by subject, so a straight copy is enough; each double
        // widens to long double without loss.
        x.values.assign(r.x.begin(), r.x.end());
        const Json j = summaryOf(x, static_cast<long double>(r.level));
        // Exact equality holds because the level starts as a double, widens without loss and has
        // to come back from the JSON as that same double.
        EXPECT_EQ(j["ci_level"], r.level);
        for (std::size_t c = 0; c < r.descriptives.size(); ++c) {
            SCOPED_TRACE("condition " + std::to_string(c + 1));
            // The member is called ci95 whatever the level, so a reader of the JSON needs ci_level
            // to know what the interval covers.
            expectValue(j["descriptives"][c]["ci95"][0], r.descriptives[c][0]);
            expectValue(j["descriptives"][c]["ci95"][1], r.descriptives[c][1]);
        }
        for (std::size_t q = 0; q < r.pairs.size(); ++q) {
            SCOPED_TRACE(pairName(r.pairs[q][0], r.pairs[q][1]));
            const Json &pair = j["pairwise"][q];
            // The difference's interval is held to 1e-10, while the ends for d_z get the looser
            // 1e-6.
            expectValue(pair["ci95"][0], r.pairs[q][2]);
            expectValue(pair["ci95"][1], r.pairs[q][3]);
            expectEnd(pair["cohens_dz_ci"][0], r.pairs[q][4]);
            expectEnd(pair["cohens_dz_ci"][1], r.pairs[q][5]);
        }
        expectEnd(j["effect_sizes"]["partial_eta_squared_ci"][0], r.partialEta[0]);
        expectEnd(j["effect_sizes"]["partial_eta_squared_ci"][1], r.partialEta[1]);

        // These intervals are taken straight from their function, not from the JSON, and must be
        // given the same level as the summary above.
        const auto within = withinSubjectIntervals(x, static_cast<long double>(r.level));
        // The result may be empty, so it is tested before the dereferences that follow.
        ASSERT_TRUE(within);
        ASSERT_EQ(within->size(), r.withinSubject.size());
        for (std::size_t c = 0; c < within->size(); ++c) {
            // The tolerance is relative alone, so a reference end of exactly 0 would have to be
            // matched exactly.
            EXPECT_NEAR(static_cast<double>((*within)[c].low), r.withinSubject[c][0],
                        1e-10 * std::fabs(r.withinSubject[c][0]));
            EXPECT_NEAR(static_cast<double>((*within)[c].high), r.withinSubject[c][1],
                        1e-10 * std::fabs(r.withinSubject[c][1]));
        }
    }
}

} // namespace
} // namespace rmanova
