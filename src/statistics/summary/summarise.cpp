// The complete analysis: reading the worksheet (optionally leaving out incomplete subjects),
// the one pass over the numbers (condition_moments.h), then every table from its moments.
// Nothing here divides by zero unchecked: what cannot be computed becomes a Value without a
// number and with the reason.
//
// The rank tests need the values themselves, not their moments: they read the matrix on a
// thread of their own while the pass runs (both only read it), so that their time hides in
// the pass's instead of adding to it. When every value is a short decimal (decimal_table.h),
// as typed data are, the pass and both rank tests work on the table's integers instead; with
// 10 to 18 places, the rank tests alone.
//
// With the mixed model, blank cells are read as NaN; the model is fitted to that matrix, and
// the subjects without a NaN are copied into a matrix of their own for the rest (the one pass
// must never see a NaN), which the reading hands on with the result (the window plots their
// residuals). With no blank cell at all the same matrix serves both.
//
// With a design (summary_design.h) the design's analysis runs in place of all of this. Its
// subjects left out for a blank cell take their groups with them: the matrix is then read with
// the blanks as NaN, and the subjects with one are taken out of it and of the group columns
// together. With the mixed model too, for the design's tables beside the model's.
#include "statistics/summary/summary.h"

#include "analysis/data_matrix.h"
#include "statistics/anova/anova_table.h"
#include "statistics/anova/descriptives.h"
#include "statistics/anova/effect_size_intervals.h"
#include "statistics/anova/pairwise.h"
#include "statistics/anova/sphericity.h"
#include "statistics/bayes/one_way_bayes_factor.h"
#include "statistics/mixed/mixed_model.h"
#include "statistics/summary/summary_design.h"
#include "statistics/sums/condition_moments.h"
#include "statistics/sums/decimal_moments.h"
#include "statistics/sums/decimal_table.h"
#include "statistics/values/checked_value.h"
#include "statistics/values/reasons.h"
#include "text/shift_jis.h"
#include "worksheet/worksheet.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

namespace rmanova {
namespace {

// Wilcoxon's tests rank n differences for each of the k (k - 1) / 2 pairs: beyond this many
// differences (about 2 s on two threads for decimals, more for other numbers) the table is
// left out, as the matrices are beyond as many products.
constexpr std::int64_t kMaxSignedRankDifferences = kMaxCrossProducts;

struct RankTests {
    FriedmanTest friedman;
    std::vector<ConoverComparison> conover;
    Message conoverReason;
    std::vector<WilcoxonComparison> wilcoxon;
    Message wilcoxonReason;
};

RankTests rankTests(const DataMatrix &x, const DecimalTable *decimals) {
    RankTests r;
    r.friedman = friedmanTest(x, decimals);
    if (x.k > kMaxPairwiseConditions) {
        r.conoverReason = r.wilcoxonReason = tooManyConditionsForPairs();
        return r;
    }
    r.conover = conoverComparisons(r.friedman);
    const std::int64_t differences = std::int64_t{x.n} * x.k * (x.k - 1) / 2;
    if (differences > kMaxSignedRankDifferences) {
        r.wilcoxonReason = fillIn(reasons::kTooManySignedRankDifferences,
                                  {std::to_string(kMaxSignedRankDifferences)});
    } else {
        r.wilcoxon = wilcoxonComparisons(x, decimals);
    }
    return r;
}

// The ratio of two sums of squares, not defined when the denominator is 0.
Value share(long double part, long double whole) {
    if (!(whole > 0)) {
        return Value::undefined(reasons::kNoVariation);
    }
    return finiteValue(part / whole);
}

// The mean of the correlations r_ab = S_ab / √(S_aa S_bb) over the pairs a < b.
Value meanCorrelation(const ConditionMoments &m) {
    if (!m.covariance) {
        return Value::undefined(m.covarianceReason);
    }
    if (m.covariance->rows() < 2) {
        return Value::undefined(reasons::kOneCondition);
    }
    const std::optional<ConditionMatrix> &covariance = m.covariance;
    const ConditionMatrix &s = *covariance;
    long double sum = 0;
    for (Eigen::Index a = 0; a < s.rows(); ++a) {
        for (Eigen::Index b = a + 1; b < s.rows(); ++b) {
            if (!(s(a, a) > 0 && s(b, b) > 0)) {
                return Value::undefined(reasons::kZeroVariance);
            }
            sum += s(a, b) / std::sqrt(s(a, a) * s(b, b));
        }
    }
    const auto pairs = static_cast<long double>(s.rows() * (s.rows() - 1) / 2);
    return finiteValue(sum / pairs);
}

void requireSubjectsAndConditions(const DataMatrix &x) {
    if (x.n < 1 || x.k < 1) {
        throw AnalysisUnavailable(x.n < 1 ? failures::kNoSubjects : failures::kNoConditions);
    }
}

bool hasMissing(const long double *row, std::size_t k) {
    return std::any_of(row, row + k, [](long double v) { return std::isnan(v); });
}

// The subjects of `x` without a NaN, in their order: counted first, so that the copy takes
// only the memory it needs.
DataMatrix completeSubjects(const DataMatrix &x) {
    const auto k = static_cast<std::size_t>(x.k);
    const long double *const end = x.values.data() + x.values.size();
    DataMatrix complete;
    complete.k = x.k;
    for (const long double *row = x.values.data(); row != end; row += k) {
        complete.n += hasMissing(row, k) ? 0 : 1;
    }
    complete.values.reserve(static_cast<std::size_t>(complete.n) * k);
    for (const long double *row = x.values.data(); row != end; row += k) {
        if (!hasMissing(row, k)) {
            complete.values.insert(complete.values.end(), row, row + k);
        }
    }
    return complete;
}

// The mixed model of every value of `x`, the rest of the summary of its subjects without a
// NaN, and the copy of those subjects when they are not all of `x`.
struct MixedReading {
    Summary summary;
    std::optional<DataMatrix> withoutBlanks;
};

// How far the analysis has got once the worksheet is read, and once the mixed model is fitted.
constexpr double kReadShare = 0.3;
constexpr double kFittedShare = 0.7;

// `fitProgress` spans the fit, which asks it and `cancelled` from inside its passes.
MixedReading mixedSummary(const DataMatrix &x, const std::vector<std::string> &labels,
                          const CancelCheck &cancelled, long double ciLevel,
                          const Progress &fitProgress = {}) {
    requireCiLevel(ciLevel);
    requireSubjectsAndConditions(x);
    throwIfCancelled(cancelled);
    const Progress asked = [&](double done) {
        return (!fitProgress || fitProgress(done)) && !(cancelled && cancelled());
    };
    SharedProgress fit(fitProgress || cancelled ? asked : Progress());
    auto model = std::make_shared<const MixedModel>(fitMixedModel(x, ciLevel, &fit));
    if (model->subjectsUsed == 0) {
        throw AnalysisUnavailable(failures::kNoValues);
    }
    throwIfCancelled(cancelled);

    MixedReading reading;
    if (hasMissing(x.values.data(), x.values.size())) {
        reading.withoutBlanks = completeSubjects(x);
    }
    const DataMatrix &complete = reading.withoutBlanks ? *reading.withoutBlanks : x;
    Summary &s = reading.summary;
    if (complete.n > 0) {
        s = summarise(complete, labels, cancelled, ciLevel);
    } else {
        s.conditions = x.k;
        s.labels = labels;
        s.ciLevel = ciLevel;
        s.completeSubjectsReason = reasons::kNoCompleteSubject;
    }
    s.excludedSubjects = x.n - complete.n;
    s.mixedModel = std::move(model);
    return reading;
}

} // namespace

Summary summarise(const DataMatrix &x, const std::vector<std::string> &labels,
                  const CancelCheck &cancelled, long double ciLevel) {
    requireCiLevel(ciLevel);
    requireSubjectsAndConditions(x);
    // Typed data are short decimals: their integers serve the moments (exactly, and far
    // faster than the extended values) and both rank tests, which take longer decimals too
    // (they need only the values' order there, and find their ties as before).
    const std::optional<DecimalTable> decimals = decimalTable(x, DecimalTable::kMostPlacesInOrder);
    const DecimalTable *const table = decimals ? &*decimals : nullptr;
    // Should the pass fail or be cancelled, the future's destructor waits for the rank tests:
    // they never outlive the matrix they read.
    std::future<RankTests> ranks =
        std::async(std::launch::async, [&x, table] { return rankTests(x, table); });
    std::optional<ConditionMoments> exact;
    if (table != nullptr && table->places <= DecimalTable::kMostPlaces) {
        exact = decimalMoments(*table, {}, cancelled);
    }
    const ConditionMoments m = exact ? std::move(*exact) : conditionMoments(x, {}, cancelled);

    Summary s;
    s.subjects = x.n;
    s.conditions = x.k;
    s.ciLevel = ciLevel;
    s.anova = anovaTable(m);

    throwIfCancelled(cancelled);
    SphericityAnalysis sphericity = analyseSphericity(m);
    s.sphericity = sphericity.mauchly;
    s.sphericityReason = s.sphericity ? Message() : sphericity.mauchlyReason;
    s.greenhouseGeisser = correctedTest(sphericity.greenhouseGeisser, s.anova);
    s.huynhFeldt = correctedTest(sphericity.huynhFeldt, s.anova);
    s.correctionReason = s.greenhouseGeisser ? Message() : sphericity.epsilonReason;

    if (s.anova.residual.df == 0) {
        // One subject or one condition: there is no residual to measure the effect against
        // (the ratios would come out as 1 or 0 whatever the data).
        s.partialEtaSquared = s.generalizedEtaSquared = s.partialEtaSquaredLow =
            s.partialEtaSquaredHigh = Value::undefined(reasons::kNoDegreesOfFreedom);
    } else {
        s.partialEtaSquared = share(m.ssConditions, m.ssConditions + m.ssResidual);
        s.generalizedEtaSquared =
            share(m.ssConditions, m.ssConditions + m.ssSubjects + m.ssResidual);
        const EffectSizeInterval eta = partialEtaSquaredInterval(s.anova.F, s.anova.conditions.df,
                                                                 s.anova.residual.df, ciLevel);
        s.partialEtaSquaredLow = eta.low;
        s.partialEtaSquaredHigh = eta.high;
    }
    s.omegaSquared = omegaSquared(m.ssSubjects, m.ssConditions, m.ssResidual, m.n, m.k);
    s.meanCorrelation = meanCorrelation(m);

    s.descriptives = describeConditions(m, labels, ciLevel);
    throwIfCancelled(cancelled);
    PairwiseAnalysis pairwise = comparePairs(m, ciLevel);
    s.pairwise = std::move(pairwise.pairs);
    s.pairwiseReason = std::move(pairwise.reason);

    // The multivariate test and the contrasts look only at differences between conditions, so
    // they take the covariance of the subject-centred scores (and the centred means), which
    // gives them the same numbers with the subjects' levels out of the rounding.
    throwIfCancelled(cancelled);
    if (m.withinCovariance) {
        s.multivariate = hotellingTest(m.n, m.meanDeviations, *m.withinCovariance);
        s.contrasts = polynomialContrastTests(m.n, m.meanDeviations, *m.withinCovariance);
    } else {
        s.matrixReason = m.covarianceReason;
    }

    RankTests r = ranks.get();
    s.friedman = std::move(r.friedman);
    s.friedmanPairwise = std::move(r.conover);
    s.friedmanPairwiseReason = std::move(r.conoverReason);
    s.wilcoxonPairwise = std::move(r.wilcoxon);
    s.wilcoxonPairwiseReason = std::move(r.wilcoxonReason);
    s.labels = labels;
    return s;
}

Summary summariseWithMixedModel(const DataMatrix &x, const std::vector<std::string> &labels,
                                const CancelCheck &cancelled, long double ciLevel) {
    return mixedSummary(x, labels, cancelled, ciLevel).summary;
}

std::string conditionNameOf(const std::string &label, std::int32_t j) {
    return isBlankCell(label) ? std::to_string(j) : shiftJisToUtf8(label);
}

namespace {

// Subjects left out listwise with their groups: read with the blanks marked, then taken out of
// the matrix and the group columns together (summaryInput).
bool leavesOutWithGroups(const SummaryOptions &options, const design::Design &fileDesign) {
    return options.blanks == BlankCells::LeaveOutSubject && !fileDesign.between.empty();
}

// The Bayes factor of the one-way analysis `s`, from its sums of squares, when asked for
// (without complete subjects its numbers are not defined, and the tables say why).
void addBayesFactor(Summary &s, const SummaryOptions &options) {
    if (!options.bayesFactorScale || s.design) {
        return;
    }
    const bayes::OneWaySums sums{s.subjects, s.conditions, s.anova.conditions.ss,
                                 s.anova.subjects.ss, s.anova.residual.ss};
    s.bayesFactor = bayes::oneWayBayesFactor(sums, *options.bayesFactorScale);
}

} // namespace

MatrixReadOptions summaryReadOptions(const SummaryOptions &options,
                                     const design::Design &fileDesign) {
    // before the data are read, not after
    requireCiLevel(options.ciLevel);
    refuseBayesFactorWithDesign(options, fileDesign);
    return {options.decimalSeparator,
            leavesOutWithGroups(options, fileDesign) ? BlankCells::Missing : options.blanks,
            options.cancelled};
}

SummaryInput summaryInput(MatrixReading matrix, std::vector<std::string> labels,
                          const SummaryOptions &options, design::Design fileDesign) {
    SummaryInput input;
    if (matrix.failure) {
        input.failure = std::move(matrix.failure);
        return input;
    }
    input.labels = std::move(labels);
    input.data = std::move(matrix.matrix);
    input.excludedSubjects = matrix.leftOut;
    if (leavesOutWithGroups(options, fileDesign)) {
        input.excludedSubjects = leaveOutIncompleteSubjects(input.data, fileDesign.between);
    }
    input.fileDesign = std::move(fileDesign);
    return input;
}

SummaryInput readSummaryInput(const Worksheet &sheet, const SummaryOptions &options,
                              design::Design fileDesign) {
    MatrixReading matrix = readDataMatrix(sheet, summaryReadOptions(options, fileDesign));
    std::vector<std::string> labels;
    if (!matrix.failure) {
        labels.reserve(static_cast<std::size_t>(matrix.matrix.k));
        for (std::int32_t j = 1; j <= matrix.matrix.k; ++j) {
            labels.emplace_back(sheet.Cells(j, 1));
        }
    }
    return summaryInput(std::move(matrix), std::move(labels), options, std::move(fileDesign));
}

SummaryReading summarise(SummaryInput input, const SummaryOptions &options) {
    SummaryReading reading;
    if (input.failure) {
        reading.failure = std::move(input.failure);
        return reading;
    }
    refuseDesignChoicesWithoutDesign(options, input.fileDesign);
    if (givesDesign(options, input.fileDesign)) {
        const bool conditionsFactor = makesConditionsFactor(options, input.fileDesign);
        design::CheckedDesign d = resolveDesign(options, std::move(input.fileDesign), input.data.n,
                                                input.data.k, input.labels);
        DesignReading design =
            summariseDesign(input.data, std::move(d), input.labels, options, conditionsFactor);
        reading.summary = std::move(design.summary);
        reading.withoutBlanks = std::move(design.withoutBlanks);
        if (options.blanks != BlankCells::Missing) {
            reading.summary->excludedSubjects = input.excludedSubjects;
        }
    } else if (options.blanks == BlankCells::Missing) {
        MixedReading mixed =
            mixedSummary(input.data, input.labels, options.cancelled, options.ciLevel,
                         progressPart(options.progress, kReadShare, kFittedShare));
        reading.summary = std::move(mixed.summary);
        reading.withoutBlanks = std::move(mixed.withoutBlanks);
    } else {
        reading.summary = summarise(input.data, input.labels, options.cancelled, options.ciLevel);
        reading.summary->excludedSubjects = input.excludedSubjects;
    }
    addBayesFactor(*reading.summary, options);
    reading.data = std::move(input.data);
    reportProgress(options.progress, 1);
    return reading;
}

SummaryReading summarise(const Worksheet &sheet, const SummaryOptions &options) {
    SummaryInput input = readSummaryInput(sheet, options);
    reportProgress(options.progress, kReadShare);
    return summarise(std::move(input), options);
}

} // namespace rmanova
