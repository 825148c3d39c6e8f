/*
 * Turns a table of integers into condition means, sums of squares and covariance matrices by
 * adding exact integer products and dividing at the end. decimalMoments first checks that the
 * integers fit, then sumRun gathers a run of subjects in 64-bit blocks that go into the 128-bit
 * totals of Sums, with a large table split between two threads. The numerators are formed from the
 * merged totals without going back to the table, and extended rounds them on the way into the
 * result. The range check has to come before the sums, as nothing later looks for overflow.
 */
#include "statistics/sums/decimal_moments.h"

#include "analysis/power_of_ten.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <vector>

namespace rmanova {
namespace {

// 128-bit integers hold the sums exactly. (__extension__: GCC's 128-bit integer is not
// standard C++.)
__extension__ using Wide = __int128;

// Subjects summed in 64 bits before the sums go into the 128-bit totals: a block stays in
// the cache while its products are taken.
constexpr std::int64_t kBlockRows = 256;
// From this many cells on, a second thread takes the second half of the subjects.
constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 16;
// About this many cells are taken between two questions to the cancel check.
constexpr std::int64_t kCellsPerCancelCheck = std::int64_t{1} << 16;

const long double kTwoTo31 = 2147483648.0L;
const long double kTwoTo126 = 85070591730234615865843651857942052864.0L;

// The exact sums of a run of subjects.
struct Sums {
    std::vector<Wide> s; // S_j
    std::vector<Wide> h; // H_j = sum_i N_ij R_i
    std::vector<Wide> q; // Q_ab, row a holding columns 0..a; only the diagonal without matrix
    Wide rr = 0;         // sum_i R_i^2

    // With the matrix q has k * k places, of which the lower triangle is filled; without it k
    // places, Q_aa at [a]. Both sides of add must be built with the same k and `matrix`, since add
    // walks this object's sizes.
    Sums(std::size_t k, bool matrix) : s(k, 0), h(k, 0), q(matrix ? k * k : k, 0) {}

    // Integer addition, so where the subjects are split between two runs has no effect on the
    // totals.
    void add(const Sums &o) {
        for (std::size_t j = 0; j < s.size(); ++j) {
            s[j] += o.s[j];
            h[j] += o.h[j];
        }
        for (std::size_t c = 0; c < q.size(); ++c) {
            q[c] += o.q[c];
        }
        rr += o.rr;
    }
};

// The sums of subjects [first, end) (0-based), `rows` at a time.
Sums sumRun(const DecimalTable &t, bool matrix, std::int64_t rows, std::int64_t first,
            std::int64_t end, const CancelCheck &cancelled) {
    const auto k = static_cast<std::size_t>(t.k);
    const auto n = static_cast<std::size_t>(t.n);
    Sums total(k, matrix);
    std::vector<std::int64_t> r(static_cast<std::size_t>(rows));
    // Starts at the limit so that the first block asks the cancel check before any work is done.
    std::int64_t sinceCheck = kCellsPerCancelCheck;
    for (std::int64_t from = first; from < end; from += rows) {
        if (sinceCheck >= kCellsPerCancelCheck) {
            throwIfCancelled(cancelled);
            sinceCheck = 0;
        }
        const auto b0 = static_cast<std::size_t>(from);
        const auto m = static_cast<std::size_t>(std::min(rows, end - from));
        // The last block may be shorter than `rows`, so the first m totals are cleared and used.
        std::fill(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(m), 0);
        // The subjects' totals must be complete over all k conditions before the loops below, as
        // both rr and each h multiply by them.
        for (std::size_t j = 0; j < k; ++j) {
            const std::int64_t *const column = t.values.data() + j * n + b0;
            for (std::size_t i = 0; i < m; ++i) {
                r[i] += column[i];
            }
        }
        std::int64_t rr = 0;
        for (std::size_t i = 0; i < m; ++i) {
            rr += r[i] * r[i];
        }
        total.rr += rr;
        for (std::size_t a = 0; a < k; ++a) {
            const std::int64_t *const ca = t.values.data() + a * n + b0;
            std::int64_t s = 0;
            std::int64_t h = 0;
            for (std::size_t i = 0; i < m; ++i) {
                s += ca[i];
                h += ca[i] * r[i];
            }
            total.s[a] += s;
            total.h[a] += h;
            // Without the matrix the diagonal alone is summed, and it lies at [a] instead of [a *
            // k + a]; p in decimalMoments reads it the same way.
            if (!matrix) {
                std::int64_t q = 0;
                for (std::size_t i = 0; i < m; ++i) {
                    q += ca[i] * ca[i];
                }
                total.q[a] += q;
                continue;
            }
            for (std::size_t c = 0; c <= a; ++c) {
                const std::int64_t *const cc = t.values.data() + c * n + b0;
                std::int64_t q = 0;
                for (std::size_t i = 0; i < m; ++i) {
                    q += ca[i] * cc[i];
                }
                total.q[a * k + c] += q;
            }
        }
        sinceCheck += static_cast<std::int64_t>(m * k);
    }
    return total;
}

// The 128-bit numerators may need more than the 64 bits of the significand, so this conversion is
// the first rounding a result meets.
long double extended(Wide v) { return static_cast<long double>(v); }

} // namespace

std::optional<ConditionMoments> decimalMoments(const DecimalTable &t, const MomentLimits &limits,
                                               const CancelCheck &cancelled) {
    const auto k = static_cast<std::size_t>(t.k);
    std::int64_t largest = 0; // max |N|
    for (std::size_t j = 0; j < k; ++j) {
        // Negating the lowest value cannot overflow, as decimalTable keeps |N| below 2^61.
        largest = std::max({largest, t.highest[j], -t.lowest[j]});
    }
    const auto n = static_cast<long double>(t.n);
    const auto conditions = static_cast<long double>(t.k);
    const long double span = conditions * static_cast<long double>(largest); // k max|N|
    // With k = 2 and max|N| = 10^9, span is 2 x 10^9, just under 2^31 = 2147483648; with k = 3 the
    // table is refused here. The second bound is 8 k^3 n^2 max|N|^2, written with span^2 = k^2
    // max|N|^2.
    if (!(span < kTwoTo31) || !(8 * conditions * span * span * n * n < kTwoTo126)) {
        return std::nullopt;
    }

    ConditionMoments out;
    out.n = t.n;
    out.k = t.k;
    out.covarianceReason = covarianceLimitReason(t.n, t.k, limits);
    const bool matrix = out.covarianceReason.empty();

    // A block's 64-bit sums stay below rows (k max|N|)^2 <= 2^62.
    const auto square = static_cast<std::int64_t>(span * span);
    // A span of 2^27 gives 2^62 / 2^54 = 256 subjects a block; a span just under 2^31 gives 1. A
    // table of zeros has square 0, which the inner max turns into 1 to avoid a division by zero.
    const std::int64_t rows = std::clamp<std::int64_t>(
        (std::int64_t{1} << 62) / std::max<std::int64_t>(square, 1), 1, kBlockRows);
    Sums sums(k, matrix);
    if (std::int64_t{t.n} * t.k < kCellsForTwoThreads) {
        sums = sumRun(t, matrix, rows, 0, t.n, cancelled);
    } else {
        const std::int64_t middle = t.n / 2;
        // The lambda holds references to this function's locals. If the first half throws, the
        // future's destructor waits for the second thread before they go away; if the second
        // throws, get() passes it on here.
        auto second = std::async(std::launch::async,
                                 [&] { return sumRun(t, matrix, rows, middle, t.n, cancelled); });
        sums = sumRun(t, matrix, rows, 0, middle, cancelled);
        sums.add(second.get());
    }

    const Wide wn = t.n;
    const Wide wk = t.k;
    Wide total = 0; // T
    for (const Wide s : sums.s) {
        total += s;
    }
    // P_a, U
    std::vector<Wide> rowP(k);
    // P_a comes from H_a without adding up a row of P, so it is available when the matrix is left
    // out.
    for (std::size_t a = 0; a < k; ++a) {
        rowP[a] = wn * sums.h[a] - sums.s[a] * total;
    }
    const Wide u = wn * sums.rr - total * total;
    // Takes a and c in either order, as the lower triangle is the stored one. Without the matrix
    // it may be asked for a == c alone, since c then has no part in choosing Q.
    const auto p = [&](std::size_t a, std::size_t c) {
        const Wide q = matrix ? sums.q[std::max(a, c) * k + std::min(a, c)] : sums.q[a];
        return wn * q - sums.s[a] * sums.s[c];
    };
    const auto w = [&](std::size_t a, std::size_t c) {
        return wk * wk * p(a, c) - wk * (rowP[a] + rowP[c]) + u;
    };

    const long double scale = powerOfTen(t.places);
    const long double scale2 = scale * scale; // s^2 <= 10^18: exact
    const long double nk = n * conditions;
    const long double nkk = nk * conditions;

    out.means.resize(k);
    out.meanDeviations.resize(k);
    out.squares.resize(k);
    out.withinSquares.resize(k);
    Wide conditionsSum = 0;
    Wide residualSum = 0;
    for (std::size_t j = 0; j < k; ++j) {
        // Taken in integers, so close conditions lose no digits: S = (4, 7) and T = 11 with k = 2
        // give -3 and 3, and with n = 2, s = 1 the deviations -0.75 and 0.75.
        const Wide deviation = wk * sums.s[j] - total; // n k s (C_j - G)
        out.means[j] = extended(sums.s[j]) / (n * scale);
        out.meanDeviations[j] = extended(deviation) / (nk * scale);
        conditionsSum += deviation * deviation;
        out.squares[j] = extended(p(j, j)) / n / scale2;
        const Wide within = w(j, j);
        out.withinSquares[j] = extended(within) / nkk / scale2;
        residualSum += within;
    }
    out.grandMean = extended(total) / (nk * scale);
    out.ssSubjects = extended(u) / nk / scale2;
    out.ssConditions = extended(conditionsSum) / nkk / scale2;
    out.ssResidual = extended(residualSum) / nkk / scale2;

    if (matrix) {
        const long double divisor = n - 1;
        ConditionMatrix within(t.k, t.k);
        ConditionMatrix all(t.k, t.k);
        // Each pair is computed once and written to both places, so the matrices are exactly
        // symmetric. For the header's example P_12 = 6 gives 6 / 2 / 1 = 3, and W_12 = 24 - 50 +
        // 25 = -1 gives -1 / 8 = -0.125.
        for (std::size_t a = 0; a < k; ++a) {
            for (std::size_t c = 0; c <= a; ++c) {
                const auto i = static_cast<Eigen::Index>(a);
                const auto l = static_cast<Eigen::Index>(c);
                within(i, l) = within(l, i) = extended(w(a, c)) / nkk / scale2 / divisor;
                all(i, l) = all(l, i) = extended(p(a, c)) / n / scale2 / divisor;
            }
        }
        out.withinCovariance = std::move(within);
        out.covariance = std::move(all);
    }
    return out;
}

} // namespace rmanova
