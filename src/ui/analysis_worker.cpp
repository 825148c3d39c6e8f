/*
 * Takes one request at a time from a worksheet copied in slices on the window's thread, through a
 * computation on the pool, to the callback back on the window's thread. start() drops the older
 * request and takes the first slice; the timer takes the others, and launch() hands the finished
 * copy to the pool. The two threads share a Job, whose atomics carry the cancel flag to the
 * computation and the share done back.
 */
#include "ui/analysis_worker.h"

#include "ui/analysis_result.h"
#include "ui/language.h"
#include "worksheet/sliced_copy.h"
#include "worksheet/worksheet.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace rmanova {

// Held by the pool's task and the watcher's connection as well as by job_, so abandon() can let go
// of it while the computation still reads the flag.
struct AnalysisWorker::Job {
    std::uint64_t generation = 0;
    std::atomic<bool> cancelled = false;
    std::atomic<double> done = -1; // the share told, none yet
    QFutureWatcher<AnalysisResult> *watcher = nullptr;
};

namespace {

AnalysisResult failure(const QString &message) {
    AnalysisResult result;
    result.message = message;
    return result;
}

} // namespace

AnalysisWorker::AnalysisWorker(std::function<void(AnalysisResult)> deliver, QObject *parent)
    : QObject(parent), deliver_(std::move(deliver)) {
    copyTimer_.setInterval(0); // one step per turn of the event loop
    connect(&copyTimer_, &QTimer::timeout, this, &AnalysisWorker::copyStep);
    pool_.setMaxThreadCount(1);
}

AnalysisWorker::~AnalysisWorker() {
    abandon();
    pool_.waitForDone();
}

void AnalysisWorker::start(const Worksheet &sheet, Computation compute) {
    abandon();
    sheet_ = &sheet;
    compute_ = std::move(compute);
    copy_ = std::make_unique<SlicedCopy>(sheet);
    copyStep(); // a worksheet of up to kCellsPerStep cells is copied at once
}

// Raises the generation even when nothing is under way, which gives each start() a number of its
// own. An abandoned job's watcher stays until finished() deletes it.
void AnalysisWorker::abandon() {
    ++generation_;
    copy_.reset();
    copyTimer_.stop();
    if (job_) {
        job_->cancelled = true;
        job_.reset();
    }
}

bool AnalysisWorker::busy() const { return copy_ != nullptr || job_ != nullptr; }

double AnalysisWorker::progress() const { return job_ ? job_->done.load() : -1; }

// The tables are freed there only if `garbage` is the last reference to them.
void AnalysisWorker::discard(std::shared_ptr<const void> garbage) {
    pool_.start([garbage = std::move(garbage)]() mutable { garbage.reset(); });
}

void AnalysisWorker::copyStep() {
    if (!copy_) {
        return;
    }
    bool complete = false;
    try {
        complete = copy_->copyMore(*sheet_, kCellsPerStep);
    } catch (const std::exception &error) { // memory, most likely
        // Abandoned first, so that busy() is already false when `deliver_` runs. A failure in the
        // first slice is delivered before start() returns.
        abandon();
        deliver_(failure(failureText(error)));
        return;
    }
    if (!complete) {
        copyTimer_.start();
        return;
    }
    copyTimer_.stop();
    launch();
}

void AnalysisWorker::launch() {
    auto job = std::make_shared<Job>();
    job->generation = generation_;
    job->watcher = new QFutureWatcher<AnalysisResult>(this);
    // Connected before setFuture(), so that even a computation that ends at once is noticed.
    connect(job->watcher, &QFutureWatcherBase::finished, this, [this, job] { finished(job); });
    job_ = job;
    // Leaves copy_ null; job_ is already set, so busy() stays true across the handover.
    std::shared_ptr<SlicedCopy> copy = std::move(copy_);
    job->watcher->setFuture(QtConcurrent::run(
        &pool_, [job, copy, compute = compute_, language = windowLanguage()]() -> AnalysisResult {
            const CancelCheck cancelled = [job] { return job->cancelled.load(); };
            const Progress progress = [job](double done) {
                job->done = done;
                return !job->cancelled;
            };
            try {
                throwIfCancelled(cancelled); // abandoned while waiting for the thread
                const Worksheet sheet = std::move(*copy).assemble();
                return compute(sheet, cancelled, progress);
            } catch (const std::exception &error) {
                // Turned into a result here, a cancellation too, so that takeResult() has a value
                // to take.
                return failure(QString::fromStdString(messageIn(error, language)));
            } catch (...) {
                return failure(
                    QCoreApplication::translate("rmanova::AnalysisWindow", "分析できません"));
            }
        }));
}

void AnalysisWorker::finished(const std::shared_ptr<Job> &job) {
    job->watcher->deleteLater();
    if (job != job_ || job->generation != generation_) {
        return; // abandoned: a newer request is under way, or none is wanted
    }
    // Cleared before delivering, so that the receiver finds the worker idle and may start the next
    // request.
    job_.reset();
    deliver_(job->watcher->future().takeResult());
}

} // namespace rmanova
