/*
 * Computes the upper tail of the studentized range, the largest minus the smallest of k means over
 * an independent estimate of their standard error. rangeUpper integrates the case of known
 * variance, RangeTable stores its logarithm as interpolated pieces, and
 * StudentizedRange::upperTail averages that over the distribution of the estimated standard
 * deviation. Quadrature rules and the normal grid are built on first use and shared. A
 * StudentizedRange fills its own table while it is queried, so one object must not be used by two
 * threads at once.
 */
#include "statistics/design/studentized_range.h"

#include <boost/math/quadrature/gauss.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace rmanova::design {
namespace {

constexpr int kInnerNodes = 12;
constexpr int kOuterNodes = 16;

// The N Gauss-Legendre nodes and weights on [-1, 1].
template <int N> struct Rule {
    std::array<double, N> x{}, w{};
    Rule() {
        using Gauss = boost::math::quadrature::gauss<double, N>;
        const auto &abscissa = Gauss::abscissa(); // the non-negative half
        const auto &weights = Gauss::weights();
        // Boost stores half of the symmetric rule, so each positive node is entered with both
        // signs: 6 stored values fill the 12 places. A node at 0 would be entered once.
        std::size_t i = 0;
        for (std::size_t j = 0; j < abscissa.size(); ++j) {
            x[i] = abscissa[j];
            w[i++] = weights[j];
            if (abscissa[j] != 0) {
                x[i] = -abscissa[j];
                w[i++] = weights[j];
            }
        }
    }
};

template <int N> const Rule<N> &rule() {
    static const Rule<N> r;
    return r;
}

constexpr double kInvSqrt2 = 0.70710678118654752440;
constexpr double kInvSqrt2Pi = 0.39894228040143267794;
constexpr double kPi = 3.14159265358979323846;

// Phi(x) and 1 - Phi(x), each without cancellation.
double lowerNormal(double x) { return 0.5 * std::erfc(-x * kInvSqrt2); }
double upperNormal(double x) { return 0.5 * std::erfc(x * kInvSqrt2); }

// The inner integral's grid: panels of kPanel on z = m kPanel, with what each node needs.
constexpr double kPanel = 1;
constexpr int kFirstPanel = static_cast<int>(-10 / kPanel);
constexpr int kLastPanel = static_cast<int>(40 / kPanel); // beyond: computed where needed

struct Node {
    double z, lower, logLower, upper, density; // z, Phi(z), log Phi(z), 1 - Phi(z), phi(z)
};

// Maps node i from [-1, 1] to the panel [m, m + 1]: panel 3 has its centre at z = 3.5.
Node nodeAt(int panel, int i) {
    Node n;
    n.z =
        (panel + 0.5) * kPanel + 0.5 * kPanel * rule<kInnerNodes>().x[static_cast<std::size_t>(i)];
    n.lower = lowerNormal(n.z);
    n.logLower = std::log(n.lower);
    n.upper = upperNormal(n.z);
    n.density = kInvSqrt2Pi * std::exp(-0.5 * n.z * n.z);
    return n;
}

const std::vector<Node> &grid() {
    static const std::vector<Node> nodes = [] {
        std::vector<Node> out;
        for (int m = kFirstPanel; m < kLastPanel; ++m) {
            for (int i = 0; i < kInnerNodes; ++i) {
                out.push_back(nodeAt(m, i));
            }
        }
        return out;
    }();
    return nodes;
}

constexpr double kInnerTolerance = 1e-17;
// Beyond this, P(range > w) <= k^2 Phi(-w / sqrt 2) is below the smallest double.
constexpr double kNoRangeBeyond = 80;

// P(range > w) for k values, w > 0 (studentized_range.h): the panels from the one holding
// w/2 outwards, each way until a panel adds less than 1e-17 of the sum and less than the one
// before (the integrand has one mode).
double rangeUpper(double w, int k) {
    if (!(w < kNoRangeBeyond)) {
        return 0;
    }
    const std::vector<Node> &table = grid();
    const Rule<kInnerNodes> &r = rule<kInnerNodes>();
    const double powers = k - 1;
    const auto panel = [&](int m) {
        double sum = 0;
        for (int i = 0; i < kInnerNodes; ++i) {
            const Node n =
                m >= kFirstPanel && m < kLastPanel
                    ? table[static_cast<std::size_t>((m - kFirstPanel) * kInnerNodes + i)]
                    : nodeAt(m, i);
            const double b = lowerNormal(n.z - w);
            // Such a node adds nothing, and skipping it also avoids dividing 0 by 0 far to the
            // left, where Phi(z) itself underflows.
            if (b <= 0 || n.density <= 0) {
                continue;
            }
            const double ratio = b / n.lower;
            double logRest; // log((Phi(z) - Phi(z - w)) / Phi(z))
            if (ratio <= 0.5) {
                logRest = std::log1p(-ratio);
            } else {
                // Here Phi(z - w) is close to Phi(z), so 1 - ratio would lose digits. Right of w/2
                // the two upper tails are subtracted, left of it the two lower ones, so that the
                // terms stay small.
                const double rest = n.z > w / 2 ? upperNormal(n.z - w) - n.upper : n.lower - b;
                logRest =
                    rest > 0 ? std::log(rest / n.lower) : -std::numeric_limits<double>::infinity();
            }
            // Phi(z)^(k-1) times 1 - (rest / Phi(z))^(k-1); expm1 keeps the second factor exact
            // when it is tiny. If logRest is minus infinity, that factor is 1.
            const double d = -std::exp(powers * n.logLower) * std::expm1(powers * logRest);
            sum += r.w[static_cast<std::size_t>(i)] * n.density * d;
        }
        return sum;
    };
    constexpr int kReach = 100; // panels each way at most: |z - w/2| <= 100
    // The mass lies around w/2, where largest and smallest value sit symmetrically about 0. For w
    // = 7 the search starts at panel 3.
    const int start = static_cast<int>(std::floor(w / 2 / kPanel));
    double total = 0;
    double previous = std::numeric_limits<double>::infinity();
    for (int m = start; m < start + kReach; ++m) {
        const double part = panel(m);
        total += part;
        if (part <= kInnerTolerance * total && part <= previous) {
            break;
        }
        previous = part;
    }
    previous = std::numeric_limits<double>::infinity();
    for (int m = start - 1; m > start - kReach; --m) {
        const double part = panel(m);
        total += part;
        if (part <= kInnerTolerance * total && part <= previous) {
            break;
        }
        previous = part;
    }
    // kPanel / 2 is the scale from [-1, 1] to a panel, left out of the sums above.
    return std::clamp(k * total * (kPanel / 2), 0.0, 1.0);
}

// log R(e^v) in pieces of kPieceWidth in v, each interpolated at kChebyshevNodes Chebyshev
// points (its coefficients computed the first time the piece is asked for).
constexpr int kChebyshevNodes = 16;
constexpr double kPieceWidth = 0.25;
constexpr double kFlatBelow = -40; // R(e^v) = 1 - O(e^v) rounds to 1

// P(Q > q) beyond this is taken as 0: below 1e-300 for df >= 1.
constexpr long double kLargestQ = 1e300L;

} // namespace

class RangeTable {
public:
    explicit RangeTable(int k) : k_(k) {}

    // `v` is the log of the range and the result the log of its tail probability. Working in logs
    // keeps the interpolated function smooth over many orders of magnitude.
    double logUpper(double v) {
        // Must come before the index is computed: a zero range gives v = minus infinity, which
        // can't be converted to int.
        if (v < kFlatBelow) {
            return 0;
        }
        const int index = static_cast<int>(std::floor(v / kPieceWidth));
        const Piece &piece = pieceAt(index);
        if (!piece.smooth) {
            const double r = rangeUpper(std::exp(v), k_);
            return r > 0 ? std::log(r) : -std::numeric_limits<double>::infinity();
        }
        // Clenshaw on t in [-1, 1]
        const double t = 2 * (v - index * kPieceWidth) / kPieceWidth - 1;
        double b1 = 0, b2 = 0;
        for (int j = kChebyshevNodes - 1; j >= 1; --j) {
            const double b0 = 2 * t * b1 - b2 + piece.c[static_cast<std::size_t>(j)];
            b2 = b1;
            b1 = b0;
        }
        return t * b1 - b2 + piece.c[0];
    }

private:
    struct Piece {
        bool ready = false;
        bool smooth = true; // false where R underflows at a node
        std::array<double, kChebyshevNodes> c{};
    };

    // The reference holds until the next call, which may enlarge the vector and move the pieces.
    const Piece &pieceAt(int index) {
        const int slot = index - kFirstIndex;
        if (slot < 0) {
            static Piece flat; // never reached: v >= kFlatBelow
            return flat;
        }
        if (static_cast<std::size_t>(slot) >= pieces_.size()) {
            pieces_.resize(static_cast<std::size_t>(slot) + 1);
        }
        Piece &p = pieces_[static_cast<std::size_t>(slot)];
        if (!p.ready) {
            fill(p, index);
        }
        return p;
    }

    void fill(Piece &p, int index) const {
        std::array<double, kChebyshevNodes> f{};
        for (int i = 0; i < kChebyshevNodes; ++i) {
            // The first node is the one nearest the right end, where the tail is smallest, so an
            // underflow shows up at once.
            const double t = std::cos(kPi * (i + 0.5) / kChebyshevNodes);
            const double v = (index + (t + 1) / 2) * kPieceWidth;
            const double r = rangeUpper(std::exp(v), k_);
            if (!(r > 0)) {
                p.smooth = false;
                p.ready = true;
                return;
            }
            f[static_cast<std::size_t>(i)] = std::log(r);
        }
        for (int j = 0; j < kChebyshevNodes; ++j) {
            double sum = 0;
            for (int i = 0; i < kChebyshevNodes; ++i) {
                sum += f[static_cast<std::size_t>(i)] *
                       std::cos(kPi * j * (i + 0.5) / kChebyshevNodes);
            }
            // The constant term is halved here already, so logUpper adds c[0] in full.
            p.c[static_cast<std::size_t>(j)] = sum * (j == 0 ? 1.0 : 2.0) / kChebyshevNodes;
        }
        p.ready = true;
    }

    static constexpr int kFirstIndex = static_cast<int>(kFlatBelow / kPieceWidth) - 1;
    int k_;
    std::vector<Piece> pieces_;
};

// With fewer than two means there is no range; the null table makes upperTail return nullopt. The
// same holds for a moved-from object.
StudentizedRange::StudentizedRange(std::int32_t means)
    : means_(means), table_(means >= 2 ? std::make_unique<RangeTable>(means) : nullptr) {}

// Defined here because unique_ptr needs the complete RangeTable to delete it.
StudentizedRange::~StudentizedRange() = default;
StudentizedRange::StudentizedRange(StudentizedRange &&) noexcept = default;
StudentizedRange &StudentizedRange::operator=(StudentizedRange &&) noexcept = default;

std::optional<long double> StudentizedRange::upperTail(long double q, long double df) {
    if (!table_ || std::isnan(q) || std::isnan(df) || !(df > 0)) {
        return std::nullopt;
    }
    if (q <= 0) {
        return 1.0L;
    }
    if (q > kLargestQ) {
        return 0.0L;
    }
    const double logQ = std::log(static_cast<double>(q));
    // With infinite df the standard deviation is known, so the normal range applies directly.
    if (std::isinf(df)) {
        return std::exp(static_cast<long double>(table_->logUpper(logQ)));
    }
    const double nu = static_cast<double>(df);
    // log of the density's constant less nu/2, in extended precision (the two parts grow with
    // nu and nearly cancel)
    const long double a = df / 2;
    // With y the log of the estimated over the true standard deviation, the log density is this
    // constant plus nu * (y - expm1(2y) / 2). That bracket is 0 at the peak, y = 0, so no large
    // terms remain there.
    const auto constant =
        static_cast<double>(std::log(2.0L) + a * std::log(a) - a - std::lgamma(a));
    const Rule<kOuterNodes> &r = rule<kOuterNodes>();
    const auto panel = [&](double from, double to) {
        const double centre = (from + to) / 2;
        const double half = (to - from) / 2;
        double sum = 0;
        for (int i = 0; i < kOuterNodes; ++i) {
            const double y = centre + half * r.x[static_cast<std::size_t>(i)];
            const double logDensity = constant + nu * (y - std::expm1(2 * y) / 2);
            sum += r.w[static_cast<std::size_t>(i)] *
                   std::exp(logDensity + table_->logUpper(logQ + y));
        }
        return sum * half;
    };
    constexpr double kTolerance = 1e-17;
    constexpr int kMaxPanels = 4000;
    // Near the peak the density resembles a normal one with standard deviation 1 / sqrt(2 nu), and
    // a panel spans two of these: 0.1 for df = 200. For df = 8 the limit of 0.25 applies.
    const double h = std::min(2 / std::sqrt(2 * nu), 0.25);
    double total = 0;
    int panels = 0;
    // To the right of 0 the density and the range's tail both fall.
    for (double y = 0; panels < kMaxPanels; y += h, ++panels) {
        const double part = panel(y, y + h);
        total += part;
        if (part <= kTolerance * total) {
            break;
        }
    }
    double width = h;
    double previous = std::numeric_limits<double>::infinity();
    for (double y = 0; panels < kMaxPanels; ++panels) {
        const double part = panel(y - width, y);
        total += part;
        y -= width;
        if (part <= kTolerance * total && part <= previous) {
            break;
        }
        previous = part;
        // To the left the density falls only like e^(nu y), slowly for few df. Once a panel adds
        // little, widths double up to 16 / nu: with df = 1 they grow from 0.25 to 16.
        if (part < 1e-3 * total) {
            width = std::min(2 * width, std::max(h, 16 / nu));
        }
    }
    return std::clamp(static_cast<long double>(total), 0.0L, 1.0L);
}

std::optional<long double> studentizedRangeUpperTail(long double q, std::int32_t means,
                                                     long double df) {
    // Builds a new table for one value; for many values with the same number of means, keep a
    // StudentizedRange.
    return StudentizedRange(means).upperTail(q, df);
}

std::optional<long double> normalRangeUpperTail(long double w, std::int32_t means) {
    if (means < 2 || std::isnan(w)) {
        return std::nullopt;
    }
    if (w <= 0) {
        return 1.0L;
    }
    if (std::isinf(w)) {
        return 0.0L;
    }
    // Integrates directly, without interpolation or a table.
    return rangeUpper(static_cast<double>(w), means);
}

} // namespace rmanova::design
