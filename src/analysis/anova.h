// One-way analysis of variance with repeated measures.
//
// Each subject (row i) is measured under every condition (column j). In extended precision,
// in this order, every sum starting at 0 and adding in index order:
//   R[i] = (X[i][1] + ... + X[i][k]) / k             subject means
//   G    = (R[1] + ... + R[n]) / n                    grand mean: the mean of subject means
//   C[j] = (X[1][j] + ... + X[n][j]) / n             condition means
//   one pass over i = 1..n, j = 1..k adding (X[i][j] - G)^2 to SS_total, (C[j] - G)^2 to
//   SS_conditions and (R[i] - G)^2 to SS_subjects (repeated addition, not n * sum)
//   SS_residual = (SS_total - SS_conditions) - SS_subjects   (not clamped at 0)
//   df = n - 1, k - 1, (n - 1)(k - 1); MS = SS / df; F = MS_conditions / MS_residual
//
// Example: X = [[1, 2], [3, 5]] -> R = 1.5, 4; G = 2.75; C = 2, 3.5; SS = 6.25, 2.25, 0.25;
// MS = 6.25, 2.25, 0.25; F = 9.
//
// A division by zero, 0 / 0 or an overflow stops the analysis at the step where it happens
// with an ArithmeticError; values are checked rather than the FPU flags, so the optimiser
// cannot move or drop the operation that failed. With n = 0 it is the grand mean (0 / 0);
// with n = 1, MS_subjects (0 / 0); with k = 1, MS_conditions (0 / 0); with no interaction
// (MS_residual = 0), F.
#pragma once

#include "analysis/data_matrix.h"
#include "language/bilingual.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {

/// The step of the analysis that failed and how, in both languages:
///   F 値の計算でゼロによる除算が発生しました / Division by zero while computing F
class ArithmeticError : public TranslatedError<std::runtime_error> {
public:
    enum class Kind { DivisionByZero, InvalidOperation, Overflow };
    /// `step` names what was being computed (anova.cpp's steps).
    ArithmeticError(Kind kind, const Word &step);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct VarianceTable {
    std::int32_t n = 0;
    std::int32_t k = 0;
    std::vector<long double> subjectMeans;   ///< R[1..n] at [0..n-1]
    std::vector<long double> conditionMeans; ///< C[1..k] at [0..k-1]
    long double grandMean = 0;
    long double ssTotal = 0;
    long double ssSubjects = 0;
    long double ssConditions = 0;
    long double ssResidual = 0;
    std::int32_t dfSubjects = 0;
    std::int32_t dfConditions = 0;
    std::int32_t dfResidual = 0;
    long double msSubjects = 0;
    long double msConditions = 0;
    long double msResidual = 0;
    long double F = 0;
};

/// The subject means, the grand mean and the condition means of `x`.
void computeMeans(const DataMatrix &x, VarianceTable &table);
/// The sums of squares and degrees of freedom; needs computeMeans first. Divides by nothing,
/// so it fails only on an overflow.
void computeSums(const DataMatrix &x, VarianceTable &table);
/// The sums of squares, degrees of freedom, mean squares and F; needs computeMeans first.
void computeSquares(const DataMatrix &x, VarianceTable &table);
/// Both, in order.
VarianceTable analyse(const DataMatrix &x);

} // namespace rmanova
