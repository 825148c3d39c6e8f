/*
 * Turns the units counted on several threads into one rising share for the Progress.
 * ProgressCountdown::handOn passes its units to SharedProgress::add, which scales them to the
 * current step under the mutex and calls tell. A false answer is kept in stopped_; add and reach
 * throw Cancelled for it, while stepProgress's function returns false.
 */
#include "platform/progress.h"

#include <algorithm>

namespace rmanova {

void SharedProgress::beginStep(double to, double units, std::int64_t largestStride) {
    const std::lock_guard lock(mutex_);
    from_ = told_;
    to_ = std::max(to, told_);
    units_ = std::max(units, 1.0);
    done_ = 0;
    // 12800 units give a stride of 100; fewer than 128 give 0, raised to 1 below.
    const auto piece = static_cast<std::int64_t>(units_ / kPiecesPerStep);
    stride_ = listening()
                  ? std::clamp<std::int64_t>(piece, 1, std::max<std::int64_t>(1, largestStride))
                  : std::numeric_limits<std::int64_t>::max();
}

bool SharedProgress::tell(double done) {
    if (stopped_) {
        return false;
    }
    told_ = std::max(told_, std::clamp(done, 0.0, 1.0));
    if (!progress_(told_)) {
        stopped_ = true;
        return false;
    }
    return true;
}

void SharedProgress::add(std::int64_t units) {
    if (!listening()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    done_ += static_cast<double>(units);
    if (!tell(from_ + (to_ - from_) * std::min(1.0, done_ / units_))) {
        throw Cancelled();
    }
}

void SharedProgress::reach(double done) {
    if (!listening()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    if (!tell(done)) {
        throw Cancelled();
    }
}

Progress SharedProgress::stepProgress() {
    if (!listening()) {
        return {};
    }
    // The function holds this, so it must not outlive the SharedProgress.
    return [this](double done) {
        const std::lock_guard lock(mutex_);
        return tell(from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0));
    };
}

void ProgressCountdown::handOn() {
    if (shared_ == nullptr) {
        left_ = counted_ = kNever;
        return;
    }
    // left_ may be below zero: a stride of 100 overshot to -20 hands on 120.
    const std::int64_t units = counted_ - left_;
    left_ = counted_ = shared_->stride();
    shared_->add(units);
}

} // namespace rmanova
