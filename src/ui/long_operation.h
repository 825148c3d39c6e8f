// The main window's long commands on big worksheets (loading, saving, calculating, printing).
// The work runs on a thread of its own while the window's thread goes on with its events, so
// the window repaints; after kProgressDelayMs a progress dialog, modal to the window, shows how
// far the work has got and, where nothing can be left half done, offers to cancel it. Until
// the dialog shows, the user's input waits (it is held back, as during any command that takes
// a moment); once it shows, the dialog takes it. For the user the command therefore still runs
// from start to end, one command at a time, and nothing changes the worksheet meanwhile: the
// work may read it, and what it builds is put in place on the window's thread afterwards.
//
//   LongOperation load(window, dialogs, "読み込んでいます…", Cancelling::Offered);
//   Worksheet loaded;
//   load.run([&](const Progress &progress) { loaded = readWorksheetForLoading(path, progress); });
//   // here the work has ended; its exception (Cancelled after a cancel) is rethrown here
#pragma once

#include "platform/progress.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace rmanova {

class Dialogs;
class ProgressDialog;

class LongOperation {
public:
    /// How long a command runs before its progress dialog shows, in milliseconds.
    static constexpr int kProgressDelayMs = 500;
    /// How often the dialog shows the work's progress, in milliseconds.
    static constexpr int kRefreshMs = 50;

    enum class Cancelling {
        Offered, ///< the dialog has a cancel button; the work's Progress then answers false
        None,    ///< the work cannot be stopped without leaving something half done
    };

    /// A long operation of `window`, its dialog saying `label`. `dialogs` is told of the
    /// progress dialog as the work starts and at each new step (Dialogs::progressStarted).
    LongOperation(QWidget &window, Dialogs &dialogs, const QString &label, Cancelling cancelling);
    ~LongOperation();
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

    /// Runs `work` on a thread of its own with a Progress that moves the dialog's bar and
    /// answers false once the user has cancelled, and returns when `work` has ended: its
    /// exception is rethrown here. Called once, on the window's thread.
    void run(const std::function<void(const Progress &)> &work);

    /// From `work`'s thread: runs `step` on the window's thread and waits for it (a file dialog
    /// in the middle of a command); an exception it throws is rethrown on `work`'s thread. The
    /// progress dialog is hidden meanwhile, and afterwards starts over, saying `nextLabel`,
    /// after the delay again.
    void onWindowThread(const std::function<void()> &step, const QString &nextLabel);

    /// From the moment the work reports 1 it cannot be stopped any more (a print job being
    /// handed to the print system): the dialog then drops its cancel button and says `label`.
    void setLastStep(const QString &label);

    /// Whether a long operation is running, so that nothing starts another (a dropped file).
    static bool running();

private:
    struct Shared;
    void refresh();

    QWidget &window_;
    Dialogs &dialogs_;
    bool cancellable_;
    QString lastStepLabel_;
    bool inLastStep_ = false;
    bool finished_ = false;
    bool refreshing_ = false;
    bool paused_ = false;            // while the window's thread runs a step for the work
    QElapsedTimer shown_;            // since the dialog may show
    std::shared_ptr<Shared> shared_; // with the work's thread
    std::unique_ptr<QObject> relay_; // runs what the work's thread sends to the window's
    std::unique_ptr<ProgressDialog> dialog_;
};

} // namespace rmanova
