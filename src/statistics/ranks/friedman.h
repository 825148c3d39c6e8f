// Friedman's rank test of k conditions measured on the same n subjects, with Kendall's W, the
// Iman-Davenport F and Conover's pairwise t (W. J. Conover, Practical Nonparametric
// Statistics, 3rd ed., 1999, section 5.8; the chi-squared as R's friedman.test).
//
// Each subject's k values are ranked 1..k, tied values taking the mean of their ranks
// (mid-ranks). With the rank sums R_j and, for each subject, its groups of t tied values:
//   Q    = n k (k^2 - 1) - sum over subjects and groups of (t^3 - t)
//   S    = sum over j of (2 R_j - n (k + 1))^2
//   chi2 = 3 (k - 1) S / Q,   df = k - 1,   p = P(chi^2(k - 1) > chi2)
//          (= 12 sum (R_j - n (k + 1) / 2)^2 / (n k (k + 1) - sum (t^3 - t) / (k - 1)))
//   W    = chi2 / (n (k - 1)) = 3 S / (n Q)
//   F_ID = (n - 1) chi2 / (n (k - 1) - chi2) = 3 (n - 1) S / (n Q - 3 S),
//          df (k - 1, (n - 1)(k - 1)), p = P(F > F_ID)
//   Conover, with A the sum of all squared ranks (so that n A - sum R_j^2 = (n Q - 3 S) / 12):
//   t_ab = (R_a - R_b) / sqrt(2 (n A - sum R_j^2) / ((n - 1)(k - 1)))
//        = (R_a - R_b) / sqrt((n Q - 3 S) / (6 (n - 1)(k - 1))),
//          df = (n - 1)(k - 1), two-sided p, Holm's adjustment over the pairs.
// Doubled mid-ranks are integers, so Q, S and n Q - 3 S are exact integers and the
// degenerate cases are decided exactly: Q = 0 when every subject has all its values equal
// (nothing to test), n Q = 3 S when all subjects rank the conditions alike (W = 1, where
// F_ID and Conover's t have no finite value).
//
// Example: subjects (1, 2, 3) and (1, 3, 2): R = 2, 5, 5; S = 16 + 4 + 4 = 24, Q = 48,
// chi2 = 3, W = 0.75, F_ID = 3 on (2, 2) df.
//
// Speed: ranking is O(k^2) comparisons per subject for k <= 16 (no branches; on the values
// rounded to double when those are all different, which ranks them alike, or on the integers
// of a decimal table), a sort above; large tables are ranked on two threads.
#pragma once

#include "analysis/data_matrix.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <vector>

namespace rmanova {

struct FriedmanTest {
    std::vector<long double> rankSums; ///< R_j at [j - 1]; mean rank = R_j / n
    Value chi2;
    std::int32_t df = 0; ///< k - 1
    Value p;
    Value kendallsW;
    Value imanDavenportF;
    std::int32_t df1 = 0, df2 = 0; ///< k - 1, (n - 1)(k - 1)
    Value imanDavenportP;
    /// sqrt((n Q - 3 S) / (6 (n - 1)(k - 1))), the denominator of Conover's t.
    Value conoverScale;
};

struct ConoverComparison {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b
    Value t;                   ///< (R_a - R_b) / conoverScale
    std::int32_t df = 0;       ///< (n - 1)(k - 1)
    Value p, pHolm;
};

struct DecimalTable;

/// Friedman's test on `x`; `decimals`, when given, is x as a decimal table (decimal_table.h),
/// whose integers are ranked instead of the extended values, with the same result.
FriedmanTest friedmanTest(const DataMatrix &x, const DecimalTable *decimals = nullptr);

/// Conover's t for every pair a < b in the order (1,2), (1,3), ..., (2,3), ..., Holm's
/// adjustment included (k (k - 1) / 2 of them: a caller bounds k).
std::vector<ConoverComparison> conoverComparisons(const FriedmanTest &test);

} // namespace rmanova
