// Which of a design's tables are one effect's follow-ups, by their ids.
#include "statistics/tables/effect_follow_ups.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

TEST(EffectFollowUps, TellsEachEffectsTablesByTheirIds) {
    struct Case {
        const char *id;
        bool followUp;
        bool ofEffect2;  // the second effect, a main effect (1 factor)
        bool ofEffect12; // the twelfth, a two-way interaction
    };
    const Case cases[] = {
        {"marginal_means_2", true, true, false},  {"marginal_means_12", true, false, true},
        {"marginal_means_1", true, false, false}, // not the 12th's by its first digit
        {"posthoc_2_1", true, true, false},       {"posthoc_12_2", true, false, true},
        {"posthoc_2", false, false, false},       {"simple_effects", true, false, true},
        {"marginal_means_", false, false, false}, {"marginal_means_2x", false, false, false},
        {"effects", false, false, false},         {"multivariate_effects", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isEffectFollowUp(c.id), c.followUp) << c.id;
        EXPECT_EQ(isFollowUpOf(c.id, 1, 1), c.ofEffect2) << c.id;
        EXPECT_EQ(isFollowUpOf(c.id, 11, 2), c.ofEffect12) << c.id;
    }
}

} // namespace
} // namespace rmanova
