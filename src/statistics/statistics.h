// The complete analysis of a repeated-measures worksheet: the ANOVA table with p, Mauchly's
// test of sphericity, the Greenhouse-Geisser and Huynh-Feldt corrections, effect sizes,
// descriptives per condition and pairwise comparisons. Plain C++; distributions come from
// Boost.Math and linear algebra from Eigen.
//
// Every quantity that cannot be computed (n = 1, a zero variance, MS_residual = 0, a singular
// covariance) is a Value without a number and with a short reason; nothing here returns NaN
// or infinity.
//
// Everything comes from one pass over the data (condition_moments.h), with sums of squares
// taken about the data's own centre, so values far from zero (10^15 + small integers) keep
// their digits. What grows faster than n k is bounded: the pairwise table is left out beyond
// 100 conditions (pairwise.h), the covariance matrices, Mauchly's test and the epsilons beyond
// 500 conditions or 5 x 10^8 products n k (k + 1) / 2 (condition_moments.h), each with the
// reason; the ANOVA table, p, the effect sizes and the descriptives are always given. Memory:
// the data matrix (16 bytes per cell) and at most about 80 bytes per condition^2 while the
// matrices are computed (20 MB at 500 conditions).
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {

class Worksheet;
struct MixedModel; // mixed_model.h

/// A number, or "not defined" with the reason (UTF-8, Japanese, no final full stop).
struct Value {
    std::optional<long double> value;
    std::string reason; ///< empty when defined

    bool defined() const { return value.has_value(); }
    static Value of(long double v) { return Value{v, {}}; }
    static Value undefined(std::string why) { return Value{std::nullopt, std::move(why)}; }
};

struct AnovaRow {
    long double ss = 0;
    std::int32_t df = 0;
    Value ms;
};

struct AnovaTable {
    AnovaRow subjects;
    AnovaRow conditions;
    AnovaRow residual;
    Value F; ///< MS_conditions / MS_residual
    Value p; ///< upper tail of F(k - 1, (n - 1)(k - 1)) at F
};

/// Mauchly's test; absent (with the reason) when k <= 2, n - 1 < k - 1 or the contrasts'
/// covariance is singular (two identical columns, for instance).
struct Sphericity {
    long double W = 0;
    long double chi2 = 0;
    std::int32_t df = 0;
    long double p = 0;
};

/// A corrected test: df1 = eps (k - 1), df2 = eps (n - 1)(k - 1).
struct Correction {
    long double epsilon = 0;
    long double df1 = 0;
    long double df2 = 0;
    Value p;
};

struct Descriptive {
    std::int32_t condition = 0; ///< j, 1-based
    std::string label;          ///< the label cell's text as held (Shift-JIS)
    std::int32_t n = 0;
    Value mean, sd, se, ciLow, ciHigh; ///< 95 % CI = mean -/+ t(0.975, n - 1) SE
};

struct PairwiseComparison {
    std::int32_t a = 0, b = 0; ///< conditions, 1-based, a < b; d = X[.][a] - X[.][b]
    Value meanDifference, se, t;
    std::int32_t df = 0;
    Value p, pHolm, pBonferroni, ciLow, ciHigh, cohensDz;
};

struct Summary {
    std::int32_t subjects = 0;         ///< n analysed
    std::int32_t conditions = 0;       ///< k
    std::int32_t excludedSubjects = 0; ///< left out by the listwise option
    AnovaTable anova;
    std::optional<Sphericity> sphericity;
    std::string sphericityReason; ///< why it is absent
    std::optional<Correction> greenhouseGeisser;
    std::optional<Correction> huynhFeldt;
    std::string correctionReason; ///< why they are absent (k = 1, n - 1 < k - 1, no variance)
    Value partialEtaSquared;
    Value generalizedEtaSquared;
    std::vector<Descriptive> descriptives;
    std::vector<PairwiseComparison> pairwise;
    std::string pairwiseReason; ///< why pairwise is left out (too many conditions); else empty
    /// Each condition's label as held (Shift-JIS), one per condition; empty when none was given.
    std::vector<std::string> labels;
    /// With SummaryOptions::mixedModel: the linear mixed model of every observed value
    /// (mixed_model.h), and everything above is then of the subjects without an empty cell (the
    /// others counted in excludedSubjects). Null otherwise.
    std::shared_ptr<const MixedModel> mixedModel;
    /// With the mixed model, when no subject is without an empty cell: why nothing above is
    /// given (subjects is then 0 and the tables above hold nothing). Empty otherwise.
    std::string completeSubjectsReason;
};

/// Thrown when not even the ANOVA table exists (n = 0 or k = 0 after exclusions).
class AnalysisUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SummaryOptions {
    char decimalSeparator = '.';
    /// Leave out (listwise) every subject with an empty or blank data cell (nothing but ASCII
    /// spaces, the only blank the number reader knows); any other text that is not a number,
    /// in that subject's row too, is still a failure.
    bool excludeIncomplete = false;
    /// Asked between the steps and every so many subjects, from two threads at once; true
    /// abandons the summary with Cancelled (analysis/cancellation.h).
    CancelCheck cancelled = {};
    /// Blank cells are missing values: the linear mixed model is fitted to every value there
    /// is (Summary::mixedModel), and the rest of the analysis is that of the subjects without
    /// a blank cell, as excludeIncomplete gives it. Other text that is not a number is still a
    /// failure.
    bool mixedModel = false;
};

/// The outcome of reading a worksheet: the summary, or the first data cell that is not a
/// number (the same cell and message the calculate command reports).
struct SummaryReading {
    std::optional<Summary> summary;
    std::optional<ConversionFailure> failure;
    /// With a summary: the numbers analysed, after any exclusions; with the mixed model, every
    /// subject, with a quiet NaN for each blank cell.
    DataMatrix data;
};

/// Reads the worksheet's data (and labels) and analyses it. Throws AnalysisUnavailable, and
/// Cancelled when options.cancelled answers true.
SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options);

/// Analyses numbers already read; `labels` (Shift-JIS, one per condition) may be empty. A pure
/// function of its arguments. Throws AnalysisUnavailable, and Cancelled when `cancelled`
/// answers true.
Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels = {},
                  const CancelCheck &cancelled = {});

/// The confidence level of the mixed model's intervals.
inline constexpr long double kMixedModelConfidence = 0.95L;

/// Analyses numbers in which a quiet NaN marks a missing value: the mixed model of every value
/// there is (Summary::mixedModel), and the rest as summarise gives it for the subjects without
/// a missing value (none: completeSubjectsReason says so). A pure function of its arguments.
/// Throws AnalysisUnavailable when there is no subject, no condition or no value at all, and
/// Cancelled when `cancelled` answers true.
Summary summariseWithMixedModel(const DataMatrix &x, const std::vector<std::string> &labels = {},
                                const CancelCheck &cancelled = {});

/// The summary as a readable Japanese table (UTF-8, aligned columns, LF line ends).
std::string summaryText(const Summary &summary);

/// The summary as one JSON object (the shape `rmanova summary --json` prints), LF-terminated.
std::string summaryJson(const Summary &summary);

/// A 95 % confidence interval.
struct Interval {
    long double low = 0;
    long double high = 0;
};

/// The within-subject 95 % interval of each condition, for the means plot; nullopt when there
/// is none (n < 2 or k < 2, or sums of squares beyond the range). Cousineau's normalisation with
/// Morey's correction: each value is moved by the grand mean minus its subject's mean, y'_ij = y_ij
/// - mean_i + grand mean, so that differences between subjects drop out; the interval of condition
/// j is
///   mean_j -/+ t(0.975, n - 1) * sqrt(k / (k - 1)) * sd_j(y') / sqrt(n).
/// Example: subjects (1, 2) and (3, 5): grand mean 2.75, y' = (2.25, 3.25), (1.75, 3.75);
/// sd 0.3536 in both conditions; with sqrt(2) and t(0.975, 1) = 12.706 both half widths are
/// 12.706 * 1.4142 * 0.3536 / 1.4142 = 4.49, around the means 2 and 3.5.
std::optional<std::vector<Interval>> withinSubjectIntervals(const DataMatrix &x);

/// A p-value as a researcher writes it: ".023", "< .001", "1.000".
std::string formatP(long double p);

} // namespace rmanova
