// Draws the main window into a PNG file for the README: the window as it starts, with a
// small worksheet typed in (two conditions, two subjects) and the editor open on the first
// label. Run it under a real display server (xvfb-run), so fonts render as on a desktop:
//   ui_screenshot docs/window.png
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace rmanova;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    initialiseApplication(app);
    ModalDialogs dialogs; // never opened here
    TForm1 form(dialogs);
    form.show();

    form.AddColButton->click();
    form.AddButton->click();
    WorksheetModel &model = form.model();
    model.setData(model.index(0, 0), fromShiftJis("\x88\xC0\x90\xC3\x8E\x9E")); // 安静時
    model.setData(model.index(0, 1), fromShiftJis("\x89\x5E\x93\xAE\x8C\xE3")); // 運動後
    const char *values[2][2] = {{"1", "2"}, {"3", "5"}};
    for (int subject = 0; subject < 2; ++subject) {
        for (int condition = 0; condition < 2; ++condition) {
            model.setData(model.index(subject + 1, condition),
                          QString::fromLatin1(values[subject][condition]));
        }
    }
    form.StringGrid1->setCurrentIndex(model.index(0, 0));
    form.StringGrid1->setFocus();
    form.StringGrid1->edit(model.index(0, 0));

    int status = 0;
    QTimer::singleShot(500, &form, [&] {
        if (!form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            status = 1;
        }
        app.quit();
    });
    QApplication::exec();
    return status;
}
