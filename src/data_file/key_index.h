// The distinct texts of one column of a long table (its subjects, or its conditions), each
// numbered from 0 in order of first appearance.
//
// Speed: long files list the rows of a subject together, or every subject in turn for each
// condition, so a key is first compared with the one the last row had, the one after it and
// the first; only the rest goes through the hash table, which is open addressing over the
// keys' hashes. Each key's first 8 bytes, length, text and hash lie together in one entry of
// 32 bytes, so a key of up to 8 bytes is compared without going back to its text, far away in
// the file, and a new key costs one entry where the table grows.
#pragma once

#include "platform/large_block_allocator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace rmanova {

/// A 64-bit hash of a key's bytes, the one the index uses.
std::uint64_t keyHash(std::string_view key);

class KeyIndex {
public:
    /// The number of `key`, a new one when it was not seen before. The index keeps a view of a
    /// new key's text: `stable` says that the text outlives the index; otherwise the index
    /// keeps a copy of it.
    std::uint32_t indexOf(std::string_view key, bool stable = true) {
        // The key the last row had (stride 0) or the one after it (stride 1), whichever came
        // last time; then the other; then the first.
        const auto size = static_cast<std::uint32_t>(entries_.size());
        const std::uint64_t head = headOf(key);
        for (std::uint32_t tries = 0; tries < 2; ++tries, stride_ ^= 1) {
            if (last_ + stride_ < size && isKey(last_ + stride_, key, head)) {
                return last_ += stride_;
            }
        }
        if (size > 0 && isKey(0, key, head)) {
            return last_ = 0;
        }
        return last_ = lookUp(key, head, stable);
    }

    std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
    /// The text of key `index`.
    std::string_view text(std::uint32_t index) const {
        return {entries_[index].data, entries_[index].size};
    }
    /// Whether the text of key `index` is the index's own copy.
    bool ownsText(std::uint32_t index) const { return entries_[index].owned != 0; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The first 8 bytes of a text; of a shorter one, all of its bytes, so that for texts of the
    // same length up to 8 bytes equal heads mean equal texts. Read in whole words, never past
    // the text's end: a copy of a varying length into the word would be stored in pieces that
    // the word's load must wait for.
    //   "abcdefghij" -> "abcdefgh"   "abcde" -> "abcd" + "bcde"   "abc" -> 'a', 'b', 'c'
    static std::uint64_t headOf(std::string_view text) {
        const char *p = text.data();
        const std::size_t size = text.size();
        if (size >= 8) {
            std::uint64_t head = 0;
            std::memcpy(&head, p, 8);
            return head;
        }
        if (size >= 4) {
            std::uint32_t front = 0;
            std::uint32_t back = 0;
            std::memcpy(&front, p, 4);
            std::memcpy(&back, p + size - 4, 4);
            return front | std::uint64_t{back} << 32;
        }
        if (size == 0) { // an empty text may have no bytes at all
            return 0;
        }
        const auto byte = [p](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
    }

    bool isKey(std::uint32_t index, std::string_view key, std::uint64_t head) const {
        const Entry &e = entries_[index];
        return e.size == key.size() && e.head == head &&
               (key.size() <= 8 || std::memcmp(e.data + 8, key.data() + 8, key.size() - 8) == 0);
    }

    std::uint32_t lookUp(std::string_view key, std::uint64_t head, bool stable);
    void grow();

    // Each slot: the hash's high 32 bits and the key's index + 1; 0 is free.
    // Both large for a file of many subjects: mapped in large blocks, so that a million keys
    // take a few dozen page faults rather than tens of thousands.
    std::vector<std::uint64_t, LargeBlockAllocator<std::uint64_t>> slots_;
    struct Entry {
        std::uint64_t head;
        std::uint32_t size; // a key is one cell's text: below 2^28 bytes
        std::uint32_t owned;
        const char *data;
        std::uint64_t hash; // for growing the table without going back to the text
    };
    static_assert(sizeof(Entry) == 32);
    std::vector<Entry, LargeBlockAllocator<Entry>> entries_;
    std::deque<std::string> owned_; // copies of keys that were not stable; never moved
    std::uint32_t last_ = kNone;
    std::uint32_t stride_ = 0;
};

} // namespace rmanova
