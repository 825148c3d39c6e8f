/*
 * Checks how a mistyped command word is matched to a known one. The first test fixes the edit
 * distance in numbers, and the second fixes which distances are close enough for a suggestion,
 * with the candidates passed in by the caller.
 */
#include "cli/nearest_command.h"

#include <gtest/gtest.h>

namespace rmanova {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
    const struct {
        const char *a;
        const char *b;
        std::size_t distance;
    } cases[] = {
        {"summary", "summary", 0}, {"", "report", 6},          {"report", "", 6},
        {"sumary", "summary", 1},  {"summmary", "summary", 1}, {"summery", "summary", 1},
        {"rpeort", "report", 1},   {"repotr", "report", 1},    {"rpoert", "report", 2},
        {"ca", "abc", 3}, // each byte edited once: no swap followed by an insertion between
        {"summaryx", "report", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(editDistance(c.a, c.b), c.distance);
        // The distance must not depend on the order of its arguments, so every pair is measured
        // both ways.
        EXPECT_EQ(editDistance(c.b, c.a), c.distance);
    }
}

// Closeness depends on length: "repo" is two edits from "report" and is accepted, "rep" is three
// away and is not. Case counts, so "SUMMARY" finds nothing.
TEST(NearestCommand, SuggestsOnlyACloseCommand) {
    const struct {
        const char *word;
        const char *nearest; // nullptr: none
    } cases[] = {
        {"sumary", "summary"}, {"SUMMARY", nullptr}, {"reprt", "report"},    {"repo", "report"},
        {"rep", nullptr},      {"x", nullptr},       {"summarize", nullptr}, {"rnu", "run"},
        {"rux", "run"},        {"rxx", nullptr}, // two edits of a three-letter command are not
                                                 // close
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const auto nearest = nearestCommand(c.word, {"report", "summary", "run"});
        if (c.nearest == nullptr) {
            // The message is evaluated only when the check fails, which is when there is a value
            // to dereference.
            EXPECT_FALSE(nearest) << *nearest;
        } else {
            EXPECT_EQ(nearest, c.nearest);
        }
    }
}

} // namespace
} // namespace rmanova
