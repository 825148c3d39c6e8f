// The command line's options of `rmanova summary`: the analysis's options, each parsed here
// once with its message into the SummaryOptions the analysis window's controls fill too
// (statistics/summary/summary_options.h), and the output's format.
//
//   --missing mixed|listwise    SummaryOptions::blanks: Missing | LeaveOutSubject (default Fail)
//   --exclude-incomplete        the same as --missing listwise
//   --ci-level L                SummaryOptions::ciLevel, 0 < L < 1 written as a number ("0.9")
//   --within FACTORS            SummaryOptions::within (statistics/design/within_option.h)
//   --observed FACTOR           SummaryOptions::observed, repeatable
//   --error separate|pooled     SummaryOptions::followUpError (a design's post hoc tests)
//   --adjust holm|bonferroni|tukey|none   SummaryOptions::adjust (and the simple effects')
//   --correction none|gg|hf     SummaryOptions::correction (a design's ANOVA table)
//   --bayes-factor [--r-scale R]  SummaryOptions::bayesFactorScale: R, 0.5 unless given
//   --language ja|en            SummaryOptions::language (default ja); every command takes it,
//                               for its messages
//   --format FORMAT             text|json|html|markdown|latex|csv (summary_render.h)
//   --json                      the same as --format json
//
// A new option of the analysis is added in summary_options.cpp alone: its name in kOptions,
// its lines in kSummaryOptionsHelp and its value in summaryOptionsFor, with its message; the
// other commands then refuse it by its name (givenSummaryOption).
#pragma once

#include "statistics/render/summary_render.h"
#include "statistics/summary/summary_options.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class QCommandLineParser;

namespace rmanova {

/// Adds the options above to `parser`.
void addSummaryOptions(QCommandLineParser &parser);

/// The first of the options above that is given ("--ci-level") but those `allowed`
/// ("--within"), for refusing it to a command other than summary; nullopt when none is.
std::optional<std::string> givenSummaryOption(const QCommandLineParser &parser,
                                              std::initializer_list<std::string_view> allowed = {});

/// The language --language names (Japanese when it is not given), which every command's
/// messages and --help follow. Throws UsageError for another value.
Language languageFor(const QCommandLineParser &parser);

/// The analysis's options as the parsed arguments give them, with the data's decimal symbol
/// `decimalSeparator`. Throws UsageError (cli/usage_error.h) for a wrong value.
SummaryOptions summaryOptionsFor(const QCommandLineParser &parser, char decimalSeparator);

/// The format --format or --json asks for (text when neither). Throws UsageError.
OutputFormat summaryFormatFor(const QCommandLineParser &parser);

/// The lines of --help for the options above.
extern const Word kSummaryOptionsHelp;

} // namespace rmanova
