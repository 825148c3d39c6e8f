// Parsing the arguments with QCommandLineParser (QtCore only; no application object is
// needed for parse()) and running the command they name.
#include "cli/command_line.h"

#include "cli/commands.h"
#include "cli/input_options.h"
#include "statistics/summary_render.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#ifndef RMANOVA_VERSION
#error "RMANOVA_VERSION must be defined by the build"
#endif

namespace rmanova {
namespace {

constexpr std::string_view kProgram = "rmanova";

constexpr const char *kHelp =
    "使い方:\n"
    "  rmanova                                 ウィンドウを開く\n"
    "  rmanova report WORKSHEET REPORT         計算結果のファイルを書く (計算ボタンと同じ内容)\n"
    "  rmanova summary WORKSHEET [--format FORMAT] [--exclude-incomplete]\n"
    "                                          p 値、球面性、補正、効果量、記述統計、多重比較\n"
    "  rmanova convert FILE WORKSHEET          CSV などのファイルをワークシートのファイルにする\n"
    "  rmanova --help | --version\n"
    "\n"
    "オプション:\n"
    "  --decimal-separator C   データの小数点の文字 (既定: ロケールの小数点)\n"
    "  --format FORMAT         summary の形式: text (既定), json, html, markdown, latex, csv\n"
    "  --json                  --format json と同じ\n"
    "  --exclude-incomplete    空欄のある被験者を除いて分析する (summary のみ)\n"
    "  -h, --help              この説明を表示する\n"
    "  -v, --version           版を表示する\n"
    "\n"
    "終了コード:\n"
    "  0  完了\n"
    "  1  引数の誤り\n"
    "  2  ワークシートまたはデータのファイルを読み込めない\n"
    "  3  データのセルが数値でない\n"
    "  4  分析を完了できない\n"
    "  5  計算結果やワークシートのファイル、または標準出力に書き込めない\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The locale's decimal symbol, as the window reads it; '.' when it is not one ASCII character.
char localeDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 0x20 && point.at(0).unicode() < 0x7F) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.';
}

// --format NAME, or --json (its synonym for json); both only when they agree.
OutputFormat summaryFormat(bool json, bool formatSet, const QString &name) {
    if (!formatSet) {
        return json ? OutputFormat::Json : OutputFormat::Text;
    }
    const std::optional<OutputFormat> format = outputFormatNamed(name.toStdString());
    if (!format) {
        throw UsageError("--format には " + outputFormatNames() +
                         " のどれかを指定してください: \"" + name.toStdString() + "\"");
    }
    if (json && *format != OutputFormat::Json) {
        throw UsageError("--json と --format " + name.toStdString() + " は同時に指定できません");
    }
    return *format;
}

std::string pathOf(const QString &argument) { return QFile::encodeName(argument).toStdString(); }

int run(int argc, char **argv) {
    QStringList arguments;
    for (int a = 0; a < argc; ++a) {
        arguments << QString::fromLocal8Bit(argv[a]);
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "help");
    const QCommandLineOption version({"v", "version"}, "version");
    const QCommandLineOption json("json", "json");
    const QCommandLineOption format("format", "format", "FORMAT");
    const QCommandLineOption excludeIncomplete("exclude-incomplete", "exclude");
    const QCommandLineOption separator("decimal-separator", "separator", "C");
    parser.addOptions({help, version, json, format, excludeIncomplete, separator});
    addInputOptions(parser);
    if (!parser.parse(arguments)) {
        throw UsageError(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        writeStandardOutput(std::string(kHelp) + kInputOptionsHelp);
        return kExitDone;
    }
    if (parser.isSet(version)) {
        writeStandardOutput(std::string(kProgram) + " " + RMANOVA_VERSION + "\n");
        return kExitDone;
    }

    char decimalSeparator = localeDecimalSeparator();
    if (parser.isSet(separator)) {
        const QString value = parser.value(separator);
        if (value.size() != 1 || value.at(0).unicode() <= 0x20 || value.at(0).unicode() >= 0x7F) {
            throw UsageError(
                "--decimal-separator には空白以外の ASCII 文字を 1 つ指定してください: \"" +
                value.toStdString() + "\"");
        }
        decimalSeparator = static_cast<char>(value.at(0).unicode());
    }

    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    if (command == "report") {
        if (positional.size() != 3) {
            throw UsageError(
                "report にはワークシートと計算結果のファイルを 1 つずつ指定してください");
        }
        if (parser.isSet(json) || parser.isSet(format) || parser.isSet(excludeIncomplete)) {
            throw UsageError(
                "--format、--json と --exclude-incomplete は summary だけのオプションです");
        }
        runReport(pathOf(positional[1]), pathOf(positional[2]), decimalSeparator,
                  inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator));
        return kExitDone;
    }
    if (command == "summary") {
        if (positional.size() != 2) {
            throw UsageError("summary にはワークシートのファイルを 1 つ指定してください");
        }
        runSummary({pathOf(positional[1]), decimalSeparator,
                    summaryFormat(parser.isSet(json), parser.isSet(format), parser.value(format)),
                    parser.isSet(excludeIncomplete),
                    inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator)});
        return kExitDone;
    }
    if (command == "convert") {
        if (positional.size() != 3) {
            throw UsageError("convert には読むファイルと書くワークシートのファイルを 1 つずつ"
                             "指定してください");
        }
        if (parser.isSet(json) || parser.isSet(format) || parser.isSet(excludeIncomplete)) {
            throw UsageError(
                "--format、--json と --exclude-incomplete は summary だけのオプションです");
        }
        runConvert(pathOf(positional[1]), pathOf(positional[2]),
                   inputOptionsFor(parser, pathOf(positional[1]), decimalSeparator));
        return kExitDone;
    }
    throw UsageError(command.isEmpty() ? std::string("コマンドがありません")
                                       : "不明なコマンド \"" + command.toStdString() + "\"");
}

void printError(const std::string &message) {
    std::string line = std::string(kProgram) + ": " + message;
    // One line, whatever a file name or a cell holds.
    for (char &c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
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
    return first == "report" || first == "summary" || first == "convert" || first.starts_with('-');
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
