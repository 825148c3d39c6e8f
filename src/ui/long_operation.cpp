#include "ui/long_operation.h"

#include "ui/application.h"
#include "ui/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

namespace rmanova {

// The bar's steps from 0 to the whole work.
constexpr int kSteps = 1000;

// A progress dialog that the user can only end by cancelling, and only where cancelling is
// offered: Escape and the window's close button cancel too, or do nothing.
class ProgressDialog : public QProgressDialog {
public:
    ProgressDialog(const QString &label, bool cancellable, QWidget &window)
        : QProgressDialog(label,
                          cancellable
                              ? QCoreApplication::translate("rmanova::LongOperation", "キャンセル")
                              : QString(),
                          0, kSteps, &window),
          cancellable_(cancellable) {
        setWindowTitle(applicationTitle());
        setWindowModality(Qt::WindowModal);
        setMinimumDuration(LongOperation::kProgressDelayMs);
        setAutoClose(false);
        setAutoReset(false);
    }

    /// The work can no longer be stopped: the cancel button goes.
    void stopOffering() {
        cancellable_ = false;
        setCancelButtonText(QString());
    }

protected:
    void reject() override {
        if (cancellable_) {
            emit canceled();
        }
    }
    void closeEvent(QCloseEvent *event) override {
        event->ignore();
        reject();
    }

private:
    bool cancellable_;
};

struct LongOperation::Shared {
    std::atomic<double> done = 0;
    std::atomic<bool> cancelled = false;
};

namespace {

int &runningOperations() {
    static int count = 0;
    return count;
}

// Counts a running operation while it lives.
class RunningOperation {
public:
    RunningOperation() { ++runningOperations(); }
    ~RunningOperation() { --runningOperations(); }
    RunningOperation(const RunningOperation &) = delete;
    RunningOperation &operator=(const RunningOperation &) = delete;
};

} // namespace

LongOperation::LongOperation(QWidget &window, Dialogs &dialogs, const QString &label,
                             Cancelling cancelling)
    : window_(window), dialogs_(dialogs), cancellable_(cancelling == Cancelling::Offered),
      shared_(std::make_shared<Shared>()), relay_(std::make_unique<QObject>()),
      dialog_(std::make_unique<ProgressDialog>(label, cancellable_, window)) {
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, relay_.get(),
                     [shared = shared_] { shared->cancelled = true; });
}

LongOperation::~LongOperation() = default;

bool LongOperation::running() { return runningOperations() > 0; }

void LongOperation::setLastStep(const QString &label) { lastStepLabel_ = label; }

void LongOperation::run(const std::function<void(const Progress &)> &work) {
    const RunningOperation counted;
    const Progress progress = [shared = shared_](double done) {
        shared->done = done;
        return !shared->cancelled;
    };
    dialogs_.progressStarted(*dialog_);
    dialog_->setValue(0); // its time starts
    shown_.start();

    QTimer refresher;
    refresher.setInterval(kRefreshMs);
    QObject::connect(&refresher, &QTimer::timeout, relay_.get(), [this] { refresh(); });
    refresher.start();

    std::exception_ptr error;
    std::thread thread([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            relay_.get(), [this] { finished_ = true; }, Qt::QueuedConnection);
    });
    // A loop of its own rather than a QEventLoop, which the application's quit would end
    // while the work still runs. Until the dialog shows, the user's input waits.
    while (!finished_) {
        QCoreApplication::processEvents(
            QEventLoop::WaitForMoreEvents |
            (dialog_->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
    }
    thread.join();
    refresher.stop();
    dialog_->hide();
    if (error) {
        std::rethrow_exception(error);
    }
}

void LongOperation::onWindowThread(const std::function<void()> &step, const QString &nextLabel) {
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        relay_.get(),
        [&] {
            paused_ = true;
            dialog_->reset();
            dialog_->hide();
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
            shared_->done = 0;
            dialog_->setLabelText(nextLabel);
            dialogs_.progressStarted(*dialog_);
            dialog_->setValue(0);
            shown_.start();
            paused_ = false;
        },
        Qt::BlockingQueuedConnection);
    if (error) {
        std::rethrow_exception(error);
    }
}

void LongOperation::refresh() {
    if (refreshing_ || paused_ || finished_) {
        return;
    }
    if (shared_->cancelled) {
        return; // the dialog went with the cancel; the work stops at its next report
    }
    refreshing_ = true; // a modal dialog's setValue runs the event loop, which may come back here
    const double done = shared_->done;
    if (!lastStepLabel_.isEmpty() && done >= 1 && !inLastStep_) {
        inLastStep_ = true;
        dialog_->stopOffering();
        dialog_->setLabelText(lastStepLabel_);
    }
    if (!dialog_->isVisible() && shown_.elapsed() >= kProgressDelayMs) {
        dialog_->show();
    }
    dialog_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
    refreshing_ = false;
}

} // namespace rmanova
