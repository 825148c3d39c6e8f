#include "statistics/design/group_moments.h"

#include "statistics/design/design_texts.h"
#include "statistics/sums/cross_products.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

namespace rmanova::design {
namespace {

using moments::lowerCrossProducts;
using moments::roundingError;

// As the one-way pass (condition_moments.cpp): a block of about this many cells stays in the
// cache while it is squared and multiplied; with the matrices at least kMinBlockRows rows.
constexpr std::int32_t kBlockCells = 8192;
constexpr std::int32_t kMinBlockRows = 32;
constexpr std::int32_t kMaxBlockRows = 256;
constexpr std::int64_t kCellsForTwoThreads = std::int64_t{1} << 16;
constexpr std::int64_t kCellsPerCancelCheck = std::int64_t{1} << 16;
// Rows of the data are fetched this many rows before they are read, a cache line at a time.
constexpr std::size_t kRowsAhead = 8;
constexpr std::size_t kCacheLine = 64;

// The moments of a run of one group's subjects about their own means.
struct Run {
    long double count = 0;
    std::vector<long double> meanY, meanZ, squaresY, squaresZ; // per condition / coordinate
    std::vector<long double> scatter; // k x k of z, row a holding columns 0..a; may be empty

    Run(std::size_t k, bool matrix)
        : meanY(k, 0), meanZ(k, 0), squaresY(k, 0), squaresZ(k, 0), scatter(matrix ? k * k : 0, 0) {
    }

    // this := the moments of both runs (Chan, Golub and LeVeque). b's scatter, when it has
    // one, and the term of the two means' difference go to `target` (k x k, lower rows), which
    // is this run's own scatter or, for runs whose scatter is already pooled, the pooled one.
    void merge(const Run &b, long double *target) {
        if (b.count == 0) {
            return;
        }
        const long double n = count + b.count;
        const long double f = count * b.count / n; // n_A n_B / n
        const long double w = b.count / n;
        const std::size_t k = meanY.size();
        delta_.resize(k);
        for (std::size_t j = 0; j < k; ++j) {
            const long double deltaY = b.meanY[j] - meanY[j];
            delta_[j] = b.meanZ[j] - meanZ[j];
            squaresY[j] += b.squaresY[j] + deltaY * deltaY * f;
            squaresZ[j] += b.squaresZ[j] + delta_[j] * delta_[j] * f;
            meanY[j] += deltaY * w;
            meanZ[j] += delta_[j] * w;
        }
        if (target != nullptr) {
            for (std::size_t a = 0; a < k; ++a) {
                long double *const row = target + a * k;
                const long double da = delta_[a] * f;
                if (b.scatter.empty()) {
                    for (std::size_t c = 0; c <= a; ++c) {
                        row[c] += da * delta_[c];
                    }
                } else {
                    const long double *const other = &b.scatter[a * k];
                    for (std::size_t c = 0; c <= a; ++c) {
                        row[c] += other[c] + da * delta_[c];
                    }
                }
            }
        }
        count = n;
    }

private:
    std::vector<long double> delta_;
};

struct Segment {
    std::int32_t group = 0;
    Run run;
};

struct PartMoments {
    std::vector<Segment> segments;   // in the order of the groups
    std::vector<long double> pooled; // the folded scatters (when they are not kept per group)
};

// The moments of the subjects at positions from..end-1 of the group order, group by group.
class PartPass {
public:
    PartPass(const DataMatrix &x, const std::vector<std::int32_t> &order,
             const std::vector<std::int32_t> &groupOf, const std::vector<std::int32_t> &groupEnd,
             const std::vector<long double> &shift, const FactorialBasis &basis, bool matrix,
             bool keepGroups, const CancelCheck &cancelled)
        : x_(x), order_(order), groupOf_(groupOf), groupEnd_(groupEnd), shift_(shift),
          basis_(basis), k_(static_cast<std::size_t>(x.k)), matrix_(matrix),
          keepGroups_(keepGroups), cancelled_(cancelled),
          blockRows_(static_cast<std::size_t>(std::min(
              std::clamp(kBlockCells / std::max(x.k, 1), matrix ? kMinBlockRows : 1, kMaxBlockRows),
              std::max(x.n, 1)))),
          block_(k_, matrix), z_(blockRows_ * k_), rows_(blockRows_), sumZ_(k_) {}

    PartMoments run(std::int32_t from, std::int32_t end) {
        PartMoments out;
        if (matrix_ && !keepGroups_) {
            out.pooled.assign(k_ * k_, 0);
        }
        const auto cellsPerBlock = static_cast<std::int64_t>(blockRows_ * k_);
        std::int64_t sinceCheck = kCellsPerCancelCheck;
        for (std::int32_t position = from; position < end;) {
            const std::int32_t group = groupOf_[static_cast<std::size_t>(order_[position])];
            const std::int32_t segmentEnd =
                std::min(end, groupEnd_[static_cast<std::size_t>(group)]);
            Segment segment{group, Run(k_, matrix_)};
            for (std::int32_t first = position; first < segmentEnd;) {
                if (sinceCheck >= kCellsPerCancelCheck) {
                    throwIfCancelled(cancelled_);
                    sinceCheck = 0;
                }
                const auto rows =
                    std::min(blockRows_, static_cast<std::size_t>(segmentEnd - first));
                takeBlock(static_cast<std::size_t>(first), rows);
                segment.run.merge(block_, matrix_ ? segment.run.scatter.data() : nullptr);
                first += static_cast<std::int32_t>(rows);
                sinceCheck += cellsPerBlock;
            }
            if (matrix_ && !keepGroups_) {
                for (std::size_t e = 0; e < out.pooled.size(); ++e) {
                    out.pooled[e] += segment.run.scatter[e];
                }
                std::vector<long double>().swap(segment.run.scatter);
            }
            out.segments.push_back(std::move(segment));
            position = segmentEnd;
        }
        return out;
    }

private:
    // block_ := the moments of the `rows` subjects at positions first.. of the group order
    // (all of one group), every sum about the block's first subject and corrected once.
    void takeBlock(std::size_t first, std::size_t rows) {
        const std::size_t k = k_;
        const long double *const shift = shift_.data();
        const long double sqrtK = std::sqrt(static_cast<long double>(k));
        const long double columns = static_cast<long double>(k);
        for (std::size_t i = 0; i < rows; ++i) {
            rows_[i] = x_.values.data() + static_cast<std::size_t>(order_[first + i]) * k;
        }
        // y, r and u of each subject, then z = Q u with z[0] = sqrt(k) r. The rows of a group
        // lie apart in the matrix: each is fetched a few rows ahead, so that its lines are in
        // the cache when it is read.
        const std::size_t rowBytes = k * sizeof(long double);
        for (std::size_t i = 0; i < rows + kRowsAhead; ++i) {
            if (i < rows) {
                const char *const bytes = reinterpret_cast<const char *>(rows_[i]);
                for (std::size_t offset = 0; offset < rowBytes; offset += kCacheLine) {
                    __builtin_prefetch(bytes + offset);
                }
                __builtin_prefetch(bytes + rowBytes - 1);
            }
            if (i < kRowsAhead) {
                continue;
            }
            const std::size_t at = i - kRowsAhead;
            const long double *const values = rows_[at];
            long double sum = 0;
            for (std::size_t j = 0; j < k; ++j) {
                sum += values[j] - shift[j];
            }
            const long double r = sum / columns;
            // u straight into the block's columns, where the basis turns it into z
            long double *const z = &z_[at];
            for (std::size_t j = 0; j < k; ++j) {
                const long double y = values[j] - shift[j];
                z[j * rows] = (y - r) + roundingError(values[j], shift[j], y);
            }
            basis_.transform(z, static_cast<std::ptrdiff_t>(rows));
            z[0] = sqrtK * r;
        }

        // each column's sums about the block's first subject: y read again from the rows (in
        // the cache by now), z from the block, where its deviations are kept for the products
        Run &b = block_;
        const auto count = static_cast<long double>(rows);
        for (std::size_t j = 0; j < k; ++j) {
            const long double k0 = shift[j];
            const long double firstY = rows_[0][j] - k0;
            long double sum = 0;
            long double squares = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                const long double d = (rows_[i][j] - k0) - firstY;
                sum += d;
                squares += d * d;
            }
            b.meanY[j] = firstY + sum / count;
            b.squaresY[j] = squares - sum * (sum / count);

            long double *const column = &z_[j * rows];
            const long double firstZ = column[0];
            sum = 0;
            squares = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                const long double d = column[i] - firstZ;
                column[i] = d;
                sum += d;
                squares += d * d;
            }
            b.meanZ[j] = firstZ + sum / count;
            b.squaresZ[j] = squares - sum * (sum / count);
            sumZ_[j] = sum;
        }
        b.count = count;
        if (matrix_) {
            long double *const scatter = b.scatter.data();
            lowerCrossProducts(z_.data(), rows, rows, k, scatter);
            for (std::size_t a = 0; a < k; ++a) {
                const long double meanA = sumZ_[a] / count;
                for (std::size_t c = 0; c <= a; ++c) {
                    scatter[a * k + c] -= meanA * sumZ_[c];
                }
            }
        }
    }

    const DataMatrix &x_;
    const std::vector<std::int32_t> &order_;
    const std::vector<std::int32_t> &groupOf_;
    const std::vector<std::int32_t> &groupEnd_;
    const std::vector<long double> &shift_;
    const FactorialBasis &basis_;
    std::size_t k_;
    bool matrix_;
    bool keepGroups_;
    const CancelCheck &cancelled_;
    std::size_t blockRows_;
    Run block_;
    std::vector<long double> z_;
    std::vector<const long double *> rows_;
    std::vector<long double> sumZ_;
};

// The full symmetric matrix of a lower triangle held in rows.
ConditionMatrix symmetricOf(const std::vector<long double> &lower, std::size_t k) {
    ConditionMatrix m(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(k));
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t c = 0; c <= a; ++c) {
            const auto i = static_cast<Eigen::Index>(a);
            const auto l = static_cast<Eigen::Index>(c);
            m(i, l) = m(l, i) = lower[a * k + c];
        }
    }
    return m;
}

} // namespace

GroupMoments groupMoments(const DataMatrix &x, const std::vector<std::int32_t> &groupOf,
                          std::int32_t groups, const FactorialBasis &basis,
                          const MomentLimits &limits, const CancelCheck &cancelled) {
    const auto k = static_cast<std::size_t>(x.k);
    const auto g = static_cast<std::size_t>(groups);
    GroupMoments out;
    out.subjects = x.n;
    out.conditions = x.k;
    out.groups = groups;
    out.scatterReason = covarianceLimitReason(x.n, x.k, limits);
    const bool matrix = out.scatterReason.empty();
    const bool keepGroups =
        matrix && static_cast<std::int64_t>(g) * x.k * x.k <= kMaxGroupScatterEntries;
    if (!matrix) {
        out.groupScatterReason = out.scatterReason;
    } else if (!keepGroups) {
        out.groupScatterReason =
            fillIn(texts::kTooManyGroupMatrices, {std::to_string(kMaxGroupScatterEntries)});
    }

    // the subjects group by group, each group in the data's order
    std::vector<std::int32_t> groupEnd(g, 0);
    for (const std::int32_t group : groupOf) {
        ++groupEnd[static_cast<std::size_t>(group)];
    }
    out.counts = groupEnd;
    std::vector<std::int32_t> next(g, 0);
    for (std::size_t c = 1; c < g; ++c) {
        next[c] = next[c - 1] + groupEnd[c - 1];
    }
    for (std::size_t c = 0; c < g; ++c) {
        groupEnd[c] += next[c];
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(x.n));
    for (std::int32_t i = 0; i < x.n; ++i) {
        order[static_cast<std::size_t>(next[static_cast<std::size_t>(groupOf[i])]++)] = i;
    }

    const std::vector<long double> shift(x.values.begin(), x.values.begin() + x.k);
    const auto pass = [&](std::int32_t from, std::int32_t end) {
        return PartPass(x, order, groupOf, groupEnd, shift, basis, matrix, keepGroups, cancelled)
            .run(from, end);
    };
    PartMoments all;
    if (std::int64_t{x.n} * x.k < kCellsForTwoThreads || x.n < 2 * kMaxBlockRows) {
        all = pass(0, x.n);
    } else {
        const std::int32_t middle = x.n / 2;
        auto second = std::async(std::launch::async, [&] { return pass(middle, x.n); });
        all = pass(0, middle);
        PartMoments rest = second.get();
        for (std::size_t e = 0; e < all.pooled.size(); ++e) {
            all.pooled[e] += rest.pooled[e];
        }
        auto from = rest.segments.begin();
        if (from != rest.segments.end() && from->group == all.segments.back().group) {
            Run &run = all.segments.back().run;
            run.merge(from->run, !matrix      ? nullptr
                                 : keepGroups ? run.scatter.data()
                                              : all.pooled.data());
            ++from;
        }
        all.segments.insert(all.segments.end(), std::make_move_iterator(from),
                            std::make_move_iterator(rest.segments.end()));
    }

    // the contrasts of the first subject's values, added back to the contrasts' means
    std::vector<long double> shiftContrasts(k);
    for (std::size_t j = 0; j < k; ++j) {
        shiftContrasts[j] = shift[j] - shift[0];
    }
    basis.transform(shiftContrasts.data());

    const auto rows = static_cast<Eigen::Index>(g);
    const auto cols = static_cast<Eigen::Index>(k);
    out.means.setZero(rows, cols);
    out.centredMeans.setZero(rows, cols);
    out.squares.setZero(rows, cols);
    out.basisMeans.setZero(rows, cols);
    out.basisSquares.setZero(rows, cols);
    for (const Segment &segment : all.segments) {
        const auto c = static_cast<Eigen::Index>(segment.group);
        const Run &run = segment.run;
        for (std::size_t j = 0; j < k; ++j) {
            const auto l = static_cast<Eigen::Index>(j);
            out.centredMeans(c, l) = run.meanY[j];
            out.means(c, l) = shift[j] + run.meanY[j];
            out.squares(c, l) = run.squaresY[j];
            out.basisMeans(c, l) = j == 0 ? run.meanZ[0] : shiftContrasts[j] + run.meanZ[j];
            out.basisSquares(c, l) = run.squaresZ[j];
        }
    }
    out.reference = shift;
    if (keepGroups) {
        std::vector<long double> pooled(k * k, 0);
        out.groupScatter.reserve(g);
        for (const Segment &segment : all.segments) {
            for (std::size_t e = 0; e < pooled.size(); ++e) {
                pooled[e] += segment.run.scatter[e];
            }
            out.groupScatter.push_back(symmetricOf(segment.run.scatter, k));
        }
        out.scatter = symmetricOf(pooled, k);
    } else if (matrix) {
        out.scatter = symmetricOf(all.pooled, k);
    }
    return out;
}

std::optional<ConditionMatrix> pooledCovariance(const GroupMoments &moments,
                                                const FactorialBasis &basis) {
    if (!moments.scatter || moments.subjects == moments.groups) {
        return std::nullopt;
    }
    ConditionMatrix s = *moments.scatter;
    const Eigen::Index k = s.rows();
    for (Eigen::Index j = 0; j < k; ++j) {
        basis.transformBack(s.data() + j * k); // columns (column-major)
    }
    for (Eigen::Index i = 0; i < k; ++i) {
        basis.transformBack(s.data() + i, k); // rows
    }
    s /= static_cast<long double>(moments.subjects - moments.groups);
    return ConditionMatrix((s + s.transpose()) / 2);
}

} // namespace rmanova::design
