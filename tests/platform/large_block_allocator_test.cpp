// Large blocks: small ones from operator new, large ones mapped; a size that cannot be had is
// an exception, never a null pointer.
#include "platform/large_block_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace rmanova {
namespace {

TEST(LargeBlockAllocator, GivesWritableBlocksBelowAndAboveTheMappingSize) {
    LargeBlockAllocator<std::uint64_t> allocator;
    for (const std::size_t bytes :
         {std::size_t{64}, LargeBlockAllocator<char>::kMappedBytes - 8,
          LargeBlockAllocator<char>::kMappedBytes, LargeBlockAllocator<char>::kMappedBytes * 3}) {
        SCOPED_TRACE(bytes);
        const std::size_t n = bytes / sizeof(std::uint64_t);
        std::uint64_t *block = allocator.allocate(n);
        ASSERT_NE(block, nullptr);
        block[0] = 1;
        block[n - 1] = 2;
        EXPECT_EQ(block[0] + block[n - 1], 3U);
        allocator.deallocate(block, n);
    }
}

TEST(LargeBlockAllocator, RefusesASizeItCannotHaveWithAnException) {
    LargeBlockAllocator<std::uint64_t> allocator;
    // More elements than bytes can count, and more bytes than any machine maps.
    EXPECT_THROW(allocator.allocate(std::size_t{1} << 62), std::bad_array_new_length);
    EXPECT_THROW(allocator.allocate(std::size_t{1} << 58), std::bad_alloc);
}

} // namespace
} // namespace rmanova
