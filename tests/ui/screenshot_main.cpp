// Draws the main window into a PNG file for the README: the window as it starts, with a
// small worksheet typed in (two conditions, two subjects) and the editor open on the first
// label. With a second file, also the analysis window over a larger worksheet (three
// conditions, eight subjects), showing its means plot. Run it under a real display server
// (xvfb-run), so fonts render as on a desktop:
//   ui_screenshot docs/window.png [docs/analysis.png]
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/qt_text.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"

#include <QApplication>
#include <QPixmap>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

using namespace rmanova;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW.png [ANALYSIS.png]\n", argv[0]);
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
        // Reaction times (ms) of eight subjects under three conditions.
        form.StringGrid1->commitOpenEditor();
        form.pasteText(QStringLiteral("静か\t音楽\t雑音\n"
                                      "512\t538\t571\n498\t520\t566\n530\t529\t590\n"
                                      "475\t506\t532\n541\t560\t603\n506\t517\t549\n"
                                      "489\t515\t540\n520\t548\t577\n"));
        form.showAnalysis();
        AnalysisWindow &analysis = *form.analysisWindow();
        analysis.resize(760, 520);
        analysis.SubjectLines->setChecked(true);
        analysis.WithinSubjectCi->setChecked(true);
        if (auto *tabs = analysis.findChild<QTabWidget *>()) {
            tabs->setCurrentIndex(tabs->count() - 1);
        }
        QTimer::singleShot(500, &form, [&] {
            save(analysis, argv[2]);
            app.quit();
        });
    });
    QApplication::exec();
    return status;
}
