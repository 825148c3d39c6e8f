// The calculate command: reads the worksheet's data, runs the repeated-measures analysis of
// variance and writes the results report to a file the user names. The window binds it to
// the 計算 button and supplies the two services below.
#pragma once

#include "analysis/data_matrix.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rmanova {

class Worksheet;

struct CalculateServices {
    /// Asks the user for the report file, with `title` (UTF-8) as the dialog's caption and no
    /// proposed name. Returns the chosen path, or nullopt when the user cancelled.
    std::function<std::optional<std::string>(std::string_view title)> askOutputFile;
    /// Moves the keyboard focus to the exit button.
    std::function<void()> focusExitButton;
    /// Told how far the command has got, in two steps each from 0 to 1: reading the data (before
    /// the file is asked for), then writing the report. A false answer stops the command: before
    /// the file is asked for nothing happens; while the report is written, the file is closed
    /// and removed. Empty: never asked.
    Progress progress;
};

struct CalculateOutcome {
    enum class Status {
        Written,    ///< the report was written and the focus moved to the exit button
        NotANumber, ///< a data cell is not a number; nothing was asked or written
        Cancelled,  ///< the user dismissed the file dialog; nothing was written
        Stopped,    ///< the progress answered false; a report begun was removed
    };
    Status status = Status::Written;
    /// With NotANumber, the first data cell that is not a number; conversionMessage
    /// (analysis/data_matrix.h) words it as the window shows it.
    std::optional<ConversionFailure> failure;
    /// With Stopped, the report file that was begun and then removed; empty when the command
    /// stopped before the file was asked for.
    std::string removedFile;
};

/// Runs the calculate command on `sheet`, reading numbers with `decimalSeparator`.
/// Throws ArithmeticError (analysis/anova.h) when the analysis divides by zero, meets 0/0 or
/// overflows, and FileError (text/text_file.h) when the report cannot be written; in both
/// cases the report file holds what was written before the failure and is closed. A report
/// stopped through services.progress is removed instead (it is Stopped, not a failure); when it
/// cannot be removed, that is a FileError naming the file.
CalculateOutcome calculate(const Worksheet &sheet, char decimalSeparator,
                           const CalculateServices &services);

} // namespace rmanova
