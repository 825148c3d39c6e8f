// The program entry: the command line when the arguments name a command, else the
// application, the main window, the event loop. A first argument that is not a command
// names an existing worksheet file, loaded once the window is up, or a data file, which opens
// the data file's dialog.
#include "cli/command_line.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/language.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char *kWithoutDisplay =
    "ディスプレイがなくても rmanova report と rmanova summary は使えます "
    "(rmanova --help で使い方を表示)";

void printLine(const QString &line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

bool isSet(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Without any of these Qt's platform plugin cannot start and would abort the program; a
// QT_QPA_PLATFORM that the user set (offscreen, vnc, ...) is theirs to choose.
bool hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

// Qt's messages while the application starts are held back: a platform plugin that cannot
// start after all (a DISPLAY whose server has gone) is fatal to Qt, which would print several
// lines and abort. It ends the program with one line naming the first reason Qt gave instead.
QList<std::pair<QtMsgType, QString>> &startupMessages() {
    static QList<std::pair<QtMsgType, QString>> messages;
    return messages;
}

void holdStartupMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type != QtFatalMsg) {
        startupMessages().append({type, message});
        return;
    }
    const QString reason = startupMessages().isEmpty() ? message.section(QLatin1Char('\n'), 0, 0)
                                                       : startupMessages().first().second;
    printLine(QStringLiteral("rmanova: ウィンドウを開けません: ") + reason + QStringLiteral("。") +
              QString::fromUtf8(kWithoutDisplay));
    std::_Exit(rmanova::kExitUsage);
}

} // namespace

int main(int argc, char *argv[]) {
    // Before any QApplication exists: the command line needs no display.
    if (rmanova::isCommandLine(argc, argv)) {
        return rmanova::runCommandLine(argc, argv);
    }
    if (!hasDisplay()) {
        printLine(QStringLiteral("rmanova: ウィンドウを開くにはディスプレイが必要です (DISPLAY も "
                                 "WAYLAND_DISPLAY もありません)。") +
                  QString::fromUtf8(kWithoutDisplay));
        return rmanova::kExitUsage;
    }
    const QtMessageHandler usual = qInstallMessageHandler(holdStartupMessage);
    QApplication app(argc, argv); // takes Qt's own options out of argv
    qInstallMessageHandler(usual);
    for (const auto &[type, message] : std::as_const(startupMessages())) {
        usual(type, QMessageLogContext(), message);
    }
    startupMessages().clear();

    rmanova::initialiseApplication(app);
    rmanova::applyRememberedLanguage(); // the user's language, Japanese at the first start
    rmanova::ModalDialogs dialogs;
    rmanova::TForm1 Form1(dialogs);
    Form1.show();
    if (argc > 1) {
        Form1.openFile(QFile::decodeName(argv[1]));
    }
    return QApplication::exec();
}
