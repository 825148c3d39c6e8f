// The default Bayes factor of the condition effect in the one-way repeated-measures design:
// the model with conditions and subjects against the model with subjects only (Rouder,
// Morey, Speckman & Province 2012, JZS priors), as R's BayesFactor gives it with
// anovaBF(y ~ condition + subject, whichRandom = "subject", rscaleFixed = "medium",
// rscaleRandom = "nuisance"), but by quadrature instead of sampling.
//
// The model. y_ij = μ + c_j + s_i + e_ij for n subjects i and k conditions j, e ~ N(0, σ²),
// flat prior on μ, p(σ²) ∝ 1/σ². The condition effect is coded by an orthonormal basis Q
// (k × (k − 1)) of the contrasts (QᵀQ = I, Q1 = 0): c = Qθ, θ ~ N(0, g_c σ² I); the subjects
// s ~ N(0, g_s σ² I) (indicator coding; a centred coding gives the same result). Each g has
// the prior g ~ InvGamma(1/2, r²/2) (a Cauchy prior of scale r on the standardised effects),
// r_c = r (1/2, "medium") and r_s = 1.
//
// The marginal likelihood given g. Integrating θ, s, μ and σ² out of a linear model with
// prior covariance σ² Σ_g, Σ_g = I + g_c X_c X_cᵀ + g_s X_s X_sᵀ, leaves
//   m(y | g) ∝ |Σ_g|^(−1/2) (1ᵀ Σ_g⁻¹ 1)^(−1/2) (yᵀ R_g y)^(−(N − 1)/2),   N = nk,
// with R_g = Σ_g⁻¹ − Σ_g⁻¹ 1 1ᵀ Σ_g⁻¹ / (1ᵀ Σ_g⁻¹ 1). In the balanced complete design
// X_c X_cᵀ = J_n ⊗ (I − J/k) and X_s X_sᵀ = I_n ⊗ J_k share their eigenspaces: the grand mean
// (dimension 1) and subjects (n − 1) with eigenvalue 1 + k g_s of Σ_g, conditions (k − 1) with
// 1 + n g_c, the residual ((n − 1)(k − 1)) with 1. Since 1 is an eigenvector,
//   m(y | g_c, g_s) ∝ (1 + k g_s)^(−(n − 1)/2) (1 + n g_c)^(−(k − 1)/2)
//                     · (SS_s / (1 + k g_s) + SS_c / (1 + n g_c) + SS_e)^(−(N − 1)/2),
// and the model with subjects only is the same with SS_c / (1 + n g_c) replaced by SS_c and
// no (1 + n g_c) factor. So n, k and the three sums of squares (subjects, conditions,
// residual) are sufficient, and
//   BF₁₀ = ∫∫ m(y | g_c, g_s) p(g_c) p(g_s) dg_c dg_s / ∫ m₀(y | g_s) p(g_s) dg_s.
//
// The quadrature. Each integral is taken over u = log g (the integrand times g), where it is
// smooth, single-peaked in practice and decays on both sides: doubly exponentially to the
// left (the prior's exp(−r²/(2g))), at least like e^(−u) to the right. The double integral is
// nested: the outer one over u_s as log_quadrature.h describes (the peak found by a scan and
// Brent's method, then the trapezoidal rule, halved until it settles), the inner one over u_c
// by the trapezoidal rule on one fixed grid for every u_s, uniform in t with u_c = c + w
// sinh(t), so that each evaluation costs one logarithm and one exponential per point. Every
// level works in logarithms (the integrand over its maximum), so neither a strong effect nor
// n = 10⁶ (exponents of order 10⁷) overflows. The sums are scaled by their total first (the
// Bayes factor does not depend on the scale of y). The relative error reported is the sum of
// the levels' estimates (each the difference from the rule with twice the step, which the
// rule's own error lies far below); it is about 10⁻⁹ or less where tested, against the 10⁻⁶
// asked. The same input gives the same bits on every run: there is no sampling. About 1.5 ms
// at 10⁶ subjects × 10 conditions, up to a few ms for small designs, whose integrands are
// the widest.
#pragma once

#include "statistics/bayes/bayes_words.h"
#include "statistics/values/value.h"

#include <stdexcept>
#include <string>

namespace rmanova::bayes {

/// The sums of a balanced complete one-way design.
struct OneWaySums {
    long long subjects = 0;      ///< n
    long long conditions = 0;    ///< k
    long double conditionSS = 0; ///< n Σ_j (ȳ_.j − ȳ)²
    long double subjectSS = 0;   ///< k Σ_i (ȳ_i. − ȳ)²
    long double residualSS = 0;  ///< Σ (y_ij − ȳ_i. − ȳ_.j + ȳ)²
};

/// The prior scale of the condition effect that BayesFactor calls "medium".
inline constexpr long double kMediumScale = 0.5L;
/// The prior scale of the subject effect ("nuisance").
inline constexpr long double kSubjectScale = 1;
/// The relative accuracy asked of the Bayes factor.
inline constexpr long double kRelativeTolerance = 1e-6L;

struct BayesFactor {
    /// Each is not defined, with a reason from words (the Japanese text), when n < 2, k < 2, a
    /// sum is negative or not finite, or the residual sum is 0; BF₁₀ and BF₀₁ also when they
    /// lie beyond long double's range (log BF₁₀ is then still given).
    Value bf10;
    Value bf01;
    Value logBf10; ///< natural logarithm
    long double rScale = kMediumScale;
    long double rScaleSubjects = kSubjectScale;
    /// The relative error of BF₁₀ the quadrature estimates, at most kRelativeTolerance in
    /// every case tested; not defined with the Bayes factor.
    Value relativeError;
};

/// An input out of range, with its message in both languages; what() is the Japanese one.
class InvalidPrior : public TranslatedError<std::invalid_argument> {
public:
    explicit InvalidPrior(Message message);

    const std::string &japanese() const { return message().ja; }
    const std::string &english() const { return message().en; }
};

/// The Bayes factor with prior scale `rScale` for the condition effect; throws InvalidPrior
/// unless rScale is positive and finite.
BayesFactor oneWayBayesFactor(const OneWaySums &sums, long double rScale = kMediumScale);

} // namespace rmanova::bayes
