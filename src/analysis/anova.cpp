#include "analysis/anova.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace rmanova {
namespace {

// What failed: %1 the step, %2 the kind of failure.
constexpr Word kFailure{"%1の計算で%2が発生しました", "%2 while computing %1"};

const Word &kindWord(ArithmeticError::Kind kind) {
    static constexpr Word kDivisionByZero{"ゼロによる除算", "Division by zero"};
    static constexpr Word kInvalidOperation{"浮動小数点の無効な演算 (0 / 0) ",
                                            "Invalid floating-point operation (0 / 0)"};
    static constexpr Word kOverflow{"浮動小数点のオーバーフロー", "Floating-point overflow"};
    switch (kind) {
    case ArithmeticError::Kind::DivisionByZero:
        return kDivisionByZero;
    case ArithmeticError::Kind::InvalidOperation:
        return kInvalidOperation;
    case ArithmeticError::Kind::Overflow:
        break;
    }
    return kOverflow;
}

// The steps, as the messages name them.
constexpr Word kSubjectMeans{"被験者ごとの平均", "the subjects' means"};
constexpr Word kGrandMean{"全体の平均", "the grand mean"};
constexpr Word kConditionMeans{"条件ごとの平均", "the conditions' means"};
constexpr Word kSums{"平方和", "the sums of squares"};
constexpr Word kSubjectsMeanSquare{"被験者間の平均平方和", "the subjects' mean square"};
constexpr Word kConditionsMeanSquare{"要因の平均平方和", "the conditions' mean square"};
constexpr Word kResidualMeanSquare{"残差の平均平方和", "the residual mean square"};
constexpr Word kF{"F 値", "F"};

// Every operand is finite (the reader refuses values beyond the range and every step below
// is checked), so an infinite result is an overflow and 0 / 0 the only invalid operation.
[[noreturn, gnu::noinline]] void fail(ArithmeticError::Kind kind, const Word &step) {
    throw ArithmeticError(kind, step);
}

inline long double checked(long double result, const Word &step) {
    if (std::isinf(result)) [[unlikely]] {
        fail(ArithmeticError::Kind::Overflow, step);
    }
    return result;
}

long double divide(long double a, long double b, const Word &step) {
    if (b == 0) [[unlikely]] {
        fail(a == 0 ? ArithmeticError::Kind::InvalidOperation
                    : ArithmeticError::Kind::DivisionByZero,
             step);
    }
    return checked(a / b, step);
}

long double square(long double d, const Word &step) { return checked(d * d, step); }

// Rows whose numbers the column sums read from the cache once per four columns: 512 rows of
// 10 conditions take 80 KiB.
constexpr std::int32_t kRowsPerBlock = 512;
// From this many cells on, the row sums and the column sums run on two threads.
constexpr std::size_t kCellsForTwoThreads = std::size_t{1} << 16;

} // namespace

ArithmeticError::ArithmeticError(Kind kind, const Word &step)
    : TranslatedError(fillIn(kFailure, {step, kindWord(kind)})), kind_(kind) {}

// Sums of finite values are checked once, at their end rather than after every addition:
// once such a sum overflows it stays infinite (no finite value brings it back, and no
// infinity of the other sign comes in to make 0 / 0), so the check at the end fails exactly
// when one after each addition would, with the same message. Checking at the end leaves the
// additions free to overlap.

void computeMeans(const DataMatrix &x, VarianceTable &t) {
    const std::int32_t n = x.n;
    const std::int32_t k = x.k;
    t.n = n;
    t.k = k;
    t.subjectMeans.assign(static_cast<std::size_t>(n), 0);
    t.conditionMeans.assign(static_cast<std::size_t>(k), 0);

    // The row sums and the column sums, each adding in order (of j, of i). On a large matrix
    // they run on two threads, each reading the whole matrix; they write apart.
    const auto columns = static_cast<std::size_t>(k);
    const auto rowSums = [&x, &t, n, columns] {
        const long double *row = x.values.data();
        for (std::int32_t i = 0; i < n; ++i, row += columns) {
            long double sum = 0;
            for (std::size_t j = 0; j < columns; ++j) {
                sum += row[j];
            }
            t.subjectMeans[static_cast<std::size_t>(i)] = sum;
        }
    };
    long double *const c = t.conditionMeans.data();
    const auto columnSums = [&x, c, n, columns] {
        // A block of rows at a time, read from the cache once per four columns, whose sums
        // stay in registers through the block.
        for (std::int32_t from = 0; from < n; from += kRowsPerBlock) {
            const std::int32_t end = std::min(n, from + kRowsPerBlock);
            const long double *const block =
                x.values.data() + static_cast<std::size_t>(from) * columns;
            const auto rows = static_cast<std::size_t>(end - from);
            std::size_t j = 0;
            for (; j + 4 <= columns; j += 4) {
                long double c0 = c[j];
                long double c1 = c[j + 1];
                long double c2 = c[j + 2];
                long double c3 = c[j + 3];
                for (std::size_t i = 0; i < rows; ++i) {
                    const long double *const v = block + i * columns + j;
                    c0 += v[0];
                    c1 += v[1];
                    c2 += v[2];
                    c3 += v[3];
                }
                c[j] = c0;
                c[j + 1] = c1;
                c[j + 2] = c2;
                c[j + 3] = c3;
            }
            for (; j < columns; ++j) {
                long double cj = c[j];
                for (std::size_t i = 0; i < rows; ++i) {
                    cj += block[i * columns + j];
                }
                c[j] = cj;
            }
        }
    };
    if (x.values.size() >= kCellsForTwoThreads) {
        auto other = std::async(std::launch::async, columnSums);
        rowSums();
        other.get();
    } else {
        rowSums();
        columnSums();
    }

    for (long double &mean : t.subjectMeans) {
        mean = divide(checked(mean, kSubjectMeans), static_cast<long double>(k), kSubjectMeans);
    }

    long double sum = 0;
    for (const long double r : t.subjectMeans) {
        sum += r;
    }
    t.grandMean = divide(checked(sum, kGrandMean), static_cast<long double>(n), kGrandMean);

    for (long double &mean : t.conditionMeans) {
        mean = divide(checked(mean, kConditionMeans), static_cast<long double>(n), kConditionMeans);
    }
}

void computeSums(const DataMatrix &x, VarianceTable &t) {
    const std::int32_t n = x.n;
    const std::int32_t k = x.k;
    const long double g = t.grandMean;

    // (C[j] - G)^2 and (R[i] - G)^2 are the same at every cell of a column or row: squared
    // once, added at every cell, so the sums come out as the cell-by-cell loop gives them.
    // Every failure here is the same overflow of the same step.
    const auto columns = static_cast<std::size_t>(k);
    std::vector<long double> columnDeviation(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        columnDeviation[j] = square(checked(t.conditionMeans[j] - g, kSums), kSums);
    }
    long double total = 0;
    long double conditions = 0;
    long double subjects = 0;
    const long double *row = x.values.data();
    for (std::int32_t i = 0; i < n; ++i, row += columns) {
        const long double rowDeviation =
            square(checked(t.subjectMeans[static_cast<std::size_t>(i)] - g, kSums), kSums);
        for (std::size_t j = 0; j < columns; ++j) {
            const long double d = row[j] - g; // an overflow here makes total infinite
            total += d * d;
            conditions += columnDeviation[j];
            subjects += rowDeviation;
        }
    }
    t.ssTotal = checked(total, kSums);
    t.ssConditions = checked(conditions, kSums);
    t.ssSubjects = checked(subjects, kSums);
    t.ssResidual = checked(checked(total - conditions, kSums) - subjects, kSums);

    t.dfSubjects = n - 1;
    t.dfConditions = k - 1;
    t.dfResidual = (n - 1) * (k - 1);
}

void computeSquares(const DataMatrix &x, VarianceTable &t) {
    computeSums(x, t);

    t.msSubjects =
        divide(t.ssSubjects, static_cast<long double>(t.dfSubjects), kSubjectsMeanSquare);
    t.msConditions =
        divide(t.ssConditions, static_cast<long double>(t.dfConditions), kConditionsMeanSquare);
    t.msResidual =
        divide(t.ssResidual, static_cast<long double>(t.dfResidual), kResidualMeanSquare);
    t.F = divide(t.msConditions, t.msResidual, kF);
}

VarianceTable analyse(const DataMatrix &x) {
    VarianceTable t;
    computeMeans(x, t);
    computeSquares(x, t);
    return t;
}

} // namespace rmanova
