// The options of the analysis: one value, filled by the command line's parser
// (cli/summary_options.h) or the analysis window's controls (ui/analysis_window.h) and carried
// unchanged to the code that reads each option. An option is a member here in the type of its
// meaning (an enum for a choice, never booleans that could contradict each other), parsed in
// one place on the command line, set by one control in the window, and read where it is used.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "language/bilingual.h"
#include "statistics/design/design.h"
#include "statistics/design/follow_up_options.h"
#include "statistics/values/ci_level.h"

#include <optional>
#include <string>
#include <vector>

namespace rmanova {

/// Which df and p a design's ANOVA table shows for the effects whose within part has 2 df or
/// more (--correction; the sphericity and both corrections have their own tables whatever it is).
enum class ShownCorrection {
    None,              ///< the uncorrected df and p, the Greenhouse-Geisser ones beside them
    GreenhouseGeisser, ///< the Greenhouse-Geisser df and p in their place
    HuynhFeldt,        ///< the Huynh-Feldt df and p in their place
};

struct SummaryOptions {
    /// The data's decimal symbol (--decimal-separator; the window: the user's locale's).
    char decimalSeparator = '.';
    /// What a blank data cell (empty, or nothing but ASCII spaces) means (--missing; the window:
    /// 空欄): a failure, as the calculate command has it (Fail); its subject left out (listwise,
    /// LeaveOutSubject); or a missing value (Missing), for which the linear mixed model is fitted
    /// to every value there is (Summary::mixedModel) and the rest of the analysis is that of the
    /// subjects without a blank cell. Any other text that is not a number is always a failure.
    BlankCells blanks = BlankCells::Fail;
    /// The level of every interval (--ci-level; the window: 信頼水準); 0 < ciLevel < 1, else
    /// std::invalid_argument (requireCiLevel).
    long double ciLevel = kDefaultCiLevel;
    /// The language of the tables' words, notes and reasons (--language; the window: its own
    /// language). Not read by summarise: the tables are made in it (summaryModel), so the same
    /// summary may be shown in either.
    Language language = Language::Japanese;
    /// The within-subject factors over the conditions (--within "角度=0,4,8;騒音=なし,あり"),
    /// the last varying fastest; empty when none is given. A design (these, or a data file's
    /// condition and group columns: SummaryInput::fileDesign) makes the summary the design's
    /// analysis instead of the one-way analysis (summary_design.h).
    std::vector<design::WithinFactor> within = {};
    /// The between-subject factors that were measured rather than manipulated (--observed), by
    /// name; each must name one of the design's between factors.
    std::vector<std::string> observed = {};
    /// The choices of a design's follow-up tests and of its ANOVA table, each unset until it is
    /// chosen; a choice without a design is refused (DesignRefusal), as it would change nothing.
    /// The error term of the post hoc comparisons (--error): unset, the separate one.
    std::optional<design::ErrorTerm> followUpError = {};
    /// The adjustment of the post hoc comparisons' p in each family (--adjust): unset, Holm's.
    /// Once chosen it also adjusts the simple effects' p across the levels they are taken at,
    /// which are otherwise not adjusted.
    std::optional<design::Adjustment> adjust = {};
    /// The correction of the design's ANOVA table (--correction): unset, ShownCorrection::None.
    std::optional<ShownCorrection> correction = {};
    /// The Bayes factor of the condition effect (--bayes-factor, with --r-scale for the prior
    /// scale r of the effect; the window: ベイズ因子): nullopt when it is not asked for, else r
    /// (0.5, BayesFactor's "medium", unless given; positive and finite). For the one-way
    /// analysis only: with a design it is refused (DesignRefusal, the options' fault).
    std::optional<long double> bayesFactorScale = std::nullopt;
    /// Asked between the steps and every so many subjects, from two threads at once; true
    /// abandons the summary with Cancelled (analysis/cancellation.h). Not an option of the
    /// user's: the window's worker sets it.
    CancelCheck cancelled = {};
    /// Told the share of the analysis done: at the end of the worksheet's reading, from inside
    /// the mixed model's fit, and at the end. Not an option of the user's: the window's worker
    /// sets it to show how far the analysis has got.
    Progress progress = {};
};

} // namespace rmanova
