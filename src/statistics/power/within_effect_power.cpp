/*
 * Computes the power or sample size of one effect of a factorial within-subject design by reducing
 * it to the same PowerModel as the one-way case. contrastMatrix turns the levels and the effect's
 * factors into C, and prepare checks the assumptions, forms (Cμ)ᵀ(CΣCᵀ)⁻¹(Cμ) as the model's slope
 * and fills the parts of the result that do not depend on N. finish then adds what does. N and the
 * target power are checked between the two steps, so errors in the assumptions are reported first.
 */
#include "statistics/power/within_effect_power.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rmanova::power {

namespace {

using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

// A factor's orthonormal Helmert contrasts, (l − 1) × l: row j is (1, ..., 1, −j, 0, ..., 0)
// with j ones, over √(j (j + 1)). 3 levels: (1, −1, 0)/√2 and (1, 1, −2)/√6.
Matrix helmert(int levels) {
    Matrix h = Matrix::Zero(levels - 1, levels);
    for (int j = 1; j < levels; ++j) {
        // Row j has j entries of 1 and one of −j, so its squares sum to j + j² = j (j + 1).
        // Dividing by the root gives length 1, and the entries sum to 0.
        const long double scale = 1 / std::sqrt(static_cast<long double>(j) * (j + 1));
        for (int i = 0; i < j; ++i)
            h(j - 1, i) = scale;
        h(j - 1, j) = -j * scale;
    }
    return h;
}

// Block (i, j) is a(i, j) · b, so the columns of the right-hand matrix vary fastest. Multiplying
// the factors in design order therefore puts the last factor fastest, as the cell means are: in a
// 2 × 3 design a2b2 is column 1 · 3 + 1 = 4.
Matrix kronecker(const Matrix &a, const Matrix &b) {
    Matrix k(a.rows() * b.rows(), a.cols() * b.cols());
    for (Eigen::Index i = 0; i < a.rows(); ++i)
        for (Eigen::Index j = 0; j < a.cols(); ++j)
            k.block(i * b.rows(), j * b.cols(), b.rows(), b.cols()) = a(i, j) * b;
    return k;
}

Matrix contrastMatrix(const std::vector<int> &levels, const std::vector<int> &factors) {
    long long cells = 1;
    for (const int l : levels) {
        if (l < 2)
            throw InvalidPlan(words::kBadLevels, {std::to_string(l)});
        // The limit is tested after every factor, so the product is at most kMaxCells before the
        // next multiplication and cannot overflow a long long.
        cells *= l;
        if (cells > kMaxCells)
            throw InvalidPlan(words::kTooManyCells, {std::to_string(kMaxCells)});
    }
    std::vector<bool> inEffect(levels.size(), false);
    for (const int f : factors) {
        // The range tests must stand before inEffect[f], which would otherwise be read out of
        // bounds.
        if (f < 0 || f >= static_cast<int>(levels.size()) || inEffect[f])
            throw InvalidPlan(words::kBadEffectFactors, {});
        inEffect[f] = true;
    }
    // Without this test an empty list would yield the single row of averages, which is the grand
    // mean and not an effect.
    if (factors.empty())
        throw InvalidPlan(words::kBadEffectFactors, {});
    // A 1 × 1 matrix of 1 is the neutral start for the product. For effect A of a 2 × 3 design the
    // parts are 1 × 2 and 1 × 3, giving one row of 6 entries of size 1 / √6.
    Matrix c = Matrix::Ones(1, 1);
    for (std::size_t f = 0; f < levels.size(); ++f) {
        const Matrix part =
            inEffect[f] ? helmert(levels[f])
                        : Matrix::Constant(1, levels[f],
                                           1 / std::sqrt(static_cast<long double>(levels[f])));
        c = kronecker(c, part);
    }
    return c;
}

// Relies on contrastMatrix having accepted the design: an effect has at least one factor with 2 or
// more levels, so neither cells − 1 nor effectDf is 0 in the divisions below.
void check(const WithinEffectAssumptions &a, int effectDf, int cells) {
    if (a.means.size() != static_cast<std::size_t>(cells))
        throw InvalidPlan(words::kMeansCount,
                          {std::to_string(a.means.size()), std::to_string(cells)});
    for (const long double mean : a.means)
        if (!std::isfinite(mean))
            throw InvalidPlan(words::kBadMean, {messageNumber(mean)});
    if (!(a.sd > 0 && std::isfinite(a.sd)))
        throw InvalidPlan(words::kBadSd, {messageNumber(a.sd)});
    // Below this limit Σ would have a negative eigenvalue, σ² (1 + (cells − 1) ρ). With 6 cells
    // the limit is −.2.
    const long double lowestRho = -1.0L / static_cast<long double>(cells - 1);
    if (!(a.rho > lowestRho && a.rho < 1))
        throw InvalidPlan(words::kBadRho, {messageNumber(a.rho), messageNumber(lowestRho)});
    // The limit follows the effect's df, not the number of cells: A × B in a 2 × 3 design has df =
    // 2 and allows ε down to .5.
    const long double lowestEpsilon = 1.0L / effectDf;
    if (!(a.epsilon >= lowestEpsilon && a.epsilon <= 1))
        throw InvalidPlan(words::kBadEpsilon,
                          {messageNumber(a.epsilon), messageNumber(lowestEpsilon)});
    if (!(a.alpha > 0 && a.alpha < 1))
        throw InvalidPlan(words::kBadAlpha, {messageNumber(a.alpha)});
}

struct Prepared {
    PowerModel model;
    WithinEffectResult shell;
};

Prepared prepare(const WithinEffectAssumptions &a) {
    const Matrix c = contrastMatrix(a.levels, a.factors);
    const int df = static_cast<int>(c.rows());
    const int cells = static_cast<int>(c.cols());
    check(a, df, cells);
    // The map reads `cells` values straight from the vector, so the count must have been checked
    // before this.
    const Vector mu = Eigen::Map<const Vector>(a.means.data(), cells);
    const Vector effect = c * mu;
    // C Σ Cᵀ = σ² ((1 − ρ) C Cᵀ + ρ (C1)(C1)ᵀ), without forming Σ.
    const Vector c1 = c.rowwise().sum();
    const Matrix covariance =
        a.sd * a.sd * ((1 - a.rho) * (c * c.transpose()) + a.rho * (c1 * c1.transpose()));
    // Cell means that differ only by rounding have no effect: Helmert rows of equal means
    // need not cancel exactly.
    const long double tiny = 64 * std::numeric_limits<long double>::epsilon();
    // Both sides are squared lengths, hence tiny squared. The comparison includes equality, so
    // means that are all 0 also give q = 0. Otherwise a linear solve takes the place of an
    // explicit inverse.
    const long double q = effect.squaredNorm() <= tiny * tiny * mu.squaredNorm()
                              ? 0
                              : effect.dot(covariance.ldlt().solve(effect));

    Prepared p;
    p.model.slope = q;
    p.model.effectDf = df;
    p.model.epsilon = a.epsilon;
    p.model.alpha = a.alpha;
    WithinEffectResult &r = p.shell;
    r.effectDf = df;
    r.lambdaPerSubject = q;
    r.power.assumptions.convention = Convention::Population;
    r.power.assumptions.conditions = cells;
    r.power.assumptions.rho = a.rho;
    r.power.assumptions.epsilon = a.epsilon;
    r.power.assumptions.alpha = a.alpha;
    // Two levels with means 0 and 1 and σ = 1 give Cμ = −1/√2, so f = √(.5 / 2) = .5. With ρ = .5,
    // q is .5 / .5 = 1, the same as f² · m / (1 − ρ) = .25 · 2 / .5.
    r.power.f = std::sqrt(effect.squaredNorm() / cells) / a.sd;
    r.power.effect = {Measure::F, r.power.f};
    return p;
}

// Only the shell is moved out of p, so the model stays usable for the values that depend on N.
WithinEffectResult finish(Prepared p, Question question, int n, std::optional<long double> target) {
    WithinEffectResult r = std::move(p.shell);
    r.power.question = question;
    r.power.targetPower = target;
    r.power.n = n;
    r.power.lambda = p.model.lambda(n);
    r.power.df1 = p.model.df1();
    r.power.df2 = p.model.df2(n);
    r.power.power = p.model.power(n);
    r.power.curve = powerCurve(p.model, n);
    return r;
}

} // namespace

EffectContrasts effectContrasts(const std::vector<int> &levels, const std::vector<int> &factors) {
    const Matrix c = contrastMatrix(levels, factors);
    EffectContrasts out;
    out.rows = static_cast<int>(c.rows());
    out.cells = static_cast<int>(c.cols());
    // The values are copied one by one into row-major order, because Eigen stores this matrix by
    // columns. The index has to match EffectContrasts::at.
    out.values.resize(c.size());
    for (int i = 0; i < out.rows; ++i)
        for (int j = 0; j < out.cells; ++j)
            out.values[i * out.cells + j] = c(i, j);
    return out;
}

WithinEffectResult withinEffectPowerFor(const WithinEffectAssumptions &assumptions, int n) {
    Prepared p = prepare(assumptions);
    if (n < kMinSubjects)
        throw InvalidPlan(words::kBadSubjects, {std::to_string(n)});
    return finish(std::move(p), Question::Power, n, std::nullopt);
}

WithinEffectResult withinEffectSampleSizeFor(const WithinEffectAssumptions &assumptions,
                                             long double targetPower) {
    Prepared p = prepare(assumptions);
    if (!(targetPower > 0 && targetPower < 1))
        throw InvalidPlan(words::kBadPower, {messageNumber(targetPower)});
    if (targetPower <= assumptions.alpha)
        throw InvalidPlan(words::kPowerNotAboveAlpha,
                          {messageNumber(targetPower), messageNumber(assumptions.alpha)});
    // prepare sets the slope to exactly 0 for means that differ only by rounding, so such an
    // effect is refused here instead of starting a search for an enormous N.
    if (!(p.model.slope > 0))
        throw InvalidPlan(words::kZeroEffect, {});
    // The search must finish before p is moved into finish on the next line.
    const int n = smallestSampleSize(p.model, targetPower);
    return finish(std::move(p), Question::SampleSize, n, targetPower);
}

} // namespace rmanova::power
