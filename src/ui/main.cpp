// The program entry: the application, the main window, the event loop.
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    rmanova::initialiseApplication(app);
    rmanova::ModalDialogs dialogs;
    rmanova::TForm1 Form1(dialogs);
    Form1.show();
    return QApplication::exec();
}
