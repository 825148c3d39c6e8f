// Long operations that say how far they have got and stop when asked: loading and saving the
// worksheet, importing a data file, writing the report, printing, fitting the mixed model. The
// caller hands in a Progress; the operation calls it now and then with the share done, and
// stops with Cancelled when it answers false, leaving nothing half done that it would not leave
// after any other failure.
//
//   progress(0.25) -> true    go on
//   progress(0.50) -> false   the operation throws Cancelled at once
//
// Work spread over loops and threads tells it through a SharedProgress: each thread counts its
// units (bytes, rows, cells) in a ProgressCountdown, a countdown rather than a clock, which
// hands them on every so many; only then is anything locked, told or asked.
//
//   SharedProgress shared(progress);
//   shared.beginStep(0.6, bytes.size());     // the work up to 0.6 of the whole: that many bytes
//   ProgressCountdown countdown(&shared);    // one per thread
//   for (...) { ...; countdown.count(recordBytes); }   // throws Cancelled once asked to stop
#pragma once

#include "language/bilingual.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace rmanova {

/// Told the share of the work done, from 0 to 1 (never decreasing within one operation), up to
/// about a thousand times; answering false asks the operation to stop. It is called on one of
/// the operation's threads, one call at a time, and should only touch something thread-safe (a
/// std::atomic, say). An empty Progress is never called.
using Progress = std::function<bool(double done)>;

/// Thrown by an operation that was asked to stop: by its Progress answering false, or by a
/// CancelCheck (analysis/cancellation.h) answering true.
class Cancelled : public TranslatedError<std::runtime_error> {
public:
    static constexpr Word kMessage{"中止しました", "Cancelled"};
    Cancelled() : TranslatedError(kMessage) {}
};

/// Tells `progress` that `done` of the work is done; throws Cancelled when it answers false.
inline void reportProgress(const Progress &progress, double done) {
    if (progress && !progress(done)) {
        throw Cancelled();
    }
}

/// The Progress of one part of an operation that spans [from, to] of the whole: 0.5 of a part
/// [0.2, 0.6] is 0.4 of the whole. Empty when `whole` is.
inline Progress progressPart(const Progress &whole, double from, double to) {
    if (!whole) {
        return {};
    }
    return [whole, from, to](double done) { return whole(from + (to - from) * done); };
}

/// One operation's Progress, told by every thread of its work. The work goes in steps, one
/// after another, each from where the last one got to a share of the whole given as it begins,
/// and of a number of units; the share told within a step is the units done. Once the Progress
/// has answered false every later hand-on or check, on any thread, throws Cancelled, and the
/// Progress is not called again. Without a Progress nothing is told and nothing stops.
class SharedProgress {
public:
    /// A step's units are handed on in about this many pieces.
    static constexpr std::int64_t kPiecesPerStep = 128;

    explicit SharedProgress(Progress progress = {}) : progress_(std::move(progress)) {}
    SharedProgress(const SharedProgress &) = delete;
    SharedProgress &operator=(const SharedProgress &) = delete;

    /// Whether there is a Progress to tell.
    bool listening() const { return static_cast<bool>(progress_); }

    /// Begins the next step: the work from the share told so far up to `to`, of `units` units,
    /// handed on at most `largestStride` at a time (for units that take long each). Called
    /// while no countdown counts.
    void beginStep(double to, double units,
                   std::int64_t largestStride = std::numeric_limits<std::int64_t>::max());

    /// Adds `units` done in the current step and tells the share; throws Cancelled.
    void add(std::int64_t units);

    /// Tells the share `done` of the whole, unless more was told; throws Cancelled.
    void reach(double done);

    /// Asks the Progress again at the share told so far, for work that has no units to count
    /// (a row of a sheet repeated); throws Cancelled.
    void ask() { reach(0); }

    /// Throws Cancelled once the Progress has answered false.
    void throwIfStopped() const {
        if (stopped()) {
            throw Cancelled();
        }
    }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    /// The units a countdown counts between two hand-ons in the current step.
    std::int64_t stride() const { return stride_.load(std::memory_order_relaxed); }

    /// A Progress for an operation that tells shares of its own (reading a whole file): its 0
    /// to 1 span the current step. It answers false once stopped. Empty without a Progress.
    Progress stepProgress();

private:
    bool tell(double done); // under the lock: false once stopped

    Progress progress_;
    std::mutex mutex_;
    double from_ = 0;  // the current step's share at its start
    double to_ = 0;    // and at its end
    double units_ = 1; // its units
    double done_ = 0;  // and those handed on
    double told_ = 0;  // the largest share told
    std::atomic<std::int64_t> stride_ = std::numeric_limits<std::int64_t>::max();
    std::atomic<bool> stopped_ = false;
};

/// One thread's count of its units, handed on to a SharedProgress every stride() units. Cheap
/// enough for an inner loop: a subtraction and a comparison per count.
class ProgressCountdown {
public:
    /// Counts for `shared`; with none (or one without a Progress) it never hands on.
    explicit ProgressCountdown(SharedProgress *shared)
        : shared_(shared != nullptr && shared->listening() ? shared : nullptr),
          left_(shared_ != nullptr ? shared_->stride() : kNever), counted_(left_) {}

    /// Counts `units` done; every stride() units hands them on, which throws Cancelled once
    /// the operation is to stop.
    void count(std::int64_t units = 1) {
        left_ -= units;
        if (left_ <= 0) [[unlikely]] {
            handOn();
        }
    }

private:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    [[gnu::noinline]] void handOn();

    SharedProgress *shared_;
    std::int64_t left_;    // until the next hand-on
    std::int64_t counted_; // the stride this countdown started from
};

} // namespace rmanova
