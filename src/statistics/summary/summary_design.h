// The summary of a factorial design: where its factors come from, how it is checked against
// the data, and what a refusal is the fault of.
//
// The factors. The within-subject factors are --within's (SummaryOptions::within) or else a
// long file's condition columns (SummaryInput::fileDesign.within); the between-subject factors
// are a data file's group columns (fileDesign.between), each measured one marked by --observed.
// A file with group columns and no within factors (a wide file with --between) has one within
// factor over its conditions, named 条件, its levels the conditions' names (conditionNameOf).
// --within may replace the one condition column of a long file (its conditions are then
// split into the option's factors as a wide file's are) but not several.
//
// The checks, in this order, each refusal naming the cause (design_texts.h):
//   the options: a choice of the follow-up tests or the ANOVA table (--error, --adjust,
//     --correction) without a design, where it would change nothing,
//     --within beside several condition columns, an --observed name that is no between factor,
//     --within's factors against the conditions (their product, a level twice, ...), a name
//     of --within that a group column has too, more than kMaxFactors factors;
//   no subjects: AnalysisUnavailable, as the one-way summary has it;
//   the file: its within factors as above, a group column with one group or a combination of
//     groups without a subject, and the limits of design.h.
// A refusal of the options is DesignRefusal::Cause::Options (a usage error on the command
// line), one of the file's content Cause::File (the file cannot be analysed so).
//
// With a design the summary is the design's analysis alone (design_anova.h), from its own one
// pass over the data, and its follow-up tests (design_follow_up.h) from the same sums: the
// one-way analysis's members of Summary stay empty.
//
// With the mixed model (BlankCells::Missing) the design's mixed model (design_mixed_model.h) is
// fitted to every value there is, and everything else is the analysis of the subjects without
// a blank cell, their groups the design's groups of those subjects (as --missing listwise
// leaves them): when none is left, or they no longer make the design (a group without such a
// subject), the analysis and its follow-ups are left out with the reason, and the mixed model
// is still given.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "language/bilingual.h"
#include "statistics/design/design.h"
#include "statistics/design/design_anova.h"
#include "statistics/design/design_follow_up.h"
#include "statistics/mixed/design_mixed_model.h"
#include "statistics/summary/summary.h"
#include "statistics/summary/summary_options.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmanova {

/// A design that cannot be analysed with these data: the message (in both languages) names the
/// cause, cause() says whose it is.
class DesignRefusal : public TranslatedError<std::runtime_error> {
public:
    enum class Cause {
        Options, ///< --within, --observed, the choice for blank cells
        File,    ///< the data file's group or condition columns
    };
    DesignRefusal(Cause cause, Message message)
        : TranslatedError(std::move(message)), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

/// What Summary::design holds.
struct DesignSummary {
    /// The factors, their levels and each subject's group: of the subjects analysed below (with
    /// the mixed model those without a blank cell, unless they do not make the design:
    /// completeSubjectsReason).
    design::CheckedDesign design;
    design::DesignAnalysis analysis; ///< the effects, the error strata and the cells
    design::FollowUps followUps;     ///< marginal means, post hoc, simple and multivariate tests
    ShownCorrection correction = ShownCorrection::None; ///< what the ANOVA table's df and p are
    /// With the mixed model (BlankCells::Missing): its fit to every value of every subject.
    /// Null otherwise.
    std::shared_ptr<const mixed::DesignMixedModel> mixedModel;
    /// With the mixed model: why the analysis and the follow-ups are not given (no subject
    /// without a blank cell, or those do not make the design); they are then empty. Empty
    /// otherwise.
    Message completeSubjectsReason;
    /// Whether the one within factor is the summary's own over a file's conditions (named
    /// design::texts::kConditionsFactor's Japanese text, which the tables show in their
    /// language), not one the user named.
    bool conditionsFactor = false;
};

/// Whether `options` or the file's `fileDesign` give a design (else the analysis is one-way).
bool givesDesign(const SummaryOptions &options, const design::Design &fileDesign);

/// Whether the design resolveDesign makes of these has the one within factor over the
/// conditions (neither --within nor the file gives within factors).
bool makesConditionsFactor(const SummaryOptions &options, const design::Design &fileDesign);

/// Throws DesignRefusal (Options) naming the option when `options` choose what only a design's
/// analysis has (followUpError, adjust, correction) and neither they nor `fileDesign` give a
/// design: before the data are read when the file can hold none.
void refuseDesignChoicesWithoutDesign(const SummaryOptions &options,
                                      const design::Design &fileDesign);

/// The follow-up tests' options the summary's options choose (unset: their defaults; the
/// simple effects adjusted only when adjust is set).
design::FollowUpOptions followUpOptionsOf(const SummaryOptions &options);
/// Throws DesignRefusal (the options' fault) when the Bayes factor is asked for with a design:
/// it is the one-way analysis's.
void refuseBayesFactorWithDesign(const SummaryOptions &options, const design::Design &fileDesign);

/// The design of `options` and `fileDesign` checked for data of subjects x conditions whose
/// conditions have these labels (Shift-JIS, one per condition, or none), in the order above.
/// Throws DesignRefusal, or AnalysisUnavailable when there is no subject.
design::CheckedDesign resolveDesign(const SummaryOptions &options, design::Design fileDesign,
                                    std::int32_t subjects, std::int32_t conditions,
                                    const std::vector<std::string> &labels);

/// Leaves out of `x` every subject with a NaN, in place, and its level of each of `between`;
/// a level no subject is left with goes, the others keep their order. Returns how many
/// subjects went.
std::int32_t leaveOutIncompleteSubjects(DataMatrix &x, std::vector<design::BetweenFactor> &between);

/// The summary of `x` (no NaN) under `design`, checked for it: Summary::design with the
/// follow-up tests at their defaults and the design members (subjects, conditions, labels,
/// ciLevel); `conditionsFactor` as DesignSummary::conditionsFactor. Throws Cancelled when
/// `cancelled` answers true and std::invalid_argument for a level that is not one
/// (requireCiLevel).
Summary summariseDesign(const DataMatrix &x, design::CheckedDesign design,
                        const std::vector<std::string> &labels, const CancelCheck &cancelled = {},
                        long double ciLevel = kDefaultCiLevel, bool conditionsFactor = false);

/// The same with the choices, the level and the cancel check of `options`; with
/// BlankCells::Missing, `x` may hold NaN for blank cells and the summary is the mixed model's
/// (above), the subjects without a blank cell copied into `withoutBlanks` when they are not all
/// of `x`. Throws as above, and AnalysisUnavailable when no subject has a value.
struct DesignReading {
    Summary summary;
    std::optional<DataMatrix> withoutBlanks;
};
DesignReading summariseDesign(const DataMatrix &x, design::CheckedDesign design,
                              const std::vector<std::string> &labels, const SummaryOptions &options,
                              bool conditionsFactor = false);

} // namespace rmanova
