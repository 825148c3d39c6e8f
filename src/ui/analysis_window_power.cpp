// The analysis window's way into the power dialog: a plan for the next study that starts from
// this one's ε and the correlation among its conditions.
#include "ui/analysis_window.h"
#include "ui/power_dialog.h"

namespace rmanova {

void AnalysisWindow::openPowerDialog() {
    if (!powerDialog_) {
        powerDialog_ = new PowerDialog(dialogs_, this);
        powerDialog_->setWindowFlag(Qt::Window);
    }
    if (summary_ && !summary_->design) {
        std::optional<long double> epsilon;
        if (summary_->greenhouseGeisser) {
            epsilon = summary_->greenhouseGeisser->epsilon;
        }
        powerDialog_->prefill(summary_->conditions, epsilon, summary_->meanCorrelation.value);
    }
    powerDialog_->show();
    powerDialog_->raise();
    powerDialog_->activateWindow();
}

} // namespace rmanova
