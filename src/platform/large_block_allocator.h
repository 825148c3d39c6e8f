// An allocator for large arrays (the worksheet's cells, a file's bytes): blocks of 4 MiB and
// more are mapped straight from the system and marked for transparent huge pages, so that
// filling 1.6 GB takes about eight hundred page faults instead of four hundred thousand.
// Smaller blocks come from operator new.
#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>

namespace rmanova {

template <typename T> class LargeBlockAllocator {
public:
    using value_type = T;

    static constexpr std::size_t kMappedBytes = std::size_t{4} << 20;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes) {
            return static_cast<T *>(::operator new(bytes));
        }
        void *block =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            throw std::bad_alloc();
        }
        ::madvise(block, bytes, MADV_HUGEPAGE); // only advice: without it, ordinary pages
        return static_cast<T *>(block);
    }

    void deallocate(T *block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMappedBytes) {
            ::operator delete(block);
        } else {
            ::munmap(block, bytes);
        }
    }

    friend bool operator==(const LargeBlockAllocator &, const LargeBlockAllocator &) {
        return true;
    }
};

} // namespace rmanova
