// The analysis window's computation, off the window's thread. A request takes a snapshot of the
// worksheet and computes on it on a worker thread; the newest request wins:
//
//   start(sheet, compute)   copies the worksheet a slice at a time between events (at most
//                           kCellsPerStep cells per turn of the event loop, so the window never
//                           waits long for the copy), then runs `compute` on the copy on the
//                           worker thread, and hands its result to `deliver` on this thread
//   abandon()               the worksheet changed (or the user cancelled): a copy under way is
//                           dropped, a computation is told to stop at its next check (its
//                           CancelCheck answers true) and whatever it still returns is dropped
//   progress()              the share of the computation under way done, as it tells it
//   discard(old)            an old result's tables are freed on the worker thread
//
// Every request has a generation number; a result whose generation is not the newest is never
// delivered. One computation runs at a time: a new one waits until an abandoned one has
// noticed. The worker only touches its copy, never the worksheet or a widget.
#pragma once

#include "analysis/cancellation.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace rmanova {

class SlicedCopy;
class Worksheet;
struct AnalysisResult;

class AnalysisWorker : public QObject {
    Q_OBJECT

public:
    /// The work done on the worker thread, on a copy of the worksheet. It should ask
    /// `cancelled` now and then, may tell `progress` the share it has done (which answers false
    /// once it is to stop), and may throw; an exception becomes a result whose message is the
    /// exception's.
    using Computation = std::function<AnalysisResult(
        const Worksheet &copy, const CancelCheck &cancelled, const Progress &progress)>;

    /// The most cells copied in one turn of the event loop: 2 MB of cells, a few milliseconds.
    static constexpr std::int64_t kCellsPerStep = std::int64_t{1} << 17;

    /// Results go to `deliver`, on this object's thread.
    explicit AnalysisWorker(std::function<void(AnalysisResult)> deliver, QObject *parent = nullptr);
    /// Abandons the request under way and waits for the worker thread (a computation that asks
    /// its CancelCheck stops at its next check).
    ~AnalysisWorker() override;

    /// Starts computing `compute` on a copy of `sheet` as it is now, abandoning any earlier
    /// request. `sheet` must live until the request is delivered or abandoned, and every
    /// change to it must be followed by abandon() before the event loop runs again.
    void start(const Worksheet &sheet, Computation compute);
    /// Abandons the request under way, if any.
    void abandon();
    /// Whether a request is under way (copying or computing) whose result will be delivered.
    bool busy() const;
    /// The share the newest request's computation has told it has done, from 0 to 1; negative
    /// while it has told none (or none is under way).
    double progress() const;
    /// Lets `garbage` go on the worker thread, after the computation under way if any: the
    /// thousands of rows of a result's tables take milliseconds to free.
    void discard(std::shared_ptr<const void> garbage);

private:
    struct Job;
    void copyStep();
    void launch();
    void finished(const std::shared_ptr<Job> &job);

    std::function<void(AnalysisResult)> deliver_;
    std::uint64_t generation_ = 0; // of the newest request
    const Worksheet *sheet_ = nullptr;
    std::unique_ptr<SlicedCopy> copy_; // while the newest request copies
    Computation compute_;
    std::shared_ptr<Job> job_; // the newest request's computation, until delivered
    QTimer copyTimer_;
    QThreadPool pool_; // one thread
};

} // namespace rmanova
