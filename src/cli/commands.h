// The two commands of the command line, after the arguments are parsed.
#pragma once

#include "statistics/summary_render.h"

#include <stdexcept>
#include <string>

namespace rmanova {

/// A command that could not be completed: the exit code and the one-line message (UTF-8).
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(int exitCode, const std::string &message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

/// Writes the results report of the worksheet file `worksheetPath` to `reportPath`, exactly as
/// the calculate command does (on an arithmetic failure, the same partial report).
/// Throws CommandFailure.
void runReport(const std::string &worksheetPath, const std::string &reportPath,
               char decimalSeparator);

struct SummaryRequest {
    std::string worksheetPath;
    char decimalSeparator = '.';
    OutputFormat format = OutputFormat::Text;
    bool excludeIncomplete = false;
};

/// Prints the complete analysis of the worksheet file to standard output in `format`, in one
/// write once it is complete. Throws CommandFailure.
void runSummary(const SummaryRequest &request);

/// Writes `bytes` to standard output and flushes; throws CommandFailure (kExitOutputFailed)
/// when they do not all get there.
void writeStandardOutput(const std::string &bytes);

} // namespace rmanova
