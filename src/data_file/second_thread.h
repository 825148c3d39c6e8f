// A second thread for work that runs beside the calling thread's: a long text's second part, the
// slots found while the worksheet is allocated.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <utility>

namespace rmanova {

/// A second thread beside the calling one. It runs the work it is started on, keeping whatever
/// that throws for failure(); whatever happens to the calling thread, the second is told to stop
/// (`stop` set, and `onStop` called to wake it where it waits) and waited for before the
/// SecondThread is left, so that it never outlives what it reads.
class SecondThread {
public:
    explicit SecondThread(std::atomic<bool> &stop, std::function<void()> onStop = {})
        : stop_(stop), onStop_(std::move(onStop)) {}
    SecondThread(const SecondThread &) = delete;
    SecondThread &operator=(const SecondThread &) = delete;
    ~SecondThread() {
        if (done_.valid()) {
            stop_ = true;
            if (onStop_) {
                onStop_();
            }
            done_.wait();
        }
    }

    template <typename Work> void start(Work work) {
        done_ = std::async(std::launch::async, [this, work = std::move(work)]() mutable {
            try {
                work();
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }

    bool started() const { return done_.valid(); }
    /// Waits for the work to end (at once when it was never started).
    void wait() {
        if (done_.valid()) {
            done_.wait();
        }
    }
    /// What the work threw, once it ended; null when it threw nothing.
    std::exception_ptr failure() const { return failure_; }
    /// Waits, then throws what the work threw.
    void join() {
        wait();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    std::atomic<bool> &stop_;
    std::function<void()> onStop_;
    std::future<void> done_;
    std::exception_ptr failure_;
};

} // namespace rmanova
