// Parsing the arguments with QCommandLineParser (QtCore only; no application object is
// needed for parse()) and running the command they name.
#include "cli/command_line.h"

#include "analysis/decimal_separator.h"
#include "cli/commands.h"
#include "cli/input_options.h"
#include "cli/nearest_command.h"
#include "cli/shown_text.h"
#include "cli/summary_options.h"
#include "cli/usage_error.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#ifndef RMANOVA_VERSION
#error "RMANOVA_VERSION must be defined by the build"
#endif

namespace rmanova {
namespace {

// These words are compared in two places: isCommandLine tests the raw argv[1], and run tests the
// first positional argument after parsing. A new command needs its word in both, and in the list
// unknownCommandMessage gives to nearestCommand, or a mistyped form of it is never suggested.
constexpr std::string_view kProgram = "rmanova";
constexpr std::string_view kReport = "report";
constexpr std::string_view kSummary = "summary";
constexpr std::string_view kConvert = "convert";
constexpr std::string_view kPower = "power";

// The first of the five texts that --help joins. A command or an option added to run has to be
// entered here by hand, once in each language.
constexpr Word kHelp{
    "使い方:\n"
    "  rmanova                                 ウィンドウを開く\n"
    "  rmanova report WORKSHEET REPORT         計算結果のファイルを書く (計算ボタンと同じ内容)\n"
    "  rmanova summary WORKSHEET [--format FORMAT] [--missing mixed|listwise] [--ci-level L]\n"
    "                                          p 値、球面性、補正、効果量、記述統計、多重比較、\n"
    "                                          順位検定、多変量検定、多項式対比\n"
    "  rmanova summary WORKSHEET [--within FACTORS] [--observed FACTOR] [--design FILE]\n"
    "                  [--error TERM] [--adjust METHOD] [--correction CORRECTION]\n"
    "                                          要因計画の分析: 効果ごとの分散分析表、球面性、\n"
    "                                          補正、効果量、セルの記述統計、推定周辺平均、\n"
    "                                          多重比較、単純効果、多変量検定 (計画ファイルが\n"
    "                                          あればその計画)\n"
    "  rmanova convert FILE WORKSHEET [--within FACTORS] [--observed FACTOR]\n"
    "                                          CSV などのファイルをワークシートのファイルにし、\n"
    "                                          計画があれば計画ファイルをその横に書く\n"
    "  rmanova power --conditions M --eta2 E --rho R --power P | --n N [--convention C]\n"
    "                                          検定力分析: 必要な被験者数、検定力、検出できる\n"
    "                                          最小の効果量\n"
    "  rmanova --help | --version\n"
    "\n"
    "オプション:\n"
    "  --decimal-separator C   データの小数点の文字 (既定: ロケールの小数点)\n"
    "  -h, --help              この説明を表示する\n"
    "  -v, --version           バージョンを表示する\n",
    "Usage:\n"
    "  rmanova                                 open the window\n"
    "  rmanova report WORKSHEET REPORT         write the results report (as the window's button)\n"
    "  rmanova summary WORKSHEET [--format FORMAT] [--missing mixed|listwise] [--ci-level L]\n"
    "                                          p values, sphericity, corrections, effect sizes,\n"
    "                                          descriptives, pairwise comparisons, rank tests,\n"
    "                                          the multivariate test, polynomial contrasts\n"
    "  rmanova summary WORKSHEET [--within FACTORS] [--observed FACTOR] [--design FILE]\n"
    "                  [--error TERM] [--adjust METHOD] [--correction CORRECTION]\n"
    "                                          the analysis of a factorial design: the ANOVA\n"
    "                                          table of its effects, sphericity, corrections,\n"
    "                                          effect sizes, the cells' descriptives, estimated\n"
    "                                          marginal means, post hoc comparisons, simple\n"
    "                                          effects, multivariate tests (the design file's\n"
    "                                          design, if there is one)\n"
    "  rmanova convert FILE WORKSHEET [--within FACTORS] [--observed FACTOR]\n"
    "                                          write a CSV or other data file as a worksheet "
    "file,\n"
    "                                          and its design, if any, in a design file beside it\n"
    "  rmanova power --conditions M --eta2 E --rho R --power P | --n N [--convention C]\n"
    "                                          power analysis: the subjects needed, the power,\n"
    "                                          the smallest detectable effect\n"
    "  rmanova --help | --version\n"
    "\n"
    "Options:\n"
    "  --decimal-separator C   the data's decimal point (default: the locale's)\n"
    "  -h, --help              show this help\n"
    "  -v, --version           show the version\n"};

// The numbers repeat the values of ExitCode, so a change there must be made here too, in both
// languages. The text opens with a line break because run appends it straight to the power
// options' text.
constexpr Word kExitCodesHelp{
    "\n"
    "終了コード:\n"
    "  0  完了\n"
    "  1  引数の誤り\n"
    "  2  ワークシートまたはデータのファイルを読み込めない\n"
    "  3  データのセルが数値でない\n"
    "  4  分析を完了できない\n"
    "  5  計算結果やワークシートのファイル、または標準出力に書き込めない\n",
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  wrong arguments\n"
    "  2  the worksheet file or data file cannot be read\n"
    "  3  a data cell is not a number\n"
    "  4  the analysis cannot be completed\n"
    "  5  the report, the worksheet file or standard output cannot be written\n"};

// The messages of wrong arguments. %1 the option; the word as given.
constexpr Word kSummaryOnly{"%1 は summary だけのオプションです",
                            "%1 is an option of summary only"};
constexpr Word kPowerOnly{"%1 は power だけのオプションです", "%1 is an option of power only"};
/// %1 the option.
constexpr Word kNotForPower{"%1 は power のオプションではありません",
                            "%1 is not an option of power"};
constexpr Word kPowerArguments{"power はファイルを取りません (オプションだけ)",
                               "power takes no file, only options"};
/// %1 the word, %2 the command meant.
constexpr Word kUnknownCommandMeant{"不明なコマンド %1 (\"%2\" のことですか?)",
                                    "unknown command %1 (did you mean \"%2\"?)"};
constexpr Word kUnknownCommandNoFile{"不明なコマンドで、その名前のファイルもありません: %1",
                                     "unknown command, and no file of that name: %1"};
constexpr Word kUnknownCommand{"不明なコマンド %1", "unknown command %1"};
constexpr Word kBadDecimalSeparator{
    "--decimal-separator には空白以外の ASCII 文字を 1 つ指定してください: \"%1\"",
    "--decimal-separator takes one ASCII character other than a space: \"%1\""};
constexpr Word kReportArguments{
    "report にはワークシートと計算結果のファイルを 1 つずつ指定してください",
    "report takes one worksheet file and one report file"};
constexpr Word kSummaryArguments{"summary にはワークシートのファイルを 1 つ指定してください",
                                 "summary takes one worksheet file"};
constexpr Word kConvertArguments{
    "convert には読むファイルと書くワークシートのファイルを 1 つずつ指定してください",
    "convert takes one file to read and one worksheet file to write"};
constexpr Word kNoCommand{"コマンドがありません", "no command"};
/// After the message of a usage error.
constexpr Word kHelpHint{" (rmanova --help で使い方を表示)", " (rmanova --help shows the usage)"};

// True for whatever stat can reach, a directory as well as a regular file. A dangling symbolic
// link, or a path in a directory that may not be searched, counts as no file. The argument is the
// raw bytes of a path, so a QString has to go through pathOf first.
bool namesAFile(const char *argument) {
    struct stat info {};
    return ::stat(argument, &info) == 0;
}

// A summary option given to another command, but those in `allowed`.
void refuseSummaryOptions(const QCommandLineParser &parser,
                          std::initializer_list<std::string_view> allowed = {}) {
    // An empty result lets the command go on. Otherwise the throw comes before the command's own
    // work has begun, so an option in the wrong place ends with kExitUsage and no output file is
    // touched.
    if (const std::optional<std::string> given = givenSummaryOption(parser, allowed)) {
        throw UsageError(fillIn(kSummaryOnly, {*given}));
    }
}

// A power option given to another command.
void refusePowerOptions(const QCommandLineParser &parser) {
    if (const std::optional<std::string> given = givenPowerOption(parser)) {
        throw UsageError(fillIn(kPowerOnly, {*given}));
    }
}

// Back to the bytes that file system calls take, the counterpart of fromLocal8Bit in run.
// toStdString on the QString itself would give UTF-8, which need not be the encoding of file names
// under the current locale.
std::string pathOf(const QString &argument) { return QFile::encodeName(argument).toStdString(); }

// A word in the command's place that is no command: the command it was likely meant to be, or
// that it names no file either (the window would have opened an existing one).
Message unknownCommandMessage(const QString &word) {
    // The word is matched as it was given; the form from shownText goes only into the message.
    const std::string utf8 = word.toStdString();
    const std::string shown = "\"" + shownText(utf8) + "\"";
    // A near miss is answered first, whether or not a file has that name.
    if (const auto meant = nearestCommand(utf8, {kReport, kSummary, kConvert, kPower})) {
        return fillIn(kUnknownCommandMeant, {shown, *meant});
    }
    if (!namesAFile(pathOf(word).c_str())) {
        return fillIn(kUnknownCommandNoFile, {shown});
    }
    // An existing file gets here when an option comes before it: in "rmanova --decimal-separator ,
    // data.csv" the leading '-' makes isCommandLine choose the command line, and data.csv then
    // stands in the command's place.
    return fillIn(kUnknownCommand, {shown});
}

// Runs the command; `language` is set to --language's as soon as the arguments are parsed, so
// that a failure after it, a usage error of the parser's included, is told in it.
int run(int argc, char **argv, Language &language) {
    // argv[0] is kept in the list, because parse() takes the first entry as the program's name and
    // skips it.
    QStringList arguments;
    for (int a = 0; a < argc; ++a) {
        arguments << QString::fromLocal8Bit(argv[a]);
    }

    QCommandLineParser parser;
    // With this mode -help is read as --help. Qt's default would take it as the short options -h,
    // -e, -l and -p put together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are ordinary options here: parse() only records them, and the code below
    // writes their text and returns the exit code.
    const QCommandLineOption help({"h", "help"}, "help");
    const QCommandLineOption version({"v", "version"}, "version");
    const QCommandLineOption separator("decimal-separator", "separator", "C");
    parser.addOptions({help, version, separator});
    // The options of every command are registered before parsing, since the command is known only
    // afterwards and an unregistered option is a parse error. This is why each command below has
    // to refuse the options that are not its own.
    addSummaryOptions(parser);
    addPowerOptions(parser);
    addInputOptions(parser);
    // What was read of the arguments gives the language even when they do not all parse; the
    // parser's own error comes first (a --language without its value is one).
    if (!parser.parse(arguments)) {
        // If languageFor throws, `language` keeps the value the caller gave it, and the parser's
        // error below is still the one that is reported.
        try {
            language = languageFor(parser);
        } catch (const UsageError &) {
        }
        const std::string error = parser.errorText().toStdString(); // Qt's words: one language
        throw UsageError(Message(error, error));
    }
    // This comes before the help so that the help is in the language asked for. A UsageError is
    // let through here, so a --language that is refused ends the run even beside --help.
    language = languageFor(parser);
    // Help and version are answered before the positional arguments are counted, so "rmanova
    // report --help" shows the help instead of asking for the two files. With both options given,
    // help is the one shown.
    if (parser.isSet(help)) {
        writeStandardOutput(std::string(kHelp.in(language)) + kSummaryOptionsHelp.in(language) +
                            kPowerOptionsHelp.in(language) + kExitCodesHelp.in(language) +
                            kInputOptionsHelp.in(language));
        return kExitDone;
    }
    if (parser.isSet(version)) {
        writeStandardOutput(std::string(kProgram) + " " + RMANOVA_VERSION + "\n");
        return kExitDone;
    }

    // As the window reads numbers, unless the data were written with another separator.
    char decimalSeparator =
        localeDecimalSeparator(QLocale::system().decimalPoint().toStdU16String());
    if (parser.isSet(separator)) {
        const QString value = parser.value(separator);
        const std::optional<char> given = decimalSeparatorFrom(value.toStdU16String());
        // A value that cannot be used ends the run; going on with the locale's separator would
        // read the data in a way the user did not ask for.
        if (!given) {
            throw UsageError(fillIn(kBadDecimalSeparator, {shownText(value.toStdString())}));
        }
        decimalSeparator = *given;
    }

    // The command word is itself one of the positional arguments, so the counts below are one more
    // than the number of files: 3 for report and convert, 2 for summary, 1 for power.
    const QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string when there is no positional argument, where operator[] would
    // be out of range. The empty word matches no command and falls through to kNoCommand.
    const QString command = positional.value(0);
    const std::string commandName = command.toStdString();
    if (commandName == kReport) {
        if (positional.size() != 3) {
            throw UsageError(kReportArguments);
        }
        refuseSummaryOptions(parser);
        refusePowerOptions(parser);
        refuseDesignFileOptions(parser);
        // The input options are worked out while the arguments of this call are evaluated, so an
        // error in them is thrown before runReport starts and the report file is left alone.
        runReport(pathOf(positional[1]), pathOf(positional[2]), decimalSeparator,
                  inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator), language);
        return kExitDone;
    }
    if (commandName == kSummary) {
        if (positional.size() != 2) {
            throw UsageError(kSummaryArguments);
        }
        // Only the power options are refused: the summary options and the design file options
        // belong to this command.
        refusePowerOptions(parser);
        SummaryRequest request;
        request.worksheetPath = pathOf(positional[1]);
        request.options = summaryOptionsFor(parser, decimalSeparator);
        request.format = summaryFormatFor(parser);
        request.input = inputOptionsFor(parser, request.worksheetPath, decimalSeparator);
        // The request is complete before the analysis begins, so a wrong option is reported before
        // runSummary has printed anything.
        runSummary(request);
        return kExitDone;
    }
    if (commandName == kConvert) {
        if (positional.size() != 3) {
            throw UsageError(kConvertArguments);
        }
        // the options that make a design, which convert keeps beside the worksheet file
        refuseSummaryOptions(parser, {"--within", "--observed"});
        refusePowerOptions(parser);
        // summaryOptionsFor is called here for the within and observed factors, the two options
        // let through above; runConvert uses nothing else of its result.
        runConvert(pathOf(positional[1]), pathOf(positional[2]),
                   inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator),
                   summaryOptionsFor(parser, decimalSeparator), language);
        return kExitDone;
    }
    if (commandName == kPower) {
        if (positional.size() != 1) {
            throw UsageError(kPowerArguments);
        }
        // The options named here pass this check but still have to pass optionNotForPower, whose
        // refusal says that the option is not one of power instead of calling it one of summary.
        refuseSummaryOptions(parser, {"--format", "--json", "--within"});
        if (const std::optional<std::string> other = optionNotForPower(parser)) {
            throw UsageError(fillIn(kNotForPower, {*other}));
        }
        // Inputs out of range are found by runPower itself, as a UsageError, so they too end with
        // kExitUsage and the help hint.
        runPower(powerRequestFor(parser, language));
        return kExitDone;
    }
    // Options without a command get here, as in "rmanova --decimal-separator ,", and so does an
    // empty first word. Without this test the empty word would be reported as an unknown command.
    if (command.isEmpty()) {
        throw UsageError(kNoCommand);
    }
    throw UsageError(unknownCommandMessage(command));
}

void printError(const std::string &message) {
    // One line, whatever a file name or a cell holds.
    std::string line = withControlPictures(std::string(kProgram) + ": " + message);
    // Added after withControlPictures, so that the line's own end is not among the characters it
    // replaces.
    line += '\n';
    // The length is passed, so the whole line is written whatever bytes it holds. The result is
    // not looked at, since the exit code tells of the failure in any case.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

// Only argv[1] decides: "rmanova data.csv --help" opens the window if data.csv exists. A command
// word wins over a file of the same name, so a file called report in the current directory has to
// be given as ./report to be opened, and likewise one whose name starts with '-'.
bool isCommandLine(int argc, char **argv) {
    // No argument means the window. The null test has to come before the string_view is made,
    // since making one from a null pointer is undefined.
    if (argc < 2 || argv[1] == nullptr) {
        return false;
    }
    const std::string_view first = argv[1];
    return first == kReport || first == kSummary || first == kConvert || first == kPower ||
           first.starts_with('-') || !namesAFile(argv[1]);
}

int runCommandLine(int argc, char **argv) {
    // A reader of standard output that goes away is a write error, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    Language language = Language::Japanese; // until --language is read
    // The handler for std::exception stands last because the first one that matches is taken.
    // Ahead of the others it would also take the errors derived from it, and their own exit codes
    // would be lost.
    try {
        return run(argc, argv, language);
    } catch (const UsageError &e) {
        printError(e.message().in(language) + kHelpHint.in(language));
        return kExitUsage;
    } catch (const InputOptionError &e) {
        printError(e.message().in(language) + kHelpHint.in(language));
        return kExitUsage;
    } catch (const CommandFailure &e) {
        // The help hint is left out here, even when the exit code is kExitUsage, as for a design
        // that convert refuses because of its options.
        printError(e.message().in(language));
        return e.exitCode();
    } catch (const std::exception &e) {
        // Whatever no command has turned into one of the errors above ends here, std::bad_alloc
        // for example, and counts as an analysis that could not be completed.
        printError(messageIn(e, language));
        return kExitNoAnalysis;
    }
}

} // namespace rmanova
