// The command line of the rmanova executable: the same analyses as the window, without a
// display.
//
//   rmanova report WORKSHEET REPORT        the results report, the bytes 計算 writes
//   rmanova summary WORKSHEET [OPTIONS]  the complete analysis; OPTIONS: summary_options.h
//   rmanova convert FILE WORKSHEET         a data file to a worksheet file
//   rmanova power [OPTIONS]                power and sample size; OPTIONS: power_options.h
//   rmanova --help | --version
//   --decimal-separator C                  for every command; default: the locale's
//   the input options of input_options.h   WORKSHEET may be a CSV, TSV, .xlsx or .ods file
//
// Exit codes: ExitCode below. Every message goes to standard error as one UTF-8 line.
#pragma once

namespace rmanova {

enum ExitCode : int {
    kExitDone = 0,
    kExitUsage = 1,             ///< the arguments are wrong
    kExitWorksheetUnloaded = 2, ///< the worksheet file cannot be loaded
    kExitNotANumber = 3,        ///< a data cell is not a number
    kExitNoAnalysis = 4,        ///< the analysis cannot be completed
    kExitOutputFailed = 5,      ///< the output file or standard output cannot be written
};

/// Whether the arguments ask for the command line rather than the window: argv[1] is
/// "report", "summary", "convert", "power", starts with '-' (--help, -h, --version, -v and the
/// rest), or names nothing on the file system (a mistyped command, which the command line refuses
/// with the command that was likely meant, rather than a window saying that no such file exists).
bool isCommandLine(int argc, char **argv);

/// Runs the command the arguments name and returns its ExitCode. Creates no QApplication
/// and needs no display.
int runCommandLine(int argc, char **argv);

} // namespace rmanova
