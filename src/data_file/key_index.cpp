/*
 * Numbers texts through a hash table with open addressing. The low bits of keyHash choose the slot
 * where lookUp starts, and the high 32 bits are kept in the slot as a tag; from there it walks to
 * the key or to a free slot, where it adds the key. grow runs before the walk and rebuilds the
 * slots from the hashes in the entries.
 */
#include "data_file/key_index.h"

namespace rmanova {
namespace {

constexpr std::size_t kFirstSlots = 1 << 10;

} // namespace

std::uint64_t keyHash(std::string_view key, std::uint64_t head) {
    if (key.size() <= 8) {
        // The length goes in because "a" and "a" followed by a zero byte have the same head.
        std::uint64_t h = (head ^ key.size()) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ULL;
        return h ^ (h >> 32);
    }
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, key.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

std::uint32_t KeyIndex::lookUp(std::string_view key, std::uint64_t head, bool stable) {
    // At most half the slots are taken, so the walk always meets a free one. An empty table grows
    // to 1024 slots here, and to 2048 once 512 keys are in.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = keyHash(key, head);
    const std::uint64_t tag = hash >> 32 << 32;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots_[at];
        if (slot == 0) {
            slots_[at] = tag | (entries_.size() + 1);
            if (!stable) {
                // `key` now views the copy, so the entry below does not keep a pointer into the
                // caller's text.
                key = owned_.emplace_back(key);
            }
            entries_.push_back(
                {head, static_cast<std::uint32_t>(key.size()), stable ? 0U : 1U, key.data(), hash});
            return static_cast<std::uint32_t>(entries_.size() - 1);
        }
        const auto index = static_cast<std::uint32_t>(slot) - 1;
        if ((slot & ~std::uint64_t{0xFFFFFFFF}) == tag && isKey(index, key, head)) {
            return index;
        }
    }
}

void KeyIndex::grow() {
    decltype(slots_) slots(std::max(kFirstSlots, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const std::uint64_t hash = entries_[index].hash; // the keys' texts stay where they are
        std::size_t at = hash & mask;
        while (slots[at] != 0) {
            at = (at + 1) & mask;
        }
        slots[at] = (hash >> 32 << 32) | (index + 1);
    }
    slots_ = std::move(slots);
}

} // namespace rmanova
