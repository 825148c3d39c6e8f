// The summary's sums of squares, F and p on data far from zero and near the bottom of the
// double range, against exact rational arithmetic (make_exact_sums.py writes the cases).
#include "statistics/summary/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace rmanova {
namespace {

struct ExactCase {
    const char *name;
    int n, k;
    std::vector<std::pair<std::int64_t, int>> values; // m * 2^e, subject by subject
    long double ssSubjects, ssConditions, ssResidual, F, p;
};

const std::vector<ExactCase> kCases = {
#include "exact_sums_cases.inc"
};

TEST(ExactSums, SumsOfSquaresFAndPKeepTheirDigitsFarFromZero) {
    for (const ExactCase &c : kCases) {
        SCOPED_TRACE(c.name);
        DataMatrix x;
        x.n = c.n;
        x.k = c.k;
        for (const auto &[m, e] : c.values) {
            x.values.push_back(std::ldexp(static_cast<long double>(m), e));
        }
        const Summary s = summarise(x);
        ASSERT_TRUE(s.anova.F.defined() && s.anova.p.defined());
        const std::pair<long double, long double> results[] = {
            {s.anova.subjects.ss, c.ssSubjects},
            {s.anova.conditions.ss, c.ssConditions},
            {s.anova.residual.ss, c.ssResidual},
            {*s.anova.F.value, c.F},
            {*s.anova.p.value, c.p},
        };
        for (const auto &[actual, exact] : results) {
            EXPECT_LE(std::fabs(actual - exact), 1e-12L * std::fabs(exact))
                << static_cast<double>(actual) << " vs " << static_cast<double>(exact);
        }
    }
}

} // namespace
} // namespace rmanova
