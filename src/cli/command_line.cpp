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
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#ifndef RMANOVA_VERSION
#error "RMANOVA_VERSION must be defined by the build"
#endif

namespace rmanova {
namespace {

constexpr std::string_view kProgram = "rmanova";
constexpr std::string_view kReport = "report";
constexpr std::string_view kSummary = "summary";
constexpr std::string_view kConvert = "convert";

constexpr const char *kHelp =
    "使い方:\n"
    "  rmanova                                 ウィンドウを開く\n"
    "  rmanova report WORKSHEET REPORT         計算結果のファイルを書く (計算ボタンと同じ内容)\n"
    "  rmanova summary WORKSHEET [--format FORMAT] [--missing mixed|listwise] [--ci-level L]\n"
    "                                          p 値、球面性、補正、効果量、記述統計、多重比較、\n"
    "                                          順位検定、多変量検定、多項式対比\n"
    "  rmanova summary WORKSHEET --within FACTORS [--observed FACTOR] [--error TERM]\n"
    "                  [--adjust METHOD] [--correction CORRECTION]\n"
    "                                          要因計画の分析: 効果ごとの分散分析表、球面性、\n"
    "                                          補正、効果量、セルの記述統計、推定周辺平均、\n"
    "                                          多重比較、単純効果、多変量検定\n"
    "  rmanova convert FILE WORKSHEET          CSV などのファイルをワークシートのファイルにする\n"
    "  rmanova --help | --version\n"
    "\n"
    "オプション:\n"
    "  --decimal-separator C   データの小数点の文字 (既定: ロケールの小数点)\n"
    "  -h, --help              この説明を表示する\n"
    "  -v, --version           バージョンを表示する\n";

constexpr const char *kExitCodesHelp =
    "\n"
    "終了コード:\n"
    "  0  完了\n"
    "  1  引数の誤り\n"
    "  2  ワークシートまたはデータのファイルを読み込めない\n"
    "  3  データのセルが数値でない\n"
    "  4  分析を完了できない\n"
    "  5  計算結果やワークシートのファイル、または標準出力に書き込めない\n";

bool namesAFile(const char *argument) {
    struct stat info {};
    return ::stat(argument, &info) == 0;
}

// A summary option given to another command.
void refuseSummaryOptions(const QCommandLineParser &parser) {
    if (const std::optional<std::string> given = givenSummaryOption(parser)) {
        throw UsageError(*given + " は summary だけのオプションです");
    }
}

std::string pathOf(const QString &argument) { return QFile::encodeName(argument).toStdString(); }

// A word in the command's place that is no command: the command it was likely meant to be, or
// that it names no file either (the window would have opened an existing one).
std::string unknownCommandMessage(const QString &word) {
    const std::string utf8 = word.toStdString();
    const std::string shown = "\"" + shownText(utf8) + "\"";
    if (const auto meant = nearestCommand(utf8, {kReport, kSummary, kConvert})) {
        return "不明なコマンド " + shown + " (\"" + std::string(*meant) + "\" のことですか?)";
    }
    if (!namesAFile(pathOf(word).c_str())) {
        return "不明なコマンドで、その名前のファイルもありません: " + shown;
    }
    return "不明なコマンド " + shown;
}

int run(int argc, char **argv) {
    QStringList arguments;
    for (int a = 0; a < argc; ++a) {
        arguments << QString::fromLocal8Bit(argv[a]);
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "help");
    const QCommandLineOption version({"v", "version"}, "version");
    const QCommandLineOption separator("decimal-separator", "separator", "C");
    parser.addOptions({help, version, separator});
    addSummaryOptions(parser);
    addInputOptions(parser);
    if (!parser.parse(arguments)) {
        throw UsageError(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        writeStandardOutput(std::string(kHelp) + kSummaryOptionsHelp + kExitCodesHelp +
                            kInputOptionsHelp);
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
        if (!given) {
            throw UsageError(
                "--decimal-separator には空白以外の ASCII 文字を 1 つ指定してください: \"" +
                shownText(value.toStdString()) + "\"");
        }
        decimalSeparator = *given;
    }

    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    const std::string commandName = command.toStdString();
    if (commandName == kReport) {
        if (positional.size() != 3) {
            throw UsageError(
                "report にはワークシートと計算結果のファイルを 1 つずつ指定してください");
        }
        refuseSummaryOptions(parser);
        runReport(pathOf(positional[1]), pathOf(positional[2]), decimalSeparator,
                  inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator));
        return kExitDone;
    }
    if (commandName == kSummary) {
        if (positional.size() != 2) {
            throw UsageError("summary にはワークシートのファイルを 1 つ指定してください");
        }
        SummaryRequest request;
        request.worksheetPath = pathOf(positional[1]);
        request.options = summaryOptionsFor(parser, decimalSeparator);
        request.format = summaryFormatFor(parser);
        request.input = inputOptionsFor(parser, request.worksheetPath, decimalSeparator);
        runSummary(request);
        return kExitDone;
    }
    if (commandName == kConvert) {
        if (positional.size() != 3) {
            throw UsageError("convert には読むファイルと書くワークシートのファイルを 1 つずつ"
                             "指定してください");
        }
        refuseSummaryOptions(parser);
        runConvert(pathOf(positional[1]), pathOf(positional[2]),
                   inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator));
        return kExitDone;
    }
    if (command.isEmpty()) {
        throw UsageError("コマンドがありません");
    }
    throw UsageError(unknownCommandMessage(command));
}

void printError(const std::string &message) {
    // One line, whatever a file name or a cell holds.
    std::string line = withControlPictures(std::string(kProgram) + ": " + message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

bool isCommandLine(int argc, char **argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return false;
    }
    const std::string_view first = argv[1];
    return first == kReport || first == kSummary || first == kConvert || first.starts_with('-') ||
           !namesAFile(argv[1]);
}

int runCommandLine(int argc, char **argv) {
    // A reader of standard output that goes away is a write error, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const UsageError &e) {
        printError(std::string(e.what()) + " (rmanova --help で使い方を表示)");
        return kExitUsage;
    } catch (const InputOptionError &e) {
        printError(std::string(e.what()) + " (rmanova --help で使い方を表示)");
        return kExitUsage;
    } catch (const CommandFailure &e) {
        printError(e.what());
        return e.exitCode();
    } catch (const std::exception &e) {
        printError(e.what());
        return kExitNoAnalysis;
    }
}

} // namespace rmanova
