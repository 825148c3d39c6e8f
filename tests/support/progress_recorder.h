// A Progress for tests that records every share told and answers false from a share on, with
// the checks of a progress told well: growing from 0 to 1 and moving inside the work, and a stop
// that came at once, with nothing told after it.
#pragma once

#include "platform/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace rmanova::test_support {

struct ProgressRecorder {
    double stopAt = 2; // never
    std::vector<double> shares;

    Progress progress() {
        return [this](double done) {
            shares.push_back(done);
            return done < stopAt;
        };
    }

    /// From 0 to 1, never back, at most a thousand times, and at least `moves` distinct shares
    /// strictly between.
    void expectGrowingToOne(std::size_t moves) const {
        ASSERT_FALSE(shares.empty());
        EXPECT_EQ(shares.front(), 0.0);
        EXPECT_EQ(shares.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_LE(shares.size(), 1000u);
        const std::set<double> inside(std::upper_bound(shares.begin(), shares.end(), 0.0),
                                      std::lower_bound(shares.begin(), shares.end(), 1.0));
        EXPECT_GE(inside.size(), moves);
    }

    /// Stopped at the first share from stopAt on (within `slack` of it): nothing told after.
    void expectStoppedAtOnce(double slack = 0.05) const {
        ASSERT_FALSE(shares.empty());
        EXPECT_GE(shares.back(), stopAt);
        EXPECT_LT(shares.back(), stopAt + slack);
        EXPECT_EQ(
            std::count_if(shares.begin(), shares.end(), [&](double s) { return s >= stopAt; }), 1);
    }
};

} // namespace rmanova::test_support
