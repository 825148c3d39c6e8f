// The complete analysis of a repeated-measures worksheet: the ANOVA table with p, Mauchly's
// test of sphericity, the Greenhouse-Geisser and Huynh-Feldt corrections, effect sizes with
// their intervals, descriptives per condition and pairwise comparisons; and beside them
// Friedman's rank test with Conover's and Wilcoxon's pairwise tests, the multivariate test
// (Hotelling's T^2) and the polynomial contrasts. Plain C++; distributions come from
// Boost.Math and linear algebra from Eigen.
//
// Every quantity that cannot be computed (n = 1, a zero variance, MS_residual = 0, a singular
// covariance) is a Value without a number and with a short reason; nothing here returns NaN
// or infinity.
//
// Everything comes from one pass over the data (condition_moments.h), with sums of squares
// taken about the data's own centre, so values far from zero (10^15 + small integers) keep
// their digits. The rank tests read the data matrix themselves, on other threads while the pass
// runs. What grows faster than n k is bounded: the pairwise tables (t, Conover, Wilcoxon) are
// left out beyond 100 conditions (pairwise.h), Wilcoxon's also beyond 5 x 10^8 differences
// n k (k - 1) / 2; the covariance matrices, Mauchly's test, the epsilons, the multivariate
// test and the contrasts beyond 500 conditions or 5 x 10^8 products n k (k + 1) / 2
// (condition_moments.h), each with the reason; the ANOVA table, p, the effect sizes, the
// descriptives and Friedman's test are always given. Memory: the data matrix (16 bytes per
// cell), for Wilcoxon's test 8 bytes per cell when every value is a short decimal
// (decimal_table.h) or up to 64 MiB of sort keys otherwise, and at most about 80 bytes per
// condition^2 while the matrices are computed (20 MB at 500 conditions).
//
// Intervals. Every confidence interval the summary gives (the descriptives', the pairwise
// differences', partial eta squared's and d_z's) is at one level, 95 % unless asked
// otherwise.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "statistics/anova/anova_table.h"
#include "statistics/anova/descriptives.h"
#include "statistics/anova/multivariate.h"
#include "statistics/anova/pairwise.h"
#include "statistics/anova/polynomial_contrasts.h"
#include "statistics/anova/sphericity.h"
#include "statistics/bayes/one_way_bayes_factor.h"
#include "statistics/design/design.h"
#include "statistics/ranks/friedman.h"
#include "statistics/ranks/wilcoxon.h"
#include "statistics/summary/summary_options.h"
#include "statistics/values/analysis_unavailable.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rmanova {

class Worksheet;
struct MixedModel;    // mixed_model.h
struct DesignSummary; // summary_design.h

/// The whole analysis, member groups in the order of the tables (summary_model.h).
struct Summary {
    // The design.
    std::int32_t subjects = 0;         ///< n analysed
    std::int32_t conditions = 0;       ///< k
    std::int32_t excludedSubjects = 0; ///< left out for a blank cell
    /// Each condition's label as held (Shift-JIS), one per condition; empty when none was given.
    std::vector<std::string> labels;
    long double ciLevel = kDefaultCiLevel; ///< the level of every interval

    // The mixed model, whose tables come first.
    /// With BlankCells::Missing (SummaryOptions::blanks): the linear mixed model of every observed
    /// value (mixed_model.h), and everything below is then of the subjects without an empty cell
    /// (the others counted in excludedSubjects). Null otherwise.
    std::shared_ptr<const MixedModel> mixedModel;
    /// With the mixed model, when no subject is without an empty cell: why nothing below is
    /// given (subjects is then 0 and the tables below hold nothing). Empty otherwise.
    Message completeSubjectsReason;

    // The factorial design, whose tables replace all of the one-way analysis's.
    /// With a design (SummaryOptions::within, SummaryInput::fileDesign): the design as checked
    /// against the data and its analysis (summary_design.h); every member below then stays
    /// empty, since the analysis of the cells as one factor is not the analysis of the design.
    /// Null otherwise.
    std::shared_ptr<const DesignSummary> design;

    // The analysis of variance, Mauchly's test and the corrections.
    AnovaTable anova;
    std::optional<Sphericity> sphericity;
    Message sphericityReason; ///< why it is absent
    std::optional<Correction> greenhouseGeisser;
    std::optional<Correction> huynhFeldt;
    Message correctionReason; ///< why they are absent (k = 1, n - 1 < k - 1, no variance)

    // The effect sizes.
    Value partialEtaSquared;
    Value partialEtaSquaredLow, partialEtaSquaredHigh; ///< its interval (noncentral F)
    Value generalizedEtaSquared;
    Value omegaSquared;

    // The descriptives and the pairwise comparisons.
    std::vector<Descriptive> descriptives;
    std::vector<PairwiseComparison> pairwise;
    Message pairwiseReason; ///< why pairwise is left out (too many conditions); else empty

    // The rank tests.
    FriedmanTest friedman;
    std::vector<ConoverComparison> friedmanPairwise;
    Message friedmanPairwiseReason; ///< why it is left out (too many conditions)
    std::vector<WilcoxonComparison> wilcoxonPairwise;
    Message wilcoxonPairwiseReason; ///< why it is left out (too many conditions or subjects)

    // The multivariate test and the polynomial contrasts.
    std::optional<MultivariateTest> multivariate;
    std::vector<PolynomialContrast> contrasts;
    Message matrixReason; ///< why both are left out (the covariance's limits, one subject)

    /// The mean of the Pearson correlations between every two conditions, from the covariance
    /// matrix: what a plan for the next study (the power analysis's ρ) may start from. Not
    /// defined without the matrix, with fewer than 2 conditions, or where a condition has no
    /// variance. Not shown in the tables.
    Value meanCorrelation;

    // The Bayes factor, when it is asked for (SummaryOptions::bayesFactorScale).
    /// The condition effect's default Bayes factor from the sums of squares of the analysis of
    /// variance above (one_way_bayes_factor.h); nullopt when it is not asked for.
    std::optional<bayes::BayesFactor> bayesFactor;
};

/// The outcome of reading a worksheet: the summary, or the first data cell that is not a
/// number (the same cell and message the calculate command reports).
struct SummaryReading {
    std::optional<Summary> summary;
    std::optional<ConversionFailure> failure;
    /// With a summary: the numbers analysed, after any exclusions; with the mixed model, every
    /// subject, with a quiet NaN for each blank cell.
    DataMatrix data;
    /// With the mixed model and a blank cell in `data`: the subjects without one, in their
    /// order (none: n = 0). Empty otherwise, when they are `data` itself.
    std::optional<DataMatrix> withoutBlanks;

    /// The subjects every table but the mixed model's is computed from, the subjects without
    /// a blank cell: `data`, or withoutBlanks when the mixed model read a blank.
    const DataMatrix &completeSubjects() const { return withoutBlanks ? *withoutBlanks : data; }
};

/// Reads the worksheet's data (and labels) and analyses it as `options` say. Throws
/// AnalysisUnavailable, Cancelled when options.cancelled answers true,
/// std::invalid_argument for a level that is not one (requireCiLevel), and DesignRefusal
/// (summary_design.h) for a design that does not fit the data.
SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options);

/// The same in two steps, for a caller that lets a large worksheet go before the analysis
/// (the numbers read take as much memory again): what the first reads ...
struct SummaryInput {
    DataMatrix data; ///< after any exclusions (the mixed model's: every subject, NaN if blank)
    std::vector<std::string> labels;          ///< Shift-JIS, one per condition
    std::int32_t excludedSubjects = 0;        ///< left out by the listwise option
    std::optional<ConversionFailure> failure; ///< instead of the numbers
    /// The design the data file holds beside its worksheet (UTF-8): the within factors of a
    /// long file's condition columns, the between factors of its group columns with each
    /// subject's level in `data`'s order (a subject left out takes its levels with it, and a
    /// level no subject is left with goes). Empty for a worksheet file.
    design::Design fileDesign;
};
/// `fileDesign`: the file's design, as SummaryInput::fileDesign with every subject of the
/// worksheet (the observed flags are the options').
SummaryInput readSummaryInput(const Worksheet &sheet, const SummaryOptions &options,
                              design::Design fileDesign = {});
/// ... and what the second makes of it.
SummaryReading summarise(SummaryInput input, const SummaryOptions &options);

/// The first step for numbers read without a worksheet (a worksheet file read straight into
/// them, worksheet_reader.h): how readSummaryInput reads them for `options` and the file's
/// design (the decimal separator, what a blank cell is, the cancel check; before anything is
/// read, std::invalid_argument for a level that is not one), and what it makes of them and the
/// labels.
MatrixReadOptions summaryReadOptions(const SummaryOptions &options,
                                     const design::Design &fileDesign);
SummaryInput summaryInput(MatrixReading matrix, std::vector<std::string> labels,
                          const SummaryOptions &options, design::Design fileDesign);

/// Condition j's name (1-based) from its label (Shift-JIS), wherever a table names a condition
/// or a design makes the conditions a factor's levels: the label in UTF-8, or its number when
/// the label is blank as a data cell is (empty, or nothing but ASCII spaces: isBlankCell).
///   ("前", 1) -> "前"      ("   ", 2) -> "2"      ("", 3) -> "3"
std::string conditionNameOf(const std::string &label, std::int32_t j);

/// Analyses numbers already read; `labels` (Shift-JIS, one per condition) may be empty. A pure
/// function of its arguments. Throws AnalysisUnavailable, Cancelled when `cancelled` answers
/// true, and std::invalid_argument unless 0 < ciLevel < 1 (requireCiLevel).
Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels = {},
                  const CancelCheck &cancelled = {}, long double ciLevel = kDefaultCiLevel);

/// Analyses numbers in which a quiet NaN marks a missing value: the mixed model of every value
/// there is (Summary::mixedModel), and the rest as summarise gives it for the subjects without
/// a missing value (none: completeSubjectsReason says so); the model's intervals too are at
/// ciLevel. A pure function of its arguments. Throws AnalysisUnavailable when there is no
/// subject, no condition or no value at all, Cancelled when `cancelled` answers true, and
/// std::invalid_argument unless 0 < ciLevel < 1 (requireCiLevel).
Summary summariseWithMixedModel(const DataMatrix &x, const std::vector<std::string> &labels = {},
                                const CancelCheck &cancelled = {},
                                long double ciLevel = kDefaultCiLevel);

} // namespace rmanova
