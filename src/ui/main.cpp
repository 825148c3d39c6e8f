// The program entry: the command line when the arguments name a command, else the
// application, the main window, the event loop.
#include "cli/command_line.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // Before any QApplication exists: the command line needs no display.
    if (rmanova::isCommandLine(argc, argv)) {
        return rmanova::runCommandLine(argc, argv);
    }
    QApplication app(argc, argv);
    rmanova::initialiseApplication(app);
    rmanova::ModalDialogs dialogs;
    rmanova::TForm1 Form1(dialogs);
    Form1.show();
    return QApplication::exec();
}
