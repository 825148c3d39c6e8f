// The three conventions against base R's noncentral F, the published figures, the power curve
// and the messages for inputs out of range.
#include "statistics/power/power_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

namespace {

using namespace rmanova::power;

// Three questions are asked of the same plan: the power for a number of subjects, the subjects
// needed for a power, and the smallest effect that can be detected. Each has a table of reference
// cases, whose row types are declared before the include that uses them, and assumptionsOf turns a
// row into the Assumptions the functions take. A NaN in place of ρ marks a row whose convention
// has none. The other tests check properties instead of tables: the shape of the curve, the limit
// of the search, the messages of refused input and the pairing of the two languages.
constexpr long double kNone = std::numeric_limits<long double>::quiet_NaN();

// The rows are filled by position, inputs first and expected results after n, so the order of the
// fields has to follow the included table.
struct PowerCase {
    Convention convention;
    int m;
    Measure measure;
    long double effect, rho, epsilon, alpha;
    int n;
    long double lambda, df1, df2, power;
};
// `target` is the power asked for and `power` the one reached at n. They differ in general because
// n is a whole number.
struct SampleSizeCase {
    Convention convention;
    int m;
    Measure measure;
    long double effect, rho, epsilon, alpha, target;
    int n;
    long double power;
};
// Here the effect is the expected result, so it stands last, and n and the target power are
// inputs.
struct DetectableCase {
    Convention convention;
    int m;
    Measure measure;
    long double rho, epsilon, alpha;
    int n;
    long double target, effect;
};

#include "statistics/power/power_reference_cases.inc"

Assumptions assumptionsOf(Convention convention, int m, long double rho, long double epsilon,
                          long double alpha) {
    Assumptions a;
    a.convention = convention;
    a.conditions = m;
    // A NaN leaves the optional empty instead of being stored. A stored value would count as a
    // given ρ, which the partial convention refuses.
    if (!std::isnan(rho))
        a.rho = rho;
    a.epsilon = epsilon;
    a.alpha = alpha;
    return a;
}

// Sphericity (ε = 1) and α = .05 stay fixed, so callers vary only the conditions and the
// correlation.
Assumptions population(int m, long double rho) {
    return assumptionsOf(Convention::Population, m, rho, 1, 0.05L);
}

TEST(PowerAnalysis, ReproducesThePublishedFigures) {
    // η² = .10 of the condition means, 3 conditions, ρ = .5: power .8913 with 20 subjects,
    // and 16 subjects for a power of .80.
    const EffectSize tenth{Measure::EtaSquared, 0.10L};
    // The figure is given to four decimals, so half a unit of the last one is the closest it can
    // be checked.
    EXPECT_NEAR(powerFor(population(3, 0.5L), tenth, 20).power, 0.8913L, 5e-5L);
    EXPECT_EQ(sampleSizeFor(population(3, 0.5L), tenth, 0.8L).n, 16);

    // "An effect of .05", 3 conditions, ρ = .5, α = .05, power .80 in each convention.
    Assumptions partial;
    partial.convention = Convention::Partial;
    partial.conditions = 3;
    // Copied before the convention changes, so the two plans differ in nothing else and share the
    // defaults for ε and α.
    Assumptions spss = partial;
    spss.convention = Convention::Spss;
    // The same number .05 asks for 33 subjects as η² but for 94 or 95 as partial η², so mixing up
    // the conventions would show here at once.
    EXPECT_EQ(sampleSizeFor(population(3, 0.5L), {Measure::EtaSquared, 0.05L}, 0.8L).n, 33);
    EXPECT_EQ(sampleSizeFor(partial, {Measure::PartialEtaSquared, 0.05L}, 0.8L).n, 94);
    EXPECT_EQ(sampleSizeFor(spss, {Measure::PartialEtaSquared, 0.05L}, 0.8L).n, 95);
}

TEST(PowerAnalysis, PowerAgreesWithBaseR) {
    for (const PowerCase &c : kPowerCases) {
        SCOPED_TRACE("m = " + std::to_string(c.m) + ", N = " + std::to_string(c.n) + ", effect " +
                     std::to_string(static_cast<double>(c.effect)));
        const PowerResult r = powerFor(assumptionsOf(c.convention, c.m, c.rho, c.epsilon, c.alpha),
                                       {c.measure, c.effect}, c.n);
        EXPECT_EQ(r.question, Question::Power);
        // The added 1 keeps the bound usable at λ = 0, where a purely relative one would allow
        // nothing; for a large λ it is in effect relative.
        EXPECT_NEAR(r.lambda, c.lambda, 1e-12L * (1 + c.lambda));
        EXPECT_NEAR(r.df1, c.df1, 1e-12L);
        EXPECT_NEAR(r.df2, c.df2, 1e-12L * c.df2);
        EXPECT_NEAR(r.power, c.power, 1e-9L);
        EXPECT_EQ(r.n, c.n);
        // The effect is handed back as given, in its own measure, hence the exact comparison.
        EXPECT_EQ(r.effect.value, c.effect);
        // Only a question that starts from a wanted power carries a target.
        EXPECT_FALSE(r.targetPower);
    }
}

TEST(PowerAnalysis, SampleSizeIsTheSmallestNThatReachesThePower) {
    for (const SampleSizeCase &c : kSampleSizeCases) {
        SCOPED_TRACE("m = " + std::to_string(c.m) + ", N = " + std::to_string(c.n));
        const PowerResult r =
            sampleSizeFor(assumptionsOf(c.convention, c.m, c.rho, c.epsilon, c.alpha),
                          {c.measure, c.effect}, c.target);
        EXPECT_EQ(r.question, Question::SampleSize);
        EXPECT_EQ(r.n, c.n);
        EXPECT_NEAR(r.power, c.power, 1e-9L);
        // Compares the optional with a plain number, so an empty one fails as well.
        EXPECT_EQ(r.targetPower, c.target);
    }
}

TEST(PowerAnalysis, DetectableEffectAgreesWithBaseR) {
    for (const DetectableCase &c : kDetectableCases) {
        SCOPED_TRACE("m = " + std::to_string(c.m) + ", N = " + std::to_string(c.n));
        const PowerResult r = detectableEffectFor(
            assumptionsOf(c.convention, c.m, c.rho, c.epsilon, c.alpha), c.measure, c.n, c.target);
        EXPECT_EQ(r.question, Question::DetectableEffect);
        EXPECT_EQ(r.effect.measure, c.measure);
        EXPECT_NEAR(r.effect.value, c.effect, 1e-8L * c.effect);
        // The power at the effect found is held to a much tighter bound than the effect itself, so
        // the answer has to satisfy the question and not just resemble the reference.
        EXPECT_NEAR(r.power, c.target, 1e-12L);
        // The effect as f and as η² describe one effect.
        EXPECT_NEAR(etaSquaredFromF(r.f),
                    c.measure == Measure::F ? etaSquaredFromF(c.effect) : c.effect, 1e-8L);
    }
}

TEST(PowerAnalysis, EtaSquaredAndFAreTheSameEffect) {
    const long double f = fFromEtaSquared(0.05L);
    // This is the square root of 0.05 / 0.95. EXPECT_NEAR works in double, and doubles near 0.23
    // are about 2.8e-17 apart, so a tolerance of 1e-17 asks for the same double.
    EXPECT_NEAR(f, 0.22941573387056177L, 1e-17L);
    EXPECT_NEAR(etaSquaredFromF(f), 0.05L, 1e-18L);
    const PowerResult byEta = powerFor(population(4, 0.3L), {Measure::EtaSquared, 0.05L}, 25);
    const PowerResult byF = powerFor(population(4, 0.3L), {Measure::F, f}, 25);
    EXPECT_NEAR(byEta.power, byF.power, 1e-15L);
    EXPECT_NEAR(byEta.f, f, 1e-18L);
}

TEST(PowerAnalysis, CurveRunsFromTwoToTwiceNAndHoldsN) {
    for (const int n : {2, 16, 33, 57, 1000, 250'000}) {
        SCOPED_TRACE(n);
        const PowerResult r = powerFor(population(3, 0.5L), {Measure::EtaSquared, 0.01L}, n);
        ASSERT_FALSE(r.curve.empty());
        EXPECT_EQ(r.curve.front().n, kMinSubjects);
        // The curve may stop short of its upper end by about a hundredth of it. For n = 2 the end
        // is 20 and the last point 19 or 20; for n = 1000 it lies between 1979 and 2000.
        EXPECT_GE(r.curve.back().n, std::max(2 * n, 20) - 2 * n / 100 - 1);
        EXPECT_LE(r.curve.back().n, std::max(2 * n, 20));
        EXPECT_LE(r.curve.size(), static_cast<std::size_t>(kCurvePoints) + 1);
        // Counts the points at n itself, which must appear exactly once: it may not fall between
        // two steps, nor be listed twice.
        int found = 0;
        for (std::size_t i = 0; i < r.curve.size(); ++i) {
            if (r.curve[i].n == n) {
                ++found;
                EXPECT_EQ(r.curve[i].power, r.power);
            }
            if (i > 0) {
                // The subjects rise strictly, but the power may stay level, since for large
                // numbers it rounds to 1.
                EXPECT_GT(r.curve[i].n, r.curve[i - 1].n);
                EXPECT_GE(r.curve[i].power, r.curve[i - 1].power);
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST(PowerAnalysis, StopsTheSearchAtTheLargestNumberOfSubjects) {
    try {
        // An effect this small is out of reach for the largest number of subjects, so the search
        // has to end in an exception and not in a result at the limit.
        sampleSizeFor(population(3, 0.5L), {Measure::F, 1e-4L}, 0.99L);
        // Reached only if the call returns; without it a search that gave some number would pass.
        FAIL() << "no exception";
    } catch (const InvalidPlan &e) {
        EXPECT_EQ(e.english(), "no number of subjects up to 10000000 reaches a power of 0.99");
        // The text of what() is the Japanese one; the English has to be asked for by name.
        EXPECT_EQ(std::string(e.what()), e.japanese());
    }
}

// A call that must be refused, and the English message it must give.
struct Rejection {
    const char *name;
    // Wrapped in a function so that it throws inside the try of the loop below and not while the
    // table is being built.
    std::function<void()> call;
    const char *message;
};

TEST(PowerAnalysis, RefusesInputsOutOfRangeWithAMessage) {
    const EffectSize eta{Measure::EtaSquared, 0.05L};
    const EffectSize partialEta{Measure::PartialEtaSquared, 0.05L};
    Assumptions partial;
    partial.convention = Convention::Partial;
    partial.conditions = 3;
    // Takes the plan by value, so a change made for one entry does not leak into `partial` or into
    // another entry.
    const auto with = [](Assumptions a, auto change) {
        change(a);
        return a;
    };
    // Each entry departs from a valid plan in one respect, so the expected message does not depend
    // on the order of the checks. The limits follow from the number of conditions m: ρ must exceed
    // -1 / (m - 1), which is -0.5 for m = 3, and ε may not fall below 1 / (m - 1), which is
    // 0.333333 for m = 4.
    const Rejection rejections[] = {
        {"one condition", [&] { powerFor(population(1, 0.5L), eta, 20); },
         "the number of conditions 1 is below 2"},
        {"one subject", [&] { powerFor(population(3, 0.5L), eta, 1); },
         "the number of subjects 1 is below 2"},
        {"alpha 0",
         [&] { powerFor(with(population(3, 0.5L), [](auto &a) { a.alpha = 0; }), eta, 20); },
         "the significance level α = 0 is not between 0 and 1"},
        {"alpha NaN",
         [&] { powerFor(with(population(3, 0.5L), [](auto &a) { a.alpha = kNone; }), eta, 20); },
         "the significance level α = nan is not between 0 and 1"},
        {"power 1", [&] { sampleSizeFor(population(3, 0.5L), eta, 1); },
         "the power 1 is not between 0 and 1"},
        {"power at alpha", [&] { sampleSizeFor(population(3, 0.5L), eta, 0.05L); },
         "the power 0.05 does not exceed the significance level α = 0.05 (the power with no "
         "effect is α)"},
        {"power below alpha",
         [&] { detectableEffectFor(population(3, 0.5L), Measure::F, 20, 0.01L); },
         "the power 0.01 does not exceed the significance level α = 0.05 (the power with no "
         "effect is α)"},
        {"rho at its lower limit", [&] { powerFor(population(3, -0.5L), eta, 20); },
         "the correlation ρ = -0.5 is not between -0.5 and 1"},
        {"rho 1", [&] { powerFor(population(3, 1), eta, 20); },
         "the correlation ρ = 1 is not between -0.5 and 1"},
        {"no rho",
         [&] { powerFor(with(population(3, 0.5L), [](auto &a) { a.rho.reset(); }), eta, 20); },
         "the population convention needs the correlation ρ among the repeated measures"},
        {"rho with partial eta",
         [&] { powerFor(with(partial, [](auto &a) { a.rho = 0.5L; }), partialEta, 20); },
         "partial η² already holds the correlation among the repeated measures: ρ is not an "
         "input"},
        {"epsilon below 1/(m - 1)",
         [&] { powerFor(with(population(4, 0.5L), [](auto &a) { a.epsilon = 0.33L; }), eta, 20); },
         "ε = 0.33 is not between 0.333333 and 1"},
        {"epsilon above 1",
         [&] { powerFor(with(population(4, 0.5L), [](auto &a) { a.epsilon = 1.01L; }), eta, 20); },
         "ε = 1.01 is not between 0.333333 and 1"},
        {"partial eta with population", [&] { powerFor(population(3, 0.5L), partialEta, 20); },
         "the population convention takes f or η² (partial η² goes with partial or spss)"},
        {"eta with partial", [&] { powerFor(partial, eta, 20); },
         "this convention takes partial η² (f and η² go with population)"},
        {"f with partial", [&] { detectableEffectFor(partial, Measure::F, 20, 0.8L); },
         "this convention takes partial η² (f and η² go with population)"},
        {"negative f",
         [&] {
             powerFor(population(3, 0.5L), {Measure::F, -0.1L}, 20);
         },
         "the effect size f = -0.1 is not a finite number of at least 0"},
        {"infinite f",
         [&] {
             // Infinity passes a plain test for at least 0, so finiteness has to be checked on its
             // own.
             powerFor(population(3, 0.5L),
                      {Measure::F, std::numeric_limits<long double>::infinity()}, 20);
         },
         "the effect size f = inf is not a finite number of at least 0"},
        {"eta 1",
         [&] {
             // An η² of 1 is excluded because f² = η² / (1 - η²) would divide by 0.
             powerFor(population(3, 0.5L), {Measure::EtaSquared, 1}, 20);
         },
         "the effect size 1 is not at least 0 and below 1"},
        {"partial eta negative",
         [&] {
             powerFor(partial, {Measure::PartialEtaSquared, -0.01L}, 20);
         },
         "the effect size -0.01 is not at least 0 and below 1"},
        {"sample size of no effect",
         [&] {
             // With no effect the power stays at α for every number of subjects. Only the search
             // refuses it; powerFor accepts an effect of 0.
             sampleSizeFor(population(3, 0.5L), {Measure::EtaSquared, 0}, 0.8L);
         },
         "an effect of 0 cannot be detected with any number of subjects"},
    };
    for (const Rejection &r : rejections) {
        SCOPED_TRACE(r.name);
        try {
            r.call();
            // Unlike FAIL, this does not leave the test, so the remaining entries still run.
            ADD_FAILURE() << "no exception";
        } catch (const InvalidPlan &e) {
            EXPECT_EQ(e.english(), r.message);
            // The Japanese text is only required to exist; its wording is not compared.
            EXPECT_FALSE(e.japanese().empty());
        }
    }
}

TEST(PowerAnalysis, NoEffectHasThePowerAlpha) {
    // With an effect of 0 the distribution is the central F, which exceeds its own critical value
    // with probability α.
    EXPECT_NEAR(powerFor(population(3, 0.5L), {Measure::F, 0}, 10).power, 0.05L, 1e-15L);
}

// The placeholders of an entry: "%1 and %2" -> {1, 2}.
std::multiset<int> placeholders(const char *text) {
    // A multiset keeps repeats, so "%1 %1" gives {1, 1} and does not match a translation that uses
    // %1 once.
    std::multiset<int> found;
    const std::string s = text;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty text. One digit is
    // read after the sign, so "%12" counts as placeholder 1.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%' && s[i + 1] >= '1' && s[i + 1] <= '9')
            found.insert(s[i + 1] - '0');
    return found;
}

TEST(PowerWords, EveryEntryHasBothLanguagesWithTheSamePlaceholders) {
    for (const rmanova::Word *text : words::kAllWords) {
        // The null checks come first, since the trace and the string built in placeholders both
        // read through these pointers.
        ASSERT_NE(text->ja, nullptr);
        ASSERT_NE(text->en, nullptr);
        SCOPED_TRACE(text->en);
        EXPECT_STRNE(text->ja, "");
        EXPECT_STRNE(text->en, "");
        // Compares which placeholders occur and how often, not their order, as the two languages
        // may arrange a sentence differently.
        EXPECT_EQ(placeholders(text->ja), placeholders(text->en));
    }
}

} // namespace
