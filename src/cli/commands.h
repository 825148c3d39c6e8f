// The commands of the command line (report, summary, convert, power), after the arguments are
// parsed.
#pragma once

#include "cli/input_options.h"
#include "cli/power_options.h"
#include "statistics/render/summary_render.h"
#include "statistics/summary/summary_options.h"

#include <stdexcept>
#include <string>

namespace rmanova {

/// A command that could not be completed: the exit code and the one-line message (UTF-8), in
/// both languages.
class CommandFailure : public TranslatedError<std::runtime_error> {
public:
    CommandFailure(int exitCode, Message message)
        : TranslatedError(std::move(message)), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

/// Writes the results report of the worksheet file `worksheetPath` (or data file, read as
/// `input` says) to `reportPath`, exactly as the calculate command does (on an arithmetic
/// failure, the same partial report), in every language. Throws CommandFailure.
void runReport(const std::string &worksheetPath, const std::string &reportPath,
               char decimalSeparator, const InputOptions &input = {},
               Language language = Language::Japanese);

struct SummaryRequest {
    std::string worksheetPath;
    InputOptions input; ///< how worksheetPath is read
    OutputFormat format = OutputFormat::Text;
    SummaryOptions options; ///< the analysis's, as parsed (cli/summary_options.h)
};

/// Prints the complete analysis of the worksheet file to standard output in `format`, in one
/// write once it is complete. Throws CommandFailure.
void runSummary(const SummaryRequest &request);

/// Writes the worksheet the file `inputPath` holds (read as `input` says) to the worksheet file
/// `worksheetPath`, as 保存 writes it, and beside it the design that the file's columns, its
/// design file and the options' within factors and observed factors (`designOptions`; the
/// rest of it unused) give, as the summary would analyse it (cli/design_file_use.h); without
/// one, it removes that worksheet file's design file left from before
/// (worksheet_file/design_beside.h). Throws CommandFailure: kExitWorksheetUnloaded for the
/// input and its design file, kExitUsage or kExitWorksheetUnloaded for a design that does not
/// fit (as summary), kExitOutputFailed when the worksheet file or its design file cannot be
/// written (what was there stays as it was; a design that cannot be written is found before the
/// worksheet file is written). The reading's warnings are in `language`, as every message.
void runConvert(const std::string &inputPath, const std::string &worksheetPath,
                const InputOptions &input, const SummaryOptions &designOptions = {},
                Language language = Language::Japanese);

/// Prints the answer of the power analysis `request` asks for to standard output. Throws
/// UsageError for inputs out of range (the analysis's own messages), CommandFailure when
/// standard output cannot be written.
void runPower(const PowerRequest &request);

/// Writes `bytes` to standard output and flushes; throws CommandFailure (kExitOutputFailed)
/// when they do not all get there.
void writeStandardOutput(const std::string &bytes);

} // namespace rmanova
