#include "statistics/sums/condition_moments.h"

#include "statistics/sums/cross_products.h"
#include "statistics/values/analysis_unavailable.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace rmanova {
namespace {

using moments::lowerCrossProducts;
using moments::roundingError;

// A block holds about this many cells, so that its deviations stay in the cache while they are
// squared and multiplied; with the matrices, at least kMinBlockRows rows, so that the merge's
// k^2 work stays small beside the block's own B k^2 / 2 (without them a block may be one
// subject of many conditions: its buffer is never more than the data's own size).
constexpr std::int32_t kBlockCells = 8192;
constexpr std::int32_t kMinBlockRows = 32;
constexpr std::int32_t kMaxBlockRows = 256;
// From this many cells on, a second thread takes the second half of the subjects.
constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 16;
// About this many cells are taken between two questions to the cancel check.
constexpr std::int64_t kCellsPerCancelCheck = std::int64_t{1} << 16;

// The moments of a run of subjects, about their own means: what a block gives and what the
// merge keeps. y, u and r as in the header.
struct Moments {
    long double count = 0;
    std::vector<long double> meanY, meanU; // per condition
    long double meanR = 0;
    std::vector<long double> squaresY, squaresU; // per condition
    long double squaresR = 0;
    std::vector<long double> scatterU; // k x k, row a holding columns 0..a; empty when not asked

    Moments(std::size_t k, bool matrix)
        : meanY(k, 0), meanU(k, 0), squaresY(k, 0), squaresU(k, 0),
          scatterU(matrix ? k * k : 0, 0) {}

    // this := the moments of both runs (Chan, Golub and LeVeque).
    void merge(const Moments &b) {
        if (b.count == 0) {
            return;
        }
        const long double n = count + b.count;
        const long double f = count * b.count / n; // n_A n_B / n
        const long double w = b.count / n;
        const std::size_t k = meanY.size();
        std::vector<long double> &deltaU = scratch_;
        deltaU.resize(k);
        const long double deltaR = b.meanR - meanR;
        for (std::size_t j = 0; j < k; ++j) {
            const long double deltaY = b.meanY[j] - meanY[j];
            deltaU[j] = b.meanU[j] - meanU[j];
            squaresY[j] += b.squaresY[j] + deltaY * deltaY * f;
            squaresU[j] += b.squaresU[j] + deltaU[j] * deltaU[j] * f;
            meanY[j] += deltaY * w;
            meanU[j] += deltaU[j] * w;
        }
        squaresR += b.squaresR + deltaR * deltaR * f;
        meanR += deltaR * w;
        if (!scatterU.empty()) {
            for (std::size_t a = 0; a < k; ++a) {
                long double *const row = &scatterU[a * k];
                const long double *const other = &b.scatterU[a * k];
                const long double da = deltaU[a] * f;
                for (std::size_t c = 0; c <= a; ++c) {
                    row[c] += other[c] + da * deltaU[c];
                }
            }
        }
        count = n;
    }

private:
    std::vector<long double> scratch_;
};

// The moments of subjects from..end-1 (0-based), a block at a time.
class RunMoments {
public:
    RunMoments(const DataMatrix &x, const std::vector<long double> &shift, bool matrix,
               const CancelCheck &cancelled)
        : x_(x), shift_(shift), k_(static_cast<std::size_t>(x.k)),
          blockRows_(static_cast<std::size_t>(std::min(
              std::clamp(kBlockCells / std::max(x.k, 1), matrix ? kMinBlockRows : 1, kMaxBlockRows),
              std::max(x.n, 1)))),
          cancelled_(cancelled), total_(k_, matrix), block_(k_, matrix), u_(blockRows_ * k_),
          r_(blockRows_), sumU_(k_) {}

    Moments run(std::int32_t from, std::int32_t end) {
        const auto cellsPerBlock = static_cast<std::int64_t>(blockRows_ * k_);
        std::int64_t sinceCheck = kCellsPerCancelCheck;
        for (std::int32_t first = from; first < end;) {
            if (sinceCheck >= kCellsPerCancelCheck) {
                throwIfCancelled(cancelled_);
                sinceCheck = 0;
            }
            const auto rows = std::min(blockRows_, static_cast<std::size_t>(end - first));
            takeBlock(static_cast<std::size_t>(first), rows);
            total_.merge(block_);
            first += static_cast<std::int32_t>(rows);
            sinceCheck += cellsPerBlock;
        }
        return std::move(total_);
    }

private:
    // block_ := the moments of `rows` subjects from `first`. Within the block every sum is
    // taken about the block's first subject and corrected at the end:
    //   sum (d - mean d)^2 = sum d^2 - (sum d)^2 / B     d = value - first subject's value
    // Since d = 0 for one subject, B mean(d)^2 is at most B times the result: the subtraction
    // costs at most log10(2B) of the 19 digits (2.7 for 256 rows), and the merge then works
    // on the block's exact centre. Each value is taken column by column from the block of X
    // (the sums stay in registers; an 80-bit load or store costs more than the arithmetic);
    // the u deviations are kept column by column for the products.
    void takeBlock(std::size_t first, std::size_t rows) {
        const std::size_t k = k_;
        const long double *const block = x_.values.data() + first * k;
        const long double *const shift = shift_.data();
        Moments &b = block_;
        const auto count = static_cast<long double>(rows);
        const auto columns = static_cast<long double>(k);

        // r, the mean of y over each subject's conditions
        for (std::size_t i = 0; i < rows; ++i) {
            const long double *const row = block + i * k;
            long double sum = 0;
            for (std::size_t j = 0; j < k; ++j) {
                sum += row[j] - shift[j];
            }
            r_[i] = sum / columns;
        }
        {
            const long double firstR = r_[0];
            long double sum = 0;
            long double squares = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                const long double d = r_[i] - firstR;
                sum += d;
                squares += d * d;
            }
            b.meanR = firstR + sum / count;
            b.squaresR = squares - sum * (sum / count);
        }

        for (std::size_t j = 0; j < k; ++j) {
            const long double *const column = block + j;
            const long double k0 = shift[j];

            // y = X - K
            const long double firstY = column[0] - k0;
            long double sum = 0;
            long double squares = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                const long double d = (column[i * k] - k0) - firstY;
                sum += d;
                squares += d * d;
            }
            b.meanY[j] = firstY + sum / count;
            b.squaresY[j] = squares - sum * (sum / count);

            // u = y - r, with y's rounding error added back: u is small where y is not (a
            // subject far from the first), and r's rounding is the same in every column, so
            // differences between conditions do not see it
            long double *const u = &u_[j * rows];
            const auto uAt = [&](std::size_t i) {
                const long double value = column[i * k];
                const long double y = value - k0;
                return (y - r_[i]) + roundingError(value, k0, y);
            };
            const long double firstU = uAt(0);
            sum = 0;
            squares = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                const long double d = uAt(i) - firstU;
                u[i] = d;
                sum += d;
                squares += d * d;
            }
            b.meanU[j] = firstU + sum / count;
            b.squaresU[j] = squares - sum * (sum / count);
            sumU_[j] = sum;
        }
        b.count = count;

        if (!b.scatterU.empty()) {
            long double *const scatter = b.scatterU.data();
            lowerCrossProducts(u_.data(), rows, rows, k, scatter);
            for (std::size_t a = 0; a < k; ++a) {
                const long double meanA = sumU_[a] / count;
                for (std::size_t c = 0; c <= a; ++c) {
                    scatter[a * k + c] -= meanA * sumU_[c];
                }
            }
        }
    }

    const DataMatrix &x_;
    const std::vector<long double> &shift_;
    std::size_t k_;
    std::size_t blockRows_;
    const CancelCheck &cancelled_;
    Moments total_;
    Moments block_;
    std::vector<long double> u_, r_, sumU_;
};

[[noreturn]] void overflow() { throw AnalysisUnavailable(failures::kSumsOverflow); }

} // namespace

Message covarianceLimitReason(std::int32_t n, std::int32_t k, const MomentLimits &limits) {
    if (n < 2) {
        return reasons::kOneSubject;
    }
    if (k > limits.maxConditions) {
        return fillIn(reasons::kTooManyCovarianceConditions,
                      {std::to_string(limits.maxConditions)});
    }
    const std::int64_t products = std::int64_t{n} * k * (std::int64_t{k} + 1) / 2;
    if (products > limits.maxCrossProducts) {
        return fillIn(reasons::kTooManyCovarianceProducts,
                      {std::to_string(limits.maxCrossProducts)});
    }
    return {};
}

ConditionMoments conditionMoments(const DataMatrix &x, const MomentLimits &limits,
                                  const CancelCheck &cancelled) {
    const std::size_t k = static_cast<std::size_t>(x.k);
    ConditionMoments out;
    out.n = x.n;
    out.k = x.k;
    out.covarianceReason = covarianceLimitReason(x.n, x.k, limits);
    const bool matrix = out.covarianceReason.empty();

    // K[j]: the first subject's values
    const std::vector<long double> shift(x.values.begin(), x.values.begin() + x.k);
    const auto pass = [&]() -> Moments {
        if (std::int64_t{x.n} * x.k < kCellsForTwoThreads || x.n < 2 * kMaxBlockRows) {
            return RunMoments(x, shift, matrix, cancelled).run(0, x.n);
        }
        const std::int32_t middle = x.n / 2;
        auto second = std::async(std::launch::async, [&] {
            return RunMoments(x, shift, matrix, cancelled).run(middle, x.n);
        });
        Moments first = RunMoments(x, shift, matrix, cancelled).run(0, middle);
        first.merge(second.get());
        return first;
    };
    Moments m = pass();

    const long double n = x.n;
    out.means.resize(k);
    out.meanDeviations.resize(k);
    long double meanD = 0;
    for (std::size_t j = 0; j < k; ++j) {
        out.means[j] = shift[j] + m.meanY[j];
        // mean u = mean y - mean r: the same differences between conditions, without the
        // subjects' levels, whose rounding would otherwise come into C[a] - C[b]
        out.meanDeviations[j] = (shift[j] - shift[0]) + m.meanU[j];
        meanD += out.meanDeviations[j];
    }
    meanD /= static_cast<long double>(k);
    // G, the mean of the condition means (the deviations above leave the subjects' level out)
    out.grandMean = 0;
    for (const long double c : out.means) {
        out.grandMean += c;
    }
    out.grandMean /= static_cast<long double>(k);
    long double conditions = 0;
    for (long double &d : out.meanDeviations) {
        d -= meanD;
        conditions += d * d;
    }
    out.ssConditions = n * conditions;
    out.ssSubjects = static_cast<long double>(k) * m.squaresR;
    out.ssResidual = 0;
    for (const long double s : m.squaresU) {
        out.ssResidual += s;
    }
    out.squares = std::move(m.squaresY);
    out.withinSquares = std::move(m.squaresU);
    for (const long double v : {out.ssConditions, out.ssSubjects, out.ssResidual, out.grandMean}) {
        if (!std::isfinite(v)) {
            overflow();
        }
    }
    for (const long double v : out.means) {
        if (!std::isfinite(v)) {
            overflow();
        }
    }

    if (matrix) {
        // S = S_w + c 1' + 1 c' + v 1 1': y = u + r, so var(y_j) = var(u_j) + 2 c_j + v
        const long double divisor = n - 1;
        const long double v = m.squaresR / divisor;
        std::vector<long double> c(k);
        for (std::size_t j = 0; j < k; ++j) {
            c[j] = (out.squares[j] / divisor - out.withinSquares[j] / divisor - v) / 2;
        }
        ConditionMatrix within(x.k, x.k);
        ConditionMatrix all(x.k, x.k);
        for (std::size_t a = 0; a < k; ++a) {
            for (std::size_t b = 0; b <= a; ++b) {
                const long double w =
                    (a == b ? out.withinSquares[a] : m.scatterU[a * k + b]) / divisor;
                const long double s = a == b ? out.squares[a] / divisor : w + c[a] + c[b] + v;
                const auto i = static_cast<Eigen::Index>(a);
                const auto l = static_cast<Eigen::Index>(b);
                within(i, l) = within(l, i) = w;
                all(i, l) = all(l, i) = s;
            }
        }
        out.withinCovariance = std::move(within);
        out.covariance = std::move(all);
    }
    return out;
}

} // namespace rmanova
