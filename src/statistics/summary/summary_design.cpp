/*
 * Turns a summary's options and a file's factors into one checked factorial design, then analyses
 * the data under it. resolveDesign comes first: it merges the two sources and tags each refusal
 * with whose fault it is, and the CheckedDesign it returns is what summariseDesign takes. From
 * there the data go either straight to the analysis and its follow-ups or, when blank cells count
 * as missing, first through a mixed model of every value and then through the same analysis on the
 * subjects without a blank. Both ways fill one shared DesignSummary, which is handed over as
 * pointer to const inside an otherwise nearly empty Summary.
 */
#include "statistics/summary/summary_design.h"

#include "statistics/bayes/bayes_words.h"
#include "statistics/design/design_texts.h"
#include "statistics/values/analysis_unavailable.h"
#include "statistics/values/ci_level.h"
#include "statistics/values/reasons.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace rmanova {
namespace {

using Cause = DesignRefusal::Cause;

// checkDesign's refusal as one of `cause`.
design::CheckedDesign checked(design::Design d, std::int32_t subjects, std::int32_t conditions,
                              Cause cause) {
    try {
        return design::checkDesign(std::move(d), subjects, conditions);
    } catch (const design::DesignError &e) {
        // A DesignError carries only a message; the caller knows which source the factors came
        // from, so the cause is added here.
        throw DesignRefusal(cause, e.message());
    }
}

Message betweenNames(const std::vector<design::BetweenFactor> &between) {
    if (between.empty()) {
        return design::texts::kNoBetweenFactors;
    }
    std::vector<std::string> names;
    for (const design::BetweenFactor &f : between) {
        names.push_back(f.name);
    }
    return joined(names, design::texts::kFactorSeparator);
}

// The one within factor of a file whose design is its group columns alone: its conditions.
design::WithinFactor conditionsFactor(std::int32_t conditions,
                                      const std::vector<std::string> &labels) {
    design::WithinFactor f{design::texts::kConditionsFactor.ja, {}};
    // The clamp keeps a negative count from becoming a huge size in the cast; the loop below then
    // adds no level.
    f.levels.reserve(static_cast<std::size_t>(std::max(conditions, 0)));
    for (std::int32_t j = 1; j <= conditions; ++j) {
        const auto at = static_cast<std::size_t>(j - 1);
        // Labels may be missing altogether, and an empty string makes conditionNameOf fall back on
        // the number: with no labels, 3 conditions give the levels "1", "2" and "3".
        f.levels.push_back(conditionNameOf(at < labels.size() ? labels[at] : std::string(), j));
    }
    return f;
}

bool hasNaN(const long double *row, std::size_t k) {
    return std::any_of(row, row + k, [](long double v) { return std::isnan(v); });
}

// `f` without the subjects `keep` says no to, and without the levels none is left with.
void keepSubjects(design::BetweenFactor &f, const std::vector<bool> &keep) {
    // Compacts in place and keeps the order. kept never passes i, so no entry is overwritten
    // before it has been read. keep must hold an entry for each subject in levelOf.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < f.levelOf.size(); ++i) {
        if (keep[i]) {
            f.levelOf[kept++] = f.levelOf[i];
        }
    }
    f.levelOf.resize(kept);
    // Each slot goes from -1 (unused) to 0 (seen) to its new index. With levels A, B, C and
    // remaining levelOf {2, 0, 2}, the marks are {0, -1, 0}, the new numbers {0, -1, 1}, the
    // levels {A, C} and levelOf {1, 0, 1}.
    std::vector<std::int32_t> renumbered(f.levels.size(), -1);
    for (const std::int32_t level : f.levelOf) {
        // An index outside the levels is skipped here and in the last loop, so it stays as it was
        // and never reaches the vector.
        if (level >= 0 && static_cast<std::size_t>(level) < renumbered.size()) {
            renumbered[static_cast<std::size_t>(level)] = 0;
        }
    }
    std::vector<std::string> levels;
    for (std::size_t l = 0; l < f.levels.size(); ++l) {
        // The test reads only slot l, which has not been renumbered yet, so a new index of 0 given
        // to an earlier level cannot be mistaken for a mark.
        if (renumbered[l] == 0) {
            renumbered[l] = static_cast<std::int32_t>(levels.size());
            levels.push_back(std::move(f.levels[l]));
        }
    }
    f.levels = std::move(levels);
    for (std::int32_t &level : f.levelOf) {
        if (level >= 0 && static_cast<std::size_t>(level) < renumbered.size()) {
            level = renumbered[static_cast<std::size_t>(level)];
        }
    }
}

} // namespace

bool givesDesign(const SummaryOptions &options, const design::Design &fileDesign) {
    // Observed names alone count as a design, so that resolveDesign gets to refuse a name that
    // matches no between factor instead of the option passing unnoticed.
    return !options.within.empty() || !options.observed.empty() || !fileDesign.within.empty() ||
           !fileDesign.between.empty();
}

bool makesConditionsFactor(const SummaryOptions &options, const design::Design &fileDesign) {
    return options.within.empty() && fileDesign.within.empty();
}

void refuseDesignChoicesWithoutDesign(const SummaryOptions &options,
                                      const design::Design &fileDesign) {
    if (givesDesign(options, fileDesign)) {
        return;
    }
    // What counts is that an option was set, not its value: naming a default explicitly is refused
    // too. With several set, the first in this order is reported.
    for (const auto &[chosen, option] :
         {std::pair{options.followUpError.has_value(), "--error"},
          std::pair{options.adjust.has_value(), "--adjust"},
          std::pair{options.correction.has_value(), "--correction"}}) {
        if (chosen) {
            throw DesignRefusal(Cause::Options,
                                fillIn(design::texts::kChoiceWithoutDesign, {option}));
        }
    }
}

design::FollowUpOptions followUpOptionsOf(const SummaryOptions &options) {
    design::FollowUpOptions f;
    f.error = options.followUpError.value_or(design::ErrorTerm::separate);
    f.adjust = options.adjust.value_or(design::Adjustment::holm);
    // Setting holm explicitly therefore differs from leaving adjust unset: both give holm as the
    // adjustment, but only the first extends it to the simple effects.
    f.adjustSimpleEffects = options.adjust.has_value();
    return f;
}

void refuseBayesFactorWithDesign(const SummaryOptions &options, const design::Design &fileDesign) {
    if (options.bayesFactorScale && givesDesign(options, fileDesign)) {
        throw DesignRefusal(Cause::Options, bayes::words::kWithDesign);
    }
}

design::CheckedDesign resolveDesign(const SummaryOptions &options, design::Design fileDesign,
                                    std::int32_t subjects, std::int32_t conditions,
                                    const std::vector<std::string> &labels) {
    refuseBayesFactorWithDesign(options, fileDesign);
    if (!options.within.empty() && fileDesign.within.size() > 1) {
        throw DesignRefusal(Cause::Options, design::texts::kWithinWithConditionColumns);
    }
    for (const std::string &name : options.observed) {
        const auto found = std::find_if(fileDesign.between.begin(), fileDesign.between.end(),
                                        [&name](const auto &f) { return f.name == name; });
        if (found == fileDesign.between.end()) {
            throw DesignRefusal(Cause::Options, fillIn(design::texts::kObservedNotBetween,
                                                       {name, betweenNames(fileDesign.between)}));
        }
        // Marks this function's own copy of the file's design, so it has to happen before the
        // between factors are moved into d below.
        found->observed = true;
    }

    design::Design d;
    d.between = std::move(fileDesign.between);
    // Remembers whose within factors are used, so that the check of them on their own blames the
    // right source.
    Cause withinCause = Cause::File;
    if (!options.within.empty()) {
        d.within = options.within;
        withinCause = Cause::Options;
    } else if (!fileDesign.within.empty()) {
        d.within = std::move(fileDesign.within);
    } else { // as makesConditionsFactor says
        d.within = {conditionsFactor(conditions, labels)};
    }
    // The within factors alone first: a refusal of --within's is the options', whatever the
    // data's subjects and groups.
    checked(design::Design{d.within, {}}, std::max(subjects, 1), conditions, withinCause);
    // Tested here because the final check reports everything as the file's fault, while this clash
    // comes from the name given in the option.
    if (withinCause == Cause::Options) {
        for (const design::WithinFactor &w : d.within) {
            for (const design::BetweenFactor &b : d.between) {
                if (w.name == b.name) {
                    throw DesignRefusal(Cause::Options,
                                        fillIn(design::texts::kRepeatedFactorName, {w.name}));
                }
            }
        }
    }
    const std::size_t factors = d.within.size() + d.between.size();
    if (factors > static_cast<std::size_t>(design::kMaxFactors)) {
        throw DesignRefusal(Cause::Options,
                            fillIn(design::texts::kTooManyFactors,
                                   {std::to_string(factors), std::to_string(design::kMaxFactors)}));
    }
    // Comes after the options' checks, so a faulty option is reported even for data without
    // subjects; that is why the within check above was given at least one subject.
    if (subjects < 1) {
        throw AnalysisUnavailable(failures::kNoSubjects);
    }
    // The options' own faults have been ruled out by now, so what is still refused is put down to
    // the file.
    return checked(std::move(d), subjects, conditions, Cause::File);
}

std::int32_t leaveOutIncompleteSubjects(DataMatrix &x,
                                        std::vector<design::BetweenFactor> &between) {
    // The original count is kept in n because x.n is overwritten before the between factors are
    // cut. For k = 2 and 3 subjects with a NaN in the second, the third row moves from offset 4 to
    // 2, values shrinks to 4 numbers, x.n becomes 2 and 1 is returned.
    const auto k = static_cast<std::size_t>(x.k);
    const auto n = static_cast<std::size_t>(x.n);
    std::vector<bool> keep(n, true);
    std::size_t kept = 0;
    long double *const values = x.values.data();
    for (std::size_t i = 0; i < n; ++i) {
        const long double *row = values + i * k;
        if (hasNaN(row, k)) {
            keep[i] = false;
            continue;
        }
        // Rows before the first gap are already in place. After it, kept is below i, so the target
        // row ends at or before the source row and the copy cannot overlap.
        if (kept != i) {
            std::copy(row, row + k, values + kept * k);
        }
        ++kept;
    }
    x.values.resize(kept * k);
    x.n = static_cast<std::int32_t>(kept);
    for (design::BetweenFactor &f : between) {
        // keep has one entry per original subject, so a factor whose levels do not match that
        // count is left untouched rather than read out of step.
        if (f.levelOf.size() == n) {
            keepSubjects(f, keep);
        }
    }
    return static_cast<std::int32_t>(n - kept);
}

namespace {

// The analysis of `x` (no NaN) under `design` and its follow-ups, into `result`.
void analyse(DesignSummary &result, const DataMatrix &x, design::CheckedDesign design,
             const SummaryOptions &options) {
    result.analysis = design::analyseDesign(x, design, options.ciLevel, options.cancelled);
    // Follow-ups build on the analysis just stored, and both calls read design, so it may be moved
    // into the result only after them.
    result.followUps =
        design::followUps(result.analysis, design, followUpOptionsOf(options), options.cancelled);
    result.design = std::move(design);
}

Summary summaryOf(std::shared_ptr<DesignSummary> result, std::int32_t subjects,
                  std::int32_t conditions, const std::vector<std::string> &labels,
                  long double ciLevel) {
    Summary s;
    s.subjects = subjects;
    s.conditions = conditions;
    s.labels = labels;
    s.ciLevel = ciLevel;
    s.design = std::move(result);
    return s;
}

// The mixed model of every value of `x` under `design`, and the analysis of the subjects
// without a NaN under the design they make.
DesignReading mixedSummary(const DataMatrix &x, design::CheckedDesign design,
                           const std::vector<std::string> &labels, const SummaryOptions &options,
                           bool conditionsFactor) {
    auto result = std::make_shared<DesignSummary>();
    result->correction = options.correction.value_or(ShownCorrection::None);
    result->conditionsFactor = conditionsFactor;
    auto model = std::make_shared<mixed::DesignMixedModel>(
        mixed::fitDesignMixedModel(x, design, options.ciLevel, options.cancelled));
    // Without a single usable value there is nothing to report, not even the model, so this ends
    // the summary instead of leaving a reason in it.
    if (model->subjectsUsed == 0) {
        throw AnalysisUnavailable(failures::kNoValues);
    }
    result->mixedModel = std::move(model);
    throwIfCancelled(options.cancelled);

    DesignReading reading;
    const auto k = static_cast<std::size_t>(x.k);
    bool blank = false;
    // Stops at the first subject with a blank; one is enough to need the subset.
    for (std::size_t i = 0; i < static_cast<std::size_t>(x.n) && !blank; ++i) {
        blank = hasNaN(x.values.data() + i * k, k);
    }
    std::int32_t complete = x.n;
    if (!blank) {
        analyse(*result, x, std::move(design), options);
    } else {
        // Works on copies: x belongs to the caller, and the full design is still needed if the
        // subset turns out not to make one.
        DataMatrix subset = x;
        design::Design d = design.design;
        leaveOutIncompleteSubjects(subset, d.between);
        complete = subset.n;
        std::optional<design::CheckedDesign> checked;
        if (subset.n == 0) {
            result->completeSubjectsReason = reasons::kNoCompleteSubject;
        } else {
            // A failure here becomes a reason and not a refusal, because the mixed model already
            // fitted still stands. If the only subject of one of two groups has a blank, that
            // group's level goes and the column is left with a single group.
            try {
                checked = design::checkDesign(std::move(d), subset.n, subset.k);
            } catch (const design::DesignError &e) {
                result->completeSubjectsReason =
                    fillIn(design::texts::kNoDesignOfCompleteSubjects, {e.message()});
            }
        }
        if (checked) {
            analyse(*result, subset, std::move(*checked), options);
        } else {
            // With no analysis to describe, the result keeps the design of all subjects, the one
            // the mixed model was fitted under.
            result->design = std::move(design);
        }
        // Handed over even when it holds no subject, which tells the caller that blanks were
        // found; unset means x itself was complete.
        reading.withoutBlanks = std::move(subset);
    }
    reading.summary = summaryOf(std::move(result), complete, x.k, labels, options.ciLevel);
    // With 10 subjects of whom 3 have a blank, subjects is 7 and this is 3. The count holds as
    // well when those 7 do not make the design.
    reading.summary.excludedSubjects = x.n - complete;
    return reading;
}

} // namespace

Summary summariseDesign(const DataMatrix &x, design::CheckedDesign design,
                        const std::vector<std::string> &labels, const CancelCheck &cancelled,
                        long double ciLevel, bool conditionsFactor) {
    // Only the level and the cancel check are passed on; every other choice keeps its
    // SummaryOptions default.
    SummaryOptions options;
    options.ciLevel = ciLevel;
    options.cancelled = cancelled;
    return summariseDesign(x, std::move(design), labels, options, conditionsFactor).summary;
}

DesignReading summariseDesign(const DataMatrix &x, design::CheckedDesign design,
                              const std::vector<std::string> &labels, const SummaryOptions &options,
                              bool conditionsFactor) {
    // Checked before any fitting, so a bad level fails at once on both paths.
    requireCiLevel(options.ciLevel);
    if (options.blanks == BlankCells::Missing) {
        return mixedSummary(x, std::move(design), labels, options, conditionsFactor);
    }
    auto result = std::make_shared<DesignSummary>();
    result->correction = options.correction.value_or(ShownCorrection::None);
    result->conditionsFactor = conditionsFactor;
    // On this path x must already be free of NaN. withoutBlanks stays unset and excludedSubjects
    // stays 0, since no subject is left out here.
    analyse(*result, x, std::move(design), options);
    DesignReading reading;
    reading.summary = summaryOf(std::move(result), x.n, x.k, labels, options.ciLevel);
    return reading;
}

} // namespace rmanova
