// Running out of memory while cells are edited: each allocation in turn fails, and an edit
// either gives up with std::bad_alloc, the cells as they were, or does what it does without
// the failure; tidying the texts' store is only an economy and is skipped.
#include "worksheet/cell_store.h"

#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include <string>

namespace rmanova {
namespace {

using test_support::forEachAllocationFailure;

std::string contentOf(const CellStore &cells) {
    std::string all;
    for (std::int32_t row = 0; row < cells.rows(); ++row) {
        for (std::int32_t col = 0; col < cells.cols(); ++col) {
            all += std::string(cells.get(col, row)) + '\t';
        }
        all += '\n';
    }
    return all;
}

TEST(CellStoreAllocationFailure, EditsGiveUpWithBadAllocOrKeepEveryCell) {
    // Long texts replaced again and again leave garbage behind them until the store is tidied.
    const auto edit = [] {
        CellStore cells(3, 2);
        for (int round = 0; round < 12; ++round) {
            for (std::int32_t col = 0; col < 3; ++col) {
                cells.set(col, round % 2,
                          "a text too long for its cell, round " + std::to_string(round));
            }
        }
        const test_support::AllocationsPaused paused;
        return contentOf(cells);
    };
    forEachAllocationFailure(edit, edit());
}

TEST(CellStoreAllocationFailure, AnEditWhoseTextFindsNoRoomLeavesTheCellsAsTheyWere) {
    CellStore cells(2, 2);
    cells.set(0, 0, "a long text that lives in the shared arena");
    cells.set(1, 1, "short");
    const std::string before = contentOf(cells);
    const std::string text(200, 'x'); // more than the arena has room for
    {
        const test_support::AllocationFailure failure(1);
        EXPECT_THROW(cells.set(1, 0, text), std::bad_alloc);
    }
    EXPECT_EQ(contentOf(cells), before);
}

} // namespace
} // namespace rmanova
