// The one pass of the complete analysis on a table of short decimals (decimal_table.h), in
// integers: the ConditionMoments of condition_moments.h from sums that make no rounding
// error, each result rounded two or three times at the end (a few units of the 64-bit
// significand, where the pass over extended values may lose up to about 1e-14).
//
// With the table's integers N (X = N / s, s = 10^p), for each condition S_j = sum_i N_ij,
// the products Q_ab = sum_i N_ia N_ib, the subjects' totals R_i = sum_j N_ij, T = sum_j S_j
// and H_a = sum_i N_ia R_i:
//   P_ab = n Q_ab - S_a S_b          (n s^2 x the scatter of X[.][a] and X[.][b])
//   P_a  = sum_c P_ac = n H_a - S_a T,     U = sum_a P_a = n sum_i R_i^2 - T^2
//   W_ab = k^2 P_ab - k (P_a + P_b) + U   (n k^2 s^2 x the scatter of the subject-centred
//                                          scores X[i][a] - R_i / (k s), likewise b)
//   C_j = S_j / (n s),  G = T / (n k s),  C_j - G = (k S_j - T) / (n k s)
//   SS_subjects = U / (n k s^2),  SS_conditions = sum_j (k S_j - T)^2 / (n k^2 s^2),
//   SS_residual = sum_j W_jj / (n k^2 s^2),  squares_j = P_jj / (n s^2),
//   S = P / (n s^2 (n - 1)),  S_w = W / (n k^2 s^2 (n - 1))
// Example: X = [[1, 2], [3, 5]] (s = 1): S = (4, 7), T = 11, R = (3, 8), Q = [[10, 17],
// [17, 29]]; P = [[4, 6], [6, 9]], U = 25, SS_subjects = 25 / 4 = 6.25; SS_conditions =
// (9 + 9) / 8 = 2.25; P_1 = 10, P_2 = 15, W_11 = 16 - 40 + 25 = 1 = W_22, SS_residual =
// 2 / 8 = 0.25.
//
// Range. The products are taken in 64 bits while k max|N| < 2^31 (so that R_i^2 fits too),
// a few hundred subjects at a time, and added up in 128 bits; every numerator above stays
// below 8 k^3 n^2 max|N|^2, which must stay below 2^126. Tables beyond either bound are left
// to the pass over extended values: 2-decimal data up to 10^7 in magnitude fit whatever n.
//
// Cost: k + 2 products per cell, and k (k + 1) / 2 per subject for the matrices, of 64-bit
// integers (no 80-bit load or store), on two threads for a large table.
#pragma once

#include "analysis/cancellation.h"
#include "statistics/sums/condition_moments.h"
#include "statistics/sums/decimal_table.h"

#include <optional>

namespace rmanova {

/// The moments of the decimal table `t` (n, k >= 1), or nullopt when its integers are beyond
/// the range above. Throws Cancelled when `cancelled` answers true (asked from two threads,
/// about every 64K cells).
std::optional<ConditionMoments> decimalMoments(const DecimalTable &t,
                                               const MomentLimits &limits = {},
                                               const CancelCheck &cancelled = {});

} // namespace rmanova
