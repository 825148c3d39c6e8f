#include "analysis/anova.h"

#include <cmath>

namespace rmanova {
namespace {

std::string kindText(ArithmeticError::Kind kind) {
    switch (kind) {
    case ArithmeticError::Kind::DivisionByZero:
        return "ゼロによる除算";
    case ArithmeticError::Kind::InvalidOperation:
        return "浮動小数点の無効な演算 (0 / 0) ";
    case ArithmeticError::Kind::Overflow:
        return "浮動小数点のオーバーフロー";
    }
    return {};
}

// Every operand is finite (the reader refuses values beyond the range and every step below
// is checked), so an infinite result is an overflow and 0 / 0 the only invalid operation.
[[noreturn, gnu::noinline]] void fail(ArithmeticError::Kind kind, const char *step) {
    throw ArithmeticError(kind, step);
}

inline long double checked(long double result, const char *step) {
    if (std::isinf(result)) [[unlikely]] {
        fail(ArithmeticError::Kind::Overflow, step);
    }
    return result;
}

long double divide(long double a, long double b, const char *step) {
    if (b == 0) [[unlikely]] {
        fail(a == 0 ? ArithmeticError::Kind::InvalidOperation
                    : ArithmeticError::Kind::DivisionByZero,
             step);
    }
    return checked(a / b, step);
}

long double square(long double d, const char *step) { return checked(d * d, step); }

} // namespace

ArithmeticError::ArithmeticError(Kind kind, const std::string &step)
    : std::runtime_error(step + "の計算で" + kindText(kind) + "が発生しました"), kind_(kind) {}

void computeMeans(const DataMatrix &x, VarianceTable &t) {
    const std::int32_t n = x.n;
    const std::int32_t k = x.k;
    t.n = n;
    t.k = k;
    t.subjectMeans.assign(static_cast<std::size_t>(n), 0);
    t.conditionMeans.assign(static_cast<std::size_t>(k), 0);

    constexpr const char *kSubjectMeans = "被験者ごとの平均";
    for (std::int32_t i = 1; i <= n; ++i) {
        long double sum = 0;
        for (std::int32_t j = 1; j <= k; ++j) {
            sum = checked(sum + x(i, j), kSubjectMeans);
        }
        t.subjectMeans[static_cast<std::size_t>(i - 1)] =
            divide(sum, static_cast<long double>(k), kSubjectMeans);
    }

    constexpr const char *kGrandMean = "全体の平均";
    long double sum = 0;
    for (const long double r : t.subjectMeans) {
        sum = checked(sum + r, kGrandMean);
    }
    t.grandMean = divide(sum, static_cast<long double>(n), kGrandMean);

    // Column sums in one pass over the rows, each column still adding in order of i.
    constexpr const char *kConditionMeans = "条件ごとの平均";
    std::vector<long double> &c = t.conditionMeans;
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= k; ++j) {
            c[static_cast<std::size_t>(j - 1)] =
                checked(c[static_cast<std::size_t>(j - 1)] + x(i, j), kConditionMeans);
        }
    }
    for (long double &mean : c) {
        mean = divide(mean, static_cast<long double>(n), kConditionMeans);
    }
}

void computeSums(const DataMatrix &x, VarianceTable &t) {
    const std::int32_t n = x.n;
    const std::int32_t k = x.k;
    const long double g = t.grandMean;

    // (C[j] - G)^2 and (R[i] - G)^2 are the same at every cell of a column or row: squared
    // once, added at every cell, so the sums come out as the cell-by-cell loop gives them.
    constexpr const char *kSums = "平方和";
    std::vector<long double> columnDeviation(static_cast<std::size_t>(k));
    for (std::int32_t j = 1; j <= k; ++j) {
        columnDeviation[static_cast<std::size_t>(j - 1)] =
            square(checked(t.conditionMeans[static_cast<std::size_t>(j - 1)] - g, kSums), kSums);
    }
    long double total = 0;
    long double conditions = 0;
    long double subjects = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const long double rowDeviation =
            square(checked(t.subjectMeans[static_cast<std::size_t>(i - 1)] - g, kSums), kSums);
        for (std::int32_t j = 1; j <= k; ++j) {
            total = checked(total + square(checked(x(i, j) - g, kSums), kSums), kSums);
            conditions =
                checked(conditions + columnDeviation[static_cast<std::size_t>(j - 1)], kSums);
            subjects = checked(subjects + rowDeviation, kSums);
        }
    }
    t.ssTotal = total;
    t.ssConditions = conditions;
    t.ssSubjects = subjects;
    t.ssResidual = checked(checked(total - conditions, kSums) - subjects, kSums);

    t.dfSubjects = n - 1;
    t.dfConditions = k - 1;
    t.dfResidual = (n - 1) * (k - 1);
}

void computeSquares(const DataMatrix &x, VarianceTable &t) {
    computeSums(x, t);

    t.msSubjects =
        divide(t.ssSubjects, static_cast<long double>(t.dfSubjects), "被験者間の平均平方和");
    t.msConditions =
        divide(t.ssConditions, static_cast<long double>(t.dfConditions), "要因の平均平方和");
    t.msResidual = divide(t.ssResidual, static_cast<long double>(t.dfResidual), "残差の平均平方和");
    t.F = divide(t.msConditions, t.msResidual, "F 値");
}

VarianceTable analyse(const DataMatrix &x) {
    VarianceTable t;
    computeMeans(x, t);
    computeSquares(x, t);
    return t;
}

} // namespace rmanova
