// The progress of work spread over threads: shares that only grow, told one call at a time,
// steps that start where the last one got to, and a stop that reaches every thread at its next
// hand-on and calls the Progress no more.
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace rmanova {
namespace {

// Counts `units` one at a time on each of two threads, each with its own countdown; returns
// how many threads stopped with Cancelled.
int countOnTwoThreads(SharedProgress &shared, std::int64_t units) {
    std::atomic<int> cancelled = 0;
    const auto work = [&] {
        ProgressCountdown countdown(&shared);
        try {
            for (std::int64_t i = 0; i < units; ++i) {
                countdown.count();
            }
        } catch (const Cancelled &) {
            ++cancelled;
        }
    };
    std::thread other(work);
    work();
    other.join();
    return cancelled;
}

TEST(SharedProgress, TellsGrowingSharesOfEachStepOneCallAtATime) {
    std::vector<double> shares;
    std::atomic<int> inside = 0;
    bool overlapped = false;
    SharedProgress shared([&](double done) {
        overlapped = overlapped || ++inside > 1;
        shares.push_back(done);
        --inside;
        return true;
    });
    shared.beginStep(0.4, 2 * 100'000.0);
    EXPECT_EQ(countOnTwoThreads(shared, 100'000), 0);
    shared.reach(0.5); // a step of no units
    shared.beginStep(1, 1'000);
    ProgressCountdown countdown(&shared);
    for (int i = 0; i < 1'000; ++i) {
        countdown.count();
    }
    EXPECT_FALSE(overlapped);
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    // About kPiecesPerStep shares in each step, within it.
    const auto within = [&](double from, double to) {
        return std::count_if(shares.begin(), shares.end(),
                             [&](double s) { return s > from && s < to; });
    };
    EXPECT_GE(within(0, 0.4), SharedProgress::kPiecesPerStep - 2);
    EXPECT_LE(within(0, 0.4), SharedProgress::kPiecesPerStep + 2);
    EXPECT_GE(within(0.5, 1), SharedProgress::kPiecesPerStep - 2);
    EXPECT_NE(std::find(shares.begin(), shares.end(), 0.5), shares.end());
    EXPECT_GT(shares.back(), 0.99);
}

TEST(SharedProgress, AStepBeginsWhereTheLastGotTo) {
    std::vector<double> shares;
    SharedProgress shared([&](double done) {
        shares.push_back(done);
        return true;
    });
    shared.beginStep(0.5, 100);
    shared.add(50);             // a reading given up half way, at 0.25
    shared.beginStep(0.2, 100); // the next step's end is behind: it stays where it is
    shared.add(100);
    shared.beginStep(1, 100);
    shared.add(50);
    EXPECT_EQ(shares, (std::vector<double>{0.25, 0.25, 0.625}));
}

TEST(SharedProgress, AStopReachesEveryThreadAndEndsTheCalls) {
    std::vector<double> shares;
    SharedProgress shared([&](double done) {
        shares.push_back(done);
        return done < 0.3;
    });
    shared.beginStep(1, 2 * 1'000'000.0);
    EXPECT_EQ(countOnTwoThreads(shared, 1'000'000), 2);
    EXPECT_TRUE(shared.stopped());
    ASSERT_FALSE(shares.empty());
    EXPECT_GE(shares.back(), 0.3);
    EXPECT_LT(shares.back(), 0.35); // stopped at once, not at the end
    EXPECT_EQ(std::count_if(shares.begin(), shares.end(), [](double s) { return s >= 0.3; }), 1);
    EXPECT_THROW(shared.reach(0.9), Cancelled);
    EXPECT_THROW(shared.throwIfStopped(), Cancelled);
    EXPECT_FALSE(shared.stepProgress()(0.5));
    EXPECT_EQ(std::count_if(shares.begin(), shares.end(), [](double s) { return s >= 0.3; }), 1);
}

TEST(SharedProgress, WithoutAProgressNothingIsToldAndNothingStops) {
    SharedProgress shared;
    shared.beginStep(1, 10);
    EXPECT_EQ(countOnTwoThreads(shared, 1'000), 0);
    shared.reach(1);
    EXPECT_FALSE(shared.stepProgress());
    ProgressCountdown none(nullptr);
    none.count(std::int64_t{1} << 40);
}

} // namespace
} // namespace rmanova
