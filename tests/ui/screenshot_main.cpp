// Draws the main window into a PNG file for the README: the window as it starts, with a
// small worksheet typed in (two conditions, two subjects) and the editor open on the first
// label. With a second file, also the analysis window over a 5 x 4 worksheet (five subjects,
// four conditions) showing its tables, at the size it gives itself to show them whole. Run it
// under a real display server (xvfb-run), so fonts render as on a desktop. With two more files,
// both windows again in English:
//   ui_screenshot docs/window.png [docs/analysis.png [docs/window-en.png docs/analysis-en.png]]
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/language.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

using namespace rmanova;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s WINDOW.png [ANALYSIS.png [WINDOW-EN.png ANALYSIS-EN.png]]\n",
                     argv[0]);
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
    auto save = [&status](QWidget &widget, const char *path) {
        if (!widget.grab().save(QString::fromLocal8Bit(path), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path);
            status = 1;
        }
    };
    QTimer::singleShot(500, &form, [&] {
        save(form, argv[1]);
        if (argc == 2) {
            app.quit();
            return;
        }
        // Scores of five subjects over four weeks of practice.
        form.StringGrid1->commitOpenEditor();
        form.pasteText(QStringLiteral("1週目\t2週目\t3週目\t4週目\n"
                                      "10\t12\t15\t17\n8\t11\t11\t15\n9\t9\t13\t16\n"
                                      "7\t10\t14\t13\n11\t13\t14\t19\n"));
        form.showAnalysis();
        AnalysisWindow &analysis = *form.analysisWindow();
        analysis.Tabs->setCurrentWidget(analysis.TablesPage);
        QTimer::singleShot(500, &form, [&] {
            save(analysis, argv[2]);
            if (argc == 3) {
                app.quit();
                return;
            }
            // The same in English, the user's own choice of language left as it is.
            useWindowLanguage(Language::English);
            form.StringGrid1->setCurrentIndex(model.index(0, 0));
            form.StringGrid1->setFocus();
            QTimer::singleShot(1000, &form, [&] {
                save(form, argv[3]);
                save(analysis, argv[4]);
                app.quit();
            });
        });
    });
    QApplication::exec();
    return status;
}
