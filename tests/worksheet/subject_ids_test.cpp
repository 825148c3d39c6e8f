// The subjects' ids beside the worksheet: what each edit leaves, subject by subject.
#include "worksheet/subject_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rmanova {
namespace {

// Every subject's id up to `count`, "" for none.
std::vector<std::string> idsOf(const SubjectIds &ids, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Reads beyond size() on purpose: a subject past the stored ids must read as having none,
        // so five can be asked for when three are held.
        out.emplace_back(ids[i]);
    }
    return out;
}

// The middle subject has no id, so the cases can tell an empty entry that keeps its place from one
// that is missing.
SubjectIds threeIds() {
    SubjectIds ids;
    for (const char *id : {"s01", "", "chick 3"}) {
        ids.push_back(id);
    }
    return ids;
}

TEST(SubjectIds, EditsMoveTheIdsWithTheirSubjects) {
    struct Case {
        const char *name;
        std::function<void(SubjectIds &)> edit;
        std::vector<std::string> expected; // five subjects' ids
        // What size() must return, which can be less than five. Inserting s05 at 4 into three ids
        // gives 5, with an empty one filled in at 3; inserting an empty id at 3 leaves 3. Erasing
        // index 2 gives 2, although the id now last is empty.
        std::size_t size;
    };
    const Case cases[] = {
        {"as read", [](SubjectIds &) {}, {"s01", "", "chick 3", "", ""}, 3},
        {"a subject without one inserted first",
         [](SubjectIds &ids) { ids.insert(0, ""); },
         {"", "s01", "", "chick 3", ""},
         4},
        {"one inserted in the middle",
         [](SubjectIds &ids) { ids.insert(2, "x"); },
         {"s01", "", "x", "chick 3", ""},
         4},
        {"none added after the last",
         [](SubjectIds &ids) { ids.insert(3, ""); },
         {"s01", "", "chick 3", "", ""},
         3},
        {"one put back past the end",
         [](SubjectIds &ids) { ids.insert(4, "s05"); },
         {"s01", "", "chick 3", "", "s05"},
         5},
        {"the first erased", [](SubjectIds &ids) { ids.erase(0); }, {"", "chick 3", "", "", ""}, 2},
        {"the last erased", [](SubjectIds &ids) { ids.erase(2); }, {"s01", "", "", "", ""}, 2},
        {"nothing erased past the end",
         [](SubjectIds &ids) { ids.erase(7); },
         {"s01", "", "chick 3", "", ""},
         3},
        {"erased and put back",
         [](SubjectIds &ids) {
             // Copied into a string before the erase, which may change the storage that ids[0]
             // refers to.
             const std::string id(ids[0]);
             ids.erase(0);
             ids.insert(0, id);
         },
         {"s01", "", "chick 3", "", ""},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh ids for each case, so no edit builds on another.
        SubjectIds ids = threeIds();
        c.edit(ids);
        EXPECT_EQ(idsOf(ids, 5), c.expected);
        EXPECT_EQ(ids.size(), c.size);
    }
}

TEST(SubjectIds, OnlyEmptyIdsAreNoIds) {
    SubjectIds ids;
    EXPECT_TRUE(ids.empty());
    ids.push_back("");
    ids.push_back("");
    // empty() asks whether any subject has an id, not whether entries exist.
    EXPECT_TRUE(ids.empty());
    ids.insert(1, "s02");
    EXPECT_FALSE(ids.empty());
    // Takes out s02, the only real id, and leaves the two empty entries around it.
    ids.erase(1);
    EXPECT_TRUE(ids.empty());
}

} // namespace
} // namespace rmanova
