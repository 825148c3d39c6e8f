// The Bayes factor of the one-way design against BayesFactor's sampling (loosely) and against
// an independent nested quadrature in R (tightly); its repeatability, its extremes and the
// cases where it is not defined.
#include "statistics/bayes/one_way_bayes_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace rmanova::bayes;

// Serves three purposes: a mark for reference rows without a sampled value, a bad input for the
// sums and the scale, and the result of valueOf when there is no value.
constexpr long double kNone = std::numeric_limits<long double>::quiet_NaN();

// The logarithm is the natural one. sampledError is relative: it is multiplied by sampledBf10
// before use.
struct ReferenceCase {
    const char *name;
    long long n, k;
    long double conditionSS, subjectSS, residualSS, r;
    long double logBf10;     // nested quadrature in R
    long double sampledBf10; // BayesFactor, 10^6 iterations
    long double sampledError;
};

// The order and the names of the rows matter. Three tests take the first row as their example, and
// another picks rows by name, so a renamed row would silently drop out of that test.
const ReferenceCase kReferenceCases[] = {
#include "statistics/bayes/bayes_reference_cases.inc"
};

OneWaySums sumsOf(const ReferenceCase &c) {
    return {c.n, c.k, c.conditionSS, c.subjectSS, c.residualSS};
}

// The sums of a complete table of n rows (subjects) by k columns (conditions).
OneWaySums sumsOf(const std::vector<std::vector<long double>> &rows) {
    // The width comes from the first row, so there must be at least one row and all must be
    // equally long.
    const auto n = static_cast<long long>(rows.size());
    const auto k = static_cast<long long>(rows.front().size());
    std::vector<long double> rowMean(n, 0), columnMean(k, 0);
    long double grand = 0;
    for (long long i = 0; i < n; ++i)
        for (long long j = 0; j < k; ++j) {
            rowMean[i] += rows[i][j] / k;
            columnMean[j] += rows[i][j] / n;
            grand += rows[i][j] / (n * k);
        }
    // The means have to be complete before this point, since every sum below is built from
    // deviations from them. The three sums are computed directly, none as a remainder of the
    // total.
    OneWaySums s{n, k, 0, 0, 0};
    for (long long i = 0; i < n; ++i)
        s.subjectSS += k * (rowMean[i] - grand) * (rowMean[i] - grand);
    for (long long j = 0; j < k; ++j)
        s.conditionSS += n * (columnMean[j] - grand) * (columnMean[j] - grand);
    for (long long i = 0; i < n; ++i)
        for (long long j = 0; j < k; ++j) {
            const long double e = rows[i][j] - rowMean[i] - columnMean[j] + grand;
            s.residualSS += e * e;
        }
    return s;
}

// EXPECT_TRUE records the failure but lets the test go on, so an empty value is never
// dereferenced. The NaN returned instead fails the caller's comparison too.
long double valueOf(const rmanova::Value &v) {
    EXPECT_TRUE(v.defined()) << v.reason;
    return v.value.value_or(kNone);
}

TEST(OneWayBayesFactor, GivesTheWorkedExample) {
    const OneWaySums sums = sumsOf(
        {{30, 28, 16, 34}, {14, 18, 10, 22}, {24, 20, 18, 30}, {38, 34, 20, 44}, {26, 28, 14, 30}});
    // The table gives sums of 698.2 for conditions and 112.8 for residuals, so F = (698.2 / 3) /
    // (112.8 / 12) = 232.73 / 9.4 = 24.76. This checks the helper before its sums are used.
    EXPECT_NEAR(sums.conditionSS / 3 / (sums.residualSS / 12), 24.76L, 0.005L);
    // No scale is passed, so the default applies; the rScale check below pins it to the medium
    // one. The sampled value is matched within three times its error, about 5.45.
    const BayesFactor bf = oneWayBayesFactor(sums);
    // BayesFactor with 200,000 iterations: 756.99 ± 0.24 %.
    EXPECT_NEAR(valueOf(bf.bf10), 756.99L, 3 * 0.0024L * 756.99L);
    EXPECT_NEAR(valueOf(bf.bf01), 1 / valueOf(bf.bf10), 1e-15L);
    EXPECT_NEAR(valueOf(bf.logBf10), std::log(valueOf(bf.bf10)), 1e-15L);
    EXPECT_EQ(bf.rScale, kMediumScale);
    EXPECT_EQ(bf.rScaleSubjects, 1);
    EXPECT_LE(valueOf(bf.relativeError), kRelativeTolerance);
}

TEST(OneWayBayesFactor, AgreesWithNestedQuadratureInR) {
    for (const ReferenceCase &c : kReferenceCases) {
        SCOPED_TRACE(std::string(c.name) + ", r = " + std::to_string(static_cast<double>(c.r)));
        const BayesFactor bf = oneWayBayesFactor(sumsOf(c), c.r);
        // An absolute error in log BF is the relative error of BF.
        EXPECT_NEAR(valueOf(bf.logBf10), c.logBf10, kRelativeTolerance);
        EXPECT_LE(valueOf(bf.relativeError), kRelativeTolerance);
        EXPECT_EQ(bf.rScale, c.r);
    }
}

TEST(OneWayBayesFactor, AgreesWithBayesFactorsSamplingWithinFourTimesItsError) {
    for (const ReferenceCase &c : kReferenceCases) {
        // These rows have no sampled value, and a comparison with NaN would fail.
        if (std::isnan(c.sampledBf10))
            continue;
        SCOPED_TRACE(std::string(c.name) + ", r = " + std::to_string(static_cast<double>(c.r)));
        const BayesFactor bf = oneWayBayesFactor(sumsOf(c), c.r);
        EXPECT_NEAR(valueOf(bf.bf10), c.sampledBf10, 4 * c.sampledError * c.sampledBf10);
    }
}

TEST(OneWayBayesFactor, FavoursTheNullForNullDataAndTheEffectForAStrongOne) {
    for (const ReferenceCase &c : kReferenceCases) {
        // A std::string makes the comparisons below compare text; on the bare pointers they would
        // compare addresses.
        const std::string name = c.name;
        if (name != "null" && name != "n1000_k3_null" && name != "strong" &&
            name != "n50_k2_strong")
            continue;
        SCOPED_TRACE(name);
        // The row's own r is not passed on: the direction of the evidence is checked at the
        // default scale.
        const BayesFactor bf = oneWayBayesFactor(sumsOf(c));
        if (name.find("null") != std::string::npos)
            EXPECT_GT(valueOf(bf.bf01), 1);
        else
            EXPECT_GT(valueOf(bf.bf10), 1e6L);
    }
}

TEST(OneWayBayesFactor, IsTheSameOnEveryRun) {
    const OneWaySums sums = sumsOf(kReferenceCases[0]);
    const BayesFactor first = oneWayBayesFactor(sums);
    const BayesFactor second = oneWayBayesFactor(sums);
    const long double a = valueOf(first.logBf10);
    const long double b = valueOf(second.logBf10);
    // Only 10 of the bytes of an 80-bit long double carry the value, and the padding after them
    // may differ between equal numbers. Comparing bytes is stricter than ==, which takes 0 and -0
    // as equal.
    EXPECT_EQ(std::memcmp(&a, &b, 10), 0); // the 80 bits of the value
    EXPECT_EQ(valueOf(first.relativeError), valueOf(second.relativeError));
}

TEST(OneWayBayesFactor, DoesNotDependOnTheScaleOfTheData) {
    const ReferenceCase &c = kReferenceCases[0];
    const long double reference = valueOf(oneWayBayesFactor(sumsOf(c)).logBf10);
    // The factor is applied to sums of squares, so 1e300 stands for data scaled by 1e150. A common
    // factor leaves every ratio of the sums unchanged, and with them the Bayes factor.
    for (const long double scale : {1e-300L, 1e-30L, 1e30L, 1e300L, 1e4000L}) {
        SCOPED_TRACE(static_cast<double>(std::log10(scale)));
        const OneWaySums scaled{c.n, c.k, c.conditionSS * scale, c.subjectSS * scale,
                                c.residualSS * scale};
        EXPECT_NEAR(valueOf(oneWayBayesFactor(scaled).logBf10), reference, 1e-12L);
    }
}

TEST(OneWayBayesFactor, StaysFiniteForAMillionSubjects) {
    // 10^6 subjects × 10 conditions: the exponents are of order 10^7.
    struct Case {
        const char *name;
        long double conditionSS;
        bool bf10Representable;
    };
    const Case cases[] = {
        {"null", 9, true},        // F = 1
        {"moderate", 1000, true}, // F = 111
        {"strong", 1e7L, false},  // F = 1.1e6: BF10 beyond long double
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The residual has 999999 * 9 degrees of freedom, so its mean square is about 1 and F is
        // simply conditionSS / 9.
        const BayesFactor bf = oneWayBayesFactor({1'000'000, 10, c.conditionSS, 1e6L, 9e6L});
        const long double logBf = valueOf(bf.logBf10);
        EXPECT_TRUE(std::isfinite(logBf));
        EXPECT_LE(valueOf(bf.relativeError), kRelativeTolerance);
        if (c.bf10Representable) {
            EXPECT_NEAR(std::log(valueOf(bf.bf10)), logBf, 1e-12L * (1 + std::abs(logBf)));
        } else {
            // The logarithm of the largest long double is about 11356, so beyond 1e6 only logBf10
            // can hold the result. BF10 overflows and its reciprocal underflows, each with its own
            // reason.
            EXPECT_GT(logBf, 1e6L);
            EXPECT_FALSE(bf.bf10.defined());
            EXPECT_EQ(bf.bf10.reason, words::kTooLarge.ja);
            EXPECT_FALSE(bf.bf01.defined());
            EXPECT_EQ(bf.bf01.reason, words::kTooSmall.ja);
        }
    }
    // With no effect at all the evidence for the null grows with n: about √n per degree of
    // freedom of the conditions.
    const BayesFactor null = oneWayBayesFactor({1'000'000, 10, 9, 1e6L, 9e6L});
    // By that rough count nine degrees of freedom at about 1000 each give the order of 1e27, so
    // the bound leaves ample room.
    EXPECT_GT(valueOf(null.bf01), 1e15L);
}

TEST(OneWayBayesFactor, IsNotDefinedWithoutTheNeededSums) {
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        const char *name;
        OneWaySums sums;
        const rmanova::Word &reason;
    };
    // The cases also fix which reason wins. One subject or one condition leaves a residual of 0 as
    // well, but the count is what must be reported. A residual of exactly 0 is told apart from a
    // negative one, however small.
    const Case cases[] = {
        {"one subject", {1, 4, 10, 0, 0}, words::kTooFewSubjects},
        {"no subjects", {0, 4, 0, 0, 0}, words::kTooFewSubjects},
        {"one condition", {5, 1, 0, 10, 0}, words::kTooFewConditions},
        {"no residual", {5, 4, 10, 10, 0}, words::kZeroResidual},
        {"negative residual", {5, 4, 10, 10, -1e-12L}, words::kBadSums},
        {"negative conditions", {5, 4, -1, 10, 10}, words::kBadSums},
        {"subjects NaN", {5, 4, 1, kNone, 10}, words::kBadSums},
        {"infinite conditions", {5, 4, inf, 10, 10}, words::kBadSums},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BayesFactor bf = oneWayBayesFactor(c.sums);
        for (const rmanova::Value *v : {&bf.bf10, &bf.bf01, &bf.logBf10, &bf.relativeError}) {
            EXPECT_FALSE(v->defined());
            EXPECT_EQ(v->reason, c.reason.ja);
        }
    }
}

TEST(OneWayBayesFactor, TakesAnyPositiveScale) {
    const OneWaySums sums = sumsOf(kReferenceCases[0]);
    for (const long double r : {1e-3L, 0.5L, 2.0L, 1e3L}) {
        SCOPED_TRACE(static_cast<double>(r));
        const BayesFactor bf = oneWayBayesFactor(sums, r);
        EXPECT_TRUE(std::isfinite(valueOf(bf.logBf10)));
        EXPECT_LE(valueOf(bf.relativeError), kRelativeTolerance);
    }
    // An unusable scale is an error of the caller and throws, whereas unusable sums give undefined
    // values.
    for (const long double r : {0.0L, -0.5L, kNone, std::numeric_limits<long double>::infinity()}) {
        SCOPED_TRACE(static_cast<double>(r));
        try {
            oneWayBayesFactor(sums, r);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "no exception";
        } catch (const InvalidPrior &e) {
            EXPECT_NE(e.english().find("is not a positive finite number"), std::string::npos);
            EXPECT_EQ(std::string(e.what()), e.japanese());
        }
    }
}

// Collects the digits of %1 to %9. A multiset ignores their order, which may differ between
// languages, but keeps repeats: "%2 of %1" matches "%1, %2" and not "%1, %1, %2". Writing i + 1 <
// s.size() keeps the look-ahead inside the string and also holds for an empty one.
std::multiset<int> placeholders(const char *text) {
    std::multiset<int> found;
    const std::string s = text;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%' && s[i + 1] >= '1' && s[i + 1] <= '9')
            found.insert(s[i + 1] - '0');
    return found;
}

TEST(BayesWords, EveryEntryHasBothLanguagesWithTheSamePlaceholders) {
    for (const rmanova::Word *text : words::kAllWords) {
        // These two must stop the test, because the lines below build a std::string from each
        // pointer, which is undefined for null.
        ASSERT_NE(text->ja, nullptr);
        ASSERT_NE(text->en, nullptr);
        SCOPED_TRACE(text->en);
        EXPECT_STRNE(text->ja, "");
        EXPECT_STRNE(text->en, "");
        EXPECT_EQ(placeholders(text->ja), placeholders(text->en));
    }
}

} // namespace
