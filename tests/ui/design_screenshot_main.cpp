// Draws the design's windows into PNG files for the README, on Maxwell & Delaney's angle x noise
// data (10 subjects, 3 angles x 2 noise conditions) in two groups of five: the design dialog
// (計画…), the analysis window showing the design's tables, and its interaction plot. Run it
// under a real display server (xvfb-run), so fonts render as on a desktop:
//   ui_design_screenshot DIALOG.png ANALYSIS.png PLOT.png
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/design_dialog.h"
#include "ui/design_state.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/interaction_plot.h"
#include "ui/string_grid.h"
#include "ui/worksheet_model.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace rmanova;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIALOG.png ANALYSIS.png PLOT.png\n", argv[0]);
        return 2;
    }
    initialiseApplication(app);
    ModalDialogs dialogs; // never opened here
    TForm1 form(dialogs);
    form.show();
    form.pasteText(QStringLiteral("0なし\t0あり\t4なし\t4あり\t8なし\t8あり\n"
                                  "420\t480\t420\t600\t480\t780\n420\t360\t480\t480\t480\t600\n"
                                  "480\t660\t480\t780\t540\t780\n420\t480\t540\t780\t540\t900\n"
                                  "540\t480\t660\t660\t540\t720\n360\t360\t420\t480\t360\t540\n"
                                  "480\t540\t480\t720\t600\t840\n480\t540\t600\t720\t660\t900\n"
                                  "540\t480\t600\t720\t540\t780\n480\t540\t420\t660\t540\t780\n"));
    design::Design angleNoise{{{"角度", {"0", "4", "8"}}, {"騒音", {"なし", "あり"}}},
                              {{"群", {"統制", "訓練"}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, false}}};
    form.designState().set(std::make_shared<const design::Design>(angleNoise));

    int status = 0;
    auto save = [&status](QWidget &widget, const char *path) {
        if (!widget.grab().save(QString::fromLocal8Bit(path), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path);
            status = 1;
        }
    };
    DesignDialog dialog(form.worksheet(), form.model().subjectIds(), angleNoise, &form);
    dialog.show();
    QTimer::singleShot(500, &form, [&] {
        save(dialog, argv[1]);
        dialog.hide();
        form.showAnalysis();
        AnalysisWindow &analysis = *form.analysisWindow();
        analysis.Tabs->setCurrentWidget(analysis.TablesPage);
        QTimer::singleShot(800, &form, [&] {
            save(analysis, argv[2]);
            analysis.Tabs->setCurrentWidget(analysis.InteractionPlotPage);
            analysis.PlotPanels->setCurrentIndex(3); // a panel per group
            QTimer::singleShot(300, &form, [&] {
                save(analysis, argv[3]);
                app.quit();
            });
        });
    });
    QApplication::exec();
    return status;
}
