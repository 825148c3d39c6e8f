// The options of the analysis: one value, filled by the command line's parser
// (cli/summary_options.h) or the analysis window's controls (ui/analysis_window.h) and carried
// unchanged to the code that reads each option. An option is a member here in the type of its
// meaning (an enum for a choice, never booleans that could contradict each other), parsed in
// one place on the command line, set by one control in the window, and read where it is used.
#pragma once

#include "analysis/cancellation.h"
#include "analysis/data_matrix.h"
#include "statistics/values/ci_level.h"

namespace rmanova {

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
