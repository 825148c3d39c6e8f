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

/// A key's head: its first 8 bytes, or all of a shorter one's, in a word read low byte first,
/// the bytes beyond the key's zero. Keys of the same length up to 8 bytes are equal exactly
/// when their heads are, so that they are compared without going back to their bytes.
/// `readable` bytes from key.data() may be read (at least key.size()): from 8 on, the head is
/// one load, masked; otherwise it is read in whole words that never pass the key's end (a copy
/// of a varying length into the word would be stored in pieces that its load must wait for).
///   "abcdefghij" -> "abcdefgh"   "abcde" -> "abcd" + "e"   "abc" -> 'a', 'b', 'c'
inline std::uint64_t keyHead(std::string_view key, std::size_t readable) {
    const char *p = key.data();
    const std::size_t size = key.size();
    std::uint64_t head = 0;
    if (readable >= 8) {
        std::memcpy(&head, p, 8);
        return size >= 8 ? head : head & ((std::uint64_t{1} << (8 * size)) - 1);
    }
    if (size >= 4) { // 4 to 7 bytes: the first 4, and the last 4 without the ones already read
        std::uint32_t front = 0;
        std::uint32_t back = 0;
        std::memcpy(&front, p, 4);
        std::memcpy(&back, p + size - 4, 4);
        return front | (std::uint64_t{back} >> (8 * (8 - size))) << 32;
    }
    for (std::size_t i = 0; i < size; ++i) { // an empty key may have no bytes at all
        head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return head;
}
inline std::uint64_t keyHead(std::string_view key) { return keyHead(key, key.size()); }

/// Whether two keys are equal, given their heads: the same length and head, and for keys longer
/// than 8 bytes the same bytes after the first 8.
[[gnu::always_inline]] inline bool sameKey(std::string_view a, std::uint64_t headA,
                                           std::string_view b, std::uint64_t headB) {
    return headA == headB && a.size() == b.size() &&
           (a.size() <= 8 || std::memcmp(a.data() + 8, b.data() + 8, a.size() - 8) == 0);
}

/// A 64-bit hash of a key, the one the index uses: of a key of up to 8 bytes from its head
/// alone, without its bytes, which may be far away by the time keys are compared.
std::uint64_t keyHash(std::string_view key, std::uint64_t head);
inline std::uint64_t keyHash(std::string_view key) { return keyHash(key, keyHead(key)); }

class KeyIndex {
public:
    /// The number of `key`, a new one when it was not seen before. The index keeps a view of a
    /// new key's text: `stable` says that the text outlives the index; otherwise the index
    /// keeps a copy of it.
    std::uint32_t indexOf(std::string_view key, bool stable = true) {
        return indexOf(key, keyHead(key), stable);
    }
    /// indexOf for a key whose head (keyHead) is known: a key of up to 8 bytes is then found or
    /// added without its bytes being read.
    std::uint32_t indexOf(std::string_view key, std::uint64_t head, bool stable) {
        // The key the last row had (stride 0) or the one after it (stride 1), whichever came
        // last time; then the other; then the first.
        const auto size = static_cast<std::uint32_t>(entries_.size());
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

    /// indexOf for keys in no order, whose text outlives the index: straight to the table.
    std::uint32_t find(std::string_view key, std::uint64_t head) { return lookUp(key, head, true); }

    /// Forgets every key, keeping the room they took for the next ones.
    void clear() {
        entries_.clear();
        std::fill(slots_.begin(), slots_.end(), 0);
        owned_.clear();
        last_ = kNone;
        stride_ = 0;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    bool isKey(std::uint32_t index, std::string_view key, std::uint64_t head) const {
        const Entry &e = entries_[index];
        return sameKey({e.data, e.size}, e.head, key, head);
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
