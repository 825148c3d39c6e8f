// How long the window's thread goes without turning to its event loop, measured in the
// window's benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace rmanova::bench_support {

// Ticks every millisecond on the window's thread and keeps the longest gap between ticks.
class GapProbe {
public:
    GapProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() {
        tick(); // the time since the last tick counts too
        timer_.stop();
    }
    /// The longest gap seen since construction, in milliseconds.
    double longestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace rmanova::bench_support
