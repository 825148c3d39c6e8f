// The failing global operator new and its operator delete, the nothrow forms too (a sanitizer's
// own would not pair with this delete); see allocation_failure.h.
#include "support/allocation_failure.h"

#include <atomic>
#include <cstdlib>

namespace rmanova::test_support {
namespace {

// Allocations to go until the failing one: 0 is none armed. Counted on every thread, since an
// operation may hand work to others.
std::atomic<std::size_t> toGo{0};
std::atomic<bool> failed{false};

void *allocate(std::size_t size) {
    std::size_t left = toGo.load(std::memory_order_relaxed);
    while (left != 0) {
        if (toGo.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 1) {
                failed.store(true, std::memory_order_relaxed);
                throw std::bad_alloc();
            }
            break;
        }
    }
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

AllocationFailure::AllocationFailure(std::size_t n) {
    failed.store(false);
    toGo.store(n);
}

AllocationFailure::~AllocationFailure() { toGo.store(0); }

bool AllocationFailure::happened() const { return failed.load(); }

AllocationsPaused::AllocationsPaused() : toGo_(toGo.exchange(0)) {}

AllocationsPaused::~AllocationsPaused() { toGo.store(toGo_); }

} // namespace rmanova::test_support

void *operator new(std::size_t size) { return rmanova::test_support::allocate(size); }
void *operator new[](std::size_t size) { return rmanova::test_support::allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return rmanova::test_support::allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
